// Car pictures from archives and loose tiles.
#include "installer/car_images.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "host/test_folder.h"
#include "kit/datafile.h"
#include "kit/kit.h"
#include "kit/pixelmap.h"
#include "platform/packed_file.h"

namespace {

// Writes picture files into a temporary folder, lets CCarImages read them and compares sampled
// pixels with the expected colours. Tile paints one-colour pixelmaps, Pixies saves a set of them
// and returns the file's bytes, and WriteArchive wraps those bytes as a car's archive. The fixture
// makes the folder the working directory, because the pictures are looked up by relative path.
// ExpectTiles then checks the six places of a finished picture.
const char kLetters[] = "ABCDEF";

// Tile k's colour, as 5-6-5.
uint16_t TileColour(int k) { return (uint16_t)((k * 5) << 11 | (63 - k * 9) << 5 | (k * 4 + 3)); }

// A 64 x 64 565 tile of one colour, named.
br_pixelmap* Tile(const std::string& name, uint16_t colour) {
    br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_RGB_565, 64, 64, nullptr, 0);
    // Allocated under pm, so freeing the pixelmap frees its name too.
    pm->identifier = BrResStrDup(pm, name.c_str());
    for (int y = 0; y < 64; y++) {
        uint16_t* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(pm->pixels) + y * pm->row_bytes);
        for (int x = 0; x < 64; x++) row[x] = colour;
    }
    return pm;
}

// A file that does not open reads as empty text.
std::string ReadFile(const std::string& path) {
    std::string text;
    FILE* file = std::fopen(path.c_str(), "rb");
    char buffer[4096];
    size_t n;
    while (file != nullptr && (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, n);
    if (file != nullptr) std::fclose(file);
    return text;
}

class CarImagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BrBegin();
        PackedFile_Init();
        // Saved before the change of folder, since TearDown needs it to go back.
        ASSERT_NE(getcwd(previous_, sizeof(previous_)), nullptr);
        ASSERT_EQ(chdir(folder_.path().c_str()), 0);
        // Made in upper case while the pictures are asked for in lower case with backslashes, so
        // these tests also rely on the file lookup to bridge the two.
        std::filesystem::create_directories("DATA/INTRFACE/CARIMAGE");
    }
    // Leaves the folder before folder_ is destroyed and removes it.
    void TearDown() override { ASSERT_EQ(chdir(previous_), 0); }

    // The tiles of base, without the letters in missing, as one pixelmap file's bytes.
    std::string Pixies(const std::string& base, const std::string& missing = "") {
        std::vector<br_pixelmap*> tiles;
        // White is no tile's expected colour, so picking tiles by position instead of by name
        // would show.
        tiles.push_back(Tile("OTHERA", 0xFFFF));  // another car's tile first
        for (int k = 0; k < 6; k++) {
            if (missing.find(kLetters[k]) == std::string::npos)
                tiles.push_back(Tile(base + kLetters[k], TileColour(k)));
        }
        std::string path = folder_.Path("pixies.tmp");
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_EQ(BrPixelmapSaveMany(path.c_str(), tiles.data(), (br_uint32)tiles.size()), tiles.size());
        for (br_pixelmap* pm : tiles) BrPixelmapFree(pm);
        return ReadFile(path);
    }
    void WriteArchive(const std::string& base, const std::string& pixies) {
        std::string readme = "a picture archive";
        // With README.TXT first, PIXIES.P16 has to be found by name. Its data does not follow the
        // directory directly either: the 17 bytes of text are padded to 20, which puts it at 8 + 2
        // * 56 + 20 = 140.
        tPacked_archive_source sources[] = {{"README.TXT", readme.data(), (int32_t)readme.size()},
                                            {"PIXIES.P16", pixies.data(), (int32_t)pixies.size()}};
        std::string path = folder_.Path("DATA/INTRFACE/CARIMAGE/" + base + "CI.TWT");
        ASSERT_TRUE(PackedFile_WriteArchive(path.c_str(), sources, 2));
    }
    // The picture's pixel at (x, y) as red, green, blue.
    static std::array<int, 3> Pixel(const tCar_image& image, int x, int y) {
        const uint8_t* p = image.rgb.data() + ((size_t)y * kCar_image_width + x) * 3;
        return {p[0], p[1], p[2]};
    }
    static std::array<int, 3> Expected(int k) {
        uint16_t v = TileColour(k);
        // The widening is worked out here apart from the code under test. For k = 1 the fields are
        // 5, 54 and 7, which give 41, 219 and 57.
        return {(v >> 11) << 3 | (v >> 11) >> 2, (v >> 5 & 63) << 2 | (v >> 5 & 63) >> 4,
                (v & 31) << 3 | (v & 31) >> 2};
    }
    void ExpectTiles(const tCar_image& image, const std::string& missing) {
        for (int k = 0; k < 6; k++) {
            std::array<int, 3> want =
                missing.find(kLetters[k]) == std::string::npos ? Expected(k) : std::array<int, 3>{0, 0, 0};
            int x0 = (k % 3) * 64, y0 = (k / 3) * 64;
            // The first and last rows and columns are sampled as well as the inside, so a tile
            // shifted by one pixel or cut short is noticed.
            for (int y : {y0, y0 + 31, y0 + 63}) {
                for (int x : {x0, x0 + 40, x0 + 63}) {
                    ASSERT_EQ(Pixel(image, x, y), want) << "tile " << kLetters[k] << " at " << x << "," << y;
                }
            }
        }
    }

    TempFolder folder_{"installer"};
    char previous_[4096];
    // Each test gets a new fixture, so its picture indexes start at 0.
    CCarImages images_;
};

