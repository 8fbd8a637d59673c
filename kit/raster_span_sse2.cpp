// The spans of the commonest kinds over groups of 8 pixels with SSE2, the
// x86-64 baseline: depths compared 8 at a time, groups that all fail
// skipped, colour and depth written through masks. Two families: the plain
// depth-textured spans (colour-keyed 16-bit power-of-two maps), and the
// textured spans with per-pixel effects (interpolated colour, fog, bilinear
// filtering, with or without depth). The same pixels as the plain loops:
// the same wrapping fixed-point sums and the same integer sums per
// channel, the texels fetched one by one. The last pixels of a
// depth-textured span (fewer than 8) take the plain loop: a part group
// would read and write back pixels a neighbouring triangle has just
// written, and that stall costs more than the group saves. Those of a span
// with effects are a part group whose pixels alone are read and written.
#include "kit/raster_internal.h"
#include "kit/raster_pixel.h"
#include "kit/raster_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {

#if defined(__SSE2__)

namespace {

// The lanes set in a mask of 16-bit lanes.
inline int Count(__m128i m) {
    const __m128i sums = _mm_sad_epu8(_mm_and_si128(m, _mm_set1_epi16(1)), _mm_setzero_si128());
    return _mm_cvtsi128_si32(_mm_add_epi32(sums, _mm_unpackhi_epi64(sums, sums)));
}

// The low 16 bits of each 32-bit lane of a and b, as 8 lanes.
inline __m128i Low16(__m128i a, __m128i b) {
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16), _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
}

// Byte offsets (as TexelOffset) of the texels at two packed positions, in
// the low halves of the 64-bit lanes.
template <int LW, int LH>
inline __m128i Offsets(__m128i uv) {
    const __m128i cmask = _mm_set1_epi64x((long long)(((1u << LW) - 1) << 1));
    const __m128i rmask = _mm_set1_epi64x((long long)(((1u << LH) - 1) << (LW + 1)));
    return _mm_add_epi64(_mm_and_si128(_mm_srli_epi64(uv, 47), cmask),
                         _mm_and_si128(_mm_srli_epi64(uv, 15 - LW), rmask));
}

inline uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// The texels at the offsets of lanes 0 and 1 of off into lanes L, L + 1.
template <int L>
inline __m128i Fetch2(__m128i texels, const uint8_t* tex, __m128i off) {
    texels = _mm_insert_epi16(texels, Load16(tex + (uint32_t)_mm_cvtsi128_si64(off)), L);
    return _mm_insert_epi16(texels, Load16(tex + (uint32_t)_mm_cvtsi128_si64(_mm_unpackhi_epi64(off, off))), L + 1);
}

// A run of 8 pixels: depths in 1/32768 (lanes 0-3, 4-7) and packed texture
// positions (lanes 0-1, 2-3, 4-5, 6-7), with their steps over 8 pixels.
struct Group {
    __m128i z0, z1, uv0, uv1, uv2, uv3;

    void Start(int32_t z, int32_t dz, uint64_t uv, uint64_t duv) {
        z0 = _mm_setr_epi32(z, Add32(z, dz), Add32(z, Mul32(dz, 2)), Add32(z, Mul32(dz, 3)));
        z1 = _mm_add_epi32(z0, _mm_set1_epi32(Mul32(dz, 4)));
        const __m128i duv2 = _mm_set1_epi64x((long long)(duv * 2));
        uv0 = _mm_set_epi64x((long long)(uv + duv), (long long)uv);
        uv1 = _mm_add_epi64(uv0, duv2);
        uv2 = _mm_add_epi64(uv1, duv2);
        uv3 = _mm_add_epi64(uv2, duv2);
    }
    void Next(__m128i dz8, __m128i duv8) {
        z0 = _mm_add_epi32(z0, dz8);
        z1 = _mm_add_epi32(z1, dz8);
        uv0 = _mm_add_epi64(uv0, duv8);
        uv1 = _mm_add_epi64(uv1, duv8);
        uv2 = _mm_add_epi64(uv2, duv8);
        uv3 = _mm_add_epi64(uv3, duv8);
    }

