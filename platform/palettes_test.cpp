/*
 * Checks palette switching through the global pointers and flags, using small palettes registered
 * under the names InitPalettes looks up. Tests that need a running palette system call Register
 * first; the others exercise the fatal lookup or the colour search, which needs no start-up.
 */
#include "platform/palettes.h"

#include <gtest/gtest.h>

#include "platform/media_test_support.h"
#include "platform/platform_test_support.h"

namespace {

class PalettesTest : public MediaTest {
  protected:
    // Both palettes go into the table before InitPalettes, which ends in a fatal error if either
    // is absent.
    void Register(std::vector<uint32_t> render_entries) {
        render_ = BrTableAdd(MakeTestPalette("WRRENDER.PAL", render_entries));
        flic_ = BrTableAdd(MakeTestPalette("WRACEFLC.PAL", {0xFFFFFF}));
        InitPalettes();
    }
    // The fixture made these two palettes and frees them itself; ResetPalettesForTests would only
    // drop the pointers to them.
    void TearDown() override {
        BrPixelmapFree(render_);
        BrPixelmapFree(flic_);
        MediaTest::TearDown();
    }
    static uint32_t Entry(br_pixelmap* palette, int i) { return static_cast<uint32_t*>(palette->pixels)[i]; }
    br_pixelmap* render_ = nullptr;
    br_pixelmap* flic_ = nullptr;
};

TEST_F(PalettesTest, StartUpMakesTheRenderPaletteSafeAndCurrent) {
    std::vector<uint32_t> entries(18, 0x445566);
    entries[0] = 0xFFFFFF;
    // A black away from entry 0 must come out as 0x010101, while entry 0 itself must be 0.
    entries[17] = 0;
    Register(entries);
    EXPECT_EQ(gRender_palette, render_);
    EXPECT_EQ(gRace_flic_palette, flic_);
    EXPECT_EQ(Entry(render_, 0), 0u);
    EXPECT_EQ(Entry(render_, 17), 0x010101u);
    EXPECT_EQ(Entry(gCurrent_palette, 17), 0x010101u);
    EXPECT_EQ(gPalette_changed, 0);
    // Changed in place, then restored from the start-up copy.
    static_cast<uint32_t*>(render_->pixels)[5] = 0xABCDEF;
    ResetRenderPaletteFromCopy();
    EXPECT_EQ(Entry(render_, 5), 0x445566u);
}

TEST_F(PalettesTest, MissingPalettesAreFatal) {
    EXPECT_EQ(FatalMessage([] { InitPalettes(); }), "Unable to find required palette");
    // Now only the race flic palette is missing, so the second lookup is the one that fails.
    // Assigning render_ lets TearDown free the palette.
    BrTableAdd(render_ = MakeTestPalette("WRRENDER.PAL"));
    EXPECT_EQ(FatalMessage([] { InitPalettes(); }), "Unable to find required palette");
}

TEST_F(PalettesTest, MakingAPaletteCurrentBlackensItsFirstEntry) {
    Register({});
    br_pixelmap* other = MakeTestPalette("other", {0xFFFFFF, 0x123456});
    // Set by hand so that the clearing by SetCurrentPalette can be seen.
    gPalette_16_bit_valid = 1;
    SetCurrentPalette(other);
    EXPECT_EQ(Entry(other, 0), 0u);
    EXPECT_EQ(Entry(gCurrent_palette, 0), 0u);
    EXPECT_EQ(Entry(gCurrent_palette, 1), 0x123456u);
    EXPECT_EQ(gPalette_16_bit_valid, 0);
    EXPECT_EQ(gPalette_changed, 1);
    BrPixelmapFree(other);
}

TEST_F(PalettesTest, RangesLeaveEntryZeroUnlessTheyStartThere) {
    Register({});
    br_pixelmap* other = MakeTestPalette("other", {0xFFFFFF, 0x111111, 0, 0, 0, 0x555555, 0x666666});
    SetPaletteRange(other, 5, 2);
    EXPECT_EQ(Entry(other, 0), 0xFFFFFFu);
    EXPECT_EQ(Entry(gCurrent_palette, 5), 0x555555u);
    EXPECT_EQ(Entry(gCurrent_palette, 7), 7u * 0x010101u);  // not in the range: the render palette's
    SetPaletteRange(other, 250, 100);                       // cut at the end
    // A range of one entry at the start is enough to blacken entry 0 in the source palette.
    SetPaletteRange(other, 0, 1);
    EXPECT_EQ(Entry(other, 0), 0u);
    BrPixelmapFree(other);
}

TEST_F(PalettesTest, DimmingAndSwitchingBack) {
    Register({0, 0x80FF40});
    DimPalette(128);
    EXPECT_EQ(Entry(gCurrent_palette, 1), 0x80FF40u);  // the current palette itself stays
    // The render palette is already back, yet the answer is 1 because switching leaves the flag
    // set by DimPalette; after the restore below it is 0.
    EXPECT_EQ(SwitchToRenderPalette(), 1);
    RestoreRenderPaletteIfChanged();
    EXPECT_EQ(SwitchToRenderPalette(), 0);
    LoadAndSetPalette("WRACEFLC.PAL");
    EXPECT_EQ(Entry(gCurrent_palette, 0), 0u);
    EXPECT_EQ(gPalette_changed, 1);
    EXPECT_EQ(FadeInFromBlack(), 0);
    EXPECT_EQ(FadeInFromBlackCopy(), 0);
}

TEST_F(PalettesTest, StandardColoursTakeTheFirstNearestEntry) {
    // Red occurs at 3 and 9, and the lower index must win. Yellow has no exact entry: 0xF0F000 at
    // index 7 is nearest, at 15 * 15 + 15 * 15 = 450.
    br_pixelmap* palette = MakeTestPalette(nullptr, {0x000000, 0x101010, 0x202020, 0xFF0000, 0xFFFFFF, 0x00FF00,
                                                     0x0000FF, 0xF0F000, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xD04702});
    FindStandardColours(palette);
    int expected[kStandard_colour_count] = {0, 4, 3, 5, 6, 7, 8, 10, 11};
    for (int c = 0; c < kStandard_colour_count; c++) {
        EXPECT_EQ(gStandard_colours[c], expected[c]) << c;
    }
    BrPixelmapFree(palette);
}

}  // namespace
