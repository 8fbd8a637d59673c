// Placeholders for action replay functions not built yet.
#include "replay/replay.h"

int gAction_replay_playing = 0;
uint32_t gReplay_time = 0;
void SetMovieExportDefaults() {}
