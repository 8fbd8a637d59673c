// Per-frame car work: detail levels, the roll-over watch and the waiting
// opponents' revs, lift-off flight, water planes and line queries.
#include "cars/car_frame.h"
#include "race/race_events_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "cars/car_dynamics_test_support.h"
#include "game/headup.h"
#include "physics/collision.h"
#include "platform/game_clock.h"
#include "platform/screen_modes.h"
#include "race/game_progress.h"
#include "race/race_options.h"
#include "race/race_state.h"

namespace {

// ---- detail levels

// A car record whose ".ACT" root and one child carry detail lists.
struct tDetail_car {
    // The two lists live in this struct and the actors' user fields point at them, so the struct
    // has to stay in place while the car is walked.
    tCar_spec car{};
    br_actor* master = nullptr;
    br_model* models[2] = {};
    tCar_detail_list root_list{};
    tCar_detail_list child_list{};
    br_actor* child = nullptr;

    // Root and child share the same two models. With levels 1 the second model is still allocated,
    // so the destructor can free both alike, but the lists leave it out.
    tDetail_car(int levels, float level_1_distance) {
        master = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        models[0] = BrModelAllocate("BODY", 0, 0);
        models[1] = BrModelAllocate("BODY.1", 0, 0);
        root_list.models[0] = models[0];
        root_list.models[1] = levels > 1 ? models[1] : nullptr;
        child_list.models[0] = models[0];
        child_list.models[1] = levels > 1 ? models[1] : nullptr;
        car.car_master_actor = master;
        car.car_model_actor = BrActorAdd(master, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
        car.car_model_actor->user = &root_list;
        car.car_model_actor->model = models[0];
        child = BrActorAdd(car.car_model_actor, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
        child->user = &child_list;
        child->model = models[0];
        car.driver = eDriver_oppo;
        car.detail_level_count = levels;
        // This is compared with the squared distance over the divisor, not with the distance
        // itself: 4 with divisor 50 puts the switch at a squared distance of 200.
        car.detail_distances[1] = level_1_distance;
    }
    // Freeing the master takes the root and its child along, as BRender frees an actor's children
    // with it. The actors go before the models they point to.
    ~tDetail_car() {
        BrActorFree(master);
        BrModelFree(models[0]);
        BrModelFree(models[1]);
    }
    // The camera sits at the origin, so z alone is the car's distance from it.
    void PlaceAt(float z) { master->t.t.mat.m[3][2] = z; }
};

class CarDetailTest : public ::testing::Test {
  protected:
    // The identity matrix puts the camera at the origin, and mode index 1 selects the
    // high-resolution divisors the cases are worked out for.
    void SetUp() override {
        BrMatrix34Identity(&gCamera_to_world);
        saved_simplification_ = GetCarSimplificationLevel();
        saved_mode_ = gGraphics_mode_index;
        gGraphics_mode_index = 1;
    }
    // The listed car is a local of the test and is gone by now, so the global list must not keep
    // its address.
    void TearDown() override {
        SetCarSimplificationLevel(saved_simplification_);
        gGraphics_mode_index = saved_mode_;
        gNum_active_cars = 0;
        gActive_car_list[0] = nullptr;
    }
    // Lists the car as the only active one and runs the step done before rendering. Undoing it
    // with ResetCarDetailLevels is left to the test.
    void Frame(tCar_spec* car) {
        gActive_car_list[0] = car;
        gNum_active_cars = 1;
        UpdateCarDetailLevels();
    }
    int saved_simplification_ = 0;
    int saved_mode_ = 1;
};

// At distance 15 with option 0 the value is 225 / 50 = 4.5, above 4, so level 1 is shown. At the
// square root of 200 it is just 4, and the comparison is strict.
TEST_F(CarDetailTest, TheLevelFollowsTheDistanceAndTheSimplificationOption) {
    // 640 x 480, option 0: divisor 50; level 1 from a squared distance over 50 x 4.
    struct {
        int levels;
        int simplification;
        float z;  // distance from the camera
        int level;
    } cases[] = {
        {1, 0, 1000.0f, 0},                                                 // one level never changes
        {1, 4, 0.0f, 0},    {2, 4, 0.0f, 1},                                // the last column: level 1 at any distance
        {2, 4, 500.0f, 1},  {2, 0, 0.0f, 0}, {2, 0, std::sqrt(200.0f), 0},  // exactly at the level-1 distance: still 0
        {2, 0, 15.0f, 1},   {2, 1, 5.0f, 1},                                // divisor 5: 25 / 5 > 4
        {2, 1, 4.0f, 0},                                                    // 16 / 5 < 4
    };
    for (const auto& c : cases) {
        tDetail_car d(c.levels, 4.0f);
        d.PlaceAt(c.z);
        SetCarSimplificationLevel(c.simplification);
        Frame(&d.car);
        EXPECT_EQ(d.car.current_detail_level, c.level)
            << c.levels << " levels, option " << c.simplification << ", distance " << c.z;
        // Both actors are checked because the level has to reach the whole actor tree, not just
        // the root.
        br_model* shown = c.level == 1 ? d.models[1] : d.models[0];
        EXPECT_EQ(d.car.car_model_actor->model, shown);
        EXPECT_EQ(d.child->model, shown);
        ResetCarDetailLevels();
        EXPECT_EQ(d.car.current_detail_level, 0);
        EXPECT_EQ(d.child->model, d.models[0]);
    }
}

// The car stands at the camera, so distance rules nothing out and shell_ok alone decides between
// the body and the shell.
TEST_F(CarDetailTest, CloseUpACarMayShowItsShellUntilTheFrameIsOver) {
    tDetail_car d(2, 4.0f);
    br_model* shell = BrModelAllocate("SHELL", 0, 0);
    d.car.shell_model = shell;
    SetCarSimplificationLevel(0);
    Frame(&d.car);
    EXPECT_EQ(d.car.car_model_actor->model, d.models[0]) << "shell_ok is clear";
    d.car.shell_ok = 1;
    Frame(&d.car);
    EXPECT_EQ(d.car.car_model_actor->model, shell);
    EXPECT_EQ(d.child->model, nullptr);  // no groove moves it: hidden
    ResetCarDetailLevels();
    EXPECT_EQ(d.car.car_model_actor->model, d.models[0]);
    EXPECT_EQ(d.child->model, d.models[0]);
    // The shell is not one of the models the helper frees. The reset above has already taken it
    // off the root actor.
    BrModelFree(shell);
}

// An empty detail list gives no model to go back to, so the actor's own model must be remembered
// while the shell hides it and put back afterwards.
TEST_F(CarDetailTest, AnActorWithoutDetailModelsGetsItsOwnModelBackAfterTheShell) {
    tDetail_car d(2, 4.0f);
    br_model* shell = BrModelAllocate("SHELL", 0, 0);
    br_model* own = BrModelAllocate("OWN", 0, 0);
    tCar_detail_list empty{};
    // The extra actor joins the car's tree and is freed with the master; its list and its model
    // stay with the test.
    br_actor* extra = BrActorAdd(d.car.car_model_actor, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
    extra->user = &empty;
    extra->model = own;
    d.car.shell_model = shell;
    d.car.shell_ok = 1;
    SetCarSimplificationLevel(0);
    // A second frame shows that the restored model can be hidden and brought back again, so the
    // first reset left nothing stale behind.
    for (int frame = 0; frame < 2; frame++) {
        Frame(&d.car);
        EXPECT_EQ(d.car.car_model_actor->model, shell);
        EXPECT_EQ(extra->model, nullptr) << "hidden with the other parts";
        ResetCarDetailLevels();
        EXPECT_EQ(extra->model, own) << frame;
        EXPECT_EQ(d.child->model, d.models[0]);
    }
    BrModelFree(shell);
    BrModelFree(own);
}

// Level 1 has an empty entry in this one-level car, and level 5 is beyond its count. Both must
// clear the model rather than leave the previous one showing, and level 0 brings it back.
TEST_F(CarDetailTest, ALevelWithoutAModelShowsNothing) {
    tDetail_car d(1, 0.0f);
    SetCarDetailLevel(&d.car, 1);
    EXPECT_EQ(d.car.car_model_actor->model, nullptr);
    SetCarDetailLevel(&d.car, 5);
    EXPECT_EQ(d.child->model, nullptr);
    SetCarDetailLevel(&d.car, 0);
    EXPECT_EQ(d.child->model, d.models[0]);
}

// ---- the roll-over watch

class RollOverTest : public DrivingTest {
  protected:
    // The watch keeps its state in the car between frames, so each test starts from an empty one.
    // Credits are saved because a paid bonus raises the global.
    void SetUp() override {
        DrivingTest::SetUp();
        gSkill_level = 1;
        car()->roll_over = tRoll_over_watch{};
        credits_ = gCredits;
    }
    void TearDown() override {
        gCredits = credits_;
        DrivingTest::TearDown();
    }
    // One watched frame at time t: wheels on the ground, upside down or
    // upright, spinning about x at w.
    int At(uint32_t t, int wheels, bool upside_down, float w = 0.0f) {
        // WatchRollOver gets its view of the car from these values: the wheel count, the sign of
        // the y part of the body's up axis, and the spin. Each call passes its own time, so no
        // clock has to run.
        car()->wheels_on_ground = wheels;
        placement().m[1][1] = upside_down ? -1.0f : 1.0f;
        body()->angular_velocity = {{w, 0.0f, 0.0f}};
        return WatchRollOver(car(), t);
    }
    // A roll-over from take-off at t: 2000 ms aloft and upside down, then
    // 4 wheels and 600 ms settled; the number of bonuses paid.
    int RollOver(uint32_t t, uint32_t aloft = 2000, bool turns_over = true) {
        int paid = 0;
        // The default flight has 51 frames, from 0 to 2000 ms, and is upside down from 1040 ms on.
        // With aloft 1500 the last airborne frame is at 1480 ms.
        for (uint32_t ms = 0; ms <= aloft; ms += 40) {
            paid += At(t + ms, 0, turns_over && ms > aloft / 2, 1.0f);
        }
        // Sixteen upright frames without spin follow, which is long enough for the watch to see
        // the car settled and to pay.
        for (uint32_t ms = 40; ms <= 640; ms += 40) {
            paid += At(t + aloft + ms, 4, false);
        }
        return paid;
    }
    int credits_ = 0;
};

// The payment is counted and also read from the recorded credits event, so paying twice or paying
// another sum would both show.
TEST_F(RollOverTest, ARollOverPaysOnceAfterSettling) {
    RecordedRaceEvents events;
    EXPECT_EQ(RollOver(20000), 1);
    EXPECT_EQ(events.Values("credits"), std::vector<int>{RollOverAward(1)});
    EXPECT_EQ(car()->roll_over.take_off, 0u);  // the watch starts again
}

// With a second start of 25000 the landings come at 22000 and 27000, too close for another bonus.
// With 32600 the second comes at 34600, 12.6 s after the first.
TEST_F(RollOverTest, WhatPaysAndWhatDoesNot) {
    struct {
        const char* what;
        uint32_t second_start;  // 0: one flight only
        uint32_t aloft;
        bool turns_over;
        int paid;
    } cases[] = {
        {"a jump without turning over", 0, 2000, false, 0},
        {"too short a flight", 0, 1500, true, 0},
        {"two roll-overs within 10 s", 25000, 2000, true, 1},
        {"two roll-overs 12 s apart", 32600, 2000, true, 2},
    };
    for (const auto& c : cases) {
        // Each case reuses the same start time, so a payment remembered from the case before would
        // otherwise hold back this one.
        car()->roll_over = tRoll_over_watch{};
        int paid = RollOver(20000, c.aloft, c.turns_over);
        if (c.second_start != 0) {
            paid += RollOver(c.second_start, c.aloft, c.turns_over);
        }
        EXPECT_EQ(paid, c.paid) << c.what;
    }
}

// Contact after the landing holds the bonus back without cancelling it.
TEST_F(RollOverTest, SettlingMustBeginSoonAfterLandingAndLastWithoutContact) {
    for (uint32_t ms = 0; ms <= 2000; ms += 40) {
        At(20000 + ms, 0, ms > 1000, 1.0f);
    }
    At(22040, 4, false);  // lands
    // Nonzero contact bits stand for a body that is touching something; the car is otherwise
    // upright, still and on four wheels.
    body()->contact_bits = 1;
    for (uint32_t ms = 80; ms <= 1000; ms += 40) {
        EXPECT_EQ(At(22000 + ms, 4, false), 0) << "touching something at " << ms;
    }
    body()->contact_bits = 0;
    // The bonus is due on the first frame free of contact, 1060 ms after the landing at 22040,
    // with no new wait.
    EXPECT_EQ(At(23100, 4, false), 1);
}

// ---- the waiting opponents' revs

TEST_F(DrivingTest, AWaitingOpponentRevsUpAsTheCountdownRunsDown) {
    // The ceiling is (11 - countdown) tenths of diz_revs: 4800 at count 5 and 8000 at count 1.
    // Each count runs for 200 frames of 40 ms, giving the revs 8 s to climb.
    car()->driver = eDriver_oppo;
    car()->diz_revs = 8000;
    float highest[6] = {};
    uint32_t saved_start = gFrame_start_time, saved_lost = gLost_time;
    gLost_time = 0;
    for (int k = 5; k >= 1; k--) {
        gCountdown = k;
        for (int frame = 0; frame < 200; frame++) {
            // No frame loop runs here, so the test moves the frame clock forward itself and puts
            // it back afterwards.
            gFrame_start_time += 40;
            UpdateCarAnimations(40);
            EXPECT_LE(car()->revs, (11.0f - k) * 0.1f * 8000.0f + 0.5f);
            EXPECT_GE(car()->revs, 0.0f);
            highest[k] = std::max(highest[k], car()->revs);
        }
    }
    gFrame_start_time = saved_start;
    gLost_time = saved_lost;
    // The peaks must rise strictly as the count falls. Entry 0 of the array is unused because the
    // counts run from 5 to 1.
    for (int k = 5; k > 1; k--) {
        EXPECT_LT(highest[k], highest[k - 1]) << k;
    }
    // At count 0 the waiting revs no longer apply, and the expected 800 is a tenth of the 8000 set
    // above.
    gCountdown = 0;
    car()->anim_value_b = 0.0f;
    UpdateCarAnimations(40);
    EXPECT_FLOAT_EQ(car()->revs, 800.0f);  // idle once the race runs
}

// ---- lift-off flight

TEST_F(DrivingTest, ReleasedKeysStopAFlightWithinItsSpeedOverThreeT) {
    // T is the frame time in milliseconds and t the same in seconds; the bound on the number of
    // frames uses t.
    const uint32_t T = 40;
    const float t = 0.04f;
    car()->controls = kControl_accelerate;
    for (int i = 0; i < 30; i++) {
        FlyViewedCar(car(), T);
    }
    float s = car()->fly_speed;
    ASSERT_GT(s, 0.0f);
    EXPECT_EQ(car()->fly_axis, 2);
    float z = position().v[2];
    EXPECT_LT(z, 0.0f);  // forward is -z
    car()->controls = 0;
    int frames = 0;
    // The limit of 1000 keeps the test from hanging if the speed never lands exactly on zero.
    while (car()->fly_speed != 0.0f && frames < 1000) {
        FlyViewedCar(car(), T);
        frames++;
    }
    // Braking must take at least 3t off the speed per frame, which is 0.12 here: a speed of 1.2
    // may last 10 frames at most.
    EXPECT_LE(frames, (int)std::ceil(s / (3.0f * t)));
    EXPECT_EQ(car()->fly_speed, 0.0f);
}

// The handbrake asks for another axis while the car still moves along axis 2. That frame only
// takes the speed to zero and leaves the axis alone, so the speed is never carried over into a new
// direction.
TEST_F(DrivingTest, SwitchingTheFlightAxisStopsTheCarFirst) {
    car()->controls = kControl_accelerate;
    for (int i = 0; i < 5; i++) {
        FlyViewedCar(car(), 40);
    }
    ASSERT_GT(car()->fly_speed, 0.0f);
    car()->controls = kControl_handbrake;
    FlyViewedCar(car(), 40);
    EXPECT_EQ(car()->fly_speed, 0.0f);
    EXPECT_EQ(car()->fly_axis, 2);
}

// Two toggles leave the flag clear again for the tests that follow, and each one has to put its
// own message in headup slot 4.
TEST_F(DrivingTest, TogglingNeutralTwiceSaysSoAndGoesBackInGear) {
    RecordedRaceEvents events;
    ToggleOpponentsNeutral();
    EXPECT_EQ(gOpponents_in_neutral, 1);
    ToggleOpponentsNeutral();
    EXPECT_EQ(gOpponents_in_neutral, 0);
    EXPECT_EQ(events.Headups(4), (std::vector<std::string>{"Opponents in neutral", "Back in gear"}));
}

// ---- water planes and the player's submersion

class WaterTest : public DrivingTest {
  protected:
    // The two materials differ in name: a face of the first counts as submerging the player, a
    // face of the second does not. The state is cleared so that no earlier test leaves a 1 or 2
    // behind.
    void SetUp() override {
        DrivingTest::SetUp();
        gPlayer_submerged = 0;
        water_material_ = BrMaterialAllocate("!!WATER");
        shallow_material_ = BrMaterialAllocate("!POND");
    }
    void TearDown() override {
        BrMaterialFree(water_material_);
        BrMaterialFree(shallow_material_);
        gPlayer_submerged = 0;
        DrivingTest::TearDown();
    }
    // A water face at height y with a normal of the given y (x making up the rest).
    tCollision_face Water(float y, float normal_y, br_material* material) {
        // The normal has unit length: a y part of 0.8 gives an x part of 0.6. Since each vertex is
        // (0, y, 0), its dot product with the normal is y * normal_y, which is the plane's d.
        tCollision_face face{};
        face.material = material;
        face.normal = {{std::sqrt(1.0f - normal_y * normal_y), normal_y, 0.0f}};
        for (auto& v : face.vertices) {
            v = {{0.0f, y, 0.0f}};
        }
        face.d = y * normal_y;
        return face;
    }
    br_material* water_material_ = nullptr;
    br_material* shallow_material_ = nullptr;
};

// The 2 is held until the water face changes again. Entering the shallow water keeps it, and only
// leaving that water brings it down to 0.
TEST_F(WaterTest, LeavingWaterReportsTwoUntilTheNextChangeThenZero) {
    tCollision_face deep = Water(5.0f, 1.0f, water_material_);
    UpdateBodyVolumeState(body(), &deep);
    EXPECT_EQ(GetPlayerCarSubmerged(), 1);
    EXPECT_FLOAT_EQ(body()->surface_level, 5.0f);
    UpdateBodyVolumeState(body(), nullptr);
    EXPECT_EQ(GetPlayerCarSubmerged(), 2);
    EXPECT_EQ(body()->surface_level, kNo_surface_level);
    UpdateBodyVolumeState(body(), nullptr);
    EXPECT_EQ(GetPlayerCarSubmerged(), 2) << "no change: still just out";
    tCollision_face shallow = Water(-1.0f, 1.0f, shallow_material_);
    UpdateBodyVolumeState(body(), &shallow);
    EXPECT_EQ(GetPlayerCarSubmerged(), 2);
    UpdateBodyVolumeState(body(), nullptr);
    EXPECT_EQ(GetPlayerCarSubmerged(), 0);
}

// The limit lies between 0.9 and 0.95 and applies to the size of the y part, so a face turned
// downwards also gives a plane once its normal is flipped.
TEST_F(WaterTest, OnlyALevelFaceGivesAWaterPlane) {
    struct {
        float normal_y;
        bool plane;
    } cases[] = {{1.0f, true}, {-1.0f, true}, {0.95f, true}, {0.9f, false}, {0.5f, false}, {-0.9f, false}};
    for (const auto& c : cases) {
        // Without this reset, a plane from the case before could pass for one given by this face.
        body()->surface_level = kNo_surface_level;
        tCollision_face face = Water(2.0f, c.normal_y, shallow_material_);
        UpdateBodyVolumeState(body(), &face);
        EXPECT_EQ(body()->surface_level != kNo_surface_level, c.plane) << c.normal_y;
        if (c.plane) {
            EXPECT_GT(body()->surface_normal.v[1], 0.0f) << "turned to point up";
        }
    }
}

// ---- line queries

class LineQueryTest : public DrivingTest {
  protected:
    // Two level triangles lie at heights 0 and 1, both covering the vertical line through the
    // origin. Only the lower one has a material name that begins with a digit.
    void SetUp() override {
        DrivingTest::SetUp();
        gCached_face_count = 0;
        for (int i = 0; i < 2; i++) {
            tCollision_face& f = gCached_faces[i];
            f = tCollision_face{};
            f.material = materials_[i] = BrMaterialAllocate(i == 0 ? "3KERB" : "GRASS");
            f.vertices[0] = {{-5.0f, (float)i, -5.0f}};
            f.vertices[1] = {{5.0f, (float)i, -5.0f}};
            f.vertices[2] = {{0.0f, (float)i, 5.0f}};
            f.normal = {{0.0f, 1.0f, 0.0f}};
            f.d = (float)i;
        }
        gCached_face_count = 2;
        // The body's range runs from faces_start up to but not including faces_end, and it counts
        // only while its stamp is close enough to the cache's own.
        body()->faces_start = 0;
        body()->faces_end = 2;
        body()->faces_stamp = gFace_cache_stamp;
    }
    void TearDown() override {
        for (br_material* m : materials_) {
            BrMaterialFree(m);
        }
        // The cached faces still point at the freed materials, so the count goes to zero to keep
        // later lookups off them.
        gCached_face_count = 0;
        DrivingTest::TearDown();
    }
    // Casts straight down or up the y axis, where each triangle is hit if its height lies between
    // the two ends.
    int Cast(float from_y, float to_y, float* fraction) {
        br_vector3 start = {{0.0f, from_y, 0.0f}}, end = {{0.0f, to_y, 0.0f}}, normal = {};
        return LineCachedFacesIntersect(&start, &end, &normal, fraction, body());
    }
    br_material* materials_[2] = {};
};

// From 3 to -1 the face at height 1 is met at 2 / 4 = 0.5 and the one at 0 at 0.75, so the nearer
// one decides, even though its name gives no index.
TEST_F(LineQueryTest, TheNearestCachedFaceGivesItsMaterialIndex) {
    struct {
        float from, to;
        int index;
        float fraction;
    } cases[] = {
        {3.0f, 2.0f, 0, 2.0f},   // misses both faces
        {3.0f, -1.0f, 0, 0.5f},  // the grass face at 1 first: a letter gives 0
        {0.5f, -0.5f, 4, 0.5f},  // the kerb face at 0: "3" gives 4
    };
    for (const auto& c : cases) {
        // The start value of -1 shows that the query writes the fraction itself, with 2 left
        // standing for a miss.
        float fraction = -1.0f;
        EXPECT_EQ(Cast(c.from, c.to, &fraction), c.index) << c.from << " to " << c.to;
        EXPECT_NEAR(fraction, c.fraction, 1e-5f) << c.from << " to " << c.to;
    }
}

TEST_F(LineQueryTest, AStaleCacheHitsNothing) {
    // Three behind is too old. The cast keeps the subtraction within 16 bits, so it also wraps
    // correctly when the stamp is below 3. The same segment gives 4 with a fresh stamp.
    body()->faces_stamp = (uint16_t)(gFace_cache_stamp - 3);
    float fraction = -1.0f;
    EXPECT_EQ(Cast(0.5f, -0.5f, &fraction), 0);
    EXPECT_EQ(fraction, 2.0f);
}

TEST_F(DrivingTest, ATrackSegmentConvertsItsEndAndReportsNoHitAsAHundred) {
    br_actor* saved = gTrack_actor;
    // The fixture's ground stands in for the track; the pointer is put back at the end because the
    // ground belongs to this test.
    gTrack_actor = ground_;
    br_vector3 start = {{0.0f, 1.0f, 0.0f}}, end = {{0.0f, -1.0f, 0.0f}}, normal, point;
    float fraction = 0.0f;
    LineTrackIntersect(&start, &end, &normal, &fraction, &point);
    EXPECT_NEAR(fraction, 0.5f, 1e-5f);
    EXPECT_NEAR(point.v[1], 0.0f, 1e-5f);
    // This segment runs from 1 up to 2 and never reaches the ground.
    br_vector3 high = {{0.0f, 2.0f, 0.0f}};
    LineTrackIntersect(&start, &high, &normal, &fraction, &point);
    EXPECT_GE(fraction, 100.0f);
    // Physics units: both ends divided by 6.9 first.
    br_vector3 scaled_start = {{0.0f, 6.9f, 0.0f}}, scaled_end = {{0.0f, -6.9f, 0.0f}};
    LineTrackIntersectScaled(&scaled_start, &scaled_end, &normal, &fraction, &point);
    EXPECT_NEAR(fraction, 0.5f, 1e-5f);
    gTrack_actor = saved;
}

}  // namespace
