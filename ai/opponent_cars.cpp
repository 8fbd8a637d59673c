// The opponents' view of a car record: its place, heading, speed and mass,
// and the moves of a hidden car's actor.
#include "ai/opponents_internal.h"
#include "cars/car.h"
#include "cars/car_frame.h"
#include "kit/kit.h"
#include "physics/prax.h"

namespace opponents {

// Gives the AI one way to read and move a car, whether or not it has an actor. With an actor,
// place and heading come from the rows of its matrix; without one they come from the car's own pos
// and direction. Moves go into the actor's matrix first and are then copied to the body, so that
// the two agree. Both control forces pass through the same scale, kCar_force_per_force.
br_vector3 CarPlace(const tCar_spec* car) {
    if (car->car_master_actor != nullptr) {
        const br_scalar* t = car->car_master_actor->t.t.mat.m[3];
        return V3(t[0], t[1], t[2]);
    }
    return car->pos;
}

br_vector3 CarForward(const tCar_spec* car) {
    if (car->car_master_actor != nullptr) {
        const br_scalar* z = car->car_master_actor->t.t.mat.m[2];
        // The nose points along minus the third row, so a car with an identity matrix faces -z.
        return V3(-z[0], -z[1], -z[2]);
    }
    return car->direction;
}

float CarSpeedMetres(const tCar_spec* car) {
    return car->body != nullptr ? Length(car->body->velocity) * kMetres_per_unit : 0.0f;
}

float CarMass(const tCar_spec* car) { return car->body != nullptr ? car->body->mass : 1.0f; }

void PutCarAt(tCar_spec* car, const br_vector3& place) {
    if (car->car_master_actor == nullptr) {
        car->pos = place;
        return;
    }
    br_scalar* t = car->car_master_actor->t.t.mat.m[3];
    t[0] = place.v[0];
    t[1] = place.v[1];
    t[2] = place.v[2];
    if (car->body != nullptr) {
        car->body->matrix = car->car_master_actor->t.t.mat;
    }
}

void TurnCarToLook(tCar_spec* car, const br_vector3& look) {
    // A look too short to give a direction leaves the heading as it is.
    if (car->car_master_actor == nullptr || Length(look) <= kTiny_length) {
        return;
    }
    br_vector3 place = CarPlace(car);
    br_vector3 up = V3(0.0f, 1.0f, 0.0f);
    BrMatrix34LookUp(&car->car_master_actor->t.t.mat, &look, &up, &place);
    if (car->body != nullptr) {
        car->body->matrix = car->car_master_actor->t.t.mat;
    }
}

int TrackSegmentClear(const br_vector3& from, const br_vector3& to) {
    br_vector3 normal, point;
    float fraction;
    LineTrackIntersect(&from, &to, &normal, &fraction, &point);
    // A fraction above 1 puts the hit beyond the far end, so nothing lies between the two points.
    return fraction > 1.0f;
}

void SetAccelerationForce(tCar_spec* car, float force) { car->drive_torque = force * kCar_force_per_force; }

void SetBrakeForce(tCar_spec* car, float force) { car->brake_force = force * kCar_force_per_force; }

void ReleaseCarControls(tCar_spec* car) {
    car->drive_torque = 0.0f;
    car->brake_force = 0.0f;
    car->curvature = 0.0f;
}

}  // namespace opponents
