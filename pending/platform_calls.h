// Platform functions and records that the game flow calls before their
// modules are built. The placeholders are in pending/platform.cpp.
#ifndef PENDING_PLATFORM_CALLS_H
#define PENDING_PLATFORM_CALLS_H

#include <cstdint>

#include "platform/cutscenes.h"
#include "platform/draw_2d.h"
#include "platform/flic_player.h"
#include "platform/game_clock.h"
#include "platform/keyboard.h"
#include "platform/mouse_pointer.h"
#include "platform/palettes.h"
#include "platform/pixelmap_fonts.h"
#include "platform/poly_fonts.h"
#include "platform/screen_modes.h"
#include "platform/shade_tables.h"
#include "platform/storage.h"

struct br_actor;
struct br_pixelmap;

enum { kDefault_graphics_mode = 1 };

#endif
