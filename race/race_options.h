// The player's settings (OPTIONS.TXT) as the race reads them: render
// detail, sound, the map, the network settings blocks.
#ifndef RACE_RACE_OPTIONS_H
#define RACE_RACE_OPTIONS_H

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

int GetAccessoryRendering();
int GetCarSimplificationLevel();
void SetCarSimplificationLevel(int level);

#endif
