/*
 * Checks how pictures are found, converted from TIFF sources and kept as converted PIX files,
 * using real files under a test data folder. A typical test writes a source and a converted file
 * with chosen times, asks for the picture and tells from its pixels which of the two was used.
 * True-colour sources sit in TIFFRGB and indexed ones in TIFFX; results go to PIX16 or PIX8 by
 * target depth. Marker pixels such as 0x1234 or 42 differ from what the sources convert to, so a
 * reused file shows at once. Later tests cover palettes, link files, path helpers, screen-mode
 * folders and packed files.
 */
#include "platform/pixelmap_loading.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include "platform/media_test_support.h"
#include "platform/platform_test_support.h"

namespace {

// The write helpers take a file time in seconds, and the tests rely on the order of those times: a
// source at 10 and a converted file at 20 make the converted file the newer. Load asks for the
// fixed name "pic", so a source or converted file must be written under that name for Load to find
// it.
class PixelmapLoadingTest : public MediaTest {
  protected:
    // A 2 x 1 RGB source: red, then (0, 0, 1).
    void WriteRgb(const std::string& name, int seconds) {
        std::string path = Data("PIX/TIFFRGB/" + name + ".TIF");
        // An ASSERT in a helper ends only the helper, not the test that called it, so a failed
        // write shows up first here and then again in the caller's checks.
        ASSERT_TRUE(WriteTestTiff(path, 2, 1, 3, {255, 0, 0, 0, 0, 1}));
        // The time is set last, since writing the file would renew it.
        SetFileTime(path, seconds);
    }
    // A 2 x 1 indexed source: indices 7 and 9.
    void WriteIndexed(const std::string& name, int seconds) {
        std::string path = Data("PIX/TIFFX/" + name + ".TIF");
        ASSERT_TRUE(WriteTestTiff(path, 2, 1, 1, {7, 9}));
        SetFileTime(path, seconds);
    }
    // A converted file whose every pixel is marker.
    void WriteConverted(const std::string& relative, br_uint8 type, uint32_t marker, int seconds) {
        // The pixelmap is only a means of writing the file: once saved it is freed, and the tests
        // see the marker again only by loading the file.
        br_pixelmap* pm = MakeTestPixelmap(type, 2, 1, "old", marker);
        SavePix("PIX/" + relative, pm);
        BrPixelmapFree(pm);
        SetFileTime(Data("PIX/" + relative), seconds);
    }
    // Writes 256 entries of three bytes, red, green and blue, so entry n starts at byte 3 * n.
    // Entries other than 5 and 6 stay black, which makes red match 5 and a very dark blue match 6.
    void WriteDefaultPalette() {
        std::string rgb(768, '\0');
        rgb[3 * 5] = (char)255;  // entry 5 red
        rgb[3 * 6 + 2] = 2;      // entry 6 nearly black blue
        folder_.Write("DATA/PIX/PALETTE/DEFAULT.ACT", rgb);
    }
    // Asks for a single kind of source: indexed 0 means the true-colour one and 1 the indexed one.
    // Tests that need the fallback from one kind to the other call LoadPixelmapTryBothSources
    // instead.
    br_pixelmap* Load(int flags, int* error, int indexed) {
        return LoadPixelmapFromSources(Game("PIX").c_str(), "pic", nullptr, flags, error, indexed);
    }
    static uint32_t Pixel(br_pixelmap* pm, int x) { return BrPixelmapPixelGet(pm, x, 0); }
};

// In 5-6-5 the red pixel becomes 31 << 11 = 0xF800, while the blue value 1 loses its low three
// bits and becomes 0.
TEST_F(PixelmapLoadingTest, SixteenBitTargetConvertsTrueColourAndSavesIt) {
    WriteRgb("pic", 10);
    // Starting from -1 proves that the call writes the error code on success too.
    int error = -1;
    br_pixelmap* pm = Load(kPixelmap_16_bit | kPixelmap_save, &error, 0);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(error, kPixelmap_ok);
    EXPECT_EQ(pm->type, BR_PMT_RGB_565);
    EXPECT_EQ(Pixel(pm, 0), 0xF800u);
    EXPECT_EQ(Pixel(pm, 1), 0x0000u);
    BrPixelmapFree(pm);
    // Reads the saved file directly, not through Load, so the check does not depend on the choice
    // between source and converted file.
    br_pixelmap* saved = BrPixelmapLoad(Data("PIX/PIX16/pic.PIX").c_str());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(Pixel(saved, 0), 0xF800u);
    BrPixelmapFree(saved);
}

// The marker 0x1234 can come only from the converted file, since the source's first pixel would
// give 0xF800.
TEST_F(PixelmapLoadingTest, ConvertedFileNewerThanItsTiffIsReused) {
    WriteRgb("pic", 10);
    WriteConverted("PIX16/pic.PIX", BR_PMT_RGB_565, 0x1234, 20);
    int error = -1;
    br_pixelmap* pm = Load(kPixelmap_16_bit | kPixelmap_save, &error, 0);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(error, kPixelmap_ok);
    EXPECT_EQ(Pixel(pm, 0), 0x1234u);
    BrPixelmapFree(pm);
}

// A mod's picture copied in with its old time (cp -p, unzip) after the
// converted file was made: converted again, for both kinds of source.
TEST_F(PixelmapLoadingTest, ASourcePutInPlaceAfterItsConvertedFileIsConvertedAgain) {
    struct {
        // Names the case in failure messages, through SCOPED_TRACE.
        const char* what;
        const char* converted;
        br_uint8 type;
        int flags, indexed;
        uint32_t first;  // the source's first pixel
    } cases[] = {
        {"true colour for 16 bits", "PIX16/pic.PIX", BR_PMT_RGB_565, kPixelmap_16_bit | kPixelmap_save, 0, 0xF800},
        {"indexed", "PIX8/pic.PIX", BR_PMT_INDEX_8, kPixelmap_save, 1, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The converted file is written before the source, so the source can get the later
        // status-change time although its modification time, 10, is the older one.
        WriteConverted(c.converted, c.type, 42, 20);
        std::string source = Data(c.indexed ? "PIX/TIFFX/pic.TIF" : "PIX/TIFFRGB/pic.TIF");
        c.indexed ? WriteIndexed("pic", 10) : WriteRgb("pic", 10);
        // Its entry changed after the converted file's (the clock's tick is coarse).
        struct stat converted, copied;
        // SetFileTime gives the two files modification times, but the status-change time is kept
        // by the system and can't be set that way. It is what shows that the source arrived after
        // the converted file.
        ASSERT_EQ(stat(Data(std::string("PIX/") + c.converted).c_str(), &converted), 0);
        // Repeats until the source's change time is strictly later than the converted file's. Two
        // files written within one clock tick can carry equal times, and the bound keeps the loop
        // from running for ever.
        for (int i = 0; i < 1000000; i++) {
            ASSERT_EQ(stat(source.c_str(), &copied), 0);
            if (copied.st_ctim.tv_sec > converted.st_ctim.tv_sec ||
                (copied.st_ctim.tv_sec == converted.st_ctim.tv_sec &&
                 copied.st_ctim.tv_nsec > converted.st_ctim.tv_nsec))
                break;
            // Setting the mode renews the change time and leaves the modification time at 10,
            // which is just the state of a file copied in with its old time.
            chmod(source.c_str(), 0644);
        }
        int error = -1;
        br_pixelmap* pm = Load(c.flags, &error, c.indexed);
        ASSERT_NE(pm, nullptr);
        EXPECT_EQ(Pixel(pm, 0), c.first);
        BrPixelmapFree(pm);
        // The new converted file is used from then on.
        pm = BrPixelmapLoad(Data(std::string("PIX/") + c.converted).c_str());
        ASSERT_NE(pm, nullptr);
        EXPECT_EQ(Pixel(pm, 0), c.first);
        BrPixelmapFree(pm);
        // Both files go, so that the next case starts without a true-colour source or an old
        // result beside its own files.
        std::filesystem::remove(source);
        std::filesystem::remove(Data(std::string("PIX/") + c.converted));
    }
}

// The reverse of the reuse test: with the source at 20 and the converted file at 10, the marker
// must vanish from the result and from the file on disk, which is overwritten.
TEST_F(PixelmapLoadingTest, TiffNewerThanItsConvertedFileIsConvertedAndSaved) {
    WriteConverted("PIX16/pic.PIX", BR_PMT_RGB_565, 0x1234, 10);
    WriteRgb("pic", 20);
    int error = -1;
    br_pixelmap* pm = Load(kPixelmap_16_bit | kPixelmap_save, &error, 0);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(Pixel(pm, 0), 0xF800u);
    BrPixelmapFree(pm);
    br_pixelmap* saved = BrPixelmapLoad(Data("PIX/PIX16/pic.PIX").c_str());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(Pixel(saved, 0), 0xF800u);
    BrPixelmapFree(saved);
}

// The times alone would favour the converted file, so getting 0xF800 and not 0x1234 shows that the
// flag overrides the comparison.
TEST_F(PixelmapLoadingTest, ForcedConversionIgnoresANewerConvertedFile) {
    WriteRgb("pic", 10);
    WriteConverted("PIX16/pic.PIX", BR_PMT_RGB_565, 0x1234, 20);
    int error = -1;
    br_pixelmap* pm = Load(kPixelmap_16_bit | kPixelmap_force_convert, &error, 0);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(Pixel(pm, 0), 0xF800u);
    BrPixelmapFree(pm);
}

// Indices are not turned into 16-bit colours, so for this target an indexed source counts as no
// file at all, even when both kinds are tried.
TEST_F(PixelmapLoadingTest, SixteenBitTargetWithOnlyAnIndexedSourceFindsNothing) {
    WriteIndexed("pic", 10);
    int error = -1;
    EXPECT_EQ(LoadPixelmapTryBothSources(Game("PIX").c_str(), "pic", nullptr, kPixelmap_16_bit, &error), nullptr);
    EXPECT_EQ(error, kPixelmap_no_file);
}

// Without the 16-bit flag the target is 8 bits. No true-colour source exists, so the indexed one
// is used and its indices 7 and 9 come through unchanged. The picture takes the name it was asked
// for by.
TEST_F(PixelmapLoadingTest, IndexedSourceConvertsToEightBitAndIsNamed) {
    WriteIndexed("pic", 10);
    int error = -1;
    br_pixelmap* pm = LoadPixelmapTryBothSources(Game("PIX").c_str(), "pic", nullptr, 0, &error);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(error, kPixelmap_ok);
    EXPECT_EQ(pm->type, BR_PMT_INDEX_8);
    EXPECT_STREQ(pm->identifier, "pic");
    EXPECT_EQ(Pixel(pm, 0), 7u);
    EXPECT_EQ(Pixel(pm, 1), 9u);
    BrPixelmapFree(pm);
}

// A PIX8 file newer than the source is passed over when the true-colour source is asked for, so
// the marker 42 must not appear.
TEST_F(PixelmapLoadingTest, EightBitTargetWithTrueColourSourceAlwaysConverts) {
    WriteDefaultPalette();
    WriteRgb("pic", 10);
    WriteConverted("PIX8/pic.PIX", BR_PMT_INDEX_8, 42, 20);
    int error = -1;
    br_pixelmap* pm = Load(kPixelmap_save, &error, 0);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(error, kPixelmap_ok);
    EXPECT_EQ(Pixel(pm, 0), 5u);  // red
    // Black entries other than 0 are read as (1, 1, 1), which is 2 steps from (0, 0, 1), while
    // entry 6, (0, 0, 2), is 1 step away and wins.
    EXPECT_EQ(Pixel(pm, 1), 6u);  // (0, 0, 1): the nearest entry from 1 up, never 0
    // No palette is attached unless kPixelmap_attach_palette is passed, even though one was needed
    // for the conversion.
    EXPECT_EQ(pm->map, nullptr);
    BrPixelmapFree(pm);
}

// The attached palette holds one 32-bit value an entry, with red in bits 16 to 23. Entry 0 stays
// pure black, and other black entries become 0x010101, which keeps them distinct from it.
TEST_F(PixelmapLoadingTest, EightBitResultCarriesTheDefaultPaletteWhenAsked) {
    WriteDefaultPalette();
    WriteRgb("pic", 10);
    int error = -1;
    br_pixelmap* pm = Load(kPixelmap_attach_palette, &error, 0);
    ASSERT_NE(pm, nullptr);
    ASSERT_NE(pm->map, nullptr);
    EXPECT_STREQ(pm->map->identifier, "DEFAULT.ACT");
    const uint32_t* entries = static_cast<const uint32_t*>(pm->map->pixels);
    EXPECT_EQ(entries[0], 0u);
    EXPECT_EQ(entries[1], 0x010101u);  // pure black other than entry 0
    EXPECT_EQ(entries[5], 0xFF0000u);
    BrPixelmapFree(pm);
}

// A true-colour source can't become 8 bits without the default palette. The first call finds no
// palette file, and the second finds 767 bytes, one short of 256 * 3.
TEST_F(PixelmapLoadingTest, MissingOrShortDefaultPaletteIsErrorFive) {
    WriteRgb("pic", 10);
    int error = -1;
    EXPECT_EQ(Load(0, &error, 0), nullptr);
    EXPECT_EQ(error, kPixelmap_no_palette);
    folder_.Write("DATA/PIX/PALETTE/DEFAULT.ACT", std::string(767, '\1'));
    EXPECT_EQ(Load(0, &error, 0), nullptr);
    EXPECT_EQ(error, kPixelmap_no_palette);
}

// The PIX8 file, at 10, is older than the true-colour source, at 20, so the indexed attempt must
// not return the stale marker 42. Trying both kinds then converts the source, and its red pixel
// becomes index 5.
TEST_F(PixelmapLoadingTest, OlderPix8IsIgnoredForANewerTrueColourSource) {
    WriteDefaultPalette();
    WriteConverted("PIX8/pic.PIX", BR_PMT_INDEX_8, 42, 10);
    WriteRgb("pic", 20);
    int error = -1;
    EXPECT_EQ(Load(0, &error, 1), nullptr);
    br_pixelmap* pm = LoadPixelmapTryBothSources(Game("PIX").c_str(), "pic", nullptr, 0, &error);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(Pixel(pm, 0), 5u);
    BrPixelmapFree(pm);
}

// With the times the other way round, the PIX8 file is current and is read as it stands. No
// palette is written here, so the result can't have come from a conversion.
TEST_F(PixelmapLoadingTest, Pix8NewerThanTheTrueColourSourceIsReadForTheIndexedAttempt) {
    WriteRgb("pic", 10);
    WriteConverted("PIX8/pic.PIX", BR_PMT_INDEX_8, 42, 20);
    int error = -1;
    br_pixelmap* pm = Load(0, &error, 1);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(Pixel(pm, 0), 42u);
    BrPixelmapFree(pm);
}

// A missing picture and a damaged one give different errors: nothing on disk is kPixelmap_no_file,
// while forty bytes that form no pixelmap are kPixelmap_bad_pix.
TEST_F(PixelmapLoadingTest, NothingThereOrAnUnreadableConvertedFile) {
    int error = -1;
    EXPECT_EQ(Load(kPixelmap_16_bit, &error, 0), nullptr);
    EXPECT_EQ(error, kPixelmap_no_file);
    folder_.Write("DATA/PIX/PIX16/pic.PIX", std::string(40, '\x7f'));
    EXPECT_EQ(Load(kPixelmap_16_bit, &error, 0), nullptr);
    EXPECT_EQ(error, kPixelmap_bad_pix);
}

TEST_F(PixelmapLoadingTest, FourSampleSourcesBy1555And4444) {
    std::string path = Data("RGBA.TIF");
    // Four bytes a pixel: red, green, blue, alpha. The first pixel's alpha, 127, is just under
    // half, which separates the two formats: 4444 keeps it as 7, and 1555 drops it to 0.
    ASSERT_TRUE(WriteTestTiff(path, 2, 1, 4, {255, 255, 255, 127, 16, 32, 48, 255}));
    int error = -1;
    br_pixelmap* pm = ConvertTiffTo16Bit(Game("RGBA.TIF").c_str(), 0, &error);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->type, BR_PMT_RGBA_4444);
    // Red in the top nibble, alpha in the bottom, as the renderer reads it.
    EXPECT_EQ(Pixel(pm, 0), 0xFFF7u);
    // The top four bits of 16, 32, 48 and 255 are 1, 2, 3 and 15, which gives 0x123F.
    EXPECT_EQ(Pixel(pm, 1), 0x123Fu);
    BrPixelmapFree(pm);
    pm = ConvertTiffTo16Bit(Game("RGBA.TIF").c_str(), kPixelmap_1555, &error);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->type, BR_PMT_ARGB_1555);
    EXPECT_EQ(Pixel(pm, 0), 0x7FFFu);  // alpha bit 0
    // The top five bits of 16, 32 and 48 are 2, 4 and 6, and the alpha of 255 sets the top bit.
    EXPECT_EQ(Pixel(pm, 1), 0x8000u | (2u << 10) | (4u << 5) | 6u);
    BrPixelmapFree(pm);
}

