// The in-race map and the opponent status panel: their pictures and texts,
// the map's placement, its markers and the per-frame drawing.
#include "game/race_map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "cars/car.h"
#include "commands/commands.h"
#include "game/camera.h"
#include "game/headup.h"
#include "game/options.h"
#include "game/status_panel.h"
#include "kit/kit.h"
#include "network/network.h"
#include "platform/actor_utilities.h"
#include "platform/data_files.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_loading.h"
#include "platform/text_fields.h"
#include "platform/trig.h"
#include "platform/utility.h"
#include "race/race_info.h"
#include "race/race_state.h"

tMap_marker gMap_markers[kMap_marker_capacity];
int gMap_marker_count = 0;
char* gStatus_remarks[kStatus_group_count][kStatus_group_capacity];
int gStatus_remark_counts[kStatus_group_count];
tHeadup_map gHeadup_map = {};
br_pixelmap* gMap_pixelmap = nullptr;
int gMap_rectangle[4] = {};
int gCheckpoint_pointers_on = 0;

namespace {

enum { kCheckpoint_flash_ms = 300, kMarker_phase_ms = 256 };
enum { kError_cannot_open = 107, kError_cannot_find = 117, kMap_default_width = 128, kMap_default_height = 80 };
enum { kNotice_kind = 4, kNotice_font = -4, kNotice_ms = 1500, kText_overlay_off = 254, kText_overlay_on = 255 };
// Palette colours of the map's marks: the pointer to the nearest marker and
// the checkpoint pointers, each over a shadow; the cars by group.
enum {
    kPointer_colour = 52,
    kPointer_shadow = 75,
    kCheckpoint_pointer_colour = 132,
    kCheckpoint_pointer_shadow = 100,
    kCar_colour_player = 31,
    kCar_colour_opponent = 60,
    kCar_colour_wasted = 0,
};
const int kNet_player_colours[kNet_player_capacity] = {124, 156, 188, 220, 252, 92};
// The network game type whose special player watches the others.
enum { kNet_type_watching = 7 };

struct tStatus_picture {
    const char* name;
    int optional;
    br_pixelmap* picture;
};
tStatus_picture gStatus_pictures[] = {
    {"CPNUMB.PIX", 0, nullptr},
    {"SMASHY.PIX", 0, nullptr},
    {"ALTMETER.PIX", 0, nullptr},
    {"CARICONS.PIX", 1, nullptr},
};
int gStatus_loaded = 0;
br_pixelmap* gMap_screen_window = nullptr;
// The screen's origin and base while the full-screen map is drawn.
struct {
    int saved;
    br_int16 origin_x, origin_y;
    br_uint16 base_x, base_y;
} gScreen_place;

void FreePixelmap(br_pixelmap** pm) {
    if (*pm != nullptr) {
        BrPixelmapFree(*pm);
        *pm = nullptr;
    }
}

int ScreenWidth() { return gBack_screen != nullptr ? gBack_screen->width : 640; }
int ScreenHeight() { return gBack_screen != nullptr ? gBack_screen->height : 480; }

void PlaceHeadupMap() {
    // The options hold whole pixels; moving by keys keeps the fraction.
    if (static_cast<int>(gHeadup_map.x) != gHeadup_map_x) {
        gHeadup_map.x = static_cast<float>(gHeadup_map_x);
    }
    if (static_cast<int>(gHeadup_map.y) != gHeadup_map_y) {
        gHeadup_map.y = static_cast<float>(gHeadup_map_y);
    }
    gHeadup_map.width = std::clamp(gHeadup_map_w, 4, static_cast<int>(kMap_window_limit)) & ~3;
    // No height of its own (the options' default): a square window.
    int height = gHeadup_map_h > 0 ? gHeadup_map_h : gHeadup_map.width;
    gHeadup_map.height = std::clamp(height, 1, static_cast<int>(kMap_window_limit));
    int frame_x = (static_cast<int>(0.3f * gHeadup_map.width) + 3) & ~3;
    int frame_y = (static_cast<int>(0.3f * gHeadup_map.height) + 3) & ~3;
    gHeadup_map.frame = std::max(frame_x, frame_y);
    gHeadup_map.screen_x =
        std::clamp(static_cast<int>(gHeadup_map.x), 0, std::max(0, ScreenWidth() - 8 - gHeadup_map.width)) & ~3;
    gHeadup_map.screen_y =
        std::clamp(static_cast<int>(gHeadup_map.y), 0, std::max(0, ScreenHeight() - gHeadup_map.height));
}

void LoadStatusPictures() {
    for (tStatus_picture& entry : gStatus_pictures) {
        entry.picture = LoadPixelmap(entry.name);
        if (entry.picture == nullptr && !entry.optional) {
            FatalError(kError_cannot_find, entry.name);
        }
    }
}

// Pixel of the map picture by its top-left position; 0 outside.
br_uint32 MapPixel(const br_pixelmap* pm, int x, int y) {
    if (x < 0 || y < 0 || x >= pm->width || y >= pm->height) {
        return 0;
    }
    return BrPixelmapPixelGet(pm, x - pm->origin_x, y - pm->origin_y);
}

void SetPixel(br_pixelmap* pm, int x, int y, br_uint32 colour) {
    if (x >= 0 && y >= 0 && x < pm->width && y < pm->height) {
        BrPixelmapPixelSet(pm, x - pm->origin_x, y - pm->origin_y, colour);
    }
}

// The square of side pixels from the top left of target: the map picture's
// pixels from (x0, y0), 0 outside it. Rows are copied whole when the two
// store pixels alike.
void CopyMapSquare(br_pixelmap* target, const br_pixelmap* map, int side, int x0, int y0) {
    if (target->type != map->type || BrPixelmapPixelSize(map->type) == 0) {
        for (int y = 0; y < side; y++) {
            for (int x = 0; x < side; x++) {
                SetPixel(target, x, y, MapPixel(map, x0 + x, y0 + y));
            }
        }
        return;
    }
    BrPixelmapRectangleFill(target, -target->origin_x, -target->origin_y, side, side, 0);
    BrPixelmapRectangleCopy(target, -target->origin_x, -target->origin_y, map, x0 - map->origin_x, y0 - map->origin_y,
                            side, side);
}

// A world point in map-picture pixels; one far off every map (or not a
// number) is kept to a bound that whole-number sums stay well inside.
void WorldToMap(const br_vector3* world, int* x, int* y) {
    constexpr float kFar = 1048576.0f;
    br_vector3 p;
    BrMatrix34ApplyP(&p, world, &gRace_info.map_transform);
    float px = std::isnan(p.v[0]) ? kFar : std::clamp(p.v[0], -kFar, kFar);
    float py = std::isnan(p.v[1]) ? kFar : std::clamp(p.v[1], -kFar, kFar);
    *x = static_cast<int>(std::floor(px));
    *y = static_cast<int>(std::floor(py));
}

// Whether a picture of w x h centred on (x, y) touches target.
bool Touches(const br_pixelmap* target, int x, int y, int w, int h) {
    return x + w / 2 >= 0 && y + h / 2 >= 0 && x - w / 2 < target->width && y - h / 2 < target->height;
}

// The fill of a car arrow pointing up and pointing up and right; the other
// six headings are these turned by quarter turns, and the outline is every
// side neighbour of the fill outside it.
const int kArrow_fill[2][6][2] = {
    {{0, -2}, {-1, -1}, {0, -1}, {1, -1}, {0, 0}, {0, 1}},
    {{2, -2}, {1, -2}, {2, -1}, {1, -1}, {0, 0}, {-1, 1}},
};
constexpr br_uint32 kArrow_outline_colour = 0;

// The arrow's points for one of eight headings (0 up, clockwise).
void ArrowPoints(int heading, int points[6][2]) {
    for (int i = 0; i < 6; i++) {
        int x = kArrow_fill[heading % 2][i][0], y = kArrow_fill[heading % 2][i][1];
        for (int turn = 0; turn < heading / 2; turn++) {
            int t = x;
            x = -y;
            y = t;
        }
        points[i][0] = x;
        points[i][1] = y;
    }
}

// The car's place and the map direction it looks along (its -z axis).
void CarOnMap(const tCar_spec* car, int* x, int* y, float* dx, float* dy) {
    const br_matrix34* m = &car->car_master_actor->t.t.mat;
    br_vector3 p = {{m->m[3][0], m->m[3][1], m->m[3][2]}};
    br_vector3 ahead = {{-m->m[2][0], -m->m[2][1], -m->m[2][2]}};
    br_vector3 map_ahead;
    BrMatrix34ApplyV(&map_ahead, &ahead, &gRace_info.map_transform);
    WorldToMap(&p, x, y);
    *dx = map_ahead.v[0];
    *dy = map_ahead.v[1];
}

bool OnMap(const tCar_spec* car) {
    return car != nullptr && car->car_master_actor != nullptr && car->driver > eDriver_non_car;
}

// The network player driving car, -1 none.
int NetPlayerOfCar(const tCar_spec* car) {
    for (int i = 0; i < std::min(gNet_player_count, static_cast<int>(kNet_player_capacity)); i++) {
        if (gNet_players[i].car == car) {
            return i;
        }
    }
    return -1;
}

// The car's arrow colour as a pixel of target: its group's, or, in a
// network game, its player's; wasted cars black.
br_uint32 CarColour(const br_pixelmap* target, const tCar_spec* car) {
    int colour = car == gSelf_car_spec ? kCar_colour_player : kCar_colour_opponent;
    int player = gNet_mode != 0 ? NetPlayerOfCar(car) : -1;
    if (player >= 0) {
        colour = kNet_player_colours[player];
    }
    if (car->knocked_out) {
        colour = kCar_colour_wasted;
    }
    return ScreenColour(target, colour);
}

// The cars, all but skip, as arrows along their headings on target, the
// map picture's pixel (cx, cy) at the target's (ox, oy). In a network game a
// car no player drives any more is out of the race and left off.
void DrawCarMarks(br_pixelmap* target, int cx, int cy, int ox, int oy, const tCar_spec* skip) {
    for (const tCar_spec* car : gLoaded_cars) {
        if (!OnMap(car) || car == skip || (gNet_mode != 0 && NetPlayerOfCar(car) < 0)) {
            continue;
        }
        int x, y;
        float dx, dy;
        CarOnMap(car, &x, &y, &dx, &dy);
        DrawCarArrow(target, x + ox - cx, y + oy - cy, dx, dy, CarColour(target, car));
    }
}

// A line in colour over its shadow one pixel down and right.
void DrawPointerLine(br_pixelmap* pm, int x1, int y1, int x2, int y2, int colour, int shadow) {
    DrawColourLine(pm, x1 + 1, y1 + 1, x2 + 1, y2 + 1, shadow);
    DrawColourLine(pm, x1, y1, x2, y2, colour);
}

// The head-up window's turn: up on the screen looks along the camera's
// heading, a unit direction in map-picture axes.
struct tMap_turn {
    float fx, fy;
};

tMap_turn CameraMapTurn() {
    const br_vector3 directions[2] = {
        {{-gCamera_to_world.m[2][0], -gCamera_to_world.m[2][1], -gCamera_to_world.m[2][2]}},
        // A camera looking straight down heads where its top points.
        {{gCamera_to_world.m[1][0], gCamera_to_world.m[1][1], gCamera_to_world.m[1][2]}},
    };
    for (const br_vector3& direction : directions) {
        br_vector3 map;
        BrMatrix34ApplyV(&map, &direction, &gRace_info.map_transform);
        float length = std::sqrt(map.v[0] * map.v[0] + map.v[1] * map.v[1]);
        if (length > 1e-6f) {
            return {map.v[0] / length, map.v[1] / length};
        }
    }
    return {0.0f, -1.0f};
}

// The rotated copy's matrix: window offset (j, i) samples the map at
// j (-fy, fx) + i (-fx, -fy) from the centre.
br_matrix23 TurnMatrix(const tMap_turn& turn) {
    br_matrix23 m = {};
    m.m[0][0] = -turn.fy;
    m.m[0][1] = turn.fx;
    m.m[1][0] = -turn.fx;
    m.m[1][1] = -turn.fy;
    return m;
}

// A map offset as an offset in the turned window.
void TurnToWindow(const tMap_turn& turn, float dx, float dy, float* j, float* i) {
    *j = -dx * turn.fy + dy * turn.fx;
    *i = -dx * turn.fx - dy * turn.fy;
}

// The lines of the turned window from its centre: to the remembered marker
// when it lies far out (carried on to the window's edge), and, with the
// checkpoint pointers on, to every checkpoint. (cx, cy) is the map picture's
// pixel at the centre.
void DrawWindowPointers(br_pixelmap* window, const tMap_turn& turn, int cx, int cy, int marker, float marker_dx,
                        float marker_dy) {
    int w = window->width, h = window->height;
    int mx = w / 2, my = h / 2;
    if (marker >= 0) {
        float j, i;
        TurnToWindow(turn, marker_dx, marker_dy, &j, &i);
        float distance = std::sqrt(j * j + i * i);
        if (distance > 0.45f * (0.5f * static_cast<float>(w) + 0.5f * static_cast<float>(h))) {
            // Past every edge; the window's clipping ends it there.
            float reach = static_cast<float>(w + h) / distance;
            DrawPointerLine(window, mx, my, mx + static_cast<int>(j * reach), my + static_cast<int>(i * reach),
                            kPointer_colour, kPointer_shadow);
        }
    }
    if (!gCheckpoint_pointers_on) {
        return;
    }
    int count = std::clamp(gRace_info.checkpoint_count, 0, static_cast<int>(kMax_checkpoints));
    for (int k = 0; k < count; k++) {
        int x, y;
        WorldToMap(&gRace_info.checkpoints[k].centre, &x, &y);
        float j, i;
        TurnToWindow(turn, static_cast<float>(x - cx), static_cast<float>(y - cy), &j, &i);
        DrawPointerLine(window, mx, my, mx + static_cast<int>(std::lround(j)), my + static_cast<int>(std::lround(i)),
                        kCheckpoint_pointer_colour, kCheckpoint_pointer_shadow);
    }
}

bool WatchingAnotherPlayer() {
    return gNet_mode != 0 && gNet_current_game != nullptr && gNet_current_game->type == kNet_type_watching &&
           gViewed_car != gSelf_car_spec;
}

void DrawFullScreenMapContents(uint32_t now) {
    if (gRace_info.map_image == nullptr || gBack_screen == nullptr) {
        return;
    }
    DrawMapCheckpoints(gBack_screen, gStatus_pictures[0].picture, 0, 0, 0, 0, now);
    DrawCarMarks(gBack_screen, 0, 0, 0, 0, nullptr);
    int x, y;
    DrawMapMarkers(gBack_screen, gStatus_pictures[1].picture, 0, 0, 0, 0, now, &x, &y);
}

void CopyFullScreenMap() {
    const br_pixelmap* map = gRace_info.map_image;
    if (map == nullptr || gBack_screen == nullptr) {
        return;
    }
    int w = std::min<int>(map->width, gBack_screen->width), h = std::min<int>(map->height, gBack_screen->height);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            SetPixel(gBack_screen, x, y, MapPixel(map, x, y));
        }
    }
}

}  // namespace

