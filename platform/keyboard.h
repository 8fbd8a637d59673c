// The keyboard layer: key stamps by game key code, game actions, key
// repeat in menus, the mouse as the game reads it, and the typed-key hash
// of the cheat codes. Every input query of the game goes through here.
#ifndef PLATFORM_KEYBOARD_H
#define PLATFORM_KEYBOARD_H

#include <cstdint>

#include "platform/pd_input.h"

enum {
    kKey_action_count = 77,  // game actions 0..76
    kAction_any_continue = -1,
    kAction_always_down = -2,
    kKey_last_modifier = 10,  // codes 0..10 are the modifier keys
    kKey_caps_lock = 4,
    kKey_first_joystick_button = 107,
    kKey_last_pressable = 142,  // the highest code ReadPressedKeyCode returns
    kKey_first_axis_extreme = 143,
    kJoystick_axis_count = 4,
    kJoystick_axis_value_count = 8,
    kKey_repeat_none = -1000,
    kKey_repeat_period = 300,  // ms between auto-repeats
    kKey_stale_period = 500,   // ms after which the table is read afresh
    kCheat_hash_idle_period = 1000
};

// One stamp per key code: 0 up; a keyboard key or plain-joystick key that is
// down holds the stamp of the latest poll that saw it down; a DirectInput
// joystick button holds 1 while down.
typedef int32_t tKey_state[kKey_count];
extern tKey_state gKey_stamps;
extern int32_t gKey_poll_stamp;
extern int32_t gRepeat_modifiers;
extern uint32_t gLast_key_poll_time;
// Analogue values of the axis extremes 143..150 in that order; -1 when that
// half of the axis is not deflected.
extern int32_t gJoystick_axis_values[kJoystick_axis_value_count];
// The key code of each game action (filled by the key map loader).
extern int32_t gKey_mapping[kKey_action_count];
extern int32_t gRepeat_key;
extern uint32_t gRepeat_time;
// 0 in races (raw key state), 1 in menus (fresh presses and auto-repeat).
extern int32_t gKey_repeat_mode;
extern int32_t gLast_mouse_x;
extern int32_t gLast_mouse_y;
// Return, keypad Enter and Space.
extern const int gContinue_keys[3];

// ---- polling
// One full poll: keyboard, plain joysticks, axis extremes and the
// DirectInput joystick's buttons, all under a new poll stamp.
void PollKeys();
// Forgets stamps of later polls than the current stamp; the stamp becomes 0.
void ResetKeyStamps();
// When more than 500 ms passed since the last poll: a cleared table read
// again under stamp 1.
void RefreshKeysIfStale();
// Clears every stamp and analogue value; returns -1.
int ClearAllKeys();
// The axis extremes and analogue values of axis (0..3) for a read value
// (0..0xFFFF, -1 when absent) under stamp; PollKeys calls it for each axis.
void UpdateJoystickAxisKeys(int axis, int value, int32_t stamp);

// ---- queries (key codes 0..150)
int32_t GetKeyStamp(int code);
// 0 up, 1 first press, 2 held, 3 auto-repeat; reset = 1 only forgets the
// key tracked for repeat (and returns 0).
int KeyRepeatState(int code, int reset);
// Whether the key is down; in repeat mode keys above the modifiers count
// only on their first press and on auto-repeat.
int KeyIsDown(int code);
// Whether the key of a game action is down (-1: any continue key, -2:
// always); refreshes a stale table first, ignores repeat mode.
int32_t ActionKeyDown(int action);
int32_t ActionKeyDownNoPoll(int action);
// Action a's key, or action 7's key together with action b's key.
int ActionKeyComboDown(int action_a, int action_b);
// The highest pressed code 142..0 except Caps Lock (in repeat mode only on
// a first press or repeat); -1 when none.
int ReadPressedKeyCode();
// A key, a double click at the unmoved pointer or a mouse button.
int AnyInputPressed();
// 2 for a double click at the unmoved pointer, 1 while a button is down, 0.
int GetMouseButtons();
// The pointer clamped to 0..width and 0..height of the graphics mode.
void GetMousePosition(int* x, int* y);

// ---- waiting
// Until no key, joystick button, double click or mouse button is active.
void WaitForInputRelease();
// Until some input is active, then until it is released.
void WaitForAnyInputAndRelease();

// ---- typed-key hash
// The running hash of typed keys: a sum and two mixed words.
struct tCheat_hash {
    uint32_t sum;
    uint32_t word_1;
    uint32_t word_2;
};
// Takes one key value (a key code + 1) into the hash.
void CheatHashFeed(tCheat_hash* hash, uint32_t key_value);
// The pair published for a hash; (0, 0) when nothing was fed.
void CheatHashPair(const tCheat_hash* hash, uint32_t pair[2]);
// Called once a frame by the cheat checkers: the two words are 0 except on
// the call that ends a burst of typed keys (no new key for 1000 ms), when
// they hold the burst's hash.
uint32_t* UpdateCheatCodeHash();

// Tests: every keyboard-layer state back to its start.
void ResetKeyboardForTests();

#endif
