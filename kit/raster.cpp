// The rasteriser's state set-up (the constants a state's primitives
// share, and the span kind it takes) and its pixel formats.
#include "kit/raster_internal.h"

namespace raster {

namespace {

// The highest span level SetUp may choose from. The chosen functions are stored in each Common, so
// a change affects states set up afterwards and not those already prepared.
int gSpan_level = kSpans_avx512;

// Pixels and depths are 16-bit, so their addresses and strides must be even. A null depth buffer
// is accepted and turns depth off in SetUp.
bool ValidTarget(const br_raster_target* t) {
    if (!t || !t->colour || t->width <= 0 || t->height <= 0) return false;
    if (t->format != kBr_raster_565 && t->format != kBr_raster_555) return false;
    if (((uintptr_t)t->colour & 1) || (t->colour_stride & 1)) return false;
    if (t->depth && (((uintptr_t)t->depth & 1) || (t->depth_stride & 1))) return false;
    return true;
}

// 8-bit texels need a palette, while their shade table is optional. A texture refused here does
// not refuse the state: SetUp clears k.tex and the primitives are drawn untextured.
bool ValidTexture(const br_raster_texture& x) {
    if (!x.pixels || x.width <= 0 || x.height <= 0) return false;
    if (x.kind == kBr_texels_8) return x.palette != nullptr && (!x.shade || x.shade_row >= 0);
    if (x.kind != kBr_texels_16 && x.kind != kBr_texels_16_other) return false;
    return ((uintptr_t)x.pixels & 1) == 0 && (x.stride & 1) == 0;
}

}  // namespace

// Every field finite (x - x is 0 only for a finite x) and the position in range.
bool VertexOk(const br_raster_vertex* v) {
    // An infinity or a NaN minus itself is NaN, which survives the additions and fails the
    // comparison with 0. This needs strict float rules; a build that lets the compiler fold x - x
    // to 0 would disable the check.
    float s = (v->x - v->x) + (v->y - v->y) + (v->z - v->z) + (v->q - v->q) + (v->u - v->u) + (v->v - v->v) +
              (v->r - v->r) + (v->g - v->g) + (v->b - v->b) + (v->fog - v->fog);
    return s == 0.0f && std::fabs(v->x) < kCoordLimit && std::fabs(v->y) < kCoordLimit;
}

// The per-state constants; false when the state draws nothing at all.
bool SetUp(Common& k, const br_raster_target* target, const br_raster_state* s, bool allow_texture) {
    // Fields not assigned below must read as zero or null: the level choice tests effect_spans for
    // null, and ok stays false on an early return.
    std::memset(&k, 0, sizeof k);
    if (!ValidTarget(target) || !s) return false;
    k.colour = target->colour;
    k.cstride = target->colour_stride;
    k.depth = target->depth;
    k.dstride = target->depth_stride;
    k.width = target->width;
    k.height = target->height;
    k.format = target->format;
    k.flags = s->flags;
    k.rshift = target->format == kBr_raster_565 ? 11 : 10;
    k.gmask = target->format == kBr_raster_565 ? 63 : 31;
    // The number of low bits an 8-bit green loses: 2 to fit 6 bits, 3 to fit 5.
    k.gdrop = target->format == kBr_raster_565 ? 2 : 3;
    k.flat = BrRasterPixel(s->colour[0], s->colour[1], s->colour[2], target->format);
    // Depth flags count for nothing without a depth buffer, and front takes precedence over keep.
    k.z = target->depth && (s->flags & (kBr_raster_depth | kBr_raster_depth_front));
    k.front = k.z && (s->flags & kBr_raster_depth_front);
    k.keep = k.z && !k.front && (s->flags & kBr_raster_depth_keep);
    k.tex = allow_texture && (s->flags & kBr_raster_texture) && ValidTexture(s->texture);
    k.shade = (s->flags & kBr_raster_shade) != 0;
    k.key = (s->flags & kBr_raster_colour_key) != 0;
    // An opacity of 256 or more is drawn as opaque, without blending; with the blend flag set, 0
    // or less draws nothing.
    k.blend = (s->flags & kBr_raster_blend) && s->opacity < 256;
    if (k.blend && s->opacity <= 0) return false;
    k.opacity = s->opacity;
    k.fog = (s->flags & kBr_raster_fog) != 0;
    if (k.fog) {
        // Packing the fog colour and splitting it again gives its channels in the target's own
        // ranges; in 565, green 255 becomes 63.
        uint16_t fp = BrRasterPixel(s->fog_colour[0], s->fog_colour[1], s->fog_colour[2], target->format);
        k.fog_r = (fp >> k.rshift) & 31;
        k.fog_g = (fp >> 5) & k.gmask;
        k.fog_b = fp & 31;
    }
    if (k.tex) {
        const br_raster_texture& x = s->texture;
        k.tex_pixels = x.pixels;
        k.tstride = x.stride;
        k.tw = (uint32_t)x.width;
        k.th = (uint32_t)x.height;
        k.tkind = x.kind;
        // -1 marks a side that is not a power of two. A width of 256 is 1 << 8 and gives a shift
        // of 24; a width of 1 gives 32, which pot below rejects.
        k.ushift = k.vshift = -1;
        for (int b = 0; b < 31; ++b) {
            if (x.width == (1 << b)) k.ushift = 32 - b;
            if (x.height == (1 << b)) k.vshift = 32 - b;
        }
        k.tconv = target->format == kBr_raster_565 ? kBr_raster_555 : kBr_raster_565;
        k.palette = x.palette;
        // The row's offset is multiplied out at pointer width, so a large table does not overflow
        // int.
        k.shade_row =
            x.kind == kBr_texels_8 && x.shade ? x.shade + (std::ptrdiff_t)x.shade_row * x.shade_stride : nullptr;
        k.bilinear = (s->flags & kBr_raster_bilinear) != 0;
        if (k.bilinear) {
            // Half a texel as a fraction of the map: 0.0078125 for a width of 64.
            k.ubias = 0.5 / x.width;
            k.vbias = 0.5 / x.height;
        }
        k.persp = (s->flags & kBr_raster_perspective) != 0;
    }
    // The fast path takes power-of-two maps up to 65536 texels a side.
    const bool pot = k.ushift >= 16 && k.vshift >= 16 && k.ushift < 32 && k.vshift < 32;
    // A texture avoids extra only when it is 16-bit in the plain kind, colour keyed, a power of
    // two on both sides and not bilinear. An unkeyed texture therefore takes the effects path too.
    bool extra =
        k.blend || k.fog || k.front || k.keep || (k.tex && (k.bilinear || k.tkind != kBr_texels_16 || !k.key || !pot));
    k.kind = (k.z ? 8 : 0) | (k.tex ? 4 : 0) | (k.shade ? 2 : 0) | (k.fog ? 1 : 0);
    // Bit 4 is unused here. Depth with a plain keyed texture gives 24, the one case with its own
    // row functions below; adding shade gives 26.
    k.index = (k.z ? 16 : 0) | (k.tex ? 8 : 0) | (k.shade ? 2 : 0) | (extra ? 1 : 0);
    if (k.index == (16 | 8)) {
        for (int counted = 0; counted < 2; ++counted)
            for (int inside = 0; inside < 2; ++inside) {
                // The SSE2 choice may be null, and the plain rows then fill the slot, so both
                // indices lead to a function chosen for them.
                RowsFn* simd = gSpan_level >= kSpans_sse2 ? DepthTextureRowsSse2(k, inside == 0, counted) : nullptr;
                k.depth_texture[counted][inside] = simd ? simd : DepthTextureRows(k, inside == 0, counted);
            }
    }
    // The spans with effects also draw the plain untextured kinds (the
    // same pixels: no effect changes them).
    const bool effects = extra || !k.tex;
    // Levels are tried from the widest down, and a lower one is asked only while effect_spans is
    // still null. Spans and rows are taken from the same level.
    if (effects && gSpan_level >= kSpans_avx512) {
        k.effect_spans = EffectSpansAvx512(k);
        k.effect_rows = EffectRowsAvx512(k);
    }
    if (effects && gSpan_level >= kSpans_avx2 && !k.effect_spans) {
        k.effect_spans = EffectSpansAvx2(k);
        k.effect_rows = EffectRowsAvx2(k);
    }
    if (effects && gSpan_level >= kSpans_sse2 && !k.effect_spans) {
        k.effect_spans = EffectSpansSse2(k);
        k.effect_rows = EffectRowsSse2(k);
    }
    k.effect_rows_clear = k.effect_rows;
    // For a fogged state, a second set of rows is chosen from a copy with fog off. When none is
    // found, effect_rows_clear keeps the fogged rows set above.
    if (k.effect_rows && k.fog && gSpan_level >= kSpans_avx2) {
        Common clear = k;
        clear.fog = false;
        RowsFn* rows = gSpan_level >= kSpans_avx512 ? EffectRowsAvx512(clear) : nullptr;
        if (!rows) rows = EffectRowsAvx2(clear);
        if (rows) k.effect_rows_clear = rows;
    }
    k.ok = true;
    return true;
}

// The level is stored whatever the result; the return value tells whether the build and the
// processor can run it.
bool UseSpanLevel(int level) {
    gSpan_level = level;
#if defined(__SSE2__)
    return level < kSpans_avx2 || (level == kSpans_avx2 ? Avx2SpansAvailable() : Avx512SpansAvailable());
#else
    return level == kSpans_plain;
#endif
}

int SpanLevel() { return gSpan_level; }

// True means the build has SSE2, not that the widest level is available, since on only raises the
// limit for SetUp.
bool UseSimdSpans(bool on) {
    UseSpanLevel(on ? kSpans_avx512 : kSpans_plain);
#if defined(__SSE2__)
    return true;
#else
    return false;
#endif
}

}  // namespace raster