TEST_F(PixelmapLoadingTest, TransparentPixelsOfFourSampleSourcesBecomeIndexZero) {
    br_pixelmap* palette = MakeTestPalette(nullptr, {0, 0xFFFFFF});
    // Both pixels are white and differ only in alpha, 127 against 128, so this pins the cut-off:
    // below 128 a pixel becomes index 0, from 128 up it is matched to the palette.
    ASSERT_TRUE(WriteTestTiff(Data("RGBA.TIF"), 2, 1, 4, {255, 255, 255, 127, 255, 255, 255, 128}));
    int error = -1;
    br_pixelmap* pm = ConvertTiffToPalette(Game("RGBA.TIF").c_str(), palette, &error);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(Pixel(pm, 0), 0u);
    EXPECT_EQ(Pixel(pm, 1), 1u);
    BrPixelmapFree(pm);
    BrPixelmapFree(palette);
}

TEST_F(PixelmapLoadingTest, IndexedSourcesWithAlphaAndColourMap) {
    // A TIFF colour map holds 256 reds, then 256 greens, then 256 blues, each 16 bits wide, so the
    // green of entry 4 is at 256 + 4.
    std::vector<uint16_t> map(768, 0);
    map[3] = 0xFFFF;        // entry 3 red
    map[256 + 4] = 0x8000;  // entry 4 half green
    // Two samples a pixel, index then alpha: 3 with 0x80, 4 with 0x7F and 4 with 0xFF. The middle
    // one loses its index because its alpha is below 0x80.
    ASSERT_TRUE(WriteTestTiff(Data("IDX.TIF"), 3, 1, 2, {3, 0x80, 4, 0x7F, 4, 0xFF}, &map));
    int error = -1;
    br_pixelmap* pm = ConvertTiffTo8Bit(Game("IDX.TIF").c_str(), kPixelmap_attach_palette, &error);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(Pixel(pm, 0), 3u);
    EXPECT_EQ(Pixel(pm, 1), 0u);  // alpha's top bit clear
    EXPECT_EQ(Pixel(pm, 2), 4u);
    ASSERT_NE(pm->map, nullptr);
    EXPECT_STREQ(pm->map->identifier, "palette");
    const uint32_t* entries = static_cast<const uint32_t*>(pm->map->pixels);
    EXPECT_EQ(entries[0], 0u);
    EXPECT_EQ(entries[2], 0x010101u);
    EXPECT_EQ(entries[3], 0xFF0000u);
    // The 16-bit map value 0x8000 keeps its high byte, 0x80.
    EXPECT_EQ(entries[4], 0x008000u);
    BrPixelmapFree(pm);
    pm = ConvertTiffTo8Bit(Game("IDX.TIF").c_str(), kPixelmap_attach_palette | kPixelmap_palette_565, &error);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->map->type, BR_PMT_RGB_565);
    EXPECT_EQ(static_cast<const uint16_t*>(pm->map->pixels)[3], 0xF800u);
    // Six bits of green: 0x80 >> 2 is 0x20, moved up past the five bits of blue.
    EXPECT_EQ(static_cast<const uint16_t*>(pm->map->pixels)[4], (uint16_t)(0x20u << 5));
    BrPixelmapFree(pm);
}

