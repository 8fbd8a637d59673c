// Bounds of the depth buffer over tiles of 8 x 8 pixels: the farthest depth
// each tile holds, read when first asked for and kept while the buffer's
// depths only go down.
#include <new>

#include "kit/raster_internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {

namespace {

// Answers whether a rectangle of pixels is already covered by depths at or nearer than a given
// one, without reading each pixel every time. A reset ties the tiles to a buffer and starts a new
// generation; the queries then read a tile's farthest depth on first need and cache it under that
// generation. A cached bound can become too far as depths fall, which only loses a chance to skip,
// but never too near unless something raises a depth without a reset. Tiles are attached to a
// set-up after both have been made for the same buffer.
const int kTileShift = 3;  // 8 x 8 pixels

// The farthest depth of tile (tx, ty).
uint32_t ReadBound(const br_raster_depth_tiles& t, int tx, int ty) {
    const int x0 = tx << kTileShift, y0 = ty << kTileShift;
    // Tiles at the right and bottom ends may be partial: at width 20 the third tile starts at
    // column 16 and is 4 wide.
    const int w = t.width - x0 < 8 ? t.width - x0 : 8, h = t.height - y0 < 8 ? t.height - y0 : 8;
    const uint8_t* row = t.depth + (std::ptrdiff_t)y0 * t.stride + (std::ptrdiff_t)x0 * 2;
#if defined(__SSE2__)
    // Each load takes 16 bytes, eight depths, so narrower tiles go to the plain loop rather than
    // read past the row's end.
    if (w == 8) {
        // Unsigned maxima through the signed ones: depths offset by 0x8000.
        const __m128i flip = _mm_set1_epi16((short)0x8000);
        __m128i m = _mm_set1_epi16((short)0x8000);
        for (int y = 0; y < h; ++y, row += t.stride)
            m = _mm_max_epi16(m, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)), flip));
        // Folds the eight lanes into the lowest one by swapping halves, then pairs, then
        // neighbours; the final XOR removes the offset.
        m = _mm_max_epi16(m, _mm_shuffle_epi32(m, 0x4E));
        m = _mm_max_epi16(m, _mm_shuffle_epi32(m, 0xB1));
        m = _mm_max_epi16(m, _mm_shufflelo_epi16(m, 0xB1));
        return (uint32_t)(_mm_cvtsi128_si32(m) & 0xFFFF) ^ 0x8000u;
    }
#endif
    uint32_t bound = 0;
    for (int y = 0; y < h; ++y, row += t.stride)
        for (int x = 0; x < w; ++x) {
            uint16_t d;
            std::memcpy(&d, row + 2 * x, 2);
            bound = d > bound ? d : bound;
        }
    return bound;
}

// Tiles as a reset left them, for some buffer.
bool Usable(const br_raster_depth_tiles* t) {
    return t && t->depth && t->width > 0 && t->height > 0 && t->columns == (t->width + 7) >> 3 &&
           t->tiles.size() == (size_t)t->columns * (size_t)((t->height + 7) >> 3) && t->generation > 0 &&
           t->generation < 0x10000;
}

}  // namespace

// The rectangle must be non-empty and inside the buffer. Whole tiles are judged, so a far pixel
// outside the rectangle but in a touched tile can give false. Columns 5 to 17 touch tiles 0 to 2.
bool DepthHiddenTiles(br_raster_depth_tiles& t, int c0, int c1, int r0, int r1, uint32_t lower) {
    const uint32_t gen = t.generation << 16;
    for (int ty = r0 >> kTileShift; ty <= r1 >> kTileShift; ++ty) {
        uint32_t* row = t.tiles.data() + (std::ptrdiff_t)ty * t.columns;
        for (int tx = c0 >> kTileShift; tx <= c1 >> kTileShift; ++tx) {
            if ((row[tx] & 0xFFFF0000u) != gen) row[tx] = gen | ReadBound(t, tx, ty);
            // A bound equal to lower still hides, because a pixel passes only when strictly
            // nearer.
            if ((row[tx] & 0xFFFF) > lower) return false;
        }
    }
    return true;
}

