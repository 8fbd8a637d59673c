// The power-up objects' replay events recorded, then played forwards and
// backwards: a mine laid and removed, a pick-up shown again, a beam.
#include <gtest/gtest.h>

#include <cstring>

#include "cars/test_car_test_support.h"
#include "kit/actor.h"
#include "kit/model.h"
#include "replay/pipe_test_support.h"
#include "replay/playback.h"
#include "replay/replay.h"
#include "replay/replay_handles.h"
#include "world/powerups/beam_internal.h"
#include "world/powerups/mine_internal.h"
#include "world/powerups/powerup_objects.h"
#include "world/powerups/powerup_test_support.h"

namespace {

// Builds two cars, the mine bodies, the beam actors and one bare actor standing in as a pick-up,
// and drives them through the replay pipe. A test writes events between frame times, sets the live
// objects to a state that differs from the recording, switches the action replay on and steps
// through it from the start. What the objects then show can only have come from the recorded
// events. The self car and the replay state are globals, so the fixture puts them back afterwards.
class PowerupObjectReplayTest : public PipeTest {
  protected:
    void SetUp() override {
        PipeTest::SetUp();
        saved_self_ = gSelf_car_spec;
        gSelf_car_spec = &player_;
        player_.At(0.0f, 0.0f, 0.0f).WithBody();
        other_.At(2.0f, 0.0f, 0.0f).WithBody();
        InitCarReplayIds();
        gReplay = {1.0f, 1, 1, 0, 0, 0, 0, 0};
        model_ = BrModelAllocate("MINE", 0, 0);
        MakeMineBodies(model_, 0.05f);
        MakeBeamActors(nullptr);
        pickup_ = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    }
    void TearDown() override {
        // The mine bodies were made from model_, so mines and beams are emptied while it still
        // exists.
        ClearBeams();
        ResetMines();
        BrActorFree(pickup_);
        BrModelFree(model_);
        gSelf_car_spec = saved_self_;
        gReplay = {1.0f, 1, 1, 0, 0, 0, 0, 0};
        PipeTest::TearDown();
    }
    // A frame time closes a frame: what was piped since the previous one is played in the step
    // that reaches time t.
    void EndFrame(uint32_t t) { PipeEvent(kPipe_frame_time, 0, {PipeValue(4, 0, t)}); }
    br_actor* Mine() { return MineBody(0)->actor; }

