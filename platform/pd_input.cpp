// The platform's input devices.
#include "platform/pd_input.h"

#include <cstring>

#include "host/host.h"
#include "platform/errors.h"
#include "platform/joystick_config.h"
#include "platform/joysticks.h"
#include "platform/keyboard.h"
#include "platform/pd_services.h"
#include "platform/win32_main.h"

// Turns the host's keyboard, mouse and joystick state into the game's key codes, key stamps and
// cursor positions. PDInitKeyboard fills the key tables and marks the device present, after which
// PDReadKeyboard can translate scan codes through gScan_codes and stamp the keys found down. Short
// taps are remembered between reads, so their state lives as long as the keyboard does and is
// dropped on release or when the application is not in state 2. Mouse calls read globals kept
// elsewhere, and several joystick calls return fixed answers.
uint32_t gKey_chars[kKey_count];
uint32_t gKey_shift_chars[kKey_count];
uint32_t gScan_codes[kKey_count];
uint32_t gKey_press_code = 0;
int gKeyboard_device = 0;
int gDirect_input = 0;
int gJoystick_key_threshold = 0;

namespace {

// Means something only together with gKeyboard_device: a read needs both, and releasing the
// keyboard clears both.
int gKeyboard_acquired = 0;

// A key tapped (pressed and let go before a read saw it held) stays down for
// the rest of the frame that saw it and the next one, so that every read of
// those frames finds it; a read more than the stale period after the tap
// (no frames shown meanwhile) ends it.
struct tKey_tap {
    int held;
    int frame;
    uint32_t time;
};
// Indexed by scan code, not by key code.
tKey_tap gKey_taps[256];

void ForgetKeyTaps() { std::memset(gKey_taps, 0, sizeof(gKey_taps)); }

// Takes the state just read and adds the held taps to it. A tap reported in frame 10 is recorded
// then; later reads in frames 10 and 11 find the key down, and one in frame 12 ends the hold.
void HoldKeyTaps(unsigned char state[256]) {
    unsigned char taps[256];
    HostLastKeyboardTaps(taps);
    int frame = HostFramesPresented();
    // The clock is read only while there are taps.
    uint32_t now = 0;
    bool now_read = false;
    for (int scan = 0; scan < 256; scan++) {
        tKey_tap& tap = gKey_taps[scan];
        if (!taps[scan] && !tap.held) {
            continue;
        }
        if (!now_read) {
            now = PDGetMilliseconds();
            now_read = true;
        }
        if (taps[scan]) {
            tap = tKey_tap{1, frame, now};
            continue;
        }
        // Unsigned subtraction keeps the elapsed time right when the millisecond clock wraps past
        // zero.
        bool fresh = frame - tap.frame <= 1 && now - tap.time <= static_cast<uint32_t>(kKey_stale_period);
        // A key found really down no longer needs the hold, and dropping it lets the real release
        // show at once.
        if ((state[scan] & 0x80) || !fresh) {
            tap.held = 0;
        } else {
            state[scan] = 0x80;
        }
    }
}

// The kKey values are key codes and the kScan values are scan codes, so the two groups index
// different arrays. The right Alt and Control codes are the left ones plus 128: 56 + 128 = 184 and
// 29 + 128 = 157.
enum {
    kKey_shift = 0,
    kKey_alt = 1,
    kKey_control = 2,
    kKey_control_2 = 3,
    kScan_left_shift = 42,
    kScan_right_shift = 54,
    kScan_left_alt = 56,
    kScan_right_alt = 184,
    kScan_left_control = 29,
    kScan_right_control = 157
};

// One row of the key tables. A character of 0 means the key types nothing, as for the arrow keys.
struct tKey_entry {
    int key_code;
    uint32_t scan_code;
    uint32_t character;
    uint32_t shift_character;
};

// Keys other than the digits and letters (which are filled in a loop).
const tKey_entry kKey_entries[] = {
    {0, kScan_code_combined, 0, 0},
    {1, kScan_code_combined, 0, 0},
    {2, kScan_code_combined, 0, 0},
    {3, kScan_code_combined, 0, 0},
    {4, 58, 0, 0},
    {5, 54, 0, 0},
    {6, 184, 0, 0},
    {7, 157, 0, 0},
    {8, 42, 0, 0},
    {9, 56, 0, 0},
    {10, 29, 0, 0},
    {47, 41, 0, 0},
    {48, 12, '-', '-'},
    {49, 13, '=', '='},
    {50, 14, 127, 127},
    {51, 28, 13, 13},
    {52, 156, 13, 13},
    {53, 15, 9, 9},
    {54, 53, 0, 0},
    {55, 43, 0, 0},
    {56, 39, 0, 0},
    {57, 40, 0, 0},
    {58, 52, '.', '.'},
    {59, 51, ',', ','},
    {60, 26, 0, 0},
    {61, 27, 0, 0},
    {63, 1, 27, 27},
    {64, 210, 0, 0},
    {65, 211, 0, 0},
    {66, 199, 0, 0},
    {67, 207, 0, 0},
    {68, 201, 0, 0},
    {69, 209, 0, 0},
    {70, 203, 0, 0},
    {71, 205, 0, 0},
    {72, 200, 0, 0},
    {73, 208, 0, 0},
    {74, 69, 0, 0},
    {75, 181, 0, 0},
    {76, 55, 0, 0},
    {77, 74, 0, 0},
    {78, 78, 0, 0},
    {79, 83, 0, 0},
    {81, 82, 0, 0},
    {82, 79, 0, 0},
    {83, 80, 0, 0},
    {84, 81, 0, 0},
    {85, 75, 0, 0},
    {86, 76, 0, 0},
    {87, 77, 0, 0},
    {88, 71, 0, 0},
    {89, 72, 0, 0},
    {90, 73, 0, 0},
    {101, 87, 0, 0},
    {102, 88, 0, 0},
    {103, 183, 0, 0},
    {104, 70, 0, 0},
    {105, kScan_code_combined, 0, 0},
    {106, 57, ' ', ' '},
};

// Scan codes of the letters A..Z and the digits 0..9.
const uint8_t kLetter_scan_codes[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};
// Indexed by the digit's value, so 0 comes first with 11, although its key lies after 9 on the
// keyboard.
const uint8_t kDigit_scan_codes[10] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};

