/*
 * Drives the input layer through simulated devices and checks what it reports. A test holds named
 * keys or loads a mouse script, makes a read, then looks at the stamp array, the outputs or the
 * platform's global variables. The fixture resets the platform and starts the keyboard before each
 * test, so the tests share no key state. Stamps carry the meaning: an entry equal to the stamp
 * passed to the latest read marks a key that is down. Some tests make several reads in a row and
 * depend on what the earlier ones left behind.
 */
#include "platform/pd_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"

namespace {

// HoldOnlyKeys gets this list beside the names to hold, so a test that uses another key needs that
// key added here.
const char* const kKeys_used[] = {"LSHIFT", "RSHIFT", "LCTRL", "RCTRL", "LALT", "RALT", "J", "A", "B", "F1", "SPACE"};

// A failed ASSERT_TRUE returns from this helper only; the calling test records the failure and
// goes on.
void HoldKeys(std::initializer_list<const char*> names) {
    ASSERT_TRUE(HoldOnlyKeys({std::begin(kKeys_used), std::end(kKeys_used)}, names));
}

// The reset comes before PDInitKeyboard, which sets the device and the tables up afresh. TearDown
// lets go of the held keys before the platform ends, so that no key stays down into the next test.
class PdInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        PDInitKeyboard();
        std::memset(stamps_, 0, sizeof(stamps_));
    }
    void TearDown() override {
        HoldKeys({});
        EndPlatformTest();
    }
    // Indexed by key code; 0 means the key has not been stamped since the array was cleared.
    int32_t stamps_[kKey_count];
};

// Samples both ends of each key group. Codes 0, 2, 3 and 105 expect the combined value 255, while
// 62, 80, 107 and 150 expect no scan code.
TEST_F(PdInputTest, KeyTableHoldsScanCodesAndCharacters) {
    struct {
        int key;
        uint32_t scan;
        uint32_t plain;
        uint32_t shifted;
    } cases[] = {
        {0, 255, 0, 0},     {2, 255, 0, 0},     {3, 255, 0, 0},      {4, 58, 0, 0},      {7, 157, 0, 0},
        {10, 29, 0, 0},     {11, 11, '0', '0'}, {12, 2, '1', '1'},   {20, 10, '9', '9'}, {21, 30, 'a', 'A'},
        {30, 36, 'j', 'J'}, {46, 44, 'z', 'Z'}, {47, 41, 0, 0},      {48, 12, '-', '-'}, {50, 14, 127, 127},
        {51, 28, 13, 13},   {52, 156, 13, 13},  {53, 15, 9, 9},      {57, 40, 0, 0},     {58, 52, '.', '.'},
        {59, 51, ',', ','}, {62, 0, 0, 0},      {63, 1, 27, 27},     {72, 200, 0, 0},    {80, 0, 0, 0},
        {81, 82, 0, 0},     {90, 73, 0, 0},     {91, 59, 0, 0},      {100, 68, 0, 0},    {101, 87, 0, 0},
        {103, 183, 0, 0},   {105, 255, 0, 0},   {106, 57, ' ', ' '}, {107, 0, 0, 0},     {150, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gScan_codes[c.key], c.scan) << c.key;
        EXPECT_EQ(gKey_chars[c.key], c.plain) << c.key;
        EXPECT_EQ(gKey_shift_chars[c.key], c.shifted) << c.key;
    }
    EXPECT_EQ(gJoystick_key_threshold, 8000);
    EXPECT_EQ(gKeyboard_device, 1);
    EXPECT_EQ(gDirect_input, 1);
}

