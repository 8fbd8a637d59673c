// Grooves: animated actors of the track and the cars. A groove moves one
// actor along a path (straight to and fro, or round a circle) and about its
// own centre (spin, rock, throb, shear), or turns it to face the camera; a
// body that touches the actor can hold it back.
#ifndef WORLD_GROOVES_H
#define WORLD_GROOVES_H

#include <cstdint>

#include "kit/maths.h"
#include "platform/packed_file.h"
#include "world/anim_slots.h"

struct br_actor;

enum {
    kGroove_free = -999,
    kGroove_stop_path = 1,
    kGroove_stop_object = 2,
    kGroove_array_step = 16,
};
enum { kGroove_constant = 0, kGroove_distance = 1 };
enum { kGroove_straight = 0, kGroove_circular = 1 };
enum { kGroove_spin = 0, kGroove_rock = 1, kGroove_throb = 2, kGroove_shear = 3 };
// Hold states: free, waiting for a lower value, waiting for a higher one.
enum { kGroove_moving = 0, kGroove_wait_lower = 1, kGroove_wait_higher = 2 };

struct tGroove_spec {
    int32_t owner;
    int32_t moved;
    uint32_t flags;
    br_actor* actor;
    int32_t lollipop;  // axis, -1 none
    int32_t timing;
    int32_t path;  // -1 none
    int32_t path_speed_mode;
    int32_t path_state;
    float path_hold;
    tPeriod path_period;
    br_vector3 path_amplitude;  // straight
    br_vector3 path_centre;
    float path_radius;  // circular
    int32_t path_axis;
    br_vector3 object_centre;
    br_vector3 base_position;
    int32_t object;  // -1 none
    int32_t object_speed_mode;
    int32_t object_state;
    float object_hold;
    tPeriod object_periods[3];  // spin and rock: [0]
    int32_t object_axis;
    float rock_angle;
    float current_angle;
    br_vector3 object_amplitudes;  // throb and shear
};

extern tGroove_spec* gGrooves;
extern int gGroove_count;
// The sight distance of distance grooves, set each frame by the camera.
extern float gGroove_sight_distance;
// Stands in for actors a groove list names and a car's model lacks.
extern br_actor* gGroove_proxy_actor;

// Reads one groove list up to "END OF GROOVE" for an owner (-2 the track,
// else a car's index), naming actors of tree; slot numbers are offset by
// slot_base. With proxy_allowed a missing actor is the proxy actor.
void AddGrooves(tFile_handle file, int owner, br_actor* tree, int slot_base, int proxy_allowed);
void DisposeGrooves(int owner);
// Frees the grooves of a wasted car that run on the clock.
void StopGroovesOfOwner(int owner);
void KillGroovesOnActor(br_actor* actor);
// Each frame before the physics step: no groove has moved yet.
void ResetGrooveFrameFlags();
// Moves every groove not moved yet this frame.
void ProcessGrooves();
// A body touched the actor: its groove moves at once and holds there.
void OnGrooveActorTouched(br_actor* actor);
void SetGrooveFlags(br_actor* actor, uint32_t bits);
void ClearGrooveFlags(br_actor* actor, uint32_t bits);
// The first groove moving the actor, or null.
tGroove_spec* FindGrooveByActor(br_actor* actor);
// Replay playback: a groove's recorded transform and states.
void ApplyGrooveReplayState(int groove, const br_matrix34* matrix, int path_state, int object_state, float path_hold,
                            float object_hold);
// Moves one groove at clock t (ms); touched: a body pushes it.
void MoveGroove(tGroove_spec* groove, uint32_t t, int touched);
// Tests and start-up: the array emptied, the proxy forgotten.
void ResetGrooves();

// Turns the actor about its own axis (0 x, 1 y, 2 z) so that it faces the
// camera placed by camera_to_world.
void TurnActorToCamera(br_actor* actor, const br_matrix34* camera_to_world, int axis);

#endif
