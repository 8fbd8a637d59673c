// Fills of rows of 16-bit pixels: 32 bytes a store with AVX2 where the
// machine has it and the spans' level takes it, else 16 with SSE2.
#include <cstdint>
#include <cstring>

#include "kit/kit_internal.h"
#include "kit/raster_internal.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KIT_FILL_AVX2 1
#endif

namespace {

// The last bytes of a row after its wide stores: what is left of n at p.
inline void FillTail(unsigned char* p, size_t n, uint16_t value) {
    const uint64_t four = value * 0x0001000100010001ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) std::memcpy(p + i, &four, 8);
    for (; i + 1 < n; i += 2) std::memcpy(p + i, &value, 2);
}

typedef void RowFn(unsigned char* p, size_t n, uint16_t value);

// n is even: a last store ending at the row's end keeps the pattern.
void RowSse2(unsigned char* p, size_t n, uint16_t value) {
#if defined(__SSE2__)
    if (n >= 16) {
        const __m128i v = _mm_set1_epi16((short)value);
        size_t i = 0;
        for (; i + 64 <= n; i += 64) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 16), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 32), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 48), v);
        }
        for (; i + 16 <= n; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
        if (i < n) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 16), v);
        return;
    }
#endif
    FillTail(p, n, value);
}

#if defined(KIT_FILL_AVX2)
__attribute__((target("avx2"))) void RowAvx2(unsigned char* p, size_t n, uint16_t value) {
    if (n < 32) {
        RowSse2(p, n, value);
        return;
    }
    const __m256i v = _mm256_set1_epi16((short)value);
    size_t i = 0;
    for (; i + 128 <= n; i += 128) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i + 32), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i + 64), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i + 96), v);
    }
    for (; i + 32 <= n; i += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), v);
    if (i < n) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + n - 32), v);
}
#endif

RowFn* ChooseRow() {
#if defined(KIT_FILL_AVX2)
    if (raster::SpanLevel() >= raster::kSpans_avx2 && raster::Avx2SpansAvailable()) return RowAvx2;
#endif
    return RowSse2;
}

}  // namespace

void KitFillRows16(unsigned char* dst, int stride, int row_bytes, int rows, unsigned short value) {
    if (row_bytes <= 0) return;
    RowFn* const row = ChooseRow();
    const size_t n = (size_t)row_bytes & ~(size_t)1;
    for (int r = 0; r < rows; ++r) row(dst + (std::ptrdiff_t)r * stride, n, value);
}