TEST_F(CarImagesTest, ArchivePictureIsItsSixTilesInPlace) {
    WriteArchive("ZOOM", Pixies("ZOOM"));
    // The file is named ZOOM but asked for as zoom; the tiles inside must match in any case too.
    ASSERT_EQ(images_.AddCarImage("zoom"), 0);
    ExpectTiles(images_.images[0], "");
    // One car file base, one picture.
    EXPECT_EQ(images_.AddCarImage("zoom"), 0);
    EXPECT_EQ(images_.images.size(), 1u);
}

TEST_F(CarImagesTest, MissingTilesStayBlack) {
    WriteArchive("ZOOM", Pixies("ZOOM", "BF"));
    ASSERT_EQ(images_.AddCarImage("ZOOM"), 0);
    ExpectTiles(images_.images[0], "BF");
    // Loose tiles: the first decides whether the car has a picture at all.
    for (int k = 0; k < 6; k++) {
        // Leaves out D. A has to be there, or AddCarImage would return -1 instead of a picture
        // with a gap.
        if (k == 3) continue;
        br_pixelmap* pm = Tile(std::string("LOOSE") + kLetters[k], TileColour(k));
        std::string path =
            folder_.Path(std::string("DATA/INTRFACE/CARIMAGE/LOOSECI/PIX16/LOOSE") + kLetters[k] + ".PIX");
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_EQ(BrPixelmapSave(path.c_str(), pm), 1u);
        BrPixelmapFree(pm);
    }
    // Index 1, as ZOOM's picture took 0.
    ASSERT_EQ(images_.AddCarImage("LOOSE"), 1);
    ExpectTiles(images_.images[1], "D");
}

