// The menu mouse pointer.
#include "platform/mouse_pointer.h"

#include "host/host.h"
#include "kit/pixelmap.h"
#include "kit/registry.h"
#include "platform/game_hooks.h"
#include "platform/keyboard.h"
#include "platform/pd_services.h"
#include "platform/screen_modes.h"
#include "platform/shared_records.h"
#include "platform/win32_main.h"

// Draws the menu cross-hair as five tinted polygons over the frame and paces the menu loops by
// sleeping inside each draw. ShowMousePointer creates the polygons when needed and records where
// the mouse is; DrawMousePointer compares later positions with that record and draws nothing until
// one differs. Without a hardware screen, a draw first copies the back-screen area around the
// pointer into a slot, from which RestoreMouseBackgrounds puts it back. All state is global to the
// file, so show, draw and hide work on one pointer.
int32_t gPointer_x;
int32_t gPointer_y;
int32_t gMouse_moved;
int32_t gMouse_pointer_visible;
int32_t gHardware_screen;
int32_t gPointer_style = 1;
int32_t gPointer_polys[kMouse_pointer_polys] = {-1, -1, -1, -1, -1};
tMouse_pointer_slot gMouse_slots[kMouse_slot_count];

namespace {

enum { kQuarter_turn = 16380 };  // 16-bit angle units

uint32_t gLast_draw_time;
int gSaved_count;
int gSave_slot;
int gSave_order;

// The fixed size stands in while no layout is set, so loading and drawing get usable numbers
// either way.
void LayoutSize(int* width, int* height) {
    *width = gScreen_layout != nullptr ? gScreen_layout->width : kPD_screen_width;
    *height = gScreen_layout != nullptr ? gScreen_layout->height : kPD_screen_height;
}

// Keeps the back-screen area under the pointer in the save slot, when that
// slot has a pixelmap to keep it in.
void SaveMouseBackground(int x, int y) {
    tMouse_pointer_slot* slot = &gMouse_slots[gSave_slot];
    // A missing pixelmap or one of another type than the back screen leaves the slot as it was, so
    // nothing stale is marked in use.
    if (slot->saved == nullptr || gBack_screen == nullptr || slot->saved->type != gBack_screen->type) {
        return;
    }
    // x is rounded down to a multiple of 4 after the step to the left: 34 gives 27, then 24. y is
    // not rounded.
    slot->x = (x - 7) & ~3;
    slot->y = y - 7;
    BrPixelmapRectangleCopy(slot->saved, 0, 0, gBack_screen, slot->x, slot->y, slot->saved->width, slot->saved->height);
    slot->in_use = 1;
    // The rising number is what RestoreMouseBackgrounds compares to find the newest area.
    slot->order = ++gSave_order;
    gSaved_count++;
}

}  // namespace

// The slots keep their pixelmaps here; HideMousePointer is what frees them.
void ResetMousePointer() {
    for (tMouse_pointer_slot& slot : gMouse_slots) {
        slot.in_use = 0;
        slot.order = 0;
    }
    gSaved_count = 0;
    gSave_order = 0;
}

void LoadMousePointer() {
    int width, height;
    LayoutSize(&width, &height);
    br_pixelmap* line = BrMapFind("mse_line");
    br_pixelmap* cross = BrMapFind("mse_cros");
    BrMapFind("mse_corn");  // looked up; the pointer has no corners
    // On a 640 x 480 layout these are two upright lines of 5 x 480, two level lines of 640 x 5 and
    // a 16 x 16 centre. DrawMousePointer sets position and size anew before each rendering.
    int sizes[kMouse_pointer_polys][2] = {{kMouse_line_thickness, height},
                                          {kMouse_line_thickness, height},
                                          {width, kMouse_line_thickness},
                                          {width, kMouse_line_thickness},
                                          {kMouse_centre_size, kMouse_centre_size}};
    for (int i = 0; i < kMouse_pointer_polys; i++) {
        gPointer_polys[i] = gGame_hooks.create_tinted_poly(0, 0, sizes[i][0], sizes[i][1], 1, 127, 192, 0);
    }
    if (line != nullptr) {
        gGame_hooks.set_tinted_poly_texture(gPointer_polys[kPointer_top], line, kQuarter_turn);
        gGame_hooks.set_tinted_poly_texture(gPointer_polys[kPointer_bottom], line, kQuarter_turn);
        gGame_hooks.set_tinted_poly_texture(gPointer_polys[kPointer_left], line, 0);
        gGame_hooks.set_tinted_poly_texture(gPointer_polys[kPointer_right], line, 0);
        gGame_hooks.set_tinted_poly_texture(gPointer_polys[kPointer_centre], cross, 0);
    }
}

void ShowMousePointer() {
    // A negative first index means the polygons are not created yet; later calls reuse them.
    if (gPointer_polys[0] < 0) {
        LoadMousePointer();
    }
    gSave_slot = 0;
    RestoreMouseBackgrounds(0);
    int x, y;
    GetMousePosition(&x, &y);
    // Taking the present position as the last one makes the next draw report no movement until the
    // mouse really moves.
    gPointer_x = x;
    gPointer_y = y;
    gMouse_moved = 0;
    gMouse_pointer_visible = 1;
}

