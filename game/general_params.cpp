// Reading GENERAL.TXT and the key maps.
#include "game/general_params.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cars/crush_settings.h"
#include "game/game_data_files.h"
#include "kit/registry.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/pd_input.h"
#include "platform/utility.h"
#include "platform/whole_numbers.h"
#include "platform/win32_main.h"
#include "race/general_tables.h"
#include "race/race_options.h"
#include "world/smash_specs.h"
#include "world/special_volume.h"

namespace {

// Open from LoadGeneralParameters until FinishLoadingGeneral, which continues at the position
// where the first left off; 0 when no file is held.
tFile_handle gGeneral_file = 0;

// Runs of delimiters count as one, so "1, 2" is two values, and so is "1/2".
const char* const kValue_delimiters = "\t ,/";

// The tokens of the next data line, at most max of them.
int ReadLineTokens(tFile_handle file, char* line, char** tokens, int max) {
    if (GetNextTextLine(file, line) == nullptr) {
        EndOfWholeFile(file);
    }
    int count = 0;
    // strtok cuts the line in place and the tokens point into it, so the caller's line buffer must
    // outlive them. Tokens past max are dropped.
    for (char* token = std::strtok(line, kValue_delimiters); token != nullptr && count < max;
         token = std::strtok(nullptr, kValue_delimiters)) {
        tokens[count++] = token;
    }
    return count;
}

// A token that doesn't start with a number gives 0, and "12abc" gives 12. Values outside the range
// of int are held at its limits where long is the wider type.
int TokenToInt(const char* token) {
    long value = std::strtol(token, nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : (int)value;
}

// One line of count integers; missing ones read as 0.
void ReadLineIntArray(tFile_handle file, int count, int* values) {
    char line[kText_line_capacity];
    // Sized for the widest row, so count must not exceed kGeneral_column_count.
    char* tokens[kGeneral_column_count];
    int found = ReadLineTokens(file, line, tokens, count);
    for (int i = 0; i < count; i++) {
        // Entries of tokens at or above found were never set, so they must not be read.
        values[i] = i < found ? TokenToInt(tokens[i]) : 0;
    }
}

// An 11-column row: a per-skill line, then a per-network-type line.
void ReadIntRow(tFile_handle file, int* row) {
    ReadLineIntArray(file, kSkill_level_count, row);
    ReadLineIntArray(file, kGeneral_column_count - kSkill_level_count, row + kSkill_level_count);
}

// The real-valued twin of ReadIntRow: the same two lines and the same 11 columns.
void ReadFloatRow(tFile_handle file, float* row) {
    ReadLineFloatArray(file, kSkill_level_count, row);
    ReadLineFloatArray(file, kGeneral_column_count - kSkill_level_count, row + kSkill_level_count);
}

// Takes one or two near distances and stores them doubled: "2.25 2.5" gives 4.5 for gCamera_hither
// and 5.0 for gChase_camera_hither, while "2.25" alone gives 4.5 for both.
void ReadHitherLine(tFile_handle file) {
    char line[kText_line_capacity];
    char copy[kText_line_capacity];
    if (GetNextTextLine(file, line) == nullptr) {
        EndOfWholeFile(file);
    }
    // strtok is about to cut up the line, and the error message needs it whole.
    std::memcpy(copy, line, sizeof(copy));
    char* tokens[2];
    int found = 0;
    for (char* token = std::strtok(line, kValue_delimiters); token != nullptr && found < 2;
         token = std::strtok(nullptr, kValue_delimiters)) {
        tokens[found++] = token;
    }
    char* end = nullptr;
    float first = found > 0 ? std::strtof(tokens[0], &end) : 0.0f;
    // strtof leaves end at the start of the token when it finds no number. The found test comes
    // first because tokens[0] is unset on a line without tokens.
    if (found == 0 || end == tokens[0]) {
        FatalError(178, copy, "GENERAL.TXT");
    }
    float second = first;
    if (found > 1) {
        char* second_end = nullptr;
        float value = std::strtof(tokens[1], &second_end);
        // A second token that isn't a number is ignored, and the first distance then serves both
        // cameras.
        if (second_end != tokens[1]) {
            second = value;
        }
    }
    gCamera_hither = first * 2.0f;
    gChase_camera_hither = second * 2.0f;
}

// Entry i is first x ratio to the power i: 3 and 2 give 3, 6, 12 and so on. The table must have
// room for kLevel_factor_count entries.
void FillGeometricTable(float* table, float first, float ratio) {
    table[0] = first;
    for (int i = 1; i < kLevel_factor_count; i++) {
        table[i] = table[i - 1] * ratio;
    }
}

// seconds x 1000 / (ceiling x 0.02) in whole ms; 0 (no credits over time)
// when the ceiling is not above 0.
int CreditPeriodMs(int seconds, float ceiling) {
    // For 10 seconds and a ceiling of 1000 the divisor is 20, and 10000 ms / 20 gives a period of
    // 500 ms.
    double divisor = (double)ceiling * 0.02;
    // Written as a negated comparison so that a divisor that is not a number also ends here.
    if (!(divisor > 0.0)) {
        return 0;
    }
    double period = (double)seconds * 1000.0 / divisor;
    return period > 0.0 ? WholeNumber(period) : 0;
}

}  // namespace

// The file has no keys: a value is known only by its position, so the order of the reads is the
// file format. The numbers at the line ends are the item numbers. Dropping, adding or moving a
// read shifts everything after it, the tail included.
void LoadGeneralParameters() {
    tFile_handle file = OpenDataFile("GENERAL.TXT", "rt");
    if (file == 0) {
        FatalError(8);
    }
    // A load that was never finished still holds its file; it is closed before the handle is
    // replaced.
    if (gGeneral_file != 0) {
        PackedFile_Close(gGeneral_file);
    }
    gGeneral_file = file;
    // Some items are read only to move past their lines, and their values end up here.
    int unused[8];
    float unused_real;
    char token[kText_line_capacity];

    gPacked_data_mode = ReadLineInt(file);                              // 1
    ReadHitherLine(file);                                               // 2
    gYon = ReadLineFloat(file);                                         // 3
    gCamera_angle = ReadLineFloat(file);                                // 4
    gDim_factor = ReadLineInt(file);                                    // 5
    // The value is not kept, but the line must still be consumed.
    ReadLineInt(file);                                                  // 6
    ReadLineFloatArray(file, kSkill_level_count, gHit_credit_factors);  // 7
    LoadCrushSettings(file);                                            // 8
    // Read in two turns up to its last line: a file cut short is named (the
    // crush settings above find their own end).
    RequireWholeFile(file, "GENERAL.TXT");
    ReadLineFloatArray(file, kSkill_level_count, gHit_time_factors);  // 9
    for (int i = 0; i < 2; i++) {                                     // 10, 11
        ReadLineFloatArray(file, kSkill_level_count, gWheel_damage_factors[i]);
    }
    for (int i = 0; i < 2; i++) {  // 12, 13
        ReadLineIntArray(file, kSkill_level_count, gWheel_damage_values[i]);
    }
    ReadLineFloatArray(file, kSkill_level_count, gWasted_credit_factors);      // 14
    ReadLineIntArray(file, kSkill_level_count, gWasted_time_awards);           // 15
    ReadLineIntArray(file, kSkill_level_count, gCheckpoint_credits);           // 16
    ReadLineIntArray(file, kSkill_level_count, gJump_start_price);             // 17
    ReadLineIntArray(file, kSkill_level_count, gCredits_per_second_left);      // 18
    ReadLineFloatArray(file, kSkill_level_count, gPlayer_car_control_values);  // 19
    // Read into a scratch buffer that nothing uses afterwards; item 21 is the name that is kept.
    ReadLineString(file, token);                                               // 20
    ReadLineString(file, gPlayer_car_resolution_file);                         // 21
    for (int i = 0; i < 2; i++) {                                              // 22, 23
        // These are reals in the file but are kept as whole numbers: 22.75 becomes 22.
        gOpponent_startup_values[i] = WholeNumber(ReadLineFloat(file));
    }
    // Only the windscreen's name is taken now; FinishLoadingGeneral turns it into a material
    // later.
    ReadSpecVolProps(file, &gBuilt_in_special_volume, gBuilt_in_windscreen_name, 0);  // 24
    // Each pass reads a two-line row, so three passes cover six items.
    for (int k = 0; k < 3; k++) {                                                     // 25..30
        ReadIntRow(file, gUpgrade_start_values[k]);
    }
    for (int k = 0; k < 3; k++) {  // 31..36
        ReadIntRow(file, gUpgrade_ceilings[k]);
    }
    for (int k = 0; k < 3; k++) {  // 37..42
        ReadIntRow(file, gUpgrade_race_levels[k]);
    }
    ReadIntRow(file, gUpgrade_price);                           // 43, 44
    ReadIntRow(file, gGeneral_recovery_prices.trade_in_value);  // 45, 46
    SetDefaultRepairPrices(&gGeneral_recovery_prices);
    for (int i = 0; i < 2; i++) {  // 47..50
        ReadFloatRow(file, gUpgrade_powerup_credits[i]);
    }
    // The file lists all three first values before the three ratios, so both sets must be in hand
    // before a table can be filled. The order is armour, power, offensive.
    float firsts[3], ratios[3];
    for (float& first : firsts) {  // 51..53
        first = ReadLineFloat(file);
    }
    for (float& ratio : ratios) {  // 54..56
        ratio = ReadLineFloat(file);
    }
    FillGeometricTable(gArmour_level_factors, firsts[0], ratios[0]);
    FillGeometricTable(gPower_level_factors, firsts[1], ratios[1]);
    FillGeometricTable(gOffensive_level_factors, firsts[2], ratios[2]);
    gNet_time_bonus_powerup = ReadLineInt(file);                    // 57
    ReadLineIntArray(file, kSkill_level_count, gStarting_credits);  // 58
    ReadLineIntArray(file, 5, unused);                              // 59
    ReadFloatRow(file, gGeneral_recovery_prices.recovery_cost);     // 60, 61
    ReadFloatRow(file, gCredit_ceilings);                           // 62, 63
    for (int i = 0; i < 2; i++) {                                   // 64..67
        ReadFloatRow(file, gCar_general_rows[i]);
    }
    ReadLineIntArray(file, 8, unused);                               // 68
    // Seconds become milliseconds, 69 giving 69000. Multiplying by a real keeps a large value from
    // overflowing int before WholeNumber gets it.
    gTinted_poly_time_ms = WholeNumber(ReadLineInt(file) * 1000.0);  // 69
    gPickup_respawn_ms = WholeNumber(ReadLineInt(file) * 1000.0);    // 70
    ReadLineInt(file);                                               // 71
    // This item is a count followed by that many lines, so its length varies with the file.
    SkipCountedLines(file);                                          // 72
    gDefault_gravity_multiplier = ReadLineFloat(file);               // 73
    unused_real = ReadLineFloat(file);                               // 74
    unused_real = ReadLineFloat(file);                               // 75
    (void)unused_real;
    gDemo_screen_time = ReadLineFloat(file);            // 76
    gDemo_nag_time = ReadLineFloat(file);               // 77
    gSingle_player_credit_seconds = ReadLineInt(file);  // 78
    int seconds[8];
    ReadLineIntArray(file, 8, seconds);  // 79
    for (int t = 0; t < 8; t++) {
        // Uses the network half of gCredit_ceilings, where game type t sits in column
        // kSkill_level_count + t, so items 62 and 63 must already be read.
        gNet_credit_period_ms[t] = CreditPeriodMs(seconds[t], gCredit_ceilings[kSkill_level_count + t]);
    }
    gTail_link_count = ReadLineInt(file);   // 80
    gTail_link_mass = ReadLineFloat(file);  // 81
    gTail_ball_mass = ReadLineFloat(file);  // 82
    // The file is deliberately left open here, positioned at the explosion section.
    gMine_mass = ReadLineFloat(file);       // 83
}

void FinishLoadingGeneral() {
    // Without a file in hand there is nothing to finish, so a repeated call does nothing.
    if (gGeneral_file == 0) {
        return;
    }
    // The lookup gives null when no pixelmap of that name is registered, so it has to wait until
    // the pixelmaps are loaded.
    gBuilt_in_special_volume.windscreen_material = BrMapFind(gBuilt_in_windscreen_name);
    // The explosion section comes before the smash specs in the file, so these two reads can't
    // change places.
    ReadExplosionSection(gGeneral_file, &gExplosion_first_value, &gWasted_explosion_sound, &gWasted_explosions);
    ReadDefaultSmashSpec(gGeneral_file);
    PackedFile_Close(gGeneral_file);
    // Cleared so that the next LoadGeneralParameters doesn't close the same handle again.
    gGeneral_file = 0;
}

// Reads character by character instead of by line, so the codes may stand one to a line or all on
// one. The position of a code is the action it belongs to, and text after the last action's code
// is not read.
void LoadKeyMapping() {
    char name[32];
    std::snprintf(name, sizeof(name), "KEYMAP_%d.TXT", gKey_map_index);
    tFile_handle file = OpenDataFile(name, "rt");
    if (file == 0) {
        FatalError(9);
    }
    char message[kPath_capacity + 96];
    for (int action = 0; action < kGame_action_count; action++) {
        char number[16];
        int length = 0;
        int c = PackedFile_GetC(file);
        while (c != -1 && std::isspace(c)) {
            c = PackedFile_GetC(file);
        }
        // Keeps at most 15 characters, leaving room for the terminator. The -1 test also ends a
        // last code that has no white space after it.
        while (c != -1 && !std::isspace(c) && length < (int)sizeof(number) - 1) {
            number[length++] = (char)c;
            c = PackedFile_GetC(file);
        }
        number[length] = 0;
        char* end = nullptr;
        // An empty word converts to 0, which is a valid code, so a file that ends early is caught
        // by its zero length. A non-zero *end catches words such as "5a" that only begin with a
        // number.
        long code = std::strtol(number, &end, 10);
        // -2 is an action the Controls menu left without a key.
        if (length == 0 || *end != 0 || (code < 0 && code != kNo_key_assigned) || code >= kKey_count) {
            // Closed before the message, since that call ends the program.
            PackedFile_Close(file);
            std::snprintf(message, sizeof(message),
                          "Key map file '%s': entry %d ('%s') is not a key code 0..%d (or -2 for none)", name, action,
                          number, kKey_count - 1);
            PDShowFatalErrorAndExit(message);
        }
        gKey_mapping[action] = (int)code;
    }
    PackedFile_Close(file);
}
