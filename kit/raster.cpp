// Software rasteriser: exact integer edge walking on vertices snapped to
// 1/256 pixel, attribute planes set up in double precision, fixed-point
// stepping along spans, one perspective division per 16 pixels.
#include "kit/raster.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

const double kCoordLimit = 1048576.0;    // 2^20 pixels
const int kPerspectiveBlock = 16;

inline bool Finite(float f) { return std::isfinite(f); }

int64_t FloorDiv(int64_t n, int64_t d)   // d > 0
{
    int64_t q = n / d;
    if ((n % d) != 0 && n < 0)
        --q;
    return q;
}

int64_t CeilDiv(int64_t n, int64_t d)    // d > 0
{
    return -FloorDiv(-n, d);
}

// A linear attribute over the screen: value at pixel (i, j) is c + dx i + dy j.
struct Plane {
    double c, dx, dy;
    double At(int i, int j) const { return c + dx * i + dy * j; }
};

// Fraction of a texture (1.0 = once across) as 0.32 fixed point, wrapping.
inline uint32_t Frac(double u)
{
    if (!(u > -kCoordLimit && u < kCoordLimit))
        return 0;
    return (uint32_t)(int64_t)(u * 4294967296.0);
}

// Start value and step of an attribute along a span of n pixels from (x, y),
// both kept inside [lo, hi] over the whole span, in fixed point of scale.
inline void Linear(const Plane& p, int x, int y, int n, double lo, double hi, double scale,
                   int32_t* start, int32_t* step)
{
    double a = p.At(x, y);
    double d = p.dx;
    bool clamped = false;
    if (!(a >= lo)) { a = lo; clamped = true; }
    else if (a > hi) { a = hi; clamped = true; }
    if (n > 1) {
        double e = a + d * (n - 1);
        if (clamped)
            e = p.At(x + n - 1, y);
        bool ec = false;
        if (!(e >= lo)) { e = lo; ec = true; }
        else if (e > hi) { e = hi; ec = true; }
        if (clamped || ec)
            d = (e - a) / (n - 1);
    } else {
        d = 0.0;
    }
    *start = (int32_t)(a * scale);
    *step = (int32_t)(d * scale);
}

struct Tri {
    uint8_t* colour;
    int cstride;
    uint8_t* depth;
    int dstride;
    uint32_t flags;
    int rshift;         // 11 (565) or 10 (555)
    uint32_t gmask;     // 63 or 31
    int gdrop;          // 2 or 3: bits dropped from 8-bit green
    uint16_t flat;
    bool front;
    bool key;
    bool bilinear;
    bool blend;
    bool fog;
    // texture
    const uint8_t* tex;
    int tstride;
    uint32_t tw, th;
    int tkind;
    int tconv;          // 0 none, else the texel format to convert from
    int format;
    const uint16_t* palette;
    const uint8_t* shade;
    double ubias, vbias;
    int opacity;
    uint32_t fog_r, fog_g, fog_b;   // in channel units
    Plane z, q, u, v, r, g, b, f;
    uint32_t du, dv;    // affine texture steps
};

inline uint16_t Pack(const Tri& t, uint32_t r, uint32_t g, uint32_t b)
{
    return (uint16_t)((r << t.rshift) | (g << 5) | b);
}

inline bool Texel(const Tri& t, uint32_t x, uint32_t y, uint16_t* out)
{
    const uint8_t* row = t.tex + (std::ptrdiff_t)y * t.tstride;
    if (t.tkind == kBr_texels_8) {
        uint32_t i = row[x];
        if (t.key && i == 0)
            return false;
        if (t.shade)
            i = t.shade[i];
        *out = t.palette[i];
        return true;
    }
    uint16_t p;
    std::memcpy(&p, row + 2 * x, 2);
    if (t.key && p == 0)
        return false;
    if (t.tkind == kBr_texels_16_other)
        p = BrRasterConvertPixel(p, t.tconv, t.format);
    *out = p;
    return true;
}

