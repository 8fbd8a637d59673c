// The demo's player car on flat ground, where it stands on its wheels and
// drives, and on the demo track: from its grid slot, throttle and a touch of
// steering take it through the first checkpoint, the same way on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cars/car_damage.h"
#include "cars/car_dynamics.h"
#include "cars/car_setup.h"
#include "cars/cars_test_support.h"
#include "cars/crush_settings.h"
#include "cars/non_car_objects.h"
#include "game/general_params.h"
#include "game/render_detail.h"
#include "kit/registry.h"
#include "physics/collision.h"
#include "physics/prax.h"
#include "platform/random.h"
#include "race/race_state.h"
#include "world/skid_marks.h"
#include "world/track.h"
#include "world/world.h"

namespace {

// The demo data folder of the build, the physics empty.
class DemoDataDrivingTest : public CarTest {
  protected:
    void SetUp() override {
        CarTest::SetUp();
        UseDemoDataForCars(data_path_);
    }
    void TearDown() override {
        gNum_active_cars = 0;
        gActive_car_list[0] = nullptr;
        PRAXReset();
        CarTest::TearDown();
    }
    // The placed car reset and made the player's car, alone in the physics.
    void StartAsPlayer(tCar_spec* car) {
        InitialiseCar(car, 0);
        ASSERT_EQ(PRAXAddActiveObject(car->body), kPRAX_ok);
        PRAXSetObjectMoving(car->body, nullptr, nullptr, 1);
        gActive_car_list[0] = car;
        gNum_active_cars = 1;
        gSelf_car_spec = car;
    }
};

class DemoDrivingTest : public DemoDataDrivingTest {
  protected:
    void SetUp() override {
        DemoDataDrivingTest::SetUp();
        for (tMaterial_modifiers& m : gRace_info.material_modifiers) {
            m = tMaterial_modifiers{1.0f, 1.0f, 1.0f, 0.0f, -1, -1, -1, 0.0f, 0, nullptr};
        }
        ground_model_ = MakeFlatGroundModel(1000.0f, 0.0f);
        ground_ = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        ground_->model = ground_model_;
        gTrack_accessories_actor = ground_;
    }
    void TearDown() override {
        gSelf_car_spec = &gSelf_car;
        gTrack_accessories_actor = nullptr;
        BrActorFree(ground_);
        BrModelFree(ground_model_);
        DemoDataDrivingTest::TearDown();
    }
    // A demo car on the flat ground (far from its edges), settled on its
    // wheels and the only active car.
    void PlaceOnFlat(const char* name, tCar_spec* car) {
        PRAXReset();
        gCached_face_count = 0;
        gResting_timer = 0.0f;
        Load(name, eDriver_local_human, car, 0);
        BrMatrix34Identity(&car->car_master_actor->t.t.mat);
        BrMatrix34PostTranslate(&car->car_master_actor->t.t.mat, 0.0f, 0.02f, 900.0f);
        StartAsPlayer(car);
        for (int i = 0; i < 50; i++) {
            Step(0);
        }
    }
    // One 40 ms frame with the control bits (the player's steering scheme
    // turns the steering keys into the curvature).
    void Step(uint32_t controls, uint32_t frame_ms = 40) {
        gActive_car_list[0]->controls = controls;
        UpdatePlayerCarFaults(frame_ms);
        UpdateCarsAndPhysics(clock_, frame_ms);
        clock_ += frame_ms;
    }
    br_actor* ground_ = nullptr;
    br_model* ground_model_ = nullptr;
    uint32_t clock_ = 0;
};

// The speed the head-up shows (world units per second x 6.9 x 2.25).
float ShownSpeed(const tCar_spec* car) { return BrVector3Length(&car->body->velocity) * 6.9f * 2.25f; }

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
        track_.Load();
        info_ = track_.info;
    }
    void TearDown() override {
        track_.Dispose();
        DemoDataDrivingTest::TearDown();
    }
    DemoTrackForTest track_;
    tRace_info* info_ = nullptr;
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

