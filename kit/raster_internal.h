// What the rasteriser's files share: the per-state constants, a
// triangle's attribute planes, the exact edge walker and the span loops
// the triangle set-up hands rows to.
#ifndef KIT_RASTER_INTERNAL_H
#define KIT_RASTER_INTERNAL_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kit/raster.h"

namespace raster {

const double kCoordLimit = 1048576.0;  // 2^20 pixels
const double kTexLimit = 1048576.0;    // texture coordinates after the offset

// A linear attribute over the screen: value at pixel (i, j) is c + dx i + dy j.
struct Plane {
    double c, dx, dy;
    __attribute__((always_inline)) double At(int i, int j) const { return c + dx * i + dy * j; }
};

// Fraction of a texture (1.0 = once across) as 0.32 fixed point, wrapping.
// The caller keeps |u| well below 2^31.
inline uint32_t Frac(double u) { return (uint32_t)(int64_t)(u * 4294967296.0); }

// Frac of a value that may be anything.
inline uint32_t FracSafe(double u) {
    if (!(u > -kTexLimit && u < kTexLimit)) return 0;
    return Frac(u);
}

struct Tri;
struct Edge;
struct Common;
typedef int RowsFn(const Tri&, Edge&, Edge&, int64_t, int64_t);

// Start values and steps of a span's attributes (fixed point as the pixel
// loops take them; u and v as 0.32 texture fractions).
struct SpanValues {
    int32_t z, dz, r, dr, g, dg, b, db, f, df;
    uint32_t u, du, v, dv;
};

// The n pixels of a span from c, zp (depth, or null) with its values; the
// pixels written.
typedef int SpanFn(const Common&, uint16_t* c, uint16_t* zp, int n, const SpanValues& s);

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
    bool keep;  // depths tested, not written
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
    int kind;                      // triangle kind: 8 depth, 4 texture, 2 shade, 1 fog
    // Rows of the commonest kind (depth, fast-path texture only) with fixed
    // planes: [counted][0] spans clamped to the target's sides, [counted][1]
    // not; [0][...] return 0 instead of the pixels written.
    RowsFn* depth_texture[2][2];
    // The spans of a kind with per-pixel effects (colour, fog, filtering),
    // when a faster loop than the plain one takes it; else null.
    SpanFn* effect_spans;
    // The rows of such a kind for triangles with fixed planes, when a
    // faster loop than the plain one takes them; else null.
    RowsFn* effect_rows;
    // The same for a triangle with no fog at any vertex (its fog nowhere
    // changes a pixel): the rows of the same kind without fog when the
    // state has fog and faster loops take that kind; else effect_rows.
    RowsFn* effect_rows_clear;
    br_raster_depth_tiles* tiles;  // bounds of the depth buffer, or null
    bool ok;                       // the state draws something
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

// Exact edge walker: at row j it holds the first pixel column whose centre
// lies at or right of the edge, ceil((x(j + 0.5) - 0.5)), in 1/256 pixel
// integer arithmetic.
struct Edge {
    int64_t q, r, d, sq, sr;
    // The edge from (x0, y0) to (x1, y1) (1/256 pixel, y1 > y0) at row row.
    void Init(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t row);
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

// Steps of the fixed-point span values: they wrap rather than overflow
// (the step past a span's last pixel may leave the int32 range; that value
// is never used).
inline int32_t Add32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
inline int32_t Mul32(int32_t a, int n) { return (int32_t)((uint32_t)a * (uint32_t)n); }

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
    // (No division for a span wholly past one end, as the unfogged near
    // pixels are.)
    *step = n > 1 && e != a ? (int32_t)((e - a) / (n - 1)) : 0;
}

// u and v of the fast textured path in one register: u (16.16 texels) in
// the high half, v in the low half. v's wrap carries at most 2^-16 texel
// into u.
inline uint64_t PackUV(uint32_t u, uint32_t v) { return ((uint64_t)u << 32) | v; }
inline uint64_t PackStep(uint32_t du, uint32_t dv) { return ((uint64_t)du << 32) + (uint64_t)(int64_t)(int32_t)dv; }

// Triangles found not hidden in a row after which the depth tiles rest, and
// for how many triangles.
const int kDepthTilesRun = 32;
const int kDepthTilesRest = 224;

// Whether every pixel of columns c0 .. c1 and rows r0 .. r1 (inside the
// tiles' buffer) holds a depth at or below lower.
bool DepthHiddenTiles(br_raster_depth_tiles& tiles, int c0, int c1, int r0, int r1, uint32_t lower);
// The same, and when not: *r0 moved down past the rows of tiles at its end
// that are wholly hidden over the columns, *r1 up past those at its end.
bool DepthHiddenTrimTiles(br_raster_depth_tiles& tiles, int c0, int c1, int* r0, int* r1, uint32_t lower);

// Whether the tile (tx, ty) is known to hold a depth beyond lower.
inline bool DepthTileShows(const br_raster_depth_tiles& tiles, int tx, int ty, uint32_t lower) {
    const uint32_t bound = tiles.tiles[(size_t)ty * tiles.columns + tx] - (tiles.generation << 16);
    return bound < 0x10000 && bound > lower;
}

// Counts a triangle the tiles told something of (useful) or nothing.
inline void DepthTilesNote(br_raster_depth_tiles& tiles, bool useful) {
    if (useful) {
        tiles.seen = 0;
    } else if (++tiles.seen == kDepthTilesRun) {
        tiles.seen = 0;
        tiles.rest = kDepthTilesRest;
    }
}

// DepthHiddenTrimTiles, with the rows' ends known to show in the first tile
// read before tried first: the rows trimmed count as found.
inline bool DepthHiddenTrim(br_raster_depth_tiles& tiles, int c0, int c1, int* r0, int* r1, uint32_t lower) {
    if (DepthTileShows(tiles, c0 >> 3, *r0 >> 3, lower) && DepthTileShows(tiles, c0 >> 3, *r1 >> 3, lower)) {
        DepthTilesNote(tiles, false);
        return false;
    }
    const int t0 = *r0, t1 = *r1;
    const bool hidden = DepthHiddenTrimTiles(tiles, c0, c1, r0, r1, lower);
    DepthTilesNote(tiles, hidden || *r0 != t0 || *r1 != t1);
    return hidden;
}

// The rows this thread's triangles are drawn in, and the depth tiles its
// depth-tiled set-ups use instead of their own (null: their own).
struct Band {
    int row0 = 0, row1 = 1 << 30;
    br_raster_depth_tiles* tiles = nullptr;
};
extern thread_local Band tBand;

// Whether the tiles are to be consulted for this triangle.
inline bool DepthTilesAwake(br_raster_depth_tiles& tiles) {
    if (tiles.rest == 0) return true;
    --tiles.rest;
    return false;
}

// Every field finite and the position in range (lines and points).
bool VertexOk(const br_raster_vertex* v);

// The per-state constants; false when the state draws nothing at all.
// allow_texture: false for lines and points.
bool SetUp(Common& k, const br_raster_target* target, const br_raster_state* s, bool allow_texture);

// The row loop for a span kind (Common::index, with 4 for perspective).
RowsFn* SpanRows(int index);

// The rows of the commonest kind (depth, fast-path texture) for a state:
// clip, spans may reach past the target's sides; counted, they return the
// pixels written (else 0). The plain loops, and the SSE2 ones (null where
// they do not take the state's map).
RowsFn* DepthTextureRows(const Common& k, bool clip, bool counted);
RowsFn* DepthTextureRowsSse2(const Common& k, bool clip, bool counted);

// The SSE2 spans for a state with per-pixel effects (null where they do
// not take it).
SpanFn* EffectSpansSse2(const Common& k);
RowsFn* EffectRowsSse2(const Common& k);
// The AVX2 ones (null where they do not take the state, or the machine has
// no AVX2); there are SSE2 spans for every state they take.
SpanFn* EffectSpansAvx2(const Common& k);
RowsFn* EffectRowsAvx2(const Common& k);
// Whether the AVX2 spans are built in and the machine has AVX2.
bool Avx2SpansAvailable();
// The same spans compiled for AVX-512 (null likewise; where these take a
// state, so do the AVX2 ones), and whether the machine has it.
SpanFn* EffectSpansAvx512(const Common& k);
RowsFn* EffectRowsAvx512(const Common& k);
bool Avx512SpansAvailable();

// The span loops set-ups may take: the plain ones only, the SSE2 ones too,
// the AVX2 ones too, the AVX-512 ones too (each where a loop of that
// family takes the state).
enum { kSpans_plain = 0, kSpans_sse2, kSpans_avx2, kSpans_avx512 };
// Set-ups made after it take the loops up to level (the default: the best
// the machine has). Returns whether the machine has that level's loops.
bool UseSpanLevel(int level);
// The level set-ups take now.
int SpanLevel();
// UseSpanLevel of the best loops (on) or the plain ones; whether SSE2
// loops are built in.
bool UseSimdSpans(bool on);

}  // namespace raster

#endif
