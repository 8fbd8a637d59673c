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

// Control-word bits written here besides the steering, accelerate, brake
// and brakes-locked bits of the car dynamics.
enum : uint32_t {
    kControl_climb = 0x200000,             // bit 21
    kControl_dive = 0x400000,              // bit 22
    kControl_second_handbrake = 0x800000,  // bit 23
    kControl_wheel_spin = 0x4000000,       // bit 26
    kControl_horn = 0x8000000              // bit 27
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
