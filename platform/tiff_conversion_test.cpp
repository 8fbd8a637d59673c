// True-colour conversion of every common kind of TIFF, and a converted
// picture as the renderer draws it.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"
#include "kit/kit.h"
#include "kit/render.h"
#include "platform/media_test_support.h"
#include "platform/pixelmap_loading.h"

namespace {

// Writes small TIFFs through libtiff, converts them with ConvertTiffTo16Bit and compares the
// pixels with known colours. Tags() and its helpers build a tag setter, WriteTiff() runs it before
// sending the rows, and Decode() brings a pixel of either result format back to 0..255 so one
// table of expected colours serves both. Pictures without alpha are expected as 565, those with
// alpha as 4444. The remaining tests cover tiles, JPEG, a refusal with its message, and a
// converted picture used as a texture.
class TiffConversionTest : public MediaTest {};

// 16 x 16 pictures: the left half one colour, the right half another.
const int kSide = 16;

// Channels are int rather than bytes so that EXPECT_NEAR can subtract them without wrapping.
struct tRgba {
    int r, g, b, a;
};

// Red, green, blue and alpha (0..255) of a converted pixel.
tRgba Decode(const br_pixelmap* pm, int x, int y) {
    uint32_t p = BrPixelmapPixelGet(pm, x, y);
    if (pm->type == BR_PMT_RGB_565) {
        // The low bits lost in 565 come back as zeros, so full red reads 31 << 3 = 248 and full
        // green 63 << 2 = 252, not 255. The tolerances in the tests allow for this.
        return {int(p >> 11) << 3, int((p >> 5) & 0x3F) << 2, int(p & 0x1F) << 3, 255};
    }
    // 4444: red in the top nibble, alpha in the bottom.
    return {int(p >> 12) * 17, int((p >> 8) & 15) * 17, int((p >> 4) & 15) * 17, int(p & 15) * 17};
}

// Writes a TIFF with the tags set by tags() and each row (or each row of
// each plane) from row(y, plane); false when libtiff refuses.
bool WriteTiff(const std::string& path, const std::function<void(TIFF*)>& tags,
               const std::function<std::string(int y, int plane)>& row, int planes = 1) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(kSide));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(kSide));
    // One strip holds the whole picture, or the whole of one plane when planes are separate.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(kSide));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Runs after the defaults, so a case can replace them, as the separate-planes case does with
    // PLANARCONFIG, and before the first row, since libtiff fixes the layout once writing starts.
    tags(tiff);
    bool ok = true;
    for (int plane = 0; plane < planes && ok; plane++)
        for (int y = 0; y < kSide && ok; y++) {
            // The string must hold at least a full scanline: TIFFWriteScanline takes no length and
            // reads as many bytes as the tags imply.
            std::string bytes = row(y, plane);
            // The plane number matters to libtiff only with separate planes; contiguous pictures
            // pass 0.
            ok = TIFFWriteScanline(tiff, bytes.data(), uint32_t(y), uint16_t(plane)) >= 0;
        }
    // Reached after a failed row too, so the handle is released either way; closing also writes
    // out the directory that a reader needs.
    TIFFClose(tiff);
    return ok;
}

// A row of 8-bit samples: left pixels, then right ones.
std::string HalfAndHalf(const std::string& left, const std::string& right) {
    std::string s;
    // left and right are the bytes of one pixel, so 3-byte pixels give a row of 16 * 3 = 48 bytes.
    // Pixels smaller than a byte cannot be built this way.
    for (int x = 0; x < kSide; x++) s += x < kSide / 2 ? left : right;
    return s;
}

std::function<void(TIFF*)> Tags(uint16_t photometric, uint16_t samples, uint16_t bits,
                                std::function<void(TIFF*)> more = nullptr) {
    // Captures by value, because the setter is called after Tags() has returned.
    return [=](TIFF* tiff) {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
        // Comes last because the extras depend on the sizes above: libtiff uses the bits per
        // sample to size a colour map and checks extra samples against the samples per pixel.
        if (more) more(tiff);
    };
}

// entries must be 1 << bits per sample (16 for 4 bits, 256 for 8), as libtiff reads that many
// values from each of the three pointers. It copies them, so the local vector may go.
void ColourMap(TIFF* tiff, int entries) {
    // Laid out as all reds, then all greens, then all blues; with 256 entries, the blue of entry 2
    // is at 2 * 256 + 2 = 514.
    std::vector<uint16_t> map(3 * entries, 0);
    map[1] = 0xFFFF;                // entry 1 red
    map[2 * entries + 2] = 0xFFFF;  // entry 2 blue
    TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + entries, map.data() + 2 * entries);
}