    // Draws the group at c, zp; the pixels written when Counted (else 0).
    template <int LW, int LH, bool Counted>
    inline __attribute__((always_inline)) int Draw(const uint8_t* tex, uint16_t* c, uint16_t* zp) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i zi0 = _mm_srli_epi32(z0, 15), zi1 = _mm_srli_epi32(z1, 15);
        const __m128i old_z = _mm_loadu_si128(reinterpret_cast<const __m128i*>(zp));
        const __m128i pass = _mm_packs_epi32(_mm_cmpgt_epi32(_mm_unpacklo_epi16(old_z, zero), zi0),
                                             _mm_cmpgt_epi32(_mm_unpackhi_epi16(old_z, zero), zi1));
        if (_mm_movemask_epi8(pass) == 0) return 0;
        __m128i texels = zero;
        texels = Fetch2<0>(texels, tex, Offsets<LW, LH>(uv0));
        texels = Fetch2<2>(texels, tex, Offsets<LW, LH>(uv1));
        texels = Fetch2<4>(texels, tex, Offsets<LW, LH>(uv2));
        texels = Fetch2<6>(texels, tex, Offsets<LW, LH>(uv3));
        const __m128i m = _mm_andnot_si128(_mm_cmpeq_epi16(texels, zero), pass);  // texel 0: colour key
        const int bits = _mm_movemask_epi8(m);
        if (bits == 0) return 0;
        const __m128i new_z = Low16(zi0, zi1);
        if (bits == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(zp), new_z);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(c), texels);
            return Counted ? 8 : 0;
        }
        const __m128i old_c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(zp),
                         _mm_or_si128(_mm_and_si128(m, new_z), _mm_andnot_si128(m, old_z)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(c),
                         _mm_or_si128(_mm_and_si128(m, texels), _mm_andnot_si128(m, old_c)));
        return Counted ? Count(m) : 0;
    }
};

template <bool Counted>
struct Sse2DepthTextureSpans {
    // Groups of 8 from column x, the last pixels (fewer than 8) one by one:
    // only the span's own pixels are read or written.
    template <int LW, int LH>
    static inline __attribute__((always_inline)) int Run(const DepthTextureMap& map, uint16_t* crow, uint16_t* zrow,
                                                         int x, int n, int width, int32_t z, int32_t dz, uint64_t uv,
                                                         uint64_t duv) {
        static_assert(LW > 0 && LH > 0, "constant maps only");
        if (n < 8)
            return PlainDepthTextureSpansT<Counted>::template Run<LW, LH>(map, crow, zrow, x, n, width, z, dz, uv, duv);
        int written = 0;
        Group g;
        g.Start(z, dz, uv, duv);
        const __m128i dz8 = _mm_set1_epi32(Mul32(dz, 8)), duv8 = _mm_set1_epi64x((long long)(duv * 8));
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            written += g.template Draw<LW, LH, Counted>(map.tex, crow + x + i, zrow + x + i);
            g.Next(dz8, duv8);
            z = Add32(z, Mul32(dz, 8));
            uv += duv * 8;
        }
        if (i < n)
            written += PlainDepthTextureSpansT<Counted>::template Run<LW, LH>(map, crow, zrow, x + i, n - i, width, z,
                                                                              dz, uv, duv);
        return written;
    }
};

// ------------------------------------------------- spans with effects

// 8 values of 32 bits: pixels 0-3 and 4-7 of a group.
struct Lanes8 {
    __m128i lo, hi;
    void Next(__m128i d8) {
        lo = _mm_add_epi32(lo, d8);
        hi = _mm_add_epi32(hi, d8);
    }
    // The integer parts (value >> 16, arithmetic) as 8 lanes of 16 bits;
    // the values are known to lie in 0 .. 256.
    __m128i High16() const { return _mm_packs_epi32(_mm_srai_epi32(lo, 16), _mm_srai_epi32(hi, 16)); }
};

// The channels of 8 pixels, 16-bit lanes.
struct Channels {
    __m128i r, g, b;
};

// Where the colour of a span with effects comes from.
enum { kSource_texel = 0, kSource_filtered, kSource_flat, kSource_colour };

// The constants of a span with effects.
struct EffectConsts {
    __m128i ucount, vcount;    // 32 - log2 width, 32 - log2 height: the texel column and row
    __m128i fucount, fvcount;  // 24 - log2 width, 24 - log2 height: the 8-bit fractions
    __m128i rowcount;          // log2 width + 1: bytes to a texel row
    __m128i umask, vmask;      // width - 1, height - 1 (32-bit lanes)
    __m128i rshift;            // red's shift in the target's pixels
    __m128i gmask, five_bits;  // green and red / blue channel masks (16-bit lanes)
    __m128i fog_r, fog_g, fog_b;
    __m128i gcount;         // bits dropped from interpolated green: 16 + 2 (565) or 16 + 3 (555)
    Channels flat;          // the flat colour's channels
    bool blend;             // blended with the target by opacity / 256
    __m128i opacity, rest;  // opacity, 256 - opacity (16-bit lanes)
};

