// Test helper: a car record built by hand, with the few parts tests give
// one: a driver, a master actor placed in the world (or showing a model),
// a collision body of a mass on a box.
#ifndef CARS_TEST_CAR_TEST_SUPPORT_H
#define CARS_TEST_CAR_TEST_SUPPORT_H

#include "cars/car.h"
#include "cars/car_contacts.h"
#include "kit/actor.h"
#include "physics/prax.h"

// A car record (it is one, all zero but its driver) and the parts it was
// given. It frees its master actor when it ends, unless the actor was put
// under a parent: then the parent's tree frees it.
class TestCar : public tCar_spec {
  public:
    explicit TestCar(int driver_kind = eDriver_oppo) : tCar_spec() { driver = driver_kind; }
    ~TestCar() {
        if (owns_actor_) {
            BrActorFree(car_master_actor);
        }
    }
    TestCar(const TestCar&) = delete;
    TestCar& operator=(const TestCar&) = delete;

    // The master actor, made on first use: an actor of no type at the origin.
    br_actor* Actor() {
        if (car_master_actor == nullptr) {
            car_master_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
            owns_actor_ = true;
            body_.actor = car_master_actor;
        }
        return car_master_actor;
    }
    // The master actor moved to (x, y, z); its turn is kept.
    TestCar& At(float x, float y, float z) {
        br_matrix34& m = Actor()->t.t.mat;
        m.m[3][0] = x;
        m.m[3][1] = y;
        m.m[3][2] = z;
        return *this;
    }
    // The master actor a model actor drawing model.
    TestCar& Showing(br_model* model) {
        Actor()->type = BR_ACTOR_MODEL;
        car_master_actor->model = model;
        return *this;
    }
    // The master actor added under parent, whose tree frees it from then on.
    TestCar& Under(br_actor* parent) {
        BrActorAdd(parent, Actor());
        owns_actor_ = false;
        return *this;
    }
    // A collision body of the mass, owned by this car and on its master actor
    // (when it has one), its box min..max about the actor's origin.
    TestCar& WithBody(float mass = 1.0f, const br_bounds3& box = {}) {
        body_.actor = car_master_actor;
        body_.owner = this;
        body_.owner_kind = kOwner_car_record;
        body_.mass = mass;
        body_.bounds = box;
        body = &body_;
        return *this;
    }

  private:
    tCollision_object body_{};
    bool owns_actor_ = false;
};

#endif
