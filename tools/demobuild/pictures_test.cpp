// demobuild's car pictures and archives.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/test_folder.h"
#include "kit/datafile.h"
#include "kit/kit.h"
#include "kit/pixelmap.h"
#include "platform/packed_file.h"

namespace {

namespace fs = std::filesystem;

// Each test runs the built demobuild program on a one-file recipe folder, then reads the results
// back in this process through the kit and the packed file code.
class DemobuildPicturesTest : public ::testing::Test {
  protected:
    // The program under test runs as its own process, so this one needs its own start of the kit
    // and the archives before it can load what was written.
    void SetUp() override {
        BrBegin();
        PackedFile_Init();
    }
    // Gives the program's exit code, or -1 when the shell did not end normally, and leaves
    // everything printed in output.
    int Run(const std::string& recipe, std::string* output) {
        // BadLinesNameTheirPlace looks for this file name in the messages, so the two must change
        // together.
        folder_.Write("recipes/p.recipe", recipe);
        std::string out = folder_.Path("out.txt");
        std::string command = std::string(RUCKSTORM_BUILD_DIR "/demobuild ") + folder_.Path("recipes") + " " +
                              folder_.Path("game") + " >" + out + " 2>&1";
        int status = std::system(command.c_str());
        *output = ReadWholeFile(out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The tiles of a pixelmap file: names in order and the first pixel of each.
    static std::vector<std::pair<std::string, uint16_t>> Tiles(const std::string& path) {
        // Room for 16 maps; the largest file read here holds seven.
        br_pixelmap* maps[16];
        br_uint32 count = BrPixelmapLoadMany(path.c_str(), maps, 16);
        std::vector<std::pair<std::string, uint16_t>> tiles;
        for (br_uint32 k = 0; k < count; k++) {
            EXPECT_EQ(maps[k]->type, BR_PMT_RGB_565);
            EXPECT_EQ(maps[k]->width, 64);
            EXPECT_EQ(maps[k]->height, 64);
            // The name and the pixel are copied out before the map that owns them is freed.
            tiles.push_back({maps[k]->identifier, *static_cast<uint16_t*>(maps[k]->pixels)});
            BrPixelmapFree(maps[k]);
        }
        return tiles;
    }
    TempFolder folder_{"rs_pictures"};
};

TEST_F(DemobuildPicturesTest, PicturesAreSixTilesInOneFileOrLooseAndFoldersPack) {
    std::string output;
    // The order matters: pack needs the folder that pixies has just filled. The loose tiles go to
    // another folder, so packing leaves them alone.
    ASSERT_EQ(Run("pixies DATA/CI/ZOOMCI/PIXIES.P16 ZOOM checker 64 FF0000 0000FF\n"
                  "pack DATA/CI/ZOOMCI\n"
                  "pixtiles DATA/CI/LOOSECI/PIX16 LOOSE checker 64 00FF00 FFFFFF\n",
                  &output),
              0)
        << output;
    // A checker of 64-pixel squares: tiles A, C and E red, B, D and F blue.
    const uint16_t red = 0xF800, blue = 0x001F, green = 0x07E0, white = 0xFFFF;
    EXPECT_FALSE(fs::exists(folder_.Path("game/DATA/CI/ZOOMCI")));
    // The path is given without the .TWT that pack adds to the folder's name.
    int slot = PackedFile_LoadArchive(folder_.Path("game/DATA/CI/ZOOMCI").c_str());
    ASSERT_GE(slot, 0);
    ASSERT_EQ(PackedFile_ArchiveEntryCount(slot), 1);
    const char* name;
    const uint8_t* data;
    int32_t size;
    PackedFile_GetArchiveEntry(slot, 0, &name, &data, &size);
    EXPECT_STREQ(name, "PIXIES.P16");
    // The entry is copied to a file of its own while the archive is still loaded, because the kit
    // loads pixelmaps by path.
    folder_.Write("pixies", std::string(reinterpret_cast<const char*>(data), size));
    PackedFile_UnloadArchive(slot);
    EXPECT_EQ(Tiles(folder_.Path("pixies")),
              (std::vector<std::pair<std::string, uint16_t>>{
                  {"ZOOMA", red}, {"ZOOMB", blue}, {"ZOOMC", red}, {"ZOOMD", blue}, {"ZOOME", red}, {"ZOOMF", blue}}));
    for (char letter : std::string("ABCDEF")) {
        std::string base = std::string("LOOSE") + letter;
        // Tiles alternate from the first colour: A is 0 and green, B is 1 and white.
        uint16_t want = (letter - 'A') % 2 == 0 ? green : white;
        EXPECT_EQ(Tiles(folder_.Path("game/DATA/CI/LOOSECI/PIX16/" + base + ".PIX")),
                  (std::vector<std::pair<std::string, uint16_t>>{{base, want}}));
    }
}

// A small picture aimed at an existing pixies file must be added after its six tiles, while one
// aimed at a new path must make a file holding it alone.
TEST_F(DemobuildPicturesTest, ASmallPictureJoinsTheTilesOfAPixiesFileOrStandsAlone) {
    std::string output;
    ASSERT_EQ(Run("pixies DATA/CI/ZOOMCI/PIXIES.P16 ZOOM checker 64 FF0000 0000FF\n"
                  "carsmall DATA/CI/ZOOMCI/PIXIES.P16 Zed64 checker 8 00FF00 FFFFFF\n"
                  "carsmall DATA/CI/LOOSECI/PIX16/Lou64.PIX Lou64 checker 8 0000FF FFFFFF\n",
                  &output),
              0)
        << output;
    auto tiles = Tiles(folder_.Path("game/DATA/CI/ZOOMCI/PIXIES.P16"));
    // Stops the test here on a wrong count, as tiles[6] is read below.
    ASSERT_EQ(tiles.size(), 7u);
    EXPECT_EQ(tiles[0].first, "ZOOMA");
    EXPECT_EQ(tiles[6], (std::pair<std::string, uint16_t>{"Zed64", 0x07E0}));
    EXPECT_EQ(Tiles(folder_.Path("game/DATA/CI/LOOSECI/PIX16/Lou64.PIX")),
              (std::vector<std::pair<std::string, uint16_t>>{{"Lou64", 0x001F}}));
}

TEST_F(DemobuildPicturesTest, BadLinesNameTheirPlace) {
    const char* cases[] = {
        "pixies DATA/P.P16 ZOOM checker 64 FF0000\n",          "pixies DATA/P.P16 ZOOM nopattern 64 FF0000 0000FF\n",
        "pixtiles DATA/PIX16 LOOSE checker 0 FF0000 0000FF\n", "pack DATA/NOTHING\n",
        "carsmall DATA/S.PIX S64 checker 8 FF0000\n",          "carsmall DATA/S.PIX S64 checker 0 FF0000 0000FF\n",
    };
    for (const char* recipe : cases) {
        std::string output;
        // Exactly 1 is wanted: a missing program or a crash would give the shell another code,
        // such as 127.
        EXPECT_EQ(Run(recipe, &output), 1) << recipe;
        EXPECT_NE(output.find("p.recipe:1"), std::string::npos) << output;
    }
}

}  // namespace
