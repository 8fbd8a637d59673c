// Triangle set-up: vertices snapped to 1/256 pixel, exact integer edges,
// attribute planes in double precision, and the span kind that draws the
// rows.
#include <new>

#include "kit/raster_internal.h"

namespace raster {

thread_local Band tBand;

namespace {

typedef double D2 __attribute__((vector_size(16)));

// floor for |v| well inside the int64 range.
inline int64_t Floor64(double v) {
    int64_t t = (int64_t)v;
    return (double)t > v ? t - 1 : t;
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

}  // namespace

inline void Edge::Init(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t row) {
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

namespace {

inline __attribute__((always_inline)) bool MakeFixed(const Plane& p, int rx, int ry, double scale, double limit,
                                                     FixedPlane* out) {
    const double v = p.At(rx, ry) * scale, dx = p.dx * scale, dy = p.dy * scale;
    if (!(std::fabs(v) < limit && std::fabs(dx) < 2147483647.0 && std::fabs(dy) < 2147483647.0)) return false;
    out->r = Floor64(v + 0.5);
    out->dx = Floor64(dx + 0.5);
    out->dy = Floor64(dy + 0.5);
    return true;
}

// Every field a triangle of the state reads usable and the position in
// range, for N vertices.
template <bool Z, bool Tex, bool Shade, bool Fog, int N>
inline bool VerticesOkForT(const br_raster_vertex* const (&v)[N]) {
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

// A vertex's position to the nearest 1/256 pixel, x and y together; the
// offset keeps the value positive (and below 2^31) so that truncation is
// floor. The vertex is checked.
inline void Snap(const br_raster_vertex* v, int64_t* x, int64_t* y) {
    typedef float F2 __attribute__((vector_size(8)));
    typedef int32_t I2 __attribute__((vector_size(8)));
    F2 p;
    std::memcpy(&p, &v->x, sizeof p);
    const I2 s = __builtin_convertvector(__builtin_convertvector(p, D2) * 256.0 + (0.5 + 536870912.0), I2);
    *x = (int64_t)s[0] - 536870912;
    *y = (int64_t)s[1] - 536870912;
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

// Two planes at once, lane by lane the same sums as MakePlane.
struct Planes2 {
    D2 c, dx, dy;
};

inline __attribute__((always_inline)) Planes2 MakePlanes(const Frame& f, D2 a0, D2 a1, D2 a2, Plane* p0, Plane* p1) {
    const D2 d1 = a1 - a0, d2 = a2 - a0;
    Planes2 p;
    p.dx = (d1 * f.e2y - d2 * f.e1y) * f.inv;
    p.dy = (d2 * f.e1x - d1 * f.e2x) * f.inv;
    p.c = a0 + p.dx * f.ox + p.dy * f.oy;
    *p0 = Plane{p.c[0], p.dx[0], p.dy[0]};
    *p1 = Plane{p.c[1], p.dx[1], p.dy[1]};
    return p;
}

// MakeFixed of two planes at once (lane by lane the same sums): false
// unless both fit.
inline __attribute__((always_inline)) bool MakeFixed2(const Planes2& p, int rx, int ry, double scale, double limit,
                                                      FixedPlane* o0, FixedPlane* o1) {
    const D2 v = (p.c + p.dx * (double)rx + p.dy * (double)ry) * scale, dx = p.dx * scale, dy = p.dy * scale;
    const D2 lim = {limit, limit}, big = {2147483647.0, 2147483647.0};
    // |x| below the bound (false for a NaN).
    auto within = [](D2 x, D2 bound) { return (x < bound) & (x > -bound); };
    const auto fit = within(v, lim) & within(dx, big) & within(dy, big);
    if (!(fit[0] & fit[1])) return false;
    const D2 half = {0.5, 0.5}, vr = v + half, dxr = dx + half, dyr = dy + half;
    *o0 = FixedPlane{Floor64(vr[0]), Floor64(dxr[0]), Floor64(dyr[0])};
    *o1 = FixedPlane{Floor64(vr[1]), Floor64(dxr[1]), Floor64(dyr[1])};
    return true;
}

inline D2 Min2(D2 a, D2 b) { return a < b ? a : b; }
inline D2 Max2(D2 a, D2 b) { return a > b ? a : b; }

inline int32_t Step(double d, double scale) {
    double s = d * scale;
    if (!(s > -2147483647.0 && s < 2147483647.0)) return 0;
    return (int32_t)s;
}

// What a triangle's drawing in any band needs of its snapped vertices X,
// Y (in the vertices' order): T, M, B the top, middle and bottom ones.
struct Shape {
    int64_t X[3], Y[3];  // kept for a prepared triangle only
    int T, M, B;
    int64_t area;
    int64_t j0, j1, j2;  // first rows at or below the top, middle and bottom vertex
    int64_t xmin, xmax;  // the leftmost and rightmost vertex
    int64_t ext;         // width and height in pixels, for the drift of the fixed planes
    float zmin, zmax;    // the nearest and farthest depths of the vertices
    bool mid_left;       // the middle vertex lies left of the long edge
};

// First row whose centre is at or below y (or column at or right of x):
// ceil((y - 128) / 256).
inline int64_t FirstRow(int64_t y) { return -((128 - y) >> 8); }

// The rows from j0 to before j2 in the target and this thread's band:
// false when there are none.
inline bool BandClip(const Common& k, int64_t j0, int64_t j2, int64_t* top_out, int64_t* bottom_out) {
    const Band& band = tBand;
    int64_t top = j0 < band.row0 ? band.row0 : j0, bottom = j2 > k.height ? k.height : j2;
    if (bottom > band.row1) bottom = band.row1;
    *top_out = top;
    *bottom_out = bottom;
    return top < bottom;
}

// The shape of a triangle of checked vertices snapped to X, Y; false when
// it has no row and column centres inside the target (nothing is drawn).
// InBand: and none in this thread's band, whose rows it may be drawn in
// are top .. bottom - 1; else the shape keeps X and Y.
template <bool Z, bool InBand>
inline __attribute__((always_inline)) bool MakeShape(const Common& k, const br_raster_vertex* a,
                                                     const br_raster_vertex* b, const br_raster_vertex* c,
                                                     const int64_t (&X)[3], const int64_t (&Y)[3], Shape* out,
                                                     int64_t* top, int64_t* bottom) {
    Shape& sh = *out;
    sh.area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (sh.area == 0) return false;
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
    sh.T = T;
    sh.M = M;
    sh.B = B;
    sh.j0 = FirstRow(Y[T]);
    sh.j1 = FirstRow(Y[M]);
    sh.j2 = FirstRow(Y[B]);
    if constexpr (InBand) {
        if (!BandClip(k, sh.j0, sh.j2, top, bottom)) return false;
    } else if ((sh.j0 > 0 ? sh.j0 : 0) >= (sh.j2 < k.height ? sh.j2 : k.height)) {
        return false;
    }
    int64_t xmin = X[0] < X[1] ? X[0] : X[1], xmax = X[0] < X[1] ? X[1] : X[0];
    xmin = X[2] < xmin ? X[2] : xmin;
    xmax = X[2] > xmax ? X[2] : xmax;
    sh.xmin = xmin;
    sh.xmax = xmax;
    sh.ext = (xmax - xmin + Y[B] - Y[T]) / 256;
    sh.zmin = !Z ? 0.0f : a->z < b->z ? (a->z < c->z ? a->z : c->z) : (b->z < c->z ? b->z : c->z);
    sh.zmax = !Z ? 0.0f : a->z > b->z ? (a->z > c->z ? a->z : c->z) : (b->z > c->z ? b->z : c->z);
    const int64_t cross = (X[M] - X[T]) * (Y[B] - Y[T]) - (X[B] - X[T]) * (Y[M] - Y[T]);
    if (cross == 0) return false;
    sh.mid_left = cross < 0;
    // No column centre from the leftmost vertex to the rightmost: no span.
    const int64_t cfirst = FirstRow(xmin), cend = FirstRow(xmax);
    if ((cfirst > 0 ? cfirst : 0) >= (cend < k.width ? cend : k.width)) return false;
    if constexpr (!InBand) {
        for (int i = 0; i < 3; ++i) {
            sh.X[i] = X[i];
            sh.Y[i] = Y[i];
        }
    }
    return true;
}

// The rows of a shaped triangle in top .. bottom - 1 (rows of the target
// and the band) it may write: past the rows of depth tiles that hide it
// and past the rows with no span; the edges at the new top. False: none.
template <bool Z>
inline __attribute__((always_inline)) bool BandRows(const Common& k, const Shape& sh, const int64_t (&X)[3],
                                                    const int64_t (&Y)[3], int64_t* top_io, int64_t* bottom_io,
                                                    Edge* long_out, Edge* short_out) {
    const int T = sh.T, M = sh.M, B = sh.B;
    const Band& band = tBand;
    int64_t top = *top_io, bottom = *bottom_io;
    if constexpr (Z) {
        br_raster_depth_tiles* tiles = k.tiles && band.tiles ? band.tiles : k.tiles;
        if (tiles && DepthTilesAwake(*tiles)) {
            // Every pixel's depth is at or beyond the nearest vertex's, less
            // the rounding of the planes (under one step).
            const int64_t cfirst = FirstRow(sh.xmin), cend = FirstRow(sh.xmax);
            const int64_t cl = cfirst < 0 ? 0 : cfirst, cr = cend > k.width ? k.width - 1 : cend - 1;
            if (sh.zmin >= 1.0f && sh.ext < 16384) {
                const uint32_t lower = sh.zmin >= 65536.0f ? 65535u : (uint32_t)sh.zmin - 1;
                // Rows of tiles hidden at the top and bottom are not drawn.
                int rt = (int)top, rb = (int)bottom - 1;
                if (DepthHiddenTrim(*tiles, (int)cl, (int)cr, &rt, &rb, lower)) return false;
                top = rt;
                bottom = rb + 1;
            }
        }
    }
    // The edges at the first row with a span.
    Edge& longe = *long_out;
    Edge& shorte = *short_out;
    longe.Init(X[T], Y[T], X[B], Y[B], top);
    if (top < sh.j1)
        shorte.Init(X[T], Y[T], X[M], Y[M], top);
    else
        shorte.Init(X[M], Y[M], X[B], Y[B], top);
    for (;;) {
        const int64_t xl = sh.mid_left ? shorte.q : longe.q, xr = sh.mid_left ? longe.q : shorte.q;
        if ((xl > 0 ? xl : 0) < (xr < k.width ? xr : k.width)) break;
        if (++top == bottom) return false;
        longe.Step();
        if (top == sh.j1)
            shorte.Init(X[M], Y[M], X[B], Y[B], top);
        else
            shorte.Step();
    }
    *top_io = top;
    *bottom_io = bottom;
    return true;
}

// The attribute planes of a shaped triangle with the state's depth,
// texture, shading and fog choices known at compile time, and the rows
// that draw it (the commonest kind's counted or not by Counted); false
// when its texture coordinates are out of range (nothing is drawn).
template <bool Z, bool Tex, bool Shade, bool Fog, bool Counted>
inline __attribute__((always_inline)) bool MakeTri(const Common& k, const br_raster_vertex* a,
                                                   const br_raster_vertex* b, const br_raster_vertex* c,
                                                   const Shape& sh, const int64_t (&X)[3], const int64_t (&Y)[3],
                                                   Tri* out, RowsFn** rows_out) {
    const br_raster_vertex* v[3] = {a, b, c};
    const int64_t area = sh.area, ext = sh.ext, xmin = sh.xmin, xmax = sh.xmax;
    const float zmin = sh.zmin, zmax = sh.zmax;
    Tri& t = *out;
    t.k = &k;
    Frame fr;
    fr.e1x = (X[1] - X[0]) / 256.0;
    fr.e1y = (Y[1] - Y[0]) / 256.0;
    fr.e2x = (X[2] - X[0]) / 256.0;
    fr.e2y = (Y[2] - Y[0]) / 256.0;
    fr.inv = 65536.0 / (double)area;
    fr.ox = 0.5 - X[0] / 256.0;
    fr.oy = 0.5 - Y[0] / 256.0;
    if constexpr (Z) t.z = MakePlane(fr, a->z, b->z, c->z);
    // Red and green together, and blue and fog when there is fog.
    Planes2 rg{}, bf{};
    if constexpr (Shade) {
        const double s = Tex ? 256.0 / 255.0 : 1.0;
        rg = MakePlanes(fr, D2{a->r, a->g} * s, D2{b->r, b->g} * s, D2{c->r, c->g} * s, &t.r, &t.g);
        if constexpr (Fog) {
            const D2 sf = {s, 256.0};
            bf = MakePlanes(fr, D2{a->b, a->fog} * sf, D2{b->b, b->fog} * sf, D2{c->b, c->fog} * sf, &t.b, &t.f);
        } else {
            t.b = MakePlane(fr, a->b * s, b->b * s, c->b * s);
        }
    } else if constexpr (Fog) {
        t.f = MakePlane(fr, a->fog * 256.0, b->fog * 256.0, c->fog * 256.0);
    }
    bool persp = false;
    if constexpr (Tex) {
        // Whole turns of the texture change nothing: move u and v near 0.
        if (!(std::fabs(a->u) < 1e15f && std::fabs(a->v) < 1e15f)) return false;
        const D2 turns = {(double)Floor64(a->u), (double)Floor64(a->v)};
        const D2 uv[3] = {D2{a->u, a->v} - turns, D2{b->u, b->v} - turns, D2{c->u, c->v} - turns};
        const D2 lo = Min2(Min2(uv[0], uv[1]), uv[2]), hi = Max2(Max2(uv[0], uv[1]), uv[2]);
        if (!(lo[0] > -kTexLimit && lo[1] > -kTexLimit && hi[0] < kTexLimit && hi[1] < kTexLimit)) return false;
        if (k.persp && !(a->q == b->q && a->q == c->q && a->q > 0.0f)) {
            // Perspective only where it shows: the mapping differs from the
            // affine one by about (qmax / qmin - 1) / 4 of the texels spanned.
            double qmin = a->q, qmax = a->q;
            for (int i = 1; i < 3; ++i) {
                if (v[i]->q < qmin) qmin = v[i]->q;
                if (v[i]->q > qmax) qmax = v[i]->q;
            }
            double su = (hi[0] - lo[0]) * k.tw;
            double sv = (hi[1] - lo[1]) * k.th;
            double span = su > sv ? su : sv;
            persp = !(qmin > 0.0 && (qmax - qmin) * span < 0.5 * qmin);
        }
        if (persp) {
            t.q = MakePlane(fr, a->q, b->q, c->q);
            MakePlanes(fr, uv[0] * (double)a->q, uv[1] * (double)b->q, uv[2] * (double)c->q, &t.u, &t.v);
        } else {
            MakePlanes(fr, uv[0], uv[1], uv[2], &t.u, &t.v);
            if (k.bilinear) {
                t.u.c -= k.ubias;
                t.v.c -= k.vbias;
            }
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
            ok = ok && MakeFixed2(rg, t.rx, t.ry, 65536.0, 1099511627776.0, &t.fr, &t.fg);
            if constexpr (Fog)
                ok = ok && MakeFixed2(bf, t.rx, t.ry, 65536.0, 1099511627776.0, &t.fb, &t.ff);
            else
                ok = ok && MakeFixed(t.b, t.rx, t.ry, 65536.0, 1099511627776.0, &t.fb);
        } else if constexpr (Fog) {
            ok = ok && MakeFixed(t.f, t.rx, t.ry, 65536.0, 1099511627776.0, &t.ff);
        }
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
        auto inside = [](double v0, double v1, double v2, double lo, double hi) {
            return v0 >= lo && v0 <= hi && v1 >= lo && v1 <= hi && v2 >= lo && v2 <= hi;
        };
        // (The fixed planes drift from the exact ones by at most half a unit
        // per pixel of distance: under half a depth or colour step within
        // 16384 pixels.)
        const bool small = ext < 16384;
        // A span starts at or right of ceil(min x - 1/2) and ends at or left of ceil(max x - 1/2).
        t.inside = xmin >= 0 && xmax <= (int64_t)k.width * 256;
        t.zsafe = small && Z && zmin >= 1.0f && zmax <= 65534.0f;
        const double chi = Tex ? 255.0 : 254.0;  // in 0..255 vertex units (x 256/255 under a texture)
        t.csafe = small && Shade && inside(a->r, b->r, c->r, 1.0, chi) && inside(a->g, b->g, c->g, 1.0, chi) &&
                  inside(a->b, b->b, c->b, 1.0, chi);
    }
    if (!t.fixed) {
        // Steps of the spans whose values come from the planes.
        if constexpr (Z) t.dz = Step(t.z.dx, 32768.0);
        if constexpr (Shade) {
            t.dr = Step(t.r.dx, 65536.0);
            t.dg = Step(t.g.dx, 65536.0);
            t.db = Step(t.b.dx, 65536.0);
        }
        if constexpr (Fog) t.df = Step(t.f.dx, 65536.0);
    }
    RowsFn* rows = nullptr;
    if constexpr (Z && Tex && !Shade && !Fog) {
        if (t.fixed && k.depth_texture[Counted][0]) rows = k.depth_texture[Counted][t.inside ? 1 : 0];
    }
    if (!rows && t.fixed && !persp) {
        // Fog 0 at every vertex: every pixel's fog 0 (the plane is exactly 0).
        const bool clear = Fog && a->fog == 0.0f && b->fog == 0.0f && c->fog == 0.0f;
        rows = clear ? k.effect_rows_clear : k.effect_rows;
    }
    if (!rows) rows = SpanRows(k.index | (persp ? 4 : 0));

    *rows_out = rows;
    return true;
}

// The rows top .. bottom - 1 of a shaped triangle, from the edges at top;
// the pixels written.
inline __attribute__((always_inline)) int DrawRows(const Shape& sh, const int64_t (&X)[3], const int64_t (&Y)[3],
                                                   const Tri& t, RowsFn* rows, int64_t top, int64_t bottom, Edge& longe,
                                                   Edge& shorte) {
    int written = 0;
    for (int part = 0; part < 2; ++part) {
        int64_t ja = part == 0 ? sh.j0 : sh.j1, jb = part == 0 ? sh.j1 : sh.j2;
        if (ja < top) ja = top;
        if (jb > bottom) jb = bottom;
        if (ja >= jb) continue;
        if (ja != top) shorte.Init(X[sh.M], Y[sh.M], X[sh.B], Y[sh.B], ja);
        written += sh.mid_left ? rows(t, shorte, longe, ja, jb) : rows(t, longe, shorte, ja, jb);
    }
    return written;
}

// A triangle of checked vertices snapped to X, Y; the pixels written
// (counted or not by the rows of the commonest kind when Counted is false:
// the caller takes no count). The planes are made only for a triangle with
// a span in the band.
template <bool Z, bool Tex, bool Shade, bool Fog, bool Counted>
inline __attribute__((always_inline)) int DrawSnapped(const Common& k, const br_raster_vertex* a,
                                                      const br_raster_vertex* b, const br_raster_vertex* c,
                                                      const int64_t (&X)[3], const int64_t (&Y)[3]) {
    Shape sh;
    int64_t top, bottom;
    if (!MakeShape<Z, true>(k, a, b, c, X, Y, &sh, &top, &bottom)) return 0;
    Edge longe, shorte;
    if (!BandRows<Z>(k, sh, X, Y, &top, &bottom, &longe, &shorte)) return 0;
    Tri t;
    RowsFn* rows;
    if (!MakeTri<Z, Tex, Shade, Fog, Counted>(k, a, b, c, sh, X, Y, &t, &rows)) return 0;
    return DrawRows(sh, X, Y, t, rows, top, bottom, longe, shorte);
}

// A triangle of vertices as they come.
template <bool Z, bool Tex, bool Shade, bool Fog>
int DrawTriangleT(const Common& k, const br_raster_vertex* a, const br_raster_vertex* b, const br_raster_vertex* c) {
    const br_raster_vertex* const v[3] = {a, b, c};
    if (!VerticesOkForT<Z, Tex, Shade, Fog>(v)) return 0;
    int64_t X[3], Y[3];
    Snap(a, &X[0], &Y[0]);
    Snap(b, &X[1], &Y[1]);
    Snap(c, &X[2], &Y[2]);
    return DrawSnapped<Z, Tex, Shade, Fog, true>(k, a, b, c, X, Y);
}

// A triangle of vertices made ready for the state's kind, uncounted.
template <bool Z, bool Tex, bool Shade, bool Fog>
void DrawReadyT(const Common& k, const br_raster_ready_vertex* a, const br_raster_ready_vertex* b,
                const br_raster_ready_vertex* c) {
    if (!(a->ok & b->ok & c->ok)) return;
    const int64_t X[3] = {a->x, b->x, c->x}, Y[3] = {a->y, b->y, c->y};
    DrawSnapped<Z, Tex, Shade, Fog, false>(k, &a->v, &b->v, &c->v, X, Y);
}

// What a prepared triangle holds.
struct Prepared {
    Shape sh;
    Tri t;
    RowsFn* rows;
    bool ok;
};

static_assert(sizeof(Prepared) <= sizeof(br_raster_prepared), "br_raster_prepared too small");
static_assert(alignof(Prepared) <= alignof(br_raster_prepared), "br_raster_prepared alignment");

// A triangle of ready vertices (taken as they come when made ready for
// another kind) prepared for drawing in bands, uncounted.
template <bool Z, bool Tex, bool Shade, bool Fog>
bool PrepareT(const Common& k, const br_raster_ready_vertex* a, const br_raster_ready_vertex* b,
              const br_raster_ready_vertex* c, Prepared* p) {
    int64_t X[3], Y[3];
    if (a->kind == k.kind && b->kind == k.kind && c->kind == k.kind) {
        if (!(a->ok & b->ok & c->ok)) return false;
        const br_raster_ready_vertex* const r[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            X[i] = r[i]->x;
            Y[i] = r[i]->y;
        }
    } else {
        const br_raster_vertex* const v[3] = {&a->v, &b->v, &c->v};
        if (!VerticesOkForT<Z, Tex, Shade, Fog>(v)) return false;
        for (int i = 0; i < 3; ++i) Snap(v[i], &X[i], &Y[i]);
    }
    return MakeShape<Z, false>(k, &a->v, &b->v, &c->v, X, Y, &p->sh, nullptr, nullptr) &&
           MakeTri<Z, Tex, Shade, Fog, false>(k, &a->v, &b->v, &c->v, p->sh, X, Y, &p->t, &p->rows);
}

template <bool Z, bool Tex, bool Shade, bool Fog>
void ReadyT(br_raster_ready_vertex* r) {
    const br_raster_vertex* const v[1] = {&r->v};
    r->ok = VerticesOkForT<Z, Tex, Shade, Fog>(v);
    int64_t x = 0, y = 0;
    if (r->ok) Snap(&r->v, &x, &y);
    r->x = (int32_t)x;
    r->y = (int32_t)y;
}

typedef int DrawFn(const Common&, const br_raster_vertex*, const br_raster_vertex*, const br_raster_vertex*);
typedef void DrawReadyFn(const Common&, const br_raster_ready_vertex*, const br_raster_ready_vertex*,
                         const br_raster_ready_vertex*);
typedef void ReadyFn(br_raster_ready_vertex*);
typedef bool PrepareFn(const Common&, const br_raster_ready_vertex*, const br_raster_ready_vertex*,
                       const br_raster_ready_vertex*, Prepared*);

// The functions of a state's kind (Common::kind).
struct KindFns {
    DrawFn* draw;
    DrawReadyFn* draw_ready;
    ReadyFn* ready;
    PrepareFn* prepare;
};

template <int I>
constexpr KindFns FnsAt() {
    constexpr bool z = (I & 8) != 0, tex = (I & 4) != 0, shade = (I & 2) != 0, fog = (I & 1) != 0;
    return KindFns{&DrawTriangleT<z, tex, shade, fog>, &DrawReadyT<z, tex, shade, fog>, &ReadyT<z, tex, shade, fog>,
                   &PrepareT<z, tex, shade, fog>};
}

constexpr KindFns kKinds[16] = {
    FnsAt<0>(), FnsAt<1>(), FnsAt<2>(),  FnsAt<3>(),  FnsAt<4>(),  FnsAt<5>(),  FnsAt<6>(),  FnsAt<7>(),
    FnsAt<8>(), FnsAt<9>(), FnsAt<10>(), FnsAt<11>(), FnsAt<12>(), FnsAt<13>(), FnsAt<14>(), FnsAt<15>(),
};

inline int DrawTriangle(const Common& k, const br_raster_vertex* a, const br_raster_vertex* b,
                        const br_raster_vertex* c) {
    return kKinds[k.kind & 15].draw(k, a, b, c);
}

inline const Common* SetUpOf(const br_raster_setup* setup) {
    return std::launder(reinterpret_cast<const Common*>(setup->storage));
}

}  // namespace

}  // namespace raster

using raster::Common;

void BrRasterBandSet(int row0, int row1, br_raster_depth_tiles* tiles) {
    raster::tBand.row0 = row0 < 0 ? 0 : row0;
    raster::tBand.row1 = row1;
    raster::tBand.tiles = tiles;
}

bool BrRasterSetUp(br_raster_setup* setup, const br_raster_target* target, const br_raster_state* state) {
    if (!setup) return false;
    Common* k = new (setup->storage) Common;
    return raster::SetUp(*k, target, state, true);
}

int BrRasterTriangleSetUp(const br_raster_setup* setup, const br_raster_vertex* a, const br_raster_vertex* b,
                          const br_raster_vertex* c) {
    if (!setup || !a || !b || !c) return 0;
    const Common* k = raster::SetUpOf(setup);
    if (!k->ok) return 0;
    return raster::DrawTriangle(*k, a, b, c);
}

void BrRasterReady(const br_raster_setup* setup, br_raster_ready_vertex* vertex) {
    if (!vertex) return;
    vertex->kind = -1;
    vertex->ok = false;
    if (!setup) return;
    const Common* k = raster::SetUpOf(setup);
    if (!k->ok) return;
    vertex->kind = k->kind;
    raster::kKinds[vertex->kind & 15].ready(vertex);
}

void BrRasterTriangleReady(const br_raster_setup* setup, const br_raster_ready_vertex* a,
                           const br_raster_ready_vertex* b, const br_raster_ready_vertex* c) {
    if (!setup || !a || !b || !c) return;
    const Common* k = raster::SetUpOf(setup);
    if (!k->ok) return;
    const int kind = k->kind;
    // Vertices made ready for another kind of state are taken as they come.
    if (a->kind != kind || b->kind != kind || c->kind != kind) {
        raster::DrawTriangle(*k, &a->v, &b->v, &c->v);
        return;
    }
    raster::kKinds[kind & 15].draw_ready(*k, a, b, c);
}

int BrRasterTriangle(const br_raster_target* target, const br_raster_state* s, const br_raster_vertex* a,
                     const br_raster_vertex* b, const br_raster_vertex* c) {
    Common k;
    if (!a || !b || !c || !raster::SetUp(k, target, s, true)) return 0;
    return raster::DrawTriangle(k, a, b, c);
}

bool BrRasterTrianglePrepare(const br_raster_setup* setup, const br_raster_ready_vertex* a,
                             const br_raster_ready_vertex* b, const br_raster_ready_vertex* c,
                             br_raster_prepared* triangle) {
    if (!triangle) return false;
    raster::Prepared* p = new (triangle->storage) raster::Prepared;
    p->ok = false;
    if (!setup || !a || !b || !c) return false;
    const Common* k = raster::SetUpOf(setup);
    if (!k->ok) return false;
    p->ok = raster::kKinds[k->kind & 15].prepare(*k, a, b, c, p);
    return p->ok;
}

void BrRasterPreparedTriangle(const br_raster_prepared* triangle) {
    if (!triangle) return;
    const raster::Prepared* p = std::launder(reinterpret_cast<const raster::Prepared*>(triangle->storage));
    if (!p->ok) return;
    const Common& k = *p->t.k;
    const raster::Shape& sh = p->sh;
    int64_t top, bottom;
    if (!raster::BandClip(k, sh.j0, sh.j2, &top, &bottom)) return;
    raster::Edge longe, shorte;
    const bool rows = k.z ? raster::BandRows<true>(k, sh, sh.X, sh.Y, &top, &bottom, &longe, &shorte)
                          : raster::BandRows<false>(k, sh, sh.X, sh.Y, &top, &bottom, &longe, &shorte);
    if (rows) raster::DrawRows(sh, sh.X, sh.Y, p->t, p->rows, top, bottom, longe, shorte);
}
