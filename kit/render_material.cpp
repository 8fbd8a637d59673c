// Materials and colour maps as the rasteriser draws them: flags, opacity,
// fog, lighting terms, and textures in the target's pixel format (16-bit
// maps as they are, 8-bit maps through their palette, other types
// converted and kept until the map changes).
#include <cmath>
#include <cstddef>
#include <cstring>

#include "kit/kit_internal.h"
#include "kit/kit_memory.h"
#include "kit/render.h"
#include "kit/render_internal.h"
#include "kit/render_queue.h"

namespace {

// Turns a material into the state and lighting terms that a group is drawn with. ResolveMaterial
// works out flags and colours and calls ResolveTexture, which points at 555 and 565 texels in
// place, pairs 8-bit indices with a 256-entry table, and converts other types to 16 bits. Tables
// and converted texels live in a TextureCache attached to the pixelmap, or in the caller's
// scratch. Queued draws may still be reading those, so the queue is settled before a cache used in
// this scene, or the scratch, is overwritten.
const uint32_t kCacheMagic = 0x52545831;
// 16,777,216 texels, such as a 4096 by 4096 map, which takes 32 MiB once converted.
const uint64_t kMaxConvertedTexels = 1u << 24;

// Gives 0 for a type it does not know, which callers take as a map or palette they cannot read.
int PixelBytes(uint8_t type) {
    switch (type) {
    case BR_PMT_INDEX_8:
    case BR_PMT_RGB_332:
    case BR_PMT_ALPHA_8: return 1;
    case BR_PMT_RGB_555:
    case BR_PMT_RGB_565:
    case BR_PMT_BGR_555:
    case BR_PMT_RGBA_4444:
    case BR_PMT_ARGB_4444:
    case BR_PMT_RGBA_5551:
    case BR_PMT_ARGB_1555: return 2;
    case BR_PMT_RGB_888: return 3;
    case BR_PMT_RGBX_888:
    case BR_PMT_RGBA_8888:
    case BR_PMT_ARGB_8888: return 4;
    default: return 0;
    }
}

// Lowest byte first whatever the host's order or the pointer's alignment: bytes 0x34, 0x12 load as
// 0x1234.
uint32_t Load(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= (uint32_t)p[i] << (8 * i);
    return v;
}

// Repeats the field's bits down the byte, so that full scale becomes 255 and zero stays 0.
// Five-bit 16 gives 128 | 4 = 132; two-bit 2 gives 128 | 32 | 8 | 2 = 170. The mask lets callers
// leave higher fields in v.
inline int Expand(uint32_t v, int bits) {
    v &= (1u << bits) - 1;
    uint32_t r = v << (8 - bits);
    for (int s = bits; s < 8; s += bits) r |= v << (8 - bits) >> s;
    return (int)(r & 255);
}

// Red, green, blue (0..255) and alpha (0 transparent) of a stored pixel.
bool Decode(uint8_t type, uint32_t v, int* r, int* g, int* b, int* a) {
    *a = 1;
    // Alpha keeps its stored scale, 0..1, 0..15 or 0..255 by type, so it is only good for a test
    // against zero. Types without alpha keep the 1 set above.
    switch (type) {
    case BR_PMT_RGB_555:
        *r = Expand(v >> 10, 5);
        *g = Expand(v >> 5, 5);
        *b = Expand(v, 5);
        return true;
    case BR_PMT_RGB_565:
        *r = Expand(v >> 11, 5);
        *g = Expand(v >> 5, 6);
        *b = Expand(v, 5);
        return true;
    case BR_PMT_BGR_555:
        *b = Expand(v >> 10, 5);
        *g = Expand(v >> 5, 5);
        *r = Expand(v, 5);
        return true;
    case BR_PMT_RGB_888:
    case BR_PMT_RGBX_888:
        *r = (v >> 16) & 255;
        *g = (v >> 8) & 255;
        *b = v & 255;
        return true;
    case BR_PMT_ARGB_8888:
        *r = (v >> 16) & 255;
        *g = (v >> 8) & 255;
        *b = v & 255;
        *a = (v >> 24) & 255;
        return true;
    case BR_PMT_RGBA_8888:
        *r = (v >> 24) & 255;
        *g = (v >> 16) & 255;
        *b = (v >> 8) & 255;
        *a = v & 255;
        return true;
    case BR_PMT_RGBA_4444:
        *r = Expand(v >> 12, 4);
        *g = Expand(v >> 8, 4);
        *b = Expand(v >> 4, 4);
        *a = v & 15;
        return true;
    case BR_PMT_ARGB_4444:
        *a = (v >> 12) & 15;
        *r = Expand(v >> 8, 4);
        *g = Expand(v >> 4, 4);
        *b = Expand(v, 4);
        return true;
    case BR_PMT_RGBA_5551:
        *r = Expand(v >> 11, 5);
        *g = Expand(v >> 6, 5);
        *b = Expand(v >> 1, 5);
        *a = v & 1;
        return true;
    case BR_PMT_ARGB_1555:
        *a = (v >> 15) & 1;
        *r = Expand(v >> 10, 5);
        *g = Expand(v >> 5, 5);
        *b = Expand(v, 5);
        return true;
    case BR_PMT_RGB_332:
        *r = Expand(v >> 5, 3);
        *g = Expand(v >> 2, 3);
        *b = Expand(v, 2);
        return true;
    case BR_PMT_ALPHA_8:
        *r = *g = *b = 255;
        *a = v & 255;
        return true;
    default: return false;
    }
}

// Coordinates count from the map's base, so a sub-map addresses its own corner. They are not
// checked against width or height. The sums are widened before multiplying, to keep the offset out
// of int range limits.
const uint8_t* PixelAt(const br_pixelmap* pm, int x, int y, int bytes) {
    return static_cast<const uint8_t*>(pm->pixels) + (std::ptrdiff_t)(pm->base_y + y) * pm->row_bytes +
           (std::ptrdiff_t)(pm->base_x + x) * bytes;
}

// Waits for queued copies into pm before its pixels are read here.
void SettleWrites(const br_pixelmap* pm) {
    const int bytes = PixelBytes(pm->type);
    if (gKit_render_queued &&
        render_queue::Writes(PixelAt(pm, 0, 0, bytes), pm->row_bytes, pm->width * bytes, pm->height))
        KitRenderSettle();
}

// Without a readable palette (null, no pixels, itself indexed, unknown type or empty) the indices
// become a grey ramp.
void BuildPalette(const br_pixelmap* pal, int format, uint16_t lut[256]) {
    int bytes = pal && pal->pixels && pal->type != BR_PMT_INDEX_8 ? PixelBytes(pal->type) : 0;
    if (!bytes || pal->width == 0 || pal->height == 0) {
        for (int i = 0; i < 256; ++i) lut[i] = BrRasterPixel(i, i, i, format);
        return;
    }
    SettleWrites(pal);
    int n = pal->width * pal->height;
    // Entries run along the rows: in a 16 by 16 palette, index 35 is x = 3, y = 2. Indices past
    // the palette's end stay 0.
    for (int i = 0; i < 256; ++i) {
        lut[i] = 0;
        if (i >= n) continue;
        int r, g, b, a;
        if (Decode(pal->type, Load(PixelAt(pal, i % pal->width, i / pal->width, bytes), bytes), &r, &g, &b, &a))
            lut[i] = BrRasterPixel(r, g, b, format);
    }
}

// The pixelmap's own cache when it can hold one, else the scratch one.
TextureCache* CacheFor(br_pixelmap* pm, TextureScratch* scratch, bool* persistent) {
    *persistent = false;
    // The pointer is taken as a cache only if it is a resource block owned by this map, large
    // enough and marked with the magic. Anything else found there is left alone and the scratch is
    // used.
    if (pm->render_data) {
        if (BrResIsBlock(pm->render_data) && BrResParent(pm->render_data) == pm &&
            BrResSize(pm->render_data) >= sizeof(TextureCache) &&
            static_cast<TextureCache*>(pm->render_data)->magic == kCacheMagic) {
            *persistent = true;
            return static_cast<TextureCache*>(pm->render_data);
        }
    } else if (BrResIsBlock(pm)) {
        // Allocated as a child of the pixelmap, so that freeing the map frees its cache too.
        TextureCache* c = static_cast<TextureCache*>(BrResAllocate(pm, sizeof(TextureCache), BR_MEMORY_RENDER_DATA));
        if (c) {
            c->magic = kCacheMagic;
            // Keeps the new block from matching a scene with any other serial, so it is filled
            // before it is used.
            c->serial = 0xFFFFFFFFu;
            pm->render_data = c;
            *persistent = true;
            return c;
        }
    }
    KitRenderSettle();  // queued draws may read the scratch texels
    std::memset(&scratch->cache, 0, sizeof scratch->cache);
    return &scratch->cache;
}

// The serial must match too, so a cache is filled afresh for each new serial even if the map is
// untouched. The palette is compared by pointer only: a change to its entries is picked up with
// the next serial or stamp.
bool CacheCurrent(const TextureCache* c, const br_pixelmap* pm, int format, uint32_t serial) {
    return c->serial == serial && c->stamp == pm->update_stamp && c->format == format && c->pixels == pm->pixels &&
           c->row_bytes == pm->row_bytes && c->base_x == pm->base_x && c->base_y == pm->base_y &&
           c->width == pm->width && c->height == pm->height && c->type == pm->type && c->palette == pm->map;
}

// Records exactly what CacheCurrent compares, so a field added to one belongs in the other. Called
// after the contents are made, so that a failure before then does not mark them current.
void NoteCache(TextureCache* c, const br_pixelmap* pm, int format, uint32_t serial) {
    c->serial = serial;
    c->stamp = pm->update_stamp;
    c->format = format;
    c->pixels = pm->pixels;
    c->row_bytes = pm->row_bytes;
    c->base_x = pm->base_x;
    c->base_y = pm->base_y;
    c->width = pm->width;
    c->height = pm->height;
    c->type = pm->type;
    c->palette = pm->map;
}

bool ResolveTexture(br_pixelmap* pm, int format, uint32_t serial, TextureScratch* scratch, br_raster_texture* out) {
    // Cleared first, so that the early failures below leave an empty texture.
    std::memset(out, 0, sizeof *out);
    if (!pm || !pm->pixels || pm->width == 0 || pm->height == 0) return false;
    const int bytes = PixelBytes(pm->type);
    if (!bytes) return false;
    out->width = pm->width;
    out->height = pm->height;
    // These need no cache: the rasteriser reads the map itself, and the kind tells it whether the
    // layout is the target's. A 555 map on a 565 target is kBr_texels_16_other.
    if (pm->type == BR_PMT_RGB_565 || pm->type == BR_PMT_RGB_555) {
        int own = pm->type == BR_PMT_RGB_565 ? kBr_raster_565 : kBr_raster_555;
        out->pixels = PixelAt(pm, 0, 0, 2);
        out->stride = pm->row_bytes;
        out->kind = own == format ? kBr_texels_16 : kBr_texels_16_other;
        return true;
    }
    bool persistent;
    TextureCache* c = CacheFor(pm, scratch, &persistent);
    // Scratch contents never count as current, as the next map may have replaced them.
    const bool current = persistent && CacheCurrent(c, pm, format, serial);
    // Queued draws may still read the texels or palette of a cache this
    // scene has used.
    if (persistent && !current && c->serial == serial) KitRenderSettle();
    if (pm->type == BR_PMT_INDEX_8) {
        if (!current) {
            // The map's own palette comes before the renderer's. Only this table is cached; the
            // indices are read in place.
            BuildPalette(pm->map ? pm->map : BrRenderPaletteGet(), format, c->lut);
            NoteCache(c, pm, format, serial);
        }
        out->pixels = PixelAt(pm, 0, 0, 1);
        out->stride = pm->row_bytes;
        out->kind = kBr_texels_8;
        out->palette = c->lut;
        return true;
    }
    // Multiplied in 64 bits, so that large sides cannot wrap past the limit.
    const uint64_t n = (uint64_t)pm->width * pm->height;
    if (n > kMaxConvertedTexels) return false;
    uint16_t* texels;
    if (persistent) {
        if (!current || !c->converted) {
            // The block is reused only for a map of unchanged size, at two bytes a texel.
            if (c->converted && (BrResSize(c->converted) < n * 2 || c->width != pm->width || c->height != pm->height)) {
                BrResFree(c->converted);
                c->converted = nullptr;
            }
            if (!c->converted)
                c->converted = static_cast<uint16_t*>(BrResAllocate(c, (size_t)n * 2, BR_MEMORY_RENDER_DATA));
            if (!c->converted) return false;
        }
        texels = c->converted;
    } else {
        scratch->pixels.resize((size_t)n);
        texels = scratch->pixels.data();
    }
    if (!current) {
        SettleWrites(pm);
        for (int y = 0; y < pm->height; ++y) {
            const uint8_t* row = PixelAt(pm, 0, y, bytes);
            for (int x = 0; x < pm->width; ++x) {
                int r, g, b, a;
                uint16_t t = 0;
                // Transparent texels stay 0; ResolveMaterial turns on the colour key for textured
                // materials.
                if (Decode(pm->type, Load(row + x * bytes, bytes), &r, &g, &b, &a) && a != 0)
                    t = BrRasterPixel(r, g, b, format);
                texels[(size_t)y * pm->width + x] = t;
            }
        }
        if (persistent) NoteCache(c, pm, format, serial);
    }
    out->pixels = reinterpret_cast<const uint8_t*>(texels);
    out->stride = pm->width * 2;
    out->kind = kBr_texels_16;
    return true;
}

}  // namespace

