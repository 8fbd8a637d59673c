// The spans with per-pixel effects over groups of 16 pixels in 256-bit
// registers, for the machines that have AVX2 (and again for those with
// AVX-512's 32 registers and its instructions on 256 bits). The same
// pixels as the plain loop and the SSE2 spans: the same wrapping
// fixed-point sums and the same integer sums per channel. Texels are read
// with gathers; the four texels of a filtered pixel in two gathers of
// neighbouring pairs where no pixel reads the map's last column, or by
// loads where a group's pixels read one row of the map.
//
// Included by each file that compiles these spans, inside namespace raster
// and its region of an instruction set (#pragma GCC target), after
// <immintrin.h> and the rasteriser's headers: only these functions, which
// have internal linkage, are compiled for that set, so no function another
// file may call (an inline one of a shared header included) is ever built
// with its instructions: the shared ones, such as the row walk, keep their
// baseline code wherever they are not inlined into these. WideFns is
// called only on a machine that has the set.
#ifndef KIT_RASTER_SPAN_WIDE_H
#define KIT_RASTER_SPAN_WIDE_H

namespace {

// Wrapping sums and products of 32-bit values (as the plain loop steps).
inline int32_t Plus(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
inline int32_t Times(int32_t a, int n) { return (int32_t)((uint32_t)a * (uint32_t)n); }

// The lanes set in a mask of 16-bit lanes.
inline int Lanes(__m256i m) { return __builtin_popcount((uint32_t)_mm256_movemask_epi8(m)) >> 1; }

// The low 16 bits of each 32-bit lane of lo and hi, as 16 lanes in pixel
// order (see Lanes16).
inline __m256i Low16(__m256i lo, __m256i hi) { return _mm256_blend_epi16(lo, _mm256_slli_epi32(hi, 16), 0xAA); }

// The high 16 bits of each 32-bit lane of lo and hi, in pixel order.
inline __m256i High16(__m256i lo, __m256i hi) { return _mm256_blend_epi16(_mm256_srli_epi32(lo, 16), hi, 0xAA); }

inline __m256i Select(__m256i m, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, m); }

inline __m128i Count(int v) { return _mm_cvtsi32_si128(v); }

// 16 values of 32 bits: lo holds the even pixels of a group, hi the odd
// ones, so that the halves of lane j of lo and hi are the 16-bit lanes 2j
// and 2j + 1 (one blend, no packing).
struct Lanes16 {
    __m256i lo, hi;
    void Next(__m256i d16) {
        lo = _mm256_add_epi32(lo, d16);
        hi = _mm256_add_epi32(hi, d16);
    }
    // The integer parts (value >> 16, arithmetic) as 16 lanes of 16 bits;
    // the values are known to lie in 0 .. 256.
    __m256i High16() const { return raster::High16(lo, hi); }
};

// The channels of 16 pixels, 16-bit lanes.
struct Channels {
    __m256i r, g, b;
};

enum { kSource_texel = 0, kSource_flat, kSource_colour, kSource_filtered };

// Whether the colour comes from the map.
constexpr bool Mapped(int source) { return source == kSource_texel || source == kSource_filtered; }

// The constants of a span.
struct Consts {
    __m128i ucount, vcount;    // 32 - log2 width, 32 - log2 height: the texel column and row
    __m128i fucount, fvcount;  // 24 - log2 width, 24 - log2 height: the 8-bit fractions
    __m128i rowcount;          // log2 width + 1: bytes to a texel row
    __m256i umask, vmask;      // width - 1, height - 1 (32-bit lanes)
    __m128i rshift;            // red's shift in the target's pixels
    __m128i gcount;            // bits dropped from interpolated green: 16 + 2 (565) or 16 + 3 (555)
    __m128i gcount16;          // the same less 16
    __m256i gmask, five_bits;
    __m256i fog_r, fog_g, fog_b;
    __m256i last, last_texel;  // the byte offset of the map's last texel, and that texel
    Channels flat;
    bool blend;
    bool front;             // no depth test, depth 0 written
    __m256i opacity, rest;  // opacity, 256 - opacity
    const int* tex;         // the map, as gathers address it
    // The same for the row loads: log2 width and height, width, height, bytes.
    int lw, lh;
    uint32_t tw, th;
    std::ptrdiff_t bytes;
};

inline Channels Split(const Consts& q, __m256i p) {
    return Channels{_mm256_and_si256(_mm256_srl_epi16(p, q.rshift), q.five_bits),
                    _mm256_and_si256(_mm256_srli_epi16(p, 5), q.gmask), _mm256_and_si256(p, q.five_bits)};
}

// The texels at 8 byte offsets, in the low halves of 32-bit lanes. The map's
// last texel is not gathered: the 32 bits read would pass the map's end.
inline __m256i Gather(const Consts& q, __m256i offsets) {
    const __m256i inside = _mm256_xor_si256(_mm256_cmpeq_epi32(offsets, q.last), _mm256_set1_epi32(-1));
    return _mm256_mask_i32gather_epi32(q.last_texel, q.tex, offsets, inside, 1);
}

// The 32 bits at 8 byte offsets: a texel and the one after it in its row
// (neither in the map's last column, so both inside the map).
inline __m256i GatherPair(const Consts& q, __m256i offsets) { return _mm256_i32gather_epi32(q.tex, offsets, 1); }

// The pairs of GatherPair at columns first + d (d: 0 .. 15, in 32-bit
// lanes) of the texels from the byte at row, read as two loads of 16
// texels from there and one texel on.
inline __m256i RowPairs(const uint8_t* row, __m256i d) {
    const __m256i even = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
    const __m256i odd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 2));
    const __m256i at = _mm256_srli_epi32(d, 1);
    return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(even, at)),
                                                _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(odd, at)),
                                                _mm256_castsi256_ps(_mm256_slli_epi32(d, 31))));
}