// At cornering speed the car swerves across the kerb into the wall, at each
// of a few angles: it stays on its wheels.
TEST_F(DemoTrackDrivingTest, ACarThatRunsOverTheKerbAtSpeedDoesNotRoll) {
    const int swerves[] = {14, 20, 30};  // frames of right lock
    static tCar_spec cars[3];
    for (int c = 0; c < 3; c++) {
        SCOPED_TRACE(swerves[c]);
        tCar_spec* car = &cars[c];
        Load("ZIPPER.TXT", eDriver_local_human, car, 0);
        PRAXReset();
        gCached_face_count = 0;
        gResting_timer = 0.0f;
        info_->opponent_count = 1;
        info_->opponents[0] = {-1, 0, car};
        PlaceCarAtGridSlot(info_, 0, 0);
        StartAsPlayer(car);
        // Rolling down the start straight at 27 on the head-up's scale.
        BrVector3Set(&car->body->velocity, 0.0f, 0.0f, -27.0f / 2.25f / 6.9f);
        uint32_t ms = 0;
        float kerb_speed = 0.0f;
        bool over_kerb = false;
        for (int frame = 0; frame < 100; frame++, ms += 40) {
            float speed = BrVector3Length(&car->body->velocity) * 6.9f * 2.25f;
            uint32_t bits = kControl_accelerate;
            if (frame < swerves[c]) {
                bits |= kControl_steer_right;
            }
            car->controls = bits;
            UpdatePlayerCarFaults(40);
            UpdateCarsAndPhysics(ms, 40);
            const br_matrix34& m = car->car_master_actor->t.t.mat;
            ASSERT_GT(m.m[1][1], 0.5f) << "rolled at frame " << frame << " at " << m.m[3][0] << ", " << m.m[3][2];
            // A wheel on the kerb's material ("1KERB.MAT": modifier 1).
            bool on_kerb = false;
            for (int w = 0; w < 4; w++) {
                on_kerb = on_kerb || car->wheel_material[w] == 1;
            }
            if (!over_kerb && on_kerb) {
                over_kerb = true;
                kerb_speed = speed;
            }
        }
        EXPECT_TRUE(over_kerb);
        EXPECT_GT(kerb_speed, 20.0f);
        gSelf_car_spec = &gSelf_car;
    }
}

// From the grid's second column, full throttle down the start straight into
// the lamp post and the cones beyond it, then the brakes; the objects are
// knocked loose, tumble and settle back into the track, the same way on
// every run.
TEST_F(DemoTrackDrivingTest, TheCarKnocksTheLampPostAndConesLooseAndTheySettle) {
    static tCar_spec car;
    Load("ZIPPER.TXT", eDriver_local_human, &car, 0);
    std::vector<float> runs[2];
    for (int run = 0; run < 2; run++) {
        if (run > 0) {
            PRAXReset();
            DisposeTrack(&gTrack_spec);
            gTrack_spec = tTrack_spec{};
            LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info_);
        }
        PRAXReset();
        gCached_face_count = 0;
        gResting_timer = 0.0f;
        info_->opponent_count = 1;
        info_->opponents[0] = {-1, 0, &car};
        PlaceCarAtGridSlot(info_, 0, 1);  // the second column, behind the lamp post
        InitialiseCar(&car, 0);
        ClearActiveNonCars();
        SeedRandom(1);             // as a race start does: the loosened objects tumble at random
        SetAccessoryRendering(1);  // hidden objects are not met
        ASSERT_EQ(PRAXAddActiveObject(car.body), kPRAX_ok);
        PRAXSetObjectMoving(car.body, nullptr, nullptr, 1);
        gActive_car_list[0] = &car;
        gNum_active_cars = 1;
        gSelf_car_spec = &car;
        br_actor* post = nullptr;
        for (int i = 0; i < gTrack_spec.non_car_count; i++) {
            if (std::strncmp(gTrack_spec.non_car_actors[i]->identifier, "&02", 3) == 0) {
                post = gTrack_spec.non_car_actors[i];
            }
        }
        ASSERT_NE(post, nullptr);
        int most_active = 0;
        uint32_t ms = 0;
        bool braking = false;
        for (; ms < 60000; ms += 40) {
            braking = braking || car.car_master_actor->t.t.mat.m[3][2] < -17.0f || ms > 30000;
            car.controls = braking ? kControl_brake : kControl_accelerate;
            UpdatePlayerCarFaults(40);
            UpdateCarsAndPhysics(ms, 40);
            most_active = std::max(most_active, gNum_active_non_cars);
            const br_matrix34& m = car.car_master_actor->t.t.mat;
            runs[run].insert(runs[run].end(), {m.m[3][0], m.m[3][1], m.m[3][2]});
            for (int i = 0; i < gNum_active_non_cars; i++) {
                const br_matrix34& o = gActive_non_car_list[i]->car_master_actor->t.t.mat;
                runs[run].insert(runs[run].end(), {o.m[3][0], o.m[3][1], o.m[3][2]});
            }
            if (braking && gNum_active_non_cars == 0) {
                break;
            }
        }
        EXPECT_GE(most_active, 2) << "the lamp post and a cone came loose";
        EXPECT_EQ(post->identifier[3], '!') << "the lamp post was knocked over";
        EXPECT_EQ(gNum_active_non_cars, 0) << "everything settled by " << ms << " ms";
        EXPECT_NE(post->parent, gNon_track_actor) << "back in the track";
        gSelf_car_spec = &gSelf_car;
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(float)), 0);
}

}  // namespace

