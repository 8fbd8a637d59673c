// Pixelmaps that a flic plays into: the funks' animated textures and the
// animated sky.
#ifndef WORLD_FLIC_PIXELMAPS_H
#define WORLD_FLIC_PIXELMAPS_H

#include <cstdint>

#include "platform/flic_player.h"

struct br_pixelmap;

// Starts the flic from its data into a new pixelmap of its size in the
// screen's pixel type (rows padded to 4 bytes, pixels of the video class);
// null, with the flic ended, for data that is no flic.
br_pixelmap* StartFlicIntoNewPixelmap(const char* name, tFlic* flic, const uint8_t* data, uint32_t size);
// Frees such a pixelmap and its pixels.
void FreeFlicPixelmap(br_pixelmap* map);

#endif
