// Oil spills: when pools start, where they may lie, how they grow, and the
// grip of the wheels on them.
#include "world/oil_spills.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "cars/car.h"
#include "cars/test_car_test_support.h"
#include "game/frame_render.h"
#include "kit/registry.h"
#include "platform/game_clock.h"
#include "race/race_state.h"
#include "world/effects.h"
#include "world/skid_marks.h"
#include "world/track.h"
#include "world/world.h"
#include "world/world_test_support.h"

namespace {

// Runs the spill code against a hand-built world: a flat square of ground, simple cars and a clock
// set by hand. The fixture swaps global track state for its own and puts it back afterwards, so
// the tests do not depend on each other. Most tests start a spill, move the clock past its delay,
// process one frame and then look straight into the global slots. As growth and grip are random,
// they check ranges or use the values drawn for the slot.
br_vector3 V3(float x, float y, float z) { return br_vector3{{x, y, z}}; }

// The corners may be given in either winding; Ground turns the face over if its normal disagrees
// with up.
struct tTriangle {
    br_vector3 a, b, c, up;  // up: the side the face looks to
};

// Holds the world shared by the tests. Each test starts with all slots free, the clock at 1000,
// one car standing at the centre and plain level ground.
class OilSpillTest : public WorldDataTest {
  protected:
    void SetUp() override {
        WorldDataTest::SetUp();
        kept_track_ = gTrack_spec;
        kept_accessories_ = gTrack_accessories_actor;
        std::memset((void*)&gTrack_spec, 0, sizeof(gTrack_spec));
        gTrack_accessories_actor = nullptr;
        SetNow(1000);
        InitOilSpills();
        car_model_ = BrModelAllocate("car", 1, 0);
        // Keeps BRender from replacing the bounds below with ones worked out from the model's
        // single vertex.
        car_model_->flags |= BR_MODF_CUSTOM_BOUNDS;
        // With the car at height 0.3 its underside just meets the ground at 0. The radius of 0.7
        // sets how far sideways PlacePool looks, so the kerb and walls placed near x = 0.6 fall
        // inside its box.
        car_model_->bounds.min = V3(-0.5f, -0.3f, -0.5f);
        car_model_->bounds.max = V3(0.5f, 0.3f, 0.5f);
        car_model_->radius = 0.7f;
        // Needs car_model_, which NewCar hands to the car.
        car_ = NewCar(V3(0.0f, 0.3f, 0.0f));
        Ground({});
    }
    void TearDown() override {
        // The cars show car_model_, so they go before it is freed.
        cars_.clear();
        FreeGround();
        BrModelFree(car_model_);
        for (tOil_spill& spill : gOil_spills) {
            // Reads through the slots' actors, so it has to run before the root is freed, which
            // takes its child actors with it.
            BrModelFree(spill.actor->model);
            if (spill.actor->material != nullptr) {
                BrMaterialFree(spill.actor->material);
            }
        }
        BrActorFree(gDepth_bias_roots[kBias_root_oil]);
        gDepth_bias_roots[kBias_root_oil] = nullptr;
        // Leaves the actor pointers null, so the next InitOilSpills builds new ones instead of
        // using freed actors.
        std::memset(gOil_spills, 0, sizeof(gOil_spills));
        gOil_material = nullptr;
        gTrack_spec = kept_track_;
        gTrack_accessories_actor = kept_accessories_;
        ResetGameClockForTests();
        gFrame_start_time = gFrame_time = 0;
        WorldDataTest::TearDown();
    }
    static void SetNow(uint32_t now) {
        gFrame_start_time = now;
        gFrame_time = 0;
    }
    tCar_spec* NewCar(const br_vector3& at) {
        // Held by unique_ptr, so the pointers handed out stay valid when the vector grows.
        cars_.push_back(std::make_unique<TestCar>(eDriver_oppo));
        TestCar* car = cars_.back().get();
        car->Showing(car_model_);
        MoveCar(car, at);
        return car;
    }
    // Sets both places a spill reads: the actor's matrix decides where the pool is laid, and pos
    // decides whether the car has driven off. Moving only one would leave them at odds.
    static void MoveCar(tCar_spec* car, const br_vector3& at) {
        for (int c = 0; c < 3; c++) {
            car->car_master_actor->t.t.mat.m[3][c] = at.v[c];
        }
        car->pos = at;
    }
    // A flat square of ground 20 wide at height 0, and the extra faces.
    void Ground(const std::vector<tTriangle>& extra) {
        // Lets a test lay new ground over the old as often as it likes.
        FreeGround();
        std::vector<tTriangle> faces = {
            {V3(-10, 0, -10), V3(10, 0, -10), V3(10, 0, 10), V3(0, 1, 0)},
            {V3(-10, 0, -10), V3(10, 0, 10), V3(-10, 0, 10), V3(0, 1, 0)},
        };
        faces.insert(faces.end(), extra.begin(), extra.end());
        // Each face gets three corners of its own, so corner k of face f is simply vertex 3 * f +
        // k and turning one face over cannot disturb its neighbours.
        br_model* model = BrModelAllocate("ground", (int)faces.size() * 3, (int)faces.size());
        for (size_t f = 0; f < faces.size(); f++) {
            model->vertices[3 * f].p = faces[f].a;
            model->vertices[3 * f + 1].p = faces[f].b;
            model->vertices[3 * f + 2].p = faces[f].c;
            for (int k = 0; k < 3; k++) {
                model->faces[f].vertices[k] = (br_uint16)(3 * f + k);
            }
        }
        model->flags |= BR_MODF_DONT_WELD;
        BrModelUpdate(model, BR_MODU_ALL);
        // The first update works out the normals this loop reads. Swapping two corners reverses a
        // face, and the second update below brings its normal in line.
        for (size_t f = 0; f < faces.size(); f++) {
            const br_vector3& n = model->faces[f].n;
            if (n.v[0] * faces[f].up.v[0] + n.v[1] * faces[f].up.v[1] + n.v[2] * faces[f].up.v[2] < 0.0f) {
                std::swap(model->faces[f].vertices[1], model->faces[f].vertices[2]);
            }
        }
        BrModelUpdate(model, BR_MODU_ALL);
        gTrack_accessories_actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        gTrack_accessories_actor->model = model;
    }
    void FreeGround() {
        if (gTrack_accessories_actor != nullptr) {
            // Fetched before the actor is freed, since the model is freed separately and could not
            // be reached afterwards.
            br_model* model = gTrack_accessories_actor->model;
            BrActorFree(gTrack_accessories_actor);
            BrModelFree(model);
            gTrack_accessories_actor = nullptr;
        }
    }
    static int UsedSlots() {
        int n = 0;
        for (const tOil_spill& spill : gOil_spills) {
            n += spill.source != nullptr;
        }
        return n;
    }
    static bool Shown(int n) { return gOil_spills[n].actor->render_style != BR_RSTYLE_NONE; }
    // The car's spill started at now, and the frames up to its start.
    void StartAndPlace(tCar_spec* car) {
        StartCarOilSpill(car);
        // Exactly the delay StartCarOilSpill uses. Landing on start_time is enough, as a slot
        // waits only while the clock is below it.
        SetNow(gFrame_start_time + 500);
        ProcessOilSpills(0);
    }