// Marks the last sample as alpha that has not been multiplied into the colour, which is why grey
// 200 at alpha 128 is expected back as 200 and not about 100.
void UnassociatedAlpha(TIFF* tiff) {
    uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
}

TEST_F(TiffConversionTest, EveryCommonKindConvertsToTrueColour) {
    // One pixel of three 16-bit samples. The explicit length keeps the zero bytes, at which a
    // plain literal would be cut. The row lambdas capture both strings by reference, so they must
    // outlive the table.
    std::string red16("\xff\xff\0\0\0\0", 6), blue16("\0\0\0\0\xff\xff", 6);
    struct {
        const char* what;
        std::function<void(TIFF*)> tags;
        // Gets the row and the plane and returns raw sample bytes. For CMYK, 0, 255, 255, 0 is
        // full magenta and yellow, hence red. In the 4-bit palette a byte holds two pixels, so
        // four bytes of 0x22 make the left eight.
        std::function<std::string(int, int)> row;
        int planes;
        br_uint8 type;
        tRgba left, right;
        // Covers the precision lost: 565 drops three bits of red and blue, so 30 may come back as
        // 24, while 4444 moves in steps of 17, so alpha 128 may come back as 119 or 136.
        int tolerance;
    } cases[] = {
        {"grey",
         Tags(PHOTOMETRIC_MINISBLACK, 1, 8),
         [](int, int) { return HalfAndHalf("\xc8", "\x1e"); },
         1,
         BR_PMT_RGB_565,
         {200, 200, 200, 255},
         {30, 30, 30, 255},
         8},
        {"grey, white at zero",
         Tags(PHOTOMETRIC_MINISWHITE, 1, 8),
         [](int, int) { return HalfAndHalf(std::string(1, '\0'), "\xff"); },
         1,
         BR_PMT_RGB_565,
         {255, 255, 255, 255},
         {0, 0, 0, 255},
         8},
        {"8-bit palette",
         Tags(PHOTOMETRIC_PALETTE, 1, 8, [](TIFF* t) { ColourMap(t, 256); }),
         [](int, int) { return HalfAndHalf("\x02", "\x01"); },
         1,
         BR_PMT_RGB_565,
         {0, 0, 255, 255},
         {255, 0, 0, 255},
         8},
        {"4-bit palette",
         Tags(PHOTOMETRIC_PALETTE, 1, 4, [](TIFF* t) { ColourMap(t, 16); }),
         [](int, int) { return std::string(4, '\x22') + std::string(4, '\x11'); },
         1,
         BR_PMT_RGB_565,
         {0, 0, 255, 255},
         {255, 0, 0, 255},
         8},
        {"grey and alpha",
         Tags(PHOTOMETRIC_MINISBLACK, 2, 8, UnassociatedAlpha),
         [](int, int) { return HalfAndHalf("\xc8\x80", std::string("\x64\0", 2)); },
         1,
         BR_PMT_RGBA_4444,
         {200, 200, 200, 128},
         {0, 0, 0, 0},
         17},
        {"16-bit RGBA, half transparent",
         Tags(PHOTOMETRIC_RGB, 4, 16, UnassociatedAlpha),
         [&](int, int) { return HalfAndHalf(red16 + std::string("\0\x80", 2), blue16 + std::string("\xff\xff", 2)); },
         1,
         BR_PMT_RGBA_4444,
         {255, 0, 0, 128},
         {0, 0, 255, 255},
         17},
        {"16 bits a sample",
         Tags(PHOTOMETRIC_RGB, 3, 16),
         [&](int, int) { return HalfAndHalf(red16, blue16); },
         1,
         BR_PMT_RGB_565,
         {255, 0, 0, 255},
         {0, 0, 255, 255},
         8},
        {"separate planes",
         Tags(PHOTOMETRIC_RGB, 3, 8, [](TIFF* t) { TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE); }),
         [](int, int plane) {
             // Each plane carries one byte a pixel: red is full on the left, green is zero
             // throughout and blue is full on the right.
             return plane == 0   ? HalfAndHalf("\xff", std::string(1, '\0'))
                    : plane == 1 ? std::string(kSide, '\0')
                                 : HalfAndHalf(std::string(1, '\0'), "\xff");
         },
         3,
         BR_PMT_RGB_565,
         {255, 0, 0, 255},
         {0, 0, 255, 255},
         8},
        {"CMYK",
         Tags(PHOTOMETRIC_SEPARATED, 4, 8, [](TIFF* t) { TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK); }),
         [](int, int) { return HalfAndHalf(std::string("\0\xff\xff\0", 4), std::string("\xff\xff\0\0", 4)); },
         1,
         BR_PMT_RGB_565,
         {255, 0, 0, 255},
         {0, 0, 255, 255},
         8},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message, since all of them share the assertions below and
        // overwrite the same KIND.TIF.
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteTiff(Data("KIND.TIF"), c.tags, c.row, c.planes));
        int error = -1;
        br_pixelmap* pm = ConvertTiffTo16Bit(Game("KIND.TIF").c_str(), 0, &error);
        ASSERT_NE(pm, nullptr);
        EXPECT_EQ(error, kPixelmap_ok);
        EXPECT_EQ(pm->type, c.type);
        // The four corners lie well away from the colour change between columns 7 and 8, and also
        // show that the first and last rows and columns were converted.
        for (int y : {0, kSide - 1}) {
            for (int x : {0, kSide - 1}) {
                tRgba want = x == 0 ? c.left : c.right;
                tRgba got = Decode(pm, x, y);
                EXPECT_NEAR(got.a, want.a, c.tolerance) << x << "," << y;
                // A fully transparent pixel shows no colour, so only its alpha is held to a value:
                // the grey-and-alpha case stores grey 100 there and expects 0.
                if (want.a == 0) continue;
                EXPECT_NEAR(got.r, want.r, c.tolerance) << x << "," << y;
                EXPECT_NEAR(got.g, want.g, c.tolerance) << x << "," << y;
                EXPECT_NEAR(got.b, want.b, c.tolerance) << x << "," << y;
            }
        }
        BrPixelmapFree(pm);
    }
}

