// The span loops of the commonest kind (depth-tested, colour-keyed 16-bit
// power-of-two maps) over groups of 8 pixels with SSE2.
#include "kit/raster_internal.h"

namespace raster {

RowsFn* DepthTextureRowsSse2(const Common&, bool) { return nullptr; }

}  // namespace raster
