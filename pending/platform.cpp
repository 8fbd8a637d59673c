// Placeholders for platform functions not built yet.
#include "platform/win32_main.h"

#include "platform/pixelmap_loading.h"
#include "platform/storage.h"

// The game always runs in the 640 x 480 mode.
const char* CurrentGraphicsModeTag() { return "64X48X8"; }
void EnableAllLights() {}