TEST_F(CarImagesTest, TilesAreDecodedByTheirPixelType) {
    struct tCase {
        br_uint8 type;
        uint32_t stored;  // the pixel value as the type holds it
        std::array<int, 3> rgb;
    };
    // 0x8410 tells repeated high bits from a bare shift, which would give 128, 128, 128 instead of
    // 132, 130, 132.
    const tCase cases[] = {
        {BR_PMT_RGB_565, 0xF800, {255, 0, 0}},
        {BR_PMT_RGB_565, 0x07E0, {0, 255, 0}},
        {BR_PMT_RGB_565, 0x001F, {0, 0, 255}},
        {BR_PMT_RGB_565, 0x8410, {132, 130, 132}},
        {BR_PMT_RGB_555, 0x7C00, {255, 0, 0}},
        {BR_PMT_RGB_555, 0x03E0, {0, 255, 0}},
        {BR_PMT_RGB_888, 0x123456, {0x12, 0x34, 0x56}},
        {BR_PMT_RGBX_888, 0xABCDEF, {0xAB, 0xCD, 0xEF}},
        {BR_PMT_INDEX_8, 7, {0, 0, 0}},  // no colours of its own: black
    };
    int n = 0;
    for (const tCase& c : cases) {
        SCOPED_TRACE(n);
        // A new base for each case, since a repeated one would return the earlier picture without
        // reading the file.
        std::string base = "T" + std::to_string(n++);
        br_pixelmap* pm = BrPixelmapAllocate(c.type, 64, 64, nullptr, 0);
        pm->identifier = BrResStrDup(pm, (base + "A").c_str());
        size_t size = BrPixelmapPixelSize(c.type);
        for (int y = 0; y < 64; y++) {
            uint8_t* row = static_cast<uint8_t*>(pm->pixels) + y * pm->row_bytes;
            for (int x = 0; x < 64; x++) {
                // Low byte first: 0x123456 is stored as 56 34 12, and a fourth byte, where the
                // type has one, becomes 0.
                for (size_t b = 0; b < size; b++) row[x * size + b] = (uint8_t)(c.stored >> (8 * b));
            }
        }
        std::string path = folder_.Path("DATA/INTRFACE/CARIMAGE/" + base + "CI/PIX16/" + base + "A.PIX");
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_EQ(BrPixelmapSave(path.c_str(), pm), 1u);
        BrPixelmapFree(pm);
        int index = images_.AddCarImage(base);
        ASSERT_GE(index, 0);
        // (10, 20) lies in tile A's place, the only tile these cars have.
        EXPECT_EQ(Pixel(images_.images[index], 10, 20), c.rgb);
    }
}

TEST_F(CarImagesTest, CarsWithoutPicturesOrWithBadFilesGetNoneOrBlack) {
    struct tCase {
        const char* base;
        std::string archive;  // empty: no archive
        int index;            // -1: no picture
    };
    // Saved whole, then cut in half for TRUNC below.
    std::string pixies = Pixies("BAD");
    // The order matters: NONE and the empty base add nothing, so BAD gets index 0 and TRUNC 1.
    const tCase cases[] = {
        {"NONE", "", -1},
        {"", "", -1},
        {"BAD", std::string("\x10\0\0\0\x05\0\0\0", 8), 0},  // a count past the end
        {"TRUNC", pixies.substr(0, pixies.size() / 2), 1},   // a truncated PIXIES.P16
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.base);
        std::string path = folder_.Path(std::string("DATA/INTRFACE/CARIMAGE/") + c.base + "CI.TWT");
        // Written raw, because WriteArchive would wrap the bytes in a sound directory. Eight bytes
        // leave no room for any entry, so the count of 5 is refused.
        if (c.base == std::string("BAD")) {
            FILE* file = std::fopen(path.c_str(), "wb");
            std::fwrite(c.archive.data(), 1, c.archive.size(), file);
            std::fclose(file);
        } else if (!c.archive.empty()) {
            // The directory is sound here, so the cut is met only when the kit loads the
            // pixelmaps.
            WriteArchive(c.base, c.archive);
        }
        EXPECT_EQ(images_.AddCarImage(c.base), c.index);
    }
    // With every letter named as missing, all six places must be black. Only BAD's picture is
    // checked; TRUNC is held to its index alone.
    ExpectTiles(images_.images[0], "ABCDEF");
}

}  // namespace
