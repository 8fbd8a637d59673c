// The interface screen runner: slots without frame hooks, disabled values
// skipped in the direction of travel, the Escape value, the time-out, and
// the quit confirmation built on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/interface_screen.h"
#include "host/host.h"
#include "platform/data_path_test_support.h"
#include "platform/keyboard.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_fonts.h"
#include "platform/platform_test_support.h"
#include "platform/win32_main.h"

namespace {

// Each test runs DoInterfaceScreen on a small hand-made spec and checks both the value it returns
// and what its hooks saw. The hooks take no test argument, so they talk to the tests through gRun
// and gTyping_seen, which have to be reset and filled before the screen is run. Time moves on
// inside the frame hook, so scripted key presses and time-outs come due as frames are counted. The
// last test runs the game's own quit spec instead of a made one.
struct tRun_record {
    int frames;
    int frames_until_done;  // the frame hook ends the screen on this frame (0: never)
    std::vector<int> disable;
    int escaped;
    int timed_out;
    int frame_result;
    int filtered;
};
tRun_record gRun;

// Each call spends 20 ms and services messages, so a run of 12 frames lasts about 240 ms and
// outlives the scripted key release at 120 ms. With frames_until_done at 0 the hook never asks for
// an end, and the screen has to finish some other way.
int CountingFrame(int*, int*) {
    gRun.frames++;
    HostSleep(20);
    PDServiceMessages();
    return gRun.frames_until_done != 0 && gRun.frames >= gRun.frames_until_done;
}

// Runs as the first start hook, so gRun.disable must be filled before DoInterfaceScreen is called.
int DisableListed(int*, int*) {
    for (int v : gRun.disable) {
        DisableInterfaceEntry(v);
    }
    return 0;
}

// Hands the value back unchanged, so the tests compare the runner's own result while the flags it
// ended with are kept in gRun.
int Filter(int value, int, int frame_result, int escaped, int timed_out) {
    gRun.escaped = escaped;
    gRun.timed_out = timed_out;
    gRun.frame_result = frame_result;
    gRun.filtered = 1;
    return value;
}

// One slot of values 0..4, moved by one with every direction key.
tInterface_spec Spec(int with_frame_hook) {
    tInterface_spec spec = {};
    for (tInterface_direction& d : spec.directions) {
        for (int s = 0; s < kInterface_slot_count; s++) {
            // No direction leads to another slot, which keeps every test inside slot 0 and its
            // bounds of 0 to 4.
            d.next_slot[s] = -1;
            d.minimum[s] = 0;
            d.maximum[s] = 4;
        }
    }
    // The remaining directions keep the step of 0 from the empty initialiser.
    spec.directions[eInterface_left].step[0] = -1;
    spec.directions[eInterface_right].step[0] = 1;
    spec.frame_hook[0] = with_frame_hook ? CountingFrame : nullptr;
    spec.escape_result[0] = 1;
    // Lies outside 0..4, so no movement can land on it by chance. A test that wants such a landing
    // sets its own value.
    spec.escape_value = -5;
    spec.start_hook_1 = DisableListed;
    spec.result_filter = Filter;
    return spec;
}

class InterfaceScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        PDInitTimers();
        PDInitKeyboard();
        ResetKeyboardForTests();
        HoldOnlyKeys({"LEFT", "RIGHT", "ESCAPE", "RETURN"}, {});
        HostSleep(1000);
        ResetInterfaceScreenForTests();
        // A fresh record keeps one test's disabled values and frame limit out of the next.
        gRun = tRun_record{};
    }
    void TearDown() override {
        ResetInterfaceScreenForTests();
        HoldOnlyKeys({"LEFT", "RIGHT", "ESCAPE", "RETURN"}, {});
        EndPlatformTest();
    }
    // A key pressed once, shortly after the screen starts.
    // Every key let go, and forgotten by the keyboard layer.
    static void ReleaseKeys() {
        HoldOnlyKeys({"LEFT", "RIGHT", "ESCAPE", "RETURN"}, {});
        ClearAllKeys();
    }
    // The key stays down for 80 ms, about four frames, yet the cases expect a single step from it.
    // The helper returns void because ASSERT_TRUE can only be used in such a function.
    static void PressSoon(const char* key) {
        ReleaseKeys();
        ASSERT_TRUE(
            HostLoadInputScript((std::string("at 40 key down ") + key + "\nat 120 key up " + key + "\n").c_str()));
    }
};