void LoadStatusTexts() {
    char path[kPath_capacity];
    JoinPath(path, gApplication_path, "STATUS.TXT");
    tFile_handle file = WRfopen(path, "rt");
    if (file == 0) {
        FatalError(kError_cannot_open, "STATUS.TXT");
    }
    for (int group = 0; group < kStatus_group_count; group++) {
        for (int i = 0; i < gStatus_remark_counts[group]; i++) {
            BrMemFree(gStatus_remarks[group][i]);
            gStatus_remarks[group][i] = nullptr;
        }
        gStatus_remark_counts[group] = 0;
    }
    for (int group = 0; group < kStatus_group_count; group++) {
        char count_line[kText_line_capacity];
        if (GetNextTextLine(file, count_line) == nullptr) {
            PackedFile_Close(file);
            FatalError(kError_cannot_open, "STATUS.TXT (it ends before its last group)");
        }
        int count = std::atoi(count_line);
        // More remarks than a group holds would write past its table.
        if (count < 0 || count > kStatus_group_capacity) {
            PackedFile_Close(file);
            FatalError(kError_cannot_open, "STATUS.TXT (a remark count is outside 0 to 10)");
        }
        for (int i = 0; i < count; i++) {
            char line[kText_line_capacity];
            if (GetNextTextLine(file, line) == nullptr) {
                PackedFile_Close(file);
                FatalError(kError_cannot_open, "STATUS.TXT (it ends before its last remark)");
            }
            size_t length = std::strlen(line) + 1;
            char* remark = static_cast<char*>(BrMemAllocate(length, kMem_misc_string));
            std::memcpy(remark, line, length);
            gStatus_remarks[group][i] = remark;
        }
        gStatus_remark_counts[group] = count;
    }
    PackedFile_Close(file);
}

