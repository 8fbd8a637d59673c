// The spans of the commonest kind (depth-tested, colour-keyed 16-bit
// power-of-two maps) over groups of 8 pixels with SSE2, the x86-64
// baseline: depths compared 8 at a time, groups that all fail skipped,
// colour and depth written through masks. The same pixels as the plain
// loops: the same wrapping fixed-point sums, the texels fetched one by one.
// The last pixels of a span (fewer than 8) take the plain loop: a part
// group would read and write back pixels a neighbouring triangle has just
// written, and that stall costs more than the group saves.
#include "kit/raster_internal.h"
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

}  // namespace

RowsFn* DepthTextureRowsSse2(const Common& k, bool clip, bool counted) {
    return DepthTextureRowsOf<Sse2DepthTextureSpans, false>(k, clip, counted);
}

#else

RowsFn* DepthTextureRowsSse2(const Common&, bool, bool) { return nullptr; }

#endif

}  // namespace raster
