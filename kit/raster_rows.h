// The row loop of the commonest span kind (depth-tested, colour-keyed 16-bit
// maps, no shading or effects, planes in fixed point), shared by the span
// loops that draw its spans: every row invariant in a local and the edge
// stepping done on local copies.
#ifndef KIT_RASTER_ROWS_H
#define KIT_RASTER_ROWS_H

#include "kit/raster_internal.h"

namespace raster {

// The map of a depth-textured span: masks width - 1 and height - 1 of a
// power-of-two map, stride in bytes.
struct DepthTextureMap {
    const uint8_t* tex;
    std::ptrdiff_t stride;
    uint32_t umask, vmask;
};

// Byte offset of the texel at the packed u, v (PackUV of 16.16 texels) in
// a 2^LW x 2^LH map with rows of 2^LW texels, straight from the packed value.
template <int LW, int LH>
inline uint32_t TexelOffset(uint64_t uv) {
    const uint32_t col = (uint32_t)(uv >> 47) & (((1u << LW) - 1) << 1);
    const uint32_t row = ((uint32_t)uv >> (15 - LW)) & (((1u << LH) - 1) << (LW + 1));
    return col + row;
}

// The pixels of one depth-textured span, one at a time: the reference
// the faster span loops give the same pixels as. Counted: the pixels
// written are counted (else 0 is returned).
template <bool Counted>
struct PlainDepthTextureSpansT {
    template <int LW, int LH>
    static int Run(const DepthTextureMap& m, uint16_t* crow, uint16_t* zrow, int x, int n, int, int32_t z, int32_t dz,
                   uint64_t uv, uint64_t duv) {
        uint16_t* const c = crow + x;
        uint16_t* const zp = zrow + x;
        int written = 0;
#pragma GCC unroll 4
        for (int i = 0; i < n; ++i, uv += duv, z = Add32(z, dz)) {
            const uint32_t zi = (uint32_t)z >> 15;
            if (zi >= zp[i]) continue;
            uint16_t out;
            if constexpr (LW != 0 && LH != 0) {
                std::memcpy(&out, m.tex + TexelOffset<LW, LH>(uv), 2);
            } else {
                const uint32_t tx = (uint32_t)(uv >> 48) & m.umask, ty = ((uint32_t)uv >> 16) & m.vmask;
                std::memcpy(&out, m.tex + (std::ptrdiff_t)ty * m.stride + 2 * tx, 2);
            }
            if (out == 0) continue;
            zp[i] = (uint16_t)zi;
            c[i] = out;
            if constexpr (Counted) ++written;
        }
        return written;
    }
};

typedef PlainDepthTextureSpansT<true> PlainDepthTextureSpans;

// The rows ja .. jb - 1 between two edges of a triangle with fixed planes,
// the attributes stepped along the left edge in fixed point: each row's
// span values (kept to their ranges unless the triangle is known to stay
// inside them; fog when the state has it, with Extra) are handed to
// draw(colour, depth or null, n, values, room: the target's pixels from
// the span's first to the row's end), which returns the pixels it wrote.
// Fogged: the fog is walked (when the state has it); not for the spans of
// a triangle without fog.
template <bool Z, bool Tex, bool Shade, bool Extra, bool Fogged = Extra, class Draw>
inline __attribute__((always_inline)) int FixedRows(const Tri& t, Edge& left, Edge& right, int64_t ja, int64_t jb,
                                                    Draw&& draw) {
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
    if constexpr (Extra && Fogged) {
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
            if constexpr (Extra && Fogged) {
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
            written += draw(c, zp, n, s, (int)(width - xl));
        }
        const bool carry = left.Step();
        right.Step();
        if constexpr (Z) wz.Next(carry);
        if constexpr (Shade) {
            wr.Next(carry);
            wg.Next(carry);
            wb.Next(carry);
        }
        if constexpr (Extra && Fogged) {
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

// The rows ja .. jb - 1 between two edges. Spans::Run<LW, LH>(map, colour
// row, depth row, x, n, width, z, dz, uv, duv) draws the n pixels from
// column x of a row (z: depth in 1/32768, uv: PackUV of 16.16 texels, both
// with their steps) and returns the number written. LW, LH > 0: the map is
// 2^LW x 2^LH texels with rows of 2^LW texels (constant masks and stride).
template <int LW, int LH, bool Clip, class Spans>
int DepthTextureRowsWith(const Tri& t, Edge& left_edge, Edge& right_edge, int64_t ja, int64_t jb) {
    const Common& k = *t.k;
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
    const int ushr = LW ? 16 - LW : k.ushift - 16, vshr = LH ? 16 - LH : k.vshift - 16;
    const uint64_t duv = PackStep(udx >> ushr, vdx >> vshr);
    const DepthTextureMap map = {k.tex_pixels, k.tstride, k.tw - 1, k.th - 1};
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
            written +=
                Spans::template Run<LW, LH>(map, reinterpret_cast<uint16_t*>(crow), reinterpret_cast<uint16_t*>(zrow),
                                            (int)xl, n, (int)width, z, dz, uv, duv);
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

// The rows for a state's map, with constants for the usual map sizes (64
// to 256 texels a side, rows not padded); other maps take the rows with
// the map's own masks and stride when Any, else none. Clip: spans may reach
// past the target's sides.
template <bool Clip, class Spans, bool Any>
RowsFn* DepthTextureRowsFor(const Common& k) {
    if ((std::ptrdiff_t)k.tw * 2 == k.tstride) {
        switch ((k.tw << 16) | k.th) {
        case (64u << 16) | 64: return &DepthTextureRowsWith<6, 6, Clip, Spans>;
        case (64u << 16) | 128: return &DepthTextureRowsWith<6, 7, Clip, Spans>;
        case (64u << 16) | 256: return &DepthTextureRowsWith<6, 8, Clip, Spans>;
        case (128u << 16) | 64: return &DepthTextureRowsWith<7, 6, Clip, Spans>;
        case (128u << 16) | 128: return &DepthTextureRowsWith<7, 7, Clip, Spans>;
        case (128u << 16) | 256: return &DepthTextureRowsWith<7, 8, Clip, Spans>;
        case (256u << 16) | 64: return &DepthTextureRowsWith<8, 6, Clip, Spans>;
        case (256u << 16) | 128: return &DepthTextureRowsWith<8, 7, Clip, Spans>;
        case (256u << 16) | 256: return &DepthTextureRowsWith<8, 8, Clip, Spans>;
        default: break;
        }
    }
    if constexpr (Any)
        return &DepthTextureRowsWith<0, 0, Clip, Spans>;
    else
        return nullptr;
}

// The same for a clip and a counted chosen at run time, Spans<Counted>
// drawing the spans.
template <template <bool> class Spans, bool Any>
RowsFn* DepthTextureRowsOf(const Common& k, bool clip, bool counted) {
    if (counted)
        return clip ? DepthTextureRowsFor<true, Spans<true>, Any>(k) : DepthTextureRowsFor<false, Spans<true>, Any>(k);
    return clip ? DepthTextureRowsFor<true, Spans<false>, Any>(k) : DepthTextureRowsFor<false, Spans<false>, Any>(k);
}

}  // namespace raster

#endif
