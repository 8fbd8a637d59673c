// Edit modes and the edit keys' table of handlers per mode, key slot and
// modifier combination.
#include "commands/edit_modes.h"

#include <cstdio>

#include "ai/ai.h"
#include "cars/car.h"
#include "cars/car_damage.h"
#include "commands/accessory_editor.h"
#include "commands/cheat_codes.h"
#include "commands/commands.h"
#include "commands/special_volume_editor.h"
#include "game/depth_effects.h"
#include "game/game_flow.h"
#include "game/headup.h"
#include "network/network.h"
#include "physics/physics_interface.h"
#include "platform/joystick_pickers.h"
#include "platform/joysticks.h"
#include "platform/keyboard.h"
#include "race/race_state.h"
#include "world/shadows.h"
#include "world/world.h"

// Change this through SetEditMode, which starts and stops the volume editor along with it; a
// direct write leaves the editor as it was.
int gEdit_mode = eEdit_mode_options;
// A copy of the picker's open state, refreshed by RunEditPickers.
int gEdit_picker_shown = 0;

// Indexed by mode. Cycling wraps after the first five, so the last three names are not reached by
// the mode key.
const char* const gEdit_mode_names[kEdit_mode_name_count] = {
    "Options", "Cheat", "Accessories", "Powerups", "Special Volumes", "Pedestrians", "Drones", "Opponents",
};