// Channels are clamped first so that an overshoot cannot spill into its neighbour. Red 255, green
// 128, blue 0 gives 0xFC00 in 565 and 0x7E00 in 555; any format other than 555 is packed as 565.
uint16_t BrRasterPixel(int red, int green, int blue, int format) {
    red = red < 0 ? 0 : red > 255 ? 255 : red;
    green = green < 0 ? 0 : green > 255 ? 255 : green;
    blue = blue < 0 ? 0 : blue > 255 ? 255 : blue;
    if (format == kBr_raster_555) return (uint16_t)(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
    return (uint16_t)(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

// Going to 555 drops green's lowest bit. Going to 565 copies green's top bit into the new low bit,
// so 31 becomes 63, 16 becomes 33 and 0 stays 0; full white remains full white.
uint16_t BrRasterConvertPixel(uint16_t p, int from, int to) {
    if (from == to) return p;
    if (from == kBr_raster_565) {
        uint32_t g6 = (p >> 5) & 63;
        return (uint16_t)(((p >> 11) << 10) | ((g6 >> 1) << 5) | (p & 31));
    }
    uint32_t g5 = (p >> 5) & 31;
    // The mask on red discards bit 15, which 555 does not use for colour.
    return (uint16_t)((((p >> 10) & 31) << 11) | (((g5 << 1) | (g5 >> 4)) << 5) | (p & 31));
}
