// The commands of the edit keys' "Options" and "Cheat" modes.
#include <cstdio>
#include <cstring>

#include "cars/car.h"
#include "cars/crush.h"
#include "commands/commands.h"
#include "commands/edit_modes.h"
#include "game/depth_effects.h"
#include "game/game_flow.h"
#include "game/game_texts.h"
#include "game/headup.h"
#include "game/options.h"
#include "game/race_setup.h"
#include "game/render_detail.h"
#include "network/network.h"
#include "platform/joystick_config.h"
#include "platform/joystick_pickers.h"
#include "platform/joysticks.h"
#include "platform/utility.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "sound/sound.h"
#include "world/effects.h"

namespace {

// The kText_first_ values start runs of consecutive texts: 100 to 103 for the view distance factor
// and 116 to 118 for sound detail.
enum {
    kNotice_kind = 4,
    kNotice_font = -4,
    kCar_simplification_levels = 5,
    kSound_detail_levels = 3,
    kText_first_yon_factor = 100,
    kText_first_sound_detail = 116,
    kText_car_simplification = 119,
    kText_accessories_on = 120,
    kText_accessories_off = 121,
    kText_no_accessory_change = 124,
    kText_car_repaired = 41,
    kText_timer_frozen = 1,
    kCheat_credits = 5000,
    kVulnerability_states = 8,
};

// The notices of this file share one kind and font; the wrappers below differ in how long the text
// stays.
void Notice(int duration, const char* text) { ShowHeadupMessage(kNotice_kind, 0, duration, kNotice_font, text); }

void OptionNotice(const char* text) { Notice(2000, text); }

void JoystickNotice(const char* text) { Notice(3000, text); }

void CheatNotice(const char* text) { Notice(1000, text); }

}  // namespace

int gVulnerability = 0;

void CycleCarSimplification() {
    int level = (gCar_simplification_level + 1) % kCar_simplification_levels;
    // The remainder of a negative number is negative in C++: a level of -3 would give -2, which
    // becomes 0 here.
    SetCarSimplificationLevel(level < 0 ? 0 : level);
    char text[kText_capacity];
    // Shows the level the global holds after the setter has run, not the one asked for.
    FormatGameTextNumber(text, sizeof text, kText_car_simplification, gCar_simplification_level);
    OptionNotice(text);
}

void CycleYonFactor() {
    // From 1 the factor goes 0.5, 0.25, 0.125; the next half, 0.0625, is below 0.1 and wraps to 1.
    float factor = GetYonFactor() / 2.0f;
    SetYonFactor(factor < 0.1f ? 1.0f : factor);
    ApplyYonToCameras();
    factor = GetYonFactor();
    // The limits lie between those halves, so 1, 0.5, 0.25 and 0.125 pick texts 100, 101, 102 and
    // 103.
    int step = factor > 0.75f ? 0 : factor > 0.375f ? 1 : factor > 0.187f ? 2 : 3;
    OptionNotice(GetGameText(kText_first_yon_factor + step));
}

void ToggleAccessoryRendering() {
    // In a network game the setting is left alone and the player is told so.
    if (gNet_mode != 0) {
        OptionNotice(GetGameText(kText_no_accessory_change));
        return;
    }
    int on = !GetAccessoryRendering();
    SetAccessoryRendering(on);
    OptionNotice(GetGameText(on ? kText_accessories_on : kText_accessories_off));
}

void CycleSoundDetail() {
    int level = (GetSoundDetailLevel() + 1) % kSound_detail_levels;
    // Guards against a negative remainder, so the text index cannot fall below the first sound
    // text.
    level = level < 0 ? 0 : level;
    ChangeSoundDetailLevel(level);
    SetSoundDetailLevel(level);
    OptionNotice(GetGameText(kText_first_sound_detail + level));
}

// Closing runs save, toggle, load in that order; opening does neither the save nor the load. The
// state is asked for again after the toggle because the toggle changes it.
void ToggleJoystickConfigPicker() {
    if (NamedItemPickerIsOpen()) {
        SaveJoystickConfig();
    }
    ToggleNamedItemPicker();
    if (!NamedItemPickerIsOpen()) {
        LoadJoystickConfig();
    }
}

