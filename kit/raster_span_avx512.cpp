// The spans with per-pixel effects over groups of 16 pixels compiled for
// the machines with AVX-512 (foundation, 256-bit forms, bytes and words,
// double words; chosen at set-up by a check of the processor): the AVX2
// spans' code with 32 registers (fewer values kept in memory).
#include "kit/raster_internal.h"
#include "kit/raster_rows.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KIT_AVX512_SPANS 1
#endif

namespace raster {

#if defined(KIT_AVX512_SPANS)

#pragma GCC push_options
#pragma GCC target("avx2,popcnt,avx512f,avx512vl,avx512bw,avx512dq")
#include "kit/raster_span_wide.h"
#pragma GCC pop_options

bool Avx512SpansAvailable() {
    static const bool machine = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
                                __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                                __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq");
    return machine;
}

SpanFn* EffectSpansAvx512(const Common& k) {
    const Fns* fns = Avx512SpansAvailable() && EffectSpansSse2(k) ? WideFns(k) : nullptr;
    return fns ? fns->spans : nullptr;
}

RowsFn* EffectRowsAvx512(const Common& k) {
    const Fns* fns = Avx512SpansAvailable() && EffectSpansSse2(k) ? WideFns(k) : nullptr;
    return fns ? fns->rows : nullptr;
}

#else

SpanFn* EffectSpansAvx512(const Common&) { return nullptr; }
RowsFn* EffectRowsAvx512(const Common&) { return nullptr; }
bool Avx512SpansAvailable() { return false; }

#endif

}  // namespace raster
