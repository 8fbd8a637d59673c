/*
 * These tests drive the screenshot and dump code and check what comes out, either as files in a
 * temporary data folder or as text captured from the standard output. For screenshots, a test puts
 * a pixelmap in the global back screen, calls SaveScreenshot and reads the numbered file back
 * through ReadBmp, whose parsed header and pixels are compared with the values set. The fixture
 * points the data path at the temporary folder before a test and releases the global screen and
 * palette afterwards. The actor tree test builds a small tree and compares the whole printed text.
 */
#include "platform/screenshot.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/test_folder.h"
#include "kit/actor.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/pixelmap.h"
#include "platform/data_files.h"
#include "platform/data_path_test_support.h"
#include "platform/palettes.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"
#include "platform/shared_records.h"
#include "platform/utility.h"

namespace {

// What a plain bitmap reader takes from a file: the headers and the pixel
// rows, each padded to 4 bytes, bottom row first.
struct tBmp {
    bool ok = false;
    uint32_t file_size = 0;
    uint32_t pixel_offset = 0;
    uint32_t header_size = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 0;
    uint16_t bits = 0;
    uint32_t compression = 0;
    uint32_t important = 0;
    std::string bytes;

    // Bitmap fields are little-endian, so the loop starts at the highest byte and shifts down to
    // the lowest. The cast to uint8_t stops a byte of 0x80 or more from being sign-extended into
    // the bits above it. Nothing here checks at; ReadBmp first makes sure of 54 bytes, which
    // covers its last read at 50 to 53.
    uint32_t U32(size_t at) const {
        uint32_t v = 0;
        for (int i = 3; i >= 0; i--) {
            v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
        }
        return v;
    }
    uint16_t U16(size_t at) const {
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
    }
    // Rounds up to a multiple of 4: a width of 5 at 24 bits is 15 bytes, 15 + 3 = 18, and clearing
    // the low two bits gives 16.
    size_t RowBytes() const { return ((static_cast<size_t>(width) * bits / 8) + 3) & ~static_cast<size_t>(3); }
    // The bytes of pixel (x, y), y counted from the top.
    const uint8_t* Pixel(int x, int y) const {
        // Rows are stored bottom first, so with a height of 3 the top row, y = 0, is row 2 in the
        // file.
        size_t row = static_cast<size_t>(height - 1 - y);
        return reinterpret_cast<const uint8_t*>(bytes.data()) + pixel_offset + row * RowBytes() + x * (bits / 8);
    }
    // Palette entry i as 0x00RRGGBB.
    uint32_t PaletteEntry(int i) const { return U32(54 + 4 * i) & 0xFFFFFF; }
};

tBmp ReadBmp(const std::string& path) {
    tBmp bmp;
    bmp.bytes = ReadWholeFile(path);
    // A missing or short file, or one without the BM mark, comes back with ok still false and the
    // other fields zero, so callers test ok before they use Pixel.
    if (bmp.bytes.size() < 54 || bmp.bytes[0] != 'B' || bmp.bytes[1] != 'M') {
        return bmp;
    }
    bmp.file_size = bmp.U32(2);
    bmp.pixel_offset = bmp.U32(10);
    bmp.header_size = bmp.U32(14);
    bmp.width = static_cast<int32_t>(bmp.U32(18));
    bmp.height = static_cast<int32_t>(bmp.U32(22));
    bmp.planes = bmp.U16(26);
    bmp.bits = bmp.U16(28);
    bmp.compression = bmp.U32(30);
    bmp.important = bmp.U32(50);
    // The last condition makes sure that the rows fit in the bytes read, which keeps Pixel inside
    // the buffer for coordinates within the width and height.
    bmp.ok = bmp.header_size == 40 && bmp.planes == 1 && bmp.compression == 0 && bmp.width > 0 && bmp.height > 0 &&
             (bmp.bits == 8 || bmp.bits == 24) &&
             bmp.pixel_offset + bmp.RowBytes() * static_cast<size_t>(bmp.height) <= bmp.bytes.size();
    return bmp;
}

class ScreenshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        PDSetDirectorySeparator();
        PackedFile_Init();
        data_path_.Use(folder_.Path("DATA"));
        folder_.Write("DATA/PATHS.TXT", "C:\\\nC:\\\nFull\n");
        gFull_install = 1;
        gAllow_open_to_fail = 1;
    }
    // The screen and palette are globals that outlive the fixture, so they are freed and set to
    // null here; otherwise the next test would start with dangling pointers.
    void TearDown() override {
        if (gBack_screen != nullptr) {
            BrPixelmapFree(gBack_screen);
            gBack_screen = nullptr;
        }
        if (gCurrent_palette != nullptr) {
            BrPixelmapFree(gCurrent_palette);
            gCurrent_palette = nullptr;
        }
        data_path_.Restore();
        gFull_install = 0;
        PackedFile_Init();
        EndPlatformTest();
    }
    std::string Dump(int n) {
        char name[32];
        std::snprintf(name, sizeof(name), "DATA/DUMP%04d.BMP", n);
        return folder_.Path(name);
    }
    // Replaces the global without freeing the earlier screen. A test that calls this twice has to
    // free the first one itself; TearDown frees only the last.
    static br_pixelmap* MakeBackScreen(int type, int width, int height) {
        gBack_screen = BrPixelmapAllocate(static_cast<br_uint8>(type), width, height, nullptr, 0);
        return gBack_screen;
    }
    TempFolder folder_{"rs_shots"};
    DataPathForTest data_path_;
};

