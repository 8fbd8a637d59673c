// The keyboard layer.
#include "platform/keyboard.h"

#include <cstring>

#include "platform/game_clock.h"
#include "platform/joysticks.h"
#include "platform/pd_services.h"
#include "platform/screen_modes.h"

// Key code for each action. The values may be out of range, which is why ActionStamp checks them
// before using them as an index.
int32_t gKey_mapping[kKey_action_count];

// One entry per key code: 0 is up, anything else is down. Most writes use the poll's stamp, but
// ApplyJoystickButtons writes a plain 1.
tKey_state gKey_stamps;
int32_t gKey_poll_stamp = 0;
int32_t gRepeat_modifiers = 0;
uint32_t gLast_key_poll_time = 0;
// Two entries per axis: 2 * axis for the low side and 2 * axis + 1 for the high side. A poll fills
// the side the axis is on and leaves the other at -1.
int32_t gJoystick_axis_values[kJoystick_axis_value_count] = {-1, -1, -1, -1, -1, -1, -1, -1};
// Holds the key being repeated, or its negated code once a change of modifier has muted it.
int32_t gRepeat_key = kKey_repeat_none;
uint32_t gRepeat_time = 0;
int32_t gKey_repeat_mode = 0;
int32_t gLast_mouse_x = -1;
int32_t gLast_mouse_y = -1;
const int gContinue_keys[3] = {51, 52, 106};

