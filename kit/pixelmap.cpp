// Pixelmaps: allocation, sub-pixelmaps, drawing and copying.
#include "kit/pixelmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/diag.h"
#include "kit/kit_internal.h"
#include "kit/kit_memory.h"
#include "kit/registry.h"

namespace {

// Bytes per pixel, indexed by type. Zero marks the types that pack several pixels into a byte;
// Drawable refuses these, so the drawing code never has to address part of a byte.
const br_uint8 kPixelSize[BR_PMT_MAX + 1] = {
    0, 0, 0, 1,  // 0-3 index 1/2/4/8
    2, 2, 3, 4,  // 4 555, 5 565, 6 888, 7 RGBX
    4, 4, 3, 2,  // 8 RGBA, 9 YUYV, 10 YUV, 11 depth 16
    4, 1, 2, 2,  // 12 depth 32, 13 alpha 8, 14 index+alpha, 15 normal index
    2, 2, 2, 2,  // 16 normal xyz, 17 BGR 555, 18 4444, 19
    2, 1, 1, 4,  // 20, 21 RGB 332, 22 depth 8, 23 ARGB
    1, 1, 2, 4,  // 24 alpha 4 (one byte held), 25 index+alpha 44, 26 depth 15, 27 depth 31
    2, 2, 2, 2,  // 28, 29 float depths, 30 5551, 31 1555
    2,           // 32 4444
};

// Differs from kPixelSize only in the first three entries, where the packed types count as
// elements of one byte.
const br_uint8 kFileElementSize[BR_PMT_MAX + 1] = {
    1, 1, 1, 1, 2, 2, 3, 4, 4, 4, 3, 2, 4, 1, 2, 2, 2, 2, 2, 2, 2, 1, 1, 4, 1, 1, 2, 4, 2, 2, 2, 2, 2,
};

// Bytes of one packed row, 0 for an unknown type.
br_int32 PackedRowBytes(br_uint8 type, br_int32 width) {
    if (type > BR_PMT_MAX) return 0;
    if (type <= BR_PMT_INDEX_4) {
        static const br_int32 bits[3] = {1, 2, 4};
        // Rounds up to whole bytes: 5 pixels of 4 bits are 20 bits, and (20 + 7) / 8 gives 3
        // bytes.
        return (width * bits[type] + 7) / 8;
    }
    return width * kPixelSize[type];
}

// Row y's first pixel, as it is (queued drawing may still write it).
br_uint8* RowAt(const br_pixelmap* pm, br_int32 y) {
    // The base offsets place a sub-pixelmap inside the store it shares. With 2-byte pixels, base
    // (10, 5) and rows of 640 bytes, row 2 starts at 7 * 640 + 20 = 4500. The arithmetic is signed
    // because an inverted pixelmap has negative row_bytes.
    return static_cast<br_uint8*>(pm->pixels) + (ptrdiff_t)(pm->base_y + y) * pm->row_bytes +
           (ptrdiff_t)pm->base_x * kPixelSize[pm->type];
}

// The form for direct access: queued drawing is settled first, so that the caller neither reads
// stale pixels nor has its own overwritten later.
br_uint8* RowStart(const br_pixelmap* pm, br_int32 y) {
    KitRenderSettle();
    return RowAt(pm, y);
}

// The gate for the drawing calls; it also takes null. Past it, kPixelSize can be indexed by the
// type and is not zero.
bool Drawable(const br_pixelmap* pm) {
    return pm && pm->pixels && pm->type <= BR_PMT_MAX && kPixelSize[pm->type] != 0 && pm->width && pm->height;
}

// Colour bits above the pixel size are dropped. The copies through memcpy allow pixels at odd
// addresses, and three-byte pixels are stored low byte first.
void StorePixel(br_uint8* p, br_uint32 size, br_uint32 colour) {
    switch (size) {
    case 1: *p = (br_uint8)colour; break;
    case 2: {
        br_uint16 v = (br_uint16)colour;
        std::memcpy(p, &v, 2);
        break;
    }
    case 3:
        p[0] = (br_uint8)colour;
        p[1] = (br_uint8)(colour >> 8);
        p[2] = (br_uint8)(colour >> 16);
        break;
    case 4: std::memcpy(p, &colour, 4); break;
    default: break;
    }
}

// The reverse of StorePixel: a smaller pixel comes back with its upper bits zero.
br_uint32 LoadPixel(const br_uint8* p, br_uint32 size) {
    switch (size) {
    case 1: return *p;
    case 2: {
        br_uint16 v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 3: return (br_uint32)p[0] | ((br_uint32)p[1] << 8) | ((br_uint32)p[2] << 16);
    case 4: {
        br_uint32 v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default: return 0;
    }
}

// Fills a clipped rectangle given in top-left coordinates.
void FillRect(br_pixelmap* pm, br_int32 x0, br_int32 y0, br_int32 x1, br_int32 y1, br_uint32 colour) {
    // The right and bottom bounds are exclusive, so clipping to width and height keeps the last
    // column and row.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, (br_int32)pm->width);
    y1 = std::min(y1, (br_int32)pm->height);
    if (x0 >= x1 || y0 >= y1) return;
    br_uint32 size = kPixelSize[pm->type];
    // While drawing is queued, a fill of 16-bit pixels is queued after it.
    if (size == 2 && gKit_render_queued &&
        KitRenderQueueFill(RowAt(pm, y0) + (ptrdiff_t)x0 * 2, pm->row_bytes, 2 * (x1 - x0), y1 - y0, (br_uint16)colour))
        return;
    if (size == 2) {
        // Reached when nothing is queued or the queue turned the fill down. Storing directly
        // without settling would let older drawing land on top of the fill.
        KitRenderSettle();
        KitFillRows16(RowAt(pm, y0) + (ptrdiff_t)x0 * 2, pm->row_bytes, 2 * (x1 - x0), y1 - y0, (br_uint16)colour);
        return;
    }
    for (br_int32 y = y0; y < y1; y++) {
        br_uint8* p = RowStart(pm, y) + (ptrdiff_t)x0 * size;
        if (size == 1) {
            std::memset(p, (br_uint8)colour, (size_t)(x1 - x0));
            continue;
        }
        for (br_int32 x = x0; x < x1; x++, p += size) StorePixel(p, size, colour);
    }
}

// What is known of a depth pixelmap's store: every pixel holds value
// except, maybe, those of the written rectangle (store columns x0 .. x1 - 1,
// rows y0 .. y1 - 1; empty when x0 >= x1).
struct Known {
    const void* pixels = nullptr;
    br_uint32 value = 0;
    int width = 0, height = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// A small table used in rotation. Losing an entry costs only speed, since a refill without one
// writes its whole rectangle.
Known gKnown[4];
int gKnown_next = 0;

// Entries are found by the store's pointer, which a sub-pixelmap shares with its parent, so
// writing through either reaches the same entry.
Known* KnownOf(const br_pixelmap* pm) {
    // Free entries hold a null pointer, so a pixelmap without pixels must be turned away before
    // the search or it would match one.
    if (!pm || !pm->pixels) return nullptr;
    for (Known& k : gKnown)
        if (k.pixels == pm->pixels) return &k;
    return nullptr;
}

void ForgetKnown(const br_pixelmap* pm) {
    if (Known* k = KnownOf(pm)) *k = Known{};
}

// For direct access to the pixels: queued drawing is settled as well as the entry dropped.
// ForgetKnown alone is for callers whose drawing may stay queued.
void Forget(const br_pixelmap* pm) {
    if (!pm) return;
    KitRenderSettle();
    ForgetKnown(pm);
}

// After a whole fill of a root depth pixelmap.
void NoteFilled(const br_pixelmap* pm, br_uint32 value) {
    // Dropped before the type is looked at, so a fill that can't be recorded leaves no old entry
    // behind, and a store never has two.
    ForgetKnown(pm);
    if (pm->parent || pm->type != BR_PMT_DEPTH_16 || pm->base_x || pm->base_y) return;
    Known& k = gKnown[gKnown_next];
    gKnown_next = (gKnown_next + 1) % 4;
    k = Known{pm->pixels, value & 0xFFFFu, pm->width, pm->height, 0, 0, 0, 0};
}

// Takes top-left coordinates and returns null for anything outside, which is the only bounds check
// the single-pixel calls have.
br_uint8* Address(const br_pixelmap* pm, br_int32 x, br_int32 y) {
    if (!Drawable(pm) || x < 0 || y < 0 || x >= pm->width || y >= pm->height) return nullptr;
    return RowStart(pm, y) + (ptrdiff_t)x * kPixelSize[pm->type];
}

br_pixelmap* NewRecord(void) {
    return static_cast<br_pixelmap*>(BrResAllocate(nullptr, sizeof(br_pixelmap), BR_MEMORY_PIXELMAP));
}

}  // namespace

br_uint32 BrPixelmapPixelSize(br_uint8 type) { return type <= BR_PMT_MAX ? kPixelSize[type] : 0; }

br_uint32 BrPixelmapFileElementSize(br_uint8 type) { return type <= BR_PMT_MAX ? kFileElementSize[type] : 0; }

br_pixelmap* BrPixelmapAllocateRows(br_uint8 type, br_int32 width, br_int32 height, void* pixels, br_int32 row_bytes) {
    // Both sizes are kept in 16-bit fields, hence the limit of 65535.
    if (type > BR_PMT_MAX || width < 1 || height < 1 || width > 65535 || height > 65535) return nullptr;
    br_int32 packed = PackedRowBytes(type, width);
    // Rows may be longer than their pixels need but not shorter. Negative values fail here too;
    // BrPixelmapAllocate turns the rows over after this call.
    if (packed <= 0 || row_bytes < packed) return nullptr;
    br_pixelmap* pm = NewRecord();
    if (!pm) return nullptr;
    if (pixels) {
        // The caller's pixels may be another pixelmap's.
        for (Known& k : gKnown)
            if (k.pixels == pixels) k = Known{};
    }
    pm->type = type;
    pm->width = (br_uint16)width;
    pm->height = (br_uint16)height;
    pm->row_bytes = row_bytes;
    if (pixels) {
        // Pixels passed in stay the caller's: without BR_PMF_OWN_PIXELS, a resize replaces them
        // but does not free them.
        pm->pixels = pixels;
    } else {
        pm->pixels = BrResAllocate(pm, (br_size_t)row_bytes * (br_size_t)height, BR_MEMORY_PIXELS);
        if (!pm->pixels) {
            BrResFree(pm);
            return nullptr;
        }
        pm->flags |= BR_PMF_OWN_PIXELS;
    }
    // Padding between rows, or pixels smaller than a byte, rule out treating the store as one run
    // of pixels.
    if (row_bytes == packed && kPixelSize[type]) pm->flags |= BR_PMF_ROWS_CONTIGUOUS;
    if (type == BR_PMT_DEPTH_16 || type == BR_PMT_DEPTH_32 || type == BR_PMT_DEPTH_8 || type == BR_PMT_DEPTH_15 ||
        type == BR_PMT_DEPTH_31 || type == BR_PMT_DEPTH_FP16 || type == BR_PMT_DEPTH_FP15)
        pm->flags |= BR_PMF_DEPTH;
    return pm;
}

br_pixelmap* BrPixelmapAllocate(br_uint8 type, br_int32 width, br_int32 height, void* pixels, int flags) {
    // Repeated from BrPixelmapAllocateRows because the row size is worked out from width before
    // that function is entered.
    if (type > BR_PMT_MAX || width < 1 || height < 1 || width > 65535 || height > 65535) return nullptr;
    br_pixelmap* pm = BrPixelmapAllocateRows(type, width, height, pixels, PackedRowBytes(type, width));
    if (pm && (flags & BR_PMAF_INVERTED)) {
        // Rows bottom up: row 0 is the last one in memory.
        pm->pixels = static_cast<br_uint8*>(pm->pixels) + (ptrdiff_t)(height - 1) * pm->row_bytes;
        // With 4 rows of 100 bytes, pixels has moved to offset 300 and each row now steps by -100,
        // so row 3 is at offset 0. BrPixelmapResize undoes this to find the block again.
        pm->row_bytes = -pm->row_bytes;
        pm->flags &= (br_uint8)~BR_PMF_ROWS_CONTIGUOUS;
    }
    return pm;
}

br_pixelmap* BrPixelmapAllocateSub(br_pixelmap* pm, br_int32 x, br_int32 y, br_int32 w, br_int32 h) {
    if (!pm) return nullptr;
    // Rectangle relative to the parent's origin, clipped to the parent.
    br_int32 x0 = x + pm->origin_x, y0 = y + pm->origin_y;
    br_int32 x1 = x0 + w, y1 = y0 + h;
    // A rectangle at x = -5 of width 20 keeps columns 0 to 14: the part outside is cut off, not
    // shifted in.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, (br_int32)pm->width);
    y1 = std::min(y1, (br_int32)pm->height);
    if (x0 >= x1 || y0 >= y1) return nullptr;
    br_pixelmap* sub = NewRecord();
    if (!sub) return nullptr;
    // The pointer stays at the start of the shared store and the position goes into base_x and
    // base_y. The store must therefore outlive the sub-pixelmap.
    sub->pixels = pm->pixels;
    sub->row_bytes = pm->row_bytes;
    sub->type = pm->type;
    sub->flags = (br_uint8)((pm->flags & (BR_PMF_NO_ACCESS | BR_PMF_DEPTH)) | BR_PMF_SUB);
    // Rows narrower than the parent's have other pixels between them, so only a full-width part
    // stays contiguous.
    if (x0 == 0 && x1 == pm->width && (pm->flags & BR_PMF_ROWS_CONTIGUOUS)) sub->flags |= BR_PMF_ROWS_CONTIGUOUS;
    // Bases add up through nesting: a part at x = 10 of a part at x = 20 gets base_x 30, counted
    // from the root's store.
    sub->base_x = (br_uint16)(pm->base_x + x0);
    sub->base_y = (br_uint16)(pm->base_y + y0);
    sub->width = (br_uint16)(x1 - x0);
    sub->height = (br_uint16)(y1 - y0);
    sub->map = pm->map;
    sub->parent = pm;
    sub->device = pm->device;
    return sub;
}

br_pixelmap* BrPixelmapMatchTyped(br_pixelmap* pm, br_uint8 kind, br_uint8 type) {
    if (!pm) return nullptr;
    (void)kind;
    // Takes the size of the source but none of its pixels or row layout; the new rows are packed
    // and top down.
    br_pixelmap* m = BrPixelmapAllocate(type, pm->width, pm->height, nullptr, 0);
    if (!m) return nullptr;
    m->origin_x = pm->origin_x;
    m->origin_y = pm->origin_y;
    return m;
}

br_pixelmap* BrPixelmapMatch(br_pixelmap* pm, br_uint8 kind) {
    if (!pm) return nullptr;
    // A depth match leaves out the palette, which the offscreen match below carries over. Other
    // kinds give null.
    if (kind == BR_PMMATCH_DEPTH_16) return BrPixelmapMatchTyped(pm, kind, BR_PMT_DEPTH_16);
    if (kind != BR_PMMATCH_OFFSCREEN) return nullptr;
    br_pixelmap* m = BrPixelmapMatchTyped(pm, kind, pm->type);
    if (m) m->map = pm->map;
    return m;
}

br_pixelmap* BrPixelmapClone(const br_pixelmap* pm) {
    if (!pm || pm->type > BR_PMT_MAX) return nullptr;
    br_pixelmap* c = BrPixelmapAllocate(pm->type, pm->width, pm->height, nullptr, 0);
    if (!c) return nullptr;
    c->origin_x = pm->origin_x;
    c->origin_y = pm->origin_y;
    c->mip_offset = pm->mip_offset;
    c->map = pm->map;
    if (pm->identifier) c->identifier = BrResStrDup(c, pm->identifier);
    if (pm->pixels) {
        // Rows are copied one at a time because the source may be padded, inverted or part of a
        // larger store, while the clone's rows are packed.
        br_int32 row = PackedRowBytes(pm->type, pm->width);
        for (br_int32 y = 0; y < pm->height; y++) {
            const br_uint8* s;
            if (kPixelSize[pm->type])
                s = RowStart(pm, y);
            else
                s = static_cast<const br_uint8*>(pm->pixels) + (ptrdiff_t)(pm->base_y + y) * pm->row_bytes;
            std::memcpy(static_cast<br_uint8*>(c->pixels) + (ptrdiff_t)y * c->row_bytes, s, (size_t)row);
        }
    }
    return c;
}

void BrPixelmapFree(br_pixelmap* pm) {
    if (!pm) return;
    // A sub-pixelmap leaves the entry alone, since the store it describes lives on with the
    // parent.
    if (!pm->parent) Forget(pm);
    BrMapRemove(pm);
    BrTableRemove(pm);
    BrResFree(pm);
}

br_error BrPixelmapResize(br_pixelmap* pm, br_int32 width, br_int32 height) {
    // A sub-pixelmap can't be resized, as its pixels are part of another's store.
    if (!pm || (pm->flags & BR_PMF_SUB) || width < 1 || height < 1 || width > 65535 || height > 65535)
        return BRE_BAD_ARGUMENT;
    br_int32 row = PackedRowBytes(pm->type, width);
    if (row <= 0) return BRE_BAD_ARGUMENT;
    // The new block is obtained before the old one is touched, so running out of memory leaves the
    // pixelmap as it was.
    void* pixels = BrResAllocate(pm, (br_size_t)row * (br_size_t)height, BR_MEMORY_PIXELS);
    if (!pixels) return BRE_NO_MEMORY;
    // Must come before the pointer changes, since the entry is looked up by the old one, and
    // before the old block is freed, since queued drawing may still write there.
    Forget(pm);
    if (pm->flags & BR_PMF_OWN_PIXELS) {
        // The old pixels were allocated at the lowest address of the rows.
        void* old = pm->row_bytes < 0 ? static_cast<br_uint8*>(pm->pixels) + (ptrdiff_t)(pm->height - 1) * pm->row_bytes
                                      : pm->pixels;
        BrResFree(old);
    }
    // The old contents are not carried over, and an inverted pixelmap becomes top down because row
    // is positive.
    pm->pixels = pixels;
    pm->row_bytes = row;
    pm->width = (br_uint16)width;
    pm->height = (br_uint16)height;
    pm->base_x = pm->base_y = 0;
    pm->flags |= BR_PMF_OWN_PIXELS;
    if (kPixelSize[pm->type]) pm->flags |= BR_PMF_ROWS_CONTIGUOUS;
    return BRE_OK;
}

void* BrPixelmapPixelAddress(const br_pixelmap* pm, br_int32 x, br_int32 y) {
    // The caller may write through the returned pointer unseen, so what was known of the store is
    // given up now. Unlike the get and set calls, this one takes top-left coordinates, without the
    // origin.
    Forget(pm);
    return Address(pm, x, y);
}

br_uint32 BrPixelmapPixelGet(const br_pixelmap* pm, br_int32 x, br_int32 y) {
    if (!pm) return 0;
    // Goes to Address directly: reading changes nothing, so the known fill can be kept.
    const br_uint8* p = Address(pm, x + pm->origin_x, y + pm->origin_y);
    return p ? LoadPixel(p, kPixelSize[pm->type]) : 0;
}

void BrPixelmapPixelSet(br_pixelmap* pm, br_int32 x, br_int32 y, br_uint32 colour) {
    if (!pm) return;
    br_uint8* p = static_cast<br_uint8*>(BrPixelmapPixelAddress(pm, x + pm->origin_x, y + pm->origin_y));
    if (p) StorePixel(p, kPixelSize[pm->type], colour);
}

void BrPixelmapFill(br_pixelmap* pm, br_uint32 colour) {
    if (!Drawable(pm)) return;
    // The fill may only have been queued by now. Recording it next is still right, because later
    // drawing is queued behind it or settles it first.
    FillRect(pm, 0, 0, pm->width, pm->height, colour);
    NoteFilled(pm, colour);
}

void BrPixelmapFillBanded(br_pixelmap* pm, br_uint32 colour) {
    if (!Drawable(pm)) return;
    // The banded fill is tried for 2-byte pixels only; if it declines, the ordinary fill does the
    // work.
    if (kPixelSize[pm->type] != 2 ||
        !KitRenderFillBanded(RowAt(pm, 0), pm->row_bytes, 2 * pm->width, pm->height, (br_uint16)colour))
        FillRect(pm, 0, 0, pm->width, pm->height, colour);
    NoteFilled(pm, colour);
}

void BrPixelmapRectangleFill(br_pixelmap* pm, br_int32 x, br_int32 y, br_int32 w, br_int32 h, br_uint32 colour) {
    if (!Drawable(pm) || w <= 0 || h <= 0) return;
    // Worked out in 64 bits so that a position plus a large size can't overflow before it is
    // clipped.
    int64_t x0 = (int64_t)x + pm->origin_x, y0 = (int64_t)y + pm->origin_y;
    int64_t x1 = x0 + w, y1 = y0 + h;
    // No pixelmap is larger than 65535, so limiting to -1 .. 70000 leaves the clipped result
    // unchanged while making the values fit 32 bits.
    auto clamp = [](int64_t v) { return (br_int32)std::min<int64_t>(std::max<int64_t>(v, -1), 70000); };
    // Drops the entry without settling, so that FillRect can still queue the fill.
    ForgetKnown(pm);
    FillRect(pm, clamp(x0), clamp(y0), clamp(x1), clamp(y1), colour);
}

void BrPixelmapRectangle(br_pixelmap* pm, br_int32 x, br_int32 y, br_int32 w, br_int32 h, br_uint32 colour) {
    if (!Drawable(pm) || w <= 0 || h <= 0) return;
    // Each side is clipped by itself, so a frame partly outside shows just the sides that fall
    // inside. Corners are written twice with the same colour.
    BrPixelmapRectangleFill(pm, x, y, w, 1, colour);
    BrPixelmapRectangleFill(pm, x, y + h - 1, w, 1, colour);
    BrPixelmapRectangleFill(pm, x, y, 1, h, colour);
    BrPixelmapRectangleFill(pm, x + w - 1, y, 1, h, colour);
}

void BrPixelmapRectangleCopy(br_pixelmap* dst, br_int32 x, br_int32 y, const br_pixelmap* src, br_int32 sx, br_int32 sy,
                             br_int32 w, br_int32 h) {
    if (!Drawable(dst) || !Drawable(src) || w <= 0 || h <= 0) return;
    br_uint32 size = kPixelSize[dst->type];
    // Pixels are copied as raw bytes with no conversion, so the two types need only agree in size.
    if (kPixelSize[src->type] != size) return;
    int64_t dx0 = (int64_t)x + dst->origin_x, dy0 = (int64_t)y + dst->origin_y;
    int64_t sx0 = (int64_t)sx + src->origin_x, sy0 = (int64_t)sy + src->origin_y;
    int64_t ww = w, hh = h;
    // Clip against the source, then the destination.
    if (sx0 < 0) {
        // What is cut from one side moves the other along: with sx0 = -3 and ww = 10, dx0 grows by
        // 3 and 7 columns remain, starting at source column 0.
        dx0 -= sx0;
        ww += sx0;
        sx0 = 0;
    }
    if (sy0 < 0) {
        dy0 -= sy0;
        hh += sy0;
        sy0 = 0;
    }
    if (dx0 < 0) {
        sx0 -= dx0;
        ww += dx0;
        dx0 = 0;
    }
    if (dy0 < 0) {
        sy0 -= dy0;
        hh += dy0;
        dy0 = 0;
    }
    // Both starts are now non-negative, so the smaller room left in the two pixelmaps limits the
    // size. It may come out negative, which the next test catches.
    ww = std::min<int64_t>(ww, std::min<int64_t>(src->width - sx0, dst->width - dx0));
    hh = std::min<int64_t>(hh, std::min<int64_t>(src->height - sy0, dst->height - dy0));
    if (ww <= 0 || hh <= 0) return;
    size_t bytes = (size_t)ww * size;
    // While drawing is queued, a copy between two pixelmaps is queued after it.
    if (gKit_render_queued && src->pixels != dst->pixels &&
        KitRenderQueueCopy(RowAt(dst, (br_int32)dy0) + dx0 * size, dst->row_bytes,
                           RowAt(src, (br_int32)sy0) + sx0 * size, src->row_bytes, (int)bytes, (int)hh)) {
        // Settling here would defeat the queueing, so only the entry is dropped.
        ForgetKnown(dst);
        return;
    }
    Forget(dst);
    // Rows are walked in the order that keeps overlapping copies correct.
    bool backwards = src->pixels == dst->pixels && dy0 > sy0;
    for (int64_t i = 0; i < hh; i++) {
        // Moving rows 0 to 9 down by one must begin with row 9; going forwards, row 0 would
        // overwrite row 1 before it was read.
        int64_t r = backwards ? hh - 1 - i : i;
        br_uint8* d = RowStart(dst, (br_int32)(dy0 + r)) + dx0 * size;
        const br_uint8* s = RowStart(src, (br_int32)(sy0 + r)) + sx0 * size;
        // Source and destination may overlap within a row as well, which memmove allows and memcpy
        // does not.
        std::memmove(d, s, bytes);
    }
}

void BrPixelmapCopy(br_pixelmap* dst, const br_pixelmap* src) {
    if (!Drawable(dst) || !Drawable(src)) return;
    // The negated origins cancel those added by the rectangle copy, so both sides start at their
    // top-left corner.
    BrPixelmapRectangleCopy(dst, -dst->origin_x, -dst->origin_y, src, -src->origin_x, -src->origin_y,
                            std::min(dst->width, src->width), std::min(dst->height, src->height));
}

void BrPixelmapLine(br_pixelmap* pm, br_int32 x1, br_int32 y1, br_int32 x2, br_int32 y2, br_uint32 colour) {
    if (!Drawable(pm)) return;
    Forget(pm);
    // Clip the segment (Liang-Barsky) to the pixelmap in top-left coordinates.
    double ax = (double)x1 + pm->origin_x, ay = (double)y1 + pm->origin_y;
    double bx = (double)x2 + pm->origin_x, by = (double)y2 + pm->origin_y;
    double t0 = 0, t1 = 1, dx = bx - ax, dy = by - ay;
    double lo[2] = {0, 0}, hi[2] = {(double)pm->width - 1, (double)pm->height - 1};
    double p[2] = {ax, ay}, d[2] = {dx, dy};
    for (int k = 0; k < 2; k++) {
        // A segment parallel to this axis's sides never crosses them: it is either outside
        // altogether or not limited by them. This also avoids a division by zero.
        if (d[k] == 0) {
            if (p[k] < lo[k] || p[k] > hi[k]) return;
            continue;
        }
        // The fractions of the segment at which it meets the two sides. From x = -50 to 150 in a
        // width of 100 they are 50 / 200 = 0.25 and 149 / 200 = 0.745, which are columns 0 and 99.
        // A segment running the other way yields them in reverse, hence the swap.
        double ta = (lo[k] - p[k]) / d[k], tb = (hi[k] - p[k]) / d[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return;
    }
    br_int32 cx = (br_int32)std::lround(ax + t0 * dx), cy = (br_int32)std::lround(ay + t0 * dy);
    br_int32 ex = (br_int32)std::lround(ax + t1 * dx), ey = (br_int32)std::lround(ay + t1 * dy);
    br_int32 sx = cx < ex ? 1 : -1, sy = cy < ey ? 1 : -1;
    br_int32 adx = std::abs(ex - cx), ady = -std::abs(ey - cy);
    // Bresenham's error term, with ady held negative so that one sum serves every slope and
    // direction.
    br_int32 err = adx + ady;
    br_uint32 size = kPixelSize[pm->type];
    for (;;) {
        if (cx >= 0 && cy >= 0 && cx < pm->width && cy < pm->height)
            StorePixel(RowStart(pm, cy) + (ptrdiff_t)cx * size, size, colour);
        // Tested after the pixel is stored, so the end point is drawn and a segment of one point
        // still gives a pixel.
        if (cx == ex && cy == ey) break;
        // Both tests use the same e2, so one round can step in x and y together. From (0,0) to
        // (4,2) the pixels are (0,0), (1,1), (2,1), (3,2), (4,2).
        br_int32 e2 = 2 * err;
        if (e2 >= ady) {
            err += ady;
            cx += sx;
        }
        if (e2 <= adx) {
            err += adx;
            cy += sy;
        }
    }
}

void* BrPixelmapDirectLock(br_pixelmap* pm, br_boolean) {
    if (!pm || !pm->pixels) return nullptr;
    Forget(pm);
    // Locks nest: the flag stays until as many unlocks have come. For a sub-pixelmap the pointer
    // returned is the start of the shared store, without its base.
    pm->lock_count++;
    pm->flags |= BR_PMF_LOCKED;
    return pm->pixels;
}

br_error BrPixelmapDirectUnlock(br_pixelmap* pm) {
    if (!pm || pm->lock_count == 0) return BRE_FAIL;
    if (--pm->lock_count == 0) pm->flags &= (br_uint8)~BR_PMF_LOCKED;
    return BRE_OK;
}

void BrMapUpdate(br_pixelmap* pm, br_uint16) {
    if (pm) pm->update_stamp++;
}

void BrTableUpdate(br_pixelmap* pm, br_uint16) {
    if (pm) pm->update_stamp++;
}

void BrPixelmapDirty(const br_pixelmap* pm) { Forget(pm); }

void BrPixelmapRefill(br_pixelmap* pm, br_uint32 colour) {
    if (!Drawable(pm)) return;
    // The rectangle is passed in store coordinates, base included, as the known entries are.
    KitPixelsRefill(pm, pm->base_x, pm->base_y, pm->base_x + pm->width, pm->base_y + pm->height, colour);
}

void KitPixelsWritten(const br_pixelmap* pm, int x0, int y0, int x1, int y1) {
    Known* k = KnownOf(pm);
    if (!k || x0 >= x1 || y0 >= y1) return;
    // An empty rectangle is replaced rather than grown, since its zeros would stretch the new one
    // to the top-left corner.
    if (k->x0 >= k->x1) {
        k->x0 = x0;
        k->y0 = y0;
        k->x1 = x1;
        k->y1 = y1;
        return;
    }
    // One rectangle covers all writes: columns 10 to 20 and then 50 to 60 make 10 to 60. The
    // unwritten part between costs time on a refill but never correctness.
    k->x0 = std::min(k->x0, x0);
    k->y0 = std::min(k->y0, y0);
    k->x1 = std::max(k->x1, x1);
    k->y1 = std::max(k->y1, y1);
}

void KitPixelsRefill(br_pixelmap* pm, int x0, int y0, int x1, int y1, br_uint32 value) {
    if (!Drawable(pm)) return;
    Known* k = KnownOf(pm);
    // The store rectangle in pm's own top-left coordinates.
    const int bx = pm->base_x, by = pm->base_y;
    // Without an entry for this very value nothing can be skipped, so the whole rectangle is
    // filled. If that covers a root pixelmap, it becomes the known fill for the next call.
    if (!k || k->value != (value & 0xFFFFu) || pm->type != BR_PMT_DEPTH_16) {
        ForgetKnown(pm);
        FillRect(pm, x0 - bx, y0 - by, x1 - bx, y1 - by, value);
        if (!pm->parent && x0 <= 0 && y0 <= 0 && x1 >= pm->width && y1 >= pm->height) NoteFilled(pm, value);
        return;
    }
    // Outside the written rectangle the pixels already hold value, so only the overlap needs
    // storing. After writes to columns 100 to 199 and rows 50 to 79, clearing a whole 640 x 480
    // store touches 3000 pixels.
    const int fx0 = std::max(x0, k->x0), fy0 = std::max(y0, k->y0);
    const int fx1 = std::min(x1, k->x1), fy1 = std::min(y1, k->y1);
    // With no overlap nothing is stored at all. When the fill covers only part of the written
    // rectangle, that rectangle stays as it is, larger than needed but still true.
    if (fx0 < fx1 && fy0 < fy1) FillRect(pm, fx0 - bx, fy0 - by, fx1 - bx, fy1 - by, value);
    // The written rectangle is cleared when the fill covers it.
    if (x0 <= k->x0 && y0 <= k->y0 && x1 >= k->x1 && y1 >= k->y1) k->x0 = k->y0 = k->x1 = k->y1 = 0;
}
