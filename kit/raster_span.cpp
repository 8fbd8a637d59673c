// The plain span loops: the pixels of the rows between two edges, with
// fixed-point stepping along spans and one perspective division per 16
// pixels (none when a triangle's 1/w varies too little for the mapping to
// differ by a visible fraction of a texel).
#include "kit/raster_internal.h"
#include "kit/raster_pixel.h"
#include "kit/raster_rows.h"

namespace raster {

namespace {

const int kPerspectiveBlock = 16;

// Start value and step of an attribute along a span of n pixels from (x, y),
// both kept inside [lo, hi] over the whole span, in fixed point of scale.
// step is the plane's own step in that fixed point.
inline void Linear(const Plane& p, int32_t step, int x, int y, int n, double lo, double hi, double scale,
                   int32_t* start, int32_t* out_step) {
    double a = p.At(x, y);
    double e = a + p.dx * (n - 1);
    // The attribute is linear, so when both end pixels are in range every pixel between them is
    // too, and the plane's own step can be used.
    if (a >= lo && a <= hi && e >= lo && e <= hi) {
        *start = (int32_t)(a * scale);
        *out_step = step;
        return;
    }
    // Otherwise the ends are clamped (NaN goes to lo) and the step is respread between them. With
    // limits of about 0 and 255, a ramp from -50 to 250 over 11 pixels steps by 25 instead of 30.
    // A single pixel gets step 0, which avoids dividing by n - 1.
    if (!(a >= lo)) a = lo;
    if (a > hi) a = hi;
    if (!(e >= lo)) e = lo;
    if (e > hi) e = hi;
    *start = (int32_t)(a * scale);
    *out_step = n > 1 ? (int32_t)((e - a) * scale / (n - 1)) : 0;
}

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
        // Both coordinates travel in one 64-bit word, u's texel number from bit 48 and v's from
        // bit 16, so a single addition steps them.
        uint64_t uv = PackUV(s.u >> h.ushr, s.v >> h.vshr);
        const uint64_t duv = PackStep(s.du >> h.ushr, s.dv >> h.vshr);
        for (int i = 0; i < n; ++i, uv += duv) {
            uint32_t zi = 0;
            if constexpr (Z) {
                zi = (uint32_t)z >> 15;
                z = Add32(z, dz);
            }
            // Depth and colour are stepped before the tests below, because a rejected pixel leaves
            // through continue and must still advance them. The shading further down subtracts the
            // step again to get this pixel's colour.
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
            // Texel 0 is the colour key. Leaving before both writes keeps the old depth as well,
            // so a transparent pixel does not hide what is drawn behind it later.
            if (out == 0) continue;
            if constexpr (Shade)
                out = ModulateHot(h, out, (uint32_t)(r - dr) >> 16, (uint32_t)(g - dg) >> 16, (uint32_t)(b - db) >> 16);
            if constexpr (Z) zp[i] = (uint16_t)zi;
            c[i] = out;
            ++written;
        }
    } else {
        if constexpr (Extra) {
            // A span function chosen for the state draws the whole span and returns its own count;
            // without one the loop below goes pixel by pixel.
            if (k.effect_spans) return k.effect_spans(k, c, zp, n, s);
        }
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
        // The lower limit is two fixed-point units, not 0. A depth that stepped below 0 would turn
        // into a huge number in the unsigned shift by 15 and fail the depth test.
        Linear(t.z, t.dz, x, y, n, 2.0 / 32768.0, 65535.0, 32768.0, &s.z, &s.dz);
    }
    if constexpr (Shade) {
        // Over a texture the colour is a multiplier, and 256 leaves the texel unchanged after the
        // shift by 8. Untextured it is the colour itself, where 256 would give 32 and spill out of
        // a five-bit field; 255 gives 31.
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
            // Zero, negative and NaN values are all raised to a tiny positive one, so the division
            // below stays finite.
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
            // A block ends on the first pixel of the next block, or on the span's last pixel, so
            // nothing is sampled past the span. For n = 40 the samples are at 0, 16, 32 and 39.
            // For n = 17 the last block is one pixel with e == i, which needs no new sample.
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
            // Pixels steps its own copy of s, so the values are moved on by the block's length
            // here. The texture coordinates restart from the end sample instead, which saves a
            // second division per block.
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

// The rows ja .. jb - 1 between two edges of a triangle with fixed planes.
template <bool Z, bool Tex, bool Shade, bool Extra>
int RowsFixed(const Tri& t, const Hot& h, Edge& left, Edge& right, int64_t ja, int64_t jb) {
    const Common& k = *t.k;
    return FixedRows<Z, Tex, Shade, Extra>(t, left, right, ja, jb,
                                           [&](uint16_t* c, uint16_t* zp, int n, const SpanValues& s, int) {
                                               return Pixels<Z, Tex, Shade, Extra>(k, h, c, zp, n, s);
                                           });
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
            // Only columns are clipped, so the caller must pass rows inside the target. Span
            // evaluates the planes at the clipped x and needs no correction for the pixels
            // skipped.
            if (xl < 0) xl = 0;
            if (xr > width) xr = width;
            if (xl < xr) written += Span<Z, Tex, Persp, Shade, Extra>(t, h, (int)xl, (int)j, (int)(xr - xl));
            // The edges step on empty rows too, or every later row would be displaced.
            left.Step();
            right.Step();
        }
    }
    // Handing the stepped edges back lets a later call carry on from row jb.
    left_edge = left;
    right_edge = right;
    return written;
}

template <int I>
constexpr RowsFn* RowsAt() {
    // The index bits are 16 for depth, 8 texture, 4 perspective, 2 shading and 1 extras, so 27 is
    // everything but perspective. Perspective counts only with texture: 4 to 7 select the same
    // loops as 0 to 3, and 20 to 23 the same as 16 to 19.
    return &Rows < (I & 16) != 0, (I & 8) != 0, (I & 4) != 0 && (I & 8) != 0, (I & 2) != 0, (I & 1) != 0 > ;
}

constexpr RowsFn* const kRows[32] = {
    RowsAt<0>(),  RowsAt<1>(),  RowsAt<2>(),  RowsAt<3>(),  RowsAt<4>(),  RowsAt<5>(),  RowsAt<6>(),  RowsAt<7>(),
    RowsAt<8>(),  RowsAt<9>(),  RowsAt<10>(), RowsAt<11>(), RowsAt<12>(), RowsAt<13>(), RowsAt<14>(), RowsAt<15>(),
    RowsAt<16>(), RowsAt<17>(), RowsAt<18>(), RowsAt<19>(), RowsAt<20>(), RowsAt<21>(), RowsAt<22>(), RowsAt<23>(),
    RowsAt<24>(), RowsAt<25>(), RowsAt<26>(), RowsAt<27>(), RowsAt<28>(), RowsAt<29>(), RowsAt<30>(), RowsAt<31>(),
};

}  // namespace

RowsFn* SpanRows(int index) { return kRows[index & 31]; }

RowsFn* DepthTextureRows(const Common& k, bool clip, bool counted) {
    // With Any true this returns a row loop for every map, falling back to the map's own masks and
    // stride when its size has no constant version.
    return DepthTextureRowsOf<PlainDepthTextureSpansT, true>(k, clip, counted);
}

}  // namespace raster