// Filled from inside the running screen, since the pool and the font are expected to be gone once
// DoInterfaceScreen returns.
struct tTyping_seen {
    int pool;
    int font_loaded;
    std::string shown;  // of one character, frame by frame
    int last_index;
};
tTyping_seen gTyping_seen;

int WatchTyping(int*, int*) {
    gTyping_seen.pool = TypingPoolSize();
    gTyping_seen.font_loaded = gPixelmap_fonts[0].loaded;
    int index = AddTypingChar('q');
    // Runs kTyping_roll_frames + 2 times, two frames past the roll, so a settled character shows
    // up twice at the end of the string.
    for (int frame = 0; frame <= kTyping_roll_frames + 1; frame++) {
        gTyping_seen.shown += StepTypingChar(index);
    }
    // Starts at 1 because the 'q' above already holds one entry. These calls take the rest of the
    // pool.
    for (int k = 1; k < kTyping_pool_size; k++) {
        gTyping_seen.last_index = AddTypingChar('x');
    }
    // Holds in both passes: the pool is either full or was never made.
    EXPECT_EQ(AddTypingChar('y'), -1);
    return 0;
}

TEST_F(InterfaceScreenTest, ATypeableScreenHasItsTypingPoolAndFontWhileItRunsOnly) {
    DataPathForTest data_path;
    data_path.UseDemo();
    InitFontTable();
    // The typeable pass goes first, so the plain one would also notice a pool or font left behind
    // by it.
    for (int typeable : {1, 0}) {
        SCOPED_TRACE(typeable);
        gTyping_seen = tTyping_seen{};
        tInterface_spec spec = Spec(0);
        spec.typeable = typeable;
        spec.start_hook_2 = WatchTyping;
        DoInterfaceScreen(&spec, 2);
        EXPECT_EQ(TypingPoolSize(), 0);
        EXPECT_EQ(gPixelmap_fonts[0].loaded, 0);
        if (!typeable) {
            EXPECT_EQ(gTyping_seen.pool, 0);
            // Without a pool each step yields a NUL, so the length has to be given explicitly.
            EXPECT_EQ(gTyping_seen.shown, std::string(kTyping_roll_frames + 2, '\0'));
            continue;
        }
        EXPECT_EQ(gTyping_seen.pool, kTyping_pool_size);
        EXPECT_EQ(gTyping_seen.font_loaded, 1);
        EXPECT_EQ(gTyping_seen.last_index, kTyping_pool_size - 1);
        // Random capitals for a few frames, then the character itself.
        ASSERT_EQ(gTyping_seen.shown.size(), static_cast<size_t>(kTyping_roll_frames + 2));
        for (int frame = 0; frame < kTyping_roll_frames; frame++) {
            EXPECT_GE(gTyping_seen.shown[frame], 'A');
            EXPECT_LE(gTyping_seen.shown[frame], 'Z');
        }
        EXPECT_EQ(gTyping_seen.shown.substr(kTyping_roll_frames), "qq");
    }
}

TEST_F(InterfaceScreenTest, ASlotWithoutAFrameHookEndsAfterItsFirstFrame) {
    tInterface_spec spec = Spec(0);
    EXPECT_EQ(DoInterfaceScreen(&spec, 2), 2);
    EXPECT_EQ(gRun.frame_result, 1);
    EXPECT_EQ(gRun.escaped, 0);
    EXPECT_EQ(gKey_repeat_mode, 0);
}

TEST_F(InterfaceScreenTest, DisabledValuesAreSkippedInTheDirectionOfTravel) {
    // With {4, 0} disabled, RIGHT from 3 meets 4, wraps to 0, passes that too and stops on 1.
    const struct {
        std::vector<int> disabled;
        int start;
        const char* key;
        int expected;
    } cases[] = {
        {{}, 1, "RIGHT", 2},           {{2}, 1, "RIGHT", 3},
        {{2}, 3, "LEFT", 1},           {{0}, 1, "LEFT", 4},  // wraps within the Up bounds
        {{4, 0}, 3, "RIGHT", 1},                             // over the top and on
        {{0, 2, 3, 4}, 1, "RIGHT", 1},                       // nothing else free: back where it was
        {{}, 4, "RIGHT", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + c.key);
        gRun = tRun_record{};
        gRun.frames_until_done = 12;
        gRun.disable = c.disabled;
        tInterface_spec spec = Spec(1);
        PressSoon(c.key);
        EXPECT_EQ(DoInterfaceScreen(&spec, c.start), c.expected);
        // Shows that the frame hook ended the screen and not the key.
        EXPECT_EQ(gRun.frames, 12);
    }
}