// Only rows of tiles at the two ends are dropped; hidden ones between them stay. When all are
// hidden it returns true and leaves *r0 and *r1 as they were.
bool DepthHiddenTrimTiles(br_raster_depth_tiles& t, int c0, int c1, int* r0, int* r1, uint32_t lower) {
    const uint32_t gen = t.generation << 16;
    const int tx0 = c0 >> kTileShift, tx1 = c1 >> kTileShift;
    auto row_hidden = [&](int ty) {
        uint32_t* row = t.tiles.data() + (std::ptrdiff_t)ty * t.columns;
        for (int tx = tx0; tx <= tx1; ++tx) {
            if ((row[tx] & 0xFFFF0000u) != gen) row[tx] = gen | ReadBound(t, tx, ty);
            if ((row[tx] & 0xFFFF) > lower) return false;
        }
        return true;
    };
    int ty0 = *r0 >> kTileShift, ty1 = *r1 >> kTileShift;
    while (ty1 >= ty0 && row_hidden(ty1)) --ty1;
    // Row ty1 is now known to show, so the next loop stops before it without testing it again.
    if (ty1 < ty0) return true;
    while (ty0 < ty1 && row_hidden(ty0)) ++ty0;
    // The range only ever shrinks. For rows 3 to 30 with tile rows 0 and 3 hidden, it becomes 8 to
    // 23; with neither hidden, 3 and 30 stay.
    if ((ty0 << kTileShift) > *r0) *r0 = ty0 << kTileShift;
    if ((ty1 << kTileShift) + (1 << kTileShift) - 1 < *r1) *r1 = (ty1 << kTileShift) + (1 << kTileShift) - 1;
    return false;
}

}  // namespace raster

void BrRasterDepthTilesReset(br_raster_depth_tiles* t, const br_raster_target* target) {
    if (!t) return;
    // Depths are 16-bit, so an odd address or stride is refused.
    const bool usable = target && target->depth && target->width > 0 && target->height > 0 &&
                        !((uintptr_t)target->depth & 1) && !(target->depth_stride & 1);
    if (!usable) {
        t->depth = nullptr;
        return;
    }
    const int columns = (target->width + 7) >> 3, rows = (target->height + 7) >> 3;
    const bool same = t->depth == target->depth && t->stride == target->depth_stride && t->width == target->width &&
                      t->height == target->height;
    // Raising the generation outdates every cached bound at once, without clearing the array, when
    // the buffer is the same.
    ++t->generation;
    if (!same || (t->generation & 0xFFFF) == 0) {
        // Generation 0 marks no tile read: a new buffer or a wrapped count starts afresh.
        t->tiles.assign((size_t)columns * rows, 0);
        t->generation = 1;
    }
    t->seen = t->rest = 0;
    t->depth = target->depth;
    t->stride = target->depth_stride;
    t->width = target->width;
    t->height = target->height;
    t->columns = columns;
}

// Call it after the set-up's constants are made, as it compares against them. The pointer is kept,
// so the tiles must outlive its use.
void BrRasterSetUpDepthTiles(br_raster_setup* setup, br_raster_depth_tiles* t) {
    if (!setup) return;
    raster::Common* k = std::launder(reinterpret_cast<raster::Common*>(setup->storage));
    const bool fits = raster::Usable(t) && t->depth == k->depth && t->stride == k->dstride && t->width == k->width &&
                      t->height == k->height;
    // Set-ups that do not test depth, or draw in front of everything, get no tiles, since a hidden
    // answer would wrongly drop their triangles.
    k->tiles = fits && k->ok && k->z && !k->front ? t : nullptr;
}

bool BrRasterDepthTilesHidden(br_raster_depth_tiles* t, int c0, int c1, int r0, int r1, uint32_t lower) {
    if (!raster::Usable(t)) return false;
    // A rectangle partly outside is judged by its part in the buffer; one wholly outside becomes
    // empty and gives false.
    c0 = c0 < 0 ? 0 : c0;
    r0 = r0 < 0 ? 0 : r0;
    c1 = c1 >= t->width ? t->width - 1 : c1;
    r1 = r1 >= t->height ? t->height - 1 : r1;
    if (c0 > c1 || r0 > r1) return false;
    return raster::DepthHiddenTiles(*t, c0, c1, r0, r1, lower > 65535 ? 65535 : lower);
}
