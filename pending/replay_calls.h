// Action replay and movie export functions called by the game flow before
// their module is built. The placeholders are in pending/replay.cpp.
#ifndef PENDING_REPLAY_CALLS_H
#define PENDING_REPLAY_CALLS_H

extern int gAction_replay_playing;

void InitMovieExport();
void FinishMovieExport();
void DisposeActionReplay();
void InitCarReplayIds();

#endif