inline __m128i Count32(int v) { return _mm_cvtsi32_si128(v); }

inline uint16_t TexelAt(const uint8_t* tex, uint32_t offset) { return Load16(tex + offset); }

// The 8 texels at byte offsets lo (pixels 0-3) and hi (4-7).
inline __m128i Gather(const uint8_t* tex, __m128i lo, __m128i hi) {
    alignas(16) uint32_t o[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(o), lo);
    _mm_store_si128(reinterpret_cast<__m128i*>(o + 4), hi);
    return _mm_setr_epi16((short)TexelAt(tex, o[0]), (short)TexelAt(tex, o[1]), (short)TexelAt(tex, o[2]),
                          (short)TexelAt(tex, o[3]), (short)TexelAt(tex, o[4]), (short)TexelAt(tex, o[5]),
                          (short)TexelAt(tex, o[6]), (short)TexelAt(tex, o[7]));
}

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The 8 texels at byte offsets lo (pixels 0-3) and hi (4-7) into first,
// and the texels after them in their rows into second.
inline void GatherPairs(const uint8_t* tex, __m128i lo, __m128i hi, __m128i* first, __m128i* second) {
    alignas(16) uint32_t o[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(o), lo);
    _mm_store_si128(reinterpret_cast<__m128i*>(o + 4), hi);
    const __m128i a = _mm_setr_epi32((int)Load32(tex + o[0]), (int)Load32(tex + o[1]), (int)Load32(tex + o[2]),
                                     (int)Load32(tex + o[3]));
    const __m128i b = _mm_setr_epi32((int)Load32(tex + o[4]), (int)Load32(tex + o[5]), (int)Load32(tex + o[6]),
                                     (int)Load32(tex + o[7]));
    *first = Low16(a, b);
    *second = _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16));
}

inline __m128i Offset(const EffectConsts& q, __m128i x, __m128i y) {
    return _mm_add_epi32(_mm_sll_epi32(y, q.rowcount), _mm_slli_epi32(x, 1));
}

inline __m128i Select(__m128i m, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
}

inline Channels Split(const EffectConsts& q, __m128i p) {
    return Channels{_mm_and_si128(_mm_srl_epi16(p, q.rshift), q.five_bits),
                    _mm_and_si128(_mm_srli_epi16(p, 5), q.gmask), _mm_and_si128(p, q.five_bits)};
}

// One channel of the bilinear sums: a00 .. a11 the channel of the four
// texels, wx0 / wx1 and wy0 / wy1 the weights across and down; the sum of
// the products, rounded, in 16-bit lanes.
inline __m128i Filter(__m128i a00, __m128i a10, __m128i a01, __m128i a11, __m128i wx0, __m128i wx1, __m128i wy_lo,
                      __m128i wy_hi) {
    const __m128i top = _mm_add_epi16(_mm_mullo_epi16(a00, wx0), _mm_mullo_epi16(a10, wx1));
    const __m128i bottom = _mm_add_epi16(_mm_mullo_epi16(a01, wx0), _mm_mullo_epi16(a11, wx1));
    const __m128i half = _mm_set1_epi32(32768);
    const __m128i lo = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(top, bottom), wy_lo), half), 16);
    const __m128i hi = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(top, bottom), wy_hi), half), 16);
    return _mm_packs_epi32(lo, hi);
}

// The n (fewer than 8) pixels from p in lanes 0 .. n - 1, the others 0:
// read in pieces of 4, 2 and 1 pixels, the span's pixels only, straight
// from the row (a copy through memory read back whole before its pieces
// are written stalls for many cycles).
inline __attribute__((always_inline)) __m128i LoadFew(const uint16_t* p, int n) {
    uint64_t four = 0, rest = 0;
    if (n & 4) {
        std::memcpy(&four, p, 8);
        p += 4;
    }
    int shift = 0;
    if (n & 2) {
        uint32_t two;
        std::memcpy(&two, p, 4);
        rest = two;
        shift = 32;
        p += 2;
    }
    if (n & 1) rest |= (uint64_t)*p << shift;
    return (n & 4) ? _mm_set_epi64x((long long)rest, (long long)four) : _mm_set_epi64x(0, (long long)rest);
}

