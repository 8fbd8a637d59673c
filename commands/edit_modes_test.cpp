// The edit keys' table, their gate, the mode key and the commands of the
// "Options" and "Cheat" modes.
#include "commands/edit_modes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cars/car.h"
#include "cars/car_damage.h"
#include "commands/commands_test_support.h"
#include "commands/special_volume_editor.h"
#include "game/depth_effects.h"
#include "game/options.h"
#include "physics/physics_interface.h"
#include "platform/joystick_pickers.h"
#include "platform/keyboard.h"
#include "race/game_progress.h"
#include "world/effects.h"
#include "world/shadows.h"

namespace {

// Checks the edit keys first as data, then by effect. The table tests ask EditKeyHandler which
// function a mode, slot and modifier combination lead to; the fixture tests set globals and held
// keys, run a handler, directly or through RunEditKey, and read back globals and notices. SlotOf
// turns the key-map entries used in the tests into the slots both functions take. A test that goes
// through RunEditKey must first set a cheat state that allows the keys, or nothing runs.
const std::vector<const char*> kModifier_keys = {"LSHIFT", "LALT", "LCTRL", "CAPSLOCK"};

// The handlers act on the player's and the viewed car through globals, so both point at one fresh
// local car for each test. The pointers must be put back before the fixture dies, because car_
// dies with it.
class EditModeTest : public CommandStateTest {
  protected:
    // The base is set up first and torn down last, so the values saved here are the ones the base
    // left, and they are back in place when its own teardown runs.
    void SetUp() override {
        CommandStateTest::SetUp();
        saved_credits_ = gCredits;
        saved_viewed_ = gViewed_car;
        saved_self_ = gSelf_car_spec;
        car_ = tCar_spec{};
        gViewed_car = &car_;
        gSelf_car_spec = &car_;
        saved_factor_ = GetYonFactor();
    }
    void TearDown() override {
        // Modifiers are let go before the base's teardown, so a Shift held by one test cannot
        // change the combination the next one runs.
        Hold({});
        gCredits = saved_credits_;
        gViewed_car = saved_viewed_;
        gSelf_car_spec = saved_self_;
        SetYonFactor(saved_factor_);
        CommandStateTest::TearDown();
    }
    // Exactly these modifier keys held, as the next frame reads them.
    void Hold(const std::vector<const char*>& keys) {
        // A failed ASSERT leaves only this helper: the calling test goes on with the keys
        // unpolled, but is already marked as failed.
        ASSERT_TRUE(HoldOnlyKeys(kModifier_keys, keys));
        ResetKeyStamps();
        PollKeys();
    }

