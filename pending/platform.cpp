// Placeholders for platform functions not built yet.
#include "pending/platform_calls.h"
#include "platform/flic_player.h"
#include "platform/palettes.h"
#include "platform/pixelmap_loading.h"
#include "platform/shade_tables.h"
#include "platform/storage.h"
#include "platform/win32_main.h"

void FlicRaceEnd() {}