// Lanes 0 .. n - 1 (n fewer than 8) of x to p, in the same pieces.
inline __attribute__((always_inline)) void StoreFew(uint16_t* p, __m128i x, int n) {
    uint64_t low = (uint64_t)_mm_cvtsi128_si64(x);
    if (n & 4) {
        std::memcpy(p, &low, 8);
        low = (uint64_t)_mm_cvtsi128_si64(_mm_unpackhi_epi64(x, x));
        p += 4;
    }
    if (n & 2) {
        const uint32_t two = (uint32_t)low;
        std::memcpy(p, &two, 4);
        low >>= 32;
        p += 2;
    }
    if (n & 1) *p = (uint16_t)low;
}

// The 8 pixels of a group at p, or its first n when Few.
template <bool Few>
inline __attribute__((always_inline)) __m128i LoadGroup(const uint16_t* p, int n) {
    if constexpr (Few) return LoadFew(p, n);
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

template <bool Few>
inline __attribute__((always_inline)) void StoreGroup(uint16_t* p, __m128i x, int n) {
    if constexpr (Few)
        StoreFew(p, x, n);
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x);
}

// Whether a span's value from a, stepped by d over n pixels, stays in
// 0 .. 256 in its integer part (the sums of 16-bit lanes are then exact).
inline bool InUnitRange(int32_t a, int32_t d, int n) {
    const int64_t e = (int64_t)a + (int64_t)d * (n - 1), hi = 257 * 65536LL - 1;
    return a >= 0 && a <= hi && e >= 0 && e <= hi;
}

// A step along spans made into the lanes' offsets: 0, d, 2d, 3d, and the
// steps over 4 and 8 pixels; kept from span to span while the step stays.
struct LaneSteps {
    int32_t d = 0;
    __m128i offsets = _mm_setzero_si128(), four = _mm_setzero_si128(), eight = _mm_setzero_si128();
    inline __attribute__((always_inline)) void Take(int32_t step) {
        if (step == d) return;
        d = step;
        offsets = _mm_setr_epi32(0, step, Mul32(step, 2), Mul32(step, 3));
        four = _mm_set1_epi32(Mul32(step, 4));
        eight = _mm_set1_epi32(Mul32(step, 8));
    }
    // The values of pixels at .. at + 7 from a (at pixel 0).
    inline __attribute__((always_inline)) Lanes8 From(int32_t a, int at) const {
        Lanes8 l;
        l.lo = _mm_add_epi32(_mm_set1_epi32(Add32(a, Mul32(d, at))), offsets);
        l.hi = _mm_add_epi32(l.lo, four);
        return l;
    }
};

struct EffectSteps {
    LaneSteps z, u, v, r, g, b, f;
};

inline EffectConsts MakeEffectConsts(const Common& k) {
    EffectConsts q;
    const int lw = 32 - k.ushift, lh = 32 - k.vshift;
    q.ucount = Count32(32 - lw);
    q.vcount = Count32(32 - lh);
    q.fucount = Count32(24 - lw);
    q.fvcount = Count32(24 - lh);
    q.rowcount = Count32(lw + 1);
    q.umask = _mm_set1_epi32((int)(k.tw - 1));
    q.vmask = _mm_set1_epi32((int)(k.th - 1));
    q.rshift = Count32(k.rshift);
    q.gmask = _mm_set1_epi16((short)k.gmask);
    q.five_bits = _mm_set1_epi16(31);
    q.fog_r = _mm_set1_epi16((short)k.fog_r);
    q.fog_g = _mm_set1_epi16((short)k.fog_g);
    q.fog_b = _mm_set1_epi16((short)k.fog_b);
    q.gcount = Count32(16 + k.gdrop);
    q.blend = k.blend;
    q.opacity = _mm_set1_epi16((short)k.opacity);
    q.rest = _mm_set1_epi16((short)(256 - k.opacity));
    q.flat = Channels{_mm_set1_epi16((short)((k.flat >> k.rshift) & 31)),
                      _mm_set1_epi16((short)((k.flat >> 5) & k.gmask)), _mm_set1_epi16((short)(k.flat & 31))};
    return q;
}

// The walked values of a span with effects, 8 pixels at a time. Only the
// depths move with every group: the other values start at the first group
// that passes the depth test and catch up with the later ones (the same
// wrapping sums).
template <bool Shade, bool Fog>
struct EffectGroup {
    Lanes8 z, u, v, r, g, b, f;
    EffectSteps& st;
    const SpanValues& s;
    int at = -1;  // the pixel the values other than the depths are at (-1: not started)