TEST_F(PixelmapLoadingTest, BadTiffsAreConversionErrors) {
    // 2 x 2 pixels of three samples, two bytes each.
    std::vector<uint8_t> wide(2 * 2 * 3 * 2, 0x55);
    ASSERT_TRUE(WriteTestTiff(Data("SIXTEEN.TIF"), 2, 2, 3, wide, nullptr, 16));
    ASSERT_TRUE(WriteTestTiff(Data("GREY.TIF"), 2, 2, 1, {1, 2, 3, 4}));
    ASSERT_TRUE(WriteTestTiff(Data("BIG.TIF"), 64, 64, 3, std::vector<uint8_t>(64 * 64 * 3, 9)));
    std::string whole = ReadWholeFile(Data("BIG.TIF"));
    // Half of a well-formed file begins like a real TIFF and fails only when its data runs out,
    // unlike the junk file, which fails at the start.
    folder_.Write("DATA/CUT.TIF", whole.substr(0, whole.size() / 2));
    folder_.Write("DATA/JUNK.TIF", "II*\0garbage");
    // 16 bits a sample and grey are read as true colour (not as indices).
    struct {
        const char* name;
        bool sixteen;
    } cases[] = {{"SIXTEEN.TIF", false}, {"CUT.TIF", true},   {"CUT.TIF", false},
                 {"JUNK.TIF", true},     {"JUNK.TIF", false}, {"MISSING.TIF", true}};
    // Each case must give both a null result and kPixelmap_bad_tiff. A missing file counts as a
    // bad TIFF here, since these functions are given one path and look for no other source.
    for (const auto& c : cases) {
        int error = -1;
        br_pixelmap* pm = c.sixteen ? ConvertTiffTo16Bit(Game(c.name).c_str(), 0, &error)
                                    : ConvertTiffTo8Bit(Game(c.name).c_str(), 0, &error);
        EXPECT_EQ(pm, nullptr) << c.name;
        EXPECT_EQ(error, kPixelmap_bad_tiff) << c.name;
        BrPixelmapFree(pm);
    }
}

