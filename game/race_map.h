// The in-race map (the head-up window and the full-screen map), its
// markers, and the opponent status panel with its pictures and STATUS.TXT.
#ifndef GAME_RACE_MAP_H
#define GAME_RACE_MAP_H

#include <cstdint>

struct br_actor;
struct br_pixelmap;
struct tCar_spec;

enum {
    kMap_marker_capacity = 300,
    kStatus_group_count = 9,
    kStatus_group_capacity = 10,
    kMap_window_limit = 64,
    kCheckpoint_number_frames = 10,
};

struct tMap_marker {
    void* model_record;
    br_actor* actor;
    int kind;
};
extern tMap_marker gMap_markers[kMap_marker_capacity];
extern int gMap_marker_count;

// STATUS.TXT: remarks by the opponent's objective kind.
extern char* gStatus_remarks[kStatus_group_count][kStatus_group_capacity];
extern int gStatus_remark_counts[kStatus_group_count];

// The head-up map: screen place, window size (map-picture pixels) and frame.
struct tHeadup_map {
    float x, y;
    int screen_x, screen_y;
    int width, height;
    int frame;
};
extern tHeadup_map gHeadup_map;
extern br_pixelmap* gMap_pixelmap;
// The on-screen rectangle of the full-screen map's frame.
extern int gMap_rectangle[4];  // x, y, width, height

// The head-up map's checkpoint pointers (toggled by the map overlay key).
extern int gCheckpoint_pointers_on;

// Rounds and bounds the map rectangle, makes the map pixelmaps and, the
// first time, loads the status pictures and STATUS.TXT.
void LoadStatusDisplays();
// Rounds and bounds the head-up map's place and size and makes its map
// pixelmap and its window onto the back screen.
void MakeHeadupMapPixelmaps();
// Frees both (they are made again on the next load).
void FreeHeadupMapPixelmaps();
void ReloadStatusDisplays();
// Reads STATUS.TXT of the data directory (fatal error 107 when missing).
void LoadStatusTexts();
void SetDefaultHeadupMapSize();
void ClearMapMarkers();
// A full list ignores further markers.
void AddMapMarker(void* model_record, br_actor* actor, int kind);
// When allowed, the look keys move the map by 0.05 pixel a millisecond, kept
// on the screen, and the options are saved.
void MoveHeadupMapByKeys(int allowed, uint32_t frame_time);
// Moves the map's place by (dx, dy) pixels, fractions kept, inside the screen
// with 8 pixels spare on the right; the options take the whole pixels.
void MoveHeadupMapPlace(float dx, float dy);
// Per frame, before and after the head-up display: the full-screen map
// (map mode 2) or the head-up map (mode 1, unless watching another player
// in a network game of type 7).
void PrepareMapFrame();
void DrawMapAndStatus(uint32_t now);
// The status pictures by kind; null when missing or not loaded yet.
enum { eStatus_numbers, eStatus_smashy, eStatus_altitude_meter, eStatus_car_icons };
br_pixelmap* StatusPicture(int which);
// The window of the map picture around the viewed car, turned by the
// camera's heading onto the back screen, with the pointers from its centre
// and the viewed car's arrow at the centre.
void DrawHeadupMap(uint32_t now);
// The marker list's entries (races of kind 4 and above) on target, the map
// picture's pixel (cx, cy) at the target's (ox, oy); in single player the
// picture is drawn centred on each in alternate 256 ms phases. Returns the
// entry nearest (ox, oy), -1 none, with its place on target in *x, *y.
int DrawMapMarkers(br_pixelmap* target, const br_pixelmap* picture, int cx, int cy, int ox, int oy, uint32_t now,
                   int* x, int* y);
// Key commands: the checkpoint pointers on or off (with a notice), and the
// map's see-through drawing on or off (saved with the options).
void ToggleMapOverlay();
void ToggleMapTransparency();
// The checkpoints of a checkpoint race, each as its frame of the numbers
// strip (kCheckpoint_number_frames stacked) centred on its map position,
// the map picture's pixel (cx, cy) at the target's (ox, oy) and the unit
// map direction (up_x, up_y) up on the target; the next one flashes.
void DrawMapCheckpoints(br_pixelmap* target, const br_pixelmap* numbers, int cx, int cy, int ox, int oy, uint32_t now,
                        float up_x = 0.0f, float up_y = -1.0f);
// The eighth of a turn (0 up, clockwise) nearest a map direction.
int ArrowHeading(float dx, float dy);
// A car's arrow at map pixel (x, y) of target pointing along (dx, dy): an
// outline, then the fill in colour.
void DrawCarArrow(br_pixelmap* target, int x, int y, float dx, float dy, uint32_t colour);

#endif