inline __m256i Offset(const Consts& q, __m256i x, __m256i y) {
    return _mm256_add_epi32(_mm256_sll_epi32(y, q.rowcount), _mm256_slli_epi32(x, 1));
}

// One channel of the bilinear sums (as the SSE2 spans make them): a00 ..
// a11 the channel of the four texels, wx0 / wx1 and wy_lo / wy_hi the
// weights across and down; the sum of the products, rounded.
inline __m256i Filter(__m256i a00, __m256i a10, __m256i a01, __m256i a11, __m256i wx0, __m256i wx1, __m256i wy_lo,
                      __m256i wy_hi) {
    const __m256i top = _mm256_add_epi16(_mm256_mullo_epi16(a00, wx0), _mm256_mullo_epi16(a10, wx1));
    const __m256i bottom = _mm256_add_epi16(_mm256_mullo_epi16(a01, wx0), _mm256_mullo_epi16(a11, wx1));
    const __m256i half = _mm256_set1_epi32(32768);
    const __m256i lo =
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(top, bottom), wy_lo), half), 16);
    const __m256i hi =
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(top, bottom), wy_hi), half), 16);
    return _mm256_packs_epi32(lo, hi);
}

inline bool InUnitRange(int32_t a, int32_t d, int n) {
    const int64_t e = (int64_t)a + (int64_t)d * (n - 1), hi = 257 * 65536LL - 1;
    return a >= 0 && a <= hi && e >= 0 && e <= hi;
}

// The n (fewer than 8) pixels from p in lanes 0 .. n - 1, the others 0:
// read in pieces of 4, 2 and 1 pixels, the span's pixels only.
inline __m128i LoadPart(const uint16_t* p, int n) {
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
inline void StorePart(uint16_t* p, __m128i x, int n) {
    uint64_t low = (uint64_t)_mm_cvtsi128_si64(x);
    if (n & 4) {
        std::memcpy(p, &low, 8);
        low = (uint64_t)_mm_extract_epi64(x, 1);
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

// The n (fewer than 16) pixels from p in lanes 0 .. n - 1, the others 0.
// (Read straight from the row: a copy through memory would be read back
// as a whole before its pieces are written, a stall of many cycles.)
inline __attribute__((always_inline)) __m256i LoadFew(const uint16_t* p, int n) {
    if (n < 8) return _mm256_castsi128_si256(LoadPart(p, n));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                   LoadPart(p + 8, n - 8), 1);
}

inline __attribute__((always_inline)) void StoreFew(uint16_t* p, __m256i x, int n) {
    if (n < 8) return StorePart(p, _mm256_castsi256_si128(x), n);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(x));
    StorePart(p + 8, _mm256_extracti128_si256(x, 1), n - 8);
}

// The 16 pixels of a group at p, or its first n when Few.
template <bool Few>
inline __attribute__((always_inline)) __m256i LoadGroup(const uint16_t* p, int n) {
    if constexpr (Few) return LoadFew(p, n);
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

template <bool Few>
inline __attribute__((always_inline)) void StoreGroup(uint16_t* p, __m256i x, int n) {
    if constexpr (Few)
        StoreFew(p, x, n);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x);
}

// A step along spans made into the lanes' offsets (in the order of
// Lanes16) and the step over 16 pixels; kept from span to span while the
// step stays.
struct LaneSteps {
    int32_t d;
    __m256i lo, hi, sixteen;
    // (Defined here, not implicitly: an implicit constructor would not be
    // compiled for AVX2.)
    inline __attribute__((always_inline)) LaneSteps() : d(0) { lo = hi = sixteen = _mm256_setzero_si256(); }
    void Take(int32_t step) {
        if (step == d) return;
        d = step;
        const __m256i vd = _mm256_set1_epi32(step);
        lo = _mm256_mullo_epi32(vd, _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14));
        hi = _mm256_mullo_epi32(vd, _mm256_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15));
        sixteen = _mm256_set1_epi32(Times(step, 16));
    }
    // The values of pixels at .. at + 15 from a (at pixel 0).
    Lanes16 From(int32_t a, int at) const {
        const __m256i va = _mm256_set1_epi32(Plus(a, Times(d, at)));
        return Lanes16{_mm256_add_epi32(va, lo), _mm256_add_epi32(va, hi)};
    }
};

