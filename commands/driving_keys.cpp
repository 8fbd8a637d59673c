// The driving keys of the player's car.
#include <utility>

#include "commands/driving_keys.h"

#include "cars/car.h"
#include "cars/car_dynamics.h"
#include "commands/commands.h"
#include "commands/held_keys_internal.h"
#include "game/camera.h"
#include "game/game_flow.h"
#include "game/race_map.h"
#include "physics/prax.h"
#include "platform/joystick_config.h"
#include "platform/joysticks.h"
#include "platform/keyboard.h"
#include "platform/mouse_pointer.h"
#include "platform/shared_records.h"
#include "race/race_state.h"
#include "sound/sound.h"
#include "world/track.h"
#include "world/track_columns.h"
#include "world/world.h"

// Turns the keys and the joystick into the player's car controls and the look state.
// PollCarControls builds a fresh control word and four analogue amounts, in which -1 means no
// analogue value, and Store writes them to the car together. Steering, handbrake and pedals are
// read first, then swapped if gSwapped_controls is set, and the wheel-spin key is judged on the
// swapped result. The car keeps the previous poll's word until Store runs, which is how a new
// press is told from a held key. PollLookKeys works separately, on gLook_keys.
int gLook_keys = 0;

namespace {

// Key numbers for KeyIsDown; ActionKeyDown takes action numbers instead, which go through the key
// mapping.
enum { kKey_shift = 0, kKey_alt = 1, kKey_ctrl = 2, kKey_right_ctrl = 3 };
// Leaves out kLook_modifier, so the four directions can be cleared without touching it.
constexpr int kLook_key_bits = kLook_down | kLook_up | kLook_left | kLook_right;

enum { kAmount_left, kAmount_right, kAmount_accelerate, kAmount_brake, kAmount_count };
enum {
    kPratcam_instant_handbrake = 41,
    kSound_instant_handbrake_first = 9000,
    kSound_instant_handbrake_last = 9004,
    kWheel_spin_full_throttle = 32000,
};

bool IsAxisCode(int32_t code) {
    // The code less kKey_first_axis_extreme is used as an index into gJoystick_axis_values, so
    // this range must match that array's size.
    return code >= kKey_first_axis_extreme && code < kKey_first_axis_extreme + kJoystick_axis_value_count;
}

// The joystick's amount for a driving action: the analogue value of the
// axis extreme the action is mapped to; -1 when it has no axis.
int32_t JoystickAmount(int action) {
    int32_t code = gKey_mapping[action];
    return IsAxisCode(code) ? gJoystick_axis_values[code - kKey_first_axis_extreme] : -1;
}

// Accelerate or brake: the key when allowed, else the joystick (pressed
// past the threshold in D-pad mode, its amount otherwise).
void PedalControl(int action, uint32_t bit, int32_t* amount, bool dpad, bool key_allowed, uint32_t* word) {
    // key_allowed holds back the key alone; the joystick is still read below.
    if (key_allowed && ActionKeyDown(action)) {
        *word |= bit;
    }
    // A pressed key wins over the joystick, and the amount stays -1.
    if (*word & bit) {
        return;
    }
    int32_t joystick = JoystickAmount(action);
    if (dpad) {
        if (joystick > kDpad_threshold) {
            *word |= bit;
        }
    } else if (JoystickIsSelected()) {
        *amount = joystick;
    }
}

uint32_t SwapBits(uint32_t word, uint32_t a, uint32_t b) {
    // Both tests read the original word, so two set bits stay set and two clear ones stay clear.
    // With a = 1 and b = 2, a word of 5 becomes 6.
    uint32_t swapped = word & ~(a | b);
    if (word & a) {
        swapped |= b;
    }
    if (word & b) {
        swapped |= a;
    }
    return swapped;
}

// The instant handbrake: the car stops where it is, with a screech when it
// was moving on its wheels.
void StopDead(tCar_spec* car) {
    car->drive_torque = 0.0f;
    tCollision_object* body = car->body;
    if (body == nullptr) {
        return;
    }
    // This is the speed squared: the screech needs a speed above 0.01, and the force feedback one
    // above about 0.32.
    float v = BrVector3Dot(&body->velocity, &body->velocity);
    if (car->wheels_on_ground > 0 && v > 0.0001f) {
        PratcamEvent(kPratcam_instant_handbrake);
        for (int id = kSound_instant_handbrake_first; id <= kSound_instant_handbrake_last; id++) {
            StartSound(gEffects_outlet, id);
        }
    }
    if (v > 0.1f) {
        PlayForceFeedbackEffect("Instant_Handbrake", 1);
    }
    // The handbrake calls this at each poll while held. With the velocity at zero, the next poll
    // makes no new screech unless something has moved the car again.
    BrVector3SetZero(&body->velocity);
}

void Store(tCar_spec* car, uint32_t word, const int32_t amounts[kAmount_count]) {
    car->controls = word;
    car->analogue_steer_left = amounts[kAmount_left];
    car->analogue_steer_right = amounts[kAmount_right];
    car->analogue_accelerate = amounts[kAmount_accelerate];
    car->analogue_brake = amounts[kAmount_brake];
}

}  // namespace

