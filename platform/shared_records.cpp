// The records of the game that the platform reads.
#include "platform/shared_records.h"

int gRace_in_progress = 0;
char gApplication_path[kPath_capacity];
int gBRender_running = 0;

br_actor* gCamera = nullptr;
br_actor* gRearview_camera = nullptr;
br_pixelmap* gRender_screen = nullptr;
int gRender_view_width = 0;
int gRender_view_height = 0;
br_pixelmap* gMirror_pixelmap = nullptr;
// Without an initialiser, static storage starts at zero, so this and the next two read 0 until
// they are filled.
float gYon;
float gCamera_angle;
int gScreen_size;

int gHeadup_layout_set = 0;
// Starts at -1, which is no array index, so it must be set before it is used as one.
int gCockpit_layout_index = -1;
int gHeadup_view_rects[3][4] = {};
int gCamera_look_direction = 0;

int gNet_mode = 0;
int gAction_replay_playing = 0;
uint32_t gReplay_time = 0;
tSonk_outlet* gInterface_outlet = nullptr;

tNamed_record* gMaterial_settings = nullptr;
char gTrack_load_folder[kPath_capacity];