    EffectGroup(EffectSteps& steps, const SpanValues& values) : st(steps), s(values) {
        u = v = r = g = b = f = Lanes8{_mm_setzero_si128(), _mm_setzero_si128()};
        st.z.Take(s.dz);
        z = st.z.From(s.z, 0);
    }
    void Next() { z.Next(st.z.eight); }

    // The values other than the depths at pixel i.
    inline __attribute__((always_inline)) void CatchUp(int i) {
        if (at == i) return;
        if (at < 0) {
            st.u.Take((int32_t)s.du);
            st.v.Take((int32_t)s.dv);
            u = st.u.From((int32_t)s.u, i);
            v = st.v.From((int32_t)s.v, i);
            if constexpr (Shade) {
                st.r.Take(s.dr);
                st.g.Take(s.dg);
                st.b.Take(s.db);
                r = st.r.From(s.r, i);
                g = st.g.From(s.g, i);
                b = st.b.From(s.b, i);
            }
            if constexpr (Fog) {
                st.f.Take(s.df);
                f = st.f.From(s.f, i);
            }
        } else if (i - at == 8) {
            u.Next(st.u.eight);
            v.Next(st.v.eight);
            if constexpr (Shade) {
                r.Next(st.r.eight);
                g.Next(st.g.eight);
                b.Next(st.b.eight);
            }
            if constexpr (Fog) f.Next(st.f.eight);
        } else {
            const int n = i - at;
            u.Next(_mm_set1_epi32(Mul32((int32_t)s.du, n)));
            v.Next(_mm_set1_epi32(Mul32((int32_t)s.dv, n)));
            if constexpr (Shade) {
                r.Next(_mm_set1_epi32(Mul32(s.dr, n)));
                g.Next(_mm_set1_epi32(Mul32(s.dg, n)));
                b.Next(_mm_set1_epi32(Mul32(s.db, n)));
            }
            if constexpr (Fog) f.Next(_mm_set1_epi32(Mul32(s.df, n)));
        }
        at = i;
    }