TEST_F(PixelmapLoadingTest, NearestPaletteIndexNeverZeroAndTiesKeepTheLower) {
    // Entry 0 matches 0x000001 exactly, yet the answer must be 1, as index 0 is never chosen.
    // Entries 2 and 3 are equal, so a colour close to both gives 2.
    br_pixelmap* palette = MakeTestPalette(nullptr, {0x000001, 0x000002, 0x0000FF, 0x0000FF});
    EXPECT_EQ(FindNearestPaletteIndex(0x000001, palette), 1);
    EXPECT_EQ(FindNearestPaletteIndex(0x0000F0, palette), 2);
    BrPixelmapFree(palette);
    // The search must also work on a 16-bit palette: 0xF00000 is nearest to the one red entry,
    // 200.
    br_pixelmap* p565 = BrPixelmapAllocate(BR_PMT_RGB_565, 1, 256, nullptr, 0);
    static_cast<uint16_t*>(p565->pixels)[200] = 0xF800;
    EXPECT_EQ(FindNearestPaletteIndex(0xF00000, p565), 200);
    BrPixelmapFree(p565);
}

TEST_F(PixelmapLoadingTest, LinkedSourceIsConvertedBesideItsTarget) {
    std::string target = Data("SHARED/TIFFRGB/real.TIF");
    ASSERT_TRUE(WriteTestTiff(target, 2, 1, 3, {255, 0, 0, 0, 0, 1}));
    // The file named as a TIFF is really a line of text: a path relative to the data folder, with
    // backslashes and a line end.
    folder_.Write("DATA/PIX/TIFFRGB/pic.TIF", "SHARED\\TIFFRGB\\real.TIF\r\n");
    int error = -1;
    br_pixelmap* pm = Load(kPixelmap_16_bit | kPixelmap_save, &error, 0);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(Pixel(pm, 0), 0xF800u);
    BrPixelmapFree(pm);
    // The converted file sits beside the target, reached by a link.
    EXPECT_EQ(ReadWholeFile(Data("PIX/PIX16/pic.PIX")), "SHARED\\PIX16\\real.PIX\r\n");  // a text file
    br_pixelmap* saved = BrPixelmapLoad(Data("SHARED/PIX16/real.PIX").c_str());
    ASSERT_NE(saved, nullptr);
    BrPixelmapFree(saved);
    // Makes the target older than its converted file, so that the next load can reuse the result
    // by following the PIX link.
    SetFileTime(target, 0);
    pm = Load(kPixelmap_16_bit, &error, 0);  // now read through the link
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(Pixel(pm, 0), 0xF800u);
    BrPixelmapFree(pm);
}

