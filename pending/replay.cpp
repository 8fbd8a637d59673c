// Placeholders for action replay and movie export functions not built yet.
#include "replay/replay.h"

void FinishMovieExport() {}

void CaptureMovieFrame(br_pixelmap*, uint32_t) {}