// Tiles and JPEG-compressed YCbCr take their own writing.
TEST_F(TiffConversionTest, TilesAndJpegYCbCrConvert) {
    TIFF* tiff = TIFFOpen(Data("TILES.TIF").c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    Tags(PHOTOMETRIC_RGB, 3, 8)(tiff);
    // Twice the usual width makes two tiles side by side. TIFF wants tile sides in multiples of
    // 16, which kSide meets.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(2 * kSide));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(kSide));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, uint32_t(kSide));
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t(kSide));
    std::string red, blue;
    // A tile is handed over whole, so each buffer holds 16 * 16 * 3 = 768 bytes.
    for (int i = 0; i < kSide * kSide; i++) red += std::string("\xff\0\0", 3), blue += std::string("\0\0\xff", 3);
    ASSERT_GE(TIFFWriteTile(tiff, red.data(), 0, 0, 0, 0), 0);
    // The tile is chosen by a pixel inside it: x = 16 falls in the second one.
    ASSERT_GE(TIFFWriteTile(tiff, blue.data(), kSide, 0, 0, 0), 0);
    // The file must be closed before it is converted, as closing writes the directory.
    TIFFClose(tiff);
    int error = -1;
    br_pixelmap* pm = ConvertTiffTo16Bit(Game("TILES.TIF").c_str(), 0, &error);
    ASSERT_NE(pm, nullptr);
    // Compared exactly, because 255 keeps all its bits set when cut to five: 31 << 11 is 0xF800.
    EXPECT_EQ(BrPixelmapPixelGet(pm, 3, 5), 0xF800u);
    EXPECT_EQ(BrPixelmapPixelGet(pm, kSide + 3, 5), 0x001Fu);
    BrPixelmapFree(pm);

    // Skipping leaves the test at this point, so the tile checks above have already run.
    if (!TIFFIsCODECConfigured(COMPRESSION_JPEG)) GTEST_SKIP() << "libtiff without JPEG";
    ASSERT_TRUE(WriteTiff(
        Data("JPEG.TIF"),
        Tags(PHOTOMETRIC_YCBCR, 3, 8,
             [](TIFF* t) {
                 // Compression goes first: the quality and colour-mode tags belong to the JPEG
                 // codec and are unknown to libtiff until it is selected.
                 TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
                 TIFFSetField(t, TIFFTAG_JPEGQUALITY, 95);
                 // Lets the rows be supplied as RGB while the codec stores them as YCbCr.
                 TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
             }),
        [](int, int) { return HalfAndHalf(std::string("\xf0\x20\x20", 3), std::string("\x20\x20\xf0", 3)); }));
    pm = ConvertTiffTo16Bit(Game("JPEG.TIF").c_str(), 0, &error);
    ASSERT_NE(pm, nullptr);
    // Columns 1 and 14 keep clear of the edge in the middle, where JPEG blurs the two colours. The
    // tolerance of 24 takes in the lossy coding as well as the 565 rounding.
    tRgba left = Decode(pm, 1, 1), right = Decode(pm, kSide - 2, 1);
    EXPECT_NEAR(left.r, 0xF0, 24);
    EXPECT_NEAR(left.b, 0x20, 24);
    EXPECT_NEAR(right.r, 0x20, 24);
    EXPECT_NEAR(right.b, 0xF0, 24);
    BrPixelmapFree(pm);
}