TEST_F(PixelmapLoadingTest, LinksLeavingTheDataFolderAreNotFollowed) {
    // The outside picture is a valid TIFF, so the two links that climb out to it can't fail merely
    // because there is nothing at their end.
    ASSERT_TRUE(WriteTestTiff(folder_.Path("OUTSIDE/x.TIF"), 2, 1, 3, {255, 0, 0, 0, 0, 1}));
    // The forms tried: straight up, down and then up twice, from the root, from a drive's root,
    // and relative to a drive. The second begins with a folder inside the data folder, so checking
    // only the start of a path would not catch it.
    const char* links[] = {"..\\OUTSIDE\\x.TIF", "PIX\\..\\..\\OUTSIDE\\x.TIF", "\\tmp\\x.TIF", "C:\\x.TIF", "C:x.TIF"};
    for (const char* link : links) {
        folder_.Write("DATA/PIX/TIFFRGB/pic.TIF", std::string(link) + "\n");
        char target[kPath_capacity];
        EXPECT_EQ(ReadLinkFile(Game("PIX/TIFFRGB/pic.TIF").c_str(), target), 0) << link;
        int error = -1;
        EXPECT_EQ(Load(kPixelmap_16_bit, &error, 0), nullptr) << link;
        // An unfollowed link is then treated as a picture itself, and its text is no TIFF.
        EXPECT_EQ(error, kPixelmap_bad_tiff) << link;
    }
    // Lines starting with a semicolon and blank lines are skipped, and leading spaces are dropped.
    // The file it names is not written here: reading a link gives a path and does not need the
    // target to exist.
    folder_.Write("DATA/PIX/TIFFRGB/pic.TIF", "; comment\n\n  SUB\\ok.TIF\n");
    char target[kPath_capacity];
    ASSERT_EQ(ReadLinkFile(Game("PIX/TIFFRGB/pic.TIF").c_str(), target), 1);
    EXPECT_EQ(std::string(target), Game("SUB\\ok.TIF"));
}