struct Steps {
    LaneSteps z, u, v, r, g, b, f;
    inline __attribute__((always_inline)) Steps() {}
};

inline __attribute__((always_inline)) Consts MakeConsts(const Common& k, bool texel, bool fog) {
    Consts q;
    const int lw = 32 - k.ushift, lh = 32 - k.vshift;
    if (texel) {
        q.ucount = Count(32 - lw);
        q.vcount = Count(32 - lh);
        q.fucount = Count(24 - lw);
        q.fvcount = Count(24 - lh);
        q.rowcount = Count(lw + 1);
        q.umask = _mm256_set1_epi32((int)(k.tw - 1));
        q.vmask = _mm256_set1_epi32((int)(k.th - 1));
        q.last = _mm256_set1_epi32((int)(2 * (k.tw * k.th - 1)));
        uint16_t last;
        std::memcpy(&last, k.tex_pixels + 2 * (k.tw * k.th - 1), 2);
        q.last_texel = _mm256_set1_epi32(last);
        q.tex = reinterpret_cast<const int*>(k.tex_pixels);
        q.lw = lw;
        q.lh = lh;
        q.tw = k.tw;
        q.th = k.th;
        q.bytes = 2 * (std::ptrdiff_t)k.tw * k.th;
    }
    q.rshift = Count(k.rshift);
    q.gcount = Count(16 + k.gdrop);
    q.gcount16 = Count(k.gdrop);
    q.gmask = _mm256_set1_epi16((short)k.gmask);
    q.five_bits = _mm256_set1_epi16(31);
    if (fog) {
        q.fog_r = _mm256_set1_epi16((short)k.fog_r);
        q.fog_g = _mm256_set1_epi16((short)k.fog_g);
        q.fog_b = _mm256_set1_epi16((short)k.fog_b);
    }
    q.blend = k.blend;
    q.front = k.front;
    q.opacity = _mm256_set1_epi16((short)k.opacity);
    q.rest = _mm256_set1_epi16((short)(256 - k.opacity));
    q.flat = Channels{_mm256_set1_epi16((short)((k.flat >> k.rshift) & 31)),
                      _mm256_set1_epi16((short)((k.flat >> 5) & k.gmask)), _mm256_set1_epi16((short)(k.flat & 31))};
    return q;
}

// The walked values of a span, 16 pixels at a time. Only the depths move
// with every group: the other values start at the first group that passes
// the depth test and catch up with the later ones (the same wrapping
// sums). Grey: the span's green and blue are its red (the same start and
// step), taken from red's lanes.
template <bool Shade, bool Fog, bool Grey = false>
struct Group {
    Lanes16 z, u, v, r, g, b, f;
    Steps& st;
    const SpanValues& s;
    int at = -1;  // the pixel the values other than the depths are at (-1: not started)

    Group(Steps& steps, const SpanValues& values) : st(steps), s(values) {
        const __m256i zero = _mm256_setzero_si256();
        u = v = r = g = b = f = Lanes16{zero, zero};
        st.z.Take(s.dz);
        z = st.z.From(s.z, 0);
    }
    void Next() { z.Next(st.z.sixteen); }

