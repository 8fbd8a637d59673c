/*
 * Drives PRAXStep and the force routines with small test bodies and checks the clock, velocities,
 * placements and callbacks that result. The fixture resets the physics and hands each test a fresh
 * callback record. Those callbacks capture nothing, so they report through the globals here, which
 * SetUp clears. A body must be on the active list before its slot or parameters are used. Many
 * expected values repeat the float operations of the step itself and are compared exactly, so a
 * harmless-looking change of order there can fail here.
 */
#include <gtest/gtest.h>

#include <vector>

#include "physics/physics_interface.h"
#include "physics/physics_internal.h"
#include "physics/physics_services.h"
#include "physics/physics_test_support.h"
#include "world/special_volume.h"

namespace {

int gPre_steps = 0;
int gPost_steps = 0;
std::vector<uint32_t> gMoved_lengths;
int gMay_rest_answer = 1;
int gGame_notified = 0;
std::vector<tCollision_object*> gAdd_in_post_step;

class WorldStepTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PRAXReset();
        PRAXSetErrorHandler(ThrowingPhysicsHandler);
        // Set again for each test, since the free fall test leaves it at 1.5.
        gGravity_multiplier = 1.0f;
        gPre_steps = gPost_steps = 0;
        gMoved_lengths.clear();
        gMay_rest_answer = 1;
        gGame_notified = 0;
        gAdd_in_post_step.clear();
        table_ = {};
        record_ = {};
        record_.table = &table_;
        record_.pre_step = [] { gPre_steps++; };
        record_.post_step = [] {
            gPost_steps++;
            for (tCollision_object* body : gAdd_in_post_step) {
                PRAXAddActiveObject(body);
            }
            // Emptied after use, so a frame of several steps adds each body once.
            gAdd_in_post_step.clear();
        };
        record_.moved = [](tCollision_object*, uint32_t length) { gMoved_lengths.push_back(length); };
    }
    void TearDown() override { PRAXReset(); }

    tPhysics_callbacks table_;
    tPhysics_step_callbacks record_;
};

TEST_F(WorldStepTest, AShortFrameRunsOneStepAndMovesBack) {
    tTest_body a;
    br_vector3 v;
    BrVector3Set(&v, 1, 0, 0);
    PRAXAddMovingObject(a.get(), nullptr, &v, nullptr);
    // The clock jumps from 0 to 1000 and one step takes it to 1040, while the frame ends at 1030:
    // an overshoot of 10 ms.
    PRAXStep(&record_, 1000, 30);
    EXPECT_EQ(gPhysics_clock, 1040u);
    EXPECT_EQ(gPre_steps, 1);
    EXPECT_EQ(gPost_steps, 1);
    EXPECT_TRUE(gPhysics_extrapolated);
    // Committed at the step's end, drawn 0.01 s earlier.
    EXPECT_FLOAT_EQ(a->matrix.m[3][0], 1.0f * 0.04f);
    EXPECT_FLOAT_EQ(a.trial().m[3][0], 1.0f * 0.04f + 1.0f * -0.01f);
    // The report carries the frame's 30 ms, not the step's 40.
    EXPECT_EQ(gMoved_lengths, (std::vector<uint32_t>{30}));
    EXPECT_EQ(gPhysics_time_left, 1);
    EXPECT_FALSE(gPhysics_stepping);
}

TEST_F(WorldStepTest, TimingTable) {
    struct {
        uint32_t clock, start, length;
        uint32_t clock_after;
        int steps;
        bool extrapolated;
    } cases[] = {
        {0, 1000, 30, 1040, 1, true},      // clock moved up to the frame's start
        {1040, 1030, 10, 1040, 0, false},  // the frame ends on the clock
        {0, 1000, 500, 1200, 5, false},    // five steps at most, no moving back
        {1200, 1500, 20, 1520, 1, false},  // lost time is not made up
        {0, 1013, 27, 1040, 1, false},     // start rounded down to 40
        {1040, 1040, 79, 1120, 2, true},
    };
    // In the last row the frame ends at 1119; two steps reach 1120, so the bodies go back by 1 ms.
    // In the row starting at 1500 the clock is set to 1480, and one step ends exactly on the
    // target of 1520, so nothing is moved back.
    for (const auto& c : cases) {
        PRAXReset();
        // Set after PRAXReset, so that the reset cannot undo it.
        gPhysics_clock = c.clock;
        gPre_steps = 0;
        tTest_body a;
        PRAXAddMovingObject(a.get(), nullptr, nullptr, nullptr);
        PRAXStep(&record_, c.start, c.length);
        EXPECT_EQ(gPhysics_clock, c.clock_after) << c.start << "+" << c.length;
        EXPECT_EQ(gPre_steps, c.steps) << c.start << "+" << c.length;
        EXPECT_EQ((bool)gPhysics_extrapolated, c.extrapolated) << c.start << "+" << c.length;
        // The body dies with this round of the loop and must not stay on the active list.
        PRAXRemoveActiveObject(a.get());
    }
}

