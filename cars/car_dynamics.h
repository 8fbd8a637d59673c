// Car dynamics: the per-frame physics driver with its step callbacks, the
// per-car step with the engine and gearbox, the force model (wheels,
// suspension, body forces, tyre grip and sliding) and the steering
// schemes with the player's car each frame.
//
// Units: the force model works in the car's frame (x right, y up, z back;
// the car faces -z) in physics units, 6.9 to a world unit. Gravity there is
// 10 units per second squared.
#ifndef CARS_CAR_DYNAMICS_H
#define CARS_CAR_DYNAMICS_H

#include <cstdint>

#include "cars/car.h"
#include "physics/physics_interface.h"

// Control bits of tCar_spec::controls.
enum {
    kControl_steer_left = 0x10000,
    kControl_steer_right = 0x20000,
    kControl_accelerate = 0x40000,
    kControl_brake = 0x80000,
    kControl_handbrake = 0x100000,  // bit 20, the brakes locked
    kControl_climb = 0x200000,      // bit 21, while flying
    kControl_dive = 0x400000,       // bit 22, while flying
    // Bit 23, the second handbrake key: no self-centring of the steering
    // (level flight while flying).
    kControl_second_handbrake = 0x800000,
    kControl_reverse = 0x1000000,  // bit 24
    // Bit 26, the wheel-spin request: the clutch kept open, and the
    // righting request.
    kControl_wheel_spin = 0x4000000,
    kControl_horn = 0x8000000  // bit 27
};

// Sliding bits.
enum { kSliding_front = 1, kSliding_rear = 2 };

enum { kActive_car_capacity = 64, kMax_wheel_collidable_bodies = 50, kSteering_scheme_count = 5 };

// The cars the physics step moves (the player's, opponents', network cars).
extern tCar_spec* gActive_car_list[kActive_car_capacity];
extern int gNum_active_cars;
// The game's collision callback table and the record handed to PRAXStep.
extern tPhysics_callbacks gPhysics_callbacks;
extern tPhysics_step_callbacks gCar_step_callbacks;
// Debug toggles: nothing moves; the opponents coast.
extern int gMechanics_frozen;
extern int gOpponents_in_neutral;
// A segment from start to end against the world faces cached for the
// body: the nearest hit's fraction (2 or more: none) and normal; the
// material index of its face's material name ("0".."9": 1..10, else 0).
int LineCachedFacesIntersect(const br_vector3* start, const br_vector3* end, br_vector3* normal, br_scalar* fraction,
                             tCollision_object* body);
// Bodies the wheel rays are cast against besides the track (rebuilt each step).
extern tCollision_object* gWheel_collidable_bodies[kMax_wheel_collidable_bodies];
extern int gNum_wheel_collidable_bodies;
extern br_vector3 gViewed_car_step_velocity;
// One timer for every car's forced stop.
extern float gResting_timer;

// ---- the per-frame driver
// Steps every car of the active list through the physics from start for
// duration ms, then brings their derived state up to date.
void UpdateCarsAndPhysics(uint32_t start_ms, uint32_t duration_ms);
void OnPhysicsPreStep();
void OnPhysicsPostStep();
void OnBodyMoved(tCollision_object* body, uint32_t frame_length);
int MayBodyRest(tCollision_object* body);
int MayBodyWake(tCollision_object* body, tCollision_object* other);
// Position, speed, direction and wheel visuals from the bodies.
void UpdateCarsAfterPhysics(uint32_t end_ms, uint32_t duration_ms);
void UpdateWheelVisuals(tCar_spec* car);
// Quadratic drag of a body of the car over s seconds.
void ApplyChildBodyDrag(tCar_spec* car, tCollision_object* body, float s);

// ---- the per-car step
// One physics step of s seconds for one car.
void StepCarDynamics(tCar_spec* car, float s);
// Throttle, engine braking, the brakes and the clutch (human drivers).
void CalcEngineAndBrakes(tCar_spec* car, float s);
// The automatic gearbox and the engine revs after the force model.
void UpdateGearboxAndRevs(tCar_spec* car, float s);

// ---- the force model
void CalcCarForces(tCar_spec* car, float s);

// ---- steering and the player's car
typedef void (*tSteering_routine)(tCar_spec* car, float t);
struct tSteering_scheme {
    const char* name;
    tSteering_routine routine;
};
// Five schemes and an empty entry.
extern const tSteering_scheme gSteering_schemes[kSteering_scheme_count + 1];
extern int gSteering_scheme;
void CycleSteeringScheme();
// Random control faults of damaged units, righting, steering and safe
// positions of the player's car, once a frame.
void UpdatePlayerCarFaults(uint32_t frame_ms);

#endif
