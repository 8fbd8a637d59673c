/*
 * Drives the replay controls one 40 ms frame at a time and checks the rate, direction, cursor and
 * playing state that result. The fixture fills the pipe with frame-time events, opens the replay
 * without hooks and steps back from the end, so that there is room to play both ways. Frame holds
 * one key code and runs ProcessReplayControls; tests that need movement or pacing then call
 * DoReplayFrame and PaceReplayFrame in the game's order. The button rectangles are tested apart,
 * without the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/camera.h"
#include "host/host.h"
#include "platform/game_clock.h"
#include "platform/keyboard_test_support.h"
#include "platform/mouse_pointer.h"
#include "race/race_options.h"
#include "replay/pipe_test_support.h"
#include "replay/playback.h"
#include "replay/replay.h"
#include "replay/replay_controls.h"

namespace {

class ReplayControlsTest : public PipeTest {
  protected:
    void SetUp() override {
        // Maps action 58, the replay toggle, to key code 20, which clashes with none of the
        // replay's own keys.
        keyboard_.Start({{58, 20}});
        PipeTest::SetUp();
        ResetReplayControls();
        gReplay = {1.0f, 1, 1, 0, 0, 0, 0, 0};
        saved_frame_time_ = gFrame_time;
        saved_camera_mode_ = gCamera_mode;
        // 300 frame times 40 ms apart, from 1000 to 12960, so one step of the replay is 40 ms.
        for (uint32_t k = 0; k < 300; k++) {
            PipeEvent(kPipe_frame_time, 0, {PipeValue(4, 0, 1000 + 40 * k)});
        }
        ASSERT_EQ(ToggleActionReplay(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
        // A hundred steps back leave recorded frames on both sides of the cursor.
        for (int i = 0; i < 100; i++) {
            MoveReplay(-1, nullptr);
        }
        gReplay.rate = 1.0f;
        gReplay.paused = 0;
        gFrame_time = 40;
    }
    void TearDown() override {
        gFrame_time = saved_frame_time_;
        // Cleared directly, because some tests end with the replay still open.
        gAction_replay_playing = 0;
        SetCameraMode(saved_camera_mode_);
        HideMousePointer();
        ResetReplayControls();
        gReplay = {1.0f, 1, 1, 0, 0, 0, 0, 0};
        PipeTest::TearDown();
        keyboard_.End();
    }
    // One game frame of 40 ms with the key code held (-1 none).
    void Frame(int code) {
        HostSleep(40);
        // All stamps are cleared first, so exactly one key is held, or none for -1. Calling Frame
        // twice with one code is a held key; a Frame(-1) between them makes a new press.
        std::memset(gKey_stamps, 0, sizeof(gKey_stamps));
        gLast_key_poll_time = PDGetMilliseconds();
        if (code >= 0) {
            gKey_stamps[code] = 1;
        }
        ProcessReplayControls(gFrame_time);
    }

    KeyboardForTest keyboard_;
    uint32_t saved_frame_time_ = 0;
    int saved_camera_mode_ = 0;
};

TEST_F(ReplayControlsTest, FastForwardIsOnePointTwoAtOnceThenAboutTwoMoreASecondToEight) {
    Frame(-1);
    Frame(87);
    EXPECT_FLOAT_EQ(gReplay.rate, 1.2f);
    // 25 frames of 40 ms are 1000 ms, which adds 2 to the 1.2.
    for (int i = 0; i < 25; i++) {
        Frame(87);
    }
    EXPECT_NEAR(gReplay.rate, 3.2f, 0.01f);
    // Another 8 seconds is well past the 2.4 needed to reach the cap.
    for (int i = 0; i < 200; i++) {
        Frame(87);
        ASSERT_LE(gReplay.rate, 8.0f);
    }
    EXPECT_EQ(gReplay.rate, 8.0f);
    Frame(-1);
    EXPECT_EQ(gReplay.rate, 1.0f);
}

TEST_F(ReplayControlsTest, RewindIsTheMirrorAndReversalSpendsAFrameAtRest) {
    Frame(-1);
    Frame(85);
    EXPECT_EQ(gReplay.rate, 0.0f);  // from +1: a frame at rest first
    Frame(85);
    EXPECT_FLOAT_EQ(gReplay.rate, -1.2f);
    Frame(-1);  // back to the direction of play, through a standstill
    EXPECT_EQ(gReplay.rate, 0.0f);
    Frame(-1);
    EXPECT_EQ(gReplay.rate, 1.0f);
    Frame(59);
    EXPECT_EQ(gReplay.rate, 0.0f);
    Frame(59);
    EXPECT_EQ(gReplay.rate, -1.0f);
    EXPECT_EQ(gReplay.direction, -1);
}

TEST_F(ReplayControlsTest, TheStepKeyMovesOneFrameAndPauses) {
    Frame(106);  // pause
    EXPECT_EQ(gReplay.rate, 0.0f);
    // Releases the pause key, since the step key counts only when no key was held the frame
    // before.
    Frame(-1);
    uint32_t shown = gReplay_time;
    Frame(84);
    DoReplayFrame(gFrame_time);
    PaceReplayFrame();
    EXPECT_EQ(gReplay_time, shown + 40);
    EXPECT_EQ(gReplay.rate, 0.0f);
    // Still held, so no new press: the replay stays paused and the time does not move.
    Frame(84);
    DoReplayFrame(gFrame_time);
    PaceReplayFrame();
    EXPECT_EQ(gReplay_time, shown + 40);
}

TEST_F(ReplayControlsTest, AFramePeriodStretchesBySlowRates) {
    // Sets last_frame_time to now, so the next call measures a whole period: 40 / 0.5 = 80 ms.
    PaceReplayFrame();
    gReplay.rate = 0.5f;
    uint32_t start = PDGetMilliseconds();
    PaceReplayFrame();
    EXPECT_GE(PDGetMilliseconds() - start, 80u);
    EXPECT_LT(PDGetMilliseconds() - start, 120u);
}

TEST_F(ReplayControlsTest, JumpsGoToEitherEnd) {
    Frame(88);
    EXPECT_EQ(gPipe_replay_cursor, OldestPipeChunk());
    EXPECT_EQ(gReplay.rate, 1.0f);
    // The release is needed for the end key to count as a new press.
    Frame(-1);
    Frame(90);
    EXPECT_EQ(gPipe_replay_cursor, PipeWritePosition());
    EXPECT_EQ(gReplay.rate, 0.0f);
    EXPECT_EQ(gReplay.direction, -1);
}

TEST_F(ReplayControlsTest, TheReplayKeyLeavesTheReplayAndOpensItAgainOnANewPress) {
    Frame(-1);
    Frame(20);  // the replay action's key in this map
    EXPECT_EQ(gAction_replay_playing, 0);
    ToggleReplayOnKey();  // still held: nothing
    EXPECT_EQ(gAction_replay_playing, 0);
    std::memset(gKey_stamps, 0, sizeof(gKey_stamps));
    // Run with the key up, so that the release is noted before the next press.
    ToggleReplayOnKey();
    gKey_stamps[20] = 1;
    ToggleReplayOnKey();
    EXPECT_EQ(gAction_replay_playing, 1);
    EXPECT_EQ(gPipe_replay_cursor, PipeWritePosition());
    // The same press again: the replay is already playing, so it must stay open.
    ToggleReplayOnKey();
    EXPECT_EQ(gAction_replay_playing, 1);
}

TEST_F(ReplayControlsTest, OpeningTheReplayLeavesTheMapView) {
    Frame(-1);
    Frame(20);
    ASSERT_EQ(gAction_replay_playing, 0);
    // The screen size and map mode are put back by hand, as TearDown does not restore them.
    int saved_size = gScreen_size;
    gMap_mode = 2;
    std::memset(gKey_stamps, 0, sizeof(gKey_stamps));
    ToggleReplayOnKey();
    gKey_stamps[20] = 1;
    ToggleReplayOnKey();
    EXPECT_EQ(gAction_replay_playing, 1);
    EXPECT_EQ(gMap_mode, 1);
    gMap_mode = 0;
    gScreen_size = saved_size;
}

TEST(ReplayButtonsTest, EachRectangleOfBothLayoutsIsItsKeyAndOutsideIsNone) {
    // In the order of the rows of gReplay_buttons, the same for both layouts.
    const int keys[kReplay_button_count] = {88, 85, 59, 106, 58, 87, 90, 76, 75};
    for (int layout = 0; layout < kReplay_layout_count; layout++) {
        for (int i = 0; i < kReplay_button_count; i++) {
            const tReplay_button& b = gReplay_buttons[layout][i];
            SCOPED_TRACE(testing::Message() << layout << " " << i);
            // The midpoint lies inside the rectangle: the first button of layout 0 is probed at
            // 273, 165.
            EXPECT_EQ(ReplayButtonAt(layout, (b.left + b.right) / 2, (b.top + b.bottom) / 2), keys[i]);
        }
    }
    EXPECT_EQ(ReplayButtonAt(0, 250, 186), -1);  // the progress bar
    EXPECT_EQ(ReplayButtonAt(1, 500, 448), -1);
    EXPECT_EQ(ReplayButtonAt(0, 279, 150), 85);  // the left and top edges are inside
    EXPECT_EQ(ReplayButtonAt(0, 289, 155), -1);  // the right edge is not
    // Layout 2 is past the last one and gives -1 without reading the table.
    EXPECT_EQ(ReplayButtonAt(2, 270, 160), -1);
}

}  // namespace