TEST_F(WorldStepTest, FreeFallFollowsTheGravityRule) {
    tTest_body a;
    PRAXAddMovingObject(a.get(), nullptr, nullptr, nullptr);
    // Parameter 0 is the gravity factor; the drag tests set parameter 2 in the same way.
    PRAXSetObjectParameter(a.get(), 0, 1.0);
    gGravity_multiplier = 1.5f;
    uint32_t time = 0;
    for (int frame = 0; frame < 10; frame++, time += 40) {
        PRAXStep(&record_, time, 40);
    }
    float step = -1.0f * 1.5f * 9.8f / 6.9f * 0.04f;
    float expected = 0.0f;
    float y = 0.0f;
    // Velocity is updated first and the position then uses the new value. A step adds about
    // -0.0852, ending near -0.852 with y near -0.187. The additions are repeated one by one so
    // that the rounding matches too.
    for (int i = 0; i < 10; i++) {
        expected += step;
        y += expected * 0.04f;
    }
    EXPECT_EQ(a->velocity.v[1], expected);
    EXPECT_EQ(a->gravity_step.v[1], step);
    EXPECT_EQ(a->matrix.m[3][1], y);
}

TEST_F(WorldStepTest, NoGravityFactorMeansNoGravity) {
    tTest_body a;
    PRAXAddMovingObject(a.get(), nullptr, nullptr, nullptr);
    // Five steps run, but the factor is still 0 and there is no volume to make it count as 1.
    PRAXStep(&record_, 0, 200);
    EXPECT_EQ(a->velocity.v[1], 0.0f);
}

TEST_F(WorldStepTest, TheSameInputsGiveTheSameBits) {
    auto run = [this](br_matrix34* out, br_vector3* w_out) {
        PRAXReset();
        tTest_body a;
        BrVector3Set(&a->inertia, 1, 2, 3);
        br_vector3 v, w;
        BrVector3Set(&v, 0.3f, 2, -1);
        BrVector3Set(&w, 4, -1, 0.5f);
        PRAXAddMovingObject(a.get(), nullptr, &v, &w);
        PRAXSetObjectParameter(a.get(), 0, 1.0);
        PRAXSetObjectParameter(a.get(), 2, 50.0);
        // Frames of 33 ms do not line up with 40 ms steps, so bodies moved back and frames without
        // a step are covered too: the frame from 165 to 198 finds the clock already at 200.
        for (uint32_t t = 0; t < 2000; t += 33) {
            PRAXStep(&record_, t, 33);
        }
        *out = a.trial();
        *w_out = a->angular_velocity;
        PRAXRemoveActiveObject(a.get());
    };
    br_matrix34 m1, m2;
    br_vector3 w1, w2;
    run(&m1, &w1);
    run(&m2, &w2);
    // Comparing bytes is stricter than ==, which treats 0 and -0 as equal.
    EXPECT_EQ(std::memcmp(&m1, &m2, sizeof(m1)), 0);
    EXPECT_EQ(std::memcmp(&w1, &w2, sizeof(w1)), 0);
}

TEST_F(WorldStepTest, DragSlowsButNeverReverses) {
    tTest_body a;
    a->mass = 2.0f;
    br_vector3 v, w;
    BrVector3Set(&v, 10, -5, 0);
    BrVector3Set(&w, 3, 0, -3);
    PRAXAddMovingObject(a.get(), nullptr, &v, &w);
    PRAXSetObjectParameter(a.get(), 2, 100.0);
    PRAXStep(&record_, 0, 40);
    float k = 100.0f * 0.00002f;
    // With k at 0.002 and a speed of about 11.18, s is about 0.077, and x falls from 10 to about
    // 9.23.
    float s = 6.9f * k * BrVector3Length(&v) / 2.0f;
    EXPECT_EQ(a->velocity.v[0], 10.0f - 10.0f * s);
    EXPECT_EQ(a->velocity.v[1], -5.0f - (-5.0f * s));
    EXPECT_EQ(a->velocity.v[2], 0.0f);
    float torque = 3.0f * (BrVector3Length(&w) * k);
    EXPECT_EQ(a->angular_velocity.v[0], 3.0f - torque * 0.021003991f / 1.0f);
    // An enormous drag stops the body instead of turning it round.
    PRAXSetObjectParameter(a.get(), 2, 1.0e7);
    PRAXStep(&record_, 40, 40);
    EXPECT_EQ(a->velocity.v[0], 0.0f);
    EXPECT_EQ(a->angular_velocity.v[2], 0.0f);
}

