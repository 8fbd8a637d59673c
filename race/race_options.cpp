// The player's settings.
#include "race/race_options.h"

// Holds the settings as globals, most of them zero until something sets them; those with an
// initialiser start at that value instead. The network blocks are offset by one, because block 0
// is the current one: game type 7 uses block 8, the last of the nine.
tNet_settings gNet_settings[kNet_settings_block_count];
int gNet_game_type;
// The render detail and depth-effect settings start at full detail.
float gYon_factor = 1.0f;
int gSky_texture_on = 1;
int gCar_texturing_level = 2;
int gRoad_texturing_level = 1;
int gWall_texturing_level = 2;
int gShadow_level;
int gDepth_cueing_on = 1;
int gCar_simplification_level;
int gAccessory_rendering;
int gSmoke_on = 1;
int gSound_detail_level;
float gMap_render_x;
float gMap_render_y;
float gMap_render_width;
float gMap_render_height;
int gMap_mode;
int gEffects_volume;
int gMusic_volume;
int gKey_map_index;
int gMap_trans;
int gHeadup_map_x;
int gHeadup_map_y;
int gHeadup_map_w;
int gHeadup_map_h;
int gCamera_type;
int gAR_camera_type;
int gGore_level;
int gAnimals_on;
int gFlame_thrower_on;
int gMines_on;
int gMini_map_visible;
int gAmbient_sound;
int gAuto_load;
int gDorwicks_fannies;
int gHeadup_detail_level;
// Each of these strings has room for 255 characters and the terminating null.
char gMovie_quality[kOption_string_capacity];
char gMovie_compressor[kOption_string_capacity];
int gMovie_banner_on;
char gMovie_banner_text[kOption_string_capacity];
char gMovie_temp_path[kOption_string_capacity];
char gMovie_path_stub[kOption_string_capacity];

int GetCarSimplificationLevel() { return gCar_simplification_level; }
// Stores the level as given, without clamping; the global is also visible to other files, so this
// is not the only way to change it.
void SetCarSimplificationLevel(int level) { gCar_simplification_level = level; }
int GetAccessoryRendering() { return gAccessory_rendering; }
