// Placeholders for action replay and movie export functions not built yet.
#include "replay/replay.h"

int gAction_replay_playing = 0;
uint32_t gReplay_time = 0;
void SetMovieExportDefaults() {}
void InitMovieExport() {}
void FinishMovieExport() {}
void DisposeActionReplay() {}
void InitCarReplayIds() {}
