// The tinted polygons' procedural fire: a heat grid cooled cell by cell,
// seeded at its foot and written through a palette into its picture.
#ifndef WORLD_POWERUPS_TINTED_FIRE_H
#define WORLD_POWERUPS_TINTED_FIRE_H

#include <cstdint>

struct br_pixelmap;

enum {
    kFire_columns = 32,
    kFire_rows = 64,
    kFire_run_frames = 200,
    kFire_start_key = 32,  // starts a run
    kFire_dump_key = 35,   // starts one too, and saves its pictures
};

struct tTinted_fire {
    br_pixelmap* picture;   // "testfire", written each step
    uint32_t palette[256];  // row 0 of "firepal1"
    int32_t cooling[kFire_rows][kFire_columns];
    int32_t heat[kFire_rows][kFire_columns];
    int32_t next_heat[kFire_rows][kFire_columns];
};

// The run's frame (0 while none runs), its dump flag and the cooling the run
// adds to every cell once it passes frame 150.
extern int gTinted_poly_frame;
extern int gTinted_poly_dump;
extern int gFire_cooling;

// A fire over the pictures of the data folder "fire" (loaded into the
// general storage), each cell cooled by up to cooling; null when its
// pictures are missing.
tTinted_fire* NewTintedFire(int cooling);
// The fire from given pictures (the palette's row 0, the cooling map's low
// five bits).
tTinted_fire* NewTintedFireFrom(br_pixelmap* picture, const br_pixelmap* palette, const br_pixelmap* cooling_map,
                                int cooling);
void FreeTintedFire(tTinted_fire* fire);
// One frame of the fire: a step for each of the two keys held or while a
// run is on.
void UpdateTintedFire(tTinted_fire* fire);
// One step of the run.
void StepTintedFire(tTinted_fire* fire);

#endif