void MakeHeadupMapPixelmaps() {
    PlaceHeadupMap();
    int side = std::max(gHeadup_map.width, gHeadup_map.height) + 2 * gHeadup_map.frame;
    // The window is copied from it pixel for pixel: both of the screen's type.
    br_uint8 type = gBack_screen != nullptr ? gBack_screen->type : static_cast<br_uint8>(BR_PMT_RGB_565);
    if (gMap_pixelmap == nullptr || gMap_pixelmap->width != side || gMap_pixelmap->type != type) {
        FreePixelmap(&gMap_pixelmap);
        gMap_pixelmap = BrPixelmapAllocate(type, side, side, nullptr, 0);
    }
    FreePixelmap(&gMap_screen_window);
    if (gBack_screen != nullptr) {
        gMap_screen_window = BrPixelmapAllocateSub(gBack_screen, gHeadup_map.screen_x, gHeadup_map.screen_y,
                                                   gHeadup_map.width, gHeadup_map.height);
    }
}

void FreeHeadupMapPixelmaps() {
    FreePixelmap(&gMap_screen_window);
    FreePixelmap(&gMap_pixelmap);
}

void LoadStatusDisplays() {
    MakeHeadupMapPixelmaps();
    if (!gStatus_loaded) {
        gStatus_loaded = 1;
        LoadStatusPictures();
        LoadStatusTexts();
    }
}

