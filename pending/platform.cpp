// Placeholders for platform functions not built yet.
#include "platform/joysticks.h"
#include "platform/palettes.h"
#include "platform/screen_modes.h"
#include "platform/shade_tables.h"
#include "platform/win32_main.h"

// The back screen is never locked before the screens exist.
int PDUnlockBackScreen() { return 0; }
void PDLockBackScreen() {}

// No palette is shown until the palettes are loaded.
br_pixelmap* gCurrent_palette = nullptr;

// The screen-mode table of the 2D drawing; the game runs in mode 1.
tGraphics_mode gGraphics_modes[kGraphics_mode_count] = {{320, 200}, {640, 480}};
int gGraphics_mode_index = 1;

// No DirectInput joystick is selected until the joysticks are started.
void ApplyJoystickButtons(int32_t*) {}
