/*
 * Writes small settings sections to a data file, runs LoadCrushSettings on them and checks the
 * resulting globals or the fatal message. Both tests go through Read, which keeps the open handle
 * in file_ while loading, so that a load cut short by a fatal error can still be closed by the
 * next Read or by TearDown.
 */
#include "cars/crush_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "game/game_test_support.h"
#include "platform/platform_test_support.h"

namespace {

class CrushSettingsTest : public GameDataTest {
  protected:
    // Reads the section from a file holding text.
    void Read(const std::string& text) {
        if (file_ != 0) PackedFile_Close(file_);
        WriteData("SECTION.TXT", "@\n" + text);
        tFile_handle file = WRfopen(DataPath("SECTION.TXT").c_str(), "rt");
        ASSERT_NE(file, 0);
        // Stored before the load, because a fatal error in it skips the close below.
        file_ = file;
        LoadCrushSettings(file);
        PackedFile_Close(file);
        file_ = 0;
    }
    void TearDown() override {
        if (file_ != 0) PackedFile_Close(file_);
        GameDataTest::TearDown();
    }
    // Line i holds i + 0.5, so a loaded value tells which line it came from: 17.5 can only be the
    // seventeenth.
    std::string Values() {
        std::string v;
        for (int i = 1; i <= 20; i++) v += std::to_string(i) + ".5\n";
        return v;
    }
    tFile_handle file_ = 0;
};

TEST_F(CrushSettingsTest, LinesBeforeAndAfterTheSectionAreSkipped) {
    Read("OTHER 1\nSTART OF CRUSH SETTINGS\n// version\n4\n" + Values() + "MORE 2\nEND OF CRUSH SETTINGS\nNEXT\n");
    EXPECT_FLOAT_EQ(gCrush_contact_factor, 1.5f);
    EXPECT_EQ(gSplit_zorevu_min, 8);  // integers take the whole part
    EXPECT_EQ(gSplit_zorevu_diz, 9);
    EXPECT_FLOAT_EQ(gBend_percent, 17.5f);
    // Getting 20 here shows that the unused eighteenth line was consumed. Without that read this
    // would be 19.
    EXPECT_EQ(gWhole_crush_zorevu_diz, 20);
}

TEST_F(CrushSettingsTest, MalformedSectionsAreFatal) {
    struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"1\n2\n", "Can't find start of CRUSH SETTINGS in .TXT file"},
        {"START OF CRUSH SETTINGS\n5\n" + Values() + "END OF CRUSH SETTINGS\n", "Wrong version of CRUSH SETTINGS"},
        {"START OF CRUSH SETTINGS\n4\n" + Values(), "Can't find end of CRUSH SETTINGS in .TXT file"},
        {"START OF CRUSH SETTINGS\n4\n1\n", "Can't find end of CRUSH SETTINGS in .TXT file"},
    };
    // The last case stops after the first value, yet the error it expects is the missing end line.
    for (const auto& c : cases) {
        EXPECT_NE(FatalText([&] { Read(c.text); }).find(c.message), std::string::npos) << c.text;
    }
}

}  // namespace
