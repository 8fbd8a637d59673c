// The demo's player car on flat ground: it stands on its wheels and drives.
#include <gtest/gtest.h>

#include "cars/car_dynamics.h"
#include "cars/car_setup.h"
#include "cars/cars_test_support.h"
#include "game/general_params.h"
#include "game/races.h"
#include "physics/collision.h"
#include "physics/prax.h"
#include "world/track.h"

namespace {

class DemoDrivingTest : public CarTest {
  protected:
    void SetUp() override {
        CarTest::SetUp();
        std::snprintf(gApplication_path, kPath_capacity, "%s/game/DATA", RUCKSTORM_BUILD_DIR);
        std::snprintf(gPlayer_car_resolution_file, sizeof(gPlayer_car_resolution_file), "RESDATA.TXT");
        PRAXSetWorkspace(gPhysics_workspace, kPhysics_workspace_size);
        PRAXReset();
        for (tMaterial_modifiers& m : gRace_info.material_modifiers) {
            m = tMaterial_modifiers{1.0f, 1.0f, 1.0f, 0.0f, -1, -1, -1, 0.0f, 0, nullptr};
        }
        for (float& factor : gPower_level_factors) {
            factor = 1.0f;
        }
        ground_model_ = BrModelAllocate("ground", 4, 2);
        const float e = 100.0f;
        BrVector3Set(&ground_model_->vertices[0].p, -e, 0.0f, -e);
        BrVector3Set(&ground_model_->vertices[1].p, e, 0.0f, -e);
        BrVector3Set(&ground_model_->vertices[2].p, e, 0.0f, e);
        BrVector3Set(&ground_model_->vertices[3].p, -e, 0.0f, e);
        const int faces[2][3] = {{0, 2, 1}, {0, 3, 2}};
        for (int f = 0; f < 2; f++) {
            for (int k = 0; k < 3; k++) {
                ground_model_->faces[f].vertices[k] = (br_uint16)faces[f][k];
            }
        }
        ground_model_->flags |= BR_MODF_DONT_WELD;
        BrModelUpdate(ground_model_, BR_MODU_ALL);
        ground_ = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        ground_->model = ground_model_;
        gTrack_accessories_actor = ground_;
    }
    void TearDown() override {
        gNum_active_cars = 0;
        gActive_car_list[0] = nullptr;
        gTrack_accessories_actor = nullptr;
        PRAXReset();
        BrActorFree(ground_);
        BrModelFree(ground_model_);
        CarTest::TearDown();
    }
    br_actor* ground_ = nullptr;
    br_model* ground_model_ = nullptr;
};

TEST_F(DemoDrivingTest, TheDemoCarStandsOnItsWheelsAndDrivesAhead) {
    static tCar_spec car;
    Load("ZIPPER.TXT", eDriver_local_human, &car, 0);
    BrMatrix34Identity(&car.car_master_actor->t.t.mat);
    BrMatrix34PostTranslate(&car.car_master_actor->t.t.mat, 0.0f, 0.4f, 0.0f);
    // The car folder's materials are the car's range of the storage space,
    // each keeping its colour map in its user word.
    ASSERT_LT(car.first_material, car.last_material);
    for (int i = car.first_material; i < car.last_material; i++) {
        EXPECT_EQ(space_.materials[i]->user, (void*)space_.materials[i]->colour_map);
    }
    InitialiseCar(&car, 0);
    ASSERT_EQ(PRAXAddActiveObject(car.body), kPRAX_ok);
    PRAXSetObjectMoving(car.body, nullptr, nullptr, 1);
    gActive_car_list[0] = &car;
    gNum_active_cars = 1;
    uint32_t clock = 0;
    for (int i = 0; i < 125; i++, clock += 40) {
        UpdateCarsAndPhysics(clock, 40);
    }
    // At rest on its wheels, its origin on the ground.
    EXPECT_EQ(car.wheels_on_ground, 4);
    EXPECT_NEAR(car.car_master_actor->t.t.mat.m[3][1], 0.0f, 0.01f);
    car.controls = kControl_accelerate;
    for (int i = 0; i < 75; i++, clock += 40) {
        UpdateCarsAndPhysics(clock, 40);
    }
    EXPECT_LT(car.car_master_actor->t.t.mat.m[3][2], -0.5f);
    EXPECT_NEAR(car.car_master_actor->t.t.mat.m[3][0], 0.0f, 0.05f);
}

}  // namespace
