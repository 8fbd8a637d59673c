// Placeholders for action replay and movie export functions not built yet.
#include "replay/replay.h"

void FinishMovieExport() {}

void DoReplayFrame(uint32_t) {}
void PaceReplayFrame() {}
void CaptureMovieFrame(br_pixelmap*, uint32_t) {}
void RenderReplayHeadup() {}
void ProcessReplayControls(uint32_t) {}
void ToggleReplayOnKey() {}
void ToggleReplay(int, int) {}