inline bool Fetch(const Tri& t, uint32_t u, uint32_t v, uint16_t* out)
{
    if (!t.bilinear) {
        uint32_t x = (uint32_t)(((uint64_t)u * t.tw) >> 32);
        uint32_t y = (uint32_t)(((uint64_t)v * t.th) >> 32);
        return Texel(t, x, y, out);
    }
    uint64_t pu = (uint64_t)u * t.tw, pv = (uint64_t)v * t.th;
    uint32_t x0 = (uint32_t)(pu >> 32), y0 = (uint32_t)(pv >> 32);
    uint32_t fx = (uint32_t)(pu >> 24) & 255, fy = (uint32_t)(pv >> 24) & 255;
    uint32_t x1 = x0 + 1 == t.tw ? 0 : x0 + 1;
    uint32_t y1 = y0 + 1 == t.th ? 0 : y0 + 1;
    uint16_t n;
    if (!Texel(t, fx >= 128 ? x1 : x0, fy >= 128 ? y1 : y0, &n))
        return false;
    uint16_t p[4];
    if (!Texel(t, x0, y0, &p[0])) p[0] = n;
    if (!Texel(t, x1, y0, &p[1])) p[1] = n;
    if (!Texel(t, x0, y1, &p[2])) p[2] = n;
    if (!Texel(t, x1, y1, &p[3])) p[3] = n;
    uint32_t w[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy};
    uint32_t r = 0, g = 0, b = 0;
    for (int i = 0; i < 4; ++i) {
        r += ((p[i] >> t.rshift) & 31) * w[i];
        g += ((p[i] >> 5) & t.gmask) * w[i];
        b += (p[i] & 31) * w[i];
    }
    *out = Pack(t, (r + 32768) >> 16, (g + 32768) >> 16, (b + 32768) >> 16);
    return true;
}

inline uint16_t Modulate(const Tri& t, uint16_t p, uint32_t R, uint32_t G, uint32_t B)
{
    uint32_t r = (p >> t.rshift) & 31, g = (p >> 5) & t.gmask, b = p & 31;
    return Pack(t, (r * R) >> 8, (g * G) >> 8, (b * B) >> 8);
}

inline uint16_t Effects(const Tri& t, uint16_t p, const uint16_t* dst, int32_t f)
{
    if (t.fog) {
        int32_t F = f >> 16;
        int32_t r = (p >> t.rshift) & 31, g = (p >> 5) & t.gmask, b = p & 31;
        r += (((int32_t)t.fog_r - r) * F) >> 8;
        g += (((int32_t)t.fog_g - g) * F) >> 8;
        b += (((int32_t)t.fog_b - b) * F) >> 8;
        p = Pack(t, (uint32_t)r, (uint32_t)g, (uint32_t)b);
    }
    if (t.blend) {
        uint32_t a = (uint32_t)t.opacity, ia = 256 - a, d = *dst;
        uint32_t r = (((p >> t.rshift) & 31) * a + ((d >> t.rshift) & 31) * ia) >> 8;
        uint32_t g = (((p >> 5) & t.gmask) * a + ((d >> 5) & t.gmask) * ia) >> 8;
        uint32_t b = ((p & 31) * a + (d & 31) * ia) >> 8;
        p = Pack(t, r, g, b);
    }
    return p;
}

// One pixel. Z: depth buffer in use; Tex: textured; Shade: interpolated
// colour; Extra: the rarer features (blend, fog, bilinear, other texel
// kinds, no colour key, force front) checked at run time.
template <bool Z, bool Tex, bool Shade, bool Extra>
inline int Pixel(const Tri& t, uint16_t* c, uint16_t* zp, int32_t z, uint32_t u, uint32_t v,
                 int32_t r, int32_t g, int32_t b, int32_t f)
{
    uint32_t zi = 0;
    if constexpr (Z) {
        if (!Extra || !t.front) {
            zi = (uint32_t)z >> 15;
            if (zi >= *zp)
                return 0;
        }
    }
    uint16_t out;
    if constexpr (Tex) {
        if constexpr (Extra) {
            if (!Fetch(t, u, v, &out))
                return 0;
        } else {
            uint32_t x = (uint32_t)(((uint64_t)u * t.tw) >> 32);
            uint32_t y = (uint32_t)(((uint64_t)v * t.th) >> 32);
            std::memcpy(&out, t.tex + (std::ptrdiff_t)y * t.tstride + 2 * x, 2);
            if (out == 0)
                return 0;
        }
        if constexpr (Shade)
            out = Modulate(t, out, (uint32_t)r >> 16, (uint32_t)g >> 16, (uint32_t)b >> 16);
    } else if constexpr (Shade) {
        out = Pack(t, (uint32_t)r >> 19, (uint32_t)g >> (16 + t.gdrop), (uint32_t)b >> 19);
    } else {
        out = t.flat;
    }
    if constexpr (Extra)
        out = Effects(t, out, c, f);
    if constexpr (Z)
        *zp = (uint16_t)zi;
    *c = out;
    return 1;
}