void HideMousePointer() {
    // The areas are put back before their pixelmaps are freed, since the copy reads from them. The
    // polygons stay loaded for the next show.
    RestoreMouseBackgrounds(1);
    for (tMouse_pointer_slot& slot : gMouse_slots) {
        if (slot.saved != nullptr) {
            BrPixelmapFree(slot.saved);
            slot.saved = nullptr;
        }
        slot.in_use = 0;
    }
    gMouse_pointer_visible = 0;
}

void RestoreMouseBackgrounds(int restore) {
    if (!gHardware_screen && restore == 1 && gBack_screen != nullptr) {
        // Newest first: the oldest area is the one left on the screen.
        for (int done = 0; done < kMouse_slot_count; done++) {
            // Each pass picks the highest order among the slots in use and then releases that
            // slot, so the next pass finds the one before it.
            tMouse_pointer_slot* newest = nullptr;
            for (tMouse_pointer_slot& slot : gMouse_slots) {
                if (slot.in_use && slot.saved != nullptr && (newest == nullptr || slot.order > newest->order)) {
                    newest = &slot;
                }
            }
            if (newest == nullptr) {
                break;
            }
            BrPixelmapRectangleCopy(gBack_screen, newest->x, newest->y, newest->saved, 0, 0, newest->saved->width,
                                    newest->saved->height);
            newest->in_use = 0;
        }
    }
    gSaved_count = 0;
}

void MousePointerRectangles(int x, int y, int width, int height, int r[kMouse_pointer_polys][4]) {
    const int t = kMouse_line_thickness;
    // For (100, 50) on 640 x 480 the top line is 5 x 41 from (99, 0), and the bottom one starts at
    // y 60. Nothing is clipped: at y 0 the top height is -9.
    int rectangles[kMouse_pointer_polys][4] = {{x - 1, 0, t, y - 9},                                     // top
                                               {x - 1, y + t + 5, t, height - y - t + 9},                // bottom
                                               {0, y - 1, x - 9, t},                                     // left
                                               {x + t + 5, y - 1, width - x - t + 9, t},                 // right
                                               {x - 7, y - 7, kMouse_centre_size, kMouse_centre_size}};  // centre
    for (int i = 0; i < kMouse_pointer_polys; i++) {
        for (int k = 0; k < 4; k++) {
            r[i][k] = rectangles[i][k];
        }
    }
}

int DrawMousePointer() {
    if (gLast_draw_time != 0) {
        // Sleeps out the rest of the period.
        for (uint32_t waited; (waited = PDGetMilliseconds() - gLast_draw_time) <= kMouse_draw_period;) {
            HostSleep(kMouse_draw_period + 1 - waited);
        }
    }
    int x, y;
    GetMousePosition(&x, &y);
    int moved = x != gPointer_x || y != gPointer_y;
    GetMouseButtons();
    // Once the pointer has moved, it is drawn on later calls too, even when the mouse stands
    // still.
    if (moved || gMouse_moved) {
        gMouse_moved = 1;
        if (!gHardware_screen) {
            // The area is kept before the polygons are rendered, so that this draw's pointer is
            // not in the copy.
            SaveMouseBackground(x, y);
        }
        if (gPointer_style == 1) {
            PDUnlockBackScreen();
            int width, height;
            LayoutSize(&width, &height);
            int rectangles[kMouse_pointer_polys][4];
            MousePointerRectangles(x, y, width, height, rectangles);
            for (int i = 0; i < kMouse_pointer_polys; i++) {
                gGame_hooks.position_tinted_poly(gPointer_polys[i], rectangles[i][0], rectangles[i][1],
                                                 rectangles[i][2], rectangles[i][3]);
                gGame_hooks.show_tinted_poly(gPointer_polys[i]);
                gGame_hooks.update_tinted_poly(gPointer_polys[i]);
            }
            gGame_hooks.render_tinted_polys();
            for (int i = 0; i < kMouse_pointer_polys; i++) {
                gGame_hooks.hide_tinted_poly(gPointer_polys[i]);
            }
        }
    }
    gLast_draw_time = PDGetMilliseconds();
    // 0 means that no draw has happened yet, so a clock reading of 0 is stored as 1 to keep the
    // next wait.
    if (gLast_draw_time == 0) {
        gLast_draw_time = 1;
    }
    gPointer_x = x;
    gPointer_y = y;
    return moved;
}

void ResetMousePointerForTests() {
    // Hiding comes first because it may still copy areas to the back screen, which depends on
    // gHardware_screen before it is cleared below.
    HideMousePointer();
    ResetMousePointer();
    gPointer_x = gPointer_y = 0;
    gMouse_moved = 0;
    gHardware_screen = 0;
    gPointer_style = 1;
    gLast_draw_time = 0;
    gSave_slot = 0;
    for (int32_t& poly : gPointer_polys) {
        poly = -1;
    }
}
