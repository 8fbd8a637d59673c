/*
 * Drives LoadNetworkDefaults over files written to a temporary folder, and over the demo's data,
 * then checks the global gNet_settings. The fixture zeroes that array before and after a test, so
 * a nonzero entry comes from the load or from the test itself. A test must point the data path
 * somewhere before it loads, since the loader finds NETDEFLT.TXT through it.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontend/frontend.h"
#include "host/test_folder.h"
#include "platform/data_path_test_support.h"
#include "platform/packed_file.h"
#include "platform/platform_test_support.h"
#include "race/race_options.h"

namespace {

// A block of twelve values, each the block's base plus its line.
std::string Block(int base) {
    std::string text;
    for (int i = 0; i < 12; i++) text += std::to_string(base + i) + " // value\n";
    return text;
}

class NetDefaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        PackedFile_Init();
        for (tNet_settings& s : gNet_settings) s = {};
    }
    void TearDown() override {
        for (tNet_settings& s : gNet_settings) s = {};
        data_path_.Restore();
        EndPlatformTest();
    }
    void UseFile(const std::string& text) {
        folder_.Write("NETDEFLT.TXT", "@ network defaults\n" + text);
        data_path_.Use(folder_.path());
    }
    TempFolder folder_;
    DataPathForTest data_path_;
};

// The loader rewinds after filling entry 0, so block 0 is read twice and entries 0 and 1 agree.
// Entry 8 gets the eighth block, whose first line is 700 and eleventh 710.
TEST_F(NetDefaultsTest, TheFirstBlockIsCurrentThenOneBlockPerType) {
    std::string text;
    for (int t = 0; t < 8; t++) text += Block(100 * t);
    UseFile(text);
    LoadNetworkDefaults();
    EXPECT_EQ(gNet_settings[0].enable_text_messages, 0);
    EXPECT_EQ(gNet_settings[0].race_end_target, 11);
    EXPECT_EQ(gNet_settings[1].race_end_target, 11);
    EXPECT_EQ(gNet_settings[8].enable_text_messages, 700);
    EXPECT_EQ(gNet_settings[8].starting_credits, 710);
}

TEST_F(NetDefaultsTest, AFileCutShortIsFatalAndNamesItsLastLine) {
    UseFile(Block(0) + Block(100) + "5\n");
    std::string text = FatalText([] { LoadNetworkDefaults(); });
    EXPECT_NE(text.find("NETDEFLT.TXT"), std::string::npos) << text;
    EXPECT_NE(text.find("26"), std::string::npos) << text;
}

TEST_F(NetDefaultsTest, NoFileChangesNothing) {
    data_path_.Use(folder_.path());
    // The 9 is a marker: the loader returns before touching any record when the file can't be
    // opened.
    gNet_settings[3].race_end_target = 9;
    LoadNetworkDefaults();
    EXPECT_EQ(gNet_settings[3].race_end_target, 9);
}

TEST_F(NetDefaultsTest, TheDemoDefaultsAllowTauntsInEveryType) {
    data_path_.UseDemo();
    LoadNetworkDefaults();
    for (int b = 0; b < 9; b++) EXPECT_EQ(gNet_settings[b].enable_text_messages, 1) << b;
    EXPECT_GT(gNet_settings[0].starting_credits, 0);
}

}  // namespace