void ClearStamps(int32_t* key_stamps) { std::memset(key_stamps, 0, sizeof(int32_t) * kKey_count); }

// The high bit of a state byte means down. The mask keeps the index inside the 256 bytes.
int ScanDown(const unsigned char* state, uint32_t scan_code) { return (state[scan_code & 0xFF] & 0x80) != 0; }

}  // namespace

// One byte per key, so that the typed-key hash can tell two keys apart.
uint32_t PDKeyPressCodeStep(uint32_t code, int key_code) { return code * 256u + static_cast<uint32_t>(key_code) + 1u; }

// Digits take key codes 11 to 20, letters 21 to 46 and the first ten function keys 91 to 100;
// kKey_entries supplies others. Codes in no table, such as 62 and 80, stay 0. Shift changes
// letters only: digits give the same character either way.
void PDInitKeyTables() {
    std::memset(gKey_chars, 0, sizeof(gKey_chars));
    std::memset(gKey_shift_chars, 0, sizeof(gKey_shift_chars));
    std::memset(gScan_codes, 0, sizeof(gScan_codes));
    for (int digit = 0; digit < 10; digit++) {
        gScan_codes[11 + digit] = kDigit_scan_codes[digit];
        gKey_chars[11 + digit] = '0' + digit;
        gKey_shift_chars[11 + digit] = '0' + digit;
    }
    for (int letter = 0; letter < 26; letter++) {
        gScan_codes[21 + letter] = kLetter_scan_codes[letter];
        gKey_chars[21 + letter] = 'a' + letter;
        gKey_shift_chars[21 + letter] = 'A' + letter;
    }
    // Scan codes 59 to 68 run on without a gap. The next two function keys have 87 and 88, so they
    // are listed in kKey_entries instead.
    for (int function = 0; function < 10; function++) {
        gScan_codes[91 + function] = 59 + function;
    }
    for (const tKey_entry& entry : kKey_entries) {
        gScan_codes[entry.key_code] = entry.scan_code;
        gKey_chars[entry.key_code] = entry.character;
        gKey_shift_chars[entry.key_code] = entry.shift_character;
    }
}

