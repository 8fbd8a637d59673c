// Screen modes: the two graphics modes and the current one.
#ifndef PLATFORM_SCREEN_MODES_H
#define PLATFORM_SCREEN_MODES_H

#include <cstdint>

enum { kGraphics_mode_count = 2 };

// A graphics mode's screen size in pixels.
struct tGraphics_mode {
    int32_t width;
    int32_t height;
};
// 320 x 200 and 640 x 480; the game runs in mode 1.
extern tGraphics_mode gGraphics_modes[kGraphics_mode_count];
extern int gGraphics_mode_index;

#endif
