// Pixelmap-font kinds, font switches, .FNT parsing and digit strips.
#include "platform/pixelmap_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit.h"
#include "platform/media_test_support.h"
#include "platform/platform_test_support.h"
#include "platform/poly_fonts.h"

namespace {

class PixelmapFontTest : public MediaTest {
  protected:
    void SetUp() override {
        MediaTest::SetUp();
        InitFontTable();
    }
    void TearDown() override {
        for (int kind = 0; kind < kPixelmap_font_count; kind++) {
            DisposeFont(kind);
        }
        ResetPolyFontsForTests();
        MediaTest::TearDown();
    }
    void WriteMetrics(const char* kind, const std::string& text) {
        folder_.Write(std::string("DATA/64X48X8/FONTS/") + kind + ".TXT", "@\r\n" + text);
    }
};

TEST_F(PixelmapFontTest, KindsMapOntoTheirSlots) {
    EXPECT_STREQ(PixelmapFontName(0), "TYPEABLE");
    EXPECT_STREQ(PixelmapFontName(23), "OPPOSTAT");
    EXPECT_EQ(PixelmapFontSlot(5), 16);
    EXPECT_EQ(PixelmapFontName(24), nullptr);
    EXPECT_EQ(PixelmapFontSlot(-1), -1);
    // A record never loaded is drawn in the slot of kind 11.
    EXPECT_EQ(gPixelmap_fonts[4].kind, 11);
    EXPECT_EQ(SlotOfPixelmapFont(&gPixelmap_fonts[4]), 13);
}

TEST_F(PixelmapFontTest, MetricsFilesAndTheirWidthTables) {
    WriteMetrics("TIMER", "9\r\n6\r\n1\r\n32\r\n64\r\n");
    LoadFont(5);
    EXPECT_TRUE(gPixelmap_fonts[5].loaded);
    EXPECT_EQ(gPixelmap_fonts[5].kind, 5);
    EXPECT_EQ(gPixelmap_fonts[5].metrics[3], 32);
    EXPECT_EQ(gPixelmap_fonts[5].widths[0], 0);  // fixed pitch: no widths read
    // Proportional (second value below 1) with a count past the table: only
    // the table's 224 widths are read.
    std::string text = "9\r\n0\r\n1\r\n32\r\n100000\r\n";
    for (int i = 0; i < 230; i++) {
        text += std::to_string(i + 1) + "\r\n";
    }
    WriteMetrics("TYPEABLE", text);
    LoadFont(0);
    EXPECT_EQ(gPixelmap_fonts[0].widths[0], 1);
    EXPECT_EQ(gPixelmap_fonts[0].widths[223], 224);
    LoadFont(0);  // once only
    DisposeFont(0);
    EXPECT_FALSE(gPixelmap_fonts[0].loaded);
    LoadFont(99);  // no such kind
    EXPECT_EQ(FatalMessage([] { LoadFont(1); }), "Can't load font width table 'ORANGHED'");
}

// .FNT bytes: the header of 796 bytes and S bytes of glyph data.
std::vector<uint8_t> FntBytes(uint32_t glyph_size, size_t data_size, uint16_t offset_of_a) {
    std::vector<uint8_t> bytes(796 + data_size, 0);
    bytes[5] = 8;  // glyph width 8
    bytes[7] = 7;  // height 7
    bytes[24 + 'A'] = 6;
    bytes[280 + 2 * 'A'] = (uint8_t)(offset_of_a >> 8);
    bytes[281 + 2 * 'A'] = (uint8_t)offset_of_a;
    for (int i = 0; i < 4; i++) {
        bytes[792 + i] = (uint8_t)(glyph_size >> (24 - 8 * i));
    }
    for (size_t i = 0; i < data_size; i++) {
        bytes[796 + i] = (uint8_t)(i + 1);
    }
    return bytes;
}

TEST_F(PixelmapFontTest, FntFilesAreReadBigEndianAndBadOnesRefused) {
    std::vector<uint8_t> good = FntBytes(14, 14, 7);
    good[0] = 0x81;
    good[3] = 0x04;  // flags 0x81000004
    good[9] = 2;     // spacing 2, 3
    good[11] = 3;
    tBr_font* font = ParseBRenderFont(good.data(), good.size());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->flags, 0x81000004u);
    EXPECT_EQ(font->glyph_width, 8);
    EXPECT_EQ(font->glyph_height, 7);
    EXPECT_EQ(font->spacing_x, 2);
    EXPECT_EQ(font->spacing_y, 3);
    EXPECT_EQ(font->widths['A'], 6);
    EXPECT_EQ(font->encoding['A'], 7);
    EXPECT_EQ(font->glyph_size, 14u);
    EXPECT_EQ(font->glyphs[7], 8);
    FreeBRenderFont(font);
    // Truncated header, glyph data shorter than its size, an offset past the data.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 795);
    EXPECT_EQ(ParseBRenderFont(truncated.data(), truncated.size()), nullptr);
    std::vector<uint8_t> short_data = FntBytes(100, 14, 7);
    EXPECT_EQ(ParseBRenderFont(short_data.data(), short_data.size()), nullptr);
    std::vector<uint8_t> far_offset = FntBytes(14, 14, 14);
    EXPECT_EQ(ParseBRenderFont(far_offset.data(), far_offset.size()), nullptr);
    std::vector<uint8_t> huge = FntBytes(0xFFFFFFFFu, 14, 0);
    EXPECT_EQ(ParseBRenderFont(huge.data(), huge.size()), nullptr);
    // Cut anywhere before the glyph data ends.
    for (size_t size = 0; size < good.size(); size++) {
        EXPECT_EQ(ParseBRenderFont(good.data(), size), nullptr) << size;
    }
    // Through the file layer.
    folder_.Write("DATA/64X48X8/FONTS/T.FNT", std::string(good.begin(), good.end()));
    font = LoadBRenderFont("T.FNT");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->encoding['A'], 7);
    FreeBRenderFont(font);
    folder_.Write("DATA/64X48X8/FONTS/BAD.FNT", std::string(far_offset.begin(), far_offset.end()));
    EXPECT_EQ(LoadBRenderFont("BAD.FNT"), nullptr);
}

