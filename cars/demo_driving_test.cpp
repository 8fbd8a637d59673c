// The demo's player car on flat ground, where it stands on its wheels and
// drives, and on the demo track: from its grid slot, throttle and a touch of
// steering take it through the first checkpoint, the same way on every run.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cars/car_dynamics.h"
#include "cars/car_setup.h"
#include "cars/cars_test_support.h"
#include "game/frame_render.h"
#include "game/general_params.h"
#include "game/races.h"
#include "kit/registry.h"
#include "physics/collision.h"
#include "physics/prax.h"
#include "world/skid_marks.h"
#include "world/track.h"
#include "world/world.h"

namespace {

// The demo data folder of the build, the physics empty.
class DemoDataDrivingTest : public CarTest {
  protected:
    void SetUp() override {
        CarTest::SetUp();
        std::snprintf(gApplication_path, kPath_capacity, "%s/game/DATA", RUCKSTORM_BUILD_DIR);
        std::snprintf(gPlayer_car_resolution_file, sizeof(gPlayer_car_resolution_file), "RESDATA.TXT");
        PRAXSetWorkspace(gPhysics_workspace, kPhysics_workspace_size);
        PRAXReset();
        for (float& factor : gPower_level_factors) {
            factor = 1.0f;
        }
    }
    void TearDown() override {
        gNum_active_cars = 0;
        gActive_car_list[0] = nullptr;
        PRAXReset();
        CarTest::TearDown();
    }
};

class DemoDrivingTest : public DemoDataDrivingTest {
  protected:
    void SetUp() override {
        DemoDataDrivingTest::SetUp();
        for (tMaterial_modifiers& m : gRace_info.material_modifiers) {
            m = tMaterial_modifiers{1.0f, 1.0f, 1.0f, 0.0f, -1, -1, -1, 0.0f, 0, nullptr};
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
        gTrack_accessories_actor = nullptr;
        BrActorFree(ground_);
        BrModelFree(ground_model_);
        DemoDataDrivingTest::TearDown();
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

// On the demo track.
class DemoTrackDrivingTest : public DemoDataDrivingTest {
  protected:
    void SetUp() override {
        DemoDataDrivingTest::SetUp();
        CreateStorageSpace(0, &gTrack_storage_space, 500, 50, 500, 500, 50);
        gTrack_spec = tTrack_spec{};
        info_ = new tRace_info{};
        LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info_);
        saved_modifiers_ = new tMaterial_modifiers[kMaterial_modifier_count];
        std::memcpy(saved_modifiers_, gRace_info.material_modifiers, sizeof(gRace_info.material_modifiers));
        std::memcpy(gRace_info.material_modifiers, info_->material_modifiers, sizeof(gRace_info.material_modifiers));
    }
    void TearDown() override {
        PRAXReset();
        DisposeTrack(&gTrack_spec);
        std::memcpy(gRace_info.material_modifiers, saved_modifiers_, sizeof(gRace_info.material_modifiers));
        delete[] saved_modifiers_;
        delete info_;
        EmptyStorageSpace(&gTrack_storage_space);
        FreeStorageSpaceArrays(&gTrack_storage_space);
        DemoDataDrivingTest::TearDown();
    }
    tRace_info* info_ = nullptr;
    tMaterial_modifiers* saved_modifiers_ = nullptr;
};

// Throttle from 0.5 s, a little left at 4 s, a little right at 7 s.
uint32_t ScriptedControls(uint32_t ms) {
    uint32_t bits = ms >= 500 ? kControl_accelerate : 0;
    if (ms >= 4000 && ms < 4400) {
        bits |= kControl_steer_left;
    }
    if (ms >= 7000 && ms < 7400) {
        bits |= kControl_steer_right;
    }
    return bits;
}

TEST_F(DemoTrackDrivingTest, ThrottleAndSteeringTakeTheCarThroughTheFirstCheckpoint) {
    ASSERT_GE(info_->checkpoint_count, 1);
    const tCheckpoint& first = info_->checkpoints[0];
    float gate_z = first.quads[0][0].v[2];
    static tCar_spec car;
    Load("ZIPPER.TXT", eDriver_local_human, &car, 0);
    std::vector<float> runs[2];
    for (int run = 0; run < 2; run++) {
        PRAXReset();
        gCached_face_count = 0;
        gResting_timer = 0.0f;
        tRace_info* info = info_;
        info->opponent_count = 1;
        info->opponents[0] = {-1, 0, &car};
        PlaceCarAtGridSlot(info, 0, 0);
        InitialiseCar(&car, 0);
        ASSERT_EQ(PRAXAddActiveObject(car.body), kPRAX_ok);
        PRAXSetObjectMoving(car.body, nullptr, nullptr, 1);
        gActive_car_list[0] = &car;
        gNum_active_cars = 1;
        gSelf_car_spec = &car;
        bool through = false;
        for (uint32_t ms = 0; ms < 25000 && !through; ms += 40) {
            car.controls = ScriptedControls(ms);
            UpdatePlayerCarFaults(40);
            UpdateCarsAndPhysics(ms, 40);
            const br_matrix34& m = car.car_master_actor->t.t.mat;
            runs[run].insert(runs[run].end(), {m.m[3][0], m.m[3][1], m.m[3][2]});
            // On the road all the way: neither through it nor off it.
            ASSERT_GT(m.m[3][1], -0.2f) << ms;
            ASSERT_LT(m.m[3][1], 0.5f) << ms;
            through = m.m[3][2] < gate_z && m.m[3][0] > first.quads[0][0].v[0] && m.m[3][0] < first.quads[0][1].v[0];
        }
        EXPECT_TRUE(through) << "at " << car.car_master_actor->t.t.mat.m[3][0] << ", "
                             << car.car_master_actor->t.t.mat.m[3][1] << ", " << car.car_master_actor->t.t.mat.m[3][2];
        gSelf_car_spec = &gSelf_car;
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(float)), 0);
}

}  // namespace

namespace {

// Throttle from 0.5 s, the steering hard left from 4 s, hard right from
// 5.5 s, and the handbrake from 6 s.
uint32_t SkiddingControls(uint32_t ms) {
    return (ms >= 500 ? kControl_accelerate : 0) | (ms >= 4000 && ms < 5500 ? kControl_steer_left : 0) |
           (ms >= 5500 ? kControl_steer_right : 0) | (ms >= 6000 ? kControl_handbrake : 0);
}

TEST_F(DemoTrackDrivingTest, AHardTurnLaysTheRoadsSkidMarksTheSameOnEveryRun) {
    InitSkids();
    static tCar_spec car;
    Load("ZIPPER.TXT", eDriver_local_human, &car, 0);
    std::vector<float> runs[2];
    br_material* road_skid = info_->material_modifiers[0].skid_material;
    ASSERT_NE(road_skid, nullptr);
    for (int run = 0; run < 2; run++) {
        PRAXReset();
        ResetSkidmarks();
        gCached_face_count = 0;
        gResting_timer = 0.0f;
        info_->opponent_count = 1;
        info_->opponents[0] = {-1, 0, &car};
        PlaceCarAtGridSlot(info_, 0, 0);
        InitialiseCar(&car, 0);
        ASSERT_EQ(PRAXAddActiveObject(car.body), kPRAX_ok);
        PRAXSetObjectMoving(car.body, nullptr, nullptr, 1);
        gActive_car_list[0] = &car;
        gNum_active_cars = 1;
        gSelf_car_spec = &car;
        for (uint32_t ms = 0; ms < 7500; ms += 40) {
            car.controls = SkiddingControls(ms);
            UpdatePlayerCarFaults(40);
            UpdateCarsAndPhysics(ms, 40);
            RefreshSkidmarks();
        }
        for (const tSkidmark& mark : gSkidmarks) {
            if (mark.actor->render_style != BR_RSTYLE_NONE) {
                EXPECT_EQ(mark.actor->material, road_skid);
                const float* m = &mark.actor->t.t.mat.m[0][0];
                runs[run].insert(runs[run].end(), m, m + 12);
            }
        }
        gSelf_car_spec = &gSelf_car;
    }
    EXPECT_GE(runs[0].size(), 12u * 4);
    ASSERT_EQ(runs[0].size(), runs[1].size());
    EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(float)), 0);
    for (tSkidmark& mark : gSkidmarks) {
        BrModelFree(mark.actor->model);
    }
    BrActorFree(gDepth_bias_roots[kBias_root_skids]);
    gDepth_bias_roots[kBias_root_skids] = nullptr;
    std::memset(gSkidmarks, 0, sizeof(gSkidmarks));
    for (br_material*& material : gSkid_materials) {
        BrMaterialRemove(material);
        BrMaterialFree(material);
        material = nullptr;
    }
}

}  // namespace