    // Whether the 16 pixels from pixel i (values caught up) read the map's
    // texel pairs along one row: every pixel's row the same, its columns
    // from *first to at most 15 on, none in the last column, and the 17
    // texels from the first of each of the two rows read inside the map.
    // *row0, *row1: the byte offsets of those texels.
    inline __attribute__((always_inline)) bool OneRow(const Consts& q, int i, uint32_t* first, std::ptrdiff_t* row0,
                                                      std::ptrdiff_t* row1) const {
        const int64_t du = (int32_t)s.du, dv = (int32_t)s.dv;
        // Pixel i's values, and pixel i + 15's unless they wrap on the way
        // (then the values do not move one way).
        const int64_t u0 = (uint32_t)(s.u + (uint32_t)i * s.du), v0 = (uint32_t)(s.v + (uint32_t)i * s.dv);
        const int64_t u15 = u0 + 15 * du, v15 = v0 + 15 * dv;
        if (((u15 | v15) >> 32) != 0) return false;
        const uint32_t y = (uint32_t)((uint64_t)v0 >> (32 - q.lh));
        if (y != (uint32_t)((uint64_t)v15 >> (32 - q.lh))) return false;
        const uint32_t xa = (uint32_t)((uint64_t)u0 >> (32 - q.lw)), xb = (uint32_t)((uint64_t)u15 >> (32 - q.lw));
        const uint32_t x0 = xa < xb ? xa : xb, x15 = xa < xb ? xb : xa;
        if (x15 - x0 > 15 || x15 + 1 >= q.tw) return false;
        const std::ptrdiff_t r0 = ((std::ptrdiff_t)y * q.tw + x0) * 2,
                             r1 = ((std::ptrdiff_t)((y + 1) & (q.th - 1)) * q.tw + x0) * 2;
        if (r0 + 34 > q.bytes || r1 + 34 > q.bytes) return false;
        *first = x0;
        *row0 = r0;
        *row1 = r1;
        return true;
    }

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
                r = st.r.From(s.r, i);
                if constexpr (!Grey) {
                    st.g.Take(s.dg);
                    st.b.Take(s.db);
                    g = st.g.From(s.g, i);
                    b = st.b.From(s.b, i);
                }
            }
            if constexpr (Fog) {
                st.f.Take(s.df);
                f = st.f.From(s.f, i);
            }
        } else if (i - at == 16) {
            u.Next(st.u.sixteen);
            v.Next(st.v.sixteen);
            if constexpr (Shade) {
                r.Next(st.r.sixteen);
                if constexpr (!Grey) {
                    g.Next(st.g.sixteen);
                    b.Next(st.b.sixteen);
                }
            }
            if constexpr (Fog) f.Next(st.f.sixteen);
        } else {
            const int n = i - at;
            u.Next(_mm256_set1_epi32(Times((int32_t)s.du, n)));
            v.Next(_mm256_set1_epi32(Times((int32_t)s.dv, n)));
            if constexpr (Shade) {
                r.Next(_mm256_set1_epi32(Times(s.dr, n)));
                if constexpr (!Grey) {
                    g.Next(_mm256_set1_epi32(Times(s.dg, n)));
                    b.Next(_mm256_set1_epi32(Times(s.db, n)));
                }
            }
            if constexpr (Fog) f.Next(_mm256_set1_epi32(Times(s.df, n)));
        }
        at = i;
    }

    // Draws the 16 pixels from pixel i of the span at c, zp whose lanes are
    // set in live (Few: only the first n, those of live); the pixels
    // written.
    template <bool Z, bool Keep, int Source, bool Few>
    inline __attribute__((always_inline)) int Draw(const Consts& q, int i, uint16_t* c, uint16_t* zp, __m256i live,
                                                   int n) {
        const __m256i zero = _mm256_setzero_si256();
        __m256i pass = live, zi = zero, old_z = zero;
        if constexpr (Z) {
            old_z = LoadGroup<Few>(zp, n);
            // Forced to the front: no test, depth 0 written.
            if (!q.front) {
                // The depths z >> 15 (below 65536: the values are kept to
                // their range) in 16-bit lanes: the odd pixels' from bits
                // 15 .. 30 of their lanes, shifted up by one.
                zi = _mm256_blend_epi16(_mm256_srli_epi32(z.lo, 15), _mm256_slli_epi32(z.hi, 1), 0xAA);
                // zi < old, unsigned.
                pass = _mm256_andnot_si256(_mm256_cmpeq_epi16(_mm256_max_epu16(zi, old_z), zi), pass);
                if (_mm256_testz_si256(pass, pass)) return 0;
            }
        }
        CatchUp(i);
        Channels px;
        __m256i m = pass;
        if constexpr (Source == kSource_flat) {
            px = q.flat;
        } else if constexpr (Source == kSource_colour) {
            // (value >> 19 of an odd pixel: the high half of value >> 3.)
            px.r = _mm256_blend_epi16(_mm256_srli_epi32(r.lo, 19), _mm256_srli_epi32(r.hi, 3), 0xAA);
            const Lanes16& gl = Grey ? r : g;
            px.g = _mm256_blend_epi16(_mm256_srl_epi32(gl.lo, q.gcount), _mm256_srl_epi32(gl.hi, q.gcount16), 0xAA);
            px.b = Grey ? px.r : _mm256_blend_epi16(_mm256_srli_epi32(b.lo, 19), _mm256_srli_epi32(b.hi, 3), 0xAA);
        } else if constexpr (Source == kSource_texel) {
            const __m256i ol = _mm256_add_epi32(_mm256_sll_epi32(_mm256_srl_epi32(v.lo, q.vcount), q.rowcount),
                                                _mm256_slli_epi32(_mm256_srl_epi32(u.lo, q.ucount), 1));
            const __m256i oh = _mm256_add_epi32(_mm256_sll_epi32(_mm256_srl_epi32(v.hi, q.vcount), q.rowcount),
                                                _mm256_slli_epi32(_mm256_srl_epi32(u.hi, q.ucount), 1));
            const __m256i texels = Low16(Gather(q, ol), Gather(q, oh));
            px = Split(q, texels);
            m = _mm256_andnot_si256(_mm256_cmpeq_epi16(texels, zero), pass);  // texel 0: colour key
            if (_mm256_testz_si256(m, m)) return 0;
        } else {
            const __m256i x0l = _mm256_srl_epi32(u.lo, q.ucount), x0h = _mm256_srl_epi32(u.hi, q.ucount);
            const __m256i y0l = _mm256_srl_epi32(v.lo, q.vcount), y0h = _mm256_srl_epi32(v.hi, q.vcount);
            const __m256i one = _mm256_set1_epi32(1), byte = _mm256_set1_epi16(255);
            const __m256i y1l = _mm256_and_si256(_mm256_add_epi32(y0l, one), q.vmask),
                          y1h = _mm256_and_si256(_mm256_add_epi32(y0h, one), q.vmask);
            const __m256i o0l = Offset(q, x0l, y0l), o0h = Offset(q, x0h, y0h);
            const __m256i o1l = Offset(q, x0l, y1l), o1h = Offset(q, x0h, y1h);
            __m256i p00, p10, p01, p11;
            const __m256i last_column =
                _mm256_or_si256(_mm256_cmpeq_epi32(x0l, q.umask), _mm256_cmpeq_epi32(x0h, q.umask));
            uint32_t first;
            std::ptrdiff_t row0, row1;
            if (OneRow(q, i, &first, &row0, &row1)) {
                // The pairs from the two rows' texels by loads, not gathers.
                const uint8_t* const tex = reinterpret_cast<const uint8_t*>(q.tex);
                const __m256i base = _mm256_set1_epi32((int)first);
                const __m256i dl = _mm256_sub_epi32(x0l, base), dh = _mm256_sub_epi32(x0h, base);
                const __m256i a0 = RowPairs(tex + row0, dl), b0 = RowPairs(tex + row0, dh);
                const __m256i a1 = RowPairs(tex + row1, dl), b1 = RowPairs(tex + row1, dh);
                p00 = Low16(a0, b0);
                p10 = High16(a0, b0);
                p01 = Low16(a1, b1);
                p11 = High16(a1, b1);
            } else if (_mm256_testz_si256(last_column, last_column)) {
                // Each texel and its right-hand neighbour as one pair from the row.
                const __m256i a0 = GatherPair(q, o0l), b0 = GatherPair(q, o0h);
                const __m256i a1 = GatherPair(q, o1l), b1 = GatherPair(q, o1h);
                p00 = Low16(a0, b0);
                p10 = High16(a0, b0);
                p01 = Low16(a1, b1);
                p11 = High16(a1, b1);
            } else {
                const __m256i x1l = _mm256_and_si256(_mm256_add_epi32(x0l, one), q.umask),
                              x1h = _mm256_and_si256(_mm256_add_epi32(x0h, one), q.umask);
                p00 = Low16(Gather(q, o0l), Gather(q, o0h));
                p10 = Low16(Gather(q, Offset(q, x1l, y0l)), Gather(q, Offset(q, x1h, y0h)));
                p01 = Low16(Gather(q, o1l), Gather(q, o1h));
                p11 = Low16(Gather(q, Offset(q, x1l, y1l)), Gather(q, Offset(q, x1h, y1h)));
            }
            const __m256i fx =
                _mm256_and_si256(Low16(_mm256_srl_epi32(u.lo, q.fucount), _mm256_srl_epi32(u.hi, q.fucount)), byte);
            const __m256i fy =
                _mm256_and_si256(Low16(_mm256_srl_epi32(v.lo, q.fvcount), _mm256_srl_epi32(v.hi, q.fvcount)), byte);
            // No keyed texel (0) among the four of any pixel drawn: every one
            // drawn, none replaced.
            const __m256i lowest = _mm256_min_epu16(_mm256_min_epu16(p00, p10), _mm256_min_epu16(p01, p11));
            if (!_mm256_testz_si256(_mm256_cmpeq_epi16(lowest, zero), pass)) {
                const __m256i half = _mm256_set1_epi16(127);
                const __m256i right = _mm256_cmpgt_epi16(fx, half), down = _mm256_cmpgt_epi16(fy, half);
                const __m256i nearest = Select(down, Select(right, p11, p01), Select(right, p10, p00));
                m = _mm256_andnot_si256(_mm256_cmpeq_epi16(nearest, zero), pass);  // texel 0: colour key
                if (_mm256_testz_si256(m, m)) return 0;
                // Keyed texels take the nearest one's colour.
                p00 = Select(_mm256_cmpeq_epi16(p00, zero), nearest, p00);
                p10 = Select(_mm256_cmpeq_epi16(p10, zero), nearest, p10);
                p01 = Select(_mm256_cmpeq_epi16(p01, zero), nearest, p01);
                p11 = Select(_mm256_cmpeq_epi16(p11, zero), nearest, p11);
            }
            const Channels c00 = Split(q, p00), c10 = Split(q, p10), c01 = Split(q, p01), c11 = Split(q, p11);
            const __m256i full = _mm256_set1_epi16(256);
            const __m256i wx0 = _mm256_sub_epi16(full, fx), wy0 = _mm256_sub_epi16(full, fy);
            const __m256i wy_lo = _mm256_unpacklo_epi16(wy0, fy), wy_hi = _mm256_unpackhi_epi16(wy0, fy);
            px.r = Filter(c00.r, c10.r, c01.r, c11.r, wx0, fx, wy_lo, wy_hi);
            px.g = Filter(c00.g, c10.g, c01.g, c11.g, wx0, fx, wy_lo, wy_hi);
            px.b = Filter(c00.b, c10.b, c01.b, c11.b, wx0, fx, wy_lo, wy_hi);
        }
        if constexpr (Shade && Mapped(Source)) {
            const __m256i R = r.High16(), G = Grey ? R : g.High16(), B = Grey ? R : b.High16();
            px.r = _mm256_srli_epi16(_mm256_mullo_epi16(px.r, R), 8);
            px.g = _mm256_srli_epi16(_mm256_mullo_epi16(px.g, G), 8);
            px.b = _mm256_srli_epi16(_mm256_mullo_epi16(px.b, B), 8);
        }
        if constexpr (Fog) {
            const __m256i F = f.High16();
            // No fog in any lane (the near pixels) changes nothing.
            if (!_mm256_testz_si256(F, F)) {
                px.r = _mm256_add_epi16(px.r,
                                        _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(q.fog_r, px.r), F), 8));
                px.g = _mm256_add_epi16(px.g,
                                        _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(q.fog_g, px.g), F), 8));
                px.b = _mm256_add_epi16(px.b,
                                        _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(q.fog_b, px.b), F), 8));
            }
        }
        const bool whole = (uint32_t)_mm256_movemask_epi8(m) == 0xFFFFFFFFu;
        __m256i old_c = zero;
        if (q.blend || !whole) old_c = LoadGroup<Few>(c, n);
        if (q.blend) {
            const Channels d = Split(q, old_c);
            px.r = _mm256_srli_epi16(
                _mm256_add_epi16(_mm256_mullo_epi16(px.r, q.opacity), _mm256_mullo_epi16(d.r, q.rest)), 8);
            px.g = _mm256_srli_epi16(
                _mm256_add_epi16(_mm256_mullo_epi16(px.g, q.opacity), _mm256_mullo_epi16(d.g, q.rest)), 8);
            px.b = _mm256_srli_epi16(
                _mm256_add_epi16(_mm256_mullo_epi16(px.b, q.opacity), _mm256_mullo_epi16(d.b, q.rest)), 8);
        }
        const __m256i out =
            _mm256_or_si256(_mm256_or_si256(_mm256_sll_epi16(px.r, q.rshift), _mm256_slli_epi16(px.g, 5)), px.b);
        if (whole) {
            if constexpr (Z && !Keep) StoreGroup<Few>(zp, zi, n);
            StoreGroup<Few>(c, out, n);
            return 16;
        }
        if constexpr (Z && !Keep) StoreGroup<Few>(zp, Select(m, zi, old_z), n);
        StoreGroup<Few>(c, Select(m, out, old_c), n);
        return Lanes(m);
    }
};