TEST_F(ScreenshotTest, FirstFreeNumberIsUsedAndGapsAreFilledFirst) {
    ASSERT_NE(MakeBackScreen(BR_PMT_RGB_565, 4, 2), nullptr);
    folder_.Write("DATA/DUMP0000.BMP", "x");
    folder_.Write("DATA/DUMP0001.BMP", "x");
    SaveScreenshot();
    EXPECT_TRUE(ReadBmp(Dump(2)).ok);
    // With 0, 1 and 2 taken, removing 1 makes it the first free number again. The save after that
    // must pass over 2 and use 3.
    std::remove(Dump(1).c_str());
    SaveScreenshot();
    EXPECT_TRUE(ReadBmp(Dump(1)).ok);
    EXPECT_EQ(ReadWholeFile(Dump(0)), "x");
    SaveScreenshot();
    EXPECT_TRUE(ReadBmp(Dump(3)).ok);
}

TEST_F(ScreenshotTest, SixteenBitScreenIsSavedAs24BitRowsBottomUp) {
    // An odd width: rows padded to 4 bytes for every bitmap reader.
    br_pixelmap* screen = MakeBackScreen(BR_PMT_RGB_565, 5, 3);
    ASSERT_NE(screen, nullptr);
    const uint16_t pixels[3][5] = {
        {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0000},
        {0x0821, 0x8410, 0x1234, 0xFFFF, 0x0001},
        {0xABCD, 0x0000, 0x0000, 0x0000, 0x7BEF},
    };
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 5; x++) {
            BrPixelmapPixelSet(screen, x, y, pixels[y][x]);
        }
    }
    SaveScreenshot();
    tBmp bmp = ReadBmp(Dump(0));
    ASSERT_TRUE(bmp.ok);
    EXPECT_EQ(bmp.width, 5);
    EXPECT_EQ(bmp.height, 3);
    EXPECT_EQ(bmp.bits, 24);
    EXPECT_EQ(bmp.pixel_offset, 54u);
    EXPECT_EQ(bmp.important, 256u);
    // Five pixels take 15 bytes, padded to 16, so three rows and the headers make 102 bytes. The
    // recorded size leaves out the two trailing bytes, and the real length is 104.
    EXPECT_EQ(bmp.file_size, 54u + 16u * 3u);
    EXPECT_EQ(bmp.bytes.size(), 54u + 16u * 3u + 2u);  // a 16-bit 0 follows the pixels
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 5; x++) {
            uint16_t p = pixels[y][x];
            const uint8_t* got = bmp.Pixel(x, y);
            // Bytes are in the order blue, green, red. For 0x8410 the three expressions each give
            // 0x80. The mask 0xF8 also drops the lowest of the six green bits, so 0x07E0 gives a
            // green of 0xF8, not 0xFC.
            EXPECT_EQ(got[0], (p << 3) & 0xFF) << x << "," << y;
            EXPECT_EQ(got[1], (p >> 3) & 0xF8) << x << "," << y;
            EXPECT_EQ(got[2], (p >> 8) & 0xF8) << x << "," << y;
        }
    }
    // Five-bit channels are shifted up without filling the low bits, so full white is 31 * 8 =
    // 0xF8.
    const uint8_t* white = bmp.Pixel(0, 0);
    EXPECT_EQ(white[0], 0xF8);
    EXPECT_EQ(white[1], 0xF8);
    EXPECT_EQ(white[2], 0xF8);
}

