// Searches of the recorded stream around the replay cursor.
#ifndef REPLAY_PIPE_SEARCH_H
#define REPLAY_PIPE_SEARCH_H

#include <cstdint>

#include "kit/maths.h"
#include "replay/replay.h"

// Where playback stands (kPipe_none: the newest end).
extern uint32_t gPipe_replay_cursor;

// The car of a replay id (below 256 the player's), or null.
tCar_spec* CarOfReplayId(uint32_t id);
// A car's centre (its position) from a matrix of its root actor.
br_vector3 CarCentreOf(const tCar_spec* car, const br_matrix34& m);

// FindCarDepartureInPipe and GetNextPipedIncident from a given chunk, in a
// given direction, at a given clock: 1 when something was found.
int FindCarDepartureFrom(uint32_t cursor, int forwards, uint32_t now, tCar_spec* car, const br_vector3* reference,
                         float distance_squared, int start_offset, int window_ms, br_vector3* position,
                         uint32_t* replay_time);
int FindNextIncidentFrom(uint32_t cursor, int forwards, uint32_t now, int start_offset, int* kind, float* strength,
                         tPiped_incident_subject* subject, int* time_offset);

#endif
