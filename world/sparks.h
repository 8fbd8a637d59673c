// Sparks: a ring of 32 glowing streaks thrown by scrapes, moved and drawn
// once per frame by RenderSparks, in world coordinates or in a car's frame.
#ifndef WORLD_SPARKS_H
#define WORLD_SPARKS_H

#include <cstdint>

#include "kit/actor.h"
#include "kit/pixelmap.h"

struct tCar_spec;

enum { kSpark_count = 32, kSpark_life_ms = 1000 };

struct tSpark {
    int32_t life;               // ms left
    br_vector3 position;        // world, or the attached car's frame
    br_vector3 velocity;        // units per second, in the same frame
    br_vector3 tail;            // world offset from the position to the streak's far end
    br_vector3 surface_normal;  // zero: none (falls freely)
    int32_t pending_time;       // ms owed for the frame of its birth
    tCar_spec* car;
    uint8_t kind;  // 0 ordinary, otherwise the bright variant
};

extern tSpark gSparks[kSpark_count];
extern uint32_t gSpark_mask;
extern int gNext_spark;

// Race start: the pool empties.
void ResetSparks();
// Takes the next slot of the ring (whatever is there) for a spark of life_ms.
tSpark* NewSpark(int life_ms);
// Replay playback: id low byte = slot, next byte = kind; the position is
// world (moved into the slot's car frame when it has a car).
void SetSparkFromReplay(int id, const br_vector3* position, const br_vector3* tail);
// Releases the sparks attached to a car.
void ReleaseCarSparks(const tCar_spec* car);
// Moves, ages, records and draws every spark (the main view, once a frame).
void RenderSparks(br_pixelmap* colour, br_pixelmap* depth, br_actor* camera, br_matrix34* camera_to_world,
                  uint32_t frame_time);

// The projection DrawShadedLine3D uses: the camera's, scaled to the colour
// buffer (set by RenderSparks; tests set it directly).
void SetShadedLineProjection(const br_camera* camera, const br_pixelmap* colour);
// One depth-tested streak between two camera-space points. Each pixel met
// is replaced through a row of the shade table: the row index is the
// pixel's brightness (0..255 from its red, green and blue), the entry a
// palette index turned back into a pixel by the render palette (a grey
// ramp without one). The rows run from the table's origin row at the first
// point through (intensity - 0.001) x height rows at the second. Returns 1
// when something was drawn, 0 when nothing was visible.
int DrawShadedLine3D(const br_vector3* first, const br_vector3* second, br_pixelmap* colour, br_pixelmap* depth,
                     const br_pixelmap* shade_table, float intensity = 1.0f);

#endif
