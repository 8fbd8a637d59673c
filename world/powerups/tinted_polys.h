// Tinted screen polygons: flat overlays drawn over the finished 3D view
// with a camera of their own (the tint while the viewed car is in a water
// volume, a shimmering layer, the mouse pointer's panels, colour pulses, a
// procedural fire).
#ifndef WORLD_POWERUPS_TINTED_POLYS_H
#define WORLD_POWERUPS_TINTED_POLYS_H

#include <cstdint>

#include "kit/maths.h"

struct br_actor;
struct br_material;
struct br_model;
struct br_pixelmap;

enum {
    kTinted_poly_count = 10,
    kTint_volume = 2,
    kTint_shimmer = 3,
    kTint_fire = 4,
    kTint_steady = 5,
    kTint_pulse = 6,
    kTint_fade_period = 4096,  // ms before a volume tint starts to fade
};

struct tTinted_fire;

struct tTinted_poly {
    br_actor* actor;
    br_material* material;
    br_model* model;
    int32_t red, green, blue;
    int32_t pulse_red, pulse_green, pulse_blue;
    int32_t pulse_kind;
    int32_t in_use;
    int32_t visible;
    int32_t subclass;
    uint32_t colour_time;
    int32_t rate;
    int32_t cells_x, cells_y;
    tTinted_fire* fire;  // the fire polygon's picture and heat
    char surface_mark;   // '#': a water surface above the view point
    br_material* surface_material;
};

extern tTinted_poly gTinted_polys[kTinted_poly_count];
extern br_actor* gTinted_poly_camera;
// Set: every volume tint shows whatever volume the viewed car is in.
extern int gTint_requested;
// The colour of a volume tint whose volume has no windscreen picture.
extern const int gDefault_tint_colour[3];

// Start-up: every slot cleared, the overlay camera made once.
void InitTintedPolys();
// A polygon over the screen rectangle in pixels, hidden: its slot, or -1
// when all ten are taken. value, value2 and value3 mean what the subclass
// makes of them (a plain tint: colour and opacity).
int CreateTintedPoly(int x, int y, int width, int height, int subclass, int value, int value2, int value3);
void PositionTintedPoly(int n, int x, int y, int width, int height);
void ShowTintedPoly(int n);
// Hides it and clears its colour state.
void HideTintedPoly(int n);
int IsTintedPolyVisible(int n);
// Animates one polygon, or every created one, by its subclass.
void UpdateTintedPoly(int n);
void ProcessTintedPolys();
// Draws the shown polygons over the back screen.
void RenderTintedPolys();
void SetTintedPolyColour(int n, int red, int green, int blue);
// The polygon's texture, turned by angle (16-bit angle units).
void SetTintedPolyTexture(int n, br_pixelmap* texture, int angle);
// Moves the full-screen polygons with the view rectangle.
void MoveViewTintedPolys(int x, int y, int width, int height);
// The water surface over the point while the viewed car is in a volume.
void FindSurfaceAbove(int n, const br_vector3* point);
br_material* GetSurfaceAbove(int n);
void DisposeTintedPoly(int n);
void DisposeAllTintedPolys();

#endif