TEST_F(PixelmapLoadingTest, PathHelpersHandleShortNames) {
    char folder[kPath_capacity], base[kPath_capacity];
    // The folder ends before the last backslash, and the base name ends at its first dot, so
    // "name.ext.x" gives "name". Without a backslash the folder is empty.
    SplitPath("A\\B\\name.ext.x", folder, base);
    EXPECT_STREQ(folder, "A\\B");
    EXPECT_STREQ(base, "name");
    SplitPath("plain", folder, base);
    EXPECT_STREQ(folder, "");
    EXPECT_STREQ(base, "plain");
    int position = -1;
    // The search runs from the end and ignores case, so it finds ".tif" at 5 before ".TIF" at 1.
    // Text shorter than the suffix is simply not found.
    EXPECT_EQ(FindSuffixBackwards(&position, "a.TIF.tif", 9, ".TIF"), 1);
    EXPECT_EQ(position, 5);
    EXPECT_EQ(FindSuffixBackwards(&position, "ab", 2, ".TIF"), 0);
    EXPECT_EQ(FindSuffixBackwards(&position, "", 0, ".TIF"), 0);
    // Names no longer than the extension that is cut off load nothing.
    for (const char* name : {"", "a", ".PIX", "none", "none.PIX", "none.x.PIX"}) {
        EXPECT_EQ(LoadPixelmap(name), nullptr) << name;
    }
}

