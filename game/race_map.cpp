// The in-race map and the opponent status panel: their pictures and texts,
// the map's placement, its markers and the per-frame drawing.
#include "game/race_map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "cars/car.h"
#include "game/camera.h"
#include "game/game_flow.h"
#include "game/game_main.h"
#include "game/options.h"
#include "game/races.h"
#include "game/text_fields.h"
#include "kit/kit.h"
#include "pending/commands_calls.h"
#include "platform/data_files.h"
#include "platform/draw_2d.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_loading.h"
#include "platform/trig.h"
#include "platform/utility.h"

tMap_marker gMap_markers[kMap_marker_capacity];
int gMap_marker_count = 0;
char* gStatus_remarks[kStatus_group_count][kStatus_group_capacity];
int gStatus_remark_counts[kStatus_group_count];
tHeadup_map gHeadup_map = {};
br_pixelmap* gMap_pixelmap = nullptr;
int gMap_rectangle[4] = {};

namespace {

enum { kCheckpoint_flash_ms = 300 };
enum { kError_cannot_open = 107, kError_cannot_find = 117, kMap_default_width = 128, kMap_default_height = 80 };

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

int ScreenWidth() { return gBack_screen != nullptr ? gBack_screen->width : 640; }
int ScreenHeight() { return gBack_screen != nullptr ? gBack_screen->height : 480; }

void PlaceHeadupMap() {
    gHeadup_map.x = static_cast<float>(gHeadup_map_x);
    gHeadup_map.y = static_cast<float>(gHeadup_map_y);
    gHeadup_map.width = std::clamp(gHeadup_map_w, 4, static_cast<int>(kMap_window_limit)) & ~3;
    gHeadup_map.height = std::clamp(gHeadup_map_h, 1, static_cast<int>(kMap_window_limit));
    int frame_x = (static_cast<int>(0.3f * gHeadup_map.width) + 3) & ~3;
    int frame_y = (static_cast<int>(0.3f * gHeadup_map.height) + 3) & ~3;
    gHeadup_map.frame = std::max(frame_x, frame_y);
    int outer_w = gHeadup_map.width + 2 * gHeadup_map.frame;
    int outer_h = gHeadup_map.height + 2 * gHeadup_map.frame;
    gHeadup_map.screen_x =
        std::clamp(static_cast<int>(gHeadup_map.x), 0, std::max(0, ScreenWidth() - 8 - outer_w)) & ~3;
    gHeadup_map.screen_y = std::clamp(static_cast<int>(gHeadup_map.y), 0, std::max(0, ScreenHeight() - outer_h));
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

// A world point in map-picture pixels.
void WorldToMap(const br_vector3* world, int* x, int* y) {
    br_vector3 p;
    BrMatrix34ApplyP(&p, world, &gRace_info.map_transform);
    *x = static_cast<int>(std::floor(p.v[0]));
    *y = static_cast<int>(std::floor(p.v[1]));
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

// The cars as arrows along their headings on target, the map picture's
// pixel (cx, cy) at the target's (ox, oy).
void DrawCarMarks(br_pixelmap* target, int cx, int cy, int ox, int oy) {
    for (const tCar_spec* car : gLoaded_cars) {
        if (car == nullptr || car->car_master_actor == nullptr || car->driver <= eDriver_non_car) {
            continue;
        }
        const br_matrix34* m = &car->car_master_actor->t.t.mat;
        br_vector3 p = {{m->m[3][0], m->m[3][1], m->m[3][2]}};
        // The car looks along its -z axis.
        br_vector3 ahead = {{p.v[0] - m->m[2][0], p.v[1] - m->m[2][1], p.v[2] - m->m[2][2]}};
        br_vector3 map_p, map_ahead;
        BrMatrix34ApplyP(&map_p, &p, &gRace_info.map_transform);
        BrMatrix34ApplyP(&map_ahead, &ahead, &gRace_info.map_transform);
        int x, y;
        WorldToMap(&p, &x, &y);
        br_uint32 colour = car == gSelf_car_spec ? 0xFFFF : car->knocked_out ? 0 : 0xF800;
        DrawCarArrow(target, x + ox - cx, y + oy - cy, map_ahead.v[0] - map_p.v[0], map_ahead.v[1] - map_p.v[1],
                     colour);
    }
}

// The map's checkpoints and cars: the map picture's pixel (cx, cy) at the
// target's (ox, oy).
void DrawMapContents(br_pixelmap* target, int cx, int cy, int ox, int oy, uint32_t now) {
    DrawMapCheckpoints(target, gStatus_pictures[0].picture, cx, cy, ox, oy, now);
    DrawCarMarks(target, cx, cy, ox, oy);
}

void DrawHeadupMap(uint32_t now) {
    const br_pixelmap* map = gRace_info.map_image;
    if (map == nullptr || gMap_pixelmap == nullptr || gBack_screen == nullptr || gViewed_car == nullptr ||
        gViewed_car->car_master_actor == nullptr) {
        return;
    }
    const br_matrix34* m = &gViewed_car->car_master_actor->t.t.mat;
    br_vector3 p = {{m->m[3][0], m->m[3][1], m->m[3][2]}};
    int cx, cy;
    WorldToMap(&p, &cx, &cy);
    int side = gMap_pixelmap->width;
    for (int y = 0; y < side; y++) {
        for (int x = 0; x < side; x++) {
            SetPixel(gMap_pixelmap, x, y, MapPixel(map, cx - side / 2 + x, cy - side / 2 + y));
        }
    }
    DrawMapContents(gMap_pixelmap, cx, cy, side / 2, side / 2, now);
    int outer_w = gHeadup_map.width + 2 * gHeadup_map.frame;
    int outer_h = gHeadup_map.height + 2 * gHeadup_map.frame;
    int sx = (side - outer_w) / 2, sy = (side - outer_h) / 2;
    for (int y = 0; y < outer_h; y++) {
        for (int x = 0; x < outer_w; x++) {
            SetPixel(gBack_screen, gHeadup_map.screen_x + x, gHeadup_map.screen_y + y,
                     MapPixel(gMap_pixelmap, sx + x, sy + y));
        }
    }
}

void DrawFullScreenMap(uint32_t now) {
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
    DrawMapContents(gBack_screen, 0, 0, 0, 0, now);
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

void LoadStatusDisplays() {
    PlaceHeadupMap();
    int side = std::max(gHeadup_map.width, gHeadup_map.height) + 2 * gHeadup_map.frame;
    if (gMap_pixelmap == nullptr || gMap_pixelmap->width != side) {
        if (gMap_pixelmap != nullptr) {
            BrPixelmapFree(gMap_pixelmap);
        }
        gMap_pixelmap = BrPixelmapAllocate(BR_PMT_RGB_565, side, side, nullptr, 0);
    }
    if (gMap_screen_window != nullptr) {
        BrPixelmapFree(gMap_screen_window);
        gMap_screen_window = nullptr;
    }
    if (gBack_screen != nullptr) {
        gMap_screen_window = BrPixelmapAllocateSub(gBack_screen, gHeadup_map.screen_x, gHeadup_map.screen_y,
                                                   gHeadup_map.width + 2 * gHeadup_map.frame,
                                                   gHeadup_map.height + 2 * gHeadup_map.frame);
    }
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

void MoveHeadupMapByKeys(int allowed, uint32_t frame_time) {
    if (!allowed || (gLook_keys & kLook_modifier) == 0) {
        return;
    }
    float step = 0.05f * static_cast<float>(frame_time);
    float dy = (gLook_keys & kLook_down) ? -step : (gLook_keys & kLook_up) ? step : 0.0f;
    float dx = (gLook_keys & kLook_left) ? -step : (gLook_keys & kLook_right) ? step : 0.0f;
    if (dx == 0.0f && dy == 0.0f) {
        return;
    }
    gHeadup_map_x = static_cast<int>(static_cast<float>(gHeadup_map_x) + dx);
    gHeadup_map_y = static_cast<int>(static_cast<float>(gHeadup_map_y) + dy);
    ReloadStatusDisplays();
}

void PrepareMapFrame() {
    if (gMap_mode == 2) {
        DrawFullScreenMap(PDGetMilliseconds());
        DimRectangleClipped(gBack_screen, gMap_rectangle[0], gMap_rectangle[1], gMap_rectangle[0] + gMap_rectangle[2],
                            gMap_rectangle[1] + gMap_rectangle[3], 0);
    }
}

void DrawMapAndStatus(uint32_t now) {
    if (gMap_mode == 1 && gMini_map_visible) {
        DrawHeadupMap(now);
    }
}

void DrawMapCheckpoints(br_pixelmap* target, const br_pixelmap* numbers, int cx, int cy, int ox, int oy, uint32_t now) {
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
    for (int i = 0; i < count; i++) {
        if (i == next && (now / kCheckpoint_flash_ms) % 2 != 0) {
            continue;
        }
        int x, y;
        WorldToMap(&gRace_info.checkpoints[i].centre, &x, &y);
        x += ox - cx - numbers->width / 2;
        y += oy - cy - frame_height / 2;
        CopyPixelmapTransparent16(target, static_cast<int16_t>(x), static_cast<int16_t>(y), numbers, 0,
                                  static_cast<int16_t>(i * frame_height), static_cast<int16_t>(numbers->width),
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