TEST_F(PixelmapFontTest, DigitStripsDrawRightToLeft) {
    // A strip 2 wide with digit d in rows 2d and 2d + 1, of value d + 1.
    br_pixelmap* strip = MakeTestPixelmap(BR_PMT_RGB_565, 2, 20, nullptr, 0);
    for (int y = 0; y < 20; y++) {
        BrPixelmapPixelSet(strip, 0, y, (uint32_t)(y / 2 + 1));
        BrPixelmapPixelSet(strip, 1, y, (uint32_t)(y / 2 + 1));
    }
    const struct {
        int value, leading;
        std::vector<uint32_t> columns;  // pixel of each position's first column
    } cases[] = {
        {42, 0, {0, 0, 5, 3}},
        {42, 1, {1, 1, 5, 3}},
        {0, 0, {0, 0, 0, 1}},
        {12345, 0, {3, 4, 5, 6}},  // digits beyond the positions are dropped
    };
    for (const auto& c : cases) {
        br_pixelmap* dest = MakeTestPixelmap(BR_PMT_RGB_565, 12, 2, nullptr, 0);
        DrawNumberWithDigitPixelmaps(strip, dest, 0, 0, 3, 2, c.value, 4, c.leading);
        std::vector<uint32_t> got;
        for (int k = 0; k < 4; k++) {
            got.push_back(BrPixelmapPixelGet(dest, 3 * k, 1));
        }
        EXPECT_EQ(got, c.columns) << c.value;
        BrPixelmapFree(dest);
    }
    BrPixelmapFree(strip);
}

// Font switches over the demo fonts (build/game).
class FontSwitchTest : public PixelmapFontTest {
  protected:
    void SetUp() override {
        PixelmapFontTest::SetUp();
        data_path_.UseDemo();
        InitPolyFonts();
    }
};

TEST_F(FontSwitchTest, ASwitchByteNamesRecord256MinusItsValue) {
    LoadFont(1);  // ORANGHED: slot 12, the 8-pixel font
    int a_small = GetPolyFontCharWidth(12, 'A');
    int a_unloaded = GetPolyFontCharWidth(13, 'A'), gap_unloaded = GetPolyFontGap(13);
    // Record 4 was never loaded: its text goes in the slot of kind 11 (13).
    EXPECT_EQ(GetTextWidthWithFontSwitches(&gPixelmap_fonts[4], "AA"), 2 * a_unloaded + gap_unloaded);
    // "A", then 255 selects record 1, then "A": a gap after every character but the last.
    EXPECT_EQ(GetTextWidthWithFontSwitches(&gPixelmap_fonts[4],
                                           "A\xff"
                                           "A"),
              a_unloaded + gap_unloaded + a_small);
    // A byte naming a record outside the table leaves the font as it is.
    EXPECT_EQ(GetTextWidthWithFontSwitches(&gPixelmap_fonts[4],
                                           "A\x80"
                                           "A"),
              2 * a_unloaded + gap_unloaded);
    // Drawing: each run at the running x; no character for the switch bytes.
    DrawTextWithFontSwitches(10, 20, &gPixelmap_fonts[4],
                             "A\xff"
                             "B\x80");
    EXPECT_EQ(gTemporary_actor_count, 0);  // drawn at once
    EXPECT_EQ(GetTextWidthInFont(&gPixelmap_fonts[1], "AB"), GetPolyFontTextWidth(12, "AB"));
}

}  // namespace
