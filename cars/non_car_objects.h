// Track objects with physics: activation when something touches them, the
// break-free callbacks of held objects, settling back into the static world,
// their dynamics in the physics steps, and the cached-face query of cars.
//
// Actor names: '&', the two-digit spec number, the state character ("&"
// loosened, "!" free; "x" in the second place: no spec), then from the
// fifth character the instance number, whose characters six to eight are
// the replay id (none under the accessories actor).
#ifndef CARS_NON_CAR_OBJECTS_H
#define CARS_NON_CAR_OBJECTS_H

#include <cstdint>

#include "cars/car.h"
#include "physics/non_car_spec.h"

struct tCollision_face;

enum {
    kMax_active_non_cars = 99,
    kNon_car_settle_period = 1000,  // ms of frame time between settling checks
    kNo_replay_id = 0xffff
};

// State-word bits of a non-car record (spec_flags): the low byte the trigger
// state, the next the push counter.
enum {
    kNon_car_trigger_state = 0xff,
    kNon_car_push_counter = 0xff00,
    kNon_car_triggered = 1u << 16,  // moves on a translation joint; settles near its anchor
    kNon_car_contact_trigger = 1u << 17,
    kNon_car_stepped = 1u << 20
};

extern tNon_car_spec* gActive_non_car_list[kMax_active_non_cars];
extern int gNum_active_non_cars;

// Collision slot 4: during a step (or a car's contact test) activates the
// actor's object; non-zero when it became a body.
int OnNonCarTouched(br_actor* actor);
// Makes the actor's object physics-active: its slot, or null.
tNon_car_spec* ActivateNonCarObject(br_actor* actor);
// The spec template of an actor name, or null (a short name, no digits, no spec).
tNon_car_spec* NonCarTemplateOfName(const char* name);
// The replay id in an actor's name (characters six to eight), or kNo_replay_id.
uint16_t NonCarReplayIdOfName(const char* name);
// While a race runs, the car's contacts with the moving bodies found and
// resolved (objects it touches come loose): 0 when it overlaps something
// (direction set), -1 when free; 1 outside a race.
int TestCarAgainstBodies(tCar_spec* car, br_vector3* direction);
// Body callbacks of held objects.
void BreakObjectFree(tCollision_object* body);
int BreakObjectFreeWhenTilted(tCollision_object* body);
// Once a frame: records the moving objects and, once a second of frame
// time, settles those at rest back into the track.
void SettleNonCarObjects(uint32_t elapsed);
// Sets the actor's transform and moves it into the column that holds it.
void MoveActorToTrackColumn(br_actor* actor, const br_matrix34* transform);
// The world faces cached for the car's body (first at *out), 0 when stale.
int GetCarCachedFaces(tCar_spec* car, tCollision_face** out);
// Forgets every active object (a new race, the track's disposal).
void ClearActiveNonCars();

// ---- dynamics in the physics steps
// The special volume, then StepNonCar, then the record's position.
void StepNonCarDynamics(tNon_car_spec* record, float s);
void StepNonCar(tNon_car_spec* record, float s);
// Turns a blow into rotation of factor a above threshold b.
void SpinBodyFromImpulse(tCollision_object* body, const br_vector3* impulse, float a, float b);
// Starts a triggered object (not on a network client).
void TriggerNonCar(tNon_car_spec* record);

#endif