    tTrack_spec kept_track_;
    br_actor* kept_accessories_ = nullptr;
    br_model* car_model_ = nullptr;
    tCar_spec* car_ = nullptr;
    std::vector<std::unique_ptr<TestCar>> cars_;
};

// No frame is processed here, so the first slot keeps its planned start of 1500 and the interval
// ends at 6500.
TEST_F(OilSpillTest, ACarStartsAtMostOneSpillInFiveSeconds) {
    StartCarOilSpill(car_);
    EXPECT_EQ(UsedSlots(), 1);
    SetNow(6400);  // its start time (1500) + 5000 not yet passed
    StartCarOilSpill(car_);
    EXPECT_EQ(UsedSlots(), 1);
    // Past 6500, so the same car takes a second slot while still holding its first.
    SetNow(6600);
    StartCarOilSpill(car_);
    EXPECT_EQ(UsedSlots(), 2);
    // Another car has its own interval.
    StartCarOilSpill(NewCar(V3(3, 0.3f, 0)));
    EXPECT_EQ(UsedSlots(), 3);
}

// Checks the limit from both sides, for the engine and the transmission separately: 98 is still
// tight and 99 leaks. The opponent's car leaks with no damage at all.
TEST_F(OilSpillTest, ThePlayersCarLeaksOnlyWhenEngineOrGearboxIsAlmostGone) {
    struct Case {
        int driver, engine, transmission;
        bool shown;
    } cases[] = {
        {eDriver_oppo, 0, 0, true},         {eDriver_local_human, 98, 98, false}, {eDriver_local_human, 99, 0, true},
        {eDriver_local_human, 0, 99, true}, {eDriver_net_human, 50, 98, false},
    };
    for (const Case& c : cases) {
        // Frees slot 0 so that each case lands in it again.
        ResetOilSpills();
        tCar_spec* car = NewCar(V3(0, 0.3f, 0));
        car->driver = c.driver;
        car->zorevu_units[eUnit_engine].zorevu_level = c.engine;
        car->zorevu_units[eUnit_transmission].zorevu_level = c.transmission;
        StartAndPlace(car);
        EXPECT_EQ(Shown(0), c.shown) << c.driver << " " << c.engine << " " << c.transmission;
        // A refused spill gives its slot back rather than waiting for worse damage.
        EXPECT_EQ(UsedSlots(), c.shown ? 1 : 0);
    }
}

// Each refusal comes from a different test in PlacePool. The slope is hit first, 0.1 above the
// flat ground, and its 0.955 is below 0.97. The bevel's cosine with the ground is about 0.894, too
// steep for the same level and too flat for a wall. The two walls differ only in which way they
// face, so they show that the side the pool lies on decides.
TEST_F(OilSpillTest, APoolLiesOnlyOnLevelGround) {
    const float s = std::sin(0.3f), c = std::cos(0.3f);  // n.y 0.955
    struct Case {
        const char* what;
        std::vector<tTriangle> ground;
        bool shown;
    } cases[] = {
        {"flat", {}, true},
        {"a slope under the car",
         {{V3(-1, 0.1f - s / c, -1), V3(1, 0.1f + s / c, -1), V3(0, 0.1f, 1), V3(-s, c, 0)}},
         false},
        {"a kerb's bevel beside it",
         {{V3(0.4f, 0.0f, -1), V3(0.6f, 0.1f, -1), V3(0.5f, 0.05f, 1), V3(-0.45f, 0.9f, 0)}},
         false},
        {"a wall facing it", {{V3(0.6f, 0, -1), V3(0.6f, 1, -1), V3(0.6f, 0.5f, 1), V3(-1, 0, 0)}}, true},
        {"a wall turned away", {{V3(0.6f, 0, -1), V3(0.6f, 1, -1), V3(0.6f, 0.5f, 1), V3(1, 0, 0)}}, false},
    };
    for (const Case& k : cases) {
        Ground(k.ground);
        ResetOilSpills();
        // A new car each time, as the ground under it has changed and the spill should start from
        // nothing.
        StartAndPlace(NewCar(V3(0, 0.3f, 0)));
        EXPECT_EQ(Shown(0), k.shown) << k.what;
        EXPECT_EQ(UsedSlots(), k.shown ? 1 : 0) << k.what;
    }
}

TEST_F(OilSpillTest, APoolGrowsUntilItsCarDrivesOff) {
    StartAndPlace(car_);
    ASSERT_TRUE(Shown(0));
    const tOil_spill& spill = gOil_spills[0];
    EXPECT_NEAR(spill.ground_position.v[1], 0.0f, 1e-5f);
    // The frame that shows the pool does not grow it, so it has its initial size.
    EXPECT_FLOAT_EQ(spill.current_size, 0.1f);
    SetNow(gFrame_start_time + 1000);
    ProcessOilSpills(0);
    float grown = spill.current_size;
    // The rate is random, so the expected size is worked out from the one the slot drew.
    EXPECT_NEAR(grown, 0.1f + 1000.0f * spill.growth_rate, 1e-5f);
    // 0.5 units gives a squared distance of 0.25, just over the limit of 0.2.
    MoveCar(car_, V3(0.5f, 0.3f, 0.0f));
    SetNow(gFrame_start_time + 1000);
    ProcessOilSpills(0);
    // Long enough to reach full size if the pool were still growing, so an unchanged size proves
    // that it stopped.
    SetNow(gFrame_start_time + 100000);
    ProcessOilSpills(0);
    EXPECT_FLOAT_EQ(spill.current_size, grown);
    // Corner 2 lies at (+size, +size), so its x is the half-width really drawn.
    EXPECT_FLOAT_EQ(spill.actor->model->vertices[2].p.v[0], grown);
    // A car standing on keeps its pool growing up to the full size.
    tCar_spec* other = NewCar(V3(5, 0.3f, 5));
    StartAndPlace(other);
    SetNow(gFrame_start_time + 100000);
    ProcessOilSpills(0);
    // Even at the slowest rate 100000 ms adds 3.0, far beyond the largest full size of 0.6, so the
    // cap must have applied. The first pool still holds slot 0, which puts this one in slot 1.
    EXPECT_FLOAT_EQ(gOil_spills[1].current_size, gOil_spills[1].full_size);
}

// The spills have no car, so the interval does not apply and every call takes a slot. The oldest
// is put in the middle, so that picking the first or the last slot would fail.
TEST_F(OilSpillTest, TheThirtyThirdSpillReplacesTheOldest) {
    std::vector<br_actor*> sources;
    for (int i = 0; i < kOil_spill_count; i++) {
        // Slot 5 is the oldest.
        SetNow(i == 5 ? 100u : 2000u + (uint32_t)i);
        sources.push_back(BrActorAllocate(BR_ACTOR_NONE, nullptr));
        StartOilSpill(nullptr, sources.back(), nullptr, 0, 0.5f, 0.5f, 0, 0, 0.1f, 1.5f, 2.5f, 0.01f, 0.15f,
                      gOil_material, 0);
    }
    EXPECT_EQ(UsedSlots(), kOil_spill_count);
    br_actor* last = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    SetNow(9000);
    // All starts have been reached by 9000, and slot 5's 100 is the lowest; the next is slot 0's
    // 2000.
    StartOilSpill(nullptr, last, nullptr, 0, 0.5f, 0.5f, 0, 0, 0.1f, 1.5f, 2.5f, 0.01f, 0.15f, gOil_material, 0);
    EXPECT_EQ(gOil_spills[5].source, last);
    EXPECT_EQ(gOil_spills[6].source, sources[6]);
    for (br_actor* a : sources) {
        BrActorFree(a);
    }
    BrActorFree(last);
}

// At 1000 no start has been reached: slot 7 is due at 1100 and the rest from 6000 on. The soonest
// one must not be chosen merely because its time is the smallest.
TEST_F(OilSpillTest, WithEveryStartAheadTheFirstSlotIsReplaced) {
    // Every slot waits for a start still to come; slot 7's comes soonest.
    SetNow(1000);
    std::vector<br_actor*> sources;
    for (int i = 0; i < kOil_spill_count; i++) {
        sources.push_back(BrActorAllocate(BR_ACTOR_NONE, nullptr));
        StartOilSpill(nullptr, sources.back(), nullptr, i == 7 ? 100u : 5000u + (uint32_t)i, 0.5f, 0.5f, 0, 0, 0.1f,
                      1.5f, 2.5f, 0.01f, 0.15f, gOil_material, 0);
    }
    br_actor* last = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    StartOilSpill(nullptr, last, nullptr, 9000, 0.5f, 0.5f, 0, 0, 0.1f, 1.5f, 2.5f, 0.01f, 0.15f, gOil_material, 0);
    EXPECT_EQ(gOil_spills[0].source, last);
    EXPECT_EQ(gOil_spills[7].source, sources[7]);
    // Once slot 7's start is reached it is the oldest begun.
    SetNow(1200);
    br_actor* next = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    // At 1200 slot 7 is the only one whose start has passed. Slot 0 now waits until 10000.
    StartOilSpill(nullptr, next, nullptr, 0, 0.5f, 0.5f, 0, 0, 0.1f, 1.5f, 2.5f, 0.01f, 0.15f, gOil_material, 0);
    EXPECT_EQ(gOil_spills[7].source, next);
    for (br_actor* a : sources) {
        BrActorFree(a);
    }
    BrActorFree(last);
    BrActorFree(next);
}

TEST_F(OilSpillTest, AWheelOnAPoolLosesGripAndTakesItsSmear) {
    StartAndPlace(car_);
    ASSERT_TRUE(Shown(0));
    gOil_spills[0].current_size = 0.5f;  // on it: |dx|, |dz| below sqrt(0.2), |dy| below 0.1
    // With the car at the origin, a wheel's offset from the car is also its offset from the pool.
    MoveCar(car_, V3(0, 0, 0));
    // Bit 0 stands for slot 0, the one holding the pool.
    car_->oil_spills_touched = 1;
    struct Case {
        br_vector3 offset;
        bool on;
    } cases[] = {
        {V3(0, 0, 0), true},      {V3(0.44f, 0, 0), true}, {V3(0.46f, 0, 0), false},  {V3(0, 0, -0.44f), true},
        {V3(0, 0, 0.46f), false}, {V3(0, 0.09f, 0), true}, {V3(0, -0.11f, 0), false},
    };
    for (const Case& c : cases) {
        // A skid time left from the case before would keep the wheel's low grip and hide a miss,
        // so it is cleared each time.
        for (int i = 0; i < 4; i++) {
            car_->oil_skid_times[i] = 0.0f;
            car_->smear_left[i] = 0.0f;
            car_->mechanics.wheel_positions[i] = V3(50, 0, 50);  // far off the pool
        }
        for (int k = 0; k < 3; k++) {
            // Turns world units into the physics units of wheel_positions, undoing the scale in
            // CalcCarOilGrip. The offsets 0.44 and 0.46 fall on either side of the 0.447 limit.
            car_->mechanics.wheel_positions[0].v[k] = c.offset.v[k] * 6.9f;
        }
        float grips[4];
        CalcCarOilGrip(car_, grips);
        if (c.on) {
            EXPECT_GE(grips[0], 0.01f);
            EXPECT_LE(grips[0], 0.15f);
            EXPECT_GE(car_->oil_skid_times[0], 1.5f);
            EXPECT_LE(car_->oil_skid_times[0], 2.5f);
            EXPECT_GT(car_->smear_left[0], 0.0f);
            EXPECT_EQ(car_->smear_materials[0], gSkid_materials[0]);
        } else {
            EXPECT_EQ(grips[0], 1.0f) << c.offset.v[0] << " " << c.offset.v[1] << " " << c.offset.v[2];
        }
        // Wheels are judged one by one: this one is far off the pool and keeps full grip.
        EXPECT_EQ(grips[1], 1.0f);
    }
    // Outside the touched mask the pool is not looked at.
    car_->oil_spills_touched = 2;
    car_->oil_skid_times[0] = 0.0f;
    car_->mechanics.wheel_positions[0] = V3(0, 0, 0);
    float grips[4];
    CalcCarOilGrip(car_, grips);
    EXPECT_EQ(grips[0], 1.0f);
}

TEST_F(OilSpillTest, BadIndicesAndMissingCarsAreIgnored) {
    // Values no free slot would give, so the checks show that both results are really written. The
    // pointer is only compared, never followed.
    br_actor* actor = reinterpret_cast<br_actor*>(1);
    float size = -1.0f;
    // One index below the slots, one just past them, and one that is valid but free; all must give
    // the same empty answer.
    for (int n : {-1, (int)kOil_spill_count, 0}) {
        GetOilSpillDetails(n, &actor, &size);
        EXPECT_EQ(actor, nullptr) << n;
        EXPECT_EQ(size, 0.0f) << n;
    }
    br_matrix34 m;
    BrMatrix34Identity(&m);
    br_vector3 origin = V3(0, 0, 0);
    SetOilSpillFromReplay(kOil_spill_count, &m, 0.5f, 0.001f, 1000, car_, &origin);
    SetOilSpillFromReplay(-1, &m, 0.5f, 0.001f, 1000, car_, &origin);
    PutOilSpillOnGround(kOil_spill_count);
    StartOilSpillFromNet(3);  // no car for that player
    EXPECT_EQ(UsedSlots(), 0);
    // A valid index is the contrast to the ignored ones: the slot shows at once, without a frame
    // being processed, and belongs to the car, so detaching the car frees it.
    SetOilSpillFromReplay(4, &m, 0.5f, 0.001f, 1000, car_, &origin);
    EXPECT_TRUE(Shown(4));
    DetachCarOilSpills(car_);
    EXPECT_EQ(UsedSlots(), 0);
    // Without OIL.PIX the pools draw with the kit's default material.
    EXPECT_EQ(gOil_material, nullptr);
}

}  // namespace
