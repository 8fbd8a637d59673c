// Software rasteriser: exact integer edge walking on vertices snapped to
// 1/256 pixel, attribute planes set up in double precision, fixed-point
// stepping along spans, one perspective division per 16 pixels (none when a
// triangle's 1/w varies too little for the mapping to differ by a visible
// fraction of a texel).
#include "kit/raster.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

namespace {

const double kCoordLimit = 1048576.0;  // 2^20 pixels
const double kTexLimit = 1048576.0;    // texture coordinates after the offset
const int kPerspectiveBlock = 16;

inline bool Finite(float f) { return std::isfinite(f); }

// floor for |v| well inside the int64 range.
inline int64_t Floor64(double v) {
    int64_t t = (int64_t)v;
    return (double)t > v ? t - 1 : t;
}

inline double Min3(double a, double b, double c) {
    double m = a < b ? a : b;
    return m < c ? m : c;
}
inline double Max3(double a, double b, double c) {
    double m = a > b ? a : b;
    return m > c ? m : c;
}

// Exact floor(n / d) for d > 0 from an estimate of 1 / d, corrected.
inline int64_t FloorDivBy(int64_t n, int64_t d, double inv) {
    int64_t q = (int64_t)((double)n * inv);
    int64_t r = n - q * d;
    while (r < 0) {
        --q;
        r += d;
    }
    while (r >= d) {
        ++q;
        r -= d;
    }
    return q;
}

inline int64_t FloorDiv(int64_t n, int64_t d) { return FloorDivBy(n, d, 1.0 / (double)d); }
inline int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

// A linear attribute over the screen: value at pixel (i, j) is c + dx i + dy j.
struct Plane {
    double c, dx, dy;
    double At(int i, int j) const { return c + dx * i + dy * j; }
};

// Fraction of a texture (1.0 = once across) as 0.32 fixed point, wrapping.
// The caller keeps |u| well below 2^31.
inline uint32_t Frac(double u) { return (uint32_t)(int64_t)(u * 4294967296.0); }

// Frac of a value that may be anything.
inline uint32_t FracSafe(double u) {
    if (!(u > -kTexLimit && u < kTexLimit)) return 0;
    return Frac(u);
}

// Start value and step of an attribute along a span of n pixels from (x, y),
// both kept inside [lo, hi] over the whole span, in fixed point of scale.
// step is the plane's own step in that fixed point.
inline void Linear(const Plane& p, int32_t step, int x, int y, int n, double lo, double hi, double scale,
                   int32_t* start, int32_t* out_step) {
    double a = p.At(x, y);
    double e = a + p.dx * (n - 1);
    if (a >= lo && a <= hi && e >= lo && e <= hi) {
        *start = (int32_t)(a * scale);
        *out_step = step;
        return;
    }
    if (!(a >= lo)) a = lo;
    if (a > hi) a = hi;
    if (!(e >= lo)) e = lo;
    if (e > hi) e = hi;
    *start = (int32_t)(a * scale);
    *out_step = n > 1 ? (int32_t)((e - a) * scale / (n - 1)) : 0;
}

struct Tri;
struct Edge;

// What stays the same from one primitive to the next for one state.
struct Common {
    uint8_t* colour;
    int cstride;
    uint8_t* depth;
    int dstride;
    int width, height;
    int format;
    uint32_t flags;
    int rshift;      // 11 (565) or 10 (555)
    uint32_t gmask;  // 63 or 31
    int gdrop;       // 2 or 3: bits dropped from 8-bit green
    uint16_t flat;
    bool z, tex, shade, persp;
    bool front, key, bilinear, blend, fog;
    const uint8_t* tex_pixels;
    int tstride;
    uint32_t tw, th;
    int ushift, vshift;  // 32 - log2 of a power-of-two width and height
    int tkind;
    int tconv;  // the other 16-bit format, for kBr_texels_16_other
    const uint16_t* palette;
    const uint8_t* shade_row;
    double ubias, vbias;
    int opacity;
    uint32_t fog_r, fog_g, fog_b;  // in channel units
    int index;                     // span kind, without the perspective bit
    // Rows of the commonest kind (depth, fast-path texture only) with fixed
    // planes: [0] spans clamped to the target's sides, [1] not.
    int (*depth_texture[2])(const Tri&, Edge&, Edge&, int64_t, int64_t);
    bool ok;  // the state draws something
};

static_assert(sizeof(Common) <= sizeof(br_raster_setup), "br_raster_setup too small");
static_assert(alignof(Common) <= alignof(br_raster_setup), "br_raster_setup alignment");

// A plane in fixed point: the value at the triangle's reference pixel and
// the steps per pixel in x and y.
struct FixedPlane {
    int64_t r, dx, dy;
};

// One triangle's attribute planes.
struct Tri {
    const Common* k;
    Plane z, q, u, v, r, g, b, f;
    int32_t dz, dr, dg, db, df;
    uint32_t du, dv;  // affine texture steps
    // The same planes in fixed point from the reference pixel (rx, ry), when
    // every one fits (fixed): depth in 1/32768, colours and fog in 1/65536,
    // texture fractions modulo one turn.
    bool fixed;
    bool zsafe, csafe;  // every pixel's depth / colour is inside the range without clamping
    bool inside;        // every vertex within columns 0 .. width (no span needs clamping)
    int rx, ry;
    FixedPlane fz, fr, fg, fb, ff;
    uint32_t ur, udx, udy, vr, vdx, vdy;
};

inline __attribute__((always_inline)) bool MakeFixed(const Plane& p, int rx, int ry, double scale, double limit,
                                                     FixedPlane* out) {
    const double v = p.At(rx, ry) * scale, dx = p.dx * scale, dy = p.dy * scale;
    if (!(std::fabs(v) < limit && std::fabs(dx) < 2147483647.0 && std::fabs(dy) < 2147483647.0)) return false;
    out->r = Floor64(v + 0.5);
    out->dx = Floor64(dx + 0.5);
    out->dy = Floor64(dy + 0.5);
    return true;
}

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

inline uint16_t Modulate(const Common& k, uint16_t p, uint32_t R, uint32_t G, uint32_t B) {
    uint32_t r = (p >> k.rshift) & 31, g = (p >> 5) & k.gmask, b = p & 31;
    return Pack(k, (r * R) >> 8, (g * G) >> 8, (b * B) >> 8);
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

// u and v of the fast textured path in one register: u (16.16 texels) in
// the high half, v in the low half. v's wrap carries at most 2^-16 texel
// into u.
inline uint64_t PackUV(uint32_t u, uint32_t v) { return ((uint64_t)u << 32) | v; }
inline uint64_t PackStep(uint32_t du, uint32_t dv) { return ((uint64_t)du << 32) + (uint64_t)(int64_t)(int32_t)dv; }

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

// Steps of the fixed-point span values: they wrap rather than overflow
// (the step past a span's last pixel may leave the int32 range; that value
// is never used).
inline int32_t Add32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
inline int32_t Mul32(int32_t a, int n) { return (int32_t)((uint32_t)a * (uint32_t)n); }

// One pixel. Z: depth buffer in use; Tex: textured; Shade: interpolated
// colour; Extra: the rarer features (blend, fog, bilinear, other texel
// kinds, no colour key, force front) checked at run time.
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
    if constexpr (Z) *zp = (uint16_t)zi;
    *c = out;
    return 1;
}

// Start values and steps of a span's attributes (fixed point as the pixel
// loops take them; u and v as 0.32 texture fractions).
struct SpanValues {
    int32_t z, dz, r, dr, g, dg, b, db, f, df;
    uint32_t u, du, v, dv;
};

// The pixels of a span without perspective division.
template <bool Z, bool Tex, bool Shade, bool Extra>
inline __attribute__((always_inline)) int Pixels(const Common& k, const Hot& h, uint16_t* c, uint16_t* zp, int n,
                                                 SpanValues s) {
    int32_t z = s.z, r = s.r, g = s.g, b = s.b, f = s.f;
    const int32_t dz = s.dz, dr = s.dr, dg = s.dg, db = s.db, df = s.df;
    int written = 0;
    if constexpr (Tex && !Extra) {
        const uint8_t* const tex = h.tex;
        const std::ptrdiff_t ts = h.tstride;
        const uint32_t um = h.umask, vm = h.vmask;
        uint64_t uv = PackUV(s.u >> h.ushr, s.v >> h.vshr);
        const uint64_t duv = PackStep(s.du >> h.ushr, s.dv >> h.vshr);
        for (int i = 0; i < n; ++i, uv += duv) {
            uint32_t zi = 0;
            if constexpr (Z) {
                zi = (uint32_t)z >> 15;
                z = Add32(z, dz);
            }
            if constexpr (Shade) {
                r += dr;
                g += dg;
                b += db;
            }
            if constexpr (Z) {
                if (zi >= zp[i]) continue;
            }
            const uint32_t tx = (uint32_t)(uv >> 48) & um, ty = ((uint32_t)uv >> 16) & vm;
            uint16_t out;
            std::memcpy(&out, tex + (std::ptrdiff_t)ty * ts + 2 * tx, 2);
            if (out == 0) continue;
            if constexpr (Shade)
                out = ModulateHot(h, out, (uint32_t)(r - dr) >> 16, (uint32_t)(g - dg) >> 16, (uint32_t)(b - db) >> 16);
            if constexpr (Z) zp[i] = (uint16_t)zi;
            c[i] = out;
            ++written;
        }
    } else {
        uint32_t u = s.u, v = s.v;
        const uint32_t du = s.du, dv = s.dv;
        for (int i = 0; i < n; ++i) {
            written += Pixel<Z, Tex, Shade, Extra>(k, h, c + i, zp + i, z, u, v, r, g, b, f);
            if constexpr (Z) z = Add32(z, dz);
            if constexpr (Tex) {
                u += du;
                v += dv;
            }
            if constexpr (Shade) {
                r += dr;
                g += dg;
                b += db;
            }
            if constexpr (Extra) f += df;
        }
    }
    return written;
}

// A span whose values come from the planes in double precision, with the
// perspective division when Persp.
template <bool Z, bool Tex, bool Persp, bool Shade, bool Extra>
inline __attribute__((always_inline)) int Span(const Tri& t, const Hot& h, int x, int y, int n) {
    const Common& k = *t.k;
    uint16_t* c = reinterpret_cast<uint16_t*>(k.colour + (std::ptrdiff_t)y * k.cstride) + x;
    uint16_t* zp = nullptr;
    SpanValues s = {};
    if constexpr (Z) {
        zp = reinterpret_cast<uint16_t*>(k.depth + (std::ptrdiff_t)y * k.dstride) + x;
        Linear(t.z, t.dz, x, y, n, 2.0 / 32768.0, 65535.0, 32768.0, &s.z, &s.dz);
    }
    if constexpr (Shade) {
        const double hi = Tex ? 256.0 : 255.0;
        Linear(t.r, t.dr, x, y, n, 2.0 / 65536.0, hi, 65536.0, &s.r, &s.dr);
        Linear(t.g, t.dg, x, y, n, 2.0 / 65536.0, hi, 65536.0, &s.g, &s.dg);
        Linear(t.b, t.db, x, y, n, 2.0 / 65536.0, hi, 65536.0, &s.b, &s.db);
    }
    if constexpr (Extra) {
        if (k.fog) Linear(t.f, t.df, x, y, n, 2.0 / 65536.0, 256.0, 65536.0, &s.f, &s.df);
    }
    if constexpr (!Persp) {
        if constexpr (Tex) {
            s.u = Frac(t.u.At(x, y));
            s.v = Frac(t.v.At(x, y));
            s.du = t.du;
            s.dv = t.dv;
        }
        return Pixels<Z, Tex, Shade, Extra>(k, h, c, zp, n, s);
    } else {
        const double q0 = t.q.At(x, y), uq0 = t.u.At(x, y), vq0 = t.v.At(x, y);
        const double dq = t.q.dx, duq = t.u.dx, dvq = t.v.dx;
        auto sample = [&](int i, double* us, double* vs) {
            double q = q0 + dq * i;
            if (!(q > 1e-30)) q = 1e-30;
            double iq = 1.0 / q;
            *us = (uq0 + duq * i) * iq - k.ubias;
            *vs = (vq0 + dvq * i) * iq - k.vbias;
        };
        int written = 0;
        double us, vs;
        sample(0, &us, &vs);
        int i = 0;
        while (i < n) {
            int len = n - i < kPerspectiveBlock ? n - i : kPerspectiveBlock;
            int e = i + len < n ? i + len : n - 1;
            double ue = us, ve = vs;
            if (e != i) sample(e, &ue, &ve);
            int steps = e - i;
            s.u = Frac(us);
            s.v = Frac(vs);
            s.du = s.dv = 0;
            if (steps > 0) {
                double inv = 1.0 / steps;
                s.du = Frac((ue - us) * inv);
                s.dv = Frac((ve - vs) * inv);
            }
            written += Pixels<Z, Tex, Shade, Extra>(k, h, c + i, Z ? zp + i : nullptr, len, s);
            s.z = Add32(s.z, Mul32(s.dz, len));
            s.r = Add32(s.r, Mul32(s.dr, len));
            s.g = Add32(s.g, Mul32(s.dg, len));
            s.b = Add32(s.b, Mul32(s.db, len));
            s.f = Add32(s.f, Mul32(s.df, len));
            i += len;
            us = ue;
            vs = ve;
        }
        return written;
    }
}

// Exact edge walker: at row j it holds the first pixel column whose centre
// lies at or right of the edge, ceil((x(j + 0.5) - 0.5)), in 1/256 pixel
// integer arithmetic.
struct Edge {
    int64_t q, r, d, sq, sr;
    void Init(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t row) {
        int64_t dx = x1 - x0, dy = y1 - y0;  // dy > 0
        d = 256 * dy;
        const double inv = 1.0 / (double)d;
        int64_t n = (x0 - 128) * dy + (row * 256 + 128 - y0) * dx;
        q = -FloorDivBy(-n, d, inv);
        r = q * d - n;
        int64_t s = 256 * dx;
        sq = FloorDivBy(s, d, inv);
        sr = s - sq * d;
    }
    // Moves to the next row; true when the edge moved one column more than sq.
    bool Step() {
        q += sq;
        r -= sr;
        if (r < 0) {
            r += d;
            ++q;
            return true;
        }
        return false;
    }
};

// A fixed plane followed along the left edge: its value at the edge pixel
// of the row and the changes from one row to the next.
struct Walk {
    int64_t a, step, carry;
    void Init(const FixedPlane& p, const Edge& e, int64_t ox, int64_t oy) {
        a = p.r + p.dx * ox + p.dy * oy;
        step = p.dy + p.dx * e.sq;
        carry = p.dx;
    }
    void Next(bool c) { a += step + (c ? carry : 0); }
};

struct WalkUV {
    uint32_t a, step, carry;
    void Init(uint32_t r, uint32_t dx, uint32_t dy, const Edge& e, int64_t ox, int64_t oy) {
        a = r + dx * (uint32_t)ox + dy * (uint32_t)oy;
        step = dy + dx * (uint32_t)e.sq;
        carry = dx;
    }
    void Next(bool c) { a += step + (c ? carry : 0); }
};

// Start and step along a span of n pixels from a walked value, kept in
// [lo, hi] unless the triangle is known to stay inside (safe).
inline void FixedStart(int64_t a, int64_t dx, int64_t skip, int n, bool safe, int64_t lo, int64_t hi, int32_t* start,
                       int32_t* step) {
    if (skip) a += dx * skip;
    if (safe) {
        *start = (int32_t)a;
        *step = (int32_t)dx;
        return;
    }
    int64_t e = a + dx * (n - 1);
    if (a >= lo && a <= hi && e >= lo && e <= hi) {
        *start = (int32_t)a;
        *step = (int32_t)dx;
        return;
    }
    a = a < lo ? lo : a > hi ? hi : a;
    e = e < lo ? lo : e > hi ? hi : e;
    *start = (int32_t)a;
    *step = n > 1 ? (int32_t)((e - a) / (n - 1)) : 0;
}

// The rows ja .. jb - 1 between two edges, the attributes stepped along the
// left edge in fixed point.
template <bool Z, bool Tex, bool Shade, bool Extra>
int RowsFixed(const Tri& t, const Hot& h, Edge& left, Edge& right, int64_t ja, int64_t jb) {
    const Common& k = *t.k;
    const int64_t width = k.width;
    const int64_t ox = left.q - t.rx, oy = ja - t.ry;
    Walk wz{}, wr{}, wg{}, wb{}, wf{};
    WalkUV wu{}, wv{};
    if constexpr (Z) wz.Init(t.fz, left, ox, oy);
    if constexpr (Shade) {
        wr.Init(t.fr, left, ox, oy);
        wg.Init(t.fg, left, ox, oy);
        wb.Init(t.fb, left, ox, oy);
    }
    if constexpr (Extra) {
        if (k.fog) wf.Init(t.ff, left, ox, oy);
    }
    if constexpr (Tex) {
        wu.Init(t.ur, t.udx, t.udy, left, ox, oy);
        wv.Init(t.vr, t.vdx, t.vdy, left, ox, oy);
    }
    uint8_t* crow = k.colour + (std::ptrdiff_t)ja * k.cstride;
    uint8_t* zrow = Z ? k.depth + (std::ptrdiff_t)ja * k.dstride : nullptr;
    const int64_t zhi = 65535 * 32768LL, chi = (Tex ? 256 : 255) * 65536LL, fhi = 256 * 65536LL;
    int written = 0;
    for (int64_t j = ja; j < jb; ++j) {
        int64_t xl = left.q, xr = right.q;
        const int64_t skip = xl < 0 ? -xl : 0;
        if (xl < 0) xl = 0;
        if (xr > width) xr = width;
        if (xl < xr) {
            const int n = (int)(xr - xl);
            SpanValues s = {};
            if constexpr (Z) FixedStart(wz.a, t.fz.dx, skip, n, t.zsafe, 2, zhi, &s.z, &s.dz);
            if constexpr (Shade) {
                FixedStart(wr.a, t.fr.dx, skip, n, t.csafe, 2, chi, &s.r, &s.dr);
                FixedStart(wg.a, t.fg.dx, skip, n, t.csafe, 2, chi, &s.g, &s.dg);
                FixedStart(wb.a, t.fb.dx, skip, n, t.csafe, 2, chi, &s.b, &s.db);
            }
            if constexpr (Extra) {
                if (k.fog) FixedStart(wf.a, t.ff.dx, skip, n, false, 2, fhi, &s.f, &s.df);
            }
            if constexpr (Tex) {
                s.u = wu.a;
                s.v = wv.a;
                if (skip) {
                    s.u += wu.carry * (uint32_t)skip;
                    s.v += wv.carry * (uint32_t)skip;
                }
                s.du = t.udx;
                s.dv = t.vdx;
            }
            uint16_t* c = reinterpret_cast<uint16_t*>(crow) + xl;
            uint16_t* zp = Z ? reinterpret_cast<uint16_t*>(zrow) + xl : nullptr;
            written += Pixels<Z, Tex, Shade, Extra>(k, h, c, zp, n, s);
        }
        const bool carry = left.Step();
        right.Step();
        if constexpr (Z) wz.Next(carry);
        if constexpr (Shade) {
            wr.Next(carry);
            wg.Next(carry);
            wb.Next(carry);
        }
        if constexpr (Extra) {
            if (k.fog) wf.Next(carry);
        }
        if constexpr (Tex) {
            wu.Next(carry);
            wv.Next(carry);
        }
        crow += k.cstride;
        if constexpr (Z) zrow += k.dstride;
    }
    return written;
}

typedef int RowsFn(const Tri&, Edge&, Edge&, int64_t, int64_t);

// RowsFixed for the commonest state (depth-tested, fast-path texture, no
// shading or effects), with every row invariant in a local and the edge
// stepping done on local copies. LW, LH > 0: the map is 2^LW x 2^LH texels
// with rows of 2^LW texels, so its masks and stride are constants (three
// registers fewer in the pixel loop).
template <int LW, int LH, bool Clip>
int RowsDepthTexture(const Tri& t, Edge& left_edge, Edge& right_edge, int64_t ja, int64_t jb) {
    const Common& k = *t.k;
    const Hot h = HotOf(k);
    Edge left = left_edge, right = right_edge;
    const int64_t width = k.width;
    const int64_t ox = left.q - t.rx, oy = ja - t.ry;
    Walk wz;
    WalkUV wu, wv;
    wz.Init(t.fz, left, ox, oy);
    wu.Init(t.ur, t.udx, t.udy, left, ox, oy);
    wv.Init(t.vr, t.vdx, t.vdy, left, ox, oy);
    const bool zsafe = t.zsafe;
    const int64_t zdx = t.fz.dx, zhi = 65535 * 32768LL;
    const uint32_t udx = t.udx, vdx = t.vdx;
    const int ushr = LW ? 16 - LW : h.ushr, vshr = LH ? 16 - LH : h.vshr;
    const uint64_t duv = PackStep(udx >> ushr, vdx >> vshr);
    const uint8_t* const tex = h.tex;
    const std::ptrdiff_t ts = LW ? (std::ptrdiff_t)2 << LW : h.tstride;
    const uint32_t um = LW ? (1u << LW) - 1 : h.umask, vm = LH ? (1u << LH) - 1 : h.vmask;
    const std::ptrdiff_t cstride = k.cstride, dstride = k.dstride;
    uint8_t* crow = k.colour + (std::ptrdiff_t)ja * cstride;
    uint8_t* zrow = k.depth + (std::ptrdiff_t)ja * dstride;
    int written = 0;
    // Stepping the walks and the left edge together: one branch a row.
    const int64_t zs0 = wz.step, zs1 = wz.step + wz.carry;
    const uint32_t us0 = wu.step, us1 = wu.step + wu.carry, vs0 = wv.step, vs1 = wv.step + wv.carry;
    int64_t zw = wz.a;
    uint32_t uw = wu.a, vw = wv.a;
    for (int64_t j = ja; j < jb; ++j) {
        int64_t xl = left.q, xr = right.q;
        int64_t za = zw;
        uint32_t ua = uw, va = vw;
        if constexpr (Clip) {
            if (xr > width) xr = width;
            if (xl < 0) {
                za += zdx * -xl;
                ua += udx * (uint32_t)-xl;
                va += vdx * (uint32_t)-xl;
                xl = 0;
            }
        }
        if (xl < xr) {
            const int n = (int)(xr - xl);
            int32_t z, dz;
            FixedStart(za, zdx, 0, n, zsafe, 2, zhi, &z, &dz);
            uint64_t uv = PackUV(ua >> ushr, va >> vshr);
            uint16_t* const c = reinterpret_cast<uint16_t*>(crow) + xl;
            uint16_t* const zp = reinterpret_cast<uint16_t*>(zrow) + xl;
            for (int i = 0; i < n; ++i, uv += duv, z = Add32(z, dz)) {
                const uint32_t zi = (uint32_t)z >> 15;
                if (zi >= zp[i]) continue;
                uint16_t out;
                if constexpr (LW != 0 && LH != 0) {
                    // Byte offsets of the column and the row straight from the packed values.
                    const uint32_t ox = (uint32_t)(uv >> 47) & (um << 1);
                    const uint32_t oy = ((uint32_t)uv >> (15 - LW)) & (vm << (LW + 1));
                    std::memcpy(&out, tex + (ox + oy), 2);
                } else {
                    const uint32_t tx = (uint32_t)(uv >> 48) & um, ty = ((uint32_t)uv >> 16) & vm;
                    std::memcpy(&out, tex + (std::ptrdiff_t)ty * ts + 2 * tx, 2);
                }
                if (out == 0) continue;
                zp[i] = (uint16_t)zi;
                c[i] = out;
                ++written;
            }
        }
        right.Step();
        left.q += left.sq;
        left.r -= left.sr;
        if (left.r < 0) {
            left.r += left.d;
            ++left.q;
            zw += zs1;
            uw += us1;
            vw += vs1;
        } else {
            zw += zs0;
            uw += us0;
            vw += vs0;
        }
        crow += cstride;
        zrow += dstride;
    }
    // Only the position and remainder change from row to row.
    left_edge.q = left.q;
    left_edge.r = left.r;
    right_edge.q = right.q;
    right_edge.r = right.r;
    return written;
}

// RowsDepthTexture for a state's map, with constants for the usual map
// sizes (64 to 256 texels a side, rows not padded). Clip: spans may reach
// past the target's sides.
template <bool Clip>
RowsFn* RowsDepthTextureFor(const Common& k) {
    if ((std::ptrdiff_t)k.tw * 2 == k.tstride) {
        switch ((k.tw << 16) | k.th) {
        case (64u << 16) | 64: return &RowsDepthTexture<6, 6, Clip>;
        case (64u << 16) | 128: return &RowsDepthTexture<6, 7, Clip>;
        case (64u << 16) | 256: return &RowsDepthTexture<6, 8, Clip>;
        case (128u << 16) | 64: return &RowsDepthTexture<7, 6, Clip>;
        case (128u << 16) | 128: return &RowsDepthTexture<7, 7, Clip>;
        case (128u << 16) | 256: return &RowsDepthTexture<7, 8, Clip>;
        case (256u << 16) | 64: return &RowsDepthTexture<8, 6, Clip>;
        case (256u << 16) | 128: return &RowsDepthTexture<8, 7, Clip>;
        case (256u << 16) | 256: return &RowsDepthTexture<8, 8, Clip>;
        default: break;
        }
    }
    return &RowsDepthTexture<0, 0, Clip>;
}

// The rows ja .. jb - 1 between two edges.
template <bool Z, bool Tex, bool Persp, bool Shade, bool Extra>
int Rows(const Tri& t, Edge& left_edge, Edge& right_edge, int64_t ja, int64_t jb) {
    const Hot h = HotOf(*t.k);
    Edge left = left_edge, right = right_edge;
    int written = 0;
    if (!Persp && t.fixed) {
        written = RowsFixed<Z, Tex, Shade, Extra>(t, h, left, right, ja, jb);
    } else {
        const int64_t width = t.k->width;
        for (int64_t j = ja; j < jb; ++j) {
            int64_t xl = left.q, xr = right.q;
            if (xl < 0) xl = 0;
            if (xr > width) xr = width;
            if (xl < xr) written += Span<Z, Tex, Persp, Shade, Extra>(t, h, (int)xl, (int)j, (int)(xr - xl));
            left.Step();
            right.Step();
        }
    }
    left_edge = left;
    right_edge = right;
    return written;
}

template <int I>
constexpr RowsFn* RowsAt() {
    return &Rows < (I & 16) != 0, (I & 8) != 0, (I & 4) != 0 && (I & 8) != 0, (I & 2) != 0, (I & 1) != 0 > ;
}

constexpr RowsFn* const kRows[32] = {
    RowsAt<0>(),  RowsAt<1>(),  RowsAt<2>(),  RowsAt<3>(),  RowsAt<4>(),  RowsAt<5>(),  RowsAt<6>(),  RowsAt<7>(),
    RowsAt<8>(),  RowsAt<9>(),  RowsAt<10>(), RowsAt<11>(), RowsAt<12>(), RowsAt<13>(), RowsAt<14>(), RowsAt<15>(),
    RowsAt<16>(), RowsAt<17>(), RowsAt<18>(), RowsAt<19>(), RowsAt<20>(), RowsAt<21>(), RowsAt<22>(), RowsAt<23>(),
    RowsAt<24>(), RowsAt<25>(), RowsAt<26>(), RowsAt<27>(), RowsAt<28>(), RowsAt<29>(), RowsAt<30>(), RowsAt<31>(),
};

bool ValidTarget(const br_raster_target* t) {
    if (!t || !t->colour || t->width <= 0 || t->height <= 0) return false;
    if (t->format != kBr_raster_565 && t->format != kBr_raster_555) return false;
    if (((uintptr_t)t->colour & 1) || (t->colour_stride & 1)) return false;
    if (t->depth && (((uintptr_t)t->depth & 1) || (t->depth_stride & 1))) return false;
    return true;
}

bool ValidTexture(const br_raster_texture& x) {
    if (!x.pixels || x.width <= 0 || x.height <= 0) return false;
    if (x.kind == kBr_texels_8) return x.palette != nullptr && (!x.shade || x.shade_row >= 0);
    if (x.kind != kBr_texels_16 && x.kind != kBr_texels_16_other) return false;
    return ((uintptr_t)x.pixels & 1) == 0 && (x.stride & 1) == 0;
}

// Every field finite (x - x is 0 only for a finite x) and the position in range.
inline bool VertexOk(const br_raster_vertex* v) {
    float s = (v->x - v->x) + (v->y - v->y) + (v->z - v->z) + (v->q - v->q) + (v->u - v->u) + (v->v - v->v) +
              (v->r - v->r) + (v->g - v->g) + (v->b - v->b) + (v->fog - v->fog);
    return s == 0.0f && std::fabs(v->x) < kCoordLimit && std::fabs(v->y) < kCoordLimit;
}

// The same for the fields a triangle of the state reads, for three vertices.
template <bool Z, bool Tex, bool Shade, bool Fog>
inline bool VerticesOkForT(const br_raster_vertex* a, const br_raster_vertex* b, const br_raster_vertex* c) {
    // Four fields at a time: x, y, z, q and u, v, r, g. A field is bad when
    // its magnitude is not below its limit (2^20 for x and y, infinity for
    // the rest), which also takes in every NaN; only the fields read count.
    typedef float F4 __attribute__((vector_size(16)));
    typedef int32_t I4 __attribute__((vector_size(16)));
    static_assert(offsetof(br_raster_vertex, q) == 12 && offsetof(br_raster_vertex, u) == 16 &&
                      offsetof(br_raster_vertex, g) == 28,
                  "vertex layout");
    const float inf = __builtin_inff(), lim = (float)kCoordLimit;
    const F4 lim0 = {lim, lim, inf, inf}, lim1 = {inf, inf, inf, inf};
    const I4 m0 = {-1, -1, Z ? -1 : 0, Tex ? -1 : 0}, m1 = {Tex ? -1 : 0, Tex ? -1 : 0, Shade ? -1 : 0, Shade ? -1 : 0};
    const I4 abs = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    const br_raster_vertex* v[3] = {a, b, c};
    I4 bad = {0, 0, 0, 0};
    float tail = 0.0f;
    for (const br_raster_vertex* p : v) {
        F4 f0, f1;
        std::memcpy(&f0, &p->x, sizeof f0);
        std::memcpy(&f1, &p->u, sizeof f1);
        const F4 a0 = (F4)((I4)f0 & abs), a1 = (F4)((I4)f1 & abs);
        bad |= (~(I4)(a0 < lim0) & m0) | (~(I4)(a1 < lim1) & m1);
        if constexpr (Shade) tail += p->b - p->b;
        if constexpr (Fog) tail += p->fog - p->fog;
    }
    return ((bad[0] | bad[1]) | (bad[2] | bad[3])) == 0 && tail == 0.0f;
}

// The same for the fields a triangle of the state reads.
inline bool VertexOkFor(const Common& k, const br_raster_vertex* v) {
    float s = (v->x - v->x) + (v->y - v->y);
    if (k.z) s += v->z - v->z;
    if (k.tex) s += (v->q - v->q) + (v->u - v->u) + (v->v - v->v);
    if (k.shade) s += (v->r - v->r) + (v->g - v->g) + (v->b - v->b);
    if (k.fog) s += v->fog - v->fog;
    return s == 0.0f && std::fabs(v->x) < kCoordLimit && std::fabs(v->y) < kCoordLimit;
}

// The per-state constants; false when the state draws nothing at all.
bool SetUp(Common& k, const br_raster_target* target, const br_raster_state* s, bool allow_texture) {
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
    k.gdrop = target->format == kBr_raster_565 ? 2 : 3;
    k.flat = BrRasterPixel(s->colour[0], s->colour[1], s->colour[2], target->format);
    k.z = target->depth && (s->flags & (kBr_raster_depth | kBr_raster_depth_front));
    k.front = k.z && (s->flags & kBr_raster_depth_front);
    k.tex = allow_texture && (s->flags & kBr_raster_texture) && ValidTexture(s->texture);
    k.shade = (s->flags & kBr_raster_shade) != 0;
    k.key = (s->flags & kBr_raster_colour_key) != 0;
    k.blend = (s->flags & kBr_raster_blend) && s->opacity < 256;
    if (k.blend && s->opacity <= 0) return false;
    k.opacity = s->opacity;
    k.fog = (s->flags & kBr_raster_fog) != 0;
    if (k.fog) {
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
        k.ushift = k.vshift = -1;
        for (int b = 0; b < 31; ++b) {
            if (x.width == (1 << b)) k.ushift = 32 - b;
            if (x.height == (1 << b)) k.vshift = 32 - b;
        }
        k.tconv = target->format == kBr_raster_565 ? kBr_raster_555 : kBr_raster_565;
        k.palette = x.palette;
        k.shade_row =
            x.kind == kBr_texels_8 && x.shade ? x.shade + (std::ptrdiff_t)x.shade_row * x.shade_stride : nullptr;
        k.bilinear = (s->flags & kBr_raster_bilinear) != 0;
        if (k.bilinear) {
            k.ubias = 0.5 / x.width;
            k.vbias = 0.5 / x.height;
        }
        k.persp = (s->flags & kBr_raster_perspective) != 0;
    }
    // The fast path takes power-of-two maps up to 65536 texels a side.
    const bool pot = k.ushift >= 16 && k.vshift >= 16 && k.ushift < 32 && k.vshift < 32;
    bool extra = k.blend || k.fog || k.front || (k.tex && (k.bilinear || k.tkind != kBr_texels_16 || !k.key || !pot));
    k.index = (k.z ? 16 : 0) | (k.tex ? 8 : 0) | (k.shade ? 2 : 0) | (extra ? 1 : 0);
    if (k.index == (16 | 8)) {
        k.depth_texture[0] = RowsDepthTextureFor<true>(k);
        k.depth_texture[1] = RowsDepthTextureFor<false>(k);
    }
    k.ok = true;
    return true;
}

// The triangle's frame for attribute planes: edge vectors from vertex 0,
// the reciprocal of twice the area, and the first pixel centre's offset.
struct Frame {
    double e1x, e1y, e2x, e2y, inv, ox, oy;
};

inline __attribute__((always_inline)) Plane MakePlane(const Frame& f, double a0, double a1, double a2) {
    Plane p;
    const double d1 = a1 - a0, d2 = a2 - a0;
    p.dx = (d1 * f.e2y - d2 * f.e1y) * f.inv;
    p.dy = (d2 * f.e1x - d1 * f.e2x) * f.inv;
    p.c = a0 + p.dx * f.ox + p.dy * f.oy;
    return p;
}

inline int32_t Step(double d, double scale) {
    double s = d * scale;
    if (!(s > -2147483647.0 && s < 2147483647.0)) return 0;
    return (int32_t)s;
}

// A triangle, with the state's depth, texture, shading and fog choices
// known at compile time.
template <bool Z, bool Tex, bool Shade, bool Fog>
int DrawTriangleT(const Common& k, const br_raster_vertex* a, const br_raster_vertex* b, const br_raster_vertex* c) {
    const br_raster_vertex* v[3] = {a, b, c};
    if (!VerticesOkForT<Z, Tex, Shade, Fog>(a, b, c)) return 0;
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        // Nearest 1/256 pixel; the offset keeps the value positive so that
        // truncation is floor.
        X[i] = (int64_t)((double)v[i]->x * 256.0 + (0.5 + 536870912.0)) - 536870912;
        Y[i] = (int64_t)((double)v[i]->y * 256.0 + (0.5 + 536870912.0)) - 536870912;
    }
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return 0;
    // Order top, middle, bottom (by y, then x).
    int o[3] = {0, 1, 2};
    auto above = [&](int i, int j) { return Y[i] < Y[j] || (Y[i] == Y[j] && X[i] < X[j]); };
    if (above(o[1], o[0])) {
        int t = o[0];
        o[0] = o[1];
        o[1] = t;
    }
    if (above(o[2], o[1])) {
        int t = o[1];
        o[1] = o[2];
        o[2] = t;
    }
    if (above(o[1], o[0])) {
        int t = o[0];
        o[0] = o[1];
        o[1] = t;
    }
    const int T = o[0], M = o[1], B = o[2];
    // First row whose centre is at or below y: ceil((y - 128) / 256).
    auto first_row = [](int64_t y) { return -((128 - y) >> 8); };
    const int64_t j0 = first_row(Y[T]), j1 = first_row(Y[M]), j2 = first_row(Y[B]);
    const int64_t top = j0 < 0 ? 0 : j0, bottom = j2 > k.height ? k.height : j2;
    if (top >= bottom) return 0;
    // The middle vertex lies left of the long edge when cross < 0.
    const int64_t cross = (X[M] - X[T]) * (Y[B] - Y[T]) - (X[B] - X[T]) * (Y[M] - Y[T]);
    if (cross == 0) return 0;

