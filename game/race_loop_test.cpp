// The frame-time rule, the per-frame order, the race clock, the award and
// the memory pre-touch.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/game_flow.h"
#include "game/game_main.h"
#include "game/race_clock.h"
#include "game/race_headups.h"
#include "game/race_loop.h"
#include "game/race_setup.h"
#include "host/host.h"
#include "host/host_internal.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "platform/memory.h"
#include "platform/memory_touch.h"
#include "platform/pd_input.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"
#include "race/game_progress.h"
#include "race/general_tables.h"
#include "race/race_info.h"
#include "race/race_state.h"
#include "replay/replay.h"

namespace {

class RaceLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        PDInitTimers();
        PDInitKeyboard();
        ResetGameClockForTests();
        PRAXReset();
        gAction_replay_playing = 0;
        gReplay_time = 0;
        gMin_frame_period = 0;
        gRace_frozen_until = 0;
        gGame_state = eGame_race;
        gRace_exit_request = 0;
        gEnd_race_loop = 0;
        gRace_over_time = 0;
        gRace_outcome = -1;
        gCountdown = 0;
        gTimer_frozen = 0;
    }
    void TearDown() override {
        gRace_step_observer = nullptr;
        gAction_replay_playing = 0;
        gGame_state = eGame_intro;
        gRace_over_time = 0;
        gRace_outcome = -1;
        gMin_frame_period = 0;
        EndPlatformTest();
    }
};

// The frame-time rule over the state a frame starts with, all given
// relative to the clock's reading now (so that values before now wrap when
// the clock is young): race started, last frame, the frame clock before
// the previous frame's time is added, that time, the average.
struct tFrame_case {
    const char* what;
    uint32_t race_age;
    uint32_t raw;
    uint32_t clock_behind;  // now - gFrame_start_time before the update
    uint32_t previous;      // gFrame_time before the update
    uint32_t average;       // gFrame_time_average before
    uint32_t want_frame;
    uint32_t want_real;
};

TEST_F(RaceLoopTest, TheFrameTimeRule) {
    const tFrame_case cases[] = {
        {"steady 40 ms early in the race", 1000, 40, 80, 40, 400, 40, 40},
        {"a 700 ms frame in the first 2 s is used as measured", 1000, 700, 740, 40, 400, 700, 700},
        {"a 1500 ms frame early is clamped to 1000", 1000, 1500, 1540, 40, 400, 1000, 1000},
        {"after 2 s a 700 ms hitch counts as the average", 5000, 700, 740, 40, 400, 40, 40},
        {"after 2 s the smoothed time replaces the measured", 5000, 60, 100, 40, 400, 42, 42},
        {"the frame clock makes up what smoothing left behind", 5000, 40, 90, 40, 400, 50, 50},
        {"a 5 ms frame is clamped to 10", 1000, 5, 45, 40, 400, 10, 10},
    };
    for (const tFrame_case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t now = PDGetMilliseconds();
        gRace_start_time = now - c.race_age;
        gLast_frame_ms = now - c.raw;
        gFrame_start_time = now - c.clock_behind;
        gFrame_time = c.previous;
        gFrame_time_average = c.average;
        uint32_t real = 0;
        UpdateFrameTime(&real);
        ASSERT_EQ(PDGetMilliseconds(), now);
        EXPECT_EQ(gFrame_time, c.want_frame);
        EXPECT_EQ(real, c.want_real);
        EXPECT_EQ(gLast_frame_ms, now);
    }
}

TEST_F(RaceLoopTest, AClockWrapIsASmallFrameNotA49DayOne) {
    // The same steady frame with every time just before the u32 wrap and
    // the clock just after it.
    uint32_t now = PDGetMilliseconds();
    ASSERT_LT(now, 40u);  // the virtual clock is young: now - 40 wraps
    gRace_start_time = now - 5000;
    gLast_frame_ms = now - 40;
    gFrame_start_time = now - 80;
    gFrame_time = 40;
    gFrame_time_average = 400;
    uint32_t real = 0;
    UpdateFrameTime(&real);
    EXPECT_EQ(gFrame_time, 40u);
    EXPECT_EQ(gFrame_start_time, now - 40);
    // The frame clock ahead of the platform clock (a negative lag) does not
    // read as a huge lag: the frame clock is put back so that the frame,
    // keeping its smoothed length, ends now.
    gLast_frame_ms = now - 40;
    gFrame_start_time = now + 100;
    gFrame_time = 40;
    UpdateFrameTime(&real);
    EXPECT_EQ(gFrame_start_time, now - 40);
    EXPECT_EQ(gFrame_time, 40u);
}

