// The spans with per-pixel effects over groups of 16 pixels with AVX2, for
// the machines that have it (chosen at set-up by a check of the processor).
#include "kit/raster_internal.h"
#include "kit/raster_rows.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KIT_AVX2_SPANS 1
#endif

namespace raster {

#if defined(KIT_AVX2_SPANS)

#pragma GCC push_options
#pragma GCC target("avx2,popcnt")
#include "kit/raster_span_wide.h"
#pragma GCC pop_options

bool Avx2SpansAvailable() {
    static const bool machine = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return machine;
}

SpanFn* EffectSpansAvx2(const Common& k) {
    const Fns* fns = Avx2SpansAvailable() && EffectSpansSse2(k) ? WideFns(k) : nullptr;
    return fns ? fns->spans : nullptr;
}

RowsFn* EffectRowsAvx2(const Common& k) {
    const Fns* fns = Avx2SpansAvailable() && EffectSpansSse2(k) ? WideFns(k) : nullptr;
    return fns ? fns->rows : nullptr;
}

#else

SpanFn* EffectSpansAvx2(const Common&) { return nullptr; }
RowsFn* EffectRowsAvx2(const Common&) { return nullptr; }
bool Avx2SpansAvailable() { return false; }

#endif

}  // namespace raster