    TestCar player_{eDriver_local_human};
    TestCar other_{eDriver_oppo};
    tCar_spec* saved_self_ = nullptr;
    br_model* model_ = nullptr;
    br_actor* pickup_ = nullptr;
};

TEST_F(PowerupObjectReplayTest, MinesPickupsAndBeamsPlayBothWays) {
    EndFrame(100);
    Mine()->t.t.mat.m[3][0] = 3.0f;
    PipeMinePosition(Mine());
    EndFrame(200);
    PipeMineRemoved(Mine());
    EndFrame(300);
    pickup_->render_style = BR_RSTYLE_NONE;
    PipePowerupObjectShown(pickup_);
    EndFrame(400);
    AddBeamEffect(350, &player_, &other_, nullptr, nullptr, 0.06f, 0.12f);
    // At 400 the beam begun at 350 is 50 ms old, well inside its 700 ms life, so it is still live
    // when the frame closes.
    UpdateBeams(400);
    EndFrame(500);
    ClearBeams();
    // The live mine is hidden and moved back to 0, so an x of 3 during playback proves that the
    // event restored the position.
    Mine()->render_style = BR_RSTYLE_NONE;
    Mine()->t.t.mat.m[3][0] = 0.0f;

    ASSERT_EQ(ToggleActionReplay(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    JumpReplayToStart(nullptr);
    struct tStep {
        int move;
        int mine_shown, pickup_shown, beam_live;
    };
    // Five steps forward apply the frames of 100 to 500. Stepping back then undoes one frame at a
    // time: the beam goes, the pick-up is hidden, the removed mine returns, and last the mine is
    // gone again.
    const tStep steps[] = {{1, 0, 0, 0},  {1, 1, 0, 0},  {1, 0, 0, 0},  {1, 0, 1, 0}, {1, 0, 1, 1},
                           {-1, 0, 1, 0}, {-1, 0, 0, 0}, {-1, 1, 0, 0}, {-1, 0, 0, 0}};
    int n = 0;
    for (const tStep& step : steps) {
        SCOPED_TRACE(n++);
        MoveReplay(step.move, nullptr);
        EXPECT_EQ(Mine()->render_style != BR_RSTYLE_NONE, step.mine_shown != 0);
        EXPECT_EQ(pickup_->render_style != BR_RSTYLE_NONE, step.pickup_shown != 0);
        EXPECT_EQ(gBeams[0].start_time != 0, step.beam_live != 0);
        if (step.mine_shown) {
            EXPECT_EQ(Mine()->t.t.mat.m[3][0], 3.0f);
        }
        if (step.beam_live) {
            EXPECT_EQ(gBeams[0].start_time, 350u);
            EXPECT_EQ(gBeams[0].cars[1], &other_);
        }
    }
}

TEST_F(PowerupObjectReplayTest, AShortOrUnknownEventAppliesNothing) {
    // a mine event naming a handle that is no mine, one cut short
    uint8_t event[52] = {};
    // The handle is a real one but belongs to the pick-up, so finding the object is not enough:
    // the event must also check that it is a mine.
    uint32_t handle = ReplayHandleOf(pickup_);
    std::memcpy(event, &handle, 4);
    pickup_->render_style = BR_RSTYLE_NONE;
    ApplyPipedEvent(kPipe_mine_position, event, sizeof event);
    EXPECT_EQ(pickup_->render_style, BR_RSTYLE_NONE);
    handle = ReplayHandleOf(Mine());
    std::memcpy(event, &handle, 4);
    Mine()->render_style = BR_RSTYLE_NONE;
    // With 30 of the 52 bytes the handle is complete but the rest is cut, so the mine must stay
    // hidden.
    ApplyPipedEvent(kPipe_mine_position, event, 30);
    EXPECT_EQ(Mine()->render_style, BR_RSTYLE_NONE);
    // a beam of a slot outside the six
    uint8_t beam[16] = {6};
    ApplyPipedEvent(kPipe_beam, beam, sizeof beam);
    for (const tBeam& b : gBeams) EXPECT_EQ(b.start_time, 0u);
}

TEST_F(PowerupObjectReplayTest, APickupShownAgainIsRecordedAndHiddenPlayingBackwards) {
    PowerupTableForTest table;
    table.Entry(76, 0, 5, -1);
    uint8_t set[kMax_powerups] = {};
    set[76] = 1;
    gCurrent_pickup_set = set;
    const uint32_t saved_frame[3] = {gFrame_start_time, gFrame_time, gLost_time};
    const int saved_respawn = gPickup_respawn_ms, saved_tint = gTinted_poly_time_ms;
    gFrame_start_time = 100;
    gFrame_time = gLost_time = 0;
    gPickup_respawn_ms = 100;
    gTinted_poly_time_ms = 0;
    pickup_->render_style = BR_RSTYLE_NONE;
    // Scheduled at 100 with a wait of 100 ms, the pick-up is due at 200, the frame start set
    // before the objects are processed.
    ScheduleRespawn(76, pickup_);
    EndFrame(100);
    gFrame_start_time = 200;
    ProcessPowerupObjects(100);
    EXPECT_EQ(pickup_->render_style, BR_RSTYLE_FACES);
    EndFrame(200);
    pickup_->render_style = BR_RSTYLE_NONE;

    ASSERT_EQ(ToggleActionReplay(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    JumpReplayToStart(nullptr);
    // Two steps forward reach the frame that shows the pick-up; the step back must hide it again,
    // and one more forward shows it once more.
    for (int step : {1, 1, -1}) {
        MoveReplay(step, nullptr);
    }
    EXPECT_EQ(pickup_->render_style, BR_RSTYLE_NONE);
    MoveReplay(1, nullptr);
    EXPECT_NE(pickup_->render_style, BR_RSTYLE_NONE);
    gFrame_start_time = saved_frame[0];
    gFrame_time = saved_frame[1];
    gLost_time = saved_frame[2];
    gPickup_respawn_ms = saved_respawn;
    gTinted_poly_time_ms = saved_tint;
}

}  // namespace