void ReloadStatusDisplays() {
    LoadStatusDisplays();
    SaveOptions();
}

void SetDefaultHeadupMapSize() {
    int x = static_cast<int>(gMap_render_x) & ~3;
    int y = static_cast<int>(gMap_render_y) & ~1;
    gMap_rectangle[0] = x;
    gMap_rectangle[1] = y;
    gMap_rectangle[2] = kMap_default_width;
    gMap_rectangle[3] = kMap_default_height;
}

br_pixelmap* StatusPicture(int which) {
    return which >= 0 && which < static_cast<int>(std::size(gStatus_pictures)) ? gStatus_pictures[which].picture
                                                                               : nullptr;
}

void ClearMapMarkers() { gMap_marker_count = 0; }

void AddMapMarker(void* model_record, br_actor* actor, int kind) {
    if (gMap_marker_count >= kMap_marker_capacity) {
        return;
    }
    gMap_markers[gMap_marker_count++] = {model_record, actor, kind};
}

void MoveHeadupMapPlace(float dx, float dy) {
    float max_x = static_cast<float>(std::max(0, ScreenWidth() - 8 - gHeadup_map.width));
    float max_y = static_cast<float>(std::max(0, ScreenHeight() - gHeadup_map.height));
    gHeadup_map.x = std::clamp(gHeadup_map.x + dx, 0.0f, max_x);
    gHeadup_map.y = std::clamp(gHeadup_map.y + dy, 0.0f, max_y);
    gHeadup_map_x = static_cast<int>(gHeadup_map.x);
    gHeadup_map_y = static_cast<int>(gHeadup_map.y);
}