TEST_F(InterfaceScreenTest, ADisabledStartValueIsDropped) {
    gRun.disable = {3};
    tInterface_spec spec = Spec(0);
    spec.escape_value = -10;
    // The value is dropped, not moved to a free neighbour such as 2 or 4.
    EXPECT_EQ(DoInterfaceScreen(&spec, 3), -1);
}

TEST_F(InterfaceScreenTest, TheEscapeValueCountsAsEscapedHoweverTheScreenEnds) {
    const struct {
        int start;
        int escape_value;
        const char* key;
        int expected;
        int escaped;
    } cases[] = {
        {2, -5, "RIGHT", 3, 0},
        {2, 1, "LEFT", 1, 1},      // moved onto the Escape value, ended by the frame hook
        {2, -5, "ESCAPE", -5, 1},  // Escape: the value becomes the Escape value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        gRun = tRun_record{};
        gRun.frames_until_done = 12;
        tInterface_spec spec = Spec(1);
        spec.escape_value = c.escape_value;
        PressSoon(c.key);
        EXPECT_EQ(DoInterfaceScreen(&spec, c.start), c.expected);
        EXPECT_EQ(gRun.escaped, c.escaped);
        if (c.escaped) {
            // In the LEFT case the frame hook did return 1, but ending on the Escape value must
            // still reach the filter as 0.
            EXPECT_EQ(gRun.frame_result, 0);
        }
    }
}

TEST_F(InterfaceScreenTest, ATimeOutOfZeroNeverExpiresAndAKeyRestartsOne) {
    // At 20 ms a frame, 1000 ms is about 50 frames. A key held until 700 ms restarts the count
    // there, giving 1700 ms or 85 frames. The first row has no time-out and runs to the hook's
    // limit of 200.
    const struct {
        int time_out;
        const char* script;
        int frames;
        int timed_out;
    } cases[] = {
        {0, "", 200, 0},
        {1000, "", 49, 1},                                              // 20 ms a frame
        {1000, "at 600 key down RIGHT\nat 700 key up RIGHT\n", 85, 1},  // restarted while it is down
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time_out);
        gRun = tRun_record{};
        gRun.frames_until_done = 200;
        tInterface_spec spec = Spec(1);
        spec.time_out_ms = c.time_out;
        ReleaseKeys();
        ASSERT_TRUE(HostLoadInputScript(c.script));
        DoInterfaceScreen(&spec, 0);
        EXPECT_NEAR(gRun.frames, c.frames, 2);
        EXPECT_EQ(gRun.timed_out, c.timed_out);
    }
}

TEST_F(InterfaceScreenTest, TheQuitScreenAnswersYesOnlyWhenYesIsTaken) {
    // Every case starts on no. Escape answers no even after the selection has moved to yes.
    const struct {
        std::string script;
        int answer;
    } cases[] = {
        {"at 40 key down RETURN\nat 100 key up RETURN\n", kQuit_value_no},
        {"at 40 key down RIGHT\nat 100 key up RIGHT\nat 200 key down RETURN\nat 260 key up RETURN\n", kQuit_value_yes},
        {"at 40 key down RIGHT\nat 100 key up RIGHT\nat 200 key down ESCAPE\nat 260 key up ESCAPE\n", kQuit_value_no},
        {"at 40 key down LEFT\nat 100 key up LEFT\nat 200 key down RETURN\nat 260 key up RETURN\n",
         kQuit_value_yes},  // left wraps from no to yes
    };
    ASSERT_NE(gQuit_interface_spec, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ReleaseKeys();
        ASSERT_TRUE(HostLoadInputScript(c.script.c_str()));
        EXPECT_EQ(DoInterfaceScreen(gQuit_interface_spec, kQuit_value_no), c.answer);
    }
}

}  // namespace