    Tri t;
    t.k = &k;
    Frame fr;
    fr.e1x = (X[1] - X[0]) / 256.0;
    fr.e1y = (Y[1] - Y[0]) / 256.0;
    fr.e2x = (X[2] - X[0]) / 256.0;
    fr.e2y = (Y[2] - Y[0]) / 256.0;
    fr.inv = 65536.0 / (double)area;
    fr.ox = 0.5 - X[0] / 256.0;
    fr.oy = 0.5 - Y[0] / 256.0;
    if constexpr (Z) {
        t.z = MakePlane(fr, a->z, b->z, c->z);
        t.dz = Step(t.z.dx, 32768.0);
    }
    if constexpr (Shade) {
        const double s = Tex ? 256.0 / 255.0 : 1.0;
        t.r = MakePlane(fr, a->r * s, b->r * s, c->r * s);
        t.g = MakePlane(fr, a->g * s, b->g * s, c->g * s);
        t.b = MakePlane(fr, a->b * s, b->b * s, c->b * s);
        t.dr = Step(t.r.dx, 65536.0);
        t.dg = Step(t.g.dx, 65536.0);
        t.db = Step(t.b.dx, 65536.0);
    }
    if constexpr (Fog) {
        t.f = MakePlane(fr, a->fog * 256.0, b->fog * 256.0, c->fog * 256.0);
        t.df = Step(t.f.dx, 65536.0);
    }
    bool persp = false;
    if constexpr (Tex) {
        // Whole turns of the texture change nothing: move u and v near 0.
        if (!(std::fabs(a->u) < 1e15f && std::fabs(a->v) < 1e15f)) return 0;
        const double ou = (double)Floor64(a->u), ov = (double)Floor64(a->v);
        double u[3], w[3];
        for (int i = 0; i < 3; ++i) {
            u[i] = v[i]->u - ou;
            w[i] = v[i]->v - ov;
            if (!(std::fabs(u[i]) < kTexLimit && std::fabs(w[i]) < kTexLimit)) return 0;
        }
        if (k.persp) {
            // Perspective only where it shows: the mapping differs from the
            // affine one by about (qmax / qmin - 1) / 4 of the texels spanned.
            double qmin = a->q, qmax = a->q;
            for (int i = 1; i < 3; ++i) {
                if (v[i]->q < qmin) qmin = v[i]->q;
                if (v[i]->q > qmax) qmax = v[i]->q;
            }
            double su = (Max3(u[0], u[1], u[2]) - Min3(u[0], u[1], u[2])) * k.tw;
            double sv = (Max3(w[0], w[1], w[2]) - Min3(w[0], w[1], w[2])) * k.th;
            double span = su > sv ? su : sv;
            persp = !(qmin > 0.0 && (qmax - qmin) * span < 0.5 * qmin);
        }
        if (persp) {
            t.q = MakePlane(fr, a->q, b->q, c->q);
            t.u = MakePlane(fr, u[0] * a->q, u[1] * b->q, u[2] * c->q);
            t.v = MakePlane(fr, w[0] * a->q, w[1] * b->q, w[2] * c->q);
        } else {
            t.u = MakePlane(fr, u[0], u[1], u[2]);
            t.v = MakePlane(fr, w[0], w[1], w[2]);
            t.u.c -= k.ubias;
            t.v.c -= k.vbias;
            t.du = FracSafe(t.u.dx);
            t.dv = FracSafe(t.v.dx);
        }
    }
    // Fixed-point planes from a pixel at vertex 0, when they all fit.
    t.fixed = false;
    if (!persp) {
        t.rx = (int)(X[0] >> 8);
        t.ry = (int)(Y[0] >> 8);
        bool ok = true;
        if (Z) ok = ok && MakeFixed(t.z, t.rx, t.ry, 32768.0, 70368744177664.0, &t.fz);
        if constexpr (Shade) {
            ok = ok && MakeFixed(t.r, t.rx, t.ry, 65536.0, 1099511627776.0, &t.fr);
            ok = ok && MakeFixed(t.g, t.rx, t.ry, 65536.0, 1099511627776.0, &t.fg);
            ok = ok && MakeFixed(t.b, t.rx, t.ry, 65536.0, 1099511627776.0, &t.fb);
        }
        if (Fog) ok = ok && MakeFixed(t.f, t.rx, t.ry, 65536.0, 1099511627776.0, &t.ff);
        if (ok && Tex) {
            const double ur = t.u.At(t.rx, t.ry), vr = t.v.At(t.rx, t.ry);
            ok = std::fabs(ur) < kTexLimit && std::fabs(vr) < kTexLimit;
            t.ur = ok ? Frac(ur) : 0;
            t.vr = ok ? Frac(vr) : 0;
            t.udx = t.du;
            t.vdx = t.dv;
            t.udy = FracSafe(t.u.dy);
            t.vdy = FracSafe(t.v.dy);
        }
        t.fixed = ok;
        // Vertex values well inside the ranges keep every pixel inside them.
        auto inside = [](double a, double b, double c, double lo, double hi) {
            return a >= lo && a <= hi && b >= lo && b <= hi && c >= lo && c <= hi;
        };
        // (The fixed planes drift from the exact ones by at most half a unit
        // per pixel of distance: under half a depth or colour step within
        // 16384 pixels.)
        int64_t xmin = X[0] < X[1] ? X[0] : X[1], xmax = X[0] < X[1] ? X[1] : X[0];
        xmin = X[2] < xmin ? X[2] : xmin;
        xmax = X[2] > xmax ? X[2] : xmax;
        const int64_t ext = (xmax - xmin + Y[B] - Y[T]) / 256;
        const bool small = ext < 16384;
        // A span starts at or right of ceil(min x - 1/2) and ends at or left of ceil(max x - 1/2).
        t.inside = xmin >= 0 && xmax <= (int64_t)k.width * 256;
        t.zsafe = small && Z && inside(a->z, b->z, c->z, 1.0, 65534.0);
        const double chi = Tex ? 255.0 : 254.0;  // in 0..255 vertex units (x 256/255 under a texture)
        t.csafe = small && Shade && inside(a->r, b->r, c->r, 1.0, chi) && inside(a->g, b->g, c->g, 1.0, chi) &&
                  inside(a->b, b->b, c->b, 1.0, chi);
    }
    RowsFn* rows = kRows[k.index | (persp ? 4 : 0)];
    if constexpr (Z && Tex && !Shade && !Fog) {
        if (t.fixed && k.depth_texture[0]) rows = k.depth_texture[t.inside ? 1 : 0];
    }

