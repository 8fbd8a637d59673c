// The menu mouse pointer: a cross-hair of four thin lines to the screen's
// edges and a small cross at its centre, drawn as five tinted overlay
// polygons over the finished frame; visible once the mouse moves after it
// was shown. Drawing it paces the menu loops (20 ms at least between draws).
#ifndef PLATFORM_MOUSE_POINTER_H
#define PLATFORM_MOUSE_POINTER_H

#include <cstdint>

struct br_pixelmap;

enum {
    kMouse_slot_count = 50,
    kMouse_line_thickness = 5,
    kMouse_centre_size = 16,
    kMouse_draw_period = 20,  // ms
    kMouse_pointer_polys = 5,
};

// The five polygons: top, bottom, left and right line, centre.
enum { kPointer_top, kPointer_bottom, kPointer_left, kPointer_right, kPointer_centre };

// The position of the last draw.
extern int32_t gPointer_x;
extern int32_t gPointer_y;
// Set when the pointer moves while shown, cleared when it is shown.
extern int32_t gMouse_moved;
// 1 between show and hide.
extern int32_t gMouse_pointer_visible;
// While set (the game's own screen) no screen area is saved or restored.
extern int32_t gHardware_screen;
// 1 draws the cross-hair; 0 draws nothing.
extern int32_t gPointer_style;
// The tinted-polygon index of each of the five polygons (-1 until loaded).
extern int32_t gPointer_polys[kMouse_pointer_polys];

// A screen area kept under the pointer (its pixelmap made by the caller).
struct tMouse_pointer_slot {
    br_pixelmap* saved;
    int32_t in_use;
    int32_t x, y;
    int32_t order;
};
extern tMouse_pointer_slot gMouse_slots[kMouse_slot_count];

// Empties the 50 slots (start-up).
void ResetMousePointer();
// Creates the five polygons, textured with "mse_line" and "mse_cros" when
// they are registered.
void LoadMousePointer();
void ShowMousePointer();
void HideMousePointer();
// With restore 1 (and no hardware screen) the saved areas are put back,
// newest first; in every case they are forgotten.
void RestoreMouseBackgrounds(int restore);
// Waits until more than 20 ms passed since the last draw, then draws the
// pointer when it has moved since it was shown; whether it moved since the
// last draw.
int DrawMousePointer();

// The rectangles (x, y, width, height) of the five polygons for the
// pointer at (x, y) on a screen of width x height.
void MousePointerRectangles(int x, int y, int width, int height, int rectangles[kMouse_pointer_polys][4]);

// Tests: the pointer's state back to its start.
void ResetMousePointerForTests();

#endif