void PDAcquireKeyboard() {
    if (gKeyboard_device) {
        gKeyboard_acquired = 1;
    }
}

void PDUnacquireKeyboard() { gKeyboard_acquired = 0; }

// After this, reads clear the stamps until PDInitKeyboard runs again, because PDAcquireKeyboard
// does nothing without a device.
void PDReleaseKeyboard() {
    PDUnacquireKeyboard();
    ForgetKeyTaps();
    gKeyboard_device = 0;
    gDirect_input = 0;
}

int PDKeyboardAcquired() { return gKeyboard_acquired; }

void PDInitKeyboard() {
    gFront_screen = nullptr;
    gBack_screen = nullptr;
    HostShowCursor(0);
    PDInitKeyTables();
    // The machine's keyboard state serves as the input object and device.
    gDirect_input = 1;
    // Must be set before PDAcquireKeyboard, which ignores the call while there is no device.
    gKeyboard_device = 1;
    PDAcquireKeyboard();
    if (StartJoysticks()) {
        CreateDefaultJoystickConfigs();
        LoadJoystickConfig();
    }
    gJoystick_key_threshold = 8000;
}

// key_stamps must hold kKey_count entries. A key counts as down when its entry equals the current
// stamp, so a released key may keep an older one: held at stamp 7 and up at stamp 8, it stays 7.
// Returns that could not read the keys clear all stamps.
void PDReadKeyboard(int32_t* key_stamps, int32_t stamp) {
    if (key_stamps == nullptr) {
        return;
    }
    gKey_press_code = 0;
    // Messages are handled first, so the tests below see any change of gApp_state or
    // gActivation_time they bring.
    PDServiceMessages();
    if (gApp_state != 2) {
        ClearStamps(key_stamps);
        ForgetKeyTaps();
        return;
    }
    // Keys are ignored for the first second after activation: 999 ms still clears the stamps, 1000
    // ms ends the wait. Zero stands for no wait pending.
    if (gActivation_time != 0) {
        if (PDGetMilliseconds() - gActivation_time < 1000) {
            ClearStamps(key_stamps);
            return;
        }
        gActivation_time = 0;
    }
    unsigned char state[256];
    int read = gKeyboard_device && gKeyboard_acquired && HostReadKeyboardState(state);
    // A failed read is tried once more after acquiring, so PDUnacquireKeyboard lasts only until
    // the next read that gets this far.
    if (!read) {
        PDAcquireKeyboard();
        read = gKeyboard_device && gKeyboard_acquired && HostReadKeyboardState(state);
        if (!read) {
            DebugPrintf("Zeroing pKeys");
            ClearStamps(key_stamps);
            return;
        }
    }
    HoldKeyTaps(state);
    for (int key = 0; key < kKey_count; key++) {
        uint32_t scan_code = gScan_codes[key];
        if (scan_code == kScan_code_none) {
            continue;
        }
        int down;
        if (scan_code == kScan_code_combined) {
            // Only key codes 0 to 3 have a combined meaning. Key 105 carries the same mark and is
            // skipped with its stamp untouched.
            if (key > kKey_control_2) {
                continue;
            }
            if (key == kKey_shift) {
                down = ScanDown(state, kScan_left_shift) || ScanDown(state, kScan_right_shift);
            } else if (key == kKey_alt) {
                down = ScanDown(state, kScan_left_alt) || ScanDown(state, kScan_right_alt);
            } else {
                down = ScanDown(state, kScan_left_control) || ScanDown(state, kScan_right_control);
            }
        } else {
            down = ScanDown(state, scan_code);
            // Combined keys stay out of the press code, since each side also has its own key code:
            // left Shift stamps keys 0 and 8 but adds only 8. Keys join in key code order, not in
            // the order pressed: 21 and 22 give 22 * 256 + 23 = 5655. With more than four down,
            // the earliest are shifted out.
            if (down) {
                gKey_press_code = PDKeyPressCodeStep(gKey_press_code, key);
            }
        }
        if (down) {
            // Example: with stamp 7, a key down gets 7; a second read at stamp 7 with the key up
            // sets it to 0, so it no longer looks down.
            key_stamps[key] = stamp;
        } else if (key_stamps[key] == stamp) {
            key_stamps[key] = 0;
        }
    }
}