// "both" exists in the screen mode's folder with 0x1111 and in the plain one with 0x2222, so its
// pixel tells which was searched first. "nonesuch" exists only in the plain one and shows the
// fallback.
TEST_F(PixelmapLoadingTest, NamedPixelmapFromTheScreenModeFolderThenTheGoreFolder) {
    br_pixelmap* pm = MakeTestPixelmap(BR_PMT_RGB_565, 2, 2, "x", 0x1111);
    SavePix("PIXELMAP/PIX16/nonesuch.PIX", pm);
    SavePix("64X48X8/PIXELMAP/PIX16/both.PIX", pm);
    BrPixelmapFill(pm, 0x2222);
    SavePix("PIXELMAP/PIX16/both.PIX", pm);
    BrPixelmapFree(pm);
    br_pixelmap* found = LoadPixelmap("nonesuch.PIX");  // begins with "none" but is not it
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->identifier, "nonesuch");
    BrPixelmapFree(found);
    found = LoadPixelmap("both.PIX");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(BrPixelmapPixelGet(found, 0, 0), 0x1111u);
    BrPixelmapFree(found);
    // With the zombie folder chosen, the plain folder is not searched, so the same name now finds
    // nothing. The plain choice is put back so that it does not leak into later tests.
    SetPixelmapFolderZombie();
    EXPECT_EQ(LoadPixelmap("nonesuch.PIX"), nullptr);
    SetPixelmapFolderPlain();
}

// The .P16 file holds two pictures and the loose PIX one, and their stored names "a" and "b" show
// which file was read.
TEST_F(PixelmapLoadingTest, PackedDataModeReadsWholeFilesFirst) {
    br_pixelmap* maps[2] = {MakeTestPixelmap(BR_PMT_RGB_565, 1, 1, "a", 1),
                            MakeTestPixelmap(BR_PMT_RGB_565, 1, 1, "b", 2)};
    // The folder is made by hand because the pictures are saved straight to the path, before any
    // helper has created it.
    std::filesystem::create_directories(Data("PIX"));
    ASSERT_EQ(BrPixelmapSaveMany(Data("PIX/pic.P16").c_str(), maps, 2), 2u);
    SavePix("PIX/PIX16/pic.PIX", maps[1]);
    BrPixelmapFree(maps[0]);
    BrPixelmapFree(maps[1]);
    gPacked_data_mode = 1;
    br_pixelmap* loaded[4] = {};
    ASSERT_EQ(LoadPixelmapFiles(Game("PIX").c_str(), "pic", loaded, 4), 2);
    EXPECT_STREQ(loaded[0]->identifier, "a");
    BrPixelmapFree(loaded[0]);
    BrPixelmapFree(loaded[1]);
    std::filesystem::remove(Data("PIX/pic.P16"));
    int error = -1;
    br_pixelmap* pm = LoadPixelmapAnyFormat(Game("PIX").c_str(), "pic", nullptr, 1, &error);
    ASSERT_NE(pm, nullptr);
    EXPECT_STREQ(pm->identifier, "b");  // packed-data mode keeps the stored name
    BrPixelmapFree(pm);
}

// "one" exists in both source folders and "two" only as true colour; both must end up in PIX16.
// One broken source makes the whole call return 0 with its error.
TEST_F(PixelmapLoadingTest, ConvertAllTiffsInDirSavesEveryPicture) {
    WriteIndexed("one", 10);
    WriteRgb("one", 10);
    WriteRgb("two", 10);
    int error = -1;
    EXPECT_EQ(ConvertAllTiffsInDir(Game("PIX").c_str(), nullptr, kPixelmap_16_bit, &error), 1);
    EXPECT_EQ(error, kPixelmap_ok);
    EXPECT_TRUE(std::filesystem::exists(Data("PIX/PIX16/one.PIX")));
    EXPECT_TRUE(std::filesystem::exists(Data("PIX/PIX16/two.PIX")));
    folder_.Write("DATA/PIX/TIFFRGB/bad.TIF", "not a tiff at all");
    EXPECT_EQ(ConvertAllTiffsInDir(Game("PIX").c_str(), nullptr, kPixelmap_16_bit, &error), 0);
    EXPECT_EQ(error, kPixelmap_bad_tiff);
}