    const bool mid_left = cross < 0;
    int written = 0;
    Edge longe;
    longe.Init(X[T], Y[T], X[B], Y[B], top);
    for (int part = 0; part < 2; ++part) {
        int64_t ja = part == 0 ? j0 : j1, jb = part == 0 ? j1 : j2;
        if (ja < top) ja = top;
        if (jb > bottom) jb = bottom;
        if (ja >= jb) continue;
        Edge shorte;
        if (part == 0)
            shorte.Init(X[T], Y[T], X[M], Y[M], ja);
        else
            shorte.Init(X[M], Y[M], X[B], Y[B], ja);
        written += mid_left ? rows(t, shorte, longe, ja, jb) : rows(t, longe, shorte, ja, jb);
    }
    return written;
}

typedef int DrawFn(const Common&, const br_raster_vertex*, const br_raster_vertex*, const br_raster_vertex*);

template <int I>
constexpr DrawFn* DrawAt() {
    return &DrawTriangleT<(I & 8) != 0, (I & 4) != 0, (I & 2) != 0, (I & 1) != 0>;
}

constexpr DrawFn* const kDraw[16] = {
    DrawAt<0>(), DrawAt<1>(), DrawAt<2>(),  DrawAt<3>(),  DrawAt<4>(),  DrawAt<5>(),  DrawAt<6>(),  DrawAt<7>(),
    DrawAt<8>(), DrawAt<9>(), DrawAt<10>(), DrawAt<11>(), DrawAt<12>(), DrawAt<13>(), DrawAt<14>(), DrawAt<15>(),
};

