// Screen modes: the two graphics modes, the screen layouts of the two
// resolutions and the pick of the current one.
#ifndef PLATFORM_SCREEN_MODES_H
#define PLATFORM_SCREEN_MODES_H

#include <cstdint>

enum { kGraphics_mode_count = 2, kScreen_layout_count = 2 };

// A graphics mode: its screen size, background colour (a palette index),
// resolution tag (the folder of its fonts and pictures), init string and the
// size the view set-up reads.
struct tGraphics_mode {
    int32_t width;
    int32_t height;
    int32_t background;
    const char* tag;
    const char* init_string;
    int32_t view_width;
    int32_t view_height;
};
// 320 x 200 ("32X20X8") and 640 x 480 ("64X48X8"); the game runs in mode 1.
extern tGraphics_mode gGraphics_modes[kGraphics_mode_count];
extern int gGraphics_mode_index;

// The screen coordinates of one resolution. The interface, head-up and map
// code that reads further coordinates adds them here.
struct tScreen_layout {
    int32_t width;
    int32_t height;
    // The power-up icons: the timer list's top and its row step; the held
    // icon's place, the gap between held icons and the offset of an icon's
    // value text; the panel behind the held icons (left, top, bottom).
    int32_t powerup_timer_x, powerup_timer_y, powerup_timer_step;
    int32_t held_icon_x, held_icon_y, held_icon_gap, powerup_text_offset;
    int32_t held_panel_left, held_panel_top, held_panel_bottom;
};
extern tScreen_layout gScreen_layouts[kScreen_layout_count];
extern tScreen_layout* gScreen_layout;
extern int gScreen_layout_index;

// Makes current the layout whose size is the current graphics mode's; a
// mode no layout matches is fatal error 24.
void SelectGraphicsMode();
// The current graphics mode (mode 1 when the index is out of range).
const tGraphics_mode* CurrentGraphicsMode();
// Its resolution tag (also declared beside the pixelmap loaders).
const char* CurrentGraphicsModeTag();

// The graphics mode the game starts in.
enum { kDefault_graphics_mode = 1 };

#endif