void MoveHeadupMapByKeys(int allowed, uint32_t frame_time) {
    if (!allowed) {
        return;
    }
    float step = 0.05f * static_cast<float>(frame_time);
    float dy = (gLook_keys & kLook_down) ? -step : (gLook_keys & kLook_up) ? step : 0.0f;
    float dx = (gLook_keys & kLook_left) ? -step : (gLook_keys & kLook_right) ? step : 0.0f;
    if (dx == 0.0f && dy == 0.0f) {
        return;
    }
    MoveHeadupMapPlace(dx, dy);
    ReloadStatusDisplays();
}

void PrepareMapFrame() {
    PrepareOpponentStatus();
    if (gMap_mode != 2 || gBack_screen == nullptr) {
        return;
    }
    // The full-screen map is drawn in the screen's own pixels.
    gScreen_place = {1, gBack_screen->origin_x, gBack_screen->origin_y, gBack_screen->base_x, gBack_screen->base_y};
    gBack_screen->origin_x = gBack_screen->origin_y = 0;
    gBack_screen->base_x = gBack_screen->base_y = 0;
    CopyFullScreenMap();
    DimRectangleClipped(gBack_screen, gMap_rectangle[0], gMap_rectangle[1], gMap_rectangle[0] + gMap_rectangle[2],
                        gMap_rectangle[1] + gMap_rectangle[3], 0);
}

