/*
 * Drives the keyboard layer through simulated key, mouse and clock input and checks its stamps,
 * repeat answers, waits and typed-sequence hashes. Tests put the machine in a state with Hold or
 * an input script, then poll, and only then ask. Each poll raises gKey_poll_stamp and marks held
 * keys with it, and a reset returns the count to 0, so the order of resets and polls decides what
 * a query sees. Queries may poll by themselves once the table is stale, and in repeat mode they
 * also change the tracked key, so repeating a question can change its answer.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/keyboard_test_support.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"
#include "platform/screen_modes.h"

namespace {

// Code 0 answers for Shift in general and code 8 for the left Shift key, so holding LSHIFT makes
// both read as down.
enum { kCode_a = 21, kCode_b = 22, kCode_c = 23, kCode_shift = 0, kCode_left_shift = 8 };

// Every key name that a test passes to Hold has to be listed here, since this is the full set Hold
// works over.
const char* const kKeys_used[] = {"LSHIFT", "RSHIFT", "LCTRL", "A",        "B",      "C",
                                  "J",      "RETURN", "SPACE", "CAPSLOCK", "KPENTER"};

// ASSERT_TRUE leaves only this function when it fails; the calling test is marked as failed but
// runs on.
void Hold(const std::vector<const char*>& names) {
    ASSERT_TRUE(HoldOnlyKeys({std::begin(kKeys_used), std::end(kKeys_used)}, names));
}

class KeyboardTest : public ::testing::Test {
  protected:
    // Actions 1, 7 and 12 land on A, B and C and the rest on key 62. The poll with no key held
    // gives the test a fresh table to start from.
    void SetUp() override {
        keyboard_.Start({{1, kCode_a}, {7, kCode_b}, {12, kCode_c}});
        Hold({});
        PollKeys();
    }
    // Keys are let go before End, so that no key held by one test is still down in the next.
    void TearDown() override {
        Hold({});
        keyboard_.End();
    }
    // One frame of the race loop: reset, then polls.
    static void Frame(int polls) {
        // The reset puts the count back to 0, so the polls that follow carry stamps 1, 2, 3 and so
        // on: after Frame(3) the next bare PollKeys gives stamp 4.
        ResetKeyStamps();
        for (int i = 0; i < polls; i++) {
            PollKeys();
        }
    }
    KeyboardForTest keyboard_;
};

// Press and release are both over before the poll runs, so reading only the present state of the
// key would miss the tap.
TEST_F(KeyboardTest, PressShorterThanAFrameIsSeenByTheNextPoll) {
    ASSERT_EQ(HostLoadInputScript("key down A\nkey up A\n"), 1);
    Frame(1);
    EXPECT_NE(GetKeyStamp(kCode_a), 0);
    EXPECT_TRUE(ActionKeyDown(1));
}

// A menu frame: the poll whose keys it acts on, then the poll of the game's
// service, then the frame shown.
void ShowFrame() {
    // A black 4 x 4 picture with rows of 4 * 2 = 8 bytes. Its content doesn't matter; what counts
    // is that a frame was shown, because that ends a tap.
    std::vector<uint16_t> pixels(4 * 4, 0);
    HostPresentFrame(pixels.data(), 4, 4, 4 * 2, 1);
}

// A menu polls twice per frame, and the tap falls between the two. The second poll takes it from
// the machine, yet the menu must still find it at the first poll after the frame is shown.
TEST_F(KeyboardTest, TapSeenAfterTheMenuPollIsDownThroughTheNextFrame) {
    struct {
        const char* script;  // before the service poll
        int next_frame_down;
    } cases[] = {
        {"key down A\nkey up A\n", 1},  // tapped between the two polls
        {"", 0},                        // no tap
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Hold({});
        Frame(1);
        ShowFrame();
        Frame(1);
        ASSERT_EQ(HostLoadInputScript(c.script), 1);
        Frame(1);
        ShowFrame();
        Frame(1);
        // The tap stays down for both polls between two shown frames, not just for the first one
        // that reads it.
        EXPECT_EQ(GetKeyStamp(kCode_a) != 0, c.next_frame_down != 0);
        Frame(1);
        EXPECT_EQ(GetKeyStamp(kCode_a) != 0, c.next_frame_down != 0);
        ShowFrame();
        Frame(1);
        // One more frame shown since the tap was read, so it is over.
        EXPECT_EQ(GetKeyStamp(kCode_a), 0);
    }
}

// A key that was already seen as held isn't prolonged like a tap: its release counts at the first
// poll after the next shown frame.
TEST_F(KeyboardTest, HeldKeyLetGoIsUpInTheNextFrame) {
    Hold({"A"});
    Frame(1);
    ASSERT_NE(GetKeyStamp(kCode_a), 0);
    Hold({});
    ShowFrame();
    Frame(1);
    EXPECT_EQ(GetKeyStamp(kCode_a), 0);
}

// No frame is shown here, so nothing but the stale refresh inside the wait can end the tap.
// Without that the wait would not return.
TEST_F(KeyboardTest, TapWithoutFramesShownEndsAtTheNextStaleRead) {
    ASSERT_EQ(HostLoadInputScript("key down C\nkey up C\n"), 1);
    Frame(1);
    ASSERT_NE(GetKeyStamp(kCode_c), 0);
    uint32_t start = PDGetMilliseconds();
    WaitForInputRelease();
    EXPECT_LE(PDGetMilliseconds() - start, 800u);  // one stale refresh, as for a held key
    EXPECT_EQ(GetKeyStamp(kCode_c), 0);
}

// A is down only at the second of three polls. The third poll leaves its stamp at 2, so the key
// still counts as down for this frame.
TEST_F(KeyboardTest, KeyLetGoWithinAFrameStaysDownForThatFrameOnly) {
    ResetKeyStamps();
    PollKeys();
    Hold({"A"});
    PollKeys();
    Hold({});
    PollKeys();
    EXPECT_EQ(GetKeyStamp(kCode_a), 2);
    EXPECT_TRUE(KeyIsDown(kCode_a));
    // The count restarts and runs past 2 again with A up, which clears the old stamp.
    Frame(3);
    EXPECT_EQ(GetKeyStamp(kCode_a), 0);
}

// The reset compares each stamp with the current one before the count returns to 0. A stamp above
// the current one belongs to an earlier, longer frame and is dropped.
TEST_F(KeyboardTest, KeyStampedByALaterPollIsForgottenByTheReset) {
    Frame(3);
    Hold({"A"});
    PollKeys();  // stamp 4
    Hold({});
    Frame(1);  // stamp 1 leaves the older stamp 4
    EXPECT_EQ(GetKeyStamp(kCode_a), 4);
    ResetKeyStamps();  // 4 is above the current stamp 1
    EXPECT_EQ(GetKeyStamp(kCode_a), 0);
    EXPECT_EQ(gKey_poll_stamp, 0);
}

// A is read under stamp 4 and B is pressed afterwards. Until the table is over 500 ms old, a query
// answers from it as it stands: A down, B up.
TEST_F(KeyboardTest, StaleTableIsClearedAndReadUnderStampOne) {
    Frame(3);
    Hold({"A"});
    PollKeys();
    Hold({"B"});
    // Fresh: a query does not read the machine.
    EXPECT_FALSE(ActionKeyDown(7));
    EXPECT_TRUE(ActionKeyDown(1));
    // One millisecond past the limit, so the next query clears the table and polls. The count
    // restarts at 1, B gets that stamp and A is gone.
    HostSleep(501);
    EXPECT_TRUE(ActionKeyDown(7));
    EXPECT_EQ(gKey_poll_stamp, 1);
    EXPECT_EQ(GetKeyStamp(kCode_b), 1);
    EXPECT_EQ(GetKeyStamp(kCode_a), 0);
}

TEST_F(KeyboardTest, QueryAtExactlyFiveHundredMillisecondsDoesNotPoll) {
    Hold({"A"});
    HostSleep(500);
    // Setting the time of the last poll by hand makes the table exactly 500 ms old, which still
    // counts as fresh.
    gLast_key_poll_time = PDGetMilliseconds() - 500;
    EXPECT_FALSE(ActionKeyDown(1));
    // Now the age is 501 ms, so the query polls and finds A.
    gLast_key_poll_time--;
    EXPECT_TRUE(ActionKeyDown(1));
}

// In repeat mode the state is 1 for the first press, 2 while the key is merely held and 3 when a
// repeat falls due. A query uses up the 1 or 3, so a second one in the same poll gets 2.
TEST_F(KeyboardTest, HeldKeyRepeatsEvery300Milliseconds) {
    gKey_repeat_mode = 1;
    Hold({"A"});
    PollKeys();
    EXPECT_EQ(KeyRepeatState(kCode_a, 0), 1);
    EXPECT_EQ(KeyRepeatState(kCode_a, 0), 2);
    HostSleep(290);
    PollKeys();
    EXPECT_EQ(KeyRepeatState(kCode_a, 0), 2);
    EXPECT_FALSE(KeyIsDown(kCode_a));
    // 290 + 10 reaches the 300 ms of the first repeat.
    HostSleep(10);
    PollKeys();
    EXPECT_EQ(KeyRepeatState(kCode_a, 0), 3);
    EXPECT_EQ(KeyRepeatState(kCode_a, 0), 2);
    HostSleep(300);
    PollKeys();
    // KeyIsDown takes states 1 and 3 as down but not 2, and it uses up the repeat too: the second
    // call is already false.
    EXPECT_TRUE(KeyIsDown(kCode_a));
    EXPECT_FALSE(KeyIsDown(kCode_a));
    // Outside repeat mode the stamp is the answer.
    gKey_repeat_mode = 0;
    EXPECT_EQ(KeyRepeatState(kCode_a, 0), gKey_poll_stamp);
    EXPECT_TRUE(KeyIsDown(kCode_a));
}

// When Shift goes down under a tracked key, the key answers 0 instead of 2, so that the held
// letter does not turn into a new, shifted one. Time alone doesn't lift this: 400 ms is past the
// repeat interval and the answer is still 0.
TEST_F(KeyboardTest, ShiftUnderAHeldKeyMutesItUntilAnotherKeyIsPressed) {
    gKey_repeat_mode = 1;
    Hold({"A"});
    Frame(2);
    EXPECT_EQ(KeyRepeatState(kCode_a, 0), 1);
    Hold({"A", "LSHIFT"});
    Frame(2);
    EXPECT_EQ(KeyRepeatState(kCode_a, 0), 0);
    HostSleep(400);
    Frame(2);
    EXPECT_EQ(KeyRepeatState(kCode_a, 0), 0);
    // Released and pressed again: still silent.
    Hold({"LSHIFT"});
    Frame(2);
    Frame(2);
    ASSERT_EQ(GetKeyStamp(kCode_a), 0);
    EXPECT_EQ(KeyRepeatState(kCode_a, 0), 0);
    Hold({"A", "LSHIFT"});
    Frame(2);
    EXPECT_EQ(KeyRepeatState(kCode_a, 0), 0);
    // Another key becomes tracked: A counts again afterwards.
    Hold({"B", "LSHIFT"});
    Frame(2);
    EXPECT_EQ(KeyRepeatState(kCode_b, 0), 1);
    // B was first seen with Shift already held, so that Shift is part of its press and doesn't
    // mute it.
    EXPECT_EQ(gRepeat_modifiers, 1);
    Hold({"A", "LSHIFT"});
    Frame(2);
    EXPECT_EQ(KeyRepeatState(kCode_a, 0), 1);
}

// Asking for a modifier gives 1 each time, but it also drops the tracked key. A, muted until then
// and never let go, therefore counts as a first press again.
TEST_F(KeyboardTest, ModifierReportsAFreshPressOnEveryQueryAndForgetsTheMutedKey) {
    gKey_repeat_mode = 1;
    Hold({"A"});
    PollKeys();
    EXPECT_EQ(KeyRepeatState(kCode_a, 0), 1);
    Hold({"A", "LSHIFT"});
    PollKeys();
    EXPECT_EQ(KeyRepeatState(kCode_a, 0), 0);
    EXPECT_EQ(KeyRepeatState(kCode_shift, 0), 1);
    EXPECT_EQ(KeyRepeatState(kCode_left_shift, 0), 1);
    EXPECT_TRUE(KeyIsDown(kCode_shift));
    EXPECT_EQ(gRepeat_key, kKey_repeat_none);
    EXPECT_EQ(KeyRepeatState(kCode_a, 0), 1);
}

// Name entry in the menus: the pressed key, then its character.
TEST_F(KeyboardTest, ShiftedLetterIsTypedOnceWhileHeld) {
    gKey_repeat_mode = 1;
    Hold({"LSHIFT", "A"});
    Frame(1);
    ASSERT_EQ(ReadPressedKeyCode(), kCode_a);
    EXPECT_EQ(PDKeyTypedChar(kCode_a), static_cast<uint32_t>('A'));
    // Finding the character means asking about Shift, and that must not drop A from tracking. If
    // it did, the next frame would report A as newly pressed and type the letter twice.
    EXPECT_EQ(gRepeat_key, kCode_a);
    Frame(1);
    EXPECT_EQ(ReadPressedKeyCode(), -1);
    EXPECT_TRUE(KeyIsDown(kCode_shift));  // Shift itself still reads as down
}

TEST_F(KeyboardTest, ResetOnlyForgetsTheTrackedKey) {
    gKey_repeat_mode = 1;
    Hold({"A"});
    PollKeys();
    EXPECT_EQ(KeyRepeatState(kCode_a, 0), 1);
    // With 1 as the second argument the call answers 0 and only forgets the key, so the held A is
    // a first press for the next query.
    EXPECT_EQ(KeyRepeatState(kCode_a, 1), 0);
    EXPECT_EQ(gRepeat_key, kKey_repeat_none);
    EXPECT_EQ(KeyRepeatState(kCode_a, 0), 1);
}

// Return, keypad Enter and Space each satisfy the continue action, whatever the key map says; the
// always-down action holds even with no key pressed.
TEST_F(KeyboardTest, ContinueAndAlwaysActions) {
    struct {
        std::vector<const char*> keys;
        int continue_down;
    } cases[] = {
        {{"RETURN"}, 1}, {{"KPENTER"}, 1}, {{"SPACE"}, 1}, {{"A"}, 0}, {{"LSHIFT", "J"}, 0}, {{}, 0},
    };
    for (const auto& c : cases) {
        Hold(c.keys);
        Frame(2);
        EXPECT_EQ(ActionKeyDown(kAction_any_continue) != 0, c.continue_down != 0) << c.keys.size();
        EXPECT_EQ(ActionKeyDown(kAction_always_down), 1);
        EXPECT_EQ(ActionKeyDownNoPoll(kAction_always_down), 1);
    }
}

TEST_F(KeyboardTest, ActionsOutsideTheKeyMapAreNeverDown) {
    Hold({"A", "LSHIFT"});
    Frame(1);
    // Two actions get key codes just outside the valid range: a negative one and kKey_count, one
    // past the last. The other three actions in the loop are themselves outside the map.
    gKey_mapping[3] = -5;
    gKey_mapping[4] = kKey_count;
    for (int action : {3, 4, static_cast<int>(kKey_action_count), -3, 1000}) {
        EXPECT_EQ(ActionKeyDown(action), 0) << action;
        EXPECT_EQ(ActionKeyDownNoPoll(action), 0) << action;
    }
    EXPECT_EQ(KeyIsDown(-1), 0);
    EXPECT_EQ(KeyIsDown(kKey_count), 0);
    EXPECT_EQ(GetKeyStamp(kKey_count), 0);
}

// The combination is action 12 (C) alone, or action 7 (B) together with action 1 (A). A or B alone
// is not enough.
TEST_F(KeyboardTest, ComboIsTheFirstActionOrActionSevenWithTheSecond) {
    struct {
        std::vector<const char*> keys;
        int down;
    } cases[] = {
        {{"C"}, 1},
        {{"A"}, 0},
        {{"B"}, 0},
        {{"A", "B"}, 1},
    };
    for (const auto& c : cases) {
        Hold(c.keys);
        Frame(2);
        EXPECT_EQ(ActionKeyComboDown(12, 1), c.down) << c.keys.size();
    }
}

TEST_F(KeyboardTest, PressedKeyCodeIsTheHighestAndNeverCapsLock) {
    Hold({"CAPSLOCK"});
    Frame(1);
    EXPECT_EQ(ReadPressedKeyCode(), -1);
    Hold({"CAPSLOCK", "A", "SPACE", "LSHIFT"});
    Frame(1);
    // A is 21 and left Shift 8, and Caps Lock is passed over, so Space with 106 is the highest.
    EXPECT_EQ(ReadPressedKeyCode(), 106);
    gKey_stamps[143] = 1;  // an axis extreme is never a pressed key
    EXPECT_EQ(ReadPressedKeyCode(), 106);
    gKey_repeat_mode = 1;
    // The first query in repeat mode uses up the press of Space; the second finds it merely held
    // and gives -1.
    EXPECT_EQ(ReadPressedKeyCode(), 106);
    EXPECT_EQ(ReadPressedKeyCode(), -1);  // held, not repeating yet
    EXPECT_FALSE(AnyInputPressed());
    Hold({});
    Frame(2);
    EXPECT_EQ(ReadPressedKeyCode(), -1);
    EXPECT_EQ(gRepeat_key, kKey_repeat_none);
}

// Axis n has its low extreme at code 143 + 2n and its high one at 144 + 2n, with values in slots
// 2n and 2n + 1. An extreme is stamped only on the step from inside to outside: above 0xC000 or
// below 0x4000.
TEST_F(KeyboardTest, AxisExtremeIsSetOnlyWhenTheAxisCrossesIntoItsOuterQuarter) {
    int32_t stamp = 1;
    int values[] = {0x8000, 0xFFFF, 0xFFFF, 0xFFFF};
    int extreme[] = {0, 1, 0, 0};
    for (int i = 0; i < 4; i++) {
        // Cleared on each pass so that only a stamp from this call shows. The axis stays at 0xFFFF
        // after the second value, so the last two passes leave it at 0.
        gKey_stamps[146] = 0;
        UpdateJoystickAxisKeys(1, values[i], stamp);
        EXPECT_EQ(gKey_stamps[146] != 0, extreme[i] != 0) << i;
        EXPECT_GE(gJoystick_axis_values[3], 0) << i;
    }
    EXPECT_EQ(gJoystick_axis_values[3], 2 * 0xFFFF - 0x10000);
    // Low side: needs a previous value of 0x4000 or more.
    UpdateJoystickAxisKeys(2, 0x3000, stamp);
    EXPECT_EQ(gKey_stamps[147], 0);  // the previous read was absent
    // The low half is scaled from the centre: (0x8000 - 0x3000) * 2 = 0xA000.
    EXPECT_EQ(gJoystick_axis_values[4], (0x8000 - 0x3000) * 2);
    // 0x4000 is the last value outside the low quarter; the step from there to 0x3FFF is a
    // crossing.
    UpdateJoystickAxisKeys(2, 0x4000, stamp);
    UpdateJoystickAxisKeys(2, 0x3FFF, stamp);
    EXPECT_EQ(gKey_stamps[147], stamp);
    // An absent axis gives neither codes nor values, and counts as not high.
    gJoystick_axis_values[0] = -1;
    UpdateJoystickAxisKeys(0, -1, stamp);
    EXPECT_EQ(gKey_stamps[143], 0);
    EXPECT_EQ(gJoystick_axis_values[0], -1);
    UpdateJoystickAxisKeys(0, 0xC001, stamp);
    EXPECT_EQ(gKey_stamps[144], stamp);
}

// Leftover codes and values are planted by hand. Without joysticks a poll must wipe them, or an
// old axis position would go on steering; -1 marks a value as absent.
TEST_F(KeyboardTest, PollClearsAxisValuesAndExtremesWithoutJoysticks) {
    gKey_stamps[144] = 3;
    gKey_stamps[110] = 3;
    gJoystick_axis_values[5] = 77;
    PollKeys();
    EXPECT_EQ(gKey_stamps[144], 0);
    EXPECT_EQ(gKey_stamps[110], 0);
    EXPECT_EQ(gJoystick_axis_values[5], -1);
    EXPECT_EQ(ClearAllKeys(), -1);
}

// The limits are inclusive: 640 and 480 themselves are kept, one more than the last pixel's
// coordinates.
TEST_F(KeyboardTest, PointerIsClampedToTheScreen) {
    struct {
        int x, y;
        int want_x, want_y;
    } cases[] = {
        {-20, -1, 0, 0}, {700, 500, 640, 480}, {640, 480, 640, 480}, {320, 240, 320, 240}, {10, 900, 10, 480},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(HostLoadInputScript(("mouse " + std::to_string(c.x) + " " + std::to_string(c.y)).c_str()), 1);
        HostSleep(1);
        // -5 can't come out of the clamping, so an output left unwritten fails the test.
        int x = -5;
        int y = -5;
        GetMousePosition(&x, &y);
        EXPECT_EQ(x, c.want_x) << c.x;
        EXPECT_EQ(y, c.want_y) << c.y;
        EXPECT_EQ(gLast_mouse_x, c.want_x);
        EXPECT_EQ(gLast_mouse_y, c.want_y);
    }
}

// A pending double click gives 2 if the pointer hasn't moved since the last read and stands where
// the click was. If it moved, the click stays pending; if it rests elsewhere, the click is
// dropped.
TEST_F(KeyboardTest, DoubleClickCountsOnlyAtTheUnmovedPointer) {
    ASSERT_EQ(HostLoadInputScript("mouse 100 50"), 1);
    HostSleep(1);
    // Stores 100, 50 as the last position, against which the next read judges whether the pointer
    // moved.
    GetMousePosition(nullptr, nullptr);
    gDouble_click_pending = 1;
    gDouble_click_x = 100;
    gDouble_click_y = 50;
    EXPECT_EQ(GetMouseButtons(), 2);
    EXPECT_EQ(gDouble_click_pending, 0);
    // The pointer moved: the click is not taken.
    ASSERT_EQ(HostLoadInputScript("mouse 101 50"), 1);
    HostSleep(1);
    gDouble_click_pending = 1;
    EXPECT_EQ(GetMouseButtons(), 0);
    EXPECT_EQ(gDouble_click_pending, 1);
    // Unmoved now, but the click was elsewhere.
    EXPECT_EQ(GetMouseButtons(), 0);
    EXPECT_EQ(gDouble_click_pending, 0);
    gMouse_right_down = 1;
    EXPECT_EQ(GetMouseButtons(), 1);
    EXPECT_TRUE(AnyInputPressed());
    gMouse_right_down = 0;
    EXPECT_FALSE(AnyInputPressed());
}

// C goes up at 200 ms, but the wait sees this only when its table is over 500 ms old and is read
// again, hence the wide upper limit.
TEST_F(KeyboardTest, WaitForInputReleaseEndsAfterTheRelease) {
    ASSERT_EQ(HostLoadInputScript("key down C\nat 200 key up C\n"), 1);
    Frame(1);
    ASSERT_NE(GetKeyStamp(kCode_c), 0);
    uint32_t start = PDGetMilliseconds();
    WaitForInputRelease();
    uint32_t waited = PDGetMilliseconds() - start;
    EXPECT_GE(waited, 200u);
    EXPECT_LE(waited, 800u);  // seen by the next stale refresh
    EXPECT_EQ(GetKeyStamp(kCode_c), 0);
}

// Nothing is down at the start. A wait for release alone would return at once, well before the 900
// ms at which C goes up.
TEST_F(KeyboardTest, WaitForAnyInputAndReleaseWaitsForAPressFirst) {
    ASSERT_EQ(HostLoadInputScript("at 700 key down C\nat 900 key up C\n"), 1);
    uint32_t start = PDGetMilliseconds();
    WaitForAnyInputAndRelease();
    EXPECT_GE(PDGetMilliseconds() - start, 900u);
}

// Feeds the keyboard layer a typed sequence as the machine would see it.
std::vector<uint32_t> TypeAndCollect(const std::string& script, uint32_t until_ms) {
    std::vector<uint32_t> published;
    Hold({});
    EXPECT_EQ(HostLoadInputScript(script.c_str()), 1);
    uint32_t start = PDGetMilliseconds();
    while (PDGetMilliseconds() - start < until_ms) {
        PollKeys();
        uint32_t* pair = UpdateCheatCodeHash();
        // Two zeros mean that nothing was published. A published pair adds two entries, so a size
        // of 2 means exactly one hash.
        if (pair[0] != 0 || pair[1] != 0) {
            published.push_back(pair[0]);
            published.push_back(pair[1]);
        }
        // Steps of 40 ms are short enough for the 80 ms presses in the scripts to be seen by a
        // poll.
        HostSleep(40);
    }
    return published;
}

// Shifted by one so that key code 0 differs from 0, which stands for no key: A is fed as 22.
uint32_t KeyValue(int code) { return static_cast<uint32_t>(code) + 1; }

// The last key goes up at 480 ms, which leaves more than the needed second of silence within the
// 2000. An equal second result shows that the sum restarts after publishing, and the reversed
// sequence shows that order counts.
TEST_F(KeyboardTest, SameTypedSequenceGivesTheSameHashAfterAPause) {
    const std::string typed =
        "at 0 key down A\nat 80 key up A\nat 200 key down B\nat 280 key up B\nat 400 key down C\nat 480 key up C\n";
    std::vector<uint32_t> first = TypeAndCollect(typed, 2000);
    ASSERT_EQ(first.size(), 2u);
    tCheat_hash expected{};
    for (int code : {kCode_a, kCode_b, kCode_c}) {
        CheatHashFeed(&expected, KeyValue(code));
    }
    uint32_t pair[2];
    CheatHashPair(&expected, pair);
    EXPECT_EQ(first[0], pair[0]);
    EXPECT_EQ(first[1], pair[1]);
    std::vector<uint32_t> second = TypeAndCollect(typed, 2000);
    EXPECT_EQ(second, first);
    std::vector<uint32_t> other = TypeAndCollect(
        "at 0 key down C\nat 80 key up C\nat 200 key down B\nat 280 key up B\nat 400 key down A\nat 480 key up A\n",
        2000);
    ASSERT_EQ(other.size(), 2u);
    EXPECT_NE(other, first);
}

// A held for 600 ms is seen by many polls but fed once. The gap from 80 to 300 ms makes the second
// press a new key.
TEST_F(KeyboardTest, HeldKeyFeedsOnceAndARepeatedKeyTwice) {
    tCheat_hash once{};
    CheatHashFeed(&once, KeyValue(kCode_a));
    tCheat_hash twice = once;
    CheatHashFeed(&twice, KeyValue(kCode_a));
    uint32_t once_pair[2];
    uint32_t twice_pair[2];
    CheatHashPair(&once, once_pair);
    CheatHashPair(&twice, twice_pair);
    std::vector<uint32_t> held = TypeAndCollect("at 0 key down A\nat 600 key up A\n", 2000);
    EXPECT_EQ(held, (std::vector<uint32_t>{once_pair[0], once_pair[1]}));
    std::vector<uint32_t> again =
        TypeAndCollect("at 0 key down A\nat 80 key up A\nat 300 key down A\nat 380 key up A\n", 2000);
    EXPECT_EQ(again, (std::vector<uint32_t>{twice_pair[0], twice_pair[1]}));
}

TEST_F(KeyboardTest, HashIsPublishedOnlyAfterMoreThanASecondWithoutKeys) {
    // Set directly, without a poll, so that the test controls exactly when a key is present.
    gKey_press_code = KeyValue(kCode_a);
    HostSleep(10);
    uint32_t* pair = UpdateCheatCodeHash();
    EXPECT_EQ(pair[0] | pair[1], 0u);
    uint32_t fed = PDGetMilliseconds();
    gKey_press_code = 0;
    while (PDGetMilliseconds() - fed <= 1000) {
        pair = UpdateCheatCodeHash();
        ASSERT_EQ(pair[0] | pair[1], 0u) << PDGetMilliseconds() - fed;
        HostSleep(50);
    }
    // The first call past 1000 ms hands out the hash, and the call after it gives zeros again:
    // each hash is published once.
    pair = UpdateCheatCodeHash();
    EXPECT_NE(pair[0] | pair[1], 0u);
    pair = UpdateCheatCodeHash();
    EXPECT_EQ(pair[0] | pair[1], 0u);
}

TEST_F(KeyboardTest, SecondKeyOfAPairCountsWhenTheFirstWasTheLastSingleKey) {
    // Shift, then Shift with A: Shift and A are fed.
    gKey_press_code = KeyValue(kCode_left_shift);
    UpdateCheatCodeHash();
    // Two keys are packed as first * 256 + second, here 9 * 256 + 22 = 2326. The 9 was just fed as
    // a single key, so only the 22 is new.
    gKey_press_code = KeyValue(kCode_left_shift) * 256 + KeyValue(kCode_a);
    UpdateCheatCodeHash();
    gKey_press_code = 0;
    HostSleep(1100);
    uint32_t* pair = UpdateCheatCodeHash();
    tCheat_hash expected{};
    CheatHashFeed(&expected, KeyValue(kCode_left_shift));
    CheatHashFeed(&expected, KeyValue(kCode_a));
    uint32_t want[2];
    CheatHashPair(&expected, want);
    EXPECT_EQ(pair[0], want[0]);
    EXPECT_EQ(pair[1], want[1]);
    // Two keys at once from nothing restart the sum: nothing is published.
    gKey_press_code = KeyValue(kCode_a) * 256 + KeyValue(kCode_b);
    UpdateCheatCodeHash();
    gKey_press_code = 0;
    HostSleep(1100);
    pair = UpdateCheatCodeHash();
    EXPECT_EQ(pair[0] | pair[1], 0u);
}

}  // namespace