TEST_F(PixelmapLoadingTest, ForcedSizeCopiesIntoTheTopLeft) {
    br_pixelmap* pm = MakeTestPixelmap(BR_PMT_RGB_565, 2, 2, "x", 0x3333);
    SavePix("PIXELMAP/PIX16/small.PIX", pm);
    BrPixelmapFree(pm);
    // The 2 x 2 picture lands at the top left of a 4 x 3 one: (1, 1) comes from the picture, and
    // (3, 2) lies outside it and is 0.
    br_pixelmap* big = LoadPixelmapForcedSize("small.PIX", 4, 3);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->width, 4);
    EXPECT_EQ(BrPixelmapPixelGet(big, 1, 1), 0x3333u);
    EXPECT_EQ(BrPixelmapPixelGet(big, 3, 2), 0u);
    BrPixelmapFree(big);
    // Height 4 would be enough, but width 1 is less than 2, and one side being too small is fatal.
    EXPECT_EQ(FatalMessage([] { LoadPixelmapForcedSize("small.PIX", 1, 4); }),
              "Bugger - LoadPixelmapForcedSize() needs size to be bigger than original");
}

TEST_F(PixelmapLoadingTest, ScreenModeFoldersOfTheThingBeingLoaded) {
    br_pixelmap* pm = MakeTestPixelmap(BR_PMT_RGB_565, 1, 1, "x", 5);
    SavePix("CARS/BLUE/64X48X8/BITS/PIX16/a.PIX", pm);
    SavePix("CARS/BLUE/BITS/PIX16/b.PIX", pm);
    SavePix("INTRFACE/MENU/PIX16/c.PIX", pm);
    SavePix("INTRFACE/MENU/PIX16/d.PIX", pm);
    BrPixelmapFree(pm);
    // The folders are built from these two globals, so they must be set before the load: here
    // CARS, then BLUE, then the list's name without its extension.
    std::snprintf(gCurrent_load_directory, sizeof(gCurrent_load_directory), "CARS");
    std::snprintf(gCurrent_load_name, sizeof(gCurrent_load_name), "BLUE");
    br_pixelmap* found[4] = {};
    // Only "a" comes back: once the screen mode's folder yields a picture, the plain BITS folder
    // with "b" is not read.
    ASSERT_EQ(LoadPixelmapsForScreenMode("BITS.TXT", found, 4), 1);  // the mode's folder had some
    EXPECT_STREQ(found[0]->identifier, "a");
    BrPixelmapFree(found[0]);
    // The MENU folder holds two pictures, but the limit of 1 stops the load there.
    ASSERT_EQ(LoadInterfacePixelmaps("MENU.TXT", found, 1), 1);  // at most max
    BrPixelmapFree(found[0]);
}

TEST_F(PixelmapLoadingTest, DirectTiffLoadByPhotometricInterpretation) {
    ASSERT_TRUE(WriteTestTiff(Data("RGB.TIF"), 1, 1, 3, {0, 255, 0}));
    std::vector<uint16_t> map(768, 0);
    // The blues of a colour map begin at 512, so this sets the blue of entry 2, which reads back
    // as 0x001F in 5-6-5.
    map[2 * 1 + 512] = 0xFFFF;  // entry 2 blue
    ASSERT_TRUE(WriteTestTiff(Data("PAL.TIF"), 1, 1, 1, {2}, &map));
    ASSERT_TRUE(WriteTestTiff(Data("GREY.TIF"), 1, 1, 1, {2}));
    br_pixelmap* pm = LoadTiffDirect(Game("RGB.TIF").c_str(), 0);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(BrPixelmapPixelGet(pm, 0, 0), 0x07E0u);
    BrPixelmapFree(pm);
    pm = LoadTiffDirect(Game("PAL.TIF").c_str(), 1);
    ASSERT_NE(pm, nullptr);
    ASSERT_NE(pm->map, nullptr);
    EXPECT_EQ(static_cast<uint16_t*>(pm->map->pixels)[2], 0x001Fu);
    BrPixelmapFree(pm);
    // A grey picture has neither direct colours nor a colour map, and this loader returns null for
    // it.
    EXPECT_EQ(LoadTiffDirect(Game("GREY.TIF").c_str(), 0), nullptr);
}

// Three one-byte pixels need 3 bytes a row, which is rounded up to 4. The stored origin of 2 is
// dropped on loading.
TEST_F(PixelmapLoadingTest, RowAlignedLoadRoundsRowsUpToFourBytes) {
    br_pixelmap* pm = MakeTestPixelmap(BR_PMT_INDEX_8, 3, 2, "odd", 4);
    pm->origin_x = 2;
    SavePix("ODD.PIX", pm);
    BrPixelmapFree(pm);
    br_pixelmap* loaded = LoadPixelmapRowAligned(Game("ODD.PIX").c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->row_bytes, 4);
    EXPECT_EQ(loaded->origin_x, 0);
    BrPixelmapFree(loaded);
}

}  // namespace
