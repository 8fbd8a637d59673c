// Action replay: the state the rest of the game reads.
#ifndef REPLAY_REPLAY_H
#define REPLAY_REPLAY_H

#include <cstdint>

// Non-zero while the action replay plays back.
extern int gAction_replay_playing;
// The replay's own clock (ms).
extern uint32_t gReplay_time;
// Fills the movie export settings that the options file left unset.
void SetMovieExportDefaults();

// Movie export start-up and close, replay disposal and the cars' replay ids.
void InitMovieExport();
void FinishMovieExport();
void DisposeActionReplay();
void InitCarReplayIds();

#endif