// Full throttle on the flat from rest: each demo car goes up through its
// gears, each change up as the wheels' revs pass 6000 (at the speed the car
// file's top speed and gear count give that gear), and comes within 15 % of
// its file's top speed (6000 revs in top gear) in a minute, never 5 % above.
TEST_F(DemoDrivingTest, TheDemoCarsGoThroughTheirGearsToTheirTopSpeed) {
    const struct {
        const char* name;
        int gear[4];     // at 1, 2, 5 and 10 s
        float speed[4];  // shown speed then, +-15 %
    } cases[] = {
        {"ZIPPER.TXT", {1, 1, 2, 3}, {4.8f, 9.3f, 21.1f, 33.2f}},
        {"GRINDER.TXT", {1, 1, 2, 3}, {5.1f, 9.9f, 22.6f, 35.9f}},
        {"TUMBLER.TXT", {1, 1, 2, 3}, {4.9f, 9.6f, 21.7f, 34.3f}},
        {"BRUISER.TXT", {1, 1, 2, 3}, {5.1f, 10.0f, 22.9f, 36.4f}},
        {"WASP.TXT", {1, 1, 2, 3}, {4.7f, 9.2f, 20.9f, 32.7f}},
    };
    static tCar_spec cars[5];
    for (int c = 0; c < 5; c++) {
        SCOPED_TRACE(cases[c].name);
        tCar_spec* car = &cars[c];
        PlaceOnFlat(cases[c].name, car);
        const tCar_mechanics& mech = car->mechanics;
        float file_top = mech.speed_per_rev * 6000.0f * (float)mech.gear_count * 2.25f;
        const int marks[4] = {25, 50, 125, 250};
        int mark = 0, gear = 0;
        for (int frame = 1; frame <= 1500; frame++) {
            float before = car->speed_revs;
            Step(kControl_accelerate);
            if (car->gear > gear && gear >= 1) {
                // Up one gear as the revs of the lower one passed 6000.
                EXPECT_EQ(car->gear, gear + 1) << frame;
                EXPECT_GT(car->speed_revs * (float)car->gear / (float)gear, 6000.0f) << frame;
                EXPECT_LT(before, 6000.0f * 1.02f) << frame;
                float shift = mech.speed_per_rev * 6000.0f * (float)gear * 2.25f;
                EXPECT_NEAR(ShownSpeed(car), shift, shift * 0.05f) << "into gear " << car->gear;
            }
            gear = car->gear;
            if (mark < 4 && frame == marks[mark]) {
                EXPECT_EQ(car->gear, cases[c].gear[mark]) << frame * 40 << " ms";
                EXPECT_NEAR(ShownSpeed(car), cases[c].speed[mark], cases[c].speed[mark] * 0.15f) << frame * 40 << " ms";
                mark++;
            }
        }
        EXPECT_EQ(car->gear, mech.gear_count);
        EXPECT_GT(ShownSpeed(car), file_top * 0.85f);
        EXPECT_LT(ShownSpeed(car), file_top * 1.05f);
        EXPECT_EQ(car->wheels_on_ground, 4);
    }
}

