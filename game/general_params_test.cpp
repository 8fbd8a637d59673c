/*
 * Checks the reading of GENERAL.TXT and of the key maps by writing files into a temporary data
 * directory and looking at the globals they fill. GeneralFile builds a complete file whose values
 * mostly carry their item number, so a value that lands in the wrong place shows where it came
 * from. CheckEveryLine holds the matching expectations and serves the plain file, the one with
 * comments and the one read after the cut-short cases. The remaining tests vary a single input:
 * the near distance, the gravity option, the credit ceilings, damaged files and key maps. Results
 * stay in globals, so tests that change an option or the key map index put it back.
 */
#include "game/general_params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cars/crush_settings.h"
#include "game/game_test_support.h"
#include "game/options.h"
#include "platform/keyboard.h"
#include "platform/platform_test_support.h"
#include "race/general_tables.h"
#include "race/race_options.h"
#include "world/smash_specs.h"
#include "world/special_volume.h"

namespace {

// 11 columns starting at base: a per-skill line and a network line.
std::vector<std::string> Row(int base) {
    // Row(2500) gives "2500, 2501, 2502" and "2503 2504 ... 2510". The first line uses commas and
    // the second spaces, so both kinds of separator are tried.
    std::string skill, net;
    for (int c = 0; c < 11; c++) {
        std::string v = std::to_string(base + c);
        if (c < 3) {
            skill += (c ? ", " : "") + v;
        } else {
            net += (c > 3 ? " " : "") + v;
        }
    }
    return {skill, net};
}

// A GENERAL.TXT with a distinct value on every line. With one_hither the
// second line holds one value; with noise, comment and blank lines stand
// between all lines.
std::string GeneralFile(bool one_hither = false, bool noise = false, const std::string& ceilings_net = "") {
    // The lines stand in the order in which LoadGeneralParameters reads them; a line added or left
    // out here shifts all later values.
    std::vector<std::string> lines = {
        "1", one_hither ? "2.25" : "2.25 2.5", "3.25", "4.25", "5", "6", "7.25 7.5 7.75", "START OF CRUSH SETTINGS",
        "4"};
    for (int i = 1; i <= 20; i++) {
        // The n-th of these crush values is 800 + n, so 814 is the fourteenth.
        lines.push_back(std::to_string(800 + i));
    }
    lines.push_back("END OF CRUSH SETTINGS");
    // Reals carry their item number before the point (9.25 is item 9), and integers carry it in
    // front of a two-digit column number (1202 is item 12, second value).
    for (const char* l : {"9.25 9.5 9.75", "10.25 10.5 10.75", "11.25 11.5 11.75", "1201 1202 1203", "1301 1302 1303",
                          "14.25 14.5 14.75", "1501 1502 1503", "1601 1602 1603", "1701 1702 1703", "1801 1802 1803",
                          "19.25 19.5 19.75", "TOKEN20", "FILE21.TXT", "22.75", "23.75"}) {
        lines.push_back(l);
    }
    for (const char* l : {"-1.5", "2.5", "3.5", "4.5", "5", "6", "SCREEN24", "8", "9", "10", "11"}) {
        lines.push_back(l);  // the special volume
    }
    // Nine rows with bases 2500, 2700 up to 4100: three for each of gUpgrade_start_values,
    // gUpgrade_ceilings and gUpgrade_race_levels.
    for (int r = 0; r < 9; r++) {
        for (const std::string& l : Row(2500 + 200 * r)) lines.push_back(l);
    }
    // In order: the upgrade price, the trade-in value and the two rows of power-up credits.
    for (int base : {4300, 4500, 4700, 4900}) {
        for (const std::string& l : Row(base)) lines.push_back(l);
    }
    // The first three are the starting values of the geometric tables and the next three their
    // ratios: armour 2 with 0.5, power 3 with 2, offensive 4 with 1.5.
    for (const char* l : {"2", "3", "4", "0.5", "2", "1.5", "57", "5801 5802 5803", "59 59 59 59 59"}) {
        lines.push_back(l);
    }
    for (const std::string& l : Row(6000)) lines.push_back(l);
    lines.push_back("6201 6202 6203");
    // Equal ceilings of 1000 make the credit periods easy to foresee: 50 ms for each second of
    // item 79.
    lines.push_back(ceilings_net.empty() ? "1000 1000 1000 1000 1000 1000 1000 1000" : ceilings_net);
    for (int base : {6400, 6600}) {
        for (const std::string& l : Row(base)) lines.push_back(l);
    }
    // The "2", "721", "722" in the middle are one counted item. If the count were ignored, the
    // gravity value 73.5 after them would be read from the wrong line.
    for (const char* l : {"68 68 68 68 68 68 68 68", "69", "70", "71", "2", "721", "722", "73.5", "74", "75", "76.5",
                          "77.5", "78", "10 20 30 40 50 60 70 80", "80", "81.5", "82.5", "83.5"}) {
        lines.push_back(l);
    }
    // The tail: the explosion section and the two built-in effects blocks.
    for (const char* l : {"1", "1234", "BOOM.PIX", "0",
                          // pick-ups
                          "2", "11", "12", "0", "0", "none", "1", "1, 2", "absolute", "3", "1 2 3", "0 0 0", "1 2", "3",
                          "4", "5", "6", "70", "1", "0.5 1", "&07", "relative", "-1 -1 -1", "1 1 1", "toward", "-2.5",
                          "1", "99", "7", "repeated", "100", "5", "12", "13", "2", "3 4", "5 9999",
                          // power-up objects
                          "0", "0", "0", "none", "0", "0", "0", "0", "none", "0"}) {
        lines.push_back(l);
    }
    // This first line is not taken as a value: the packed data mode still reads 1 from the line
    // after it. It does count in the line numbers of the cut-short test.
    std::string text = "@ GENERAL\n";
    for (const std::string& l : lines) {
        text += l + "\n";
        if (noise) {
            // The comment holds numbers on purpose, so that reading it as data would change the
            // results. The last line has only spaces, to try a blank line that isn't empty.
            text += "\n// a comment between values 1 2 3\n   \n";
        }
    }
    return text;
}

class GeneralParamsTest : public GameDataTest {
  protected:
    // Runs both halves of the loading, as the second continues in the file the first leaves open
    // and then closes it.
    void Load(const std::string& text) {
        WriteData("GENERAL.TXT", text);
        LoadGeneralParameters();
        FinishLoadingGeneral();
    }
};

// Integers and reals are both held as double, so one list can cover every kind of global.
struct tExpect {
    const char* what;
    double actual;
    double expected;
};

void CheckAll(const std::vector<tExpect>& cases) {
    for (const tExpect& c : cases) {
        // Compared as float, the type of the real globals; the whole numbers in the list are small
        // enough to be exact in it. The label tells which item failed.
        EXPECT_FLOAT_EQ((float)c.actual, (float)c.expected) << c.what;
    }
}

// Expects the file that GeneralFile() builds with its default ceilings and two near distances,
// loaded while gDorwicks_fannies is 0. With the option set, the gravity case would fail.
void CheckEveryLine() {
    std::vector<tExpect> cases = {
        {"1 packed data mode", (double)gPacked_data_mode, 1},
        {"2 hither", gCamera_hither, 4.5},
        {"2 chase hither", gChase_camera_hither, 5.0},
        {"3 yon", gYon, 3.25},
        {"4 camera angle", gCamera_angle, 4.25},
        {"5 dim factor", (double)gDim_factor, 5},
        {"8 crush 1", gCrush_contact_factor, 801},
        {"8 crush 2", gCrush_min_contact_energy, 802},
        {"8 crush 3", gCrush_diz_impact_amount, 803},
        {"8 crush 4", gCrush_depth_factor, 804},
        {"8 crush 5", gCrush_radius_squared, 805},
        {"8 crush 6", gSplit_edge_factor, 806},
        {"8 crush 7", gSplit_top_factor, 807},
        {"8 crush 8", (double)gSplit_zorevu_min, 808},
        {"8 crush 9", (double)gSplit_zorevu_diz, 809},
        {"8 crush 10", gFlap_start_percent, 810},
        {"8 crush 11", gFlap_swing_factor, 811},
        {"8 crush 12", gFlap_gravity, 812},
        {"8 crush 13", gBreak_off_factor, 813},
        {"8 crush 14", gDetach_delay, 814},
        {"8 crush 15", gDetach_base_threshold, 815},
        {"8 crush 16", gBend_threshold, 816},
        {"8 crush 17", gBend_percent, 817},
        {"8 crush 19", (double)gWhole_crush_zorevu_min, 819},
        {"8 crush 20", (double)gWhole_crush_zorevu_diz, 820},
        {"10 wheel reals", gWheel_damage_factors[0][2], 10.75},
        {"11 wheel reals", gWheel_damage_factors[1][0], 11.25},
        {"12 wheel ints", (double)gWheel_damage_values[0][1], 1202},
        {"13 wheel ints", (double)gWheel_damage_values[1][2], 1303},
        {"16 checkpoint credits", (double)gCheckpoint_credits[1], 1602},
        {"7 hit credits", gHit_credit_factors[0], 7.25},
        {"9 hit seconds", gHit_time_factors[1], 9.5},
        {"14 wasted credits", gWasted_credit_factors[2], 14.75},
        {"15 wasted seconds", (double)gWasted_time_awards[1], 1502},
        {"17 jump start", (double)gJump_start_price[2], 1703},
        {"18 credits per second", (double)gCredits_per_second_left[0], 1801},
        {"19 controls", gPlayer_car_control_values[1], 19.5},
        {"22 opponent start-up", (double)gOpponent_startup_values[0], 22},
        {"23 opponent start-up", (double)gOpponent_startup_values[1], 23},
        {"24 gravity (negative becomes 1)", gBuilt_in_special_volume.gravity_multiplier, 1.0},
        {"24 viscosity", gBuilt_in_special_volume.viscosity_multiplier, 2.5},
        {"24 car damage", gBuilt_in_special_volume.car_zorevu_per_ms, 3.5},
        {"24 ped damage", gBuilt_in_special_volume.ped_zorevu_per_ms, 4.5},
        {"24 camera effect", (double)gBuilt_in_special_volume.camera_effect_index, 5},
        {"24 sky colour", (double)gBuilt_in_special_volume.sky_colour, 6},
        {"24 entry sound", (double)gBuilt_in_special_volume.entry_sound, 8},
        {"24 exit sound", (double)gBuilt_in_special_volume.exit_sound, 9},
        {"24 engine noise", (double)gBuilt_in_special_volume.engine_noise_index, 10},
        {"24 material index", (double)gBuilt_in_special_volume.material_index, 11},
        {"24 sound type", (double)gBuilt_in_special_volume.sound_type, -1},
        {"51 armour 0", gArmour_level_factors[0], 2},
        {"54 armour 1", gArmour_level_factors[1], 1},
        {"54 armour 2", gArmour_level_factors[2], 0.5},
        {"52 power 0", gPower_level_factors[0], 3},
        {"55 power 2", gPower_level_factors[2], 12},
        {"53 offensive 0", gOffensive_level_factors[0], 4},
        {"56 offensive 2", gOffensive_level_factors[2], 9},
        {"57 time-bonus power-up", (double)gNet_time_bonus_powerup, 57},
        {"58 starting credits", (double)gStarting_credits[2], 5803},
        {"62 ceilings skill", gCredit_ceilings[1], 6202},
        {"63 ceilings net", gCredit_ceilings[10], 1000},
        {"69 tinted ms", (double)gTinted_poly_time_ms, 69000},
        {"70 pick-up respawn ms", (double)gPickup_respawn_ms, 70000},
        {"73 gravity", gDefault_gravity_multiplier, 73.5},
        {"76 demo screen", gDemo_screen_time, 76.5},
        {"77 demo nag", gDemo_nag_time, 77.5},
        {"78 single credit seconds", (double)gSingle_player_credit_seconds, 78},
        {"79 period type 0", (double)gNet_credit_period_ms[0], 500},
        {"79 period type 7", (double)gNet_credit_period_ms[7], 4000},
        {"80 tail links", (double)gTail_link_count, 80},
        {"81 tail link mass", gTail_link_mass, 81.5},
        {"82 tail ball mass", gTail_ball_mass, 82.5},
        {"83 mine mass", gMine_mass, 83.5},
    };
    // The 11-column rows: every column of every row.
    for (int c = 0; c < 11; c++) {
        // k picks the row and c the column, as in Row: column 4 of the second row of
        // gUpgrade_ceilings is 3100 + 200 + 4 = 3304.
        for (int k = 0; k < 3; k++) {
            cases.push_back({"25..30 table 1", (double)gUpgrade_start_values[k][c], (double)(2500 + 200 * k + c)});
            cases.push_back({"31..36 table 2", (double)gUpgrade_ceilings[k][c], (double)(3100 + 200 * k + c)});
            cases.push_back({"37..42 table 3", (double)gUpgrade_race_levels[k][c], (double)(3700 + 200 * k + c)});
        }
        cases.push_back({"43, 44 price", (double)gUpgrade_price[c], (double)(4300 + c)});
        cases.push_back({"45, 46 trade-in", (double)gGeneral_recovery_prices.trade_in_value[c], (double)(4500 + c)});
        cases.push_back({"47, 48 upgrade levels credits", gUpgrade_powerup_credits[0][c], (double)(4700 + c)});
        cases.push_back({"49, 50 upgrade maxima credits", gUpgrade_powerup_credits[1][c], (double)(4900 + c)});
        cases.push_back({"60, 61 recovery cost", gGeneral_recovery_prices.recovery_cost[c], (double)(6000 + c)});
        cases.push_back({"64, 65 car row", gCar_general_rows[0][c], (double)(6400 + c)});
        cases.push_back({"66, 67 car row", gCar_general_rows[1][c], (double)(6600 + c)});
    }
    CheckAll(cases);
    EXPECT_STREQ(gPlayer_car_resolution_file, "FILE21.TXT");
    EXPECT_STREQ(gBuilt_in_windscreen_name, "SCREEN24");
    EXPECT_EQ(gBuilt_in_special_volume.windscreen_material, nullptr);  // no such pixelmap
    // The geometric tables run to entry 99.
    float power = 3.0f;
    // Multiplied up step by step in float, the same way the table is filled. The result, 3 x 2 to
    // the power 99, is about 1.9e30 and still fits a float.
    for (int i = 1; i < kLevel_factor_count; i++) power *= 2.0f;
    EXPECT_FLOAT_EQ(gPower_level_factors[99], power);
    // The tail.
    EXPECT_EQ(gExplosion_first_value, 1);
    EXPECT_EQ(gWasted_explosion_sound, 1234);
    // The fourth line of the tail is 0, so the section describes no explosions and the pick-up
    // block follows at once.
    EXPECT_EQ(gWasted_explosions.count, 0);
    const tSmash_effects& pickup = gBuilt_in_smash_specs[kSmash_spec_pickup].effects;
    EXPECT_EQ(pickup.sound_count, 2);
    EXPECT_EQ(pickup.sounds[1], 12);
    EXPECT_EQ(pickup.spill.material, nullptr);
    ASSERT_EQ(pickup.launch_count, 1);
    // Delays are seconds in the file and milliseconds in memory: "1, 2" becomes 1000 and 2000.
    EXPECT_EQ(pickup.launches[0].delay_ms[0], 1000);
    EXPECT_EQ(pickup.launches[0].delay_ms[1], 2000);
    EXPECT_EQ(pickup.launches[0].absolute, 1);
    EXPECT_EQ(pickup.launches[0].noncar, 3);
    // The file gives the corners as "1 2 3" and then "0 0 0", the larger first, so this also shows
    // that they are sorted into minimum and maximum.
    EXPECT_FLOAT_EQ(pickup.launches[0].box[0], 0.0f);  // corner minimum
    EXPECT_FLOAT_EQ(pickup.launches[0].box[5], 3.0f);  // corner maximum
    EXPECT_FLOAT_EQ(pickup.launches[0].launch.reference_speed[1], 2.0f);
    EXPECT_FLOAT_EQ(pickup.launches[0].launch.spin, 7.0f);
    ASSERT_EQ(pickup.chain_count, 1);
    // A fraction of a second survives: "0.5 1" starts at 500 ms.
    EXPECT_EQ(pickup.chains[0].delay_ms[0], 500);
    EXPECT_STREQ(pickup.chains[0].name, "&07");
    EXPECT_EQ(pickup.chains[0].name_kind, 6);
    // "relative" reads as 0, where "absolute" gave 1 in the launch above.
    EXPECT_EQ(pickup.chains[0].absolute, 0);
    EXPECT_EQ(pickup.chains[0].direction, 1);
    EXPECT_FLOAT_EQ(pickup.chains[0].force, -2.5f);
    EXPECT_EQ(pickup.reserved_value, 99);
    EXPECT_EQ(pickup.powerup, 7);
    EXPECT_EQ(pickup.award_mode, kAward_repeated);
    EXPECT_FLOAT_EQ(pickup.credits, 100.0f);
    EXPECT_EQ(pickup.big_message, 13);
    ASSERT_EQ(pickup.variable_count, 2);
    EXPECT_EQ(pickup.variables[0].variable, 3);
    EXPECT_EQ(pickup.variables[0].amount, 4);
    // The last value of the pick-up block. If any earlier line had been taken twice or skipped,
    // this one would be wrong.
    EXPECT_EQ(pickup.variables[1].amount, 9999);
    // The second block follows the pick-up block directly, and its "none" shows that reading
    // resumed on the right line.
    EXPECT_EQ(gBuilt_in_smash_specs[kSmash_spec_powerup_object].effects.award_mode, kAward_none);
    for (const tSmashable_spec& spec : gBuilt_in_smash_specs) {
        EXPECT_EQ(spec.kind, 3);
        EXPECT_EQ(spec.mode, 3);
    }
}

TEST_F(GeneralParamsTest, EveryLineLandsInItsDestination) {
    // The file's gravity is -1.5, which becomes 1 only while this option is off.
    gDorwicks_fannies = 0;
    Load(GeneralFile());
    CheckEveryLine();
}

TEST_F(GeneralParamsTest, CommentAndBlankLinesBetweenValuesChangeNothing) {
    gDorwicks_fannies = 0;
    // The same expectations as for the plain file, so any comment or blank line taken as data
    // shows up as a shifted value.
    Load(GeneralFile(false, true));
    CheckEveryLine();
}

TEST_F(GeneralParamsTest, OneNearDistanceServesBothCameras) {
    // The second line is now just "2.25", which is doubled to 4.5 and used twice.
    Load(GeneralFile(true));
    EXPECT_FLOAT_EQ(gCamera_hither, 4.5f);
    EXPECT_FLOAT_EQ(gChase_camera_hither, 4.5f);
}

TEST_F(GeneralParamsTest, NegativeGravityKeptWithTheOption) {
    gDorwicks_fannies = 1;
    Load(GeneralFile());
    EXPECT_FLOAT_EQ(gBuilt_in_special_volume.gravity_multiplier, -1.5f);
    // Put back because CheckEveryLine relies on the option being off.
    gDorwicks_fannies = 0;
}

TEST_F(GeneralParamsTest, ACreditCeilingOfZeroGivesNoCreditPeriod) {
    // The eight ceilings belong to game types 0 to 7. Type 1 has 20 seconds and a ceiling of 1000,
    // giving 20000 / 20 = 1000 ms; zero and the negative ceiling give 0.
    Load(GeneralFile(false, false, "0 1000 -5 1000 1000 1000 1000 0.00001"));
    EXPECT_EQ(gNet_credit_period_ms[0], 0);
    EXPECT_EQ(gNet_credit_period_ms[1], 1000);
    EXPECT_EQ(gNet_credit_period_ms[2], 0);
    // 80 seconds over 0.00001 x 0.02 comes to about 4e11 ms, far beyond int, so the check asks
    // only that the result stays positive.
    EXPECT_GT(gNet_credit_period_ms[7], 0);  // huge, but a whole number of ms
}

TEST_F(GeneralParamsTest, BadFilesEndWithTheirMessages) {
    // The fixture's data directory is new and has no GENERAL.TXT yet, so opening it fails.
    EXPECT_NE(FatalText([] { LoadGeneralParameters(); }).find("Couldn't open General Settings file"),
              std::string::npos);
    // The 1 is taken as the packed data mode, and "abc" then stands where the near distances
    // belong.
    WriteData("GENERAL.TXT", "@\n1\nabc\n");
    EXPECT_NE(FatalText([] { LoadGeneralParameters(); }).find("Mysterious \"abc\" in GENERAL.TXT"), std::string::npos);
    // A file cut short in the crush settings.
    WriteData("GENERAL.TXT", "@\n1\n2\n3\n4\n5\n6\n7 7 7\nSTART OF CRUSH SETTINGS\n4\n1\n2\n");
    // The file ends inside the crush block, so the message comes from the crush settings' own
    // reader and not from the cut-short check that starts after it.
    EXPECT_NE(FatalText([] { LoadGeneralParameters(); }).find("Can't find end of CRUSH SETTINGS"), std::string::npos);
}

TEST_F(GeneralParamsTest, AFileCutShortIsNamedWithTheLineItEndsAfter) {
    const std::string whole = GeneralFile();
    std::vector<size_t> ends;  // the end of each line, its line break too
    for (size_t at = whole.find('\n'); at != std::string::npos; at = whole.find('\n', at + 1)) {
        // ends[k - 1] is the offset just past line k, so a substr of that length keeps exactly k
        // whole lines.
        ends.push_back(at + 1);
    }
    const int lines = (int)ends.size();
    // After the crush settings, in either turn of the reading, one line short.
    for (int kept : {31, 60, 95, lines - 30, lines - 1}) {
        SCOPED_TRACE(kept);
        WriteData("GENERAL.TXT", whole.substr(0, ends[kept - 1]));
        // The last two cuts lie in the tail, which LoadGeneralParameters never reaches, so
        // FinishLoadingGeneral has to run as well.
        std::string text = FatalText([] {
            LoadGeneralParameters();
            FinishLoadingGeneral();
        });
        EXPECT_NE(text.find("File GENERAL.TXT (cut short after line " + std::to_string(kept) + ") is corrupted"),
                  std::string::npos)
            << text;
    }
    // Shows that the whole text is accepted, so the failures above come from the cutting alone.
    Load(whole);  // whole, it reads to its end
    CheckEveryLine();
}

TEST_F(GeneralParamsTest, KeyMapOfTheOptionsDigit) {
    std::string two, zero;
    for (int i = 0; i < kGame_action_count; i++) {
        // Action i gets code i + 2, with Windows line ends that must count as white space. The
        // other file is a single line of zeros, so picking the wrong digit would be noticed.
        two += std::to_string(i + 2) + "\r\n";
        zero += "0 ";
    }
    WriteData("KEYMAP_0.TXT", zero);
    WriteData("KEYMAP_2.TXT", two);
    gKey_map_index = 2;
    LoadKeyMapping();
    EXPECT_EQ(gKey_mapping[0], 2);
    // Entry 76 belongs to the last of the 77 actions: 76 + 2 = 78.
    EXPECT_EQ(gKey_mapping[76], 78);
    gKey_map_index = 0;
}

TEST_F(GeneralParamsTest, BadKeyMapsAreRefused) {
    gKey_map_index = 1;
    // Only this first check runs without a KEYMAP_1.TXT; the cases below write one each.
    EXPECT_NE(FatalText([] { LoadKeyMapping(); }).find("Couldn't open Key Map file"), std::string::npos);
    std::string many;
    // Enough valid codes for every action, so a case that starts with a bad word can fail only
    // because of that word and not because the file is too short.
    for (int i = 0; i < kGame_action_count; i++) many += "5\n";
    struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {"151\n" + many, "entry 0 ('151')"},     {"-1\n" + many, "entry 0 ('-1')"}, {"-3\n" + many, "entry 0 ('-3')"},
        {"5 5 abc\n" + many, "entry 2 ('abc')"}, {"5 5 5\n", "entry 3 ('')"},
    };
    // Entries are counted from 0, so "5 5 abc" fails at entry 2. "5 5 5" runs out at entry 3,
    // reported with an empty word. The codes -1 and -3 lie on either side of the permitted -2.
    for (const auto& c : cases) {
        WriteData("KEYMAP_1.TXT", c.text);
        EXPECT_NE(FatalText([] { LoadKeyMapping(); }).find(c.expected), std::string::npos) << c.text;
    }
    gKey_map_index = 0;
}

TEST_F(GeneralParamsTest, AnActionLeftWithoutAKeyReadsAsNoKey) {
    std::string text = "-2\r\n";
    // Starts at 1 because the -2 has already taken entry 0; together they fill every action.
    for (int i = 1; i < kGame_action_count; i++) text += "5\r\n";
    WriteData("KEYMAP_1.TXT", text);
    gKey_map_index = 1;
    LoadKeyMapping();
    EXPECT_EQ(gKey_mapping[0], -2);
    // The code after the -2 still lands in its own entry, so an action without a key keeps its
    // place in the file.
    EXPECT_EQ(gKey_mapping[1], 5);
    gKey_map_index = 0;
}

}  // namespace
