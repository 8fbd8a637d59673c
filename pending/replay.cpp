// Placeholders for action replay and movie export functions not built yet.
#include "pending/replay_calls.h"

int gAction_replay_playing = 0;

void InitMovieExport() {}
void FinishMovieExport() {}
void DisposeActionReplay() {}
void InitCarReplayIds() {}