    tCar_spec car_{};
    int saved_credits_ = 0;
    tCar_spec* saved_viewed_ = nullptr;
    tCar_spec* saved_self_ = nullptr;
    float saved_factor_ = 1.0f;
};

// Slots by key-map entry, as the key-command rows give them.
int SlotOf(int entry) {
    // The index is the slot and the value its key-map entry, matching the EditKey rows of
    // gKey_commands: entry 24 gives slot 5, entry 16 gives slot 15. Slots 6 and 17 have no key,
    // hence their -1. A changed row there needs the same change here.
    const int entries[kEdit_key_slots] = {19, 20, 21, 22, 23, 24, -1, 15, 38, 39, 40, 41, 42, 43, 44, 16, 17, -1};
    for (int slot = 0; slot < kEdit_key_slots; slot++) {
        if (entries[slot] == entry) {
            return slot;
        }
    }
    return -1;
}

// The combinations are bits: S | C means Shift with Ctrl, and 0 means no modifier. Short names
// keep the rows of the cases readable.
enum { S = kEdit_combination_shift, A = kEdit_combination_alt, C = kEdit_combination_ctrl };

TEST(EditKeyTable, TheBindingsOfTheOptionsAndCheatModes) {
    // Rows name key-map entries, not slots. A nullptr row pins down that a combination is free,
    // such as Shift on entry 38 in mode 0. CycleShadowLevel is expected in both modes, on
    // different keys.
    const struct {
        int mode;
        int entry;
        int combination;
        tEdit_key_handler handler;
    } cases[] = {
        {0, 38, 0, CycleCarSimplification},
        {0, 39, 0, CycleShadowLevel},
        {0, 41, 0, ToggleSkyTexture},
        {0, 41, S, ToggleDepthCueing},
        {0, 42, 0, CycleYonFactor},
        {0, 42, S, ToggleAccessoryRendering},
        {0, 43, 0, LowerYon},
        {0, 43, S, RaiseYon},
        {0, 44, 0, CycleSoundDetail},
        {0, 16, C, ToggleJoystickConfigPicker},
        {0, 16, S, ReloadJoystickConfig},
        {0, 16, A, ToggleYAxisKey},
        {0, 16, S | C, ToggleJoystickKey},
        {0, 16, A | C, ToggleDPadModeKey},
        {0, 16, S | A, CycleFFBGainKey},
        {0, 38, S, nullptr},
        {1, 19, 0, RepairCheat},
        {1, 19, C, FullUpgradesCheat},
        {1, 20, 0, CycleVulnerability},
        {1, 20, S, ResetPlayerPhysicsTree},
        {1, 22, 0, ToggleTimerFreeze},
        {1, 22, S, CycleShadowLevel},
        {1, 22, C, ToggleShadowTranslucency},
        {1, 23, 0, PassAllCheckpoints},
        {1, 23, S, PassCheckpoint},
        {1, 24, 0, GiveCreditsCheat},
        {1, 24, S, TakeCreditsCheat},
        {1, 24, A | C, ToggleShellModel},
        {1, 19, S | A, RotateDustColours},
        {1, 24, S | C, nullptr},
    };
    // EXPECT rather than ASSERT, so one run reports every wrong row; the message names the row,
    // since a function pointer alone says little.
    for (const auto& c : cases) {
        EXPECT_EQ(EditKeyHandler(c.mode, SlotOf(c.entry), c.combination), c.handler)
            << "mode " << c.mode << " key " << c.entry << " combination " << c.combination;
    }
}

// Walks every mode, slot and combination, so a binding added in a place no key or mode can reach
// shows up here.
TEST(EditKeyTable, KeylessSlotsAndUnreachableModesHoldNothingAndTheDigitsTakeEveryCombination) {
    for (int mode = 0; mode < kEdit_mode_name_count; mode++) {
        for (int combination = 0; combination < kEdit_key_combinations; combination++) {
            EXPECT_EQ(EditKeyHandler(mode, 6, combination), nullptr);
            EXPECT_EQ(EditKeyHandler(mode, 17, combination), nullptr);
            for (int slot = 0; slot < kEdit_key_slots; slot++) {
                // Slots 7 to 16 are the ten entries 15, 38 to 44, 16 and 17.
                bool digit = slot >= 7 && slot <= 16;
                if (mode >= kEdit_modes_reachable) {
                    EXPECT_EQ(EditKeyHandler(mode, slot, combination), nullptr);
                } else if (digit && mode >= eEdit_mode_cheat && !(mode == eEdit_mode_special_volumes && slot == 7)) {
                    // From the cheat mode up, a digit must have a handler under every combination.
                    // Slot 7 of the special volumes mode is left out of the check, and so are the
                    // digits of the options mode.
                    EXPECT_NE(EditKeyHandler(mode, slot, combination), nullptr) << mode << " " << slot;
                }
            }
        }
    }
    // The damage tests and the shell model use free combinations of slots 0 to 5.
    int free_bindings = 0;
    for (int slot = 0; slot <= 5; slot++) {
        // int{A} gives both list elements the type int; a bare A would be of the enum's type, and
        // the loop's list could not be deduced.
        for (int combination : {int{A}, A | C}) {
            free_bindings += EditKeyHandler(eEdit_mode_cheat, slot, combination) != nullptr;
        }
    }
    // Six slots times two combinations: all twelve must be bound for the count to match.
    EXPECT_EQ(free_bindings, 12);
}

TEST_F(EditModeTest, WithoutCheatsAnEditKeyRunsNothingAndTheModeGoesBackToOptions) {
    gCredits = 100;
    // Two ways to be refused: no cheat state outside a network game, and the offline state inside
    // one (net mode 2).
    for (int state : {0, int{kCheat_state_offline}}) {
        gCheat_state = state;
        gNet_mode = state == 0 ? 0 : 2;
        gEdit_mode = eEdit_mode_cheat;
        // Entry 24 without modifiers is GiveCreditsCheat in this mode, so credits still at 100
        // show that no handler ran. The same call also has to put the mode back to options.
        RunEditKey(SlotOf(24));
        EXPECT_EQ(gCredits, 100) << state;
        EXPECT_EQ(gEdit_mode, eEdit_mode_options) << state;
    }
    // The full state allows the keys in a network game too.
    gCheat_state = kCheat_state_full;
    // gNet_mode is still 2 from the loop's last pass, which is what makes this the network case.
    gEdit_mode = eEdit_mode_cheat;
    EXPECT_TRUE(EditKeysAllowed());
    gNet_mode = 0;
    gCheat_state = kCheat_state_offline;
    EXPECT_TRUE(EditKeysAllowed());
}

// The expected list starts at 1, so the test relies on the mode being 0 when it begins.
TEST_F(EditModeTest, TheModeKeyStepsThroughTheFiveModesAndShiftGoesBack) {
    gCheat_state = kCheat_state_offline;
    std::vector<int> forward;
    for (int i = 0; i < 5; i++) {
        CycleEditMode();
        forward.push_back(gEdit_mode);
    }
    EXPECT_EQ(forward, (std::vector<int>{1, 2, 3, 4, 0}));
    EXPECT_EQ(LastNotice(), "Edit mode: Options");
    // Going back from mode 0 wraps round to the last of the five modes.
    Hold({"LSHIFT"});
    CycleEditMode();
    EXPECT_EQ(gEdit_mode, eEdit_mode_special_volumes);
    EXPECT_EQ(LastNotice(), "Edit mode: Special Volumes");
    // Outside a race the volume editor does not start.
    EXPECT_EQ(gSpecial_volume_editing, 0);
}

// The modifiers add up: Shift 10, Alt 20, Ctrl 40, Caps Lock 80. Digit 3 with Ctrl is 43, and
// digit 9 with all four is 9 + 150 = 159.
TEST_F(EditModeTest, ThePowerupKeysNumberTheDigitByTheModifiers) {
    const struct {
        std::vector<const char*> held;
        int digit;
        int number;
    } cases[] = {
        {{}, 0, 0},         {{"LSHIFT"}, 3, 13},   {{"LALT"}, 3, 23},
        {{"LCTRL"}, 3, 43}, {{"CAPSLOCK"}, 3, 83}, {{"LCTRL", "LALT", "LSHIFT", "CAPSLOCK"}, 9, 159},
    };
    for (const auto& c : cases) {
        Hold(c.held);
        EXPECT_EQ(PowerupKeyNumber(c.digit), c.number) << c.number;
    }
}

// The three protections count up like a three-bit number: the first press sets the lowest, the
// fifth gives 5, so the first and third are on, and the eighth wraps to none.
TEST_F(EditModeTest, EightVulnerabilityPressesComeBackToFullyVulnerable) {
    std::vector<std::string> texts;
    for (int i = 0; i < 8; i++) {
        // Cleared before each press, so the text collected belongs to that press and not to an
        // earlier one.
        ResetHeadups();
        CycleVulnerability();
        texts.push_back(LastNotice());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{" NO ZOREVU", " NO CRUSHAGE", " NO ZOREVU NO CRUSHAGE", " NO WASTAGE",
                                               " NO ZOREVU NO WASTAGE", " NO CRUSHAGE NO WASTAGE",
                                               " NO ZOREVU NO CRUSHAGE NO WASTAGE", "FULLY VULNERABLE"}));
    // ORed together, the three flags give 0 only if every one of them is off again.
    EXPECT_EQ(car_.race_flags[0] | car_.race_flags[2] | car_.race_flags[3], 0);
}

