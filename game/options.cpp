// Reading and writing OPTIONS.TXT.
#include "game/options.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ai/drones.h"
#include "frontend/frontend.h"
#include "game/game_data_files.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/pd_file_replace.h"
#include "platform/text_fields.h"
#include "platform/utility.h"
#include "platform/whole_numbers.h"
#include "race/game_progress.h"
#include "replay/replay.h"

float GetYon() { return gYon; }
// Values under 5 are raised to 5: 3 becomes 5, while 120.5 stays. ApplyOption stores the "Yon"
// line through here too, so the limit also holds for what the file gives.
void SetYon(float yon) { gYon = yon < 5.0f ? 5.0f : yon; }
float GetYonFactor() { return gYon_factor; }
void SetYonFactor(float factor) { gYon_factor = factor; }
int GetScreenSize() { return gScreen_size; }
void SetScreenSize(int size) { gScreen_size = size; }

namespace {

// Tells ApplyOption how to store a setting and WriteOption how to print it, so a new kind needs a
// case in both switches. kOption_int and kOption_int_i print the same text, since printf treats %d
// and %i alike.
enum tOption_kind {
    kOption_int,      // "%d"
    kOption_int_i,    // "%i"
    kOption_float,    // "%f"
    kOption_yon,      // "%f" through SetYon
    kOption_string,   // "key 0", then the string
    kOption_banner,   // "key switch", then the string
    kOption_name,     // the player's name
    kOption_drones,   // "%d" through GetDronesOn and SetDronesOn
    kOption_map_mode  // written as 1
};

// One row serves both reading and writing, so a setting added to the table is handled both ways.
// Keys are compared with strcmp, so case counts.
struct tOption {
    const char* key;
    tOption_kind kind;
    // Untyped, so the kind has to fit what it points at: an int for the whole-number kinds, a
    // float for the float and yon kinds, a char array for the string kinds. Apart from the
    // player's name, such an array must hold kOption_string_capacity bytes. It is null for the
    // drones, whose value is reached through functions.
    void* value;
    int* switch_value;  // banner: its switch
};

// In the order SaveOptions writes them.
const tOption kOptions[] = {
    {"YonFactor", kOption_float, &gYon_factor, nullptr},
    {"SkyTextureOn", kOption_int, &gSky_texture_on, nullptr},
    {"CarTexturingLevel", kOption_int, &gCar_texturing_level, nullptr},
    {"RoadTexturingLevel", kOption_int, &gRoad_texturing_level, nullptr},
    {"WallTexturingLevel", kOption_int, &gWall_texturing_level, nullptr},
    {"ShadowLevel", kOption_int, &gShadow_level, nullptr},
    {"DepthCueingOn", kOption_int, &gDepth_cueing_on, nullptr},
    {"Yon", kOption_yon, &gYon, nullptr},
    {"CarSimplificationLevel", kOption_int, &gCar_simplification_level, nullptr},
    {"AccessoryRendering", kOption_int, &gAccessory_rendering, nullptr},
    {"SmokeOn", kOption_int, &gSmoke_on, nullptr},
    {"SoundDetailLevel", kOption_int, &gSound_detail_level, nullptr},
    {"ScreenSize", kOption_int, &gScreen_size, nullptr},
    {"MapRenderX", kOption_float, &gMap_render_x, nullptr},
    {"MapRenderY", kOption_float, &gMap_render_y, nullptr},
    {"MapRenderWidth", kOption_float, &gMap_render_width, nullptr},
    {"MapRenderHeight", kOption_float, &gMap_render_height, nullptr},
    {"MapMode", kOption_map_mode, &gMap_mode, nullptr},
    {"PlayerName", kOption_name, gPlayer_name, nullptr},
    {"EVolume", kOption_int, &gEffects_volume, nullptr},
    {"MVolume", kOption_int, &gMusic_volume, nullptr},
    {"KeyMapIndex", kOption_int, &gKey_map_index, nullptr},
    {"MapTrans", kOption_int, &gMap_trans, nullptr},
    {"HeadupMapX", kOption_int, &gHeadup_map_x, nullptr},
    {"HeadupMapY", kOption_int, &gHeadup_map_y, nullptr},
    {"HeadupMapW", kOption_int, &gHeadup_map_w, nullptr},
    {"HeadupMapH", kOption_int, &gHeadup_map_h, nullptr},
    {"CameraType", kOption_int, &gCamera_type, nullptr},
    {"ARCameraType", kOption_int, &gAR_camera_type, nullptr},
    {"GoreLevel", kOption_int, &gGore_level, nullptr},
    {"AnimalsOn", kOption_int, &gAnimals_on, nullptr},
    {"FlameThrowerOn", kOption_int, &gFlame_thrower_on, nullptr},
    {"MinesOn", kOption_int, &gMines_on, nullptr},
    {"DronesOn", kOption_drones, nullptr, nullptr},
    {"MiniMapVisible", kOption_int_i, &gMini_map_visible, nullptr},
    {"SkillLevel", kOption_int, &gSkill_level, nullptr},
    {"AmbientSound", kOption_int_i, &gAmbient_sound, nullptr},
    {"AutoLoad", kOption_int, &gAuto_load, nullptr},
    {"DorwicksFannies", kOption_int, &gDorwicks_fannies, nullptr},
    {"QuickTimeQuality", kOption_string, gMovie_quality, nullptr},
    {"QuickTimeCompressor", kOption_string, gMovie_compressor, nullptr},
    {"QuickTimeBanner", kOption_banner, gMovie_banner_text, &gMovie_banner_on},
    {"QuickTimeTempPath", kOption_string, gMovie_temp_path, nullptr},
    {"QuickTimeMoviePathStub", kOption_string, gMovie_path_stub, nullptr},
    {"NETGAMETYPE", kOption_int, &gNet_game_type, nullptr},
};

// Read like the others, written after the network settings.
const tOption kHeadup_detail_option = {"HeadupDetailLevel", kOption_int, &gHeadup_detail_level, nullptr};

const char kOptions_file[] = "OPTIONS.TXT";

// Runs before the file is read, so a key listed here but missing from the file ends with this
// value. Settings not listed, such as gScreen_size and gKey_map_index, are left here as they were.
void SetDefaults() {
    gMusic_volume = 200;
    gEffects_volume = 200;
    gSkill_level = 1;
    gMap_render_x = 6.0f;
    gMap_render_y = 6.0f;
    gHeadup_map_x = 228;
    gHeadup_map_y = 150;
    gHeadup_map_w = 48;
    gMap_mode = 1;
    gMini_map_visible = 1;
    gAccessory_rendering = 1;
    gShadow_level = 1;
    gAnimals_on = 1;
    gFlame_thrower_on = 1;
    gMines_on = 1;
}

// Empties the movie settings before a read, so that strings from an earlier load do not pass for
// ones given by the file. SetMovieExportDefaults fills in what is unset afterwards.
void ResetMovieSettings() {
    gMovie_quality[0] = 0;
    gMovie_compressor[0] = 0;
    gMovie_banner_on = 0;
    gMovie_banner_text[0] = 0;
    gMovie_temp_path[0] = 0;
    gMovie_path_stub[0] = 0;
}

// The next line of the file as it stands, cut at its line end, into s.
void ReadStringLine(tFile_handle file, char* s, size_t capacity) {
    char line[kOption_string_capacity];
    // At the end of the file there is no line to take; the buffer is then made an empty string, so
    // s becomes empty instead of receiving unset bytes.
    if (PackedFile_GetS(line, sizeof(line), file) == nullptr) {
        line[0] = 0;
    }
    CutAtLineEnd(line);
    CopyTextField(s, capacity, line);
}

// Must be called right after the key's line was read: the string kinds take the line that follows
// from the same file. number is 0 when the key stood alone on its line.
void ApplyOption(const tOption& option, float number, tFile_handle file) {
    switch (option.kind) {
    case kOption_int:
    case kOption_int_i:
    // The value has passed through a float, which holds every whole number exactly only up to
    // 16,777,216. A huge one such as 1e30 ends as INT_MAX.
    case kOption_map_mode: *static_cast<int*>(option.value) = WholeNumber(number); break;
    case kOption_float: *static_cast<float*>(option.value) = number; break;
    case kOption_yon: SetYon(number); break;
    case kOption_drones: SetDronesOn(WholeNumber(number)); break;
    case kOption_banner:
        *option.switch_value = WholeNumber(number);
        ReadStringLine(file, static_cast<char*>(option.value), kOption_string_capacity);
        break;
    case kOption_string: ReadStringLine(file, static_cast<char*>(option.value), kOption_string_capacity); break;
    // The name's array has a size of its own, so that size is the limit here and a longer name is
    // cut.
    case kOption_name: ReadStringLine(file, gPlayer_name, sizeof(gPlayer_name)); break;
    }
}

// Keys may come in any order, and when one appears twice the later line wins. An unknown key costs
// only its own line; the line after it is again parsed as a key.
void ReadOptionsFile(tFile_handle file) {
    char line[80];
    while (PackedFile_GetS(line, sizeof(line), file) != nullptr) {
        char key[80];
        float number = 0.0f;
        // A blank line yields no word, so the result is below 1 and the line is skipped. A key
        // without a number yields 1 and leaves number at 0. The width 79 leaves room in key for
        // the terminator.
        if (std::sscanf(line, "%79s%f", key, &number) < 1) {
            continue;
        }
        // This key has no table row but is followed by a string line, which has to be consumed as
        // well. Otherwise its text would be parsed as a key, and a string like "MinesOn 0" would
        // change a setting.
        if (std::strcmp(key, "NetName") == 0) {
            char ignored[kOption_string_capacity];
            ReadStringLine(file, ignored, sizeof(ignored));
            continue;
        }
        if (std::strcmp(key, "NETSETTINGS") == 0) {
            int block = WholeNumber(number);
            tNet_settings settings;
            // Read into a local before the block number is checked: even a refused block must have
            // its lines consumed, or they would be parsed as keys.
            ReadNetSettings(file, &settings);
            if (block >= 0 && block < kNet_settings_block_count) {
                gNet_settings[block] = settings;
            } else {
                DebugPrintf("OPTIONS.TXT: NETSETTINGS block %d is not one of 0..8; ignored", block);
            }
            continue;
        }
        if (std::strcmp(key, kHeadup_detail_option.key) == 0) {
            ApplyOption(kHeadup_detail_option, number, file);
        }
        for (const tOption& option : kOptions) {
            if (std::strcmp(key, option.key) == 0) {
                ApplyOption(option, number, file);
                break;
            }
        }
    }
}

// The buffer has room for one string setting plus 64 bytes for its key, number and line ends;
// vsnprintf cuts a longer result. The attribute lets the compiler check the arguments against the
// format.
__attribute__((format(printf, 2, 3))) void Append(std::string* text, const char* format, ...) {
    char line[kOption_string_capacity + 64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    *text += line;
}

// Prints a setting in the form ApplyOption takes back. With gYon at 120.5 the line is "Yon
// 120.500000"; a banner that is switched on gives "QuickTimeBanner 1" and then its text on the
// next line.
void WriteOption(std::string* text, const tOption& option) {
    switch (option.kind) {
    case kOption_int: Append(text, "%s %d\n", option.key, *static_cast<int*>(option.value)); break;
    case kOption_int_i: Append(text, "%s %i\n", option.key, *static_cast<int*>(option.value)); break;
    // LoadOptions sets the mode to 1 whatever the file says, so the variable is not consulted
    // here.
    case kOption_map_mode: Append(text, "%s %d\n", option.key, 1); break;
    case kOption_drones: Append(text, "%s %d\n", option.key, GetDronesOn()); break;
    case kOption_float:
    case kOption_yon: Append(text, "%s %f\n", option.key, *static_cast<float*>(option.value)); break;
    // The 0 only fills the number's place on the key's line. The string gets a line to itself
    // because it may hold spaces, at which the %s of the reader would stop.
    case kOption_string: Append(text, "%s 0\n%s\n", option.key, static_cast<char*>(option.value)); break;
    case kOption_banner:
        Append(text, "%s %d\n%s\n", option.key, *option.switch_value, static_cast<char*>(option.value));
        break;
    case kOption_name:
        // An empty name stays empty in memory; only the file receives the default.
        Append(text, "%s 0\n%s\n", option.key, gPlayer_name[0] != 0 ? gPlayer_name : kDefault_player_name);
        break;
    }
}

}  // namespace

// The lines carry no keys, so position alone ties a value to its field. The order here and in
// WriteNetSettings must change together.
void ReadNetSettings(tFile_handle file, tNet_settings* settings) {
    settings->enable_text_messages = ReadLineInt(file);
    settings->show_cars_on_map = ReadLineInt(file);
    settings->show_powerups_on_map = ReadLineInt(file);
    settings->pickup_respawn = ReadLineInt(file);
    settings->waste_to_transfer = ReadLineInt(file);
    settings->open_game = ReadLineInt(file);
    settings->grid_start = ReadLineInt(file);
    settings->race_order = ReadLineInt(file);
    settings->auto_goody = ReadLineInt(file);
    settings->car_choice = ReadLineInt(file);
    settings->starting_credits = ReadLineInt(file);
    settings->race_end_target = ReadLineInt(file);
}

// A number outside the table appends nothing. The text after each "//" is for a human reader; the
// integer in front is the value. The empty lines after the heading, the credits and the target
// belong to the format and do not count among the twelve.
void WriteNetSettings(std::string* text, int block) {
    if (block < 0 || block >= kNet_settings_block_count) {
        return;
    }
    const tNet_settings& s = gNet_settings[block];
    Append(text, "NETSETTINGS %d\n\n", block);
    Append(text, "%d // Allow the sending of Jeer-o-Tron(tm) text messages\n", s.enable_text_messages);
    Append(text, "%d // Show cars on map\n", s.show_cars_on_map);
    Append(text, "%d // Show pickups on map\n", s.show_powerups_on_map);
    Append(text, "%d // Pickup respawn\n", s.pickup_respawn);
    Append(text, "%d // Waste to transfer\n", s.waste_to_transfer);
    Append(text, "%d // Open game\n", s.open_game);
    Append(text, "%d // Grid start\n", s.grid_start);
    Append(text, "%d // Race order\n", s.race_order);
    Append(text, "%d // Auto-goody\n", s.auto_goody);
    Append(text, "%d // Car choice mode\n", s.car_choice);
    Append(text, "%d // Starting credits\n\n", s.starting_credits);
    Append(text, "%d // Target\n\n", s.race_end_target);
}

// The order of the steps carries the result: defaults first, the file over them, then the range
// check, then the filling of unset movie settings, and last the values the file may not change. A
// missing file is no error and leaves the defaults.
int LoadOptions() {
    SetDefaults();
    LoadNetworkDefaults();
    ResetMovieSettings();
    tFile_handle file = OpenDataFile(kOptions_file, "rt");
    if (file != 0) {
        ReadOptionsFile(file);
        PackedFile_Close(file);
    }
    // The skill level picks a column of the per-skill tables.
    if (gSkill_level < 0 || gSkill_level > 2) {
        DebugPrintf("OPTIONS.TXT: SkillLevel %d is not 0..2; 1 is used", gSkill_level);
        // The same level SetDefaults gives, so a bad value counts as a missing one.
        gSkill_level = 1;
    }
    SetMovieExportDefaults();
    // Set after the file was read, so the file's own map values are read but have no effect.
    gMap_mode = 1;
    gMap_render_x = 80.0f;
    gMap_render_y = 400.0f;
    gMap_render_width = 128.0f;
    gMap_render_height = 80.0f;
    return 1;
}

int SaveOptions() {
    std::string text;
    for (const tOption& option : kOptions) {
        WriteOption(&text, option);
    }
    for (int block = 0; block < kNet_settings_block_count; block++) {
        WriteNetSettings(&text, block);
    }
    WriteOption(&text, kHeadup_detail_option);
    // The file is text: each line ends with CR LF.
    std::string bytes;
    // Room for the added CRs, guessed at one line end per eight characters. It is only a hint: the
    // string grows if lines are shorter on average.
    bytes.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n') {
            bytes += '\r';
        }
        bytes += c;
    }
    char path[kPath_capacity];
    DataFilePath(path, kOptions_file);
    // The bytes already hold their CRs, so they have to reach the disk unchanged. The result is
    // passed on as the result of SaveOptions.
    return PDReplaceFile(path, bytes.data(), bytes.size());
}