namespace {

enum {
    kFirst_plain_button_2 = 139,
    kQuit_prefix_action = 7,
    kAxis_low_quarter = 0x4000,
    kAxis_centre = 0x8000,
    kAxis_high_quarter = 0xC000
};

// The value each axis read at the previous poll (-1 absent).
int gPrevious_axis_values[kJoystick_axis_count] = {-1, -1, -1, -1};

struct tCheat_hash_state {
    tCheat_hash hash;
    uint32_t previous_key;
    uint32_t last_single_key;
    uint32_t last_fed_time;
    uint32_t published[2];
};
tCheat_hash_state gCheat_hash_state;

int ValidCode(int code) { return code >= 0 && code < kKey_count; }

void ClearAxisValues() {
    for (int32_t& value : gJoystick_axis_values) {
        value = -1;
    }
}

void ClearKeyRange(int first, int last) {
    for (int code = first; code <= last; code++) {
        gKey_stamps[code] = 0;
    }
}

// The keyboard, the plain joysticks' buttons and every axis under stamp.
void ReadInputDevices(int32_t stamp) {
    PDReadKeyboard(gKey_stamps, stamp);
    // Also clears the axis codes, so an axis key is down only for the poll in which the axis
    // crossed its threshold.
    ClearKeyRange(kKey_first_joystick_button, kKey_count - 1);
    PDJoystickRead();
    ClearAxisValues();
    ClearKeyRange(kKey_first_joystick_button, kKey_last_pressable);
    int (*const buttons[8])() = {PDReadJoystickButton1, PDReadJoystickButton2, PDReadJoystickButton3,
                                 PDReadJoystickButton4, PDReadJoystickButton5, PDReadJoystickButton6,
                                 PDReadJoystickButton7, PDReadJoystickButton8};
    // The eight buttons fall into two runs of codes: 1 to 4 from kKey_first_joystick_button, 5 to
    // 8 from 139.
    for (int i = 0; i < 4; i++) {
        if (buttons[i]()) {
            gKey_stamps[kKey_first_joystick_button + i] = stamp;
        }
        if (buttons[4 + i]()) {
            gKey_stamps[kFirst_plain_button_2 + i] = stamp;
        }
    }
    int (*const axes[kJoystick_axis_count])() = {PDReadJoystickX, PDReadJoystickY, PDReadJoystickAxis3,
                                                 PDReadJoystick2Y};
    for (int axis = 0; axis < kJoystick_axis_count; axis++) {
        UpdateJoystickAxisKeys(axis, axes[axis](), stamp);
    }
    // Comes after the clearing and the plain buttons, so on codes 107 to 138 its 0 or 1 is what
    // stays.
    ApplyJoystickButtons(gKey_stamps);
    gLast_key_poll_time = PDGetMilliseconds();
}

int AnyModifierDown() {
    for (int code = 0; code <= kKey_last_modifier; code++) {
        if (gKey_stamps[code] != 0) {
            return 1;
        }
    }
    return 0;
}

void ForgetRepeatKey() {
    gRepeat_key = kKey_repeat_none;
    gRepeat_time = 0;
}

// The highest stamped code of 142..0 other than Caps Lock; -1 when none.
int HighestStampedCode() {
    // Searching downwards finds an ordinary key before a modifier held with it, because modifiers
    // have the lowest codes.
    for (int code = kKey_last_pressable; code >= 0; code--) {
        if (code != kKey_caps_lock && gKey_stamps[code] != 0) {
            return code;
        }
    }
    return -1;
}

// The stamp of an action's key; an action or key code outside the tables
// (a damaged key map) is never down.
int32_t ActionStamp(int action) {
    if (action == kAction_always_down) {
        return 1;
    }
    if (action == kAction_any_continue) {
        // Gives 1 rather than the key's stamp, so the result says only that one of the keys is
        // down.
        for (int code : gContinue_keys) {
            if (gKey_stamps[code] != 0) {
                return 1;
            }
        }
        return 0;
    }
    if (action < 0 || action >= kKey_action_count || !ValidCode(gKey_mapping[action])) {
        return 0;
    }
    return gKey_stamps[gKey_mapping[action]];
}

// bits must be 1 to 31; with 0 the right shift would be by 32, which is undefined.
uint32_t RotateLeft(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

}  // namespace

void UpdateJoystickAxisKeys(int axis, int value, int32_t stamp) {
    if (axis < 0 || axis >= kJoystick_axis_count) {
        return;
    }
    int previous = gPrevious_axis_values[axis];
    int low_code = kKey_first_axis_extreme + 2 * axis;
    if (value != -1) {
        if (value < kAxis_centre) {
            // The distance from the centre is doubled: 0x3000 gives (0x8000 - 0x3000) * 2 =
            // 0xA000, and 0 gives 0x10000. A device resting at 0x7FFF counts as the low side with
            // a value of 2.
            gJoystick_axis_values[2 * axis] = (kAxis_centre - value) * 2;
            // Stamps only on the crossing: moving from 0x5000 to 0x3000 presses the key, and
            // staying at 0x3000 does not press it again.
            if (value < kAxis_low_quarter && previous >= kAxis_low_quarter) {
                gKey_stamps[low_code] = stamp;
            }
        } else {
            gJoystick_axis_values[2 * axis + 1] = 2 * value - 0x10000;
            if (value > kAxis_high_quarter && previous <= kAxis_high_quarter) {
                gKey_stamps[low_code + 1] = stamp;
            }
        }
    }
    // Stored for an absent axis too, so the next poll compares with -1 and not with an old
    // position.
    gPrevious_axis_values[axis] = value;
}

void PollKeys() {
    // Counting up gives keys seen in later polls higher stamps, until the counter is reset or
    // RefreshKeysIfStale sets it back to 1.
    gKey_poll_stamp++;
    ReadInputDevices(gKey_poll_stamp);
}

void ResetKeyStamps() {
    for (int code = 0; code < kKey_count; code++) {
        // Only stamps above the counter are cleared: with the counter at 5, a stamp of 6 goes and
        // one of 5 stays.
        if (gKey_stamps[code] > gKey_poll_stamp) {
            gKey_stamps[code] = 0;
            if (code >= kKey_first_axis_extreme) {
                gJoystick_axis_values[code - kKey_first_axis_extreme] = -1;
            }
        }
    }
    gKey_poll_stamp = 0;
}

void RefreshKeysIfStale() {
    // The unsigned difference stays right when the millisecond counter wraps past zero.
    if (PDGetMilliseconds() - gLast_key_poll_time <= kKey_stale_period) {
        return;
    }
    ClearAllKeys();
    gKey_poll_stamp = 1;
    ReadInputDevices(gKey_poll_stamp);
}

int ClearAllKeys() {
    std::memset(gKey_stamps, 0, sizeof(gKey_stamps));
    ClearAxisValues();
    return -1;
}

int32_t GetKeyStamp(int code) { return ValidCode(code) ? gKey_stamps[code] : 0; }

// With repeat mode off this returns the raw stamp. With it on, 0 is up or muted, 1 a new press, 2
// held between repeats and 3 a repeat that is due. Asking changes the state, so a second question
// about the same key normally gets 2, not 1.
int KeyRepeatState(int code, int reset) {
    if (reset) {
        ForgetRepeatKey();
        return 0;
    }
    RefreshKeysIfStale();
    if (!ValidCode(code)) {
        return 0;
    }
    if (!gKey_repeat_mode) {
        return gKey_stamps[code];
    }
    if (gKey_stamps[code] == 0) {
        if (code == gRepeat_key) {
            ForgetRepeatKey();
        }
        return 0;
    }
    if (code == gRepeat_key) {
        if (AnyModifierDown() != gRepeat_modifiers) {
            // A modifier pressed or let go under the held key mutes it.
            gRepeat_key = -code;
            gRepeat_time = 0;
            return 0;
        }
        uint32_t now = PDGetMilliseconds();
        // The first repeat waits the same period as the later ones, because a new press sets
        // gRepeat_time as well.
        if (now - gRepeat_time >= kKey_repeat_period) {
            gRepeat_time = now;
            return 3;
        }
        return 2;
    }
    if (code == -gRepeat_key) {
        return 0;
    }
    // Modifiers do not repeat: they give 1 on every call while down, and end the repeat of any
    // other key.
    if (code <= kKey_last_modifier) {
        ForgetRepeatKey();
        return 1;
    }
    gRepeat_key = code;
    gRepeat_time = PDGetMilliseconds();
    gRepeat_modifiers = AnyModifierDown();
    return 1;
}

int KeyIsDown(int code) {
    int state = KeyRepeatState(code, 0);
    if (!gKey_repeat_mode || code <= kKey_last_modifier) {
        return state != 0;
    }
    // State 2 counts as not down, so a held key shows up as separate presses, one per repeat
    // period.
    return state == 1 || state == 3;
}

int32_t ActionKeyDown(int action) {
    RefreshKeysIfStale();
    return ActionStamp(action);
}

// Reads the table as the last poll left it, where ActionKeyDown may poll the devices first and
// replace the stamps.
int32_t ActionKeyDownNoPoll(int action) { return ActionStamp(action); }

int ActionKeyComboDown(int action_a, int action_b) {
    if (ActionKeyDown(action_a)) {
        return 1;
    }
    return ActionKeyDown(kQuit_prefix_action) && ActionKeyDown(action_b);
}

int ReadPressedKeyCode() {
    RefreshKeysIfStale();
    int code = HighestStampedCode();
    if (code < 0) {
        if (gKey_repeat_mode) {
            // With no key down the repeat state is dropped, so the next press of even a muted key
            // counts as new.
            KeyRepeatState(0, 1);
        }
        return -1;
    }
    if (!gKey_repeat_mode) {
        return code;
    }
    int state = KeyRepeatState(code, 0);
    return state == 1 || state == 3 ? code : -1;
}

int AnyInputPressed() { return ReadPressedKeyCode() != -1 || GetMouseButtons() != 0; }

int GetMouseButtons() {
    // Copied first, because GetMousePosition overwrites both globals with the new position.
    int previous_x = gLast_mouse_x;
    int previous_y = gLast_mouse_y;
    int x;
    int y;
    GetMousePosition(&x, &y);
    // A double click counts only if the pointer has not moved since the last reading and the click
    // was at that very spot; otherwise the plain buttons decide.
    if (x == previous_x && y == previous_y) {
        int click_x;
        int click_y;
        if (PDTakeDoubleClick(&click_x, &click_y) && click_x == x && click_y == y) {
            return 2;
        }
    }
    int left = 0;
    int right = 0;
    PDReadMouseButtons(&left, &right);
    return left || right ? 1 : 0;
}

void GetMousePosition(int* x, int* y) {
    int mouse_x = 0;
    int mouse_y = 0;
    PDReadMousePosition(&mouse_x, &mouse_y);
    const tGraphics_mode& mode = gGraphics_modes[gGraphics_mode_index];
    // The limits are inclusive, so x can equal the mode's width and y its height. Code that uses
    // them as pixel indexes has to allow for that.
    mouse_x = mouse_x < 0 ? 0 : mouse_x > mode.width ? mode.width : mouse_x;
    mouse_y = mouse_y < 0 ? 0 : mouse_y > mode.height ? mode.height : mouse_y;
    gLast_mouse_x = mouse_x;
    gLast_mouse_y = mouse_y;
    if (x != nullptr) {
        *x = mouse_x;
    }
    if (y != nullptr) {
        *y = mouse_y;
    }
}

void WaitForInputRelease() {
    for (;;) {
        CheckQuitKeys();
        // The loop depends on this refresh; without it the stamps would not change and a held key
        // would never be seen to go up.
        RefreshKeysIfStale();
        // Uses the raw stamps, because ReadPressedKeyCode returns -1 for a key held between
        // repeats and would end the wait too early.
        if (HighestStampedCode() < 0 && GetMouseButtons() == 0) {
            break;
        }
    }
    CheckQuitKeys();
}

void WaitForAnyInputAndRelease() {
    for (;;) {
        CheckQuitKeys();
        if (AnyInputPressed()) {
            break;
        }
    }
    WaitForInputRelease();
}

void CheatHashFeed(tCheat_hash* hash, uint32_t key_value) {
    hash->sum += key_value;
    // The rotation makes the order of keys count, while sum alone would not. Any change to a
    // constant or to the order of these steps changes the resulting pairs.
    hash->word_1 = RotateLeft(hash->word_1, 7) ^ (key_value * 0x9E3779B1u);
    hash->word_2 = ((hash->word_2 + key_value) * 0x01000193u) ^ (hash->word_1 >> 11);
}

void CheatHashPair(const tCheat_hash* hash, uint32_t pair[2]) {
    // An empty burst gives 0, 0, which stands for nothing entered.
    if (hash->sum == 0) {
        pair[0] = 0;
        pair[1] = 0;
        return;
    }
    pair[0] = hash->word_1 ^ (hash->sum << 21);
    pair[1] = hash->word_2 + hash->sum * 0x85EBCA6Bu;
}

uint32_t* UpdateCheatCodeHash() {
    tCheat_hash_state& state = gCheat_hash_state;
    state.published[0] = 0;
    // The result lives in static storage and is cleared on each call, so callers must use it
    // before calling again.
    state.published[1] = 0;
    uint32_t keys = gKey_press_code;
    uint32_t key;
    if (keys < kKey_first_joystick_button) {
        key = keys;
        state.last_single_key = keys;
    } else if (keys > 0x6B00) {
        // Three keys or more at once start the burst again.
        state.hash.sum = 0;
        state.hash.word_1 = 0;
        return state.published;
    } else if ((keys >> 8) == state.last_single_key) {
        // With two keys down, the one that was not last held alone is the new one: after 0x1E
        // alone, 0x1E22 yields 0x22. Fast typing that overlaps keys is thus still followed.
        key = keys & 0xFF;
    } else if ((keys & 0xFF) == state.last_single_key) {
        key = keys >> 8;
    } else {
        state.hash.sum = 0;
        state.hash.word_1 = 0;
        return state.published;
    }
    uint32_t now = PDGetMilliseconds();
    // A held key is fed once. Letting go makes key 0, which resets previous_key, so the same key
    // can be fed twice in a row.
    if (key != 0 && key != state.previous_key) {
        CheatHashFeed(&state.hash, key);
        state.last_fed_time = now;
    } else if (now - state.last_fed_time > kCheat_hash_idle_period) {
        // The pair is published once, after the idle period; the hash is then emptied, so later
        // idle calls give 0, 0 until new keys arrive.
        CheatHashPair(&state.hash, state.published);
        state.hash = tCheat_hash{};
    }
    state.previous_key = key;
    return state.published;
}

void ResetKeyboardForTests() {
    // Also sets the axis values to -1. The key map is not touched here, so a test that changes it
    // has to restore it.
    ClearAllKeys();
    gKey_poll_stamp = 0;
    gRepeat_modifiers = 0;
    gLast_key_poll_time = 0;
    ForgetRepeatKey();
    gKey_repeat_mode = 0;
    gLast_mouse_x = -1;
    gLast_mouse_y = -1;
    for (int& value : gPrevious_axis_values) {
        value = -1;
    }
    gCheat_hash_state = tCheat_hash_state{};
}