    // Draws the 8 pixels from pixel i of the span at c, zp whose lanes are
    // set in live (Few: only the first n, those of live); the pixels
    // written.
    template <bool Z, int Source, bool Few>
    inline __attribute__((always_inline)) int Draw(const Common& k, const EffectConsts& q, int i, uint16_t* c,
                                                   uint16_t* zp, __m128i live, int n) {
        const __m128i zero = _mm_setzero_si128();
        __m128i pass = live, zi0 = zero, zi1 = zero, old_z = zero;
        if constexpr (Z) {
            old_z = LoadGroup<Few>(zp, n);
            // Forced to the front: no test, depth 0 written.
            if (!k.front) {
                zi0 = _mm_srli_epi32(z.lo, 15);
                zi1 = _mm_srli_epi32(z.hi, 15);
                pass = _mm_and_si128(pass, _mm_packs_epi32(_mm_cmpgt_epi32(_mm_unpacklo_epi16(old_z, zero), zi0),
                                                           _mm_cmpgt_epi32(_mm_unpackhi_epi16(old_z, zero), zi1)));
                if (_mm_movemask_epi8(pass) == 0) return 0;
            }
        }
        CatchUp(i);
        Channels px;
        __m128i m = pass;
        if constexpr (Source == kSource_flat) {
            px = q.flat;
        } else if constexpr (Source == kSource_colour) {
            px.r = _mm_packs_epi32(_mm_srli_epi32(r.lo, 19), _mm_srli_epi32(r.hi, 19));
            px.g = _mm_packs_epi32(_mm_srl_epi32(g.lo, q.gcount), _mm_srl_epi32(g.hi, q.gcount));
            px.b = _mm_packs_epi32(_mm_srli_epi32(b.lo, 19), _mm_srli_epi32(b.hi, 19));
        } else {
            const __m128i x0l = _mm_srl_epi32(u.lo, q.ucount), x0h = _mm_srl_epi32(u.hi, q.ucount);
            const __m128i y0l = _mm_srl_epi32(v.lo, q.vcount), y0h = _mm_srl_epi32(v.hi, q.vcount);
            __m128i nearest;
            if constexpr (Source == kSource_filtered) {
                const __m128i one = _mm_set1_epi32(1), byte = _mm_set1_epi32(255);
                const __m128i x1l = _mm_and_si128(_mm_add_epi32(x0l, one), q.umask),
                              x1h = _mm_and_si128(_mm_add_epi32(x0h, one), q.umask);
                const __m128i y1l = _mm_and_si128(_mm_add_epi32(y0l, one), q.vmask),
                              y1h = _mm_and_si128(_mm_add_epi32(y0h, one), q.vmask);
                const __m128i fx = _mm_packs_epi32(_mm_and_si128(_mm_srl_epi32(u.lo, q.fucount), byte),
                                                   _mm_and_si128(_mm_srl_epi32(u.hi, q.fucount), byte));
                const __m128i fy = _mm_packs_epi32(_mm_and_si128(_mm_srl_epi32(v.lo, q.fvcount), byte),
                                                   _mm_and_si128(_mm_srl_epi32(v.hi, q.fvcount), byte));
                __m128i p00, p10, p01, p11;
                const __m128i o0l = Offset(q, x0l, y0l), o0h = Offset(q, x0h, y0h);
                const __m128i o1l = Offset(q, x0l, y1l), o1h = Offset(q, x0h, y1h);
                if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi32(x0l, q.umask), _mm_cmpeq_epi32(x0h, q.umask))) ==
                    0) {
                    // No texel in the last column: each texel and its right-hand
                    // neighbour are read as one pair from the row.
                    GatherPairs(k.tex_pixels, o0l, o0h, &p00, &p10);
                    GatherPairs(k.tex_pixels, o1l, o1h, &p01, &p11);
                } else {
                    p00 = Gather(k.tex_pixels, o0l, o0h);
                    p10 = Gather(k.tex_pixels, Offset(q, x1l, y0l), Offset(q, x1h, y0h));
                    p01 = Gather(k.tex_pixels, o1l, o1h);
                    p11 = Gather(k.tex_pixels, Offset(q, x1l, y1l), Offset(q, x1h, y1h));
                }
                const __m128i half = _mm_set1_epi16(127);
                const __m128i right = _mm_cmpgt_epi16(fx, half), down = _mm_cmpgt_epi16(fy, half);
                nearest = Select(down, Select(right, p11, p01), Select(right, p10, p00));
                // Keyed texels take the nearest one's colour.
                p00 = Select(_mm_cmpeq_epi16(p00, zero), nearest, p00);
                p10 = Select(_mm_cmpeq_epi16(p10, zero), nearest, p10);
                p01 = Select(_mm_cmpeq_epi16(p01, zero), nearest, p01);
                p11 = Select(_mm_cmpeq_epi16(p11, zero), nearest, p11);
                const Channels c00 = Split(q, p00), c10 = Split(q, p10), c01 = Split(q, p01), c11 = Split(q, p11);
                const __m128i full = _mm_set1_epi16(256);
                const __m128i wx0 = _mm_sub_epi16(full, fx), wy0 = _mm_sub_epi16(full, fy);
                const __m128i wy_lo = _mm_unpacklo_epi16(wy0, fy), wy_hi = _mm_unpackhi_epi16(wy0, fy);
                px.r = Filter(c00.r, c10.r, c01.r, c11.r, wx0, fx, wy_lo, wy_hi);
                px.g = Filter(c00.g, c10.g, c01.g, c11.g, wx0, fx, wy_lo, wy_hi);
                px.b = Filter(c00.b, c10.b, c01.b, c11.b, wx0, fx, wy_lo, wy_hi);
            } else {
                nearest = Gather(k.tex_pixels, Offset(q, x0l, y0l), Offset(q, x0h, y0h));
                px = Split(q, nearest);
            }
            m = _mm_andnot_si128(_mm_cmpeq_epi16(nearest, zero), pass);  // texel 0: colour key
        }
        const int bits = _mm_movemask_epi8(m);
        if (bits == 0) return 0;
        if constexpr (Shade && Source <= kSource_filtered) {
            px.r = _mm_srli_epi16(_mm_mullo_epi16(px.r, r.High16()), 8);
            px.g = _mm_srli_epi16(_mm_mullo_epi16(px.g, g.High16()), 8);
            px.b = _mm_srli_epi16(_mm_mullo_epi16(px.b, b.High16()), 8);
        }
        if constexpr (Fog) {
            const __m128i F = f.High16();
            px.r = _mm_add_epi16(px.r, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(q.fog_r, px.r), F), 8));
            px.g = _mm_add_epi16(px.g, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(q.fog_g, px.g), F), 8));
            px.b = _mm_add_epi16(px.b, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(q.fog_b, px.b), F), 8));
        }
        __m128i old_c = zero;
        if (q.blend || bits != 0xFFFF) old_c = LoadGroup<Few>(c, n);
        if (q.blend) {
            const Channels d = Split(q, old_c);
            px.r = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(px.r, q.opacity), _mm_mullo_epi16(d.r, q.rest)), 8);
            px.g = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(px.g, q.opacity), _mm_mullo_epi16(d.g, q.rest)), 8);
            px.b = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(px.b, q.opacity), _mm_mullo_epi16(d.b, q.rest)), 8);
        }
        const __m128i out = _mm_or_si128(_mm_or_si128(_mm_sll_epi16(px.r, q.rshift), _mm_slli_epi16(px.g, 5)), px.b);
        const bool write_z = Z && !k.keep;
        if (bits == 0xFFFF) {
            if (write_z) StoreGroup<Few>(zp, Low16(zi0, zi1), n);
            StoreGroup<Few>(c, out, n);
            return 8;
        }
        if (write_z) StoreGroup<Few>(zp, Select(m, Low16(zi0, zi1), old_z), n);
        StoreGroup<Few>(c, Select(m, out, old_c), n);
        return Count(m);
    }
};

