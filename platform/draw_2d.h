// 2D drawing into the back screen: the screen clear, the full-screen
// picture, transparent copies, lines, outlines, dimmed boxes, sliding wipes,
// the lights switch and a plane distance. Colours are palette indices,
// turned into the screen's pixels over the render palette on 16-bit
// pixelmaps; coordinates count from the pixelmap's top left.
#ifndef PLATFORM_DRAW_2D_H
#define PLATFORM_DRAW_2D_H

#include <cstdint>

#include "kit/maths.h"

struct br_actor;
struct br_model;
struct br_pixelmap;

// ---- stored here, made by the race view and the head-up set-up
extern br_pixelmap* gDepth_buffer;  // the back screen's depth buffer
extern br_actor* gOverlay_root;     // root of the overlay quads
extern br_model* gDim_model;        // the 16-bit dimming quad "gDim_model"
extern br_actor* gDim_actor;        // its model actor
extern br_actor* g2d_camera;        // the parallel camera of single quads

// The shade table and row 8-bit dimming goes through (the depth effects
// set them; null dims nothing).
extern br_pixelmap* gDim_shade_table;
extern int gDim_shade_row;

// The map display's blend tables (256 x 256, entry [map pixel][screen
// pixel]) of the rotated map's edge: outer, middle and inner band.
extern br_pixelmap* gMap_blend_tables[3];

// The full-screen picture held, null when none.
extern br_pixelmap* gSaved_screen_picture;

// The duration of a sliding wipe.
enum { kSlide_duration_ms = 100 };

// A palette index as a pixel of the pixelmap (the index itself on 8-bit ones).
uint32_t ScreenColour(const br_pixelmap* pm, int colour);

// ---- screen set-up
// Both screens and the depth buffer cleared, presented, the back screen
// cleared again.
void ClearEntireScreen();
// Shows a named pixelmap (registered, or loaded) once at the top left.
void ShowFullScreenPicture(const char* name);
void DisposeSavedScreenCopy();
// The network's notice: the back screen cleared, text centred in font kind
// 4 between a tenth and nine tenths of its width, from half its height less
// the font's height down to 64 pixels above its bottom; then presented.
void DrawFullScreenNotice(const char* text);

// ---- blits (16-bit, clipped to both pixelmaps, source pixels 0 skipped)
void CopyPixelmapTransparent16(br_pixelmap* dest, int16_t dx, int16_t dy, const br_pixelmap* src, int16_t sx,
                               int16_t sy, int16_t width, int16_t height);
void DrawOnScreenTransparent16(int x, int y, const br_pixelmap* src);
// 8-bit: the common size copied with every 0 written as 240; other depths
// a plain copy.
void CopyPixelmapZeroAs240(br_pixelmap* dest, const br_pixelmap* src);

// ---- lines and rectangles
void DrawColourLine(br_pixelmap* pm, int x1, int y1, int x2, int y2, int colour);
// A negative colour -k draws a line in colour k over two neighbours in
// colours k - 1 and k + 1 placed by the direction angle (radians).
void DrawShadowedLine(br_pixelmap* pm, int x1, int y1, int x2, int y2, int colour, float angle);
// The four edges without the corner pixels; the colour is a raw pixel.
void DrawRectangleOutline(br_pixelmap* pm, int left, int top, int right, int bottom, uint32_t colour);
// Darkens [left, right) x [top, bottom); rounded leaves the four corner pixels.
void DimRectangle(br_pixelmap* pm, int left, int top, int right, int bottom, int rounded);
void DimRectangleClipped(br_pixelmap* pm, int left, int top, int right, int bottom, int rounded);
// Three pixels thick on 8-bit pixelmaps, one elsewhere.
void DrawMapLine(br_pixelmap* pm, int x1, int y1, int x2, int y2, int colour, int period);

// ---- the rotated map: a width x height view at (x, y) of dest, centred on
// map pixel (cx + width / 2, cy + height / 2), turned by the 2 x 2 part of
// matrix; on 8-bit screens its edge (or, with whole_translucent, all of it)
// blended through gMap_blend_tables.
void DrawRotatedMapView(const br_matrix23* matrix, br_pixelmap* dest, int x, int y, const br_pixelmap* map, int cx,
                        int cy, int width, int height, int whole_translucent);

// ---- sliding wipes of a pixelmap over the band [top, bottom) of the back
// screen, each for kSlide_duration_ms
void SlidePixelmapInVertical(br_pixelmap* pm, int x, int y, int top, int bottom);
void SlidePixelmapInVerticalReverse(br_pixelmap* pm, int x, int y, int top, int bottom);
void SlidePixelmapOutVertical(br_pixelmap* pm, int x, int y, int top, int bottom);
void SlidePixelmapOutVerticalReverse(br_pixelmap* pm, int x, int y, int top, int bottom);

// ---- lights and planes
// Every light of gLights off or on.
void DisableAllLights();
void EnableAllLights();
// |n . p + d| / (n . n) for the plane (n, d).
br_scalar PointPlaneDistance(const br_vector4* plane, const br_vector3* point);

// ---- view set-up of the race view
// The 3D view's rectangle in screen pixels (right and bottom exclusive).
struct tView_rect {
    int left, top, right, bottom;
};
extern tView_rect gView_rect;
// Set by the screen set-up for a view over the whole screen.
extern int gFull_view;
// The view rectangle from the head-up layout set, or from the screen size.
void CalcRenderViewport();
// The race camera's field of view, centre shear, aspect and far distance
// for the render screen and the player's cockpit camera.
void UpdateCameraFieldOfView();
// The mirror camera and its sub-pixelmap of the back screen, from the
// player's car.
void SetUpMirrorView();

#endif