inline int DrawTriangle(const Common& k, const br_raster_vertex* a, const br_raster_vertex* b,
                        const br_raster_vertex* c) {
    return kDraw[(k.z ? 8 : 0) | (k.tex ? 4 : 0) | (k.shade ? 2 : 0) | (k.fog ? 1 : 0)](k, a, b, c);
}

}  // namespace

uint16_t BrRasterPixel(int red, int green, int blue, int format) {
    red = red < 0 ? 0 : red > 255 ? 255 : red;
    green = green < 0 ? 0 : green > 255 ? 255 : green;
    blue = blue < 0 ? 0 : blue > 255 ? 255 : blue;
    if (format == kBr_raster_555) return (uint16_t)(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
    return (uint16_t)(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

uint16_t BrRasterConvertPixel(uint16_t p, int from, int to) {
    if (from == to) return p;
    if (from == kBr_raster_565) {
        uint32_t g6 = (p >> 5) & 63;
        return (uint16_t)(((p >> 11) << 10) | ((g6 >> 1) << 5) | (p & 31));
    }
    uint32_t g5 = (p >> 5) & 31;
    return (uint16_t)((((p >> 10) & 31) << 11) | (((g5 << 1) | (g5 >> 4)) << 5) | (p & 31));
}

bool BrRasterSetUp(br_raster_setup* setup, const br_raster_target* target, const br_raster_state* state) {
    if (!setup) return false;
    Common* k = new (setup->storage) Common;
    return SetUp(*k, target, state, true);
}

int BrRasterTriangleSetUp(const br_raster_setup* setup, const br_raster_vertex* a, const br_raster_vertex* b,
                          const br_raster_vertex* c) {
    if (!setup || !a || !b || !c) return 0;
    const Common* k = std::launder(reinterpret_cast<const Common*>(setup->storage));
    if (!k->ok) return 0;
    return DrawTriangle(*k, a, b, c);
}

int BrRasterTriangle(const br_raster_target* target, const br_raster_state* s, const br_raster_vertex* a,
                     const br_raster_vertex* b, const br_raster_vertex* c) {
    Common k;
    if (!a || !b || !c || !SetUp(k, target, s, true)) return 0;
    return DrawTriangle(k, a, b, c);
}

namespace {

// A pixel of a line or point with attributes given directly.
int PlotPixel(const Common& k, int x, int y, double z, double r, double g, double b, double f) {
    if (x < 0 || y < 0 || x >= k.width || y >= k.height) return 0;
    uint16_t* c = reinterpret_cast<uint16_t*>(k.colour + (std::ptrdiff_t)y * k.cstride) + x;
    uint16_t* zp = k.depth ? reinterpret_cast<uint16_t*>(k.depth + (std::ptrdiff_t)y * k.dstride) + x : nullptr;
    auto fix = [](double value, double hi, double scale) {
        if (!(value >= 0.0)) value = 0.0;
        if (value > hi) value = hi;
        return (int32_t)(value * scale);
    };
    int32_t zf = fix(z, 65535.0, 32768.0);
    int32_t rf = fix(r, 255.0, 65536.0), gf = fix(g, 255.0, 65536.0), bf = fix(b, 255.0, 65536.0);
    int32_t ff = fix(f * 256.0, 256.0, 65536.0);
    // Lines and points are untextured; choose among the untextured pixel kinds.
    const Hot h = HotOf(k);
    if (k.z) {
        return k.shade ? Pixel<true, false, true, true>(k, h, c, zp, zf, 0, 0, rf, gf, bf, ff)
                       : Pixel<true, false, false, true>(k, h, c, zp, zf, 0, 0, rf, gf, bf, ff);
    }
    return k.shade ? Pixel<false, false, true, true>(k, h, c, zp, zf, 0, 0, rf, gf, bf, ff)
                   : Pixel<false, false, false, true>(k, h, c, zp, zf, 0, 0, rf, gf, bf, ff);
}

}  // namespace

int BrRasterLine(const br_raster_target* target, const br_raster_state* s, const br_raster_vertex* a,
                 const br_raster_vertex* b) {
    Common k;
    if (!a || !b || !VertexOk(a) || !VertexOk(b) || !SetUp(k, target, s, false)) return 0;
    // Clip the segment to the target (with half a pixel to spare).
    double x0 = a->x, y0 = a->y, x1 = b->x, y1 = b->y;
    double t0 = 0.0, t1 = 1.0;
    const double dxs = x1 - x0, dys = y1 - y0;
    // Inside when p t <= q for each of the four sides.
    const double p[4] = {-dxs, dxs, -dys, dys};
    const double q[4] = {x0 + 0.5, target->width + 0.5 - x0, y0 + 0.5, target->height + 0.5 - y0};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0) return 0;
            continue;
        }
        double r = q[k] / p[k];
        if (p[k] < 0.0) {
            if (r > t0) t0 = r;
        } else if (r < t1) {
            t1 = r;
        }
        if (t0 > t1) return 0;
    }
    auto lerp = [](double p, double q, double u) { return p + (q - p) * u; };
    double ax = lerp(x0, x1, t0), ay = lerp(y0, y1, t0), bx = lerp(x0, x1, t1), by = lerp(y0, y1, t1);
    double az = lerp(a->z, b->z, t0), bz = lerp(a->z, b->z, t1);
    double ar = lerp(a->r, b->r, t0), br = lerp(a->r, b->r, t1);
    double ag = lerp(a->g, b->g, t0), bg = lerp(a->g, b->g, t1);
    double ab = lerp(a->b, b->b, t0), bb = lerp(a->b, b->b, t1);
    double af = lerp(a->fog, b->fog, t0), bf = lerp(a->fog, b->fog, t1);
    int ix0 = (int)std::floor(ax), iy0 = (int)std::floor(ay), ix1 = (int)std::floor(bx), iy1 = (int)std::floor(by);
    int dx = ix1 - ix0, dy = iy1 - iy0;
    int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int steps = adx > ady ? adx : ady;
    int written = 0;
    int px = ix0, py = iy0;
    int err = (adx > ady ? adx : -ady) / 2;
    for (int i = 0; i <= steps; ++i) {
        double u = steps ? (double)i / steps : 0.0;
        written +=
            PlotPixel(k, px, py, lerp(az, bz, u), lerp(ar, br, u), lerp(ag, bg, u), lerp(ab, bb, u), lerp(af, bf, u));
        int e2 = err;
        if (e2 > -adx) {
            err -= ady;
            px += sx;
        }
        if (e2 < ady) {
            err += adx;
            py += sy;
        }
    }
    return written;
}