TEST_F(EditModeTest, TheYonFactorHalvesToAnEighthThenStartsAgain) {
    // A known start makes the sequence fixed. Each expected factor is a power of two, which a
    // float holds exactly, so comparing for equality is sound.
    SetYonFactor(1.0f);
    std::vector<float> factors;
    std::vector<std::string> texts;
    for (int i = 0; i < 4; i++) {
        ResetHeadups();
        CycleYonFactor();
        factors.push_back(GetYonFactor());
        texts.push_back(LastNotice());
    }
    EXPECT_EQ(factors, (std::vector<float>{0.5f, 0.25f, 0.125f, 1.0f}));
    // The text number is 100 plus the halvings so far: 0.125 is three halvings, text 103, and the
    // return to 1 is text 100.
    EXPECT_EQ(texts, (std::vector<std::string>{"text 101", "text 102", "text 103", "text 100"}));
}

TEST_F(EditModeTest, TheDriverDamageTestRaisesTheUnitToAtLeastEighty) {
    gCheat_state = kCheat_state_offline;
    gEdit_mode = eEdit_mode_cheat;
    Hold({"LALT"});
    // The first pair lands on the minimum, 10 to 80; the second starts above it and still rises,
    // 85 to 87.
    for (const auto& c : {std::pair{10, 80}, std::pair{85, 87}}) {
        car_.zorevu_units[eUnit_driver].zorevu_level = c.first;
        RunEditKey(SlotOf(21));
        EXPECT_EQ(car_.zorevu_units[eUnit_driver].zorevu_level, c.second) << c.first;
    }
    // The engine has no such minimum: from 0 it goes to 21, well short of 80.
    car_.zorevu_units[eUnit_engine].zorevu_level = 0;
    RunEditKey(SlotOf(19));
    EXPECT_EQ(car_.zorevu_units[eUnit_engine].zorevu_level, 21);
}

