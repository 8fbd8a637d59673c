// The records of the game that the platform reads: stored here, on the
// lowest floor, and filled by the game's subsystems above.
#ifndef PLATFORM_SHARED_RECORDS_H
#define PLATFORM_SHARED_RECORDS_H

#include <cstdint>

#include "platform/utility.h"

struct br_actor;
struct br_pixelmap;
struct tSonk_outlet;

// ---- game flow
// Set while a race runs.
extern int gRace_in_progress;
// The data directory: the application path followed by "DATA".
extern char gApplication_path[kPath_capacity];
// Set while the 3D kit runs (from just before the screens are opened).
extern int gBRender_running;

// ---- cameras and the 3D view
extern br_actor* gCamera;  // the race camera, gCamera_list[1]
extern br_actor* gRearview_camera;
// The target of the 3D view, a sub-pixelmap of the back screen, and the
// view's current size.
extern br_pixelmap* gRender_screen;
extern int gRender_view_width;
extern int gRender_view_height;
// The mirror's part of the back screen, or null.
extern br_pixelmap* gMirror_pixelmap;
// The far distance and the base field of view (degrees) of the general
// parameters.
extern float gYon;
extern float gCamera_angle;
// The view size option (0..8).
extern int gScreen_size;

// ---- head-up display and cockpit
// The layout set of the player's car in use (0 or 1).
extern int gHeadup_layout_set;
extern int gCockpit_layout_index;
// The three stored view rectangles of the player's car (left, top,
// right, bottom).
extern int gHeadup_view_rects[3][4];
extern int gCamera_look_direction;  // 1 left, 3 right

// ---- network game, action replay, sound
extern int gNet_mode;
// Non-zero while the action replay plays back.
extern int gAction_replay_playing;
// The replay's own clock (ms).
extern uint32_t gReplay_time;
// The outlet of the interface's sounds.
extern tSonk_outlet* gInterface_outlet;

// ---- track world
// Per-texture settings loaded with the track: a colour-map name and flags.
enum { kMaterial_setting_no_filtering = 0x1, kMaterial_setting_offset_map = 0x8 };
struct tMaterial_setting {
    tNamed_record record;  // the colour map's name
    int flags;
};
// The track's material settings (records chained through record.next), or
// null.
extern tNamed_record* gMaterial_settings;
// The folder of the track being loaded (the second place LoadActor looks).
extern char gTrack_load_folder[kPath_capacity];

#endif
