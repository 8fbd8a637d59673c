// The cheat table over its 94 rows, codes typed by script, the cheat modes,
// flying, the race code and the network's announcements.
#include "commands/cheat_codes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "commands/commands_test_support.h"
#include "game/game_main.h"
#include "game/race_loop.h"
#include "game/race_setup.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "platform/keyboard.h"
#include "race/game_progress.h"
#include "sound/sound.h"

namespace {

// The codes: rows 0 to 93, then the main menu's.
const char* const kCodes[kCheat_row_count + 1] = {
    "RUSTWHISPER",   "SOLOGRUNT",      "SKYWILLOW",        "ENDOFTHELINE",   "RUSTYPISTON",   "GRUBBYPISTON",
    "GRUMPYPISTON",  "SOGGYSPROCKET",  "SPIKYSPROCKET",    "HOTBUMPER",      "SULKYBUMPER",   "GRIMEXHUST",
    "MUDDYEXHUST",   "CHEWYEXHUST",    "BONYGIZMO",        "NOISYGIZMO",     "WILDWIDGET",    "CRUDEWIDGET",
    "BENTBOLT",      "TIPSYBOLT",      "SILLYBOLT",        "LUMPYHINGE",     "TOUGHHINGE",    "DIZZYGOBLIN",
    "FIZZYGOBLIN",   "LOUDTURNIP",     "WOBBLYTURNIP",     "OILYTURNIP",     "SLICKMUFFIN",   "PUNYMUFFIN",
    "FUNKYTROLLEY",  "JOLLYTROLLEY",   "COLDKETTLE",       "GOOFYKETTLE",    "RUSTYROCKET",   "GRUBBYROCKET",
    "GRUMPYROCKET",  "SOGGYMOTOR",     "SPIKYMOTOR",       "HOTCLUTCH",      "SULKYCLUTCH",   "GRIMDIESEL",
    "MUDDYDIESEL",   "CHEWYDIESEL",    "BONYSPRING",       "NOISYSPRING",    "WILDBISCUIT",   "CRUDEBISCUIT",
    "BENTPOTHOLE",   "TIPSYPOTHOLE",   "SILLYPOTHOLE",     "LUMPYDOORKNOB",  "TOUGHDOORKNOB", "DIZZYENGINE",
    "FIZZYENGINE",   "LOUDTURBO",      "WOBBLYTURBO",      "OILYTURBO",      "SLICKGRUEL",    "PUNYGRUEL",
    "FUNKYSOCKS",    "JOLLYSOCKS",     "COLDBOTTLE",       "GOOFYBOTTLE",    "RUSTYCOBBLER",  "GRUBBYCOBBLER",
    "GRUMPYCOBBLER", "SOGGYHELMET",    "SPIKYHELMET",      "HOTWEEVIL",      "SULKYWEEVIL",   "GRIMLOBSTER",
    "MUDDYLOBSTER",  "CHEWYLOBSTER",   "BONYFUNNEL",       "NOISYFUNNEL",    "WILDPENGUIN",   "CRUDEPENGUIN",
    "BENTDONKEY",    "TIPSYDONKEY",    "SILLYDONKEY",      "LUMPYKIPPER",    "TOUGHKIPPER",   "DIZZYTROWEL",
    "FIZZYTROWEL",   "LOUDGOBSTOPPER", "WOBBLYGOBSTOPPER", "OILYGOBSTOPPER", "SLICKPIGLET",   "PUNYPIGLET",
    "FUNKYGUZZLER",  "JOLLYGUZZLER",   "COLDWINCH",        "STEELGONDOLIER", "OPENEVERYDOOR",
};
// These rows index both kCodes and gCheats, so the two tables must stay in the same order. Rows 4
// to 92 are the power-ups, and index 94 is the menu code, which has no command of its own.
enum { kFull_mode_row = 0, kOffline_mode_row = 1, kFlying_row = 2, kRace_row = 3, kRepair_row = 93 };

// Each letter of a word pressed and let go in turn, then the frames of the
// service step (each poll, then the cheat check) until the burst is over.
void Type(const std::vector<std::string>& bursts, void (*check)() = CheckCheatCode) {
    // A letter takes 120 ms, held for the first 60. RUSTWHISPER has 11 letters, so its last key
    // goes down at 1200 and up at 1260, and the pause moves the next burst to 2420.
    std::string script;
    int at = 0;
    for (const std::string& burst : bursts) {
        for (char c : burst) {
            script += "at " + std::to_string(at) + " key down " + c + "\n";
            script += "at " + std::to_string(at + 60) + " key up " + c + "\n";
            at += 120;
        }
        at += 1100;  // a pause that ends the burst
    }
    // A script that fails to load returns from Type alone; the calling test goes on and fails at
    // its own checks.
    ASSERT_EQ(HostLoadInputScript(script.c_str()), 1);
    uint32_t start = PDGetMilliseconds();
    // The unsigned difference stays right if the millisecond count wraps. The extra 500 ms come on
    // top of the last burst's pause, so that burst too is over before the loop stops.
    while (PDGetMilliseconds() - start < static_cast<uint32_t>(at + 500)) {
        PollKeys();
        check();
        // Steps of 20 ms are shorter than the 60 ms a key is down or up, so polling sees both the
        // press and the release, even for a doubled letter.
        HostSleep(20);
    }
}

using CheatTest = CommandStateTest;

TEST(CheatTable, EveryRowHoldsItsCodesHashAndItsCommand) {
    std::vector<int> powerups;
    // The power-up rows skip nine numbers of 0 to 97, which leaves 89 for rows 4 to 92. Row 4
    // gives 0, row 17 gives 13, row 18 gives 15 because 14 is skipped, and row 92 gives 97.
    for (int n = 0; n < 98; n++) {
        if (n != 14 && !(n >= 28 && n <= 31) && n != 46 && n != 50 && n != 89 && n != 95) {
            powerups.push_back(n);
        }
    }
    ASSERT_EQ(powerups.size(), 89u);
    // Two codes with the same pair of hashes could not be told apart, so a pair that is already in
    // the set fails the test.
    std::set<std::pair<uint32_t, uint32_t>> seen;
    for (int row = 0; row <= kCheat_row_count; row++) {
        uint32_t pair[2];
        ASSERT_TRUE(CheatWordHash(kCodes[row], pair)) << kCodes[row];
        EXPECT_TRUE(seen.insert({pair[0], pair[1]}).second) << kCodes[row];
        // The row after the last cheat has a null handler, and the code at this index is compared
        // with gMenu_cheat_code instead. The table therefore needs one entry more than
        // kCheat_row_count.
        if (row == kCheat_row_count) {
            EXPECT_EQ(gMenu_cheat_code[0], pair[0]);
            EXPECT_EQ(gMenu_cheat_code[1], pair[1]);
            EXPECT_EQ(gCheats[row].handler, nullptr);
            continue;
        }
        const tCheat& cheat = gCheats[row];
        EXPECT_EQ(cheat.code_1, pair[0]) << row;
        EXPECT_EQ(cheat.code_2, pair[1]) << row;
        if (row <= kOffline_mode_row) {
            EXPECT_EQ(cheat.handler, ToggleCheatMode);
            EXPECT_EQ(cheat.argument, row == kFull_mode_row ? kCheat_state_full : kCheat_state_offline);
        } else if (row == kFlying_row) {
            EXPECT_EQ(cheat.handler, FlyingCheat);
        } else if (row == kRace_row) {
            EXPECT_EQ(cheat.handler, CompleteRaceCheat);
        } else if (row == kRepair_row) {
            EXPECT_EQ(cheat.handler, FullRepairCheat);
        } else {
            EXPECT_EQ(cheat.handler, GivePowerupCheat) << row;
            EXPECT_EQ(cheat.argument, powerups[row - 4]) << row;
        }
    }
    // The argument checks above would still pass if both constants had the same value, so their
    // difference is checked by itself.
    EXPECT_NE(kCheat_state_full, kCheat_state_offline);
}

// No code holds the key that leaves the race for the menu (key-map entry
// 0) in any demo key map.
TEST(CheatTable, NoCodeTypesTheDemoKeyMapsMenuKey) {
    for (const char* form : {"KEYMAP_%d.TXT", "DKEYMAP%d.TXT"}) {
        for (int k = 0; k < 4; k++) {
            char name[32];
            std::snprintf(name, sizeof name, form, k);
            std::ifstream file(std::string(RUCKSTORM_SOURCE_DIR) + "/demo/game/DATA/" + name);
            // The first number in the file is entry 0. The starting -1 can equal no letter's key,
            // and a file that can't be read ends the test at the assertion.
            int menu_key = -1;
            ASSERT_TRUE(file >> menu_key) << name;
            for (const char* code : kCodes) {
                for (const char* c = code; *c != '\0'; c++) {
                    // Key numbers for letters run from 21 for A to 46 for Z, which holds because
                    // the codes are capitals throughout.
                    EXPECT_NE(21 + (*c - 'A'), menu_key) << code << " in " << name;
                }
            }
        }
    }
}

TEST(CheatTable, OnlyLettersAndDigitsHash) {
    uint32_t pair[2];
    EXPECT_FALSE(CheatWordHash("", pair));
    EXPECT_FALSE(CheatWordHash("low", pair));
    // The array was never initialised here, so the zeros must have been written by a refused call.
    EXPECT_EQ(pair[0] | pair[1], 0u);
    EXPECT_TRUE(CheatWordHash("R2D2", pair));
}

TEST_F(CheatTest, TheSameCheatModeCodeTwiceTurnsCheatingOffAndTheModeBackToOptions) {
    Type({kCodes[kFull_mode_row]});
    EXPECT_EQ(gCheat_state, kCheat_state_full);
    EXPECT_EQ(gEdit_mode, eEdit_mode_cheat);
    // Clears what the first code put up, so the list compared below holds the second code's notice
    // alone.
    ResetHeadups();
    Type({kCodes[kFull_mode_row]});
    EXPECT_EQ(gCheat_state, 0);
    EXPECT_EQ(gEdit_mode, eEdit_mode_options);
    // The fixture fills gGame_texts with "text N", so this wording can't have come from that
    // table.
    EXPECT_EQ(Notices(), (std::vector<std::string>{"Cheating Off"}));
}

TEST_F(CheatTest, TheOtherCheatModeCodeSwitchesStateWithoutCheatingOff) {
    // Both codes go in one call; the pause between bursts keeps them from being read as one long
    // word.
    Type({kCodes[kFull_mode_row], kCodes[kOffline_mode_row]});
    EXPECT_EQ(gCheat_state, kCheat_state_offline);
    for (const std::string& text : Notices()) {
        EXPECT_NE(text, "Cheating Off");
    }
}

TEST_F(CheatTest, APauseOverASecondSplitsACodeIntoTwoThatMatchNothing) {
    std::string code = kCodes[kFull_mode_row];
    // RUSTW and HISPER are typed with 1160 ms between the last release and the next press. Neither
    // half may match, and an unmatched word must put up no notice.
    Type({code.substr(0, 5), code.substr(5)});
    EXPECT_EQ(gCheat_state, 0);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(CheatTest, AfterTheFlyingCodeIsTypedOffTheFlyingKeyDoesNothing) {
    Type({kCodes[kFlying_row]});
    EXPECT_EQ(gCar_flying, 1);
    ToggleFlying();
    EXPECT_EQ(gCar_flying, 0);
    // Flying is switched on again so that the second code has something to turn off; otherwise the
    // check for 0 after it would prove nothing.
    ToggleFlying();
    EXPECT_EQ(gCar_flying, 1);
    Type({kCodes[kFlying_row]});
    EXPECT_EQ(gCar_flying, 0);
    // Typing the code off also withdraws the permission, which is why the key pressed next leaves
    // the car on the ground.
    EXPECT_EQ(gFlying_allowed, 0);
    ToggleFlying();
    EXPECT_EQ(gCar_flying, 0);
}

TEST_F(CheatTest, InANetworkGameOnlyTheFullCheatModeCodeTakesEffect) {
    // The fixture's TearDown sets this back to 0, so later tests run outside a network game.
    gNet_mode = 2;
    Type({kCodes[kOffline_mode_row], kCodes[kFlying_row], kCodes[4], kCodes[kRace_row]});
    EXPECT_EQ(gCheat_state, 0);
    EXPECT_EQ(gFlying_allowed, 0);
    EXPECT_EQ(gCar_flying, 0);
    EXPECT_EQ(gRace_exit_request, 0);
    Type({kCodes[kFull_mode_row]});
    EXPECT_EQ(gCheat_state, kCheat_state_full);
}

TEST_F(CheatTest, TheMenuCodeOpensEveryCarOnlyInTheMenu) {
    // ResetCommandState doesn't cover this flag, so the test saves it and puts it back itself.
    int saved = gAll_cars_open;
    gAll_cars_open = 0;
    // Typed through the race's check first, where the menu code must change nothing; the same
    // letters then go through the menu's check.
    Type({kCodes[kCheat_row_count]});
    EXPECT_EQ(gAll_cars_open, 0);
    Type({kCodes[kCheat_row_count]}, CheckMenuCheatCode);
    EXPECT_EQ(gAll_cars_open, 1);
    ToggleSound();  // the code switched the sound
    gAll_cars_open = saved;
}

// The race code typed during a race: the loop ends after that frame, won.
int gFrames_after_code = -1;
// Watches the race loop's steps by name. At the first ServiceGameInRace it calls the race code's
// handler directly, without typing, and moves the counter from -1 to 0. Each Timers_StartFrame
// after that adds one, so a count still at 0 means no new frame began.
void TypeRaceCodeOnTheFirstFrame(const char* step) {
    std::string name = step;
    if (name == "ServiceGameInRace" && gFrames_after_code < 0) {
        gFrames_after_code = 0;
        CompleteRaceCheat(0);
    } else if (name == "Timers_StartFrame" && gFrames_after_code >= 0) {
        gFrames_after_code++;
    }
}

TEST_F(CheatTest, TheRaceCodeEndsTheLoopAfterItsFrameAsWon) {
    ResetGameClockForTests();
    PRAXReset();
    gGame_state = eGame_race;
    // Leaves a minute on the race clock, so that the loop's end comes from the code and not from
    // the time running out.
    gRace_time_left = 60000;
    gFrames_after_code = -1;
    gRace_step_observer = TypeRaceCodeOnTheFirstFrame;
    int result = RaceMainLoop();
    // The observer is a global, so it is removed before another test can run the loop with it.
    gRace_step_observer = nullptr;
    gGame_state = eGame_intro;
    EXPECT_EQ(result, eRace_won);
    EXPECT_EQ(gFrames_after_code, 0);
}

}  // namespace