void ReloadJoystickConfig() {
    SaveJoystickConfig();
    ApplyJoystickDeadZones();
    LoadJoystickConfig();
}

void ToggleYAxisKey() { JoystickNotice(ToggleJoystickYAxis() ? "Y Axis Enabled" : "Y Axis Disabled"); }

void ToggleJoystickKey() {
    if (JoystickIsSelected()) {
        DeselectJoystick();
        JoystickNotice("Joystick Disabled");
    } else {
        SelectJoystickIfEnabled();
        JoystickNotice("Joystick Enabled");
    }
}

void ToggleDPadModeKey() {
    int on = !GetJoystickDPadMode();
    SetJoystickDPadMode(on);
    JoystickNotice(on ? "D-Pad Mode Enabled" : "D-Pad Mode Disabled");
}

void CycleFFBGainKey() {
    char text[48];
    // The call steps the gain and returns the value to show, so it must be made once per key
    // press.
    std::snprintf(text, sizeof text, "FFB Gain Set to %d%%", CycleForceFeedbackGain());
    JoystickNotice(text);
}

void RepairCheat() {
    if (gSelf_car_spec == nullptr) {
        return;
    }
    RepairPlayerCar();
    CheatNotice(GetGameText(kText_car_repaired));
}

void FullUpgradesCheat() {
    if (gSelf_car_spec == nullptr) {
        return;
    }
    // Level and maximum both take the race-start value of their kind, so the two end up equal.
    for (int k = 0; k < kUpgrade_kinds; k++) {
        gSelf_car_spec->upgrade_levels[k] = gRace_start_upgrade_level[k];
        gSelf_car_spec->upgrade_maxima[k] = gRace_start_upgrade_level[k];
    }
}

void CycleVulnerability() {
    // The counter moves on even with no viewed car; the flags then stay unwritten and no notice
    // appears.
    gVulnerability = (gVulnerability + 1) % kVulnerability_states;
    tCar_spec* car = gViewed_car;
    if (car == nullptr) {
        return;
    }
    // The car's flags: no unit damage, no crushing, never knocked out.
    car->race_flags[2] = gVulnerability & 1;
    // The bits do not follow the flag order: bit 0 is flag 2, bit 1 is flag 0 and bit 2 is flag 3.
    // A counter of 5 sets flags 2 and 3 and shows " NO ZOREVU NO WASTAGE".
    car->race_flags[0] = (gVulnerability >> 1) & 1;
    car->race_flags[3] = (gVulnerability >> 2) & 1;
    char text[64];
    std::snprintf(text, sizeof text, "%s%s%s%s", gVulnerability == 0 ? "FULLY VULNERABLE" : "",
                  car->race_flags[2] ? " NO ZOREVU" : "", car->race_flags[0] ? " NO CRUSHAGE" : "",
                  car->race_flags[3] ? " NO WASTAGE" : "");
    CheatNotice(text);
}

void ToggleTimerFreeze() {
    gTimer_frozen = !gTimer_frozen;
    CheatNotice(gTimer_frozen ? GetGameText(kText_timer_frozen) : "Timer thawed out");
}

void GiveCreditsCheat() { AwardCredits(kCheat_credits); }

// Taking credits is an award of a negative amount.
void TakeCreditsCheat() { AwardCredits(-kCheat_credits); }

void ToggleShellModel() {
    if (gViewed_car == nullptr) {
        return;
    }
    // Acts on the viewed car, which need not be the player's.
    gViewed_car->shell_ok = !gViewed_car->shell_ok;
    Notice(2000, gViewed_car->shell_ok ? "SHELL MODEL" : "COMPLEX MODELS");
}

void RotateDustColours() {
    gDust_colour_shift++;
    // With three colours the shift runs 0, 1, 2, 0. The >= also keeps it at 0 when the count is 0.
    if (gDust_colour_shift >= gDust_colour_count) {
        gDust_colour_shift = 0;
    }
    Notice(1000, "Dust colour rotated");
}