TEST_F(EditModeTest, TheShellModelKeyFlipsTheViewedCarsShell) {
    gCheat_state = kCheat_state_offline;
    gEdit_mode = eEdit_mode_cheat;
    Hold({"LALT", "LCTRL"});
    RunEditKey(SlotOf(24));
    EXPECT_EQ(car_.shell_ok, 1);
    EXPECT_EQ(LastNotice(), "SHELL MODEL");
    // No release is needed between the two calls: telling a new press from a held key is the
    // dispatcher's work, and RunEditKey acts on each call.
    RunEditKey(SlotOf(24));
    EXPECT_EQ(car_.shell_ok, 0);
    EXPECT_EQ(LastNotice(), "COMPLEX MODELS");
}

TEST_F(EditModeTest, TheDustColoursRotateRound) {
    int saved_count = gDust_colour_count;
    gDust_colour_count = 3;
    gDust_colour_shift = 0;
    std::vector<int> shifts;
    // One press more than there are colours, so the wrap from 2 to 0 and the step after it are
    // both seen.
    for (int i = 0; i < 4; i++) {
        RotateDustColours();
        shifts.push_back(gDust_colour_shift);
    }
    EXPECT_EQ(shifts, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(LastNotice(), "Dust colour rotated");
    // EditModeTest saves neither value, so the test puts them back itself. The checks above are
    // EXPECTs, so a failure still gets here.
    gDust_colour_shift = 0;
    gDust_colour_count = saved_count;
}

TEST_F(EditModeTest, TheCreditKeysGiveAndTakeFiveThousand) {
    gCheat_state = kCheat_state_offline;
    gEdit_mode = eEdit_mode_cheat;
    gCredits = 1000;
    Hold({});
    RunEditKey(SlotOf(24));
    EXPECT_EQ(gCredits, 6000);
    // Same key and slot as before; only the held Shift makes RunEditKey pick TakeCreditsCheat,
    // which undoes the gift exactly.
    Hold({"LSHIFT"});
    RunEditKey(SlotOf(24));
    EXPECT_EQ(gCredits, 1000);
}

TEST_F(EditModeTest, TheEditPickerShownFollowsTheButtonMapPicker) {
    // gEdit_picker_shown changes when RunEditPickers runs, so each step calls it before looking.
    RunEditPickers();
    EXPECT_EQ(gEdit_picker_shown, 0);
    ToggleJoystickConfigPicker();
    RunEditPickers();
    EXPECT_EQ(gEdit_picker_shown, 1);
    // The mode key closes it.
    gCheat_state = kCheat_state_offline;
    CycleEditMode();
    RunEditPickers();
    EXPECT_EQ(gEdit_picker_shown, 0);
    JoystickPickersResetForTests();
}

}  // namespace