TEST_F(TiffConversionTest, AKindStillRefusedSaysWhy) {
    // 32-bit floating-point samples: not one the RGBA reader takes.
    ASSERT_TRUE(WriteTiff(
        Data("FLOAT.TIF"),
        Tags(PHOTOMETRIC_RGB, 3, 32, [](TIFF* t) { TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP); }),
        [](int, int) { return std::string(kSide * 12, '\0'); }));
    int error = -1;
    EXPECT_EQ(ConvertTiffTo16Bit(Game("FLOAT.TIF").c_str(), 0, &error), nullptr);
    EXPECT_EQ(error, kPixelmap_bad_tiff);
    char fault[1024] = "";
    ASSERT_TRUE(HostLastFileFault(fault, sizeof fault));
    std::string text = fault;
    // rfind with position 0 tests for a prefix: the message must open with the path of the file.
    EXPECT_EQ(text.rfind(Game("FLOAT.TIF") + ": ", 0), 0u) << text;
    // The path and ": " take size + 2 characters, so this asks for at least three more of
    // explanation.
    EXPECT_GT(text.size(), Game("FLOAT.TIF").size() + 4) << text;
}

// An RGBA TIFF converted and drawn: opaque blue shows blue, transparent
// red shows nothing.
TEST_F(TiffConversionTest, AConvertedRgbaPictureRendersInItsColours) {
    // Two pixels in one row: opaque blue, then red with alpha 0.
    ASSERT_TRUE(WriteTestTiff(Data("RGBA.TIF"), 2, 1, 4, {0, 0, 255, 255, 255, 0, 0, 0}));
    int error = -1;
    br_pixelmap* map = ConvertTiffTo16Bit(Game("RGBA.TIF").c_str(), 0, &error);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->type, BR_PMT_RGBA_4444);

    br_actor* root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    br_actor* camera = BrActorAdd(root, BrActorAllocate(BR_ACTOR_CAMERA, nullptr));
    br_camera* cam = static_cast<br_camera*>(camera->type_data);
    cam->type = BR_CAMERA_PARALLEL;
    // A 16 x 16 parallel view onto a 16 x 16 pixelmap makes one world unit one pixel, so the
    // quad's corners at -8 and 8 fill it exactly.
    cam->width = 16;
    cam->height = 16;
    cam->hither_z = 1.0f;
    cam->yon_z = 3.0f;
    br_pixelmap* colour = BrPixelmapAllocate(BR_PMT_RGB_565, 16, 16, nullptr, 0);
    // The origin is put at the centre, where the renderer projects the camera axis. Pixel
    // coordinates then run from -8 to 7.
    colour->origin_x = colour->origin_y = 8;
    br_pixelmap* depth = BrPixelmapMatch(colour, BR_PMMATCH_DEPTH_16);
    // A background that is neither blue nor red, so an untouched pixel can be told from a drawn
    // one.
    BrPixelmapFill(colour, 0x1234);
    // The farthest depth, so that the quad passes the depth test.
    BrPixelmapFill(depth, 0xFFFF);
    br_material* material = BrMaterialAllocate("map");
    material->colour = BR_COLOUR_RGB(255, 255, 255);
    // Draws both sides of the faces, so their winding does not matter. Being assigned outright, it
    // also leaves lighting off and the texture colours unchanged.
    material->flags = BR_MATF_ALWAYS_VISIBLE;
    material->colour_map = map;
    // Needed after the fields are set, because the renderer works from what the update prepares.
    BrMaterialUpdate(material, BR_MATU_ALL);
    br_model* quad = BrModelAllocate("quad", 4, 2);
    const float corner[4][2] = {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}};
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        // The camera looks along negative z, so -2 lies between the near plane at 1 and the far
        // plane at 3.
        BrVector3Set(&quad->vertices[i].p, corner[i][0], corner[i][1], -2);
        BrVector2Set(&quad->vertices[i].map, uv[i][0], uv[i][1]);
    }
    const br_uint16 faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k) quad->faces[i].vertices[k] = faces[i][k];
    BrModelUpdate(quad, BR_MODU_ALL);
    br_actor* actor = BrActorAdd(root, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
    actor->model = quad;
    actor->material = material;
    BrSceneRender(root, camera, colour, depth);
    // u runs from 0 to 1 over 16 columns, so columns 0 to 7 take the blue texel and 8 to 15 the
    // transparent one, which must leave the background.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(BrPixelmapPixelGet(colour, x - 8, 0), x < 8 ? 0x001Fu : 0x1234u) << x;
    // Frees the camera and model actors along with the root. It goes first because the model actor
    // points at the quad and material; the map outlives the material that uses it.
    BrActorFree(root);
    BrModelFree(quad);
    BrMaterialFree(material);
    BrPixelmapFree(depth);
    BrPixelmapFree(colour);
    BrPixelmapFree(map);
}

}  // namespace
