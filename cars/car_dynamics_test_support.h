// Shared helpers of the car dynamics tests: a small car made by hand (its
// origin where its wheels meet the ground at rest), flat ground as the
// track's accessories, and frames of the physics driver.
#ifndef CARS_CAR_DYNAMICS_TEST_SUPPORT_H
#define CARS_CAR_DYNAMICS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "cars/car_dynamics.h"
#include "cars/car_loader.h"
#include "cars/car_setup.h"
#include "cars/cars_test_support.h"
#include "kit/kit.h"
#include "physics/collision.h"
#include "physics/prax.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "race/general_tables.h"
#include "race/race_state.h"
#include "world/track.h"

// Runs one hand-built car through the physics driver on flat ground. SetUp readies the physics
// workspace, the ground and the car in that order; Frames then advances time while tests read the
// car's state through the small accessors. The fixture owns the car, its body, its actor and the
// ground, while the game globals and the physics list only point at them, so those links must be
// cut before the objects go. A test can call MakeCar again to start over with a fresh car at time
// 0.
class DrivingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PRAXSetWorkspace(gPhysics_workspace, kPhysics_workspace_size);
        PRAXReset();
        // The face cache is global, so faces left from another test's ground are dropped before
        // this ground is made.
        gCached_face_count = 0;
        gFace_cache_stamp = 0;
        gCountdown = 0;
        gResting_timer = 0.0f;
        gSteering_scheme = 3;
        std::memset(gKey_mapping, 0, sizeof(gKey_mapping));
        std::memset((void*)gRace_info.material_modifiers, 0, sizeof(gRace_info.material_modifiers));
        // The memset leaves every grip at 0, on which all wheels slide, so each material needs its
        // factors set to 1.
        for (tMaterial_modifiers& m : gRace_info.material_modifiers) {
            m.contact_friction = 1.0f;
            m.tyre_grip = 1.0f;
            m.downforce_factor = 1.0f;
            m.tyre_sound = m.impact_sound = m.scrape_sound = -1;
        }
        MakeGround(0.0f);
        saved_self_ = gSelf_car_spec;
        saved_viewed_ = gViewed_car;
        car_ = std::make_unique<tCar_spec>();
        // MakeCar fills in the car it is given and replaces only the body and actor, so the global
        // pointers set below stay valid when a test calls it again.
        MakeCar(car_.get(), eDriver_local_human);
        gSelf_car_spec = car_.get();
        gViewed_car = car_.get();
        gActive_car_list[0] = car_.get();
        gNum_active_cars = 1;
        clock_ = 0;
    }
    void TearDown() override {
        FreeShapes();
        gNum_active_cars = 0;
        gActive_car_list[0] = nullptr;
        gSelf_car_spec = saved_self_;
        gViewed_car = saved_viewed_;
        // The global lets go of the ground before it is freed, and the actor goes before the model
        // it points to.
        gTrack_accessories_actor = nullptr;
        PRAXReset();
        if (ground_ != nullptr) {
            BrActorFree(ground_);
            BrModelFree(ground_model_);
        }
        gCached_face_count = 0;
    }

    // A flat square of ground 200 units across at height y, with the
    // surface material a name selects (null: entry 0).
    void MakeGround(float y, br_material* material = nullptr) {
        ground_model_ = MakeFlatGroundModel(100.0f, y, material, 1);
        ground_ = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        // The name is allocated as a resource of the actor, so freeing the actor frees it too.
        ground_->identifier = BrResStrDup(ground_, "ground");
        ground_->model = ground_model_;
        gTrack_accessories_actor = ground_;
    }

    // A car 0.56 wide and 1.3 long whose body floats 0.05 above its origin,
    // with the demo cars' mechanics; placed at (x, y, z) facing -z.
    // The physics list starts empty again, with this car alone.
    void MakeCar(tCar_spec* car, int driver, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
        // The reset empties the physics list before the old body goes. FreeShapes must also run
        // before body_ is replaced, while the old shape list can still be reached.
        PRAXReset();
        gCached_face_count = 0;
        gResting_timer = 0.0f;
        clock_ = 0;
        FreeShapes();
        // Clears controls, gear and damage from an earlier run, so that repeated runs start from
        // the same state.
        std::memset((void*)car, 0, sizeof(*car));
        car->driver = driver;
        car->anim_slot = -1;
        actor_ = std::make_unique<br_actor>();
        std::memset((void*)actor_.get(), 0, sizeof(br_actor));
        actor_->t.type = BR_TRANSFORM_MATRIX34;
        BrMatrix34Identity(&actor_->t.t.mat);
        BrMatrix34PostTranslate(&actor_->t.t.mat, x, y, z);
        car->car_master_actor = actor_.get();
        body_ = std::make_unique<tCollision_object>();
        std::memset((void*)body_.get(), 0, sizeof(tCollision_object));
        tCollision_object* body = body_.get();
        body->actor = actor_.get();
        body->owner = car;
        body->owner_kind = 1;
        body->mass = 1.2f;
        const float sx = 0.56f, sy = 0.36f, sz = 1.3f, m = body->mass;
        // Moments of a solid box, m * (a * a + b * b) / 12 for the two sides across each axis.
        // About z that is 1.2 * (0.3136 + 0.1296) / 12, or about 0.044, the smallest of the three.
        BrVector3Set(&body->inertia, m * (sy * sy + sz * sz) / 12.0f, m * (sx * sx + sz * sz) / 12.0f,
                     m * (sx * sx + sy * sy) / 12.0f);
        BrVector3Set(&body->centre_of_mass, 0.0f, 0.2f, 0.0f);
        BrVector3Set(&body->bounds.min, -0.28f, 0.05f, -0.65f);
        BrVector3Set(&body->bounds.max, 0.28f, 0.41f, 0.65f);
        tCollision_shape* shape = PRAXNewBoxShape(kMem_collision_shape);
        shape->box = body->bounds;
        PRAXPrepareShape(shape);
        body->shapes = shape;
        body->rest_bounds = body->bounds;
        body->surface_level = kNo_surface_level;
        body->object_friction_adjust = 0.4f;
        car->body = body;
        tCar_mechanics* mech = &car->mechanics;
        mech->centre_of_mass = body->centre_of_mass;
        // The body keeps world units while cmpos is in physics units: a height of 0.2 becomes
        // 1.38.
        BrVector3Scale(&car->cmpos, &body->centre_of_mass, 6.9f);
        // The box's underside plus a small margin, in physics units: (0.05 + 0.01) * 6.9 = 0.414.
        mech->ride_height = (body->bounds.min.v[1] + 0.01f) * 6.9f;
        // The car faces -z, so wheels 0 and 1 are the rear pair and 2 and 3 the front pair, left
        // before right in each.
        const float places[4][2] = {{-0.28f, 0.42f}, {0.28f, 0.42f}, {-0.28f, -0.42f}, {0.28f, -0.42f}};
        for (int i = 0; i < 4; i++) {
            BrVector3Set(&mech->wheel_positions[i], places[i][0] * 6.9f, mech->ride_height, places[i][1] * 6.9f);
        }
        mech->diz_curvature = 1.0f / 3.5f * 0.14492753f;
        mech->brake_force_base = 0.6f * m * 12.0f;
        mech->brake_force_rate = 0.9f * m * 12.0f;
        mech->gear_count = 5;
        // Physics units per second for each rev in first gear, about 0.00222; the gear number
        // multiplies it. At 6000 revs fifth gear gives about 66.7, or 9.7 world units a second.
        mech->speed_per_rev = 150.0f * 0.44444445f / 5.0f * 0.00016666666f;
        mech->engine_inertia_factor = m * 0.4f * 5.0f;
        mech->downforce_speed = 60.0f;
        mech->front = {0.05f, 1.0f, 0.5f, 0.0f, 0.015f, 62.0f, 0.0f};
        mech->rear = {0.05f, 1.0f, 0.5f, 0.7f, 0.02f, 64.0f, 55.0f};
        mech->spring_a = mech->spring_b = 0.05f;
        mech->damp_scale = 1.0f;
        DeriveGripTerms(mech, m, 0.11f);
        InitialiseCar(car, 0);
        for (float& factor : gPower_level_factors) {
            factor = 1.0f;
        }
        // A failed ASSERT returns from this function only, which is why it must return void; the
        // caller carries on.
        ASSERT_EQ(PRAXAddActiveObject(body), kPRAX_ok);
        PRAXSetObjectMoving(body, nullptr, nullptr, 1);
    }

    void FreeShapes() {
        // There is no body before the first MakeCar. Clearing the pointer afterwards makes a
        // repeated call harmless.
        if (body_ != nullptr && body_->shapes != nullptr) {
            PRAXFreeShapeList(body_->shapes);
            body_->shapes = nullptr;
        }
    }

    // Frames of 40 ms through the physics driver (the player's car first).
    void Frames(int count, uint32_t frame_ms = 40) {
        for (int i = 0; i < count; i++) {
            // Steering is updated before the physics step, so controls a test has just set act in
            // this same frame.
            UpdatePlayerCarFaults(frame_ms);
            UpdateCarsAndPhysics(clock_, frame_ms);
            // Each frame starts where the last ended: 0, 40, 80 ms. A frame of 0 ms leaves the
            // clock where it is.
            clock_ += frame_ms;
        }
    }
    tCar_spec* car() { return car_.get(); }
    tCollision_object* body() { return body_.get(); }
    br_matrix34& placement() { return actor_->t.t.mat; }
    br_vector3 position() {
        br_matrix34& m = placement();
        return {{m.m[3][0], m.m[3][1], m.m[3][2]}};
    }
    // Forward speed (world units per second along the facing).
    float ForwardSpeed() {
        br_matrix34& m = placement();
        // Row 2 of the matrix is the car's backward axis, hence the minus sign. Unturned, a
        // velocity of (0, 0, -2) gives 2, and rolling backwards gives a negative speed.
        return -(body()->velocity.v[0] * m.m[2][0] + body()->velocity.v[1] * m.m[2][1] +
                 body()->velocity.v[2] * m.m[2][2]);
    }

    // Car, body and actor refer to one another by raw pointers; ownership lies only here.
    std::unique_ptr<tCar_spec> car_;
    std::unique_ptr<tCollision_object> body_;
    std::unique_ptr<br_actor> actor_;
    br_actor* ground_ = nullptr;
    br_model* ground_model_ = nullptr;
    tCar_spec* saved_self_ = nullptr;
    tCar_spec* saved_viewed_ = nullptr;
    uint32_t clock_ = 0;
};

#endif