TEST_F(ScreenshotTest, FullScreenRowsAre1920Bytes) {
    ASSERT_NE(MakeBackScreen(BR_PMT_RGB_565, kPD_screen_width, kPD_screen_height), nullptr);
    // The last pixel of the top row starts at byte 1917 of its 1920, so it shows a row that is cut
    // short or shifted.
    BrPixelmapPixelSet(gBack_screen, 639, 0, 0x001F);
    SaveScreenshot();
    tBmp bmp = ReadBmp(Dump(0));
    ASSERT_TRUE(bmp.ok);
    EXPECT_EQ(bmp.RowBytes(), 1920u);
    EXPECT_EQ(bmp.file_size, 640u * 480u * 3u + 54u);
    EXPECT_EQ(bmp.Pixel(639, 0)[0], 0xF8);
}

TEST_F(ScreenshotTest, FifteenBitScreenKeepsItsColours) {
    br_pixelmap* screen = MakeBackScreen(BR_PMT_RGB_555, 2, 1);
    ASSERT_NE(screen, nullptr);
    // Read as 5-6-5, this value would give a red of 0x78 and a green of 0x80, so the checks below
    // fail if the 5-5-5 type is ignored.
    BrPixelmapPixelSet(screen, 0, 0, 0x7C00);  // red
    BrPixelmapPixelSet(screen, 1, 0, 0x03E0);  // green
    SaveScreenshot();
    tBmp bmp = ReadBmp(Dump(0));
    ASSERT_TRUE(bmp.ok);
    EXPECT_EQ(bmp.Pixel(0, 0)[2], 0xF8);
    EXPECT_EQ(bmp.Pixel(0, 0)[1], 0x00);
    EXPECT_EQ(bmp.Pixel(1, 0)[1], 0xF8);
    EXPECT_EQ(bmp.Pixel(1, 0)[2], 0x00);
}