namespace {

// The first three are key-map entries, as KeyIsDown takes them; they are not the combination bits
// 4, 2 and 1.
enum {
    kKey_shift = 0,
    kKey_alt = 1,
    kKey_ctrl = 2,
    kFirst_digit_slot = 7,
    kLast_digit_slot = 16,
    kDriver_unit_floor = 80,
};

// Combination masks: one bit per combination (Shift x 4 + Alt x 2 + Ctrl).
enum : unsigned {
    // The bit's position is the combination number: Shift with Ctrl is 4 + 1 = 5, so kSC is bit 5.
    // These masks and the kEdit_combination_ values have to change together.
    kNone = 1u << 0,
    kC = 1u << 1,
    kA = 1u << 2,
    kAC = 1u << 3,
    kS = 1u << 4,
    kSC = 1u << 5,
    kSA = 1u << 6,
    kSAC = 1u << 7,
    kAny = 0xFFu,
};

// One row of the table. The mask lets a row answer to several modifier combinations of the same
// key.
struct tEdit_key_binding {
    int mode;
    int slot;
    unsigned combinations;
    tEdit_key_handler handler;
};

// The table holds plain functions without arguments, so the digit is fixed as a template argument,
// giving one function per key. The templates below do the same for their values. The modifiers are
// read when the key is pressed.
template <int kDigit>
void PowerupKey() {
    GivePowerup(gSelf_car_spec, PowerupKeyNumber(kDigit));
}

// kPowerup is 0 for the accessories mode and 1 for the power-ups mode; the digit is passed on
// without its modifiers.
template <int kDigit, int kPowerup>
void DropKey() {
    DropAccessory(kDigit, kPowerup);
}

template <int kTemplate>
void DropVolumeKey() {
    DropSpecialVolume(kTemplate);
}

template <int kAngle>
void RotateKey() {
    RotateLocked(kAngle);
}

// Pairs of a factor and its inverse: 1.2 and 0.8333333, 1.05 and 0.952381, 1.002 and 0.998004. The
// odd indexes are the Shift keys, which undo the even ones up to rounding. The keys pass an index
// because float template arguments are not allowed before C++20.
constexpr float kScale_factors[] = {1.2f, 0.8333333f, 1.05f, 0.952381f, 1.002f, 0.998004f};
template <int kFactor>
void ScaleKey() {
    ScaleLocked(kScale_factors[kFactor]);
}

// Pairs again: an even index moves forward and the next one moves back by the same distance, from
// 1 down to 0.002.
constexpr float kMove_steps[] = {1.0f, -1.0f, 0.2f, -0.2f, 0.02f, -0.02f, 0.002f, -0.002f};
template <int kAxis, int kStep>
void MoveKey() {
    MoveLocked(kAxis, kMove_steps[kStep]);
}

// The damage tests: 21 points to one unit of the player's car.
template <void (*kCommand)(int)>
void ZorevuTest() {
    kCommand(21);
}

// The driver unit is raised to at least 80.
void ZorevuDriverTest() {
    if (gSelf_car_spec == nullptr) {
        return;
    }
    int damage = gSelf_car_spec->zorevu_units[eUnit_driver].zorevu_level;
    // A level of 30 gets 50 points, which is what is missing to 80. At 80 or more, each press asks
    // for 2 more.
    AddZorevuToCarSystem(gSelf_car_spec, eUnit_driver, damage < kDriver_unit_floor ? kDriver_unit_floor - damage : 2);
}

void SaveAccessoriesKey() { SaveAccessoriesWithMessage(); }

// Slot 7 is digit 0 and slot 16 is digit 9. The rows take any combination because the modifiers
// belong to the entry number, not to the choice of handler. The expansion ends in a comma, so its
// uses in the table have none after them.
#define DIGIT_KEYS(mode, make)                                                                                      \
    {mode, 7, kAny, make(0)}, {mode, 8, kAny, make(1)}, {mode, 9, kAny, make(2)}, {mode, 10, kAny, make(3)},        \
        {mode, 11, kAny, make(4)}, {mode, 12, kAny, make(5)}, {mode, 13, kAny, make(6)}, {mode, 14, kAny, make(7)}, \
        {mode, 15, kAny, make(8)}, {mode, 16, kAny, make(9)},
#define POWERUP_KEY(d) PowerupKey<d>
// The macro's name is what DIGIT_KEYS receives, which keeps the comma between the template
// arguments from splitting the macro's own argument list.
#define ACCESSORY_KEY(d) DropKey<d, 0>
#define PICKUP_KEY(d) DropKey<d, 1>

// The transform keys of the editor modes.
#define TRANSFORM_KEYS(mode)                                                                                         \
    {mode, 0, kC, StraightenLocked}, {mode, 0, kSA, CycleRotateMode}, {mode, 0, kAC, CycleScaleMode},                \
        {mode, 1, kNone, RotateKey<kRotate_90>}, {mode, 1, kS, RotateKey<-kRotate_90>},                              \
        {mode, 1, kC, RotateKey<kRotate_15>}, {mode, 1, kSC, RotateKey<-kRotate_15>},                                \
        {mode, 1, kA, RotateKey<kRotate_5>}, {mode, 1, kSA, RotateKey<-kRotate_5>},                                  \
        {mode, 1, kAC, RotateKey<kRotate_1>}, {mode, 1, kSAC, RotateKey<-kRotate_1>}, {mode, 2, kNone, ScaleKey<0>}, \
        {mode, 2, kS, ScaleKey<1>}, {mode, 2, kC, ScaleKey<2>}, {mode, 2, kSC, ScaleKey<3>},                         \
        {mode, 2, kA, ScaleKey<4>}, {mode, 2, kSA, ScaleKey<5>},                                                     \
        MOVE_KEYS(mode, 0) MOVE_KEYS(mode, 1) MOVE_KEYS(mode, 2)
// Axes 0, 1 and 2 sit on slots 3, 4 and 5. The step index grows in the order none, Ctrl, Alt, Alt
// with Ctrl, with the Shift version after each, matching the pairs in kMove_steps.
#define MOVE_KEYS(mode, axis)                                                            \
    {mode, 3 + axis, kNone, MoveKey<axis, 0>}, {mode, 3 + axis, kS, MoveKey<axis, 1>},   \
        {mode, 3 + axis, kC, MoveKey<axis, 2>}, {mode, 3 + axis, kSC, MoveKey<axis, 3>}, \
        {mode, 3 + axis, kA, MoveKey<axis, 4>}, {mode, 3 + axis, kSA, MoveKey<axis, 5>}, \
        {mode, 3 + axis, kAC, MoveKey<axis, 6>}, {mode, 3 + axis, kSAC, MoveKey<axis, 7>},

// clang-format off
const tEdit_key_binding kBindings[] = {
    // Options.
    {eEdit_mode_options, 8, kNone, CycleCarSimplification},
    {eEdit_mode_options, 9, kNone, CycleShadowLevel},
    {eEdit_mode_options, 11, kNone, ToggleSkyTexture},
    {eEdit_mode_options, 11, kS, ToggleDepthCueing},
    {eEdit_mode_options, 12, kNone, CycleYonFactor},
    {eEdit_mode_options, 12, kS, ToggleAccessoryRendering},
    {eEdit_mode_options, 13, kNone, LowerYon},
    {eEdit_mode_options, 13, kS, RaiseYon},
    {eEdit_mode_options, 14, kNone, CycleSoundDetail},
    {eEdit_mode_options, 15, kNone, ShowCurrentJoystick},
    {eEdit_mode_options, 15, kC, ToggleJoystickConfigPicker},
    {eEdit_mode_options, 15, kS, ReloadJoystickConfig},
    {eEdit_mode_options, 15, kA, ToggleYAxisKey},
    {eEdit_mode_options, 15, kSC, ToggleJoystickKey},
    {eEdit_mode_options, 15, kAC, ToggleDPadModeKey},
    {eEdit_mode_options, 15, kSA, CycleFFBGainKey},
    // Cheat.
    {eEdit_mode_cheat, 0, kNone, RepairCheat},
    {eEdit_mode_cheat, 0, kC, FullUpgradesCheat},
    {eEdit_mode_cheat, 0, kA, ZorevuTest<ZorevuPlayerEngine>},
    {eEdit_mode_cheat, 0, kSA, RotateDustColours},
    {eEdit_mode_cheat, 0, kAC, ZorevuTest<ZorevuPlayerLRWheel>},
    {eEdit_mode_cheat, 1, kNone, CycleVulnerability},
    {eEdit_mode_cheat, 1, kS, ResetPlayerPhysicsTree},
    {eEdit_mode_cheat, 1, kA, ZorevuTest<ZorevuPlayerTransmission>},
    {eEdit_mode_cheat, 1, kAC, ZorevuTest<ZorevuPlayerRFWheel>},
    {eEdit_mode_cheat, 2, kNone, WatchNextActivePed},
    {eEdit_mode_cheat, 2, kS, WatchPreviousActivePed},
    {eEdit_mode_cheat, 2, kC | kSC, WatchNearestPed},
    {eEdit_mode_cheat, 2, kA, ZorevuDriverTest},
    {eEdit_mode_cheat, 2, kAC, ZorevuTest<ZorevuPlayerRFBrake>},
    {eEdit_mode_cheat, 3, kNone, ToggleTimerFreeze},
    {eEdit_mode_cheat, 3, kS, CycleShadowLevel},
    {eEdit_mode_cheat, 3, kC, ToggleShadowTranslucency},
    {eEdit_mode_cheat, 3, kA, ZorevuTest<ZorevuPlayerLFWheel>},
    {eEdit_mode_cheat, 3, kAC, ZorevuTest<ZorevuPlayerRRBrake>},
    {eEdit_mode_cheat, 4, kNone, PassAllCheckpoints},
    {eEdit_mode_cheat, 4, kS, PassCheckpoint},
    {eEdit_mode_cheat, 4, kA, ZorevuTest<ZorevuPlayerLFBrake>},
    {eEdit_mode_cheat, 4, kAC, ZorevuTest<ZorevuPlayerRRWheel>},
    {eEdit_mode_cheat, 5, kNone, GiveCreditsCheat},
    {eEdit_mode_cheat, 5, kS, TakeCreditsCheat},
    {eEdit_mode_cheat, 5, kA, ZorevuTest<ZorevuPlayerLRBrake>},
    {eEdit_mode_cheat, 5, kAC, ToggleShellModel},
    DIGIT_KEYS(eEdit_mode_cheat, POWERUP_KEY)
    // Accessories and power-up pick-ups.
    DIGIT_KEYS(eEdit_mode_accessories, ACCESSORY_KEY)
    {eEdit_mode_accessories, 0, kNone, LockOntoNearestAccessory},
    {eEdit_mode_accessories, 0, kS, DeleteAccessory},
    {eEdit_mode_accessories, 0, kA, SaveAccessoriesKey},
    TRANSFORM_KEYS(eEdit_mode_accessories)
    DIGIT_KEYS(eEdit_mode_powerups, PICKUP_KEY)
    {eEdit_mode_powerups, 0, kNone, LockOntoNearestAccessory},
    {eEdit_mode_powerups, 0, kS, DeleteAccessory},
    {eEdit_mode_powerups, 0, kA, SaveAccessoriesKey},
    TRANSFORM_KEYS(eEdit_mode_powerups)
    // Special volumes: templates 1 to 9 on the digits 1 to 9.
    {eEdit_mode_special_volumes, 8, kAny, DropVolumeKey<1>},
    {eEdit_mode_special_volumes, 9, kAny, DropVolumeKey<2>},
    {eEdit_mode_special_volumes, 10, kAny, DropVolumeKey<3>},
    {eEdit_mode_special_volumes, 11, kAny, DropVolumeKey<4>},
    {eEdit_mode_special_volumes, 12, kAny, DropVolumeKey<5>},
    {eEdit_mode_special_volumes, 13, kAny, DropVolumeKey<6>},
    {eEdit_mode_special_volumes, 14, kAny, DropVolumeKey<7>},
    {eEdit_mode_special_volumes, 15, kAny, DropVolumeKey<8>},
    {eEdit_mode_special_volumes, 16, kAny, DropVolumeKey<9>},
    {eEdit_mode_special_volumes, 0, kNone, LockOntoNearestSpecialVolume},
    {eEdit_mode_special_volumes, 0, kS, DeleteSpecialVolume},
    TRANSFORM_KEYS(eEdit_mode_special_volumes)
};
// clang-format on

#undef DIGIT_KEYS
#undef POWERUP_KEY
#undef ACCESSORY_KEY
#undef PICKUP_KEY
#undef TRANSFORM_KEYS
#undef MOVE_KEYS

// The volume editor runs while the mode is "Special Volumes" in a race.
void SetEditMode(int mode) {
    // Kept because the mode is overwritten before the editor is started or stopped, so both calls
    // run with the new mode in place.
    int was = gEdit_mode;
    gEdit_mode = mode;
    // Setting the mode it already has does nothing to the editor.
    if (was == eEdit_mode_special_volumes && mode != was) {
        StopSpecialVolumeEditing();
    } else if (mode == eEdit_mode_special_volumes && mode != was && gRace_in_progress) {
        // Entering the mode outside a race changes the mode without starting the editor.
        StartSpecialVolumeEditing();
    }
}

// The gate of every edit key: without cheats the mode goes back to 0.
bool PassGate() {
    if (EditKeysAllowed()) {
        return true;
    }
    // Goes through SetEditMode so that a running volume editor is stopped when the cheats are no
    // longer allowed.
    SetEditMode(eEdit_mode_options);
    return false;
}

}  // namespace