// The spans of a state with effects: with depth (Z), interpolated colour
// (Shade: modulating the texels, or the colour itself), fog, blending as
// the state says, the colour from the Source (texels of colour-keyed 16-bit
// power-of-two maps with unpadded rows, filtered or not; or no map). The
// last pixels (fewer than 8) are drawn as a group of which only they are
// read and written. Checked: the values may leave the range the 16-bit
// lanes hold (else the caller keeps them to it).
template <bool Z, bool Shade, bool Fog, int Source, bool Checked>
inline __attribute__((always_inline)) int EffectSpansWith(const Common& k, const EffectConsts& q, EffectSteps& st,
                                                          uint16_t* c, uint16_t* zp, int n, const SpanValues& s) {
    bool groups = true;
    if constexpr (Shade && Checked)
        groups = InUnitRange(s.r, s.dr, n) && InUnitRange(s.g, s.dg, n) && InUnitRange(s.b, s.db, n);
    if constexpr (Fog && Checked) groups = groups && InUnitRange(s.f, s.df, n);
    if (!groups) {
        // Values beyond what the 16-bit lanes hold: the plain pixels.
        const Hot h = HotOf(k);
        int32_t z = s.z, r = s.r, g = s.g, b = s.b, f = s.f;
        uint32_t u = s.u, v = s.v;
        int written = 0;
        for (int i = 0; i < n; ++i) {
            written += Pixel<Z, Source <= kSource_filtered, Shade, true>(k, h, c + i, Z ? zp + i : nullptr, z, u, v, r,
                                                                         g, b, f);
            z = Add32(z, s.dz);
            u += s.du;
            v += s.dv;
            r = Add32(r, s.dr);
            g = Add32(g, s.dg);
            b = Add32(b, s.db);
            f = Add32(f, s.df);
        }
        return written;
    }
    EffectGroup<Shade, Fog> grp(st, s);
    const __m128i all = _mm_set1_epi16(-1);
    int i = 0, written = 0;
    for (; i + 8 <= n; i += 8) {
        written += grp.template Draw<Z, Source, false>(k, q, i, c + i, Z ? zp + i : nullptr, all, 8);
        grp.Next();
    }
    if (i < n) {
        // The last pixels; lanes past the span are dead.
        const int left = n - i;
        const __m128i live = _mm_cmpgt_epi16(_mm_set1_epi16((short)left), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
        written += grp.template Draw<Z, Source, true>(k, q, i, c + i, Z ? zp + i : nullptr, live, left);
    }
    return written;
}

// A span with effects on its own.
template <bool Z, bool Shade, bool Fog, int Source>
int EffectSpans(const Common& k, uint16_t* c, uint16_t* zp, int n, const SpanValues& s) {
    const EffectConsts q = MakeEffectConsts(k);
    EffectSteps st;
    return EffectSpansWith<Z, Shade, Fog, Source, true>(k, q, st, c, zp, n, s);
}

// The rows of a triangle with fixed planes with effects: the constants
// made once for all its spans.
// The row walk keeps every value to its range (clamped to it, or of a
// triangle known to lie inside it): the spans need not check them.
template <bool Z, bool Shade, bool Fog, int Source>
int EffectRows(const Tri& t, Edge& left_edge, Edge& right_edge, int64_t ja, int64_t jb) {
    const Common& k = *t.k;
    const EffectConsts q = MakeEffectConsts(k);
    EffectSteps st;
    Edge left = left_edge, right = right_edge;
    const int written = FixedRows<Z, Source <= kSource_filtered, Shade, true>(
        t, left, right, ja, jb, [&](uint16_t* c, uint16_t* zp, int n, const SpanValues& s, int) {
            return EffectSpansWith<Z, Shade, Fog, Source, false>(k, q, st, c, zp, n, s);
        });
    left_edge = left;
    right_edge = right;
    return written;
}

// Index: 16 depth, 8 shade, 4 fog, the source.
template <int I>
constexpr bool EffectKind() {
    // Without a map the colour is interpolated exactly when shaded.
    constexpr int source = I & 3;
    return !(source >= kSource_flat && (source == kSource_colour) != ((I & 8) != 0));
}

template <int I>
constexpr SpanFn* EffectSpansAt() {
    if constexpr (EffectKind<I>())
        return &EffectSpans<(I & 16) != 0, (I & 8) != 0, (I & 4) != 0, I & 3>;
    else
        return nullptr;
}

template <int I>
constexpr RowsFn* EffectRowsAt() {
    if constexpr (EffectKind<I>())
        return &EffectRows<(I & 16) != 0, (I & 8) != 0, (I & 4) != 0, I & 3>;
    else
        return nullptr;
}

struct EffectFns {
    SpanFn* spans;
    RowsFn* rows;
};

template <int I>
constexpr EffectFns EffectFnsAt() {
    return EffectFns{EffectSpansAt<I>(), EffectRowsAt<I>()};
}

constexpr EffectFns kEffectFns[32] = {
    EffectFnsAt<0>(),  EffectFnsAt<1>(),  EffectFnsAt<2>(),  EffectFnsAt<3>(),  EffectFnsAt<4>(),  EffectFnsAt<5>(),
    EffectFnsAt<6>(),  EffectFnsAt<7>(),  EffectFnsAt<8>(),  EffectFnsAt<9>(),  EffectFnsAt<10>(), EffectFnsAt<11>(),
    EffectFnsAt<12>(), EffectFnsAt<13>(), EffectFnsAt<14>(), EffectFnsAt<15>(), EffectFnsAt<16>(), EffectFnsAt<17>(),
    EffectFnsAt<18>(), EffectFnsAt<19>(), EffectFnsAt<20>(), EffectFnsAt<21>(), EffectFnsAt<22>(), EffectFnsAt<23>(),
    EffectFnsAt<24>(), EffectFnsAt<25>(), EffectFnsAt<26>(), EffectFnsAt<27>(), EffectFnsAt<28>(), EffectFnsAt<29>(),
    EffectFnsAt<30>(), EffectFnsAt<31>(),
};

// The functions of a state with effects (null where they do not take it).
const EffectFns* EffectFnsOf(const Common& k) {
    // Maps colour-keyed, of 16-bit texels, a power of two up to 65536
    // texels a side, rows not padded.
    int source = k.shade ? kSource_colour : kSource_flat;
    if (k.tex) {
        const bool pot = k.ushift >= 16 && k.vshift >= 16 && k.ushift <= 32 && k.vshift <= 32;
        if (k.tkind != kBr_texels_16 || !k.key || !pot || k.tstride != (int)(2 * k.tw)) return nullptr;
        source = k.bilinear ? kSource_filtered : kSource_texel;
    }
    const EffectFns* fns = &kEffectFns[(k.z ? 16 : 0) | (k.shade ? 8 : 0) | (k.fog ? 4 : 0) | source];
    return fns->spans ? fns : nullptr;
}

}  // namespace

RowsFn* DepthTextureRowsSse2(const Common& k, bool clip, bool counted) {
    return DepthTextureRowsOf<Sse2DepthTextureSpans, false>(k, clip, counted);
}

SpanFn* EffectSpansSse2(const Common& k) {
    const EffectFns* fns = EffectFnsOf(k);
    return fns ? fns->spans : nullptr;
}

RowsFn* EffectRowsSse2(const Common& k) {
    const EffectFns* fns = EffectFnsOf(k);
    return fns ? fns->rows : nullptr;
}

#else

RowsFn* DepthTextureRowsSse2(const Common&, bool, bool) { return nullptr; }
SpanFn* EffectSpansSse2(const Common&) { return nullptr; }
RowsFn* EffectRowsSse2(const Common&) { return nullptr; }

#endif

}  // namespace raster
