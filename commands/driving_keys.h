// The driving keys: once a race frame the held driving keys and the
// joystick become the player's car's control word and analogue amounts.
#ifndef COMMANDS_DRIVING_KEYS_H
#define COMMANDS_DRIVING_KEYS_H

#include <cstdint>

// Key-map entries of the driving controls.
enum {
    kAction_dive = 12,
    kAction_second_handbrake = 13,
    kAction_climb = 14,
    kAction_left = 47,
    kAction_right = 48,
    kAction_accelerate = 49,
    kAction_brake = 50,
    kAction_handbrake = 54,
    kAction_wheel_spin = 56,
    kAction_horn = 59,
    kAction_look_first = 31  // 31 to 34, the look keys
};

// A joystick amount above this counts as pressed in D-pad mode.
enum { kDpad_threshold = 10 };

// Rewrites the player's car's control word and its four analogue amounts
// (left, right, accelerate, brake; -1 none) from the keys and the joystick.
void PollCarControls();

// The look keys of this frame: bit 0 Ctrl held, bits 1 to 4 the key-map
// entries 31 to 34 (the camera's); other bits keep their values.
extern int gLook_keys;
// Rewrites gLook_keys from the keys; with Shift or Alt held the look keys
// move the head-up map instead and the camera sees none of them.
void PollLookKeys(uint32_t real_frame_time);

#endif