// The groups of a span (see SpansWith).
template <bool Z, bool Keep, bool Shade, bool Fog, int Source, bool Grey>
inline __attribute__((always_inline)) int GroupsWith(const Consts& q, Steps& st, uint16_t* c, uint16_t* zp, int n,
                                                     const SpanValues& s, int room) {
    Group<Shade, Fog, Grey> grp(st, s);
    const __m256i all = _mm256_set1_epi16(-1);
    int i = 0, written = 0;
    for (; i + 16 <= n; i += 16) {
        written += grp.template Draw<Z, Keep, Source, false>(q, i, c + i, Z ? zp + i : nullptr, all, 16);
        grp.Next();
    }
    if (i < n) {
        // The last pixels; lanes past the span are dead.
        const int left = n - i;
        const __m256i live = _mm256_cmpgt_epi16(
            _mm256_set1_epi16((short)left), _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
        if (room - i >= 16)
            written += grp.template Draw<Z, Keep, Source, false>(q, i, c + i, Z ? zp + i : nullptr, live, 16);
        else
            written += grp.template Draw<Z, Keep, Source, true>(q, i, c + i, Z ? zp + i : nullptr, live, left);
    }
    return written;
}

// Checked: the values may leave the range the lanes hold (else the caller
// keeps them to it). room: the target's pixels from c to its row's end
// (the last group, when it fits in them, is read and written whole, its
// pixels past the span written back as they were).
template <bool Z, bool Keep, bool Shade, bool Fog, int Source, bool Checked>
inline __attribute__((always_inline)) int SpansWith(const Common& k, const Consts& q, Steps& st, uint16_t* c,
                                                    uint16_t* zp, int n, const SpanValues& s, int room) {
    bool groups = true;
    if constexpr (Shade && Checked)
        groups = InUnitRange(s.r, s.dr, n) && InUnitRange(s.g, s.dg, n) && InUnitRange(s.b, s.db, n);
    if constexpr (Fog && Checked) groups = groups && InUnitRange(s.f, s.df, n);
    // Values beyond what the 16-bit lanes hold: the SSE2 spans' plain pixels
    // (there are SSE2 spans for every state these spans take).
    if (!groups) return EffectSpansSse2(k)(k, c, zp, n, s);
    if constexpr (Shade) {
        if (s.r == s.g && s.g == s.b && s.dr == s.dg && s.dg == s.db)
            return GroupsWith<Z, Keep, Shade, Fog, Source, true>(q, st, c, zp, n, s, room);
    }
    return GroupsWith<Z, Keep, Shade, Fog, Source, false>(q, st, c, zp, n, s, room);
}

// A span on its own.
template <bool Z, bool Keep, bool Shade, bool Fog, int Source>
int EffectSpans(const Common& k, uint16_t* c, uint16_t* zp, int n, const SpanValues& s) {
    const Consts q = MakeConsts(k, Mapped(Source), Fog);
    Steps st;
    return SpansWith<Z, Keep, Shade, Fog, Source, true>(k, q, st, c, zp, n, s, n);
}

// The rows of a triangle with fixed planes: the constants made once for
// all its spans. (The row walk is the plain loop's, compiled here for
// AVX2 only where inlined into this file's own functions.)
// The row walk keeps every value to its range (clamped to it, or of a
// triangle known to lie inside it): the spans need not check them.
template <bool Z, bool Keep, bool Shade, bool Fog, int Source>
int EffectRows(const Tri& t, Edge& left_edge, Edge& right_edge, int64_t ja, int64_t jb) {
    const Common& k = *t.k;
    const Consts q = MakeConsts(k, Mapped(Source), Fog);
    Steps st;
    Edge left = left_edge, right = right_edge;
    const int written = FixedRows<Z, Mapped(Source), Shade, true, Fog>(
        t, left, right, ja, jb, [&](uint16_t* c, uint16_t* zp, int n, const SpanValues& s, int room) {
            return SpansWith<Z, Keep, Shade, Fog, Source, false>(k, q, st, c, zp, n, s, room);
        });
    left_edge = left;
    right_edge = right;
    return written;
}

// Index: 32 depth, 16 kept depths, 8 shade, 4 fog, the source.
template <int I>
constexpr bool Kind() {
    constexpr bool z = (I & 32) != 0, keep = (I & 16) != 0, shade = (I & 8) != 0;
    constexpr int source = I & 3;
    // Without a map the colour is interpolated exactly when shaded.
    return !((keep && !z) || (!Mapped(source) && (source == kSource_colour) != shade));
}

struct Fns {
    SpanFn* spans;
    RowsFn* rows;
};

template <int I>
constexpr Fns FnsAt() {
    if constexpr (Kind<I>())
        return Fns{&EffectSpans<(I & 32) != 0, (I & 16) != 0, (I & 8) != 0, (I & 4) != 0, I & 3>,
                   &EffectRows<(I & 32) != 0, (I & 16) != 0, (I & 8) != 0, (I & 4) != 0, I & 3>};
    else
        return Fns{nullptr, nullptr};
}

constexpr Fns kFns[64] = {
    FnsAt<0>(),  FnsAt<1>(),  FnsAt<2>(),  FnsAt<3>(),  FnsAt<4>(),  FnsAt<5>(),  FnsAt<6>(),  FnsAt<7>(),
    FnsAt<8>(),  FnsAt<9>(),  FnsAt<10>(), FnsAt<11>(), FnsAt<12>(), FnsAt<13>(), FnsAt<14>(), FnsAt<15>(),
    FnsAt<16>(), FnsAt<17>(), FnsAt<18>(), FnsAt<19>(), FnsAt<20>(), FnsAt<21>(), FnsAt<22>(), FnsAt<23>(),
    FnsAt<24>(), FnsAt<25>(), FnsAt<26>(), FnsAt<27>(), FnsAt<28>(), FnsAt<29>(), FnsAt<30>(), FnsAt<31>(),
    FnsAt<32>(), FnsAt<33>(), FnsAt<34>(), FnsAt<35>(), FnsAt<36>(), FnsAt<37>(), FnsAt<38>(), FnsAt<39>(),
    FnsAt<40>(), FnsAt<41>(), FnsAt<42>(), FnsAt<43>(), FnsAt<44>(), FnsAt<45>(), FnsAt<46>(), FnsAt<47>(),
    FnsAt<48>(), FnsAt<49>(), FnsAt<50>(), FnsAt<51>(), FnsAt<52>(), FnsAt<53>(), FnsAt<54>(), FnsAt<55>(),
    FnsAt<56>(), FnsAt<57>(), FnsAt<58>(), FnsAt<59>(), FnsAt<60>(), FnsAt<61>(), FnsAt<62>(), FnsAt<63>(),
};

// The functions for a state, of a machine that has these spans' instruction
// set and a state the SSE2 spans take (null where these do not take it).
const Fns* WideFns(const Common& k) {
    int source = k.shade ? kSource_colour : kSource_flat;
    if (k.tex) {
        // Maps colour-keyed, of 16-bit texels, a power of two up to 65536
        // texels a side, rows not padded; filtered or not.
        const bool pot = k.ushift >= 16 && k.vshift >= 16 && k.ushift <= 32 && k.vshift <= 32;
        if (k.tkind != kBr_texels_16 || !k.key || !pot || k.tstride != (int)(2 * k.tw)) return nullptr;
        source = k.bilinear ? kSource_filtered : kSource_texel;
    }
    const Fns* fns = &kFns[(k.z ? 32 : 0) | (k.keep ? 16 : 0) | (k.shade ? 8 : 0) | (k.fog ? 4 : 0) | source];
    return fns->spans ? fns : nullptr;
}

}  // namespace

#endif
