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

// Rounds and bounds the map rectangle, makes the map pixelmap and, the
// first time, loads the status pictures and STATUS.TXT.
void LoadStatusDisplays();
void ReloadStatusDisplays();
// Reads STATUS.TXT of the data directory (fatal error 107 when missing).
void LoadStatusTexts();
void SetDefaultHeadupMapSize();
void ClearMapMarkers();
// A full list ignores further markers.
void AddMapMarker(void* model_record, br_actor* actor, int kind);
void MoveHeadupMapByKeys(int allowed, uint32_t frame_time);
void PrepareMapFrame();
void DrawMapAndStatus(uint32_t now);
// The status pictures by kind; null when missing or not loaded yet.
enum { eStatus_numbers, eStatus_smashy, eStatus_altitude_meter, eStatus_car_icons };
br_pixelmap* StatusPicture(int which);
// The checkpoints of a checkpoint race, each as its frame of the numbers
// strip (kCheckpoint_number_frames stacked) centred on its map position,
// the map picture's pixel (cx, cy) at the target's (ox, oy); the next one
// flashes.
void DrawMapCheckpoints(br_pixelmap* target, const br_pixelmap* numbers, int cx, int cy, int ox, int oy, uint32_t now);
// The eighth of a turn (0 up, clockwise) nearest a map direction.
int ArrowHeading(float dx, float dy);
// A car's arrow at map pixel (x, y) of target pointing along (dx, dy): an
// outline, then the fill in colour.
void DrawCarArrow(br_pixelmap* target, int x, int y, float dx, float dy, uint32_t colour);

#endif