// Codes outside the tables give 0, as do keys that type nothing. Key 21 gives 'a', or 'A' with
// Shift.
uint32_t PDKeyTypedChar(int key_code) {
    if (key_code < 0 || key_code >= kKey_count) {
        return 0;
    }
    // Shift as the keyboard layer reads it: KeyIsDown's answer for key 0,
    // without its forgetting the key tracked for repeat (which would make a
    // held shifted letter type again on every menu step).
    RefreshKeysIfStale();
    return GetKeyStamp(kKey_shift) != 0 ? gKey_shift_chars[key_code] : gKey_chars[key_code];
}

// Scaled mode maps the screen position to a 640 x 480 view: 0.0015625 is 1 / 640 and the other
// factor 1 / 480. On a screen 1280 wide the divisor is 2, so x 601 becomes 300, the fraction being
// dropped. The size tests keep the divisors above zero. Both pointers must be valid.
void PDConvertCursorPosition(int* x, int* y) {
    int cursor_x = 0;
    int cursor_y = 0;
    if (gScaled_mouse && std::strcmp(gRenderer_name, "D3D") != 0 && gScreen_width > 0 && gScreen_height > 0) {
        HostGetCursorPos(&cursor_x, &cursor_y);
        cursor_x = static_cast<int>(cursor_x / (gScreen_width * 0.0015625));
        cursor_y = static_cast<int>(cursor_y / (gScreen_height * 0.0020833333333333333));
    } else {
        HostGetClientCursorPos(&cursor_x, &cursor_y);
    }
    *x = cursor_x;
    *y = cursor_y;
}

// Outside state 2 the cursor is not read, and callers get the last position seen.
void PDReadMousePosition(int* x, int* y) {
    if (gApp_state == 2) {
        PDConvertCursorPosition(&gLast_cursor_x, &gLast_cursor_y);
    }
    if (x != nullptr) {
        *x = gLast_cursor_x;
    }
    if (y != nullptr) {
        *y = gLast_cursor_y;
    }
}

// A click pressed and released between two reads is still reported through gMouse_presses, bit 1
// for left and bit 2 for right.
void PDReadMouseButtons(int* left, int* right) {
    // A press whose button is still down is seen through its state.
    gMouse_presses &= ~((gMouse_left_down ? 1 : 0) | (gMouse_right_down ? 2 : 0));
    if (left != nullptr) {
        *left = gMouse_left_down || (gMouse_presses & 1) != 0;
    }
    if (right != nullptr) {
        *right = gMouse_right_down || (gMouse_presses & 2) != 0;
    }
    // Records which quick presses have been returned. Their bits in gMouse_presses stay set here,
    // so another read can report them again.
    gMouse_presses_reported |= gMouse_presses;
}

// Hands out a pending double click once: the flag is cleared even when x and y are null. With none
// pending, x and y are left untouched.
int PDTakeDoubleClick(int* x, int* y) {
    if (!gDouble_click_pending) {
        return 0;
    }
    gDouble_click_pending = 0;
    if (x != nullptr) {
        *x = gDouble_click_x;
    }
    if (y != nullptr) {
        *y = gDouble_click_y;
    }
    return 1;
}

// No joystick is read through the system's joystick service here.
void PDJoystickRead() {}
// The selected joystick's axes (-1 when none is selected).
int PDReadJoystickX() { return ReadJoystickAxisX(); }
int PDReadJoystickY() { return ReadJoystickAxisY(); }
// The same -1 that the axis reads above give when no joystick is selected.
int PDReadJoystickAxis3() { return -1; }
int PDReadJoystick2Y() { return -1; }
// Buttons read through these calls are never down, whichever joystick is selected.
int PDReadJoystickButton1() { return 0; }
int PDReadJoystickButton2() { return 0; }
int PDReadJoystickButton3() { return 0; }
int PDReadJoystickButton4() { return 0; }
int PDReadJoystickButton5() { return 0; }
int PDReadJoystickButton6() { return 0; }
int PDReadJoystickButton7() { return 0; }
int PDReadJoystickButton8() { return 0; }