template <bool Z, bool Tex, bool Persp, bool Shade, bool Extra>
int Span(const Tri& t, int x, int y, int n)
{
    uint16_t* c = reinterpret_cast<uint16_t*>(t.colour + (std::ptrdiff_t)y * t.cstride) + x;
    uint16_t* zp = Z ? reinterpret_cast<uint16_t*>(t.depth + (std::ptrdiff_t)y * t.dstride) + x : nullptr;
    int32_t z = 0, dz = 0, r = 0, dr = 0, g = 0, dg = 0, b = 0, db = 0, f = 0, df = 0;
    if constexpr (Z)
        Linear(t.z, x, y, n, 2.0 / 32768.0, 65535.0, 32768.0, &z, &dz);
    if constexpr (Shade) {
        double hi = Tex ? 256.0 : 255.0;
        Linear(t.r, x, y, n, 2.0 / 65536.0, hi, 65536.0, &r, &dr);
        Linear(t.g, x, y, n, 2.0 / 65536.0, hi, 65536.0, &g, &dg);
        Linear(t.b, x, y, n, 2.0 / 65536.0, hi, 65536.0, &b, &db);
    }
    if constexpr (Extra) if (t.fog)
        Linear(t.f, x, y, n, 2.0 / 65536.0, 256.0, 65536.0, &f, &df);
    int written = 0;
    if constexpr (!Persp) {
        uint32_t u = 0, v = 0, du = 0, dv = 0;
        if constexpr (Tex) {
            u = Frac(t.u.At(x, y) - t.ubias);
            v = Frac(t.v.At(x, y) - t.vbias);
            du = t.du;
            dv = t.dv;
        }
        for (int i = 0; i < n; ++i) {
            written += Pixel<Z, Tex, Shade, Extra>(t, c + i, Z ? zp + i : nullptr, z, u, v, r, g, b, f);
            if constexpr (Z) z += dz;
            if constexpr (Tex) { u += du; v += dv; }
            if constexpr (Shade) { r += dr; g += dg; b += db; }
            if constexpr (Extra) f += df;
        }
        return written;
    }
    const double q0 = t.q.At(x, y), uq0 = t.u.At(x, y), vq0 = t.v.At(x, y);
    auto sample = [&](int k, double* us, double* vs) {
        double q = q0 + t.q.dx * k;
        if (!(q > 1e-30))
            q = 1e-30;
        double iq = 1.0 / q;
        *us = (uq0 + t.u.dx * k) * iq - t.ubias;
        *vs = (vq0 + t.v.dx * k) * iq - t.vbias;
    };
    double us, vs;
    sample(0, &us, &vs);
    int i = 0;
    while (i < n) {
        int len = n - i < kPerspectiveBlock ? n - i : kPerspectiveBlock;
        int e = i + len < n ? i + len : n - 1;
        double ue = us, ve = vs;
        if (e != i)
            sample(e, &ue, &ve);
        int steps = e - i;
        uint32_t u = Frac(us), v = Frac(vs), du = 0, dv = 0;
        if (steps > 0) {
            du = Frac((ue - us) / steps);
            dv = Frac((ve - vs) / steps);
        }
        for (int k = 0; k < len; ++k) {
            written += Pixel<Z, Tex, Shade, Extra>(t, c + i + k, Z ? zp + i + k : nullptr, z, u, v, r, g, b, f);
            if constexpr (Z) z += dz;
            u += du;
            v += dv;
            if constexpr (Shade) { r += dr; g += dg; b += db; }
            if constexpr (Extra) f += df;
        }
        i += len;
        us = ue;
        vs = ve;
    }
    return written;
}

