/*
 * Exercises colour packing, palette conversion, 8-bit onto 16-bit blits, fade table caching, back
 * screen locking and the pixelmap helpers against small pixelmaps with hand-computed pixels. Tests
 * steer the code through shared globals such as the back screen type, the render palette and the
 * 16-bit palette's valid flag, and set them before the call that reads them. Pixelmaps made here
 * are freed by the test that made them, and a global pointing at one is cleared first. Files for
 * the fade tables go under the fixture's data folder.
 */
#include "platform/shade_tables.h"

#include <gtest/gtest.h>

#include "kit/render_internal.h"
#include "platform/media_test_support.h"
#include "platform/platform_test_support.h"
#include "platform/win32_main.h"

namespace {

class ShadeTablesTest : public MediaTest {
  protected:
    // Rows are fade levels and columns are palette indices, so the level is passed as y and the
    // index as x. It reads one byte, which suits only tables of 8-bit indices.
    static uint8_t At(br_pixelmap* table, int level, int index) {
        return *static_cast<uint8_t*>(BrPixelmapPixelAddress(table, index, level));
    }
};

TEST_F(ShadeTablesTest, PaletteEntriesAsScreenPixels) {
    br_pixelmap* palette = MakeTestPalette(nullptr, {0, 0x00FF8040});
    // The same entry packs differently by screen type. For 0xFF8040, 565 gives 31 << 11 | 32 << 5
    // | 8 = 0xFC08, while 555 keeps one green bit fewer: 31 << 10 | 16 << 5 | 8 = 0x7E08.
    gBack_screen_type = BR_PMT_RGB_565;
    EXPECT_EQ(PaletteEntryToPixel(palette, 1), 0xFC08u);
    EXPECT_EQ(ColourToPixel(0xFFFFFF), 0xFFFFu);
    gBack_screen_type = BR_PMT_RGB_555;
    EXPECT_EQ(PaletteEntryToPixel(palette, 1), 0x7E08u);
    BrPixelmapFree(palette);
}

TEST_F(ShadeTablesTest, PackPixelColourByType) {
    struct {
        br_uint8 type;
        uint32_t expected;
    } cases[] = {{BR_PMT_RGB_555, 0x7E08},   {BR_PMT_RGB_565, 0xFC08},   {BR_PMT_RGBA_8888, 0xFF80407F},
                 {BR_PMT_RGBA_4444, 0xF847}, {BR_PMT_ARGB_1555, 0x7E08}, {BR_PMT_RGBX_888, 0xFF8040}};
    for (const auto& c : cases) {
        br_pixelmap* pm = MakeTestPixelmap(c.type, 1, 1, nullptr, 0);
        EXPECT_EQ(PackPixelColour(pm, 0xFF, 0x80, 0x40, 127), c.expected) << (int)c.type;
        BrPixelmapFree(pm);
    }
    br_pixelmap* pm = MakeTestPixelmap(BR_PMT_ARGB_1555, 1, 1, nullptr, 0);
    // 128 is the lowest alpha that sets the single alpha bit; 127 in the cases above leaves it
    // clear.
    EXPECT_EQ(PackPixelColour(pm, 0, 0, 0, 128), 0x8000u);
    BrPixelmapFree(pm);
}

// A packed colour stored in a pixelmap reads back as the same colour (to the
// type's precision) through the renderer's decoding.
TEST_F(ShadeTablesTest, PackedColoursDecodeAsTheKitReadsThem) {
    struct {
        br_uint8 type;
        int bits[3];     // red, green, blue
        int alpha_bits;  // 0: decoded as 1 (opaque)
    } types[] = {{BR_PMT_RGB_555, {5, 5, 5}, 0},   {BR_PMT_RGB_565, {5, 6, 5}, 0},   {BR_PMT_RGBX_888, {8, 8, 8}, 0},
                 {BR_PMT_RGBA_8888, {8, 8, 8}, 8}, {BR_PMT_RGBA_4444, {4, 4, 4}, 4}, {BR_PMT_ARGB_1555, {5, 5, 5}, 1}};
    const int colours[][4] = {{0xFF, 0x80, 0x40, 0x7F}, {0x12, 0xED, 0x9C, 0xF0}, {0x00, 0x00, 0x00, 0x00}};
    for (const auto& t : types) {
        for (const auto& c : colours) {
            SCOPED_TRACE(testing::Message()
                         << "type " << (int)t.type << ", colour " << c[0] << " " << c[1] << " " << c[2] << " " << c[3]);
            br_pixelmap* pm = MakeTestPixelmap(t.type, 1, 1, nullptr, 0);
            uint32_t packed = PackPixelColour(pm, c[0], c[1], c[2], c[3]);
            int bytes = RenderPixelBytes(t.type);
            ASSERT_GT(bytes, 0);
            uint8_t* pixel = static_cast<uint8_t*>(BrPixelmapPixelAddress(pm, 0, 0));
            // Stores the packed value least significant byte first, for as many bytes as the type
            // has, so that RenderLoadPixel finds it as it would in a real pixelmap.
            for (int i = 0; i < bytes; i++) pixel[i] = (uint8_t)(packed >> (8 * i));
            int decoded[4];
            ASSERT_TRUE(RenderDecodePixel(t.type, RenderLoadPixel(pixel, bytes), &decoded[0], &decoded[1], &decoded[2],
                                          &decoded[3]));
            // Only the bits the type can hold are compared. With five bits, 0xED becomes 0xED >> 3
            // = 29 on both sides, so however the decoder fills the low bits does not matter.
            for (int i = 0; i < 3; i++) EXPECT_EQ(decoded[i] >> (8 - t.bits[i]), c[i] >> (8 - t.bits[i])) << i;
            // Decoded alpha is compared unshifted, in the field's own range: 0xF0 is expected as
            // 15 from four bits and as 1 from a single bit.
            EXPECT_EQ(decoded[3], t.alpha_bits == 0 ? 1 : c[3] >> (8 - t.alpha_bits));
            BrPixelmapFree(pm);
        }
    }
}

TEST_F(ShadeTablesTest, BlacksAndNearestRenderColour) {
    // Entries 2 and 3 are equal on purpose: the search for 0x000011 below must settle the tie on
    // the lower index.
    br_pixelmap* palette = MakeTestPalette(nullptr, {0x777777, 0, 0x000010, 0x000010});
    FixPaletteBlacks(palette);
    const uint32_t* entries = static_cast<const uint32_t*>(palette->pixels);
    EXPECT_EQ(entries[0], 0u);
    EXPECT_EQ(entries[1], 0x010101u);
    gRender_palette = palette;
    EXPECT_EQ(FindNearestRenderPaletteColour(0x000000), 0);  // entry 0 counts here
    EXPECT_EQ(FindNearestRenderPaletteColour(0x000011), 2);
    // Cleared before the palette is freed, so that the global never points at freed memory.
    gRender_palette = nullptr;
    BrPixelmapFree(palette);
}

TEST_F(ShadeTablesTest, FifteenBitConversionDropsTheLowGreenBit) {
    br_pixelmap* pm = MakeTestPixelmap(BR_PMT_RGB_565, 2, 1, nullptr, 0xFFFF);
    // Asking for 565 must leave the pixelmap as it is; only the second call converts. White 0xFFFF
    // has green 63, which halves to 31, giving 0x7FFF.
    Convert16BitPixelmapTo15Bit(pm->pixels, BR_PMT_RGB_565, pm);
    EXPECT_EQ(pm->type, BR_PMT_RGB_565);
    Convert16BitPixelmapTo15Bit(pm->pixels, BR_PMT_RGB_555, pm);
    EXPECT_EQ(pm->type, BR_PMT_RGB_555);
    EXPECT_EQ(BrPixelmapPixelGet(pm, 1, 0), 0x7FFFu);
    BrPixelmapFree(pm);
}

TEST_F(ShadeTablesTest, EightBitBlitsThroughTheSixteenBitPalette) {
    br_pixelmap* palette = MakeTestPalette(nullptr, {0xFFFFFF, 0xFF0000, 0x00FF00});
    // After the two sets below the source rows read 1 0 and 2 1, that is red, white and green,
    // red. Index 0 is given a visible colour so that a skipped pixel can be told from a drawn one.
    br_pixelmap* src = MakeTestPixelmap(BR_PMT_INDEX_8, 2, 2, nullptr, 1);
    BrPixelmapPixelSet(src, 1, 0, 0);
    BrPixelmapPixelSet(src, 0, 1, 2);
    br_pixelmap* dest = MakeTestPixelmap(BR_PMT_RGB_565, 4, 3, nullptr, 0x1111);
    Blit8BitTo16BitClippedNoOrigin(dest, 3, 2, src, 0, 0, 2, 2, palette);  // clipped to one pixel
    EXPECT_EQ(BrPixelmapPixelGet(dest, 3, 2), 0xF800u);
    Blit8BitTo16BitClippedNoOrigin(dest, 0, 0, src, 0, 0, 2, 2, palette);
    EXPECT_EQ(BrPixelmapPixelGet(dest, 1, 0), 0x1111u);  // index 0 transparent
    EXPECT_EQ(BrPixelmapPixelGet(dest, 0, 1), 0x07E0u);
    Copy8BitTo16Bit(dest, src, palette);
    EXPECT_EQ(BrPixelmapPixelGet(dest, 1, 0), 0xFFFFu);  // index 0 drawn
    // A shear of 0x10000 is one whole pixel per row, so row 1 starts at x = 1 and its red second
    // pixel lands at x = 2.
    Blit8BitTo16BitSheared(dest, 0, 0, src, 0, 0, 2, 2, 0x10000, palette);
    EXPECT_EQ(BrPixelmapPixelGet(dest, 2, 1), 0xF800u);                 // second row one pixel right
    Blit8BitTo16BitUnclipped(dest, -5, 100, src, 0, 0, 2, 2, palette);  // outside: nothing, no fault
    Copy8BitTo16BitDestSize(dest, src, palette);                        // dest larger than src: no fault
    // Five rows hold one untouched row above top = 1 and two source rows doubled to four. Source
    // pixel (0, 0) covers columns 0 and 1 of rows 1 and 2; pixel (0, 1) covers the same columns of
    // rows 3 and 4.
    br_pixelmap* doubled = MakeTestPixelmap(BR_PMT_RGB_565, 4, 5, nullptr, 0x1111);
    Double8BitTo16BitPixelmap(doubled, src, palette, 1, 2, 2);
    EXPECT_EQ(BrPixelmapPixelGet(doubled, 1, 2), 0xF800u);
    EXPECT_EQ(BrPixelmapPixelGet(doubled, 1, 3), 0x07E0u);
    EXPECT_EQ(BrPixelmapPixelGet(doubled, 0, 0), 0x1111u);
    // A width of 641 must end in the fatal error rather than be drawn.
    EXPECT_EQ(FatalMessage([&] { Double8BitTo16BitPixelmap(doubled, src, palette, 0, 641, 1); }),
              "Sorry, but Ruckstorm has run out of memory (Double8BitTo16BitPixelmap)");
    BrPixelmapFree(doubled);
    BrPixelmapFree(dest);
    BrPixelmapFree(src);
    BrPixelmapFree(palette);
}

TEST_F(ShadeTablesTest, TheSixteenBitPaletteFollowsPaletteChanges) {
    br_pixelmap* palette = MakeTestPalette(nullptr, {0, 0xFF0000});
    br_pixelmap* table = Get16BitPalette(palette);
    EXPECT_EQ(static_cast<uint16_t*>(table->pixels)[1], 0xF800u);
    // Writing the entries directly does not tell the cache, so the old red pixel is still
    // returned. Code that changes a palette this way must clear gPalette_16_bit_valid to have the
    // copy rebuilt.
    static_cast<uint32_t*>(palette->pixels)[1] = 0x0000FF;
    EXPECT_EQ(static_cast<uint16_t*>(Get16BitPalette(palette)->pixels)[1], 0xF800u);  // still valid
    gPalette_16_bit_valid = 0;
    EXPECT_EQ(static_cast<uint16_t*>(Get16BitPalette(palette)->pixels)[1], 0x001Fu);
    BrPixelmapFree(palette);
}

TEST_F(ShadeTablesTest, FadeTablesAreNamedByColourAndCachedAsFiles) {
    char name[16];
    // Each channel is two letters, high nibble first, counted from A: 255 is PP, 0 is AA and 254
    // (15, 14) is PO. The name takes 13 bytes with its terminator.
    FadeShadeTableName(name, 255, 0, 254);
    EXPECT_STREQ(name, "stPPAAPO.TAB");
    br_pixelmap* palette = MakeTestPalette(nullptr, {0, 0xFF0000, 0x0000FF});
    // The folder must exist before the first table is made, since the saved file is looked for
    // there below.
    std::filesystem::create_directories(Data("SHADETAB"));
    // Blue 250 is not in the palette; entry 2 (0x0000FF) is its nearest colour, hence index 2
    // throughout. 250 is 0xFA, which names the file with PK.
    br_pixelmap* one = MakeFadeShadeTable(1, palette, 0, 0, 250, 0.25f, 0.5f, 0.75f, 1.0f);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->height, 1);
    for (int i = 0; i < 256; i++) {
        ASSERT_EQ(At(one, 0, i), 2) << i;  // t = 1: everything the target
    }
    EXPECT_EQ(BrTableFind("stAAAAPK.TAB"), one);
    EXPECT_TRUE(std::filesystem::exists(Data("SHADETAB/stAAAAPK.TAB")));
    BrPixelmapFree(one);
    // The same colour with another curve reads the saved file.
    br_pixelmap* again = MakeFadeShadeTable(1, palette, 0, 0, 250, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(At(again, 0, 1), 2);
    BrPixelmapFree(again);
    // Another number of levels is made again, not read past the saved rows.
    br_pixelmap* four = MakeFadeShadeTable(4, palette, 0, 0, 250, 0.25f, 0.5f, 0.75f, 1.0f);
    ASSERT_EQ(four->height, 4);
    EXPECT_EQ(At(four, 0, 1), 1);  // level 0 keeps the colour
    EXPECT_EQ(At(four, 3, 1), 2);
    BrPixelmapFree(four);
    // Reading the file back proves that the four-level table replaced the one-level file of the
    // same name.
    br_pixelmap* saved = BrPixelmapLoad(Data("SHADETAB/stAAAAPK.TAB").c_str());
    EXPECT_EQ(saved->height, 4);
    BrPixelmapFree(saved);
    BrPixelmapFree(palette);
}

TEST_F(ShadeTablesTest, BackScreenLocking) {
    EXPECT_EQ(PDUnlockBackScreen(), 0);
    br_pixelmap* screen = MakeTestPixelmap(BR_PMT_RGB_565, 2, 2, nullptr, 0);
    // BR_PMF_NO_ACCESS marks the pixels as unreachable, which makes PDLockBackScreen take a real
    // lock.
    screen->flags |= BR_PMF_NO_ACCESS;
    gBack_screen = screen;
    EXPECT_EQ(PDUnlockBackScreen(), 0);  // not reachable until locked
    PDLockBackScreen();
    EXPECT_NE(screen->flags & BR_PMF_LOCKED, 0);
    PDLockBackScreen();  // already reachable: no second lock
    // The count stays at one after two lock calls, so a single unlock is enough to release the
    // screen.
    EXPECT_EQ(screen->lock_count, 1u);
    EXPECT_EQ(PDUnlockBackScreen(), 1);
    EXPECT_EQ(screen->flags & BR_PMF_LOCKED, 0);
    gBack_screen = nullptr;
    BrPixelmapFree(screen);
}

TEST_F(ShadeTablesTest, PixelmapHelpersStartAtTheOrigin) {
    br_pixelmap* pm = NewPixelmap(BR_PMT_RGB_565, 3, 2, nullptr, 0);
    ASSERT_NE(pm, nullptr);
    // Coordinates count from the origin, so with origin_x = 1 the leftmost stored column is x =
    // -1. The fill and the copy below start there, and the copy's three columns span the full
    // width.
    pm->origin_x = 1;
    br_pixelmap* match = NewMatchingPixelmap(pm, BR_PMT_RGB_565, 3, 2, 0);
    EXPECT_EQ(match->origin_x, 0);
    FillPixelmapRect(pm, -1, 0, 1, 1, 0x4444);
    CopyPixelmapRect(match, -0, 0, pm, -1, 0, 3, 2);
    EXPECT_EQ(BrPixelmapPixelGet(match, 0, 0), 0x4444u);
    BrPixelmapFree(match);
    BrPixelmapFree(pm);
}

}  // namespace