TEST_F(RaceLoopTest, DuringAReplayTheFrameFollowsTheReplayClock) {
    gAction_replay_playing = 1;
    gReplay_time = 5000;
    uint32_t real = 0;
    UpdateFrameTime(&real);
    gReplay_time = 5080;
    HostSleep(40);
    UpdateFrameTime(&real);
    EXPECT_EQ(gFrame_time, 80u);
    EXPECT_EQ(real, 80u);
    gReplay_time = 4960;  // played backwards
    HostSleep(40);
    UpdateFrameTime(&real);
    EXPECT_EQ(gFrame_time, 120u);
    // Paused: no replay time passes, the camera still gets the wall-clock period.
    HostSleep(60);
    UpdateFrameTime(&real);
    EXPECT_EQ(gFrame_time, 10u);
    EXPECT_EQ(real, 60u);
}

std::vector<std::string> gSteps;
void Record(const char* step) { gSteps.push_back(step); }

TEST_F(RaceLoopTest, OneFrameCallsTheStepsInTheirOrder) {
    const std::vector<std::string> live = {"Timers_StartFrame",
                                           "UpdateFrameTime",
                                           "ResetKeyStamps",
                                           "DispatchKeyCommands",
                                           "NetReceiveMessages",
                                           "ServiceGameInRace",
                                           "ProcessAI",
                                           "ProcessPedestrians",
                                           "UpdatePlayerCarFaults",
                                           "UpdateCarsAndPhysics",
                                           "UpdateCarEffectFlags",
                                           "PipeAllCarStates",
                                           "UpdateCrush",
                                           "NetSendGameStatus",
                                           "ShowTimedKeyCommandNotices",
                                           "NetFlushBatches",
                                           "PollLookKeys",
                                           "UpdateCameraAndViewMatrices",
                                           "ProcessPowerups",
                                           "ReadPlayerCarControls",
                                           "UpdateRaceHeadups",
                                           "ProcessVisualEffects",
                                           "ServiceGameInRace",
                                           "RenderFrame",
                                           "ToggleReplayOnKey",
                                           "UpdateRaceClock",
                                           "Timers_EndFrame",
                                           "RaceEndTest"};
    const std::vector<std::string> replay = {
        "Timers_StartFrame",     "ResetKeyStamps",       "DispatchKeyCommands", "NetReceiveMessages",
        "ServiceGameInRace",     "DoReplayFrame",        "PollLookKeys",        "UpdateCameraAndViewMatrices",
        "ReadPlayerCarControls", "ProcessVisualEffects", "ServiceGameInRace",   "RenderFrame",
        "ToggleReplayOnKey",     "UpdateRaceClock",      "Timers_EndFrame",     "RaceEndTest"};
    gRace_step_observer = Record;
    gRace_time_left = 60000;
    gSteps.clear();
    EXPECT_EQ(RunRaceFrame(0), 0);
    EXPECT_EQ(gSteps, live);

    gAction_replay_playing = 1;
    gSteps.clear();
    EXPECT_EQ(RunRaceFrame(0), 0);
    EXPECT_EQ(gSteps, replay);
    gAction_replay_playing = 0;

    // The first frame starts the replay's recording; a frozen frame is not drawn.
    gRace_frozen_until = GameClockMs() + 100000;
    gSteps.clear();
    RunRaceFrame(1);
    std::vector<std::string> first = live;
    first.erase(std::find(first.begin(), first.end(), "RenderFrame"));
    first.insert(first.end() - 2, "InitActionReplay");
    EXPECT_EQ(gSteps, first);
}

TEST_F(RaceLoopTest, ANetworkGamesFrameAppliesTheDueSmashesAfterThePhysics) {
    gRace_step_observer = Record;
    gRace_time_left = 60000;
    for (int mode : {0, 2, 3}) {
        gNet_mode = mode;
        gSteps.clear();
        RunRaceFrame(0);
        auto physics = std::find(gSteps.begin(), gSteps.end(), "UpdateCarsAndPhysics");
        ASSERT_NE(physics, gSteps.end()) << mode;
        bool applied = physics + 1 != gSteps.end() && physics[1] == "ApplyDueNetSmashes";
        EXPECT_EQ(applied, mode != 0) << mode;
        EXPECT_EQ(std::count(gSteps.begin(), gSteps.end(), "ApplyDueNetSmashes"), mode != 0 ? 1 : 0) << mode;
    }
    gNet_mode = 0;
}