typedef int SpanFn(const Tri&, int, int, int);

template <int I>
constexpr SpanFn* SpanAt()
{
    return &Span<(I & 16) != 0, (I & 8) != 0, (I & 4) != 0 && (I & 8) != 0, (I & 2) != 0, (I & 1) != 0>;
}

constexpr SpanFn* const kSpans[32] = {
    SpanAt<0>(), SpanAt<1>(), SpanAt<2>(), SpanAt<3>(), SpanAt<4>(), SpanAt<5>(), SpanAt<6>(), SpanAt<7>(),
    SpanAt<8>(), SpanAt<9>(), SpanAt<10>(), SpanAt<11>(), SpanAt<12>(), SpanAt<13>(), SpanAt<14>(), SpanAt<15>(),
    SpanAt<16>(), SpanAt<17>(), SpanAt<18>(), SpanAt<19>(), SpanAt<20>(), SpanAt<21>(), SpanAt<22>(), SpanAt<23>(),
    SpanAt<24>(), SpanAt<25>(), SpanAt<26>(), SpanAt<27>(), SpanAt<28>(), SpanAt<29>(), SpanAt<30>(), SpanAt<31>(),
};

bool ValidTarget(const br_raster_target* t)
{
    if (!t || !t->colour || t->width <= 0 || t->height <= 0)
        return false;
    if (t->format != kBr_raster_565 && t->format != kBr_raster_555)
        return false;
    if (((uintptr_t)t->colour & 1) || (t->colour_stride & 1))
        return false;
    if (t->depth && (((uintptr_t)t->depth & 1) || (t->depth_stride & 1)))
        return false;
    return true;
}

bool ValidTexture(const br_raster_texture& x)
{
    if (!x.pixels || x.width <= 0 || x.height <= 0)
        return false;
    if (x.kind == kBr_texels_8)
        return x.palette != nullptr && (!x.shade || x.shade_row >= 0);
    if (x.kind != kBr_texels_16 && x.kind != kBr_texels_16_other)
        return false;
    return ((uintptr_t)x.pixels & 1) == 0 && (x.stride & 1) == 0;
}

bool VertexFinite(const br_raster_vertex* v)
{
    return Finite(v->x) && Finite(v->y) && Finite(v->z) && Finite(v->q) && Finite(v->u) && Finite(v->v) &&
           Finite(v->r) && Finite(v->g) && Finite(v->b) && Finite(v->fog) &&
           std::fabs(v->x) < kCoordLimit && std::fabs(v->y) < kCoordLimit;
}

