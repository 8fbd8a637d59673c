// Boned actors: starting, queueing and blending moves, frames from time,
// posing, facing and placing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "ai/skeleton_test_support.h"
#include "kit/diag.h"
#include "platform/memory.h"
#include "platform/platform_test_support.h"

namespace {

// The members are public because the table cases below are lambdas that reach actor_, start_ and
// Walk through a BonedActorsTest pointer.
class BonedActorsTest : public BipedTest {
  public:
    void SetUp() override {
        BipedTest::SetUp();
        BrMatrix34Identity(&start_);
        // Row 3 of a br_matrix34 holds the translation, so the actor starts at height 1. The test
        // of a move without frames checks that this height survives.
        start_.m[3][1] = 1.0f;
        actor_ = CreateBonedActor("BOB", &start_);
        ASSERT_EQ(MakeBonedActorBoned(actor_, 0), kBoner_done);
    }
    void TearDown() override {
        // The actor goes before the base fixture takes its own data down, the reverse of SetUp.
        // The two switches are globals, so they are put back to 0 for the next test.
        FreeBonedActor(actor_);
        gBoner_root_motion_off = 0;
        gBoner_keep_placement = 0;
        BipedTest::TearDown();
    }
    // Walks at 100 ms a frame from time 1000 (the first update only poses).
    void Walk() {
        // A failed ASSERT here leaves only Walk, not the test that called it.
        ASSERT_EQ(AnimateBonedActor(actor_, 30, 100, 0, 0, 0), 0);
        ASSERT_EQ(UpdateBonedActor(actor_, 1000), 0);
    }
    br_vector3 Root() const {
        const br_matrix34* m = GetBonedActorMatrix(actor_);
        return {{m->m[3][0], m->m[3][1], m->m[3][2]}};
    }
    br_matrix34 start_;
    tBoner_actor* actor_ = nullptr;
};

// What a case looks at after its steps.
struct tObserved {
    // result is what the last step returned and the rest is read from the actor afterwards. A move
    // or queued of -1 means there is none.
    int result, frame, move, queued, period;
};

TEST_F(BonedActorsTest, MovesStartQueueAndAdvanceAsTheCasesSay) {
    // These are places in the form's list of moves, not the numbers given to AnimateBonedActor: 30
    // becomes 1, 0 becomes 0 and 40 becomes 2.
    const int walk = 1, stand = 0, once = 2;
    const struct {
        const char* name;
        std::function<int(BonedActorsTest*)> steps;
        tObserved expected;
    } cases[] = {
        {"an unknown move changes nothing",
         [](BonedActorsTest* t) { return AnimateBonedActor(t->actor_, 99, 100, 0, 0, 0); },
         {2, 0, -1, -1, 0}},
        {"the first update only poses",
         [](BonedActorsTest* t) {
             AnimateBonedActor(t->actor_, 30, 100, 0, 0, 0);
             // The update returns 0 although the time is 5000, because there is no earlier time to
             // measure from.
             return UpdateBonedActor(t->actor_, 5000);
         },
         {0, 0, walk, -1, 100}},
        {"frames follow the time",
         [](BonedActorsTest* t) {
             t->Walk();
             // From 1000 to 1250 are 250 ms, which at 100 ms a frame is two whole frames.
             return UpdateBonedActor(t->actor_, 1250);
         },
         {2, 2, walk, -1, 100}},
        {"more than ten frames advance ten",
         [](BonedActorsTest* t) {
             t->Walk();
             // 8000 ms would be 80 frames, but one update takes ten at most. In the walk's cycle
             // of four, ten steps end on frame 2.
             return UpdateBonedActor(t->actor_, 9000);
         },
         {10, 10 % 4, walk, -1, 100}},
        {"time going back steps back",
         [](BonedActorsTest* t) {
             t->Walk();
             UpdateBonedActor(t->actor_, 1200);
             // 1200 stood on frame 2; 300 ms back are three steps, 2 to 1 to 0 and round to 3.
             return UpdateBonedActor(t->actor_, 900);
         },
         {-3, 3, walk, -1, 100}},
        {"the running move again keeps its frame",
         [](BonedActorsTest* t) {
             t->Walk();
             UpdateBonedActor(t->actor_, 1200);
             // The return of 1 tells a kept move from a fresh start, which returns 0. The new
             // period of 50 is taken over all the same.
             return AnimateBonedActor(t->actor_, 30, 50, 0, 0, 0);
         },
         {1, 2, walk, -1, 50}},
        {"bit 30 restarts it",
         [](BonedActorsTest* t) {
             t->Walk();
             UpdateBonedActor(t->actor_, 1200);
             // The flag travels in the same integer as the move number, so 30 with bit 30 set is
             // still the walk, now from frame 0.
             return AnimateBonedActor(t->actor_, 30 | (1 << 30), 100, 0, 0, 0);
         },
         {0, 0, walk, -1, 100}},
        {"a negative move changes the period",
         [](BonedActorsTest* t) {
             t->Walk();
             return AnimateBonedActor(t->actor_, -1, -3, 0, 0, 0);
         },
         {1, 0, walk, -1, 300}},
        {"a negative blend queues",
         [](BonedActorsTest* t) {
             t->Walk();
             // The period stays 100 here: the 70 belongs to the waiting move and counts only once
             // that move starts.
             return AnimateBonedActor(t->actor_, 0, 70, -1, 0, 0);
         },
         {1, 0, walk, stand, 100}},
        {"the queued move starts at the end",
         [](BonedActorsTest* t) {
             t->Walk();
             AnimateBonedActor(t->actor_, 0, 70, -1, 0, 0);
             // 450 ms are four steps, just the length of the walk's cycle, so the stand takes over
             // at frame 0 with its own period of 70.
             return UpdateBonedActor(t->actor_, 1450);
         },
         {4, 0, stand, -1, 70}},
        {"in a replay the end wraps instead",
         [](BonedActorsTest* t) {
             t->Walk();
             AnimateBonedActor(t->actor_, 0, 70, -1, 0, 0);
             // The replay flag is global, so the case clears it again before it returns; otherwise
             // the cases after it would run as a replay too.
             gAction_replay_playing = 1;
             int n = UpdateBonedActor(t->actor_, 1450);
             gAction_replay_playing = 0;
             return n;
         },
         {4, 0, walk, stand, 100}},
        {"a play-once move holds its last frame in a replay",
         [](BonedActorsTest* t) {
             AnimateBonedActor(t->actor_, 40, 100, 0, 0, 0);
             UpdateBonedActor(t->actor_, 1000);
             gAction_replay_playing = 1;
             // 900 ms count as nine steps in the result, yet the frame stays at 2, the last one of
             // this move.
             int n = UpdateBonedActor(t->actor_, 1900);
             gAction_replay_playing = 0;
             return n;
         },
         {9, 2, once, -1, 100}},
        {"a play-once move stops at frame 0 going back",
         [](BonedActorsTest* t) {
             AnimateBonedActor(t->actor_, 40, 100, 0, 0, 0);
             UpdateBonedActor(t->actor_, 1000);
             UpdateBonedActor(t->actor_, 1100);
             // From 1100 to 700 are four steps back from frame 1. The result still says -4, while
             // the frame stops at 0 instead of wrapping as the walk does.
             return UpdateBonedActor(t->actor_, 700);
         },
         {-4, 0, once, -1, 100}},
        {"a finished move reports once",
         [](BonedActorsTest* t) {
             AnimateBonedActor(t->actor_, 30, 100, 0, 1, 0);
             UpdateBonedActor(t->actor_, 1000);
             // Nine steps pass the end of the four-frame cycle twice and stop on frame 1, but the
             // log holds a single entry.
             UpdateBonedActor(t->actor_, 1900);
             return (int)gBoner_calls.log.size();
         },
         {1, 1, walk, -1, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new actor for each case keeps move, queue and time from leaking into the next. The log
        // is cleared after the actor is made, so it holds only what the steps cause.
        FreeBonedActor(actor_);
        actor_ = CreateBonedActor("BOB", &start_);
        MakeBonedActorBoned(actor_, 0);
        gBoner_calls.log.clear();
        int result = c.steps(this);
        tObserved seen = {result, actor_->frame, actor_->move, actor_->queued_move, actor_->period};
        EXPECT_EQ(seen.result, c.expected.result);
        EXPECT_EQ(seen.frame, c.expected.frame);
        EXPECT_EQ(seen.move, c.expected.move);
        EXPECT_EQ(seen.queued, c.expected.queued);
        EXPECT_EQ(seen.period, c.expected.period);
    }
}

TEST_F(BonedActorsTest, RootMotionMovesTheRootUnlessItIsOff) {
    Walk();
    UpdateBonedActor(actor_, 1200);
    EXPECT_NEAR(Root().v[2], 0.2f * 1.5f, 1e-5f);  // two steps at the personality's speed
    // Velocity is distance over seconds: 0.3 covered in the 200 ms between the updates gives 1.5.
    EXPECT_NEAR(actor_->velocity.v[2], 0.3f / 0.2f, 1e-4f);
    // The matrix is copied, since the pointer would show the new pose after the next update and
    // the comparison below could not fail.
    br_matrix34 leg = *GetBonedActorBoneMatrix(actor_, 2);
    BonerRootMotionOff();
    br_vector3 before = Root();
    UpdateBonedActor(actor_, 1300);
    // With root motion off the actor stays where it is, while the changed leg matrix shows that
    // the move itself still runs.
    EXPECT_EQ(Root().v[2], before.v[2]);
    EXPECT_NE(std::memcmp(&leg, GetBonedActorBoneMatrix(actor_, 2), sizeof(leg)), 0);
}

TEST_F(BonedActorsTest, ATransitionBlendsTheLimbsAndEndsAtProgressOne) {
    Walk();
    UpdateBonedActor(actor_, 1100);  // frame 1: the head turned
    ASSERT_EQ(AnimateBonedActor(actor_, 0, 100, 64, 0, 1), 0);
    // The transition lives in the global pool, not in the actor, so t can still be read at the end
    // when the actor has let go of it.
    tBoner_transition* t = actor_->transition;
    ASSERT_NE(t, nullptr);
    EXPECT_GT(t->rate, 0.0f);
    EXPECT_EQ(t->change[1][1], -16);  // the head back from 16 steps
    EXPECT_EQ(t->change[2][0], -32);
    // The first update after the start only notes the time.
    EXPECT_EQ(UpdateBonedActor(actor_, 1101), 1);
    EXPECT_EQ(t->progress, 0.0f);
    // Three milliseconds are too short to finish the blend, so the progress must lie strictly
    // between 0 and 1.
    EXPECT_EQ(UpdateBonedActor(actor_, 1104), 1);
    EXPECT_GT(t->progress, 0.0f);
    EXPECT_LT(t->progress, 1.0f);
    // At its end the first frame step follows at once.
    EXPECT_EQ(UpdateBonedActor(actor_, 60000), 1);
    // However late the update comes, progress stops at exactly 1. The rate of 0 marks the pool
    // entry as free again.
    EXPECT_EQ(t->progress, 1.0f);
    EXPECT_EQ(t->rate, 0.0f);
    EXPECT_EQ(actor_->transition, nullptr);
}

TEST_F(BonedActorsTest, WithEveryTransitionBusyAMoveStartsUnblended) {
    for (tBoner_transition& t : gBoner_transitions) {
        // A rate other than 0 marks an entry as taken, so this leaves no free one for the move
        // started below.
        t.rate = 1.0f;
    }
    Walk();
    UpdateBonedActor(actor_, 1100);
    // Running out of transitions is no failure: the start returns 0 and the move changes, just
    // without a blend.
    EXPECT_EQ(AnimateBonedActor(actor_, 0, 100, 64, 0, 1), 0);
    EXPECT_EQ(actor_->transition, nullptr);
    EXPECT_EQ(actor_->move, 0);
}

TEST_F(BonedActorsTest, ATransitionWithNothingToCoverEndsAtOnce) {
    Walk();
    // Frame 0 of the walk and of the stand hold the same angles.
    EXPECT_EQ(AnimateBonedActor(actor_, 0, 100, 64, 0, 1), 0);
    EXPECT_EQ(actor_->transition, nullptr);
    // The pool is checked as well as the actor, so that an entry taken and then forgotten would
    // show.
    for (const tBoner_transition& t : gBoner_transitions) {
        EXPECT_EQ(t.rate, 0.0f);
    }
}

TEST_F(BonedActorsTest, AMoveOfNoFramesStartsBlendsAndPosesNothing) {
    FreeBonedActor(actor_);
    // What was loaded must go before WALK.MOV is rewritten without frames, so that the next actor
    // is built from the empty move.
    DisposeBoner();
    WriteMove("WALK.MOV", Bones(), {});
    actor_ = CreateBonedActor("BOB", &start_);
    MakeBonedActorBoned(actor_, 0);
    ASSERT_EQ(AnimateBonedActor(actor_, 0, 100, 0, 0, 0), 0);
    UpdateBonedActor(actor_, 1000);
    // This blends from the stand into the empty move; the start further down blends out of it.
    // Neither has angles on both sides, so no transition may appear.
    EXPECT_EQ(AnimateBonedActor(actor_, 30, 100, 64, 0, 1), 0);
    EXPECT_EQ(actor_->transition, nullptr);
    EXPECT_EQ(UpdateBonedActor(actor_, 1100), 0);
    EXPECT_EQ(AnimateBonedActor(actor_, 0, 100, 64, 0, 1), 0);
    EXPECT_EQ(actor_->transition, nullptr);
    EXPECT_FLOAT_EQ(GetBonedActorMatrix(actor_)->m[3][1], 1.0f);
}

TEST_F(BonedActorsTest, FacingTurnsThePlacementAndTheStepsOnASlope) {
    Walk();
    br_vector3 facing = {{1.0f, 0.0f, 0.0f}}, up = {{0.0f, 1.0f, 0.0f}};
    SetBonedActorDirection(actor_, &facing, &up);
    br_vector3 step, forward = {{0.0f, 0.0f, 1.0f}};
    // step_direction turns the forward axis z into the way the actor faces, here x.
    BrMatrix34ApplyV(&step, &forward, &actor_->step_direction);
    EXPECT_NEAR(step.v[0], 1.0f, 1e-5f);
    EXPECT_NEAR(step.v[2], 0.0f, 1e-5f);
    // On a slope rising along x the steps climb it.
    br_vector3 slope = {{-0.6f, 0.8f, 0.0f}}, uphill = {{0.8f, 0.6f, 0.0f}};
    // The two vectors are perpendicular unit vectors: 0.8 * -0.6 + 0.6 * 0.8 = 0.
    SetBonedActorDirection(actor_, &uphill, &slope);
    BrMatrix34ApplyV(&step, &forward, &actor_->step_direction);
    EXPECT_NEAR(step.v[0], 0.8f, 1e-4f);
    EXPECT_NEAR(step.v[1], 0.6f, 1e-4f);
    br_vector3 vertical = {{0.0f, 1.0f, 0.0f}}, tilted;
    BrMatrix34ApplyV(&tilted, &vertical, &actor_->placement);
    EXPECT_NEAR(tilted.v[0], -0.6f, 1e-4f);
    EXPECT_NEAR(tilted.v[1], 0.8f, 1e-4f);
    for (int r = 0; r < 3; r++) {
        br_vector3 row = {{GetBonedActorMatrix(actor_)->m[r][0], GetBonedActorMatrix(actor_)->m[r][1],
                           GetBonedActorMatrix(actor_)->m[r][2]}};
        // Rows of length 1 show that turning onto the slope has not scaled the actor.
        EXPECT_NEAR(BrVector3Length(&row), 1.0f, 1e-5f);
    }
}

// What the pose hook saw; it hands back the angles it is given to hand.
struct tPose_hook_calls {
    // Both lists run in call order: the hook's call n adds seen[n] and hands back given[n], if
    // there is one.
    std::vector<std::array<uint8_t, 3>> seen;
    std::vector<std::array<uint8_t, 3>> given;
};
// The hook is a lambda without captures, so it reaches its record through this global.
tPose_hook_calls gPose_hook_calls;

TEST_F(BonedActorsTest, ThePoseHookChangesTheLimbAnglesOnlyWhileItsFactorIsNotZero) {
    Walk();
    const tBoner_move* move = actor_->personality->form->moves[actor_->move].move;
    // The matrices are copied out, since the next pose overwrites the ones in the bones.
    auto limbs = [this] {
        return std::array<br_matrix34, 2>{*GetBonedActorBoneMatrix(actor_, 1), *GetBonedActorBoneMatrix(actor_, 2)};
    };
    auto same = [](const std::array<br_matrix34, 2>& a, const std::array<br_matrix34, 2>& b) {
        return std::memcmp(a.data(), b.data(), sizeof(a)) == 0;
    };
    // The limbs posed from frames 0 and 1 with no hook.
    actor_->frame = 1;
    PoseBonedActor(actor_, 3, 0);
    const auto frame_1 = limbs();
    actor_->frame = 0;
    PoseBonedActor(actor_, 3, 0);
    const auto frame_0 = limbs();
    // If both frames gave the same limbs, the cases below could not tell whether the hook had
    // worked.
    ASSERT_FALSE(same(frame_0, frame_1));
    // At frame 0 the hook hands back frame 1's angles.
    gPose_hook_calls = {};
    for (int b = 1; b <= 2; b++) {
        // Angles lie in one flat array, three bytes a bone, so bone 2 starts at 6. Bone 0 is left
        // out because the hook is called for the limbs only.
        const uint8_t* a = &move->frames[1].angles[3 * b];
        gPose_hook_calls.given.push_back({a[0], a[1], a[2]});
    }
    float factor = 0.0f;
    gBoner_callbacks.pose_limb = [](tBoner_actor*, uint8_t angles[3]) {
        // The count is taken before the push, so the first call uses given[0].
        size_t n = gPose_hook_calls.seen.size();
        gPose_hook_calls.seen.push_back({angles[0], angles[1], angles[2]});
        if (n < gPose_hook_calls.given.size()) {
            std::memcpy(angles, gPose_hook_calls.given[n].data(), 3);
        }
    };
    const struct {
        const char* what;
        const float* factor;
        float value;
        size_t calls;
        bool moved;
    } cases[] = {
        {"no factor", nullptr, 0.0f, 0, false},
        {"factor 0", &factor, 0.0f, 0, false},
        {"factor 1", &factor, 1.0f, 2, true},
        {"factor -0.5", &factor, -0.5f, 2, true},
    };
    for (const auto& c : cases) {
        gPose_hook_calls.seen.clear();
        factor = c.value;
        gBoner_callbacks.pose_factor = c.factor;
        PoseBonedActor(actor_, 3, 0);
        EXPECT_EQ(gPose_hook_calls.seen.size(), c.calls) << c.what;
        EXPECT_TRUE(same(limbs(), c.moved ? frame_1 : frame_0)) << c.what;
        for (size_t i = 0; i < gPose_hook_calls.seen.size(); i++) {
            // The hook must be shown the stored angles of frame 0: call i belongs to bone i + 1.
            const uint8_t* a = &move->frames[0].angles[3 * (i + 1)];
            EXPECT_EQ(gPose_hook_calls.seen[i], (std::array<uint8_t, 3>{a[0], a[1], a[2]})) << c.what;
        }
    }
    gBoner_callbacks.pose_limb = nullptr;
    // The callbacks are global and this one points at the local factor, so it must not outlive the
    // test.
    gBoner_callbacks.pose_factor = nullptr;
}

TEST_F(BonedActorsTest, PlacingAddsTheClearanceAndAnchorsTheCycle) {
    Walk();
    UpdateBonedActor(actor_, 1200);
    br_vector3 at = {{5.0f, 2.0f, 7.0f}};
    // The last argument picks the move whose clearance is added: 2 + 0.25 for move 1. With -1
    // nothing is added and the height is the given 2.
    SetBonedActorPosition(actor_, &at, 1);
    EXPECT_FLOAT_EQ(Root().v[1], 2.25f);
    EXPECT_FLOAT_EQ(Root().v[2], 7.0f);  // z is not closed in the walk
    SetBonedActorPosition(actor_, &at, -1);
    EXPECT_FLOAT_EQ(Root().v[1], 2.0f);
    // The handler is global too, so the earlier one is kept and put back after the check.
    const br_diaghandler* previous = BrDiagHandlerGet();
    PDInstallBRenderDiagHandler();
    EXPECT_NE(FatalText([this] { GetClearance(actor_, 3); }).find("MoveNum out of range in GetClearance()"),
              std::string::npos);
    BrDiagHandlerSet(previous);
    EXPECT_FLOAT_EQ(GetClearance(actor_, 1), 0.25f);
}

}  // namespace
