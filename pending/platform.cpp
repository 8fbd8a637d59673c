// Placeholders for platform functions not built yet.
#include "platform/joysticks.h"
#include "platform/palettes.h"
#include "platform/pixelmap_loading.h"
#include "platform/shade_tables.h"
#include "platform/storage.h"
#include "platform/win32_main.h"

// No DirectInput joystick is selected until the joysticks are started.
void ApplyJoystickButtons(int32_t*) {}
