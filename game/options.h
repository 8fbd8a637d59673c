// OPTIONS.TXT: the player's settings between runs, and the network game
// settings blocks.
//
// Each setting is one line "key value"; a string setting is the key and 0
// (for "QuickTimeBanner" the key and the switch) followed by a line holding
// the string. A "NETSETTINGS n" line is followed by the twelve lines of
// block n, one integer each (a comment may follow it on its line).
#ifndef GAME_OPTIONS_H
#define GAME_OPTIONS_H

#include <string>

#include "platform/packed_file.h"
#include "platform/shared_records.h"

enum { kOption_string_capacity = 256, kNet_settings_block_count = 9, kNet_game_type_count = 8 };

// One network settings block. Block 0 is the current one, block 1 + t the
// one of network game type t.
struct tNet_settings {
    int show_cars_on_map;
    int enable_text_messages;
    int show_powerups_on_map;
    int pickup_respawn;
    int open_game;
    int starting_credits;
    int grid_start;
    int race_end_target;
    int waste_to_transfer;
    int auto_goody;
    int race_order;
    int car_choice;
};
extern tNet_settings gNet_settings[kNet_settings_block_count];
extern int gNet_game_type;  // the chosen network game type

extern float gYon_factor;
extern int gSky_texture_on;
extern int gCar_texturing_level;
extern int gRoad_texturing_level;
extern int gWall_texturing_level;
extern int gShadow_level;
extern int gDepth_cueing_on;
extern int gCar_simplification_level;
extern int gAccessory_rendering;
extern int gSmoke_on;
extern int gSound_detail_level;
extern float gMap_render_x;
extern float gMap_render_y;
extern float gMap_render_width;
extern float gMap_render_height;
extern int gMap_mode;
extern int gEffects_volume;
extern int gMusic_volume;
extern int gKey_map_index;
extern int gMap_trans;
extern int gHeadup_map_x;
extern int gHeadup_map_y;
extern int gHeadup_map_w;
extern int gHeadup_map_h;
extern int gCamera_type;
extern int gAR_camera_type;
extern int gGore_level;  // 0..2
extern int gAnimals_on;
extern int gFlame_thrower_on;
extern int gMines_on;
extern int gDrones_on;
extern int gMini_map_visible;
extern int gAmbient_sound;
extern int gAuto_load;
extern int gDorwicks_fannies;
extern int gHeadup_detail_level;
// The movie export's settings.
extern char gMovie_quality[kOption_string_capacity];
extern char gMovie_compressor[kOption_string_capacity];
extern int gMovie_banner_on;
extern char gMovie_banner_text[kOption_string_capacity];
extern char gMovie_temp_path[kOption_string_capacity];
extern char gMovie_path_stub[kOption_string_capacity];

float GetYon();
void SetYon(float yon);  // at least 5
float GetYonFactor();
void SetYonFactor(float factor);
int GetScreenSize();
void SetScreenSize(int size);

// Sets the defaults, reads the network defaults and OPTIONS.TXT when it
// exists, then fills the unset movie settings. Returns 1.
int LoadOptions();
// Rewrites OPTIONS.TXT whole (through a temporary file): 1, or 0 when it
// could not be written (the old file then stays as it was).
int SaveOptions();
// One block: twelve data lines, one integer each, in file order.
void ReadNetSettings(tFile_handle file, tNet_settings* settings);
// Appends the lines of block number (0..8) as SaveOptions writes them
// (line ends LF; the file is written as text).
void WriteNetSettings(std::string* text, int block);

#endif
