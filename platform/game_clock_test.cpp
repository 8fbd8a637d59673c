/*
 * Checks the pause arithmetic, the blink timer, the waits and the quit keys while HostSleep lets
 * the clock run on between steps. The fixture binds two actions to keys, and input scripts then
 * press those keys at set times. The tests write the clock's globals directly, so TearDown has to
 * put them back to 0 for the next test.
 */
#include "platform/game_clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "network/network.h"
#include "platform/keyboard.h"
#include "platform/keyboard_test_support.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"
#include "replay/replay.h"

namespace {

enum { kCode_a = 21, kCode_b = 22 };

class GameClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Actions 1 and 7 are the pair CheckQuitKeys looks for; the scripts press them as A and B.
        keyboard_.Start({{1, kCode_a}, {7, kCode_b}});
        ResetGameClockForTests();
        HostSleep(10000);
    }
    void TearDown() override {
        HoldOnlyKeys({"A", "B"}, {});
        gNet_mode = 0;
        gAction_replay_playing = 0;
        gReplay_time = 0;
        gFrame_start_time = 0;
        gFrame_time = 0;
        gRace_start_time = 0;
        ResetGameClockForTests();
        keyboard_.End();
    }
    KeyboardForTest keyboard_;
};

TEST_F(GameClockTest, PauseIsLeftOutOnlyOutsideNetworkGames) {
    gFrame_start_time = 5000;
    gFrame_time = 40;
    EXPECT_EQ(GameClockMs(), 5040u);
    AddLostTime(3000);
    // The frame start moves on by the same 3000 ms as the lost time, so the reading holds: 8000 +
    // 40 - 3000 = 5040.
    gFrame_start_time = 8000;
    EXPECT_EQ(GameClockMs(), 5040u);
    gNet_mode = 2;
    EXPECT_EQ(GameClockMs(), 8040u);
    gNet_mode = 0;
    gAction_replay_playing = 1;
    gReplay_time = 1234;
    EXPECT_EQ(GameClockMs(), 1234u);
}

TEST_F(GameClockTest, ResetLostTimeSetsThePauseToTheWholeFrameSoFar) {
    gFrame_start_time = PDGetMilliseconds();
    gFrame_time = 0;
    // This earlier lost time must be overwritten: the result is about 250, not 1027.
    AddLostTime(777);
    HostSleep(250);
    ResetLostTimeToNow();
    uint32_t now = PDGetMilliseconds();
    EXPECT_NEAR(static_cast<double>(gLost_time), 250.0, 1.0);
    EXPECT_NEAR(static_cast<double>(gFrame_start_time), static_cast<double>(now), 1.0);
}

TEST_F(GameClockTest, RaceElapsedCountsFromTheRaceStart) {
    gRace_start_time = PDGetMilliseconds();
    HostSleep(1500);
    EXPECT_NEAR(static_cast<double>(RaceElapsedMs()), 1500.0, 1.0);
}

TEST_F(GameClockTest, FlashWithPeriod500PolledEvery100TogglesEvery600) {
    uint32_t stamp = PDGetMilliseconds();
    int flag = 0;
    std::vector<int> toggles;
    int previous = flag;
    for (int step = 1; step <= 30; step++) {
        HostSleep(100);
        // At the poll 500 ms after the stamp the interval only equals the period, so the flag
        // changes at 600. The stamp then becomes that poll's time, which puts the next change at
        // 1200 rather than 1100.
        int now_flag = RaceTimeFlash(500, &stamp, &flag);
        EXPECT_EQ(now_flag, flag);
        if (now_flag != previous) {
            toggles.push_back(step * 100);
        }
        previous = now_flag;
    }
    EXPECT_EQ(toggles, (std::vector<int>{600, 1200, 1800, 2400, 3000}));
}

TEST_F(GameClockTest, WaitEndsOnInputOrAfterTheTime) {
    uint32_t start = PDGetMilliseconds();
    WaitForKeyOrTimeout(0);
    EXPECT_LE(PDGetMilliseconds() - start, 1u);
    start = PDGetMilliseconds();
    WaitForKeyOrTimeout(300);
    EXPECT_GE(PDGetMilliseconds() - start, 300u);
    // The wait sleeps 1 ms between looks at the clock, hence the small allowance above 300.
    EXPECT_LE(PDGetMilliseconds() - start, 302u);
    // A key pressed at 1000 ms is seen by the stale refresh that follows.
    ASSERT_EQ(HostLoadInputScript("at 1000 key down A\n"), 1);
    start = PDGetMilliseconds();
    WaitForKeyOrTimeout(5000);
    uint32_t waited = PDGetMilliseconds() - start;
    EXPECT_GE(waited, 1000u);
    // Staying far below the 5000 ms limit shows that the key ended the wait, not the timeout.
    EXPECT_LT(waited, 1600u);
}

TEST_F(GameClockTest, QuitKeysNeedBothActions) {
    struct {
        const char* script;
        int result;
    } cases[] = {
        {"key down A\nkey up B\n", 0},
        {"key up A\nkey down B\n", 0},
        {"key up A\nkey up B\n", 0},
        // Both: the quit screen is asked and answered no (Return on its first value).
        {"key down A\nkey down B\nat 100 key up A\nat 100 key up B\nat 2000 key down RETURN\nat 2060 key up RETURN\n",
         1},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(HostLoadInputScript(c.script), 1);
        ResetKeyStamps();
        PollKeys();
        EXPECT_EQ(CheckQuitKeys(), c.result) << c.script;
        EXPECT_EQ(gQuit_question_showing, 0);
    }
    // The question already showing: the keys are not handled again.
    ASSERT_EQ(HostLoadInputScript("key down A\nkey down B\n"), 1);
    ResetKeyStamps();
    PollKeys();
    gQuit_question_showing = 1;
    // Both actions are held, so the raised flag alone makes the result 0.
    EXPECT_EQ(CheckQuitKeys(), 0);
}

TEST_F(GameClockTest, SoundLibraryOpensItsOwnFiles) { EXPECT_EQ(PDOpenSoundDataFile("ANY.WAV"), nullptr); }

}  // namespace