// Per-primitive constants shared by triangles, lines and points. Returns
// false when the primitive draws nothing at all.
bool SetUpCommon(Tri& t, const br_raster_target* target, const br_raster_state* s, bool allow_texture,
                 int* span_index)
{
    std::memset(&t, 0, sizeof t);
    t.colour = target->colour;
    t.cstride = target->colour_stride;
    t.depth = target->depth;
    t.dstride = target->depth_stride;
    t.format = target->format;
    t.flags = s->flags;
    t.rshift = target->format == kBr_raster_565 ? 11 : 10;
    t.gmask = target->format == kBr_raster_565 ? 63 : 31;
    t.gdrop = target->format == kBr_raster_565 ? 2 : 3;
    t.flat = BrRasterPixel(s->colour[0], s->colour[1], s->colour[2], target->format);
    bool z = target->depth && (s->flags & (kBr_raster_depth | kBr_raster_depth_front));
    t.front = z && (s->flags & kBr_raster_depth_front);
    bool tex = allow_texture && (s->flags & kBr_raster_texture) && ValidTexture(s->texture);
    bool shade = (s->flags & kBr_raster_shade) != 0;
    t.key = (s->flags & kBr_raster_colour_key) != 0;
    t.blend = (s->flags & kBr_raster_blend) && s->opacity < 256;
    if (t.blend && s->opacity <= 0)
        return false;
    t.opacity = s->opacity;
    t.fog = (s->flags & kBr_raster_fog) != 0;
    if (t.fog) {
        uint16_t fp = BrRasterPixel(s->fog_colour[0], s->fog_colour[1], s->fog_colour[2], target->format);
        t.fog_r = (fp >> t.rshift) & 31;
        t.fog_g = (fp >> 5) & t.gmask;
        t.fog_b = fp & 31;
    }
    bool persp = false;
    if (tex) {
        const br_raster_texture& x = s->texture;
        t.tex = x.pixels;
        t.tstride = x.stride;
        t.tw = (uint32_t)x.width;
        t.th = (uint32_t)x.height;
        t.tkind = x.kind;
        t.tconv = target->format == kBr_raster_565 ? kBr_raster_555 : kBr_raster_565;
        t.palette = x.palette;
        t.shade = x.kind == kBr_texels_8 && x.shade ? x.shade + (std::ptrdiff_t)x.shade_row * x.shade_stride : nullptr;
        t.bilinear = (s->flags & kBr_raster_bilinear) != 0;
        if (t.bilinear) {
            t.ubias = 0.5 / x.width;
            t.vbias = 0.5 / x.height;
        }
        persp = (s->flags & kBr_raster_perspective) != 0;
    }
    bool extra = t.blend || t.fog || t.front || (tex && (t.bilinear || t.tkind != kBr_texels_16 || !t.key));
    *span_index = (z ? 16 : 0) | (tex ? 8 : 0) | (persp ? 4 : 0) | (shade ? 2 : 0) | (extra ? 1 : 0);
    return true;
}

Plane MakePlane(const double x[3], const double y[3], double a0, double a1, double a2, double det)
{
    Plane p;
    double e1x = x[1] - x[0], e1y = y[1] - y[0], e2x = x[2] - x[0], e2y = y[2] - y[0];
    p.dx = ((a1 - a0) * e2y - (a2 - a0) * e1y) / det;
    p.dy = ((a2 - a0) * e1x - (a1 - a0) * e2x) / det;
    p.c = a0 + p.dx * (0.5 - x[0]) + p.dy * (0.5 - y[0]);
    return p;
}

// Exact edge walker: at row j it holds the first pixel column whose centre
// lies at or right of the edge, ceil((x(j + 0.5) - 0.5)), in 1/256 pixel
// integer arithmetic.
struct Edge {
    int64_t q, r, d, sq, sr;
    void Init(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t row)
    {
        int64_t dx = x1 - x0, dy = y1 - y0;   // dy > 0
        d = 256 * dy;
        int64_t n = (x0 - 128) * dy + (row * 256 + 128 - y0) * dx;
        q = CeilDiv(n, d);
        r = q * d - n;
        int64_t s = 256 * dx;
        sq = FloorDiv(s, d);
        sr = s - sq * d;
    }
    void Step()
    {
        q += sq;
        r -= sr;
        if (r < 0) {
            r += d;
            ++q;
        }
    }
};

}  // namespace