int EditKeysAllowed() {
    // The offline state stops counting once a network game is on, so the next edit key pressed
    // there falls back to the options mode.
    return gCheat_state == kCheat_state_full || (gCheat_state == kCheat_state_offline && gNet_mode == 0);
}

tEdit_key_handler EditKeyHandler(int mode, int slot, int combination) {
    // Must come before the shift below, as shifting by a negative or too large amount is
    // undefined. Mode and slot need no such check: an unknown value matches no row.
    if (combination < 0 || combination >= kEdit_key_combinations) {
        return nullptr;
    }
    // The first matching row wins, so a second row for the same mode, slot and combination would
    // never be reached. Slots 6 and 17 have no rows and give null.
    for (const tEdit_key_binding& binding : kBindings) {
        // For the nearest pedestrian the mask is kC | kSC, or 34; Shift with Ctrl is combination
        // 5, whose bit is 32, so the row matches.
        if (binding.mode == mode && binding.slot == slot && (binding.combinations & (1u << combination)) != 0) {
            return binding.handler;
        }
    }
    return nullptr;
}

int EditKeyCombination() {
    // Shift with Alt gives 4 + 2 = 6. Caps Lock takes no part here; it counts in PowerupKeyNumber
    // alone.
    return (KeyIsDown(kKey_shift) ? kEdit_combination_shift : 0) | (KeyIsDown(kKey_alt) ? kEdit_combination_alt : 0) |
           (KeyIsDown(kKey_ctrl) ? kEdit_combination_ctrl : 0);
}

