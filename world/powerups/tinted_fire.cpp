// The tinted polygons' procedural fire.
#include "world/powerups/tinted_fire.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "kit/datafile.h"
#include "kit/pixelmap.h"
#include "kit/registry.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/utility.h"

// Runs a 64 by 32 heat grid as a small fire simulation and paints it through a 256-entry palette
// into a picture. A step seeds heat, spreads it into next_heat, adds a random flare, copies
// next_heat back to heat and paints. The frame counter, dump flag and extra cooling are globals,
// so there is one run however many fires exist, and a step of any fire advances it.
// UpdateTintedFire starts and drives the run from two keys, and after 200 steps the globals return
// to 0.
int gTinted_poly_frame = 0;
int gTinted_poly_dump = 0;
int gFire_cooling = 0;

namespace {

const int kCooling_starts = 150;

void ClearHeat(tTinted_fire* fire) {
    std::memset(fire->heat, 0, sizeof fire->heat);
    std::memset(fire->next_heat, 0, sizeof fire->next_heat);
}

// The low five bits of the cooling map's pixel, 0 outside it.
int CoolingBits(const br_pixelmap* map, int x, int y) {
    if (x >= map->width || y >= map->height) {
        return 0;
    }
    return (int)(BrPixelmapPixelGet(map, x - map->origin_x, y - map->origin_y) & 31);
}

// Two hot cells go into each of four bands of 8 columns. The offset is drawn from 1 to 6, so band
// 1 uses columns 9 to 14 and a seed never lands on the border that Spread skips.
void Seed(tTinted_fire* fire) {
    for (int i = 0; i < 4; i++) {
        for (int twice = 0; twice < 2; twice++) {
            int row = RandomIntInRange(13, 19);
            int column = i * (kFire_columns / 4) + RandomIntInRange(1, kFire_columns / 4 - 2);
            fire->heat[row][column] = 255 - gFire_cooling;
        }
    }
}

// Half of a cell's new heat comes from row j - 1, so heat climbs towards higher rows. With 200
// there and 40 in the other four cells, v is (40 + 200) / 2 = 120 before cooling. Being an
// average, it cannot pass 255. Results go to next_heat so that neighbours still read the old grid.
void Spread(tTinted_fire* fire) {
    for (int j = 1; j < kFire_rows - 1; j++) {
        for (int k = 1; k < kFire_columns - 1; k++) {
            const int32_t(*h)[kFire_columns] = fire->heat;
            int v = ((h[j][k - 1] + h[j][k + 1] + h[j + 1][k] + h[j][k]) / 4 + h[j - 1][k]) / 2 - fire->cooling[j][k] -
                    gFire_cooling;
            fire->next_heat[j][k] = v < 0 ? 0 : v;
        }
    }
}

// Rows and columns as the grid holds them (64 rows of 32 columns).
void Flare(tTinted_fire* fire) {
    if (RandomIntInRange(0, 6) < 3) {
        int row = RandomIntInRange(30, 55), column = RandomIntInRange(12, 20);
        fire->heat[row][column] = 255;
        // Set after Spread, which rewrites the inner cells of next_heat, and before the copy that
        // makes it the current heat.
        fire->next_heat[row][column] = 191;
    }
}

void Paint(tTinted_fire* fire) {
    br_pixelmap* picture = fire->picture;
    for (int j = 0; j < kFire_rows && j < picture->height; j++) {
        for (int k = 0; k < kFire_columns && k < picture->width; k++) {
            int h = fire->heat[j][k];
            BrPixelmapPixelSet(picture, k - picture->origin_x, j - picture->origin_y,
                               fire->palette[h < 0     ? 0
                                             : h > 255 ? 255
                                                       : h]);
        }
    }
    // The renderer may hold its own form of the map, so changed pixels need this update to show.
    BrMapUpdate(picture, BR_MAPU_ALL);
}

// The picture as FLMnn.PIX, the first number whose file is not there yet.
void Dump(const tTinted_fire* fire) {
    for (int n = 1; n <= 9999; n++) {
        char name[16], path[kPath_capacity];
        std::snprintf(name, sizeof(name), "FLM%02d.%s", n, "PIX");
        JoinPath(path, gApplication_path, name);
        if (!FileExists(path)) {
            BrPixelmapSave(path, fire->picture);
            return;
        }
    }
}

}  // namespace