uint16_t BrRasterPixel(int red, int green, int blue, int format)
{
    red = red < 0 ? 0 : red > 255 ? 255 : red;
    green = green < 0 ? 0 : green > 255 ? 255 : green;
    blue = blue < 0 ? 0 : blue > 255 ? 255 : blue;
    if (format == kBr_raster_555)
        return (uint16_t)(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
    return (uint16_t)(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

uint16_t BrRasterConvertPixel(uint16_t p, int from, int to)
{
    if (from == to)
        return p;
    if (from == kBr_raster_565) {
        uint32_t g6 = (p >> 5) & 63;
        return (uint16_t)(((p >> 11) << 10) | ((g6 >> 1) << 5) | (p & 31));
    }
    uint32_t g5 = (p >> 5) & 31;
    return (uint16_t)((((p >> 10) & 31) << 11) | (((g5 << 1) | (g5 >> 4)) << 5) | (p & 31));
}

int BrRasterTriangle(const br_raster_target* target, const br_raster_state* s,
                     const br_raster_vertex* a, const br_raster_vertex* b, const br_raster_vertex* c)
{
    if (!ValidTarget(target) || !s || !a || !b || !c)
        return 0;
    const br_raster_vertex* v[3] = {a, b, c};
    for (const br_raster_vertex* p : v)
        if (!VertexFinite(p))
            return 0;
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = (int64_t)std::floor((double)v[i]->x * 256.0 + 0.5);
        Y[i] = (int64_t)std::floor((double)v[i]->y * 256.0 + 0.5);
    }
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0)
        return 0;
    // Order top, middle, bottom (by y, then x).
    int o[3] = {0, 1, 2};
    auto above = [&](int i, int j) { return Y[i] < Y[j] || (Y[i] == Y[j] && X[i] < X[j]); };
    if (above(o[1], o[0])) { int k = o[0]; o[0] = o[1]; o[1] = k; }
    if (above(o[2], o[1])) { int k = o[1]; o[1] = o[2]; o[2] = k; }
    if (above(o[1], o[0])) { int k = o[0]; o[0] = o[1]; o[1] = k; }
    const int T = o[0], M = o[1], B = o[2];
    int64_t j0 = CeilDiv(Y[T] - 128, 256), j1 = CeilDiv(Y[M] - 128, 256), j2 = CeilDiv(Y[B] - 128, 256);
    int64_t top = j0 < 0 ? 0 : j0, bottom = j2 > target->height ? target->height : j2;
    if (top >= bottom)
        return 0;

    Tri t;
    int index;
    if (!SetUpCommon(t, target, s, true, &index))
        return 0;
    bool tex = (index & 8) != 0, persp = (index & 4) != 0;
    double x[3], y[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = X[i] / 256.0;
        y[i] = Y[i] / 256.0;
    }
    double det = area / 65536.0;
    if (t.depth)
        t.z = MakePlane(x, y, a->z, b->z, c->z, det);
    if (s->flags & kBr_raster_shade) {
        double k = tex ? 256.0 / 255.0 : 1.0;
        t.r = MakePlane(x, y, a->r * k, b->r * k, c->r * k, det);
        t.g = MakePlane(x, y, a->g * k, b->g * k, c->g * k, det);
        t.b = MakePlane(x, y, a->b * k, b->b * k, c->b * k, det);
    }
    if (t.fog)
        t.f = MakePlane(x, y, a->fog * 256.0, b->fog * 256.0, c->fog * 256.0, det);
    if (tex) {
        if (persp) {
            t.q = MakePlane(x, y, a->q, b->q, c->q, det);
            t.u = MakePlane(x, y, (double)a->u * a->q, (double)b->u * b->q, (double)c->u * c->q, det);
            t.v = MakePlane(x, y, (double)a->v * a->q, (double)b->v * b->q, (double)c->v * c->q, det);
        } else {
            t.u = MakePlane(x, y, a->u, b->u, c->u, det);
            t.v = MakePlane(x, y, a->v, b->v, c->v, det);
            t.du = Frac(t.u.dx);
            t.dv = Frac(t.v.dx);
        }
    }
    SpanFn* span = kSpans[index];

    // The middle vertex lies left of the long edge when cross < 0.
    int64_t cross = (X[M] - X[T]) * (Y[B] - Y[T]) - (X[B] - X[T]) * (Y[M] - Y[T]);
    if (cross == 0)
        return 0;
    const bool mid_left = cross < 0;
    int written = 0;
    for (int part = 0; part < 2; ++part) {
        int64_t ja = part == 0 ? j0 : j1, jb = part == 0 ? j1 : j2;
        if (ja < top) ja = top;
        if (jb > bottom) jb = bottom;
        if (ja >= jb)
            continue;
        Edge longe, shorte;
        longe.Init(X[T], Y[T], X[B], Y[B], ja);
        if (part == 0)
            shorte.Init(X[T], Y[T], X[M], Y[M], ja);
        else
            shorte.Init(X[M], Y[M], X[B], Y[B], ja);
        Edge& left = mid_left ? shorte : longe;
        Edge& right = mid_left ? longe : shorte;
        for (int64_t j = ja; j < jb; ++j) {
            int64_t xl = left.q, xr = right.q;
            if (xl < 0) xl = 0;
            if (xr > target->width) xr = target->width;
            if (xl < xr)
                written += span(t, (int)xl, (int)j, (int)(xr - xl));
            left.Step();
            right.Step();
        }
    }
    return written;
}

namespace {

// A pixel of a line or point with attributes given directly.
int PlotPixel(const Tri& t, int index, const br_raster_target* target, int x, int y,
              double z, double r, double g, double b, double f)
{
    if (x < 0 || y < 0 || x >= target->width || y >= target->height)
        return 0;
    uint16_t* c = reinterpret_cast<uint16_t*>(t.colour + (std::ptrdiff_t)y * t.cstride) + x;
    uint16_t* zp = t.depth ? reinterpret_cast<uint16_t*>(t.depth + (std::ptrdiff_t)y * t.dstride) + x : nullptr;
    auto fix = [](double value, double hi, double scale) {
        if (!(value >= 0.0)) value = 0.0;
        if (value > hi) value = hi;
        return (int32_t)(value * scale);
    };
    int32_t zf = fix(z, 65535.0, 32768.0);
    int32_t rf = fix(r, 255.0, 65536.0), gf = fix(g, 255.0, 65536.0), bf = fix(b, 255.0, 65536.0);
    int32_t ff = fix(f * 256.0, 256.0, 65536.0);
    // Lines and points are untextured; choose among the untextured pixel kinds.
    bool zon = (index & 16) != 0, shade = (index & 2) != 0;
    if (zon) {
        return shade ? Pixel<true, false, true, true>(t, c, zp, zf, 0, 0, rf, gf, bf, ff)
                     : Pixel<true, false, false, true>(t, c, zp, zf, 0, 0, rf, gf, bf, ff);
    }
    return shade ? Pixel<false, false, true, true>(t, c, zp, zf, 0, 0, rf, gf, bf, ff)
                 : Pixel<false, false, false, true>(t, c, zp, zf, 0, 0, rf, gf, bf, ff);
}

}  // namespace

int BrRasterLine(const br_raster_target* target, const br_raster_state* s,
                 const br_raster_vertex* a, const br_raster_vertex* b)
{
    if (!ValidTarget(target) || !s || !a || !b || !VertexFinite(a) || !VertexFinite(b))
        return 0;
    Tri t;
    int index;
    if (!SetUpCommon(t, target, s, false, &index))
        return 0;
    // Clip the segment to the target (with half a pixel to spare).
    double x0 = a->x, y0 = a->y, x1 = b->x, y1 = b->y;
    double t0 = 0.0, t1 = 1.0;
    const double dxs = x1 - x0, dys = y1 - y0;
    // Inside when p t <= q for each of the four sides.
    const double p[4] = {-dxs, dxs, -dys, dys};
    const double q[4] = {x0 + 0.5, target->width + 0.5 - x0, y0 + 0.5, target->height + 0.5 - y0};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0)
                return 0;
            continue;
        }
        double r = q[k] / p[k];
        if (p[k] < 0.0) {
            if (r > t0) t0 = r;
        } else if (r < t1) {
            t1 = r;
        }
        if (t0 > t1)
            return 0;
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
    for (int k = 0; k <= steps; ++k) {
        double u = steps ? (double)k / steps : 0.0;
        written += PlotPixel(t, index, target, px, py, lerp(az, bz, u), lerp(ar, br, u), lerp(ag, bg, u),
                             lerp(ab, bb, u), lerp(af, bf, u));
        int e2 = err;
        if (e2 > -adx) { err -= ady; px += sx; }
        if (e2 < ady) { err += adx; py += sy; }
    }
    return written;
}