int PowerupKeyNumber(int digit) {
    // The modifiers add distinct multiples of ten, so no two key combinations give the same
    // number. Digit 3 with Shift and Ctrl is 3 + 10 + 40 = 53, and the highest is 9 + 150 = 159.
    return digit + (KeyIsDown(kKey_shift) ? 10 : 0) + (KeyIsDown(kKey_alt) ? 20 : 0) + (KeyIsDown(kKey_ctrl) ? 40 : 0) +
           (KeyIsDown(kKey_caps_lock) ? 80 : 0);
}

void CycleEditMode() {
    if (!PassGate()) {
        return;
    }
    // The button-map picker is closed with its settings saved.
    if (NamedItemPickerIsOpen()) {
        // Called with the picker open, the toggle takes its closing path, which is the one that
        // saves.
        ToggleJoystickConfigPicker();
    }
    // One step back is written as four forward, so the remainder stays positive: from mode 0 it
    // gives 4, from mode 3 it gives 7 % 5 = 2.
    int step = KeyIsDown(kKey_shift) ? kEdit_modes_reachable - 1 : 1;
    // A mode outside the cycle counts as 0, which keeps the result a valid index into the names.
    int mode = gEdit_mode >= 0 && gEdit_mode < kEdit_modes_reachable ? gEdit_mode : 0;
    SetEditMode((mode + step) % kEdit_modes_reachable);
    char text[64];
    std::snprintf(text, sizeof text, "Edit mode: %s", gEdit_mode_names[gEdit_mode]);
    PlaceHeadupMessage(4, 0, 2000, -4, text, 0);
}

void RunEditKey(int slot) {
    // A refused press does nothing more than reset the mode, so even the option keys need the
    // cheats.
    if (!PassGate()) {
        return;
    }
    // Looked up after the gate, with the mode and modifiers of this moment. A key with no binding
    // is ignored.
    tEdit_key_handler handler = EditKeyHandler(gEdit_mode, slot, EditKeyCombination());
    if (handler != nullptr) {
        handler();
    }
}

void RunEditPickers() {
    RunNamedItemPicker();
    // Read after the picker has had its frame, so a picker that closes itself during it is
    // reported as closed at once.
    gEdit_picker_shown = NamedItemPickerIsOpen();
}

void ResetEditModesForTests() {
    // Asks whether the editor is running rather than which mode is set, as the mode can be on
    // without an editor outside a race.
    if (gSpecial_volume_editing) {
        StopSpecialVolumeEditing();
    }
    gEdit_mode = eEdit_mode_options;
    gVulnerability = 0;
    gEdit_picker_shown = 0;
}