// Full lock held on full throttle from a few speeds: the car turns no tighter
// than its file's turning circle (it does not spin), from walking pace close
// to it, and stays on its wheels.
TEST_F(DemoDrivingTest, FullLockTurnsNoTighterThanTheTurningCircle) {
    const float speeds[] = {8.0f, 20.0f, 35.0f};
    static tCar_spec cars[3];
    for (int c = 0; c < 3; c++) {
        float wanted = speeds[c];
        SCOPED_TRACE(wanted);
        tCar_spec* car = &cars[c];
        PlaceOnFlat("ZIPPER.TXT", car);
        float circle = 1.0f / (car->mechanics.diz_curvature * 6.9f);  // world units
        while (ShownSpeed(car) < wanted) {
            Step(kControl_accelerate);
        }
        // Hold the lock for two seconds, the throttle keeping the speed.
        float tightest = 1e9f, widest = 0.0f;
        for (int frame = 0; frame < 75; frame++) {
            Step(kControl_steer_left | (ShownSpeed(car) < wanted ? kControl_accelerate : 0));
            ASSERT_GT(car->car_master_actor->t.t.mat.m[1][1], 0.8f) << "rolled at frame " << frame;
            float yaw = std::fabs(car->body->angular_velocity.v[1]);
            if (frame >= 25 && yaw > 0.0f) {
                float radius = ShownSpeed(car) / 2.25f / 6.9f / yaw;
                tightest = std::min(tightest, radius);
                widest = std::max(widest, radius);
            }
        }
        EXPECT_GE(tightest, circle * 0.95f);
        // And it turns like a car: within twice its circle from walking pace.
        if (c == 0) {
            EXPECT_LT(tightest, circle * 2.0f);
        }
    }
}