TEST_F(WorldStepTest, GravityInAVolumeUsesItsMultipliersAndBuoyancy) {
    tSpecial_volume water{};
    water.gravity_multiplier = 0.5f;
    water.viscosity_multiplier = 3.0f;
    tTest_body a;
    PRAXAddMovingObject(a.get(), nullptr, nullptr, nullptr);
    a->volume = &water;
    a->immersion = 0.5f;
    tPhysics_active_slot* slot = a->slot;
    slot->slot_flags = kSlot_special_volumes;
    // A viscosity of 3 is thick, but with a buoyancy factor of 0 the plain volume rule applies and
    // gives about -0.0142. The factor of 2 set next switches to the buoyancy rule, about -0.0368.
    // Clearing the flag at the end makes the volume count for nothing, though the body still
    // points at it.
    ApplyGravity(slot, a.get(), 1.0f);
    EXPECT_EQ(a->velocity.v[1], -0.5f * 0.5f * 1.0f * 1.0f * 9.8f / 6.9f * 0.04f);
    slot->buoyancy_factor = 2.0f;
    // ApplyGravity adds to the velocity, so it is cleared between the cases.
    a->velocity.v[1] = 0.0f;
    ApplyGravity(slot, a.get(), 1.0f);
    EXPECT_EQ(a->velocity.v[1], 0.04f * (2.0f * (1.0f - 0.5f) * 0.5f - 1.0f * 1.0f * 9.8f / 6.9f));
    slot->slot_flags = 0;
    a->velocity.v[1] = 0.0f;
    ApplyGravity(slot, a.get(), 2.0f);
    EXPECT_EQ(a->velocity.v[1], -2.0f * 1.0f * 9.8f / 6.9f * 0.04f);
}

TEST_F(WorldStepTest, GravityReachesTheWholeTreeButNotItsRestingBodies) {
    tTest_body a, child, resting;
    PRAXAddChild(a.get(), child.get());
    PRAXAddChild(a.get(), resting.get());
    resting->at_rest = 1;
    // Joining the active list gives the root the slot that ApplyGravity is passed; the children
    // are reached through the root.
    PRAXAddMovingObject(a.get(), nullptr, nullptr, nullptr);
    ApplyGravity(a->slot, a.get(), 1.0f);
    EXPECT_LT(child->velocity.v[1], 0.0f);
    EXPECT_EQ(resting->velocity.v[1], 0.0f);
    // The step is recorded on the resting child as well; just the adding passes it over.
    EXPECT_EQ(resting->gravity_step.v[1], child->gravity_step.v[1]);
}

TEST_F(WorldStepTest, RestingBodiesKeepStillAndMarkTheirTree) {
    tTest_body a, child;
    PRAXAddChild(a.get(), child.get());
    // A body added this way starts out resting, so the gravity factor set next has no effect and
    // no move is reported.
    PRAXAddActiveObject(a.get());
    PRAXSetObjectParameter(a.get(), 0, 1.0);
    BrMatrix34Translate(&a->matrix, 0, 7, 0);
    PRAXStep(&record_, 0, 40);
    EXPECT_EQ(a->velocity.v[1], 0.0f);
    EXPECT_TRUE(gMoved_lengths.empty());
}

TEST_F(WorldStepTest, ABodyFoundAtRestIsPutToRestWhenAllowed) {
    tTest_body a, b;
    PRAXAddMovingObject(a.get(), nullptr, nullptr, nullptr);
    PRAXAddMovingObject(b.get(), nullptr, nullptr, nullptr);
    // The last argument grants or withholds the right to rest. Both bodies are at rest below, but
    // b, given 0, stays in the moving state.
    PRAXSetObjectMoving(a.get(), nullptr, nullptr, 1);
    PRAXSetObjectMoving(b.get(), nullptr, nullptr, 0);
    a->at_rest = 1;
    b->at_rest = 1;
    // Called directly, so that no collision pass comes between the at_rest values set by hand and
    // the report.
    PRAXReportMovedObjects(gActive_objects, &record_, 40);
    EXPECT_EQ(PRAXGetObjectState(a.get()), kSlot_resting);
    EXPECT_TRUE(a->flags & kBody_resting_on_list);
    EXPECT_EQ(PRAXGetObjectState(b.get()), kSlot_moving);
    record_.may_rest = [](tCollision_object*) { return gMay_rest_answer; };
    gMay_rest_answer = 0;
    PRAXSetObjectMoving(a.get(), nullptr, nullptr, 1);
    PRAXReportMovedObjects(gActive_objects, &record_, 40);
    EXPECT_EQ(PRAXGetObjectState(a.get()), kSlot_moving);
}