int RenderPixelBytes(uint8_t type) { return PixelBytes(type); }
uint32_t RenderLoadPixel(const uint8_t* p, int bytes) { return Load(p, bytes); }
bool RenderDecodePixel(uint8_t type, uint32_t value, int* red, int* green, int* blue, int* alpha) {
    return Decode(type, value, red, green, blue, alpha);
}

namespace {

// Compared exactly, since a match makes TransformVertices skip the map transform altogether.
bool IsIdentity(const br_matrix23& m) {
    return m.m[0][0] == 1.0f && m.m[0][1] == 0.0f && m.m[1][0] == 0.0f && m.m[1][1] == 1.0f && m.m[2][0] == 0.0f &&
           m.m[2][1] == 0.0f;
}

}  // namespace

// False means that nothing is to be drawn. A map that cannot be resolved does not fail the
// material, which is then drawn in its plain colour.
bool ResolveMaterial(const br_material* m, int format, uint32_t serial, TextureScratch* scratch, MaterialInfo* mi) {
    std::memset(mi, 0, sizeof *mi);
    br_raster_state& s = mi->state;
    mi->flags = m->flags;
    s.flags = (m->flags & BR_MATF_FORCE_FRONT) ? kBr_raster_depth_front : kBr_raster_depth;

    int opacity = m->opacity;
    if (m->extra_prim) {
        for (int i = 0; i < 64 && m->extra_prim[i].t != BRT_NONE; ++i)
            if (m->extra_prim[i].t == BRT_OPACITY_X) {
                // The token holds 16.16 fixed point: 0x00800000 gives 128. The first such token
                // replaces the material's own opacity.
                uint32_t v = m->extra_prim[i].v >> 16;
                opacity = v > 256 ? 256 : (int)v;
                break;
            }
    }
    s.opacity = 256;
    // 255 and above draw opaque, without blending; 128 blends at 128 of 256.
    if (opacity < 255) {
        if (opacity <= 0) return false;
        s.flags |= kBr_raster_blend;
        s.opacity = opacity;
    }

    // Prelit wins when both flags are set.
    mi->mode = (m->flags & BR_MATF_PRELIT) ? kColour_prelit : (m->flags & BR_MATF_LIGHT) ? kColour_lit : kColour_unlit;
    mi->smooth = (m->flags & BR_MATF_SMOOTH) != 0;
    mi->textured = ResolveTexture(m->colour_map, format, serial, scratch, &s.texture);
    if (mi->textured) {
        s.flags |= kBr_raster_texture | kBr_raster_colour_key;
        if (m->flags & BR_MATF_PERSPECTIVE) s.flags |= kBr_raster_perspective;
        if (m->flags & BR_MATF_MAP_INTERPOLATION) s.flags |= kBr_raster_bilinear;
    }
    s.colour[0] = BR_RED(m->colour);
    s.colour[1] = BR_GRN(m->colour);
    s.colour[2] = BR_BLU(m->colour);
    // White under a texture, so that vertex colours alone modulate the texels.
    for (int c = 0; c < 3; ++c) mi->base[c] = mi->textured ? 255.0f : (float)s.colour[c];
    // Flat materials are left out here: DrawFaces colours them face by face.
    if (mi->mode != kColour_unlit && mi->smooth) s.flags |= kBr_raster_shade;
    const br_scalar keep = BrRenderDarkenGet();
    if (keep < 1.0f) {
        for (int c = 0; c < 3; ++c) {
            mi->base[c] *= keep;
            s.colour[c] = (uint8_t)((float)s.colour[c] * keep + 0.5f);
        }
        // Unlit texels would otherwise ignore the darkened base colour.
        if (mi->mode == kColour_unlit) s.flags |= kBr_raster_shade;
    }

    if (m->flags & BR_MATF_FOG) {
        mi->fog = true;
        s.flags |= kBr_raster_fog;
        s.fog_colour[0] = BR_RED(m->fog_colour);
        s.fog_colour[1] = BR_GRN(m->fog_colour);
        s.fog_colour[2] = BR_BLU(m->fog_colour);
        // Bounds left equal or reversed make TransformVertices switch from no fog to full fog at
        // fog_max.
        mi->fog_min = std::isfinite(m->fog_min) ? m->fog_min : 0.0f;
        mi->fog_max = std::isfinite(m->fog_max) ? m->fog_max : 0.0f;
    }
    auto finite_or = [](float v, float d) { return std::isfinite(v) ? v : d; };
    mi->ka = finite_or(m->ka, 0.0f);
    mi->kd = finite_or(m->kd, 0.0f);
    mi->ks = finite_or(m->ks, 0.0f);
    mi->power = finite_or(m->power, 1.0f);
    mi->map = m->map_transform;
    // A transform with a non-finite entry is also marked as identity below, so the model's own
    // coordinates are used.
    mi->identity_map = IsIdentity(m->map_transform);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            if (!std::isfinite(mi->map.m[i][j])) mi->identity_map = true;

    const br_pixelmap* shade = m->index_shade;
    // The table is looked up by texel index, hence only 8-bit maps and at least 256 columns.
    // DrawFaces picks the row from the face's brightness: level 0.5 of 32 rows gives 0.5 * 31 +
    // 0.5, row 16. Otherwise shade_rows stays 0 and colours modulate as usual.
    if (mi->textured && s.texture.kind == kBr_texels_8 && mi->mode != kColour_unlit && shade && shade->pixels &&
        shade->type == BR_PMT_INDEX_8 && shade->width >= 256 && shade->height >= 1) {
        s.texture.shade = PixelAt(shade, 0, 0, 1);
        s.texture.shade_stride = shade->row_bytes;
        s.texture.shade_row = 0;
        mi->shade_rows = shade->height;
    }
    return true;
}