namespace {

// Throttle from 0.5 s, the steering hard left from 3 s, hard right from
// 4 s, and the handbrake from 4.5 s.
uint32_t SkiddingControls(uint32_t ms) {
    return (ms >= 500 ? kControl_accelerate : 0) | (ms >= 3000 && ms < 4000 ? kControl_steer_left : 0) |
           (ms >= 4000 ? kControl_steer_right : 0) | (ms >= 4500 ? kControl_handbrake : 0);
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

namespace {

// The flat ground with a wall across it at z = wall_z, facing +z (the way a
// car comes when it drives ahead from beyond it).
br_model* MakeGroundWithWallModel(float half_size, float wall_z) {
    br_model* model = BrModelAllocate("walled", 8, 4);
    const float e = half_size, h = 1.0f;
    BrVector3Set(&model->vertices[0].p, -e, 0.0f, -e);
    BrVector3Set(&model->vertices[1].p, e, 0.0f, -e);
    BrVector3Set(&model->vertices[2].p, e, 0.0f, e);
    BrVector3Set(&model->vertices[3].p, -e, 0.0f, e);
    BrVector3Set(&model->vertices[4].p, -e, 0.0f, wall_z);
    BrVector3Set(&model->vertices[5].p, e, 0.0f, wall_z);
    BrVector3Set(&model->vertices[6].p, e, h, wall_z);
    BrVector3Set(&model->vertices[7].p, -e, h, wall_z);
    const int faces[4][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}};
    for (int f = 0; f < 4; f++) {
        for (int k = 0; k < 3; k++) {
            model->faces[f].vertices[k] = (br_uint16)faces[f][k];
        }
    }
    model->flags |= BR_MODF_DONT_WELD;
    BrModelUpdate(model, BR_MODU_ALL);
    return model;
}

}  // namespace

// The demo game's crush settings and damage factors (GENERAL.TXT) at the
// Normal skill, put back as they were at the end.
class DemoWallHitTest : public DemoDrivingTest {
  protected:
    void SetUp() override {
        DemoDrivingTest::SetUp();
        std::memcpy(saved_rows_, gCar_general_rows, sizeof(saved_rows_));
        saved_skill_ = gSkill_level;
        for (size_t i = 0; i < kCrush_floats; i++) saved_crush_[i] = *kCrush[i];
        saved_ints_[0] = gSplit_zorevu_min;
        saved_ints_[1] = gSplit_zorevu_diz;
        saved_ints_[2] = gWhole_crush_zorevu_min;
        saved_ints_[3] = gWhole_crush_zorevu_diz;
        LoadGeneralParameters();
        gSkill_level = 1;
        BrModelFree(ground_model_);
        ground_model_ = MakeGroundWithWallModel(1000.0f, kWall_z);
        ground_->model = ground_model_;
    }
    void TearDown() override {
        std::memcpy(gCar_general_rows, saved_rows_, sizeof(saved_rows_));
        gSkill_level = saved_skill_;
        for (size_t i = 0; i < kCrush_floats; i++) *kCrush[i] = saved_crush_[i];
        gSplit_zorevu_min = saved_ints_[0];
        gSplit_zorevu_diz = saved_ints_[1];
        gWhole_crush_zorevu_min = saved_ints_[2];
        gWhole_crush_zorevu_diz = saved_ints_[3];
        DemoDrivingTest::TearDown();
    }
    // The car, its damage kept, settled 3 units before the wall, then sent
    // into it nose first at speed (the head-up's scale) on full throttle for
    // three seconds.
    void HitTheWall(tCar_spec* car, float speed, uint32_t frame_ms = 40) {
        int levels[kZorevu_unit_count];
        for (int u = 0; u < kZorevu_unit_count; u++) levels[u] = car->zorevu_units[u].zorevu_level;
        PRAXReset();
        gCached_face_count = 0;
        BrMatrix34Identity(&car->car_master_actor->t.t.mat);
        BrMatrix34PostTranslate(&car->car_master_actor->t.t.mat, 0.0f, 0.02f, kWall_z + 3.0f);
        StartAsPlayer(car);
        for (int u = 0; u < kZorevu_unit_count; u++) car->zorevu_units[u].zorevu_level = levels[u];
        for (int i = 0; i < 25; i++) Step(0);
        BrVector3Set(&car->body->velocity, 0.0f, 0.0f, -speed / 2.25f / 6.9f);
        for (uint32_t ms = 0; ms < 3000 && !car->knocked_out; ms += frame_ms) Step(kControl_accelerate, frame_ms);
    }
    static constexpr float kWall_z = 897.0f;
    static constexpr size_t kCrush_floats = 15;
    float* const kCrush[kCrush_floats] = {
        &gCrush_contact_factor,  &gCrush_min_contact_energy, &gCrush_diz_impact_amount,
        &gCrush_depth_factor,    &gCrush_radius_squared,     &gSplit_edge_factor,
        &gSplit_top_factor,      &gFlap_start_percent,       &gFlap_swing_factor,
        &gFlap_gravity,          &gBreak_off_factor,         &gDetach_delay,
        &gDetach_base_threshold, &gBend_threshold,           &gBend_percent};
    float saved_rows_[2][kGeneral_column_count];
    float saved_crush_[kCrush_floats];
    int saved_ints_[4];
    int saved_skill_ = 0;
};

// On Normal a demo car at full health takes three hard nose-first hits into
// a wall at race speed and drives on; it is wasted by the fourth or fifth at
// that speed, and slower hits take longer to waste it.
TEST_F(DemoWallHitTest, ADemoCarTakesThreeHardWallHitsAndIsWastedByTheFifth) {
    const struct {
        const char* name;
        float speed;
    } cases[] = {
        {"ZIPPER.TXT", 50.0f},  {"ZIPPER.TXT", 60.0f},  {"GRINDER.TXT", 50.0f},
        {"TUMBLER.TXT", 50.0f}, {"BRUISER.TXT", 50.0f}, {"WASP.TXT", 50.0f},
    };
    static tCar_spec cars[6];
    for (int c = 0; c < 6; c++) {
        SCOPED_TRACE(std::string(cases[c].name) + " at " + std::to_string((int)cases[c].speed));
        tCar_spec* car = &cars[c];
        PlaceOnFlat(cases[c].name, car);
        SeedRandom(1);
        int hits = 0;
        while (!car->knocked_out && hits < 8) {
            HitTheWall(car, cases[c].speed);
            hits++;
            if (hits == 1) {
                // It did reach the wall and was hurt.
                EXPECT_GT(car->zorevu_units[eUnit_engine].zorevu_level, 10);
            }
        }
        EXPECT_GE(hits, 4);
        EXPECT_LE(hits, 5);
    }
}

// One hard hit into the wall deals the same damage at 60, 40 and 25 frames a
// second: the physics steps 40 ms at a time whatever the frame, and the
// chance that lets a light blow through is drawn from the same seed.
TEST_F(DemoWallHitTest, AWallHitDealsTheSameDamageAtAnyFrameRate) {
    const uint32_t frames[] = {16, 25, 40};
    int totals[3] = {};
    static tCar_spec cars[3];
    for (int f = 0; f < 3; f++) {
        SCOPED_TRACE(frames[f]);
        PlaceOnFlat("ZIPPER.TXT", &cars[f]);
        SeedRandom(1);
        HitTheWall(&cars[f], 50.0f, frames[f]);
        for (const tZorevu_unit& unit : cars[f].zorevu_units) {
            totals[f] += unit.zorevu_level;
        }
        EXPECT_FALSE(cars[f].knocked_out);
    }
    EXPECT_GT(totals[2], 20);
    for (int f = 0; f < 2; f++) {
        EXPECT_NEAR(totals[f], totals[2], totals[2] * 0.05) << frames[f] << " ms frames";
    }
}

// Each demo car, at rest on the flat, lifted 5 cm and let go: it lands on
// its springs and settles (the dampers take the bounce out) within a second,
// instead of bouncing back to the height it fell from.
TEST_F(DemoDrivingTest, ADroppedDemoCarSettlesOnItsSuspensionWithinASecond) {
    const char* names[] = {"ZIPPER.TXT", "GRINDER.TXT", "TUMBLER.TXT", "BRUISER.TXT", "WASP.TXT"};
    static tCar_spec cars[5];
    for (int c = 0; c < 5; c++) {
        SCOPED_TRACE(names[c]);
        tCar_spec* car = &cars[c];
        PlaceOnFlat(names[c], car);
        for (int i = 0; i < 100; i++) {
            Step(0);
        }
        float rest = car->car_master_actor->t.t.mat.m[3][1];
        car->body->matrix.m[3][1] += 0.05f;
        car->car_master_actor->t.t.mat.m[3][1] += 0.05f;
        BrVector3SetZero(&car->body->velocity);
        float lowest = 1e9f, highest = -1e9f, bounce = -1e9f;
        for (int frame = 1; frame <= 50; frame++) {
            Step(0);
            float y = car->car_master_actor->t.t.mat.m[3][1] - rest;
            if (frame > 8) {
                bounce = std::max(bounce, y);  // after the landing
            }
            if (frame > 25) {
                lowest = std::min(lowest, y);
                highest = std::max(highest, y);
            }
        }
        EXPECT_LT(bounce, 0.01f) << "bounced back up";
        EXPECT_LT(highest - lowest, 0.003f) << "still moving after a second";
        EXPECT_LT(std::fabs(highest), 0.003f);
        EXPECT_LT(std::fabs(lowest), 0.003f);
        EXPECT_EQ(car->wheels_on_ground, 4);
    }
}