int gFrames_seen = 0;
// Frame 3 of the race: won with 12 s left, and Return held to cut the
// bonus show short.
void WinOnTheThirdFrame(const char* step) {
    if (std::strcmp(step, "Timers_StartFrame") == 0) {
        gFrames_seen++;
        if (gFrames_seen == 3) {
            HostLoadInputScript("key down RETURN\nat 300 key up RETURN\n");
        }
    } else if (std::strcmp(step, "UpdateRaceClock") == 0 && gFrames_seen == 3) {
        gRace_outcome = 0;
        gRace_over_time = 5000;
        gRace_time_left = 12000;
    }
}

TEST_F(RaceLoopTest, ReturnDuringTheEndCountdownEndsTheRaceWithTheWholeAward) {
    int skill = SkillIndex();
    gCredits_per_second_left[skill] = 10;
    gRace_info.awards[0][skill] = 500;
    gCredits = 1000;
    gRace_time_left = 60000;
    gFrames_seen = 0;
    gRace_step_observer = WinOnTheThirdFrame;
    EXPECT_EQ(RaceMainLoop(), eRace_won);
    EXPECT_EQ(gFrames_seen, 3);
    EXPECT_EQ(gCredits, 1000 + 500 + 10 * 12);
    EXPECT_EQ(gRace_in_progress, 0);
    EXPECT_EQ(gRace_to_retry, -1);
}

std::vector<int32_t> gFrame_starts;
// Notes each frame's start on the race clock as the physics gets it; the
// loop is left at the sixth frame.
void NoteFrameStarts(const char* step) {
    if (std::strcmp(step, "UpdateCarsAndPhysics") == 0) {
        gFrame_starts.push_back(static_cast<int32_t>(gFrame_start_time - gRace_start_time));
    } else if (std::strcmp(step, "Timers_StartFrame") == 0 && gFrame_starts.size() == 5) {
        gEnd_race_loop = 1;
    }
}

// The first frame is long (the loop's start sleeps after the pre-touch)
// and clamped: it starts with the race, not a second before it, and the
// frames after it never start before the race either.
TEST_F(RaceLoopTest, TheRacesFramesStartNoEarlierThanTheRace) {
    gRace_time_left = 60000;
    gFrame_starts.clear();
    gRace_step_observer = NoteFrameStarts;
    RaceMainLoop();
    ASSERT_EQ(gFrame_starts.size(), 5u);
    EXPECT_EQ(gFrame_starts[0], 0);
    for (int32_t start : gFrame_starts) {
        EXPECT_GE(start, 0);
        EXPECT_LT(start, 1000);
    }
}

TEST_F(RaceLoopTest, TheLoopIsLeftWhenTheStateLeavesTheRace) {
    gRace_time_left = 60000;
    EXPECT_EQ(RunRaceFrame(0), 0);
    gGame_state = eGame_quit;
    EXPECT_EQ(RunRaceFrame(0), 1);
    gGame_state = eGame_race;
    gRace_exit_request = 1;
    EXPECT_EQ(RunRaceFrame(0), 1);
    gRace_exit_request = 0;
}

TEST_F(RaceLoopTest, AMinimumFramePeriodMakesEachFrameLastThatLong) {
    gRace_time_left = 60000;
    gMin_frame_period = 120;
    uint32_t start = PDGetMilliseconds();
    RunRaceFrame(0);
    EXPECT_GE(PDGetMilliseconds() - start, 120u);
}

TEST_F(RaceLoopTest, TheRaceClockRunsOutAndStandsStillWhileFrozen) {
    gFrame_time = 40;
    gRace_time_left = 3400;
    gTimer_frozen = 1;
    UpdateRaceClock();
    EXPECT_EQ(gRace_time_left, 3400);
    gTimer_frozen = 0;
    UpdateRaceClock();
    EXPECT_EQ(gRace_time_left, 3360);
    gRace_time_left = 30;
    UpdateRaceClock();
    EXPECT_EQ(gRace_time_left, 0);
    EXPECT_EQ(gRace_outcome, 5);
    EXPECT_NE(gRace_over_time, 0);
}