int BrRasterPoint(const br_raster_target* target, const br_raster_state* s, const br_raster_vertex* a) {
    Common k;
    if (!a || !VertexOk(a) || !SetUp(k, target, s, false)) return 0;
    return PlotPixel(k, (int)std::floor(a->x), (int)std::floor(a->y), a->z, a->r, a->g, a->b, a->fog);
}

// ---------------------------------------------------------------- clipping

namespace {

const int kPlaneCount = 6 + kBr_raster_user_planes;

inline float Distance(const br_raster_clip_vertex& v, int plane, const br_raster_volume& vol) {
    switch (plane) {
    case 0: return v.w - v.z;
    case 1: return v.w + v.z;
    case 2: return v.x - vol.xmin * v.w;
    case 3: return vol.xmax * v.w - v.x;
    case 4: return vol.ymax * v.w - v.y;
    case 5: return v.y - vol.ymin * v.w;
    default: return v.user[plane - 6];
    }
}

bool ClipFinite(const br_raster_clip_vertex& v) {
    const float* f = &v.x;
    for (size_t i = 0; i < sizeof v / sizeof(float); ++i)
        if (!Finite(f[i])) return false;
    return true;
}

// inside + t (outside - inside), for every field.
void Interpolate(br_raster_clip_vertex* out, const br_raster_clip_vertex& in, const br_raster_clip_vertex& o, float t) {
    const float* a = &in.x;
    const float* b = &o.x;
    float* r = &out->x;
    for (size_t i = 0; i < sizeof *out / sizeof(float); ++i) r[i] = a[i] + (b[i] - a[i]) * t;
}

}  // namespace