// Every key code: its scan code, character and shifted character; codes not
// listed have none of the three.
TEST_F(PdInputTest, KeyTableHoldsEveryKey) {
    struct tKey {
        int key;
        uint32_t scan;
        uint32_t plain;
        uint32_t shifted;
    };
    // Holds the keys that follow no regular run; the loops below append digits, letters and the
    // first ten function keys.
    std::vector<tKey> keys = {
        {0, 255, 0, 0},   {1, 255, 0, 0},    {2, 255, 0, 0},     {3, 255, 0, 0},      {4, 58, 0, 0},
        {5, 54, 0, 0},    {6, 184, 0, 0},    {7, 157, 0, 0},     {8, 42, 0, 0},       {9, 56, 0, 0},
        {10, 29, 0, 0},   {47, 41, 0, 0},    {48, 12, '-', '-'}, {49, 13, '=', '='},  {50, 14, 127, 127},
        {51, 28, 13, 13}, {52, 156, 13, 13}, {53, 15, 9, 9},     {54, 53, 0, 0},      {55, 43, 0, 0},
        {56, 39, 0, 0},   {57, 40, 0, 0},    {58, 52, '.', '.'}, {59, 51, ',', ','},  {60, 26, 0, 0},
        {61, 27, 0, 0},   {63, 1, 27, 27},   {64, 210, 0, 0},    {65, 211, 0, 0},     {66, 199, 0, 0},
        {67, 207, 0, 0},  {68, 201, 0, 0},   {69, 209, 0, 0},    {70, 203, 0, 0},     {71, 205, 0, 0},
        {72, 200, 0, 0},  {73, 208, 0, 0},   {74, 69, 0, 0},     {75, 181, 0, 0},     {76, 55, 0, 0},
        {77, 74, 0, 0},   {78, 78, 0, 0},    {79, 83, 0, 0},     {81, 82, 0, 0},      {82, 79, 0, 0},
        {83, 80, 0, 0},   {84, 81, 0, 0},    {85, 75, 0, 0},     {86, 76, 0, 0},      {87, 77, 0, 0},
        {88, 71, 0, 0},   {89, 72, 0, 0},    {90, 73, 0, 0},     {101, 87, 0, 0},     {102, 88, 0, 0},
        {103, 183, 0, 0}, {104, 70, 0, 0},   {105, 255, 0, 0},   {106, 57, ' ', ' '},
    };
    // Indexed by digit, not by scan order: digit 0 is key 11 with scan code 11, and digit 9 is key
    // 20 with scan code 10.
    const uint32_t digit_scans[10] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (int d = 0; d < 10; d++) {
        keys.push_back({11 + d, digit_scans[d], static_cast<uint32_t>('0' + d), static_cast<uint32_t>('0' + d)});
    }
    // In alphabetical order, so index 9 is j: key 21 + 9 = 30, scan code 36.
    const uint32_t letter_scans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    for (int l = 0; l < 26; l++) {
        keys.push_back({21 + l, letter_scans[l], static_cast<uint32_t>('a' + l), static_cast<uint32_t>('A' + l)});
    }
    // F1 to F10 are keys 91 to 100 with scan codes 59 to 68. Keys 101 and 102 break the run (87
    // and 88) and stand in the list above.
    for (int f = 0; f < 10; f++) {
        keys.push_back({91 + f, static_cast<uint32_t>(59 + f), 0, 0});
    }
    // Starts at zero so that an unlisted code, such as 62, is checked for having no scan code and
    // no characters.
    tKey expected[kKey_count] = {};
    for (int key = 0; key < kKey_count; key++) {
        expected[key].key = key;
    }
    for (const tKey& k : keys) {
        // A repeated key shows as an entry already filled. This works because the listed keys all
        // have a nonzero scan code.
        ASSERT_EQ(expected[k.key].scan, 0u) << "listed twice: " << k.key;
        expected[k.key] = k;
    }
    for (const tKey& k : expected) {
        EXPECT_EQ(gScan_codes[k.key], k.scan) << k.key;
        EXPECT_EQ(gKey_chars[k.key], k.plain) << k.key;
        EXPECT_EQ(gKey_shift_chars[k.key], k.shifted) << k.key;
    }
}

// Shift is read through the keyboard layer: what its last poll saw.
TEST_F(PdInputTest, ShiftWithJTypesCapitalJ) {
    ResetKeyboardForTests();
    HoldKeys({"J"});
    PollKeys();
    EXPECT_EQ(PDKeyTypedChar(30), static_cast<uint32_t>('j'));
    HoldKeys({"LSHIFT", "J"});
    // Shift is already held here, but the typed character follows the last poll, which saw J
    // alone.
    EXPECT_EQ(PDKeyTypedChar(30), static_cast<uint32_t>('j'));  // not polled yet
    ResetKeyStamps();
    PollKeys();
    EXPECT_EQ(PDKeyTypedChar(30), static_cast<uint32_t>('J'));
    HoldKeys({"RSHIFT"});
    ResetKeyStamps();
    PollKeys();
    EXPECT_EQ(PDKeyTypedChar(21), static_cast<uint32_t>('A'));
    EXPECT_EQ(PDKeyTypedChar(106), static_cast<uint32_t>(' '));
    // Codes just outside 0..150 must give 0 instead of reading past the tables.
    EXPECT_EQ(PDKeyTypedChar(-1), 0u);
    EXPECT_EQ(PDKeyTypedChar(kKey_count), 0u);
}

