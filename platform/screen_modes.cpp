// Screen modes and screen layouts.
#include "platform/screen_modes.h"

#include "platform/errors.h"
#include "platform/pixelmap_loading.h"

tGraphics_mode gGraphics_modes[kGraphics_mode_count] = {
    {320, 200, 0, "32X20X8", "320x200 init string", 320, 200},
    {640, 480, 0, "64X48X8", "640x480 init string", 640, 480},
};
int gGraphics_mode_index = 1;

tScreen_layout gScreen_layouts[kScreen_layout_count] = {
    {320, 200, 284, 30, 20, 4, 20, 4, 18, 2, 18, 38},
    {640, 480, 590, 60, 36, 8, 40, 6, 34, 4, 36, 76},
};
// The pointer and the index below must name the same layout; SelectGraphicsMode sets both
// together.
tScreen_layout* gScreen_layout = &gScreen_layouts[1];
int gScreen_layout_index = 1;

const tGraphics_mode* CurrentGraphicsMode() {
    // An index of 2 or -1 yields entry 1, but the stored index is left as it is.
    int index = gGraphics_mode_index >= 0 && gGraphics_mode_index < kGraphics_mode_count ? gGraphics_mode_index : 1;
    return &gGraphics_modes[index];
}

const char* CurrentGraphicsModeTag() { return CurrentGraphicsMode()->tag; }

void SelectGraphicsMode() {
    const tGraphics_mode* mode = CurrentGraphicsMode();
    for (int i = 0; i < kScreen_layout_count; i++) {
        // Layouts are matched by size, not by position, so the two tables need not share an order.
        if (gScreen_layouts[i].width == mode->width && gScreen_layouts[i].height == mode->height) {
            gScreen_layout = &gScreen_layouts[i];
            gScreen_layout_index = i;
            return;
        }
    }
    // Reached with the previous layout still current.
    FatalError(24);
}
