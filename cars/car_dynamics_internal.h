// What the car dynamics files share: unit factors, the vector helpers they
// use and the force model's state of one step.
#ifndef CARS_CAR_DYNAMICS_INTERNAL_H
#define CARS_CAR_DYNAMICS_INTERNAL_H

#include "cars/car_dynamics.h"
#include "physics/prax.h"
#include "platform/vectors.h"
#include "world/special_volume.h"

namespace car_dynamics {

const float kPhysics_per_world = 6.9f;
const float kWorld_per_physics = 0.14492753f;
const float kGravity = 10.0f;
using vector_ops::Add;
using vector_ops::Cross;
using vector_ops::Dot;
using vector_ops::Length;
using vector_ops::PointFromFrame;
using vector_ops::Scale;
using vector_ops::Sub;
using vector_ops::UnitOr;
using vector_ops::V3;
using vector_ops::VectorFromFrame;
using vector_ops::VectorToFrame;
inline float Clamp(float x, float low, float high) { return x < low ? low : (x > high ? high : x); }

inline bool IsHuman(const tCar_spec* car) {
    return car->driver == eDriver_net_human || car->driver == eDriver_local_human;
}
inline bool AccelerateAsked(const tCar_spec* car) {
    return (car->controls & kControl_accelerate) || car->analogue_accelerate > 0;
}
inline bool BrakeAsked(const tCar_spec* car) { return (car->controls & kControl_brake) || car->analogue_brake > 0; }
// The mean damage of two units.
inline float MeanDamage(const tCar_spec* car, int a, int b) {
    return 0.5f * (float)(car->zorevu_units[a].zorevu_level + car->zorevu_units[b].zorevu_level);
}

// The force model's state of one step of one car.
struct tForce_step {
    tCar_spec* car;
    tCollision_object* body;
    br_matrix34* m;  // the actor's matrix, translation in physics units
    float s;
    br_vector3 force;   // car frame
    br_vector3 torque;  // car frame
    br_vector3 v_body;  // body velocity in the car frame, physics units
    br_vector3 omega;   // angular velocity, car (body) frame
    br_vector3 n;       // unit ground normal, car frame
    float load[4];      // the wheels' suspension forces
    tCollision_face* face[4];
};

// The tyre forces of a step with at least one wheel on the ground; the
// rear wheels' transmitted drive (the driven wheels' reaction).
float ApplyTyreForces(tForce_step* step);
// The tyre limit of a wheel's load.
float WheelLimit(const tCar_spec* car, int wheel, float grip, float load);

}  // namespace car_dynamics

#endif