TEST_F(ScreenshotTest, EightBitScreenIsSavedWithTheCurrentPalette) {
    br_pixelmap* screen = MakeBackScreen(BR_PMT_INDEX_8, 6, 2);
    ASSERT_NE(screen, nullptr);
    gCurrent_palette = BrPixelmapAllocate(BR_PMT_RGBX_888, 1, 256, nullptr, 0);
    ASSERT_NE(gCurrent_palette, nullptr);
    uint32_t* entries = static_cast<uint32_t*>(gCurrent_palette->pixels);
    for (int i = 0; i < 256; i++) {
        // Gives the three channels different values, so swapped channels show up: entry 5 is
        // 0x050A0F and entry 255, after the mask, is 0x0100FD.
        entries[i] = static_cast<uint32_t>(i) * 0x010203u & 0xFFFFFFu;
    }
    for (int x = 0; x < 6; x++) {
        BrPixelmapPixelSet(screen, x, 0, static_cast<br_uint32>(x));
        BrPixelmapPixelSet(screen, x, 1, static_cast<br_uint32>(200 + x));
    }
    SaveScreenshot();
    tBmp bmp = ReadBmp(Dump(0));
    ASSERT_TRUE(bmp.ok);
    EXPECT_EQ(bmp.bits, 8);
    // An 8-bit screen is saved at its full row length, so the bitmap can be wider than the 6
    // visible pixels. Only those six columns are compared below.
    EXPECT_EQ(bmp.width, screen->row_bytes);
    EXPECT_EQ(bmp.pixel_offset, 1078u);
    EXPECT_EQ(bmp.PaletteEntry(5), entries[5]);
    EXPECT_EQ(bmp.PaletteEntry(255), entries[255]);
    for (int x = 0; x < 6; x++) {
        EXPECT_EQ(*bmp.Pixel(x, 0), x);
        EXPECT_EQ(*bmp.Pixel(x, 1), 200 + x);
    }
}

TEST_F(ScreenshotTest, NothingIsSavedWithoutAReachableScreen) {
    SaveScreenshot();  // no back screen
    br_pixelmap* screen = MakeBackScreen(BR_PMT_RGB_565, 2, 2);
    ASSERT_NE(screen, nullptr);
    void* pixels = screen->pixels;
    screen->pixels = nullptr;  // no pixels even once locked
    SaveScreenshot();
    EXPECT_EQ(ReadWholeFile(Dump(0)), "<missing>");
    // The pointer is put back so that the pixelmap is whole again when it is freed below.
    screen->pixels = pixels;
    br_pixelmap* deep = MakeBackScreen(BR_PMT_RGBX_888, 2, 2);  // not a screen type
    BrPixelmapFree(screen);
    ASSERT_NE(deep, nullptr);
    SaveScreenshot();
    EXPECT_EQ(ReadWholeFile(Dump(0)), "<missing>");
}

TEST_F(ScreenshotTest, NumberedFileNeverWritesOverAnExistingOne) {
    // A .TXT file without its '@' line does not open as a data file.
    folder_.Write("DATA/LOG0000.TXT", "kept");
    folder_.Write("DATA/LOG0001.TXT", "@kept");
    tFile_handle file = OpenNextNumberedFile("LOG", "TXT");
    // Both existing files must count as taken, whether or not they open as data files, so the
    // first free number is 2.
    ASSERT_NE(file, 0);
    PackedFile_Write("new", 1, 3, file);
    PackedFile_Close(file);
    EXPECT_EQ(ReadWholeFile(folder_.Path("DATA/LOG0000.TXT")), "kept");
    EXPECT_EQ(ReadWholeFile(folder_.Path("DATA/LOG0002.TXT")), "new");
    // No prefix: the number follows the separator directly.
    file = OpenNextNumberedFile("", "DAT");
    ASSERT_NE(file, 0);
    PackedFile_Close(file);
    EXPECT_NE(ReadWholeFile(folder_.Path("DATA/0000.DAT")), "<missing>");
}

TEST_F(ScreenshotTest, AllNumbersTakenGivesNoFile) {
    // Empty files are enough to take all the numbers, F0000.X to F9999.X.
    for (int n = 0; n < kNumbered_file_count; n++) {
        char name[32];
        std::snprintf(name, sizeof(name), "DATA/F%04d.X", n);
        folder_.Write(name, "");
    }
    EXPECT_EQ(OpenNextNumberedFile("F", "X"), 0);
}

