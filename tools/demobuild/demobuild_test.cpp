// demobuild run on small recipes of the test's own.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/test_folder.h"
#include "kit/kit.h"

namespace {

namespace fs = std::filesystem;

// Runs the demobuild program as a separate process on recipes written into a temporary folder,
// then judges it by its exit status, its messages and the files it leaves. The fixture's Run joins
// these steps: a test writes a recipe, calls Run, and loads the results from the game folder. Runs
// within one test share that folder, so a later recipe of the same name replaces the earlier one.
const char* const kDemobuild = RUCKSTORM_BUILD_DIR "/demobuild";

class DemobuildTest : public ::testing::Test {
  protected:
    // Runs demobuild over the recipe folder into the game folder; its exit
    // status, its output in *output.
    int Run(std::string* output) {
        std::string out = folder_.Path("out.txt");
        // The order of the redirections matters: standard error follows standard output into the
        // file, and Fail prints its messages to standard error.
        std::string command =
            std::string(kDemobuild) + " " + folder_.Path("recipes") + " " + folder_.Path("game") + " >" + out + " 2>&1";
        int status = std::system(command.c_str());
        *output = ReadWholeFile(out);
        // A process ended by a signal gives -1, so a crash can't pass for the exit status 1 that
        // the failure tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    TempFolder folder_{"rs_demobuild"};
};

TEST_F(DemobuildTest, RecipesBecomeKitFilesAndConvertedPictures) {
    // The colour on the sixth line isn't six hex digits, so the message must name a.recipe:6.
    folder_.Write("recipes/a.recipe",
                  "palette DATA/P.PAL P.PAL   # a comment\n"
                  "ramp 0 256 000000 FFFFFF\n"
                  "act DATA/PIX/PALETTE/DEFAULT.ACT\n"
                  "texture DATA/PIX/TIFFRGB/T.TIF 8 4 checker 2 FF0000 0000FF\n"
                  "convert DATA/PIX\n"
                  "material DATA/M.MAT M COLOUR_IS_BAD\n");
    std::string output;
    EXPECT_EQ(Run(&output), 1);
    EXPECT_NE(output.find("a.recipe:6"), std::string::npos) << output;
    folder_.Write("recipes/a.recipe",
                  "palette DATA/P.PAL P.PAL\n"
                  "ramp 0 256 000000 FFFFFF\n"
                  "act DATA/PIX/PALETTE/DEFAULT.ACT\n"
                  "texture DATA/PIX/TIFFRGB/T.TIF 8 4 checker 2 FF0000 0000FF\n"
                  "convert DATA/PIX\n"
                  "material DATA/M.MAT M 808080 map T\n"
                  "model DATA/B.DAT B box 1 2 3 M\n");
    // Stops the test here on failure, since the checks below need the files of this run.
    ASSERT_EQ(Run(&output), 0) << output;
    br_pixelmap* palette = BrPixelmapLoad(folder_.Path("game/DATA/P.PAL").c_str());
    ASSERT_NE(palette, nullptr);
    // The ramp ends at white in entry 255; the saved entry also has FF in its top byte.
    EXPECT_EQ(static_cast<uint32_t*>(palette->pixels)[255], 0xFFFFFFu);
    BrPixelmapFree(palette);
    // 256 entries of three bytes each.
    EXPECT_EQ(fs::file_size(folder_.Path("game/DATA/PIX/PALETTE/DEFAULT.ACT")), 768u);
    br_pixelmap* pm = BrPixelmapLoad(folder_.Path("game/DATA/PIX/PIX16/T.PIX").c_str());
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->type, BR_PMT_RGB_565);
    // Checker squares of 2: (0, 0) gives share 0, red, F800 in 565; at (2, 0) 2 / 2 is odd, giving
    // blue, 001F.
    EXPECT_EQ(BrPixelmapPixelGet(pm, 0, 0), 0xF800u);
    EXPECT_EQ(BrPixelmapPixelGet(pm, 2, 0), 0x001Fu);
    BrPixelmapFree(pm);
    pm = BrPixelmapLoad(folder_.Path("game/DATA/PIX/PIX8/T.PIX").c_str());
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->type, BR_PMT_INDEX_8);
    BrPixelmapFree(pm);
    br_material* m = BrMaterialLoad(folder_.Path("game/DATA/M.MAT").c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->colour, 0x808080u);
    BrMaterialFree(m);
    br_model* model = BrModelLoad(folder_.Path("game/DATA/B.DAT").c_str());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->nfaces, 12);
    // The box is centred, so its z size of 3 reaches 1.5 each way.
    EXPECT_FLOAT_EQ(model->bounds.max.v[2], 1.5f);
    BrModelFree(model);
}