// The pre_step callback captures nothing, so it is told which body to look at, and hands back what
// it saw, through these two.
tCollision_object* gProbe_body = nullptr;
bool gProbe_flagged = false;

TEST_F(WorldStepTest, TheNotificationWakesRestingBodiesOnly) {
    tTest_body resting, moving;
    PRAXAddActiveObject(resting.get());
    PRAXAddMovingObject(moving.get(), nullptr, nullptr, nullptr);
    table_.notify = [](tCollision_object*, tCollision_object*) { gGame_notified++; };
    record_.pre_step = [] {
        tPhysics_callbacks* table = gPhysics_step_record->table;
        EXPECT_EQ(table->notify, PRAXCollisionNotify);
        for (tCollision_object* b = gActive_objects; b != nullptr; b = b->next) {
            // The list holds one resting and one moving body. The resting one is passed on to the
            // game and woken, the moving one is just marked, hence a single game notification.
            table->notify(b, nullptr);
        }
        // The mark lasts until the pass's trial positions clear it.
        gProbe_flagged = (gProbe_body->flags & kBody_notified) != 0;
    };
    gProbe_body = moving.get();
    PRAXStep(&record_, 0, 40);
    EXPECT_EQ(gGame_notified, 1);
    EXPECT_EQ(PRAXGetObjectState(resting.get()), kSlot_moving);
    EXPECT_TRUE(resting->slot->slot_flags & kSlot_may_rest);
    EXPECT_TRUE(gProbe_flagged);
    EXPECT_FALSE(moving->flags & kBody_notified);
    EXPECT_FALSE(resting->flags & kBody_notified);
    // The game's own callback is back in the table once the step returns.
    EXPECT_NE(table_.notify, PRAXCollisionNotify);
}

TEST_F(WorldStepTest, AWakeThatIsRefusedLeavesTheBodyResting) {
    tTest_body resting;
    PRAXAddActiveObject(resting.get());
    record_.may_wake = [](tCollision_object*, tCollision_object*) { return 0; };
    record_.pre_step = [] { PRAXCollisionNotify(gActive_objects, nullptr); };
    PRAXStep(&record_, 0, 40);
    EXPECT_EQ(PRAXGetObjectState(resting.get()), kSlot_resting);
}

TEST_F(WorldStepTest, AdditionsAfterThePassJoinAtOnce) {
    tTest_body a, late;
    PRAXAddMovingObject(a.get(), nullptr, nullptr, nullptr);
    gAdd_in_post_step.push_back(late.get());
    // Two steps run. The late body joins after the first, while the second finds it on the list
    // and leaves it resting.
    PRAXStep(&record_, 0, 80);
    EXPECT_EQ(late->list_state, 1);
    EXPECT_EQ(PRAXGetObjectState(late.get()), kSlot_resting);
}

TEST_F(WorldStepTest, FloatTorqueTurnsTheHeaviestAxisTowardsTheSurface) {
    tTest_body a;
    // The greatest inertia is on y, so that axis is used. After the quarter turn its negative is
    // (1, 0, 0), d is 0, and the cross product with the normal gives a turn of length 1, above the
    // 0.5 asked for.
    BrVector3Set(&a->inertia, 1, 5, 2);
    BrVector3Set(&a->surface_normal, 0, 1, 0);
    // Tipped over onto its side: -y of the body lies along +x of the world.
    BrMatrix34RotateZ(&a.trial(), BR_ANGLE_DEG(90));
    PRAXApplyFloatTorque(a.get());
    EXPECT_GT(BrVector3Length(&a->angular_velocity), 0.5f);
    // Upright along the normal: nothing to do and no invalid numbers.
    tTest_body b;
    BrVector3Set(&b->inertia, 1, 5, 2);
    // Here d is 1 and the cross product is zero; with the normal turned back to +y, d is -1. Both
    // cases return before the spin is touched.
    BrVector3Set(&b->surface_normal, 0, -1, 0);
    PRAXApplyFloatTorque(b.get());
    EXPECT_EQ(b->angular_velocity.v[0], 0.0f);
    EXPECT_EQ(b->angular_velocity.v[2], 0.0f);
    BrVector3Set(&b->surface_normal, 0, 1, 0);
    PRAXApplyFloatTorque(b.get());
    EXPECT_EQ(BrVector3Length(&b->angular_velocity), 0.0f);
}

}  // namespace