TEST(RenderStyleNames, EveryStyleHasItsName) {
    EXPECT_STREQ(RenderStyleName(0), "BR_RSTYLE_DEFAULT");
    EXPECT_STREQ(RenderStyleName(1), "BR_RSTYLE_NONE");
    EXPECT_STREQ(RenderStyleName(4), "BR_RSTYLE_FACES");
    EXPECT_STREQ(RenderStyleName(7), "BR_RSTYLE_BOUNDING_FACES");
    EXPECT_STREQ(RenderStyleName(8), "******** UNKNOWN ********");
    EXPECT_STREQ(RenderStyleName(-1), "******** UNKNOWN ********");
}

std::string Hex(const void* p) {
    char text[32];
    // Pads to at least eight digits and adds no 0x, so null becomes 00000000 and the expected text
    // puts 0x only before the model and material pointers.
    std::snprintf(text, sizeof(text), "%08" PRIxPTR, reinterpret_cast<uintptr_t>(p));
    return text;
}

TEST(ActorTreeDump, ListsDescendantsDepthFirstSkippingHiddenOnes) {
    br_actor* root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    br_actor* body = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    br_actor* hidden = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    br_actor* lamp = BrActorAllocate(BR_ACTOR_LIGHT, nullptr);
    br_actor* odd = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    ASSERT_TRUE(root && body && hidden && lamp && odd);
    br_model* model = BrModelAllocate("cube", 0, 0);
    br_material* material = BrMaterialAllocate(nullptr);
    body->identifier = const_cast<char*>("body");
    body->model = model;
    body->material = material;
    body->render_style = BR_RSTYLE_FACES;
    // This style keeps the actor's own block out of the dump, but its child is still listed. The
    // lamp therefore appears at depth 3, below body at 1 and this actor at 2.
    hidden->render_style = BR_RSTYLE_NONE;
    // Type 9 and style 12 are outside the named ones, so both must print the unknown text.
    odd->type = 9;
    odd->render_style = 12;
    // BrActorAdd puts a new child at the head of the list, so odd is added before body in order to
    // come after it.
    BrActorAdd(root, odd);
    BrActorAdd(root, body);  // first child
    BrActorAdd(body, hidden);
    BrActorAdd(hidden, lamp);

    testing::internal::CaptureStdout();
    DumpActorTree(root, "tree");
    std::string out = testing::internal::GetCapturedStdout();

    std::string want = "MSG:\"tree\"\n";
    want += "MODEL ACTOR\n\tName:\t\t\"body\"\n\tAddress:\t" + Hex(body) + "\n\tParent:\t\t" + Hex(root) +
            "\n\tDepth:\t\t1\n\tModelPtr:\t0x" + Hex(model) + " (\"cube\")\n\tMaterialPtr:\t0x" + Hex(material) +
            " (\"No Identifier\")\n\tRenderStyle:\tBR_RSTYLE_FACES\n\n";
    want += "LIGHT ACTOR\n\tName:\t\t\"No Identifier\"\n\tAddress:\t" + Hex(lamp) + "\n\tParent:\t\t" + Hex(hidden) +
            "\n\tDepth:\t\t3\n\tModelPtr:\t0x" + Hex(nullptr) + "\n\tMaterialPtr:\t0x" + Hex(nullptr) +
            "\n\tRenderStyle:\tBR_RSTYLE_DEFAULT\n\n";
    // This block comes last although its depth is 1, because everything below body is printed
    // before body's next sibling.
    want += "******** UNKNOWN ********\n\tName:\t\t\"No Identifier\"\n\tAddress:\t" + Hex(odd) + "\n\tParent:\t\t" +
            Hex(root) + "\n\tDepth:\t\t1\n\tModelPtr:\t0x" + Hex(nullptr) + "\n\tMaterialPtr:\t0x" + Hex(nullptr) +
            "\n\tRenderStyle:\t******** UNKNOWN ********\n\n";
    want += "----------------------------------\n\n";
    EXPECT_EQ(out, want);

    body->identifier = nullptr;
    // Freeing the root frees its descendants too, but the model and material were allocated
    // separately and need their own calls.
    BrActorFree(root);
    BrModelFree(model);
    BrMaterialFree(material);
}

}  // namespace