TEST_F(DemobuildTest, UnknownCommandsAndMissingRecipesFail) {
    std::string output;
    // No recipe has been written yet, and that must fail too.
    EXPECT_EQ(Run(&output), 1);
    folder_.Write("recipes/a.recipe", "sculpt DATA/X\n");
    EXPECT_EQ(Run(&output), 1);
    EXPECT_NE(output.find("unknown command sculpt"), std::string::npos) << output;
}

TEST_F(DemobuildTest, FontsAreBlockLettersInGlyphPicturesAndFntFiles) {
    folder_.Write("recipes/f.recipe",
                  "font DATA/FONTS/SMALL 16 2 17 FFFFFF\n"
                  "fnt DATA/FONTS/SMALL.FNT 2\n");
    std::string output;
    ASSERT_EQ(Run(&output), 0) << output;
    EXPECT_NE(ReadWholeFile(folder_.Path("game/DATA/FONTS/SMALL/FONT.TXT")).find("@\r\n64\r\n2\r\n32\r\n17\r\n6"),
              std::string::npos);
    // 'I': a bar of three grid pixels over a column; a grid pixel is 2 x 2,
    // one grid row of margin above.
    br_pixelmap* pm = BrPixelmapLoad(folder_.Path("game/DATA/FONTS/SMALL/PIX16/73.PIX").c_str());
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->type, BR_PMT_RGB_565);
    EXPECT_EQ(pm->width, 16);
    EXPECT_EQ(BrPixelmapPixelGet(pm, 0, 1), 0u);
    // The bar fills y 2 to 3 and x 0 to 9; below it only the column, from x 4, is lit.
    EXPECT_EQ(BrPixelmapPixelGet(pm, 0, 2), 0xFFFFu);
    EXPECT_EQ(BrPixelmapPixelGet(pm, 9, 3), 0xFFFFu);
    EXPECT_EQ(BrPixelmapPixelGet(pm, 10, 3), 0u);
    EXPECT_EQ(BrPixelmapPixelGet(pm, 0, 4), 0u);
    EXPECT_EQ(BrPixelmapPixelGet(pm, 4, 4), 0xFFFFu);
    BrPixelmapFree(pm);
    EXPECT_TRUE(fs::exists(folder_.Path("game/DATA/FONTS/SMALL/PIX16/BLANK.PIX")));
    // The pictures are named by character code: 73 is 'I', and the space, 32, gets none.
    EXPECT_FALSE(fs::exists(folder_.Path("game/DATA/FONTS/SMALL/PIX16/32.PIX")));
    std::string fnt = ReadWholeFile(folder_.Path("game/DATA/FONTS/SMALL.FNT"));
    // Guards the indexing below, which reads up to byte 795.
    ASSERT_GT(fnt.size(), 796u);
    EXPECT_EQ((uint8_t)fnt[5], 10);  // glyph width 5 x 2
    EXPECT_EQ((uint8_t)fnt[7], 14);
    EXPECT_EQ((uint8_t)fnt[24 + 'A'], 10);
    // The size is stored high byte first; the casts keep bytes above 127 from turning negative.
    uint32_t size = (uint8_t)fnt[792] << 24 | (uint8_t)fnt[793] << 16 | (uint8_t)fnt[794] << 8 | (uint8_t)fnt[795];
    EXPECT_EQ(fnt.size(), 796u + size);
    EXPECT_EQ(size, 63u * 14 * 2);
    // Differs from the accepted font line only in its folder and in 12 for 16.
    folder_.Write("recipes/f.recipe", "font DATA/FONTS/BAD 12 2 17 FFFFFF\n");
    EXPECT_EQ(Run(&output), 1);
    EXPECT_NE(output.find("f.recipe:1"), std::string::npos) << output;
}

}  // namespace