int BrRasterPoint(const br_raster_target* target, const br_raster_state* s, const br_raster_vertex* a)
{
    if (!ValidTarget(target) || !s || !a || !VertexFinite(a))
        return 0;
    Tri t;
    int index;
    if (!SetUpCommon(t, target, s, false, &index))
        return 0;
    return PlotPixel(t, index, target, (int)std::floor(a->x), (int)std::floor(a->y), a->z, a->r, a->g, a->b, a->fog);
}

// ---------------------------------------------------------------- clipping

namespace {

const int kPlaneCount = 6 + kBr_raster_user_planes;

inline float Distance(const br_raster_clip_vertex& v, int plane, const br_raster_volume& vol)
{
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

bool ClipFinite(const br_raster_clip_vertex& v)
{
    const float* f = &v.x;
    for (size_t i = 0; i < sizeof v / sizeof(float); ++i)
        if (!Finite(f[i]))
            return false;
    return true;
}

// inside + t (outside - inside), for every field.
void Interpolate(br_raster_clip_vertex* out, const br_raster_clip_vertex& in, const br_raster_clip_vertex& o, float t)
{
    const float* a = &in.x;
    const float* b = &o.x;
    float* r = &out->x;
    for (size_t i = 0; i < sizeof *out / sizeof(float); ++i)
        r[i] = a[i] + (b[i] - a[i]) * t;
}

}  // namespace

uint32_t BrRasterOutcode(const br_raster_clip_vertex* v, const br_raster_volume* volume)
{
    if (!Finite(v->x) || !Finite(v->y) || !Finite(v->z) || !Finite(v->w))
        return volume->planes & kBr_clip_all;
    uint32_t code = 0;
    for (int p = 0; p < kPlaneCount; ++p) {
        uint32_t bit = 1u << p;
        if ((volume->planes & bit) && !(Distance(*v, p, *volume) >= 0.0f))
            code |= bit;
    }
    return code;
}

int BrRasterClipPolygon(const br_raster_clip_vertex* in, int count, const br_raster_volume* volume,
                        br_raster_clip_vertex* out, int capacity)
{
    enum { kRoom = 32 };
    if (!in || !volume || !out || count < 3 || count > kRoom - kPlaneCount || capacity <= 0)
        return 0;
    br_raster_clip_vertex buf[2][kRoom];
    for (int i = 0; i < count; ++i) {
        if (!ClipFinite(in[i]))
            return 0;
        buf[0][i] = in[i];
    }
    int n = count, cur = 0;
    for (int p = 0; p < kPlaneCount && n > 0; ++p) {
        if (!(volume->planes & (1u << p)))
            continue;
        const br_raster_clip_vertex* src = buf[cur];
        br_raster_clip_vertex* dst = buf[cur ^ 1];
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const br_raster_clip_vertex& a = src[i];
            const br_raster_clip_vertex& b = src[(i + 1) % n];
            float da = Distance(a, p, *volume), db = Distance(b, p, *volume);
            bool ain = da >= 0.0f, bin = db >= 0.0f;
            if (ain && m < kRoom)
                dst[m++] = a;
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
    if (n > capacity)
        n = capacity;
    for (int i = 0; i < n; ++i)
        out[i] = buf[cur][i];
    return n;
}

int BrRasterClipLine(const br_raster_clip_vertex* a, const br_raster_clip_vertex* b,
                     const br_raster_volume* volume, br_raster_clip_vertex out[2])
{
    if (!a || !b || !volume || !out || !ClipFinite(*a) || !ClipFinite(*b))
        return 0;
    float t0 = 0.0f, t1 = 1.0f;
    for (int p = 0; p < kPlaneCount; ++p) {
        if (!(volume->planes & (1u << p)))
            continue;
        float da = Distance(*a, p, *volume), db = Distance(*b, p, *volume);
        if (da < 0.0f && db < 0.0f)
            return 0;
        if (da < 0.0f) {
            float t = da / (da - db);
            if (t > t0) t0 = t;
        } else if (db < 0.0f) {
            float t = da / (da - db);
            if (t < t1) t1 = t;
        }
        if (t0 > t1)
            return 0;
    }
    br_raster_clip_vertex ca = *a, cb = *b;
    if (t0 > 0.0f)
        Interpolate(&ca, *a, *b, t0);
    if (t1 < 1.0f)
        Interpolate(&cb, *a, *b, t1);
    out[0] = ca;
    out[1] = cb;
    return 1;
}

void BrRasterProject(const br_raster_clip_vertex* in, br_raster_vertex* out, const br_raster_viewport* vp)
{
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
    out->z = d;   // spans keep their depths within 0..65535
    out->q = iw;
    out->u = in->u;
    out->v = in->v;
    out->r = in->r;
    out->g = in->g;
    out->b = in->b;
    out->fog = in->fog;
}