tTinted_fire* NewTintedFireFrom(br_pixelmap* picture, const br_pixelmap* palette, const br_pixelmap* cooling_map,
                                int cooling) {
    if (picture == nullptr || palette == nullptr || cooling_map == nullptr || palette->width <= 0 ||
        palette->height <= 0) {
        return nullptr;
    }
    auto* fire = new tTinted_fire{};
    fire->picture = picture;
    for (int i = 0; i < 256; i++) {
        // A palette narrower than 256 repeats its last pixel: with width 64, entries 64 to 255 all
        // take pixel 63.
        int x = i < palette->width ? i : palette->width - 1;
        fire->palette[i] = BrPixelmapPixelGet(palette, x - palette->origin_x, -palette->origin_y);
    }
    int low = 31, high = 0;
    for (int j = 0; j < kFire_rows; j++) {
        for (int k = 0; k < kFire_columns; k++) {
            int bits = CoolingBits(cooling_map, k, j);
            low = bits < low ? bits : low;
            high = bits > high ? bits : high;
        }
    }
    // A flat map (no spread of values) cools nothing rather than dividing by it.
    for (int j = 0; j < kFire_rows; j++) {
        for (int k = 0; k < kFire_columns; k++) {
            // The map's lowest value cools by 0 and its highest by the full amount. With bits from
            // 0 to 31 and cooling 62, a 15 gives 62 * 15 / 31 = 30.
            int v = high > low ? cooling * (CoolingBits(cooling_map, k, j) - low) / (high - low) : 0;
            fire->cooling[j][k] = v < 0 ? 0 : v > cooling ? cooling : v;
        }
    }
    ClearHeat(fire);
    return fire;
}

tTinted_fire* NewTintedFire(int cooling) {
    char folder[kPath_capacity];
    JoinPath(folder, gApplication_path, "FIRE");
    // Loaded before the lookups below, which find the pictures by name.
    LoadDirPixelmaps(&gGeneral_storage, folder);
    return NewTintedFireFrom(BrMapFind("testfire"), BrMapFind("firepal1"), BrMapFind("coolmapx"), cooling);
}

// The picture is only borrowed and outlives the fire.
void FreeTintedFire(tTinted_fire* fire) { delete fire; }

void StepTintedFire(tTinted_fire* fire) {
    if (gTinted_poly_frame == 0) {
        ClearHeat(fire);
    }
    Seed(fire);
    // Frames 151 to 199 each add 1 to the cooling of every cell, so the fire dies down. Frame 150
    // itself has neither flare nor extra cooling.
    if (gTinted_poly_frame > kCooling_starts) {
        gFire_cooling++;
    }
    Spread(fire);
    if (gTinted_poly_frame < kCooling_starts) {
        Flare(fire);
    }
    std::memcpy(fire->heat, fire->next_heat, sizeof fire->heat);
    Paint(fire);
    // With the flag set from the start, frames 20, 30 and so on up to 190 are saved.
    if (gTinted_poly_dump && gTinted_poly_frame > 10 && gTinted_poly_frame % 10 == 0) {
        Dump(fire);
    }
    gTinted_poly_frame++;
    if (gTinted_poly_frame >= kFire_run_frames) {
        gTinted_poly_frame = 0;
        gTinted_poly_dump = 0;
        gFire_cooling = 0;
    }
}

void UpdateTintedFire(tTinted_fire* fire) {
    for (int key : {kFire_start_key, kFire_dump_key}) {
        // Read anew for each key: a step taken for the first key makes the second pass step too,
        // so a run moves two frames a call.
        bool running = gTinted_poly_frame > 0;
        if (KeyIsDown(key) || running) {
            if (key == kFire_dump_key && KeyIsDown(key)) {
                gTinted_poly_dump = 1;
            }
            StepTintedFire(fire);
        }
    }
}