// Left Control stamps keys 2, 3 and 10, right Control keys 2, 3 and 7; the opposite side's entry
// has to stay 0.
TEST_F(PdInputTest, EitherControlSetsBothCodesAndItsSide) {
    struct {
        const char* key;
        int side;
        int other_side;
    } cases[] = {{"LCTRL", 10, 7}, {"RCTRL", 7, 10}};
    for (const auto& c : cases) {
        HoldKeys({c.key});
        std::memset(stamps_, 0, sizeof(stamps_));
        PDReadKeyboard(stamps_, 9);
        EXPECT_EQ(stamps_[2], 9) << c.key;
        EXPECT_EQ(stamps_[3], 9) << c.key;
        EXPECT_EQ(stamps_[c.side], 9) << c.key;
        EXPECT_EQ(stamps_[c.other_side], 0) << c.key;
        EXPECT_EQ(stamps_[0], 0) << c.key;
    }
    HoldKeys({"RALT", "LSHIFT"});
    // The array is not cleared before this read, so entry 2 still has the 9 from the right Control
    // pass.
    PDReadKeyboard(stamps_, 10);
    EXPECT_EQ(stamps_[1], 10);
    EXPECT_EQ(stamps_[6], 10);
    EXPECT_EQ(stamps_[0], 10);
    EXPECT_EQ(stamps_[8], 10);
    EXPECT_EQ(stamps_[2], 9);  // up, but not holding this read's stamp
}

// A key that is up is cleared only if its entry equals the current stamp. Entry 21 keeps 3 through
// the read with stamp 4, while entry 22, preset to 4, would look down and is set to 0.
TEST_F(PdInputTest, UpKeysLoseOnlyTheCurrentStamp) {
    HoldKeys({"A"});
    PDReadKeyboard(stamps_, 3);
    EXPECT_EQ(stamps_[21], 3);
    HoldKeys({});
    PDReadKeyboard(stamps_, 4);
    EXPECT_EQ(stamps_[21], 3);
    stamps_[22] = 4;
    PDReadKeyboard(stamps_, 4);
    EXPECT_EQ(stamps_[22], 0);
}

// The keys are named out of order on purpose: the code takes 8, 21, 22, giving 9, then 9 x 256 +
// 22 = 2326, then 2326 x 256 + 23 = 595479. Key 0, also down through Shift, adds nothing.
TEST_F(PdInputTest, PressCodeTakesOrdinaryKeysInOrder) {
    HoldKeys({"B", "A", "LSHIFT"});
    PDReadKeyboard(stamps_, 1);
    uint32_t expected = PDKeyPressCodeStep(PDKeyPressCodeStep(PDKeyPressCodeStep(0, 8), 21), 22);
    EXPECT_EQ(gKey_press_code, expected);
    HoldKeys({});
    PDReadKeyboard(stamps_, 2);
    EXPECT_EQ(gKey_press_code, 0u);
}

// Unlike an ordinary read, a background read wipes old stamps too: the 7 in entry 40 must go.
TEST_F(PdInputTest, BackgroundReadGivesNoKeysAndLeavesTheDevice) {
    HoldKeys({"A", "F1"});
    stamps_[40] = 7;
    gApp_state = 1;
    PDReadKeyboard(stamps_, 5);
    for (int key = 0; key < kKey_count; key++) {
        ASSERT_EQ(stamps_[key], 0) << key;
    }
    EXPECT_EQ(PDKeyboardAcquired(), 1);
    EXPECT_EQ(gKeyboard_device, 1);
}

TEST_F(PdInputTest, NoKeysForASecondAfterActivation) {
    PDInitTimers();
    // Moves the clock off 0, because an activation time of 0 means that no waiting period is
    // running.
    HostSleep(5);
    gActivation_time = PDGetMilliseconds();
    ASSERT_NE(gActivation_time, 0u);
    HoldKeys({"SPACE"});
    PDReadKeyboard(stamps_, 1);
    EXPECT_EQ(stamps_[106], 0);
    // 990 ms after activation the key is still ignored; 20 ms more makes 1010, past the second,
    // and that read also resets the activation time to 0.
    HostSleep(990);
    PDReadKeyboard(stamps_, 2);
    EXPECT_EQ(stamps_[106], 0);
    HostSleep(20);
    PDReadKeyboard(stamps_, 3);
    EXPECT_EQ(stamps_[106], 3);
    EXPECT_EQ(gActivation_time, 0u);
}

// Unacquiring can be undone by the next read, releasing cannot: after PDReleaseKeyboard the held A
// is not reported, and even its older stamp 6 is cleared by a read with stamp 7.
TEST_F(PdInputTest, UnacquiredDeviceIsAcquiredAgainOnRead) {
    HoldKeys({"A"});
    PDUnacquireKeyboard();
    PDReadKeyboard(stamps_, 6);
    EXPECT_EQ(stamps_[21], 6);
    EXPECT_EQ(PDKeyboardAcquired(), 1);
    PDReleaseKeyboard();
    stamps_[21] = 6;
    PDReadKeyboard(stamps_, 7);
    EXPECT_EQ(stamps_[21], 0);
}