void DrawMapAndStatus(uint32_t now) {
    if (gMap_mode == 1 && gMini_map_visible && !WatchingAnotherPlayer()) {
        DrawHeadupMap(now);
    } else if (gMap_mode == 2) {
        DrawFullScreenMapContents(now);
    }
    if (gScreen_place.saved && gBack_screen != nullptr) {
        gBack_screen->origin_x = gScreen_place.origin_x;
        gBack_screen->origin_y = gScreen_place.origin_y;
        gBack_screen->base_x = gScreen_place.base_x;
        gBack_screen->base_y = gScreen_place.base_y;
        gScreen_place.saved = 0;
    }
    DrawOpponentStatus(now);
}

void DrawHeadupMap(uint32_t now) {
    const br_pixelmap* map = gRace_info.map_image;
    tCar_spec* car = gViewed_car;
    if (map == nullptr || gMap_pixelmap == nullptr || gMap_screen_window == nullptr || !OnMap(car)) {
        return;
    }
    int cx, cy;
    float heading_x, heading_y;
    CarOnMap(car, &cx, &cy, &heading_x, &heading_y);
    int side = gMap_pixelmap->width, half = side / 2;
    CopyMapSquare(gMap_pixelmap, map, side, cx - half, cy - half);
    DrawCarMarks(gMap_pixelmap, cx, cy, half, half, car);
    int marker_x = 0, marker_y = 0;
    int marker =
        DrawMapMarkers(gMap_pixelmap, gStatus_pictures[1].picture, cx, cy, half, half, now, &marker_x, &marker_y);
    tMap_turn turn = CameraMapTurn();
    br_matrix23 matrix = TurnMatrix(turn);
    br_pixelmap* window = gMap_screen_window;
    int w = window->width, h = window->height;
    DrawRotatedMapView(&matrix, window, 0, 0, gMap_pixelmap, half - w / 2, half - h / 2, w, h, gMap_trans);
    // The numbers stay upright: placed in the turned window.
    DrawMapCheckpoints(window, gStatus_pictures[0].picture, cx, cy, w / 2, h / 2, now, turn.fx, turn.fy);
    DrawWindowPointers(window, turn, cx, cy, marker, static_cast<float>(marker_x - half),
                       static_cast<float>(marker_y - half));
    // The followed car at the centre, pointing its way in the turned window.
    float j, i;
    TurnToWindow(turn, heading_x, heading_y, &j, &i);
    DrawCarArrow(window, w / 2, h / 2, j, i, CarColour(window, car));
}