uint32_t BrRasterOutcode(const br_raster_clip_vertex* v, const br_raster_volume* volume) {
    if (!Finite(v->x) || !Finite(v->y) || !Finite(v->z) || !Finite(v->w)) return volume->planes & kBr_clip_all;
    uint32_t code = 0;
    for (int p = 0; p < kPlaneCount; ++p) {
        uint32_t bit = 1u << p;
        if ((volume->planes & bit) && !(Distance(*v, p, *volume) >= 0.0f)) code |= bit;
    }
    return code;
}

int BrRasterClipPolygon(const br_raster_clip_vertex* in, int count, const br_raster_volume* volume,
                        br_raster_clip_vertex* out, int capacity) {
    enum { kRoom = 32 };
    if (!in || !volume || !out || count < 3 || count > kRoom - kPlaneCount || capacity <= 0) return 0;
    br_raster_clip_vertex buf[2][kRoom];
    for (int i = 0; i < count; ++i) {
        if (!ClipFinite(in[i])) return 0;
        buf[0][i] = in[i];
    }
    int n = count, cur = 0;
    for (int p = 0; p < kPlaneCount && n > 0; ++p) {
        if (!(volume->planes & (1u << p))) continue;
        const br_raster_clip_vertex* src = buf[cur];
        br_raster_clip_vertex* dst = buf[cur ^ 1];
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const br_raster_clip_vertex& a = src[i];
            const br_raster_clip_vertex& b = src[(i + 1) % n];
            float da = Distance(a, p, *volume), db = Distance(b, p, *volume);
            bool ain = da >= 0.0f, bin = db >= 0.0f;
            if (ain && m < kRoom) dst[m++] = a;
            if (ain != bin && m < kRoom) {
                if (ain)
                    Interpolate(&dst[m++], a, b, da / (da - db));
                else
                    Interpolate(&dst[m++], b, a, db / (db - da));
            }
        }
        n = m < 3 ? 0 : m;
        cur ^= 1;
    }
    if (n > capacity) n = capacity;
    for (int i = 0; i < n; ++i) out[i] = buf[cur][i];
    return n;
}