TEST_F(RaceLoopTest, AWinWithTimeLeftEarnsTheSkillsCreditsPerSecond) {
    int skill = SkillIndex();
    gCredits_per_second_left[skill] = 10;
    gRace_info.awards[0][skill] = 500;
    gCredits = 1000;
    gCredits_at_race_end = -1;
    gRace_time_left = 12000;
    gRace_outcome = 0;
    gRace_over_time = 5000;
    gFrame_time = 40;
    EXPECT_EQ(RaceEndTest(), 0);
    EXPECT_EQ(gCredits_at_race_end, 1000);
    EXPECT_EQ(gRace_award, 620);
    EXPECT_EQ(gRace_over_time, 4960);
    gRace_over_time = 0;
}

TEST_F(RaceLoopTest, TheKnockOutQueueKeepsTheNewestFive) {
    gKnock_out_count = 0;
    for (int i = 0; i < 6; i++) {
        QueueKnockOutNotice(i);
    }
    ASSERT_EQ(gKnock_out_count, kKnock_out_queue_capacity);
    EXPECT_EQ(gKnock_out_queue[0], 1);
    EXPECT_EQ(gKnock_out_queue[4], 5);
    gKnock_out_count = 0;
}

TEST(MemoryTouch, BlocksAreReadPageByPageAndNeverWritten) {
    size_t page = HostPageSize();
    ASSERT_GT(page, 0u);
    // A read-only mapping: a write would fault.
    void* block = mmap(nullptr, 20 * page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    EXPECT_EQ(TouchMemoryBlock(block, 20 * page), 4u);
    EXPECT_EQ(TouchMemoryBlock(block, 16 * page), 0u);
    EXPECT_EQ(TouchMemoryBlock(nullptr, 20 * page), 0u);
    munmap(block, 20 * page);
}

TEST(MemoryTouch, ThePreTouchWalksTheMemoryManagersLargeBlocks) {
    ResetPlatformForTest();
    size_t page = HostPageSize();
    void* small = MemAllocate(static_cast<uint32_t>(4 * page), kMem_misc);
    void* large = MemAllocate(static_cast<uint32_t>(20 * page), kMem_misc);
    static std::vector<std::pair<const void*, uint32_t>> seen;
    auto note = [](const void* block, uint32_t size, void*) { seen.emplace_back(block, size); };
    seen.clear();
    MemForEachLargeBlock(note, nullptr);
    EXPECT_NE(
        std::find(seen.begin(), seen.end(), std::pair<const void*, uint32_t>(large, static_cast<uint32_t>(20 * page))),
        seen.end());
    EXPECT_EQ(std::find_if(seen.begin(), seen.end(), [&](const auto& b) { return b.first == small; }), seen.end());
    TouchHeapPages();
    MemFree(large);
    seen.clear();
    MemForEachLargeBlock(note, nullptr);
    EXPECT_EQ(std::find_if(seen.begin(), seen.end(), [&](const auto& b) { return b.first == large; }), seen.end());
    MemFree(small);
    EndPlatformTest();
}

}  // namespace

namespace {

// Under the null host, with the clock moved on by the frame's length at
// each frame as the presented frame moves it: a minute of the clock is a
// minute off the race clock, at 60 frames a second as at 25, steady or
// with frames of two lengths.
TEST_F(RaceLoopTest, AMinuteOfTheClockIsAMinuteOfTheRaceClockAtAnyFrameRate) {
    const struct {
        const char* what;
        uint32_t frame;
        uint32_t odd_frame;  // every third frame lasts this long instead
    } cases[] = {
        {"16 ms frames", 16, 16},
        {"40 ms frames", 40, 40},
        {"16 ms frames, every third one 33 ms", 16, 33},
        {"40 ms frames, every third one 45 ms", 40, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gRace_time_left = 600000;
        gFrame_start_time = gLast_frame_ms = gRace_start_time = PDGetMilliseconds();
        gFrame_time = 100;
        gFrame_time_average = 0;
        auto frames_until = [&](uint32_t end) {
            for (int i = 1; PDGetMilliseconds() < end; i++) {
                RunRaceFrame(0);
                HostNullAdvanceUs((i % 3 == 0 ? c.odd_frame : c.frame) * 1000);
            }
        };
        frames_until(PDGetMilliseconds() + 5000);  // past the first seconds' settling
        int left = gRace_time_left;
        uint32_t start = PDGetMilliseconds();
        frames_until(start + 60000);
        double elapsed = (double)(PDGetMilliseconds() - start);
        EXPECT_NEAR((double)(left - gRace_time_left), elapsed, (double)c.odd_frame);
    }
}

}  // namespace
