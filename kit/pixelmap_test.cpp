/*
 * Exercises pixelmaps through the kit's calls and checks the result by reading the stored pixels
 * back at computed addresses, so a drawing call and its matching read cannot hide the same mistake
 * from each other. Most cases allocate small pixelmaps, draw or copy with edges chosen to be cut,
 * then probe pixels just inside and just outside the expected area. Freshly allocated pixels are
 * zero, which is how an untouched pixel is recognised. The wide-fill case works on plain memory
 * instead and switches the process-wide span level, which it puts back at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kit/kit_internal.h"
#include "kit/kit_memory.h"
#include "kit/pixelmap.h"
#include "kit/raster_internal.h"
#include "kit/registry.h"

namespace {

// Counts from the top left and ignores the origin, unlike BrPixelmapPixelGet. There is no bounds
// check, and the 2-byte step suits 16-bit types alone.
br_uint16 Pixel16(const br_pixelmap* pm, int x, int y) {
    br_uint16 v;
    std::memcpy(&v, static_cast<const br_uint8*>(pm->pixels) + (pm->base_y + y) * pm->row_bytes + (pm->base_x + x) * 2,
                2);
    return v;
}

TEST(KitPixelmap, SizesOfTheGameTypes) {
    struct Case {
        br_uint8 type;
        br_uint32 size;
    };
    const Case cases[] = {{3, 1}, {4, 2}, {5, 2}, {7, 4}, {8, 4}, {18, 2}, {31, 2}, {11, 2}, {6, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(BrPixelmapPixelSize(c.type), c.size) << int(c.type);
        br_pixelmap* pm = BrPixelmapAllocate(c.type, 5, 3, nullptr, 0);
        ASSERT_NE(pm, nullptr);
        // Rows carry no padding, even for the 3-byte type: 5 pixels of type 6 take 15 bytes.
        EXPECT_EQ(pm->row_bytes, (br_int32)(5 * c.size));
        EXPECT_EQ(pm->type, c.type);
        EXPECT_TRUE(pm->flags & BR_PMF_ROWS_CONTIGUOUS);
        BrPixelmapFree(pm);
    }
    EXPECT_EQ(BrPixelmapAllocate(99, 4, 4, nullptr, 0), nullptr);
    EXPECT_EQ(BrPixelmapAllocate(5, 0, 4, nullptr, 0), nullptr);
    // Width is stored in 16 bits, so 70000 would wrap to 4464 if it were let through.
    EXPECT_EQ(BrPixelmapAllocate(5, 70000, 4, nullptr, 0), nullptr);
}

TEST(KitPixelmap, CallersPixelsAreUsedAndKept) {
    std::vector<br_uint16> mine(4 * 2, 0);
    // Counted before the pixelmap exists, so equality after the free shows that nothing allocated
    // for it is left behind.
    br_uint32 before = BrMemBlockCount();
    br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 2, mine.data(), 0);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->pixels, mine.data());
    BrPixelmapFill(pm, 0xF800);
    // Index 7 is the last of the 4 x 2 pixels, so the fill reached the end of the caller's rows.
    EXPECT_EQ(mine[7], 0xF800);
    BrPixelmapFree(pm);
    EXPECT_EQ(BrMemBlockCount(), before);
    EXPECT_EQ(mine[0], 0xF800);  // still ours
}

TEST(KitPixelmap, SubPixelmapSharesPixelsAndClips) {
    br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_RGB_565, 16, 8, nullptr, 0);
    ASSERT_NE(pm, nullptr);
    br_pixelmap* sub = BrPixelmapAllocateSub(pm, 4, 2, 100, 3);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->pixels, pm->pixels);
    EXPECT_EQ(sub->base_x, 4);
    EXPECT_EQ(sub->base_y, 2);
    EXPECT_EQ(sub->width, 12);  // clipped to the parent
    EXPECT_EQ(sub->height, 3);
    EXPECT_EQ(sub->row_bytes, pm->row_bytes);
    BrPixelmapFill(sub, 0x1234);
    // The sub-pixelmap covers x 4 to 15 and y 2 to 4 of the parent. The probes are the pixel left
    // of its first one, its first, its last, and the one below its first column.
    EXPECT_EQ(Pixel16(pm, 3, 2), 0);
    EXPECT_EQ(Pixel16(pm, 4, 2), 0x1234);
    EXPECT_EQ(Pixel16(pm, 15, 4), 0x1234);
    EXPECT_EQ(Pixel16(pm, 4, 5), 0);
    // x 20 lies past the parent's width of 16, so clipping leaves nothing.
    EXPECT_EQ(BrPixelmapAllocateSub(pm, 20, 0, 4, 4), nullptr);
    // The sub-pixelmap goes first because the pixels it points at belong to the parent.
    BrPixelmapFree(sub);
    BrPixelmapFree(pm);
}

TEST(KitPixelmap, DrawingUsesTheOriginAndClips) {
    br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_INDEX_8, 8, 8, nullptr, 0);
    ASSERT_NE(pm, nullptr);
    pm->origin_x = 4;
    pm->origin_y = 4;
    // With the origin at 4, x -6 becomes column -2; four columns from there end at column 1, and
    // the rows work out the same way.
    BrPixelmapRectangleFill(pm, -6, -6, 4, 4, 7);  // covers (0..1, 0..1) after clipping
    const br_uint8* p = static_cast<const br_uint8*>(pm->pixels);
    EXPECT_EQ(p[0], 7);
    EXPECT_EQ(p[1 * 8 + 1], 7);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[2 * 8], 0);
    BrPixelmapPixelSet(pm, 0, 0, 9);
    EXPECT_EQ(p[4 * 8 + 4], 9);
    EXPECT_EQ(BrPixelmapPixelGet(pm, 0, 0), 9u);
    EXPECT_EQ(BrPixelmapPixelGet(pm, 100, 0), 0u);
    BrPixelmapPixelSet(pm, -100, 1000, 9);  // outside: nothing
    // A line far outside on both ends is clipped, not walked pixel by pixel.
    BrPixelmapLine(pm, -2000000000, -4, 2000000000, -4, 3);
    for (int x = 0; x < 8; x++) EXPECT_EQ(p[x], 3);
    // The start of row 1 still holds the rectangle's 7, so the line at y -4 stayed in row 0.
    EXPECT_EQ(p[8], 7);
    BrPixelmapLine(pm, -4, -4, 3, 3, 5);  // the diagonal
    // Both end points are drawn: -4 + 4 is pixel 0 and 3 + 4 is pixel 7.
    for (int i = 0; i < 8; i++) EXPECT_EQ(p[i * 8 + i], 5);
    BrPixelmapFree(pm);
}

TEST(KitPixelmap, RectangleCopyClipsBothSides) {
    br_pixelmap* src = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 4, nullptr, 0);
    br_pixelmap* dst = BrPixelmapAllocate(BR_PMT_RGB_565, 6, 6, nullptr, 0);
    ASSERT_TRUE(src && dst);
    // Every source pixel gets a different nonzero value, so a shifted copy shows up and 0 still
    // means not written.
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) BrPixelmapPixelSet(src, x, y, (br_uint32)(y * 16 + x + 1));
    // The 8 x 8 request is cut by the source to 4 x 4, then by the destination to the 2 columns
    // right of x 4 and to the rows from 0 down.
    BrPixelmapRectangleCopy(dst, 4, -1, src, 0, 0, 8, 8);
    // Source columns 0..1 land at dst x 4..5; source rows 1.. at dst rows 0..
    EXPECT_EQ(Pixel16(dst, 4, 0), 1 * 16 + 0 + 1);
    EXPECT_EQ(Pixel16(dst, 5, 2), 3 * 16 + 1 + 1);
    EXPECT_EQ(Pixel16(dst, 3, 0), 0);
    // Source row 3 lands on row 2, so row 3 must stay empty.
    EXPECT_EQ(Pixel16(dst, 4, 3), 0);
    // A source rectangle starting left of the source is cut on both.
    BrPixelmapRectangleCopy(dst, 0, 5, src, -1, 0, 3, 1);
    // Column 0 would take source column -1, so it is skipped rather than the copy being moved
    // left; columns 1 and 2 take source columns 0 and 1.
    EXPECT_EQ(Pixel16(dst, 0, 5), 0);
    EXPECT_EQ(Pixel16(dst, 1, 5), 1);
    EXPECT_EQ(Pixel16(dst, 2, 5), 2);
    EXPECT_EQ(Pixel16(dst, 3, 5), 0);
    // Types of another size are not copied.
    br_pixelmap* other = BrPixelmapAllocate(BR_PMT_INDEX_8, 4, 4, nullptr, 0);
    BrPixelmapFill(other, 0xFF);
    BrPixelmapCopy(dst, other);
    EXPECT_EQ(Pixel16(dst, 0, 0), 0);
    // A whole copy of the common size.
    BrPixelmapCopy(dst, src);
    EXPECT_EQ(Pixel16(dst, 3, 3), 3 * 16 + 3 + 1);
    // Overlapping copy within one pixelmap keeps the source intact while moving.
    BrPixelmapRectangleCopy(dst, 0, 1, dst, 0, 0, 6, 5);
    // Rows 0 to 4 move down by one. A plain top-down copy would read rows it had already
    // overwritten and repeat row 0 all the way down; (3, 4) would then hold 4 instead of 52.
    EXPECT_EQ(Pixel16(dst, 0, 1), 1);
    EXPECT_EQ(Pixel16(dst, 3, 4), 3 * 16 + 3 + 1);
    BrPixelmapFree(src);
    BrPixelmapFree(dst);
    BrPixelmapFree(other);
}

TEST(KitPixelmap, MatchCloneAndLock) {
    br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_RGB_555, 10, 6, nullptr, 0);
    ASSERT_NE(pm, nullptr);
    pm->origin_x = 5;
    BrPixelmapFill(pm, 0x7FFF);
    br_pixelmap* off = BrPixelmapMatch(pm, BR_PMMATCH_OFFSCREEN);
    br_pixelmap* depth = BrPixelmapMatch(pm, BR_PMMATCH_DEPTH_16);
    ASSERT_TRUE(off && depth);
    EXPECT_EQ(off->type, BR_PMT_RGB_555);
    EXPECT_EQ(depth->type, BR_PMT_DEPTH_16);
    EXPECT_TRUE(depth->flags & BR_PMF_DEPTH);
    EXPECT_EQ(depth->width, 10);
    EXPECT_EQ(depth->height, 6);
    EXPECT_NE(off->pixels, pm->pixels);
    // The match takes over the origin as well as the size, so the same drawing coordinates reach
    // the same pixels in both.
    EXPECT_EQ(off->origin_x, 5);
    br_pixelmap* clone = BrPixelmapClone(pm);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Pixel16(clone, 9, 5), 0x7FFF);
    EXPECT_EQ(BrPixelmapDirectLock(pm, 1), pm->pixels);
    EXPECT_TRUE(pm->flags & BR_PMF_LOCKED);
    EXPECT_EQ(BrPixelmapDirectUnlock(pm), (br_error)BRE_OK);
    EXPECT_FALSE(pm->flags & BR_PMF_LOCKED);
    // The single lock has already been released, so a second unlock must report an error.
    EXPECT_NE(BrPixelmapDirectUnlock(pm), (br_error)BRE_OK);
    br_uint32 stamp = pm->update_stamp;
    BrMapUpdate(pm, BR_MAPU_ALL);
    EXPECT_NE(pm->update_stamp, stamp);
    for (br_pixelmap* p : {pm, off, depth, clone}) BrPixelmapFree(p);
}

TEST(KitPixelmap, FreeTakesPixelmapOutOfTheRegistries) {
    br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_INDEX_8, 2, 2, nullptr, 0);
    pm->identifier = BrResStrDup(pm, "gone.pix");
    BrMapAdd(pm);
    BrTableAdd(pm);
    BrPixelmapFree(pm);
    // An entry left in either registry would make these lookups reach a freed pixelmap and its
    // name.
    EXPECT_EQ(BrMapFind("gone.pix"), nullptr);
    EXPECT_EQ(BrTableFind("gone.pix"), nullptr);
}

// The wide fills of each level write every pair of bytes of each row, from
// any byte of memory, and nothing else (rows 3 apart by a stride that
// leaves bytes between them; an odd last byte stays).
TEST(KitPixelmap, WideFillsWriteEachRowExactly) {
    for (int level : {raster::kSpans_sse2, raster::kSpans_avx2}) {
        raster::UseSpanLevel(level);
        for (int bytes = 0; bytes <= 300; ++bytes)
            for (int offset = 0; offset < 4; ++offset) {
                // The stride is 37 bytes more than the row, so it is odd for even lengths and rows
                // then start on changing alignments.
                const int stride = bytes + 37, rows = 3;
                // The filler value surrounds the rows: at least 8 bytes before the first and 53
                // after the last stride, to catch writes outside.
                std::vector<br_uint8> store((size_t)stride * rows + 64, 0xA5);
                KitFillRows16(store.data() + 8 + offset, stride, bytes, rows, 0x1C3E);
                int wrong = 0;
                for (size_t i = 0; i < store.size(); ++i) {
                    // Bytes before the first row get row -1, as dividing a small negative offset
                    // would round to row 0.
                    const long at = (long)i - 8 - offset, row = at >= 0 ? at / stride : -1, col = at - row * stride;
                    // An odd length loses its last byte: 5 bytes leave columns 0 to 3 filled.
                    const bool filled = row >= 0 && row < rows && col < (bytes & ~1);
                    // The low byte of 0x1C3E comes first in memory, so even columns hold 0x3E.
                    const br_uint8 expected = !filled ? 0xA5 : col % 2 == 0 ? 0x3E : 0x1C;
                    wrong += store[i] != expected;
                }
                EXPECT_EQ(wrong, 0) << "level " << level << " bytes " << bytes << " offset " << offset;
            }
    }
    raster::UseSimdSpans(true);
}

TEST(KitPixelmap, InvertedRowsRunBottomUp) {
    br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_INDEX_8, 3, 2, nullptr, BR_PMAF_INVERTED);
    ASSERT_NE(pm, nullptr);
    // The pixel pointer addresses the top row, which is last in memory, and each row down steps
    // back 3 bytes.
    EXPECT_EQ(pm->row_bytes, -3);
    BrPixelmapPixelSet(pm, 0, 0, 1);
    BrPixelmapPixelSet(pm, 0, 1, 2);
    const br_uint8* top = static_cast<const br_uint8*>(pm->pixels);
    EXPECT_EQ(top[0], 1);
    EXPECT_EQ(top[-3], 2);
    BrPixelmapFree(pm);
}

}  // namespace