int BrRasterClipLine(const br_raster_clip_vertex* a, const br_raster_clip_vertex* b, const br_raster_volume* volume,
                     br_raster_clip_vertex out[2]) {
    if (!a || !b || !volume || !out || !ClipFinite(*a) || !ClipFinite(*b)) return 0;
    float t0 = 0.0f, t1 = 1.0f;
    for (int p = 0; p < kPlaneCount; ++p) {
        if (!(volume->planes & (1u << p))) continue;
        float da = Distance(*a, p, *volume), db = Distance(*b, p, *volume);
        if (da < 0.0f && db < 0.0f) return 0;
        if (da < 0.0f) {
            float t = da / (da - db);
            if (t > t0) t0 = t;
        } else if (db < 0.0f) {
            float t = da / (da - db);
            if (t < t1) t1 = t;
        }
        if (t0 > t1) return 0;
    }
    br_raster_clip_vertex ca = *a, cb = *b;
    if (t0 > 0.0f) Interpolate(&ca, *a, *b, t0);
    if (t1 < 1.0f) Interpolate(&cb, *a, *b, t1);
    out[0] = ca;
    out[1] = cb;
    return 1;
}

void BrRasterProject(const br_raster_clip_vertex* in, br_raster_vertex* out, const br_raster_viewport* vp) {
    if (!(in->w > 0.0f) || !Finite(in->w)) {
        out->x = out->y = NAN;
        out->z = out->q = out->u = out->v = out->r = out->g = out->b = out->fog = 0.0f;
        return;
    }
    float iw = 1.0f / in->w;
    out->x = vp->ox + in->x * iw * vp->sx;
    out->y = vp->oy - in->y * iw * vp->sy;
    float d = 32768.0f - 32767.0f * (in->z * iw);
    d += vp->bias;
    out->z = d;  // spans keep their depths within 0..65535
    out->q = iw;
    out->u = in->u;
    out->v = in->v;
    out->r = in->r;
    out->g = in->g;
    out->b = in->b;
    out->fog = in->fog;
}
