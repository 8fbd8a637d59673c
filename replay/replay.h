// Action replay: the state the rest of the game reads.
#ifndef REPLAY_REPLAY_H
#define REPLAY_REPLAY_H

#include <cstdint>

#include "kit/maths.h"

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

// Replay direction and pause state, for the cameras.
int IsReplayPaused();
int IsReplayGoingForwards();
int IsReplayMovingForwards();
int GetReplayDirection();  // -1 backwards, 0 still, 1 forwards

// What an incident of the pipe is about: kind 0 a pedestrian struck (its
// root actor and the actor of what struck it), kind 1 a car and a position.
struct br_actor;
struct tCar_spec;
struct tPiped_incident_subject {
    br_actor* pedestrian;
    br_actor* striker;
    tCar_spec* car;
    br_vector3 position;
};
// The first incident after the replay time plus start_offset in the
// direction of play: 1 with its kind, strength, subject and time offset.
int GetNextPipedIncident(int start_offset, int* kind, float* strength, tPiped_incident_subject* subject,
                         int* time_offset);
// Where the car first lies farther than sqrt(distance_squared) from
// reference within the window (or its last position met), and that
// record's replay time (0 when the window holds none of the car).
void FindCarIncidentInPipe(tCar_spec* car, const br_vector3* reference, float distance_squared, int start_offset,
                           int window_ms, br_vector3* position, uint32_t* replay_time);
// Records an incident of a car at a world point with a strength.
void PipeCarIncident(tCar_spec* car, const br_vector3* point, float strength);

// Records a funk switched on (1) or off (0).
void PipeFunkChange(int funk, int on);
// Records a groove's actor transform and its four hold states.
void PipeGrooveTransform(int groove, const br_matrix34* matrix, int path_state, int object_state, float path_hold,
                         float object_hold);

#endif
