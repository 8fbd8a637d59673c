// Palettes: the palette shown.
#ifndef PLATFORM_PALETTES_H
#define PLATFORM_PALETTES_H

#include <cstdint>

struct br_pixelmap;

// Every palette: 1 x 256 pixels of kit type 7, entries 0x00RRGGBB.
enum { kPalette_entries = 256, kPalette_bytes = 1024 };

// The palette shown (its own 1024 bytes).
extern br_pixelmap* gCurrent_palette;

#endif
