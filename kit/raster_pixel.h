// One pixel of the rasteriser: texel fetch and filtering, modulation,
// fog and blending, the depth test and the write. The span loops and the
// lines and points draw through these.
#ifndef KIT_RASTER_PIXEL_H
#define KIT_RASTER_PIXEL_H

#include "kit/raster_internal.h"

namespace raster {

inline uint16_t Pack(const Common& k, uint32_t r, uint32_t g, uint32_t b) {
    return (uint16_t)((r << k.rshift) | (g << 5) | b);
}

inline bool Texel(const Common& k, uint32_t x, uint32_t y, uint16_t* out) {
    const uint8_t* row = k.tex_pixels + (std::ptrdiff_t)y * k.tstride;
    if (k.tkind == kBr_texels_8) {
        uint32_t i = row[x];
        if (k.key && i == 0) return false;
        if (k.shade_row) i = k.shade_row[i];
        *out = k.palette[i];
        return true;
    }
    uint16_t p;
    std::memcpy(&p, row + 2 * x, 2);
    if (k.key && p == 0) return false;
    if (k.tkind == kBr_texels_16_other) p = BrRasterConvertPixel(p, k.tconv, k.format);
    *out = p;
    return true;
}

inline bool Fetch(const Common& k, uint32_t u, uint32_t v, uint16_t* out) {
    if (!k.bilinear) {
        uint32_t x = (uint32_t)(((uint64_t)u * k.tw) >> 32);
        uint32_t y = (uint32_t)(((uint64_t)v * k.th) >> 32);
        return Texel(k, x, y, out);
    }
    uint64_t pu = (uint64_t)u * k.tw, pv = (uint64_t)v * k.th;
    uint32_t x0 = (uint32_t)(pu >> 32), y0 = (uint32_t)(pv >> 32);
    uint32_t fx = (uint32_t)(pu >> 24) & 255, fy = (uint32_t)(pv >> 24) & 255;
    uint32_t x1 = x0 + 1 == k.tw ? 0 : x0 + 1;
    uint32_t y1 = y0 + 1 == k.th ? 0 : y0 + 1;
    uint16_t n;
    if (!Texel(k, fx >= 128 ? x1 : x0, fy >= 128 ? y1 : y0, &n)) return false;
    uint16_t p[4];
    if (!Texel(k, x0, y0, &p[0])) p[0] = n;
    if (!Texel(k, x1, y0, &p[1])) p[1] = n;
    if (!Texel(k, x0, y1, &p[2])) p[2] = n;
    if (!Texel(k, x1, y1, &p[3])) p[3] = n;
    uint32_t w[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy};
    uint32_t r = 0, g = 0, b = 0;
    for (int i = 0; i < 4; ++i) {
        r += ((p[i] >> k.rshift) & 31) * w[i];
        g += ((p[i] >> 5) & k.gmask) * w[i];
        b += (p[i] & 31) * w[i];
    }
    *out = Pack(k, (r + 32768) >> 16, (g + 32768) >> 16, (b + 32768) >> 16);
    return true;
}

inline uint16_t Effects(const Common& k, uint16_t p, const uint16_t* dst, int32_t f) {
    if (k.fog) {
        int32_t F = f >> 16;
        int32_t r = (p >> k.rshift) & 31, g = (p >> 5) & k.gmask, b = p & 31;
        r += (((int32_t)k.fog_r - r) * F) >> 8;
        g += (((int32_t)k.fog_g - g) * F) >> 8;
        b += (((int32_t)k.fog_b - b) * F) >> 8;
        p = Pack(k, (uint32_t)r, (uint32_t)g, (uint32_t)b);
    }
    if (k.blend) {
        uint32_t a = (uint32_t)k.opacity, ia = 256 - a, d = *dst;
        uint32_t r = (((p >> k.rshift) & 31) * a + ((d >> k.rshift) & 31) * ia) >> 8;
        uint32_t g = (((p >> 5) & k.gmask) * a + ((d >> 5) & k.gmask) * ia) >> 8;
        uint32_t b = ((p & 31) * a + (d & 31) * ia) >> 8;
        p = Pack(k, r, g, b);
    }
    return p;
}

// The constants the fast pixel path reads, held in locals of the span.
struct Hot {
    const uint8_t* tex;
    std::ptrdiff_t tstride;
    int ushr, vshr;         // 0.32 fractions to 16.16 texels of a power-of-two map
    uint32_t umask, vmask;  // width - 1, height - 1
    uint16_t flat;
    int rshift, gdrop;
    uint32_t gmask;
};

inline Hot HotOf(const Common& k) {
    return Hot{k.tex_pixels, k.tstride, k.ushift - 16, k.vshift - 16, k.tw - 1,
               k.th - 1,     k.flat,    k.rshift,      k.gdrop,       k.gmask};
}

inline uint16_t ModulateHot(const Hot& h, uint16_t p, uint32_t R, uint32_t G, uint32_t B) {
    uint32_t r = (p >> h.rshift) & 31, g = (p >> 5) & h.gmask, b = p & 31;
    return (uint16_t)((((r * R) >> 8) << h.rshift) | (((g * G) >> 8) << 5) | ((b * B) >> 8));
}

// One pixel. Z: depth buffer in use; Tex: textured; Shade: interpolated
// colour; Extra: the rarer features (blend, fog, bilinear, other texel
// kinds, no colour key, force front, depths kept) checked at run time.
template <bool Z, bool Tex, bool Shade, bool Extra>
inline int Pixel(const Common& k, const Hot& h, uint16_t* c, uint16_t* zp, int32_t z, uint32_t u, uint32_t v, int32_t r,
                 int32_t g, int32_t b, int32_t f) {
    uint32_t zi = 0;
    if constexpr (Z) {
        if (!Extra || !k.front) {
            zi = (uint32_t)z >> 15;
            if (zi >= *zp) return 0;
        }
    }
    uint16_t out;
    if constexpr (Tex) {
        if constexpr (Extra) {
            if (!Fetch(k, u, v, &out)) return 0;
        } else {
            // Power-of-two maps: u and v are 16.16 texels, wrapping by the masks.
            const uint32_t x = (u >> 16) & h.umask, y = (v >> 16) & h.vmask;
            std::memcpy(&out, h.tex + (std::ptrdiff_t)y * h.tstride + 2 * x, 2);
            if (out == 0) return 0;
        }
        if constexpr (Shade) out = ModulateHot(h, out, (uint32_t)r >> 16, (uint32_t)g >> 16, (uint32_t)b >> 16);
    } else if constexpr (Shade) {
        out = (uint16_t)((((uint32_t)r >> 19) << h.rshift) | (((uint32_t)g >> (16 + h.gdrop)) << 5) |
                         ((uint32_t)b >> 19));
    } else {
        out = h.flat;
    }
    if constexpr (Extra) out = Effects(k, out, c, f);
    if constexpr (Z) {
        if (!Extra || !k.keep) *zp = (uint16_t)zi;
    }
    *c = out;
    return 1;
}

}  // namespace raster

#endif