int DrawMapMarkers(br_pixelmap* target, const br_pixelmap* picture, int cx, int cy, int ox, int oy, uint32_t now,
                   int* x, int* y) {
    if (target == nullptr || gRace_info.race == nullptr || gRace_info.race->kind < kRace_variable_4) {
        return -1;
    }
    bool show_picture = picture != nullptr && gNet_mode == 0 && (now / kMarker_phase_ms) % 2 == 0;
    int nearest = -1;
    long best = 0;
    for (int k = 0; k < std::min(gMap_marker_count, static_cast<int>(kMap_marker_capacity)); k++) {
        if (gMap_markers[k].actor == nullptr) {
            continue;
        }
        br_vector3 p;
        ActorPositionInWorld(&p, gMap_markers[k].actor);
        int mx, my;
        WorldToMap(&p, &mx, &my);
        mx += ox - cx;
        my += oy - cy;
        long dx = mx - ox, dy = my - oy;
        if (nearest < 0 || dx * dx + dy * dy < best) {
            nearest = k;
            best = dx * dx + dy * dy;
            *x = mx;
            *y = my;
        }
        if (show_picture && Touches(target, mx, my, picture->width, picture->height)) {
            CopyPixelmapTransparent16(target, static_cast<int16_t>(mx - picture->width / 2),
                                      static_cast<int16_t>(my - picture->height / 2), picture, 0, 0,
                                      static_cast<int16_t>(picture->width), static_cast<int16_t>(picture->height));
        }
    }
    return nearest;
}

void ToggleMapOverlay() {
    gCheckpoint_pointers_on = !gCheckpoint_pointers_on;
    PlaceHeadupMessage(kNotice_kind, 0, kNotice_ms, kNotice_font,
                       GetGameText(gCheckpoint_pointers_on ? kText_overlay_on : kText_overlay_off), 0);
}

void ToggleMapTransparency() {
    gMap_trans = !gMap_trans;
    SaveOptions();
}

void DrawMapCheckpoints(br_pixelmap* target, const br_pixelmap* numbers, int cx, int cy, int ox, int oy, uint32_t now,
                        float up_x, float up_y) {
    if (target == nullptr || numbers == nullptr || gRace_info.race == nullptr) {
        return;
    }
    int kind = gRace_info.race->kind;
    int frame_height = numbers->height / kCheckpoint_number_frames;
    if ((kind != kRace_checkpoints && kind != kRace_checkpoints_2) || frame_height <= 0) {
        return;
    }
    int count = std::clamp(gRace_info.checkpoint_count, 0, static_cast<int>(kMax_checkpoints));
    int next = gCheckpoint - 1;
    for (int k = 0; k < count; k++) {
        if (k == next && (now / kCheckpoint_flash_ms) % 2 != 0) {
            continue;
        }
        int x, y;
        WorldToMap(&gRace_info.checkpoints[k].centre, &x, &y);
        float j, i;
        TurnToWindow({up_x, up_y}, static_cast<float>(x - cx), static_cast<float>(y - cy), &j, &i);
        x = ox + static_cast<int>(std::lround(j));
        y = oy + static_cast<int>(std::lround(i));
        if (!Touches(target, x, y, numbers->width, frame_height)) {
            continue;
        }
        x -= numbers->width / 2;
        y -= frame_height / 2;
        CopyPixelmapTransparent16(target, static_cast<int16_t>(x), static_cast<int16_t>(y), numbers, 0,
                                  static_cast<int16_t>(k * frame_height), static_cast<int16_t>(numbers->width),
                                  static_cast<int16_t>(frame_height));
    }
}

int ArrowHeading(float dx, float dy) {
    if (dx == 0.0f && dy == 0.0f) {
        return 0;
    }
    // Screen angles run from +x towards +y (clockwise); up is 270.
    float degrees = ApproxAtan2Degrees(dy, dx) - 270.0f + 360.0f + 22.5f;
    return static_cast<int>(degrees / 45.0f) % 8;
}

void DrawCarArrow(br_pixelmap* target, int x, int y, float dx, float dy, uint32_t colour) {
    if (target == nullptr) {
        return;
    }
    int points[6][2];
    ArrowPoints(ArrowHeading(dx, dy), points);
    const int sides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& point : points) {
        for (const auto& side : sides) {
            int nx = point[0] + side[0], ny = point[1] + side[1];
            bool inside = std::any_of(std::begin(points), std::end(points),
                                      [&](const int* q) { return q[0] == nx && q[1] == ny; });
            if (!inside) {
                SetPixel(target, x + nx, y + ny, kArrow_outline_colour);
            }
        }
    }
    for (const auto& point : points) {
        SetPixel(target, x + point[0], y + point[1], colour);
    }
}