void PollCarControls() {
    tCar_spec* car = gSelf_car_spec;
    if (car == nullptr) {
        return;
    }
    RefreshKeysIfStale();
    uint32_t word = 0;
    int32_t amounts[kAmount_count] = {-1, -1, -1, -1};
    // While chat is typed, an empty word and amounts of -1 are stored, so controls held from the
    // last poll don't stay on.
    if (gChat_typing) {
        Store(car, word, amounts);
        return;
    }
    bool dpad = GetJoystickDPadMode() != 0;

    // Keyboard steering only while neither steering entry is a joystick axis.
    if (gKey_mapping[kAction_left] < kKey_first_axis_extreme && gKey_mapping[kAction_right] < kKey_first_axis_extreme) {
        if (ActionKeyDown(kAction_left)) {
            word |= kControl_steer_left;
        }
        if (ActionKeyDown(kAction_right)) {
            word |= kControl_steer_right;
        }
    }
    if (!(word & (kControl_steer_left | kControl_steer_right))) {
        int32_t left = JoystickAmount(kAction_left), right = JoystickAmount(kAction_right);
        if (dpad) {
            if (left > kDpad_threshold) {
                word |= kControl_steer_left;
            }
            if (right > kDpad_threshold) {
                word |= kControl_steer_right;
            }
        } else {
            // With no value on either side, left becomes 0 and right stays -1. If one side has a
            // value, both pass unchanged, such as -1 and 12000.
            amounts[kAmount_left] = left < 0 && right < 0 ? 0 : left;
            amounts[kAmount_right] = right;
        }
    }

    if (ActionKeyDown(kAction_second_handbrake)) {
        word |= kControl_second_handbrake;
    }
    if (ActionKeyDown(kAction_handbrake) || gRace_over_time != 0) {
        // Once the race is over the handbrake bit is set without the key, and the instant
        // handbrake is passed over. StopDead otherwise acts on the car at once and leaves the bit
        // clear.
        if (!gInstant_handbrake || gRace_over_time != 0) {
            word |= kControl_handbrake;
        } else {
            StopDead(car);
        }
    }

    bool pedals_allowed = gRace_over_time == 0 && !car->knocked_out && !held_keys::RaceHeld();
    PedalControl(kAction_accelerate, kControl_accelerate, &amounts[kAmount_accelerate], dpad, pedals_allowed, &word);
    PedalControl(kAction_brake, kControl_brake, &amounts[kAmount_brake], dpad, pedals_allowed, &word);

    // Bits and amounts are swapped together, so keys and joystick are reversed alike. The
    // handbrakes, climb, dive and horn are not affected.
    if (gSwapped_controls) {
        word = SwapBits(word, kControl_accelerate, kControl_brake);
        word = SwapBits(word, kControl_steer_left, kControl_steer_right);
        std::swap(amounts[kAmount_left], amounts[kAmount_right]);
        std::swap(amounts[kAmount_accelerate], amounts[kAmount_brake]);
    }

    if (ActionKeyDown(kAction_wheel_spin) && car->wheel_spin_level >= 0) {
        word |= kControl_wheel_spin;
        car->wheel_spin_pressed = 1;
        // car->controls still holds the previous poll's word here, so a key kept down counts once.
        bool new_press = !(car->controls & kControl_wheel_spin);
        if ((word & kControl_accelerate) || amounts[kAmount_accelerate] > kWheel_spin_full_throttle) {
            car->wheel_spin_hold = 0;
        } else if (new_press && car->wheel_spin_level > 1) {
            car->wheel_spin_level--;
        }
        // Pressing the wheel-spin key during the countdown is enough to jump the start, with or
        // without the accelerator.
        if (new_press && gCountdown != 0) {
            JumpTheStart();
        }
    }
    if (gCar_flying) {
        if (ActionKeyDown(kAction_climb)) {
            word |= kControl_climb;
        }
        if (ActionKeyDown(kAction_dive)) {
            word |= kControl_dive;
        }
    }
    if (ActionKeyDown(kAction_horn)) {
        word |= kControl_horn;
    }
    Store(car, word, amounts);
}

void PollLookKeys(uint32_t real_frame_time) {
    int looks = 0;
    for (int i = 0; i < 4; i++) {
        if (ActionKeyDown(kAction_look_first + i)) {
            // The four look bits must lie next to each other in the order of the look actions;
            // action 2 sets kLook_down shifted by two.
            looks |= kLook_down << i;
        }
    }
    if (KeyIsDown(kKey_shift) || KeyIsDown(kKey_alt)) {
        // With shift or alt the directions are set just for the map's move and cleared after it,
        // so the same keys don't also turn the view.
        gLook_keys = (gLook_keys & ~kLook_key_bits) | looks;
        MoveHeadupMapByKeys(1, real_frame_time);
        gLook_keys &= ~kLook_key_bits;
        return;
    }
    int ctrl = KeyIsDown(kKey_ctrl) || KeyIsDown(kKey_right_ctrl) ? kLook_modifier : 0;
    gLook_keys = (gLook_keys & ~(kLook_key_bits | kLook_modifier)) | looks | ctrl;
}
