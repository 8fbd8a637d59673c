// The opponents' controls on the demo car itself: the steering sense the
// path follower relies on, and what its forces do.
#include <gtest/gtest.h>

#include <cmath>

#include "cars/car_dynamics.h"
#include "cars/car_setup.h"
#include "cars/cars_test_support.h"
#include "physics/collision.h"
#include "physics/prax.h"
#include "platform/shared_records.h"
#include "race/general_tables.h"
#include "race/race_state.h"
#include "world/track.h"

namespace {

class OpponentDrivingTest : public CarTest {
  protected:
    void SetUp() override {
        CarTest::SetUp();
        data_path_.UseDemo();
        std::snprintf(gPlayer_car_resolution_file, sizeof(gPlayer_car_resolution_file), "RESDATA.TXT");
        PRAXSetWorkspace(gPhysics_workspace, kPhysics_workspace_size);
        PRAXReset();
        gCached_face_count = 0;
        gResting_timer = 0.0f;
        gCountdown = 0;
        for (float& factor : gPower_level_factors) {
            factor = 1.0f;
        }
        for (tMaterial_modifiers& m : gRace_info.material_modifiers) {
            m = tMaterial_modifiers{1.0f, 1.0f, 1.0f, 0.0f, -1, -1, -1, 0.0f, 0, nullptr};
        }
        ground_model_ = MakeFlatGroundModel(1000.0f, 0.0f);
        ground_ = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        ground_->model = ground_model_;
        gTrack_accessories_actor = ground_;
        saved_self_ = gSelf_car_spec;
    }
    void TearDown() override {
        gNum_active_cars = 0;
        gActive_car_list[0] = nullptr;
        gSelf_car_spec = saved_self_;
        gTrack_accessories_actor = nullptr;
        PRAXReset();
        BrActorFree(ground_);
        BrModelFree(ground_model_);
        CarTest::TearDown();
    }
    // The demo car as an opponent, facing -z on the flat, settled.
    void PlaceOpponent(tCar_spec* car) {
        Load("ZIPPER.TXT", eDriver_oppo, car, 1);
        BrMatrix34Identity(&car->car_master_actor->t.t.mat);
        BrMatrix34PostTranslate(&car->car_master_actor->t.t.mat, 0.0f, 0.02f, 900.0f);
        InitialiseCar(car, 0);
        ASSERT_EQ(PRAXAddActiveObject(car->body), kPRAX_ok);
        PRAXSetObjectMoving(car->body, nullptr, nullptr, 1);
        gActive_car_list[0] = car;
        gNum_active_cars = 1;
        for (int i = 0; i < 50; i++) {
            Step(car);
        }
    }
    void Step(tCar_spec* car) {
        (void)car;
        UpdateCarsAndPhysics(clock_, 40);
        clock_ += 40;
    }
    br_actor* ground_ = nullptr;
    br_model* ground_model_ = nullptr;
    tCar_spec* saved_self_ = nullptr;
    uint32_t clock_ = 0;
};

// A car handed a constant positive curvature turns to its left: facing -z
// it heads off toward -x, turning anticlockwise seen from above (+y spin).
TEST_F(OpponentDrivingTest, APositiveCurvatureTurnsTheCarLeft) {
    static tCar_spec car;
    PlaceOpponent(&car);
    float mass = car.body->mass;
    for (int frame = 0; frame < 100; frame++) {
        car.drive_torque = 4.0f * mass;
        car.brake_force = 0.0f;
        car.curvature = 0.5f * car.mechanics.diz_curvature;
        Step(&car);
    }
    const br_matrix34& m = car.car_master_actor->t.t.mat;
    EXPECT_LT(m.m[3][0], -0.5f) << "the car should have gone off to -x";
    // Its nose (minus the third row) now points toward -x.
    EXPECT_GT(m.m[2][0], 0.2f);
    EXPECT_GT(m.m[1][1], 0.8f);
}

}  // namespace
