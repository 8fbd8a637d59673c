// Calls between the renderer's own modules.
#ifndef KIT_RENDER_INTERNAL_H
#define KIT_RENDER_INTERNAL_H

#include <cstdint>
#include <vector>

#include "kit/material.h"
#include "kit/pixelmap.h"
#include "kit/raster.h"

// A vertex of the model being drawn: clip space with its attributes, the
// projection (valid when no clip plane cuts it; made ready for the group's
// own set-up when faces are drawn) and the view position.
struct TransformedVertex {
    br_raster_clip_vertex c;
    br_raster_ready_vertex s;
    uint32_t out;
    float view[3];
};

enum { kColour_unlit = 0, kColour_prelit, kColour_lit };

// A material as the rasteriser draws it.
struct MaterialInfo {
    br_raster_state state;  // flags, flat colour, opacity, fog colour, texture
    uint32_t flags;         // the material's
    int mode;               // kColour_*
    bool smooth;
    bool textured;
    bool identity_map;
    bool fog;
    float base[3];  // what lighting scales: the colour, or 255 under a texture
    float ka, kd, ks, power;
    br_matrix23 map;
    float fog_min, fog_max;
    int shade_rows;  // > 0: an 8-bit map shades through this many rows
};

// The converted form of a colour map (kept in the pixelmap's render_data
// when the pixelmap is a kit block, else in the scene's scratch).
struct TextureCache {
    uint32_t magic;
    uint32_t serial;  // scene it was made in
    uint32_t stamp;   // the pixelmap's update stamp then
    int format;
    const void* pixels;
    int32_t row_bytes;
    uint16_t base_x, base_y, width, height;
    uint8_t type;
    const br_pixelmap* palette;
    uint16_t lut[256];
    uint16_t* converted;  // width x height texels (a child block), or null
};

struct TextureScratch {
    TextureCache cache;
    std::vector<uint16_t> pixels;
};

// Fills info for drawing with material into a target of the format; false
// when the material draws nothing at all (fully transparent).
bool ResolveMaterial(const br_material* material, int format, uint32_t serial, TextureScratch* scratch,
                     MaterialInfo* info);

// Stored pixels of the kit's types (render_material.cpp): bytes per pixel
// (0: a type the renderer does not read), the value at p, and its red,
// green, blue (0..255) and alpha (0 transparent).
int RenderPixelBytes(uint8_t type);
uint32_t RenderLoadPixel(const uint8_t* p, int bytes);
bool RenderDecodePixel(uint8_t type, uint32_t value, int* red, int* green, int* blue, int* alpha);

#endif