// Scaling needs both gScaled_mouse and the 3DFX_WIN renderer. Then x becomes x * 640 / width and y
// becomes y * 480 / height, rounded down: 512 of 1024 gives 320, and 1919 of 1920 gives 639. A
// zero screen size leaves the position unscaled.
TEST_F(PdInputTest, MousePositionInGameCoordinates) {
    ASSERT_EQ(HostCreateWindow(kMain_window_class, "t", 4, 4), 1);
    gMain_window = 1;
    struct {
        int scaled;
        const char* renderer;
        int width, height, x, y;
        int expected_x, expected_y;
    } cases[] = {
        {1, "3DFX_WIN", 1024, 768, 512, 384, 320, 240},    {0, "3DFX_WIN", 1024, 768, 512, 384, 512, 384},
        {1, "D3D", 1024, 768, 512, 384, 512, 384},         {1, "3DFX_WIN", 640, 480, 639, 479, 639, 479},
        {1, "3DFX_WIN", 1920, 1080, 1919, 1079, 639, 479}, {1, "3DFX_WIN", 0, 0, 100, 50, 100, 50},
    };
    for (const auto& c : cases) {
        gScaled_mouse = c.scaled;
        gRenderer_name = c.renderer;
        gScreen_width = c.width;
        gScreen_height = c.height;
        std::string script = "mouse " + std::to_string(c.x) + " " + std::to_string(c.y);
        ASSERT_EQ(HostLoadInputScript(script.c_str()), 1);
        int x = -1;
        int y = -1;
        PDReadMousePosition(&x, &y);
        EXPECT_EQ(x, c.expected_x) << c.width << " " << c.scaled << " " << c.renderer;
        EXPECT_EQ(y, c.expected_y) << c.width << " " << c.scaled << " " << c.renderer;
        EXPECT_EQ(gLast_cursor_x, c.expected_x);
    }
    // In the background the last position stands.
    gApp_state = 1;
    // The script moves the mouse to 5, 5, yet 100, 50 is expected: the result of the last table
    // row, which therefore has to stay last.
    ASSERT_EQ(HostLoadInputScript("mouse 5 5"), 1);
    int x = -1;
    int y = -1;
    PDReadMousePosition(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    PDReadMousePosition(nullptr, nullptr);
}

TEST_F(PdInputTest, DoubleClickIsTakenOnce) {
    ASSERT_EQ(HostCreateWindow(kMain_window_class, "t", 4, 4), 1);
    gMain_window = 1;
    gScreen_width = 1024;
    gScreen_height = 768;
    ASSERT_EQ(HostLoadInputScript("mouse 512 384"), 1);
    int x = 0;
    int y = 0;
    EXPECT_EQ(PDTakeDoubleClick(&x, &y), 0);
    // Both message arguments are 0, so the 320, 240 expected below comes from the cursor position,
    // converted to game coordinates.
    PDWindowProc(gMain_window, kPD_msg_left_double, 0, 0);
    EXPECT_EQ(PDTakeDoubleClick(&x, &y), 1);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    // Taking the double click clears it, so a second request finds none.
    EXPECT_EQ(PDTakeDoubleClick(&x, &y), 0);
    // In the background the double click takes the last position read.
    gApp_state = 1;
    gLast_cursor_x = 11;
    gLast_cursor_y = 22;
    PDWindowProc(gMain_window, kPD_msg_right_double, 0, 0);
    EXPECT_EQ(PDTakeDoubleClick(&x, &y), 1);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 22);
}

// An absent axis answers -1 and an absent button 0, so a caller can tell a missing axis from a
// position of 0.
TEST_F(PdInputTest, SystemJoysticksAnswerNone) {
    PDJoystickRead();
    EXPECT_EQ(PDReadJoystickX(), -1);
    EXPECT_EQ(PDReadJoystickY(), -1);
    EXPECT_EQ(PDReadJoystickAxis3(), -1);
    EXPECT_EQ(PDReadJoystick2Y(), -1);
    int (*const buttons[])() = {PDReadJoystickButton1, PDReadJoystickButton2, PDReadJoystickButton3,
                                PDReadJoystickButton4, PDReadJoystickButton5, PDReadJoystickButton6,
                                PDReadJoystickButton7, PDReadJoystickButton8};
    for (auto button : buttons) {
        EXPECT_EQ(button(), 0);
    }
}

}  // namespace
