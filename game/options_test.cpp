/*
 * Checks the options file from both ends: each test writes an OPTIONS.TXT into the data folder,
 * lets LoadOptions set the global settings, and then looks at the globals or at the bytes
 * SaveOptions puts back. The settings are globals shared by the tests, so the fixture resets some
 * of them before each test, and a few tests put back what they changed. FullFile supplies a
 * complete file in the exact form the game writes, used for the byte-for-byte round trip and for
 * the order of the network lines. The remaining tests cover missing keys, values out of range,
 * unknown lines and writes that fail.
 */
#include "game/options.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "ai/drones.h"
#include "game/game_test_support.h"
#include "platform/shared_records.h"
#include "race/game_progress.h"

namespace {

// Resets settings for which SetDefaults has no value, so that nothing left by one test shows up in
// the next.
class OptionsTest : public GameDataTest {
  protected:
    void SetUp() override {
        GameDataTest::SetUp();
        // Zeroed blocks let a test see that a block was not touched: the test of refused block
        // numbers expects block 0 to still hold 0.
        for (tNet_settings& s : gNet_settings) s = tNet_settings{};
        gHeadup_map_h = 0;
        gKey_map_index = 0;
        gHeadup_detail_level = 0;
        std::snprintf(gPlayer_name, sizeof(gPlayer_name), "%s", kDefault_player_name);
    }
    // The whole file as bytes, so the CR LF line ends can be compared too.
    std::string Options() { return ReadWholeFile(DataPath("OPTIONS.TXT")); }
};

// Every setting with a value of its own, as the game writes the file.
std::string FullFile() {
    // The order must be that of the options table. The map values are the ones LoadOptions forces
    // (80, 400, 128, 80 and mode 1), since others would not come back on writing. Floats have six
    // decimals, as %f prints them.
    std::string t =
        "YonFactor 0.750000\nSkyTextureOn 1\nCarTexturingLevel 2\nRoadTexturingLevel 1\nWallTexturingLevel 2\n"
        "ShadowLevel 3\nDepthCueingOn 1\nYon 120.500000\nCarSimplificationLevel 4\nAccessoryRendering 1\n"
        "SmokeOn 1\nSoundDetailLevel 2\nScreenSize 7\nMapRenderX 80.000000\nMapRenderY 400.000000\n"
        "MapRenderWidth 128.000000\nMapRenderHeight 80.000000\nMapMode 1\nPlayerName 0\nVERA\nEVolume 150\n"
        "MVolume 90\nKeyMapIndex 3\nMapTrans 1\nHeadupMapX 200\nHeadupMapY 140\nHeadupMapW 60\nHeadupMapH 45\n"
        "CameraType 2\nARCameraType 1\nGoreLevel 1\nAnimalsOn 1\nFlameThrowerOn 0\nMinesOn 1\nDronesOn 1\n"
        "MiniMapVisible 0\nSkillLevel 2\nAmbientSound 1\nAutoLoad 1\nDorwicksFannies 0\nQuickTimeQuality 0\n"
        "High\nQuickTimeCompressor 0\nCinepak\nQuickTimeBanner 1\nRuckstorm demo\nQuickTimeTempPath 0\n"
        "C:\\TEMP\\\nQuickTimeMoviePathStub 0\nC:\\MOVIES\\RS\nNETGAMETYPE 4\n";
    for (int b = 0; b < 9; b++) {
        t += "NETSETTINGS " + std::to_string(b) + "\n\n";
        const char* comments[] = {"Allow the sending of Jeer-o-Tron(tm) text messages",
                                  "Show cars on map",
                                  "Show pickups on map",
                                  "Pickup respawn",
                                  "Waste to transfer",
                                  "Open game",
                                  "Grid start",
                                  "Race order",
                                  "Auto-goody",
                                  "Car choice mode",
                                  "Starting credits",
                                  "Target"};
        for (int i = 0; i < 12; i++) {
            t += std::to_string(b * 100 + i) + " // " + comments[i] + "\n" + (i >= 10 ? "\n" : "");
        }
    }
    // Stands after the blocks, where SaveOptions writes it.
    t += "HeadupDetailLevel 5\n";
    std::string crlf;
    for (char c : t) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}

// "DronesOn" is kept as its inverse: a file without the line leaves the
// drones on, and the line reads and writes both ways.
TEST_F(OptionsTest, TheDronesAreOnUnlessTheOptionsSwitchThemOff) {
    SetDronesOn(1);
    WriteData("OPTIONS.TXT", "YonFactor 1.0\n");
    LoadOptions();
    EXPECT_EQ(GetDronesOn(), 1);
    EXPECT_EQ(gDrones_off, 0);
    for (int on : {0, 1}) {
        WriteData("OPTIONS.TXT", "DronesOn " + std::to_string(on) + "\n");
        LoadOptions();
        EXPECT_EQ(GetDronesOn(), on);
        SaveOptions();
        std::string written = Options();
        // The line end is part of the search, so the digit must be the whole value.
        EXPECT_NE(written.find("DronesOn " + std::to_string(on) + "\r\n"), std::string::npos) << written;
    }
    // The fixture does not reset the drones, so they are switched on again for the tests that
    // follow.
    SetDronesOn(1);
}

// Comparing the whole file catches a lost key, a changed order or a different line end at once.
// The two unforced floats, 0.75 and 120.5, are exact in binary and so print back unchanged.
TEST_F(OptionsTest, ReadThenWriteGivesTheSameBytes) {
    std::string file = FullFile();
    WriteData("OPTIONS.TXT", file);
    EXPECT_EQ(LoadOptions(), 1);
    EXPECT_FLOAT_EQ(gYon, 120.5f);
    EXPECT_EQ(gScreen_size, 7);
    EXPECT_STREQ(gPlayer_name, "VERA");
    EXPECT_EQ(gKey_map_index, 3);
    EXPECT_EQ(gSkill_level, 2);
    EXPECT_STREQ(gMovie_banner_text, "Ruckstorm demo");
    EXPECT_EQ(gMovie_banner_on, 1);
    EXPECT_STREQ(gMovie_temp_path, "C:\\TEMP\\");
    EXPECT_EQ(gHeadup_detail_level, 5);
    ASSERT_EQ(SaveOptions(), 1);
    EXPECT_EQ(Options(), file);
}

TEST_F(OptionsTest, MovieSettingsLeftOutGetTheirDefaultsAndAreWrittenBack) {
    WriteData("OPTIONS.TXT", "YonFactor 0.750000\nSkillLevel 1\n");
    EXPECT_EQ(LoadOptions(), 1);
    std::string folder = gApplication_path;
    EXPECT_EQ(std::string(gMovie_path_stub), folder + "\\MOVIE");
    EXPECT_EQ(std::string(gMovie_temp_path), folder + "\\QTTMP");
    EXPECT_EQ(gMovie_banner_on, 1);
    EXPECT_STREQ(gMovie_banner_text, "ARBANNER.PIX");
    EXPECT_STREQ(gMovie_compressor, "animation");
    EXPECT_STREQ(gMovie_quality, "normal");
    ASSERT_EQ(SaveOptions(), 1);
    EXPECT_NE(Options().find("QuickTimeBanner 1\r\nARBANNER.PIX\r\n"), std::string::npos);
    // The second load takes these strings from the file just saved, where the defaults now stand
    // as ordinary values.
    gMovie_quality[0] = 0;
    gMovie_path_stub[0] = 0;
    EXPECT_EQ(LoadOptions(), 1);
    EXPECT_STREQ(gMovie_quality, "normal");
    EXPECT_EQ(std::string(gMovie_path_stub), folder + "\\MOVIE");
}

TEST_F(OptionsTest, NetSettingsLinesGoToTheirFields) {
    WriteData("OPTIONS.TXT", FullFile());
    LoadOptions();
    // Block 3 holds 300 to 311, so a field that takes its neighbour's line is off by one and shows
    // up.
    const tNet_settings& s = gNet_settings[3];
    // File order: chat, cars on map, pickups on map, respawn, waste, open,
    // grid, race order, auto-goody, car choice, credits, target.
    EXPECT_EQ(s.enable_text_messages, 300);
    EXPECT_EQ(s.show_cars_on_map, 301);
    EXPECT_EQ(s.show_powerups_on_map, 302);
    EXPECT_EQ(s.pickup_respawn, 303);
    EXPECT_EQ(s.waste_to_transfer, 304);
    EXPECT_EQ(s.open_game, 305);
    EXPECT_EQ(s.grid_start, 306);
    EXPECT_EQ(s.race_order, 307);
    EXPECT_EQ(s.auto_goody, 308);
    EXPECT_EQ(s.car_choice, 309);
    EXPECT_EQ(s.starting_credits, 310);
    EXPECT_EQ(s.race_end_target, 311);
    // The last line of the last block, 8 * 100 + 11: it is right only if the reader kept in step
    // through all nine blocks.
    EXPECT_EQ(gNet_settings[8].race_end_target, 811);
}

TEST_F(OptionsTest, MissingKeysKeepTheDefaults) {
    WriteData("OPTIONS.TXT", "SkillLevel 2\n");
    // A start value unlike both the default 1 and the file's 2, so the 2 must come from the file.
    gSkill_level = 0;
    LoadOptions();
    EXPECT_EQ(gSkill_level, 2);
    EXPECT_EQ(gEffects_volume, 200);
    EXPECT_EQ(gMusic_volume, 200);
    EXPECT_EQ(gMini_map_visible, 1);
    EXPECT_EQ(gHeadup_map_x, 228);
    EXPECT_EQ(gHeadup_map_y, 150);
    EXPECT_EQ(gHeadup_map_w, 48);
    EXPECT_STREQ(gPlayer_name, kDefault_player_name);
}

TEST_F(OptionsTest, ASkillLevelOutsideTheTablesIsNotTaken) {
    // One step above the range, one below it, and a number too large for an int; each ends as 1.
    for (const char* value : {"3", "-1", "1e30"}) {
        WriteData("OPTIONS.TXT", std::string("SkillLevel ") + value + "\nScreenSize 1e30\n");
        LoadOptions();
        EXPECT_EQ(gSkill_level, 1) << value;
    }
    EXPECT_EQ(gScreen_size, INT_MAX);  // a whole number, however large
    // Neither the fixture nor SetDefaults resets the screen size, so the huge value is removed
    // here.
    gScreen_size = 0;
}

TEST_F(OptionsTest, NoFileGivesTheDefaults) {
    // A value left in memory must give way to the default even when there is no file.
    gMusic_volume = 3;
    EXPECT_EQ(LoadOptions(), 1);
    EXPECT_EQ(gMusic_volume, 200);
    EXPECT_EQ(gSkill_level, 1);
}

TEST_F(OptionsTest, MapRenderValuesInTheFileHaveNoEffect) {
    WriteData("OPTIONS.TXT", "MapRenderX 1\nMapRenderY 2\nMapRenderWidth 3\nMapRenderHeight 4\nMapMode 2\n");
    LoadOptions();
    EXPECT_FLOAT_EQ(gMap_render_x, 80.0f);
    EXPECT_FLOAT_EQ(gMap_render_y, 400.0f);
    EXPECT_FLOAT_EQ(gMap_render_width, 128.0f);
    EXPECT_FLOAT_EQ(gMap_render_height, 80.0f);
    EXPECT_EQ(gMap_mode, 1);
}

TEST_F(OptionsTest, AnEmptyNameIsWrittenAsTheDefault) {
    // The empty line after the key is the name itself. Reading SkillLevel correctly afterwards
    // shows that just this one line was consumed; 0 is also the lowest level accepted.
    WriteData("OPTIONS.TXT", "PlayerName 0\n\nSkillLevel 0\n");
    LoadOptions();
    EXPECT_STREQ(gPlayer_name, "");
    EXPECT_EQ(gSkill_level, 0);
    ASSERT_EQ(SaveOptions(), 1);
    EXPECT_NE(Options().find("PlayerName 0\r\nRIR ARUZAV\r\n"), std::string::npos);
}

TEST_F(OptionsTest, UnknownKeysAndBlocksOutsideTheNineAreIgnored) {
    // The leading line end closes the NETSETTINGS line. Line n holds n, so the target, the
    // twelfth, is 12.
    std::string block = "\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n";
    WriteData("OPTIONS.TXT", "Nonsense 5\nNetName 0\nSkillLevel 7\nNETSETTINGS 9" + block + "NETSETTINGS -1" + block +
                                 "NETSETTINGS 2" + block + "ScreenSize 3\nPlayerName 0\nA_NAME_TOO_LONG_FOR_IT\n");
    LoadOptions();
    EXPECT_EQ(gSkill_level, 1);  // the NetName line's next line was ignored
    EXPECT_EQ(gNet_settings[2].race_end_target, 12);
    EXPECT_EQ(gNet_settings[0].race_end_target, 0);
    EXPECT_EQ(gScreen_size, 3);
    // Thirteen characters remain, and the terminator takes the last place of the array.
    EXPECT_STREQ(gPlayer_name, "A_NAME_TOO_LO");  // cut to its field
}

TEST_F(OptionsTest, AFailedWriteLeavesTheOldFile) {
    WriteData("OPTIONS.TXT", "SkillLevel 2\n");
    LoadOptions();
    // A folder that cannot take the temporary file.
    chmod(folder_.Path("DATA").c_str(), 0555);
    // The folder's missing write permission does not stop root, so the check would fail there for
    // no fault of SaveOptions.
    if (geteuid() != 0) {  // root writes anyway
        EXPECT_EQ(SaveOptions(), 0);
        EXPECT_EQ(Options(), "SkillLevel 2\n");
    }
    // Write permission is given back, so the next save can succeed. The old file ended its line
    // with LF alone; CR LF in the new one proves it was rewritten.
    chmod(folder_.Path("DATA").c_str(), 0755);
    EXPECT_EQ(SaveOptions(), 1);
    EXPECT_NE(Options().find("SkillLevel 2\r\n"), std::string::npos);
}

// A directory stands where the file should go. The save must report 0 and leave the directory in
// place.
TEST_F(OptionsTest, AnOptionsPathThatIsNoFileIsNotWritten) {
    std::filesystem::create_directories(DataPath("OPTIONS.TXT"));
    EXPECT_EQ(SaveOptions(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(DataPath("OPTIONS.TXT")));
}

}  // namespace
