// The installation mode from PATHS.TXT; the game's lights and roots.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/game_main.h"
#include "host/test_folder.h"
#include "platform/data_files.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"
#include "platform/utility.h"

namespace {

class InstallPathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PDSetDirectorySeparator();
        saved_full_install_ = gFull_install;
        std::snprintf(gApplication_path, kPath_capacity, "%s/DATA", folder_.path().c_str());
    }
    void TearDown() override {
        gFull_install = saved_full_install_;
        gApplication_path[0] = '\0';
    }
    int FullWith(const char* contents) {
        if (contents != nullptr) {
            folder_.Write("DATA/PATHS.TXT", contents);
        }
        gFull_install = -1;
        ReadInstallPaths();
        return gFull_install;
    }
    TempFolder folder_{"ruckstorm_paths"};
    int saved_full_install_ = 0;
};

TEST_F(InstallPathsTest, NoPathsFileIsAFullInstallation) { EXPECT_EQ(FullWith(nullptr), 1); }

TEST_F(InstallPathsTest, OnlyAThirdLineOfExactlyFullIsFull) {
    struct Row {
        const char* contents;
        int full;
    };
    const Row rows[] = {
        {"C:\\GAME\nC:\\GAME\\DATA\nFull\n", 1},
        {"C:\\GAME\r\nC:\\GAME\\DATA\r\nFull\r\n", 1},
        {"C:\\GAME\nC:\\GAME\\DATA\nFull", 1},
        {"C:\\GAME\nC:\\GAME\\DATA\nfull\n", 0},
        {"C:\\GAME\nC:\\GAME\\DATA\nFull \n", 0},
        {"C:\\GAME\nC:\\GAME\\DATA\n", 0},
        {"", 0},
        {"a\nb\nSmall\nFull\n", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.contents);
        EXPECT_EQ(FullWith(row.contents), row.full);
    }
}

TEST_F(InstallPathsTest, AVeryLongLineCountsAsOneLine) {
    std::string text = std::string(1000, 'x') + "\n" + std::string(300, 'y') + "\nFull\n";
    EXPECT_EQ(FullWith(text.c_str()), 1);
}

TEST(QuitGameTest, AQuitDuringTheShutdownEndsWith702) {
    ResetPlatformForTest();
    // The quit request waits in the queue: the shutdown's message drain
    // takes it and quits again.
    HostPostQuit();
    EXPECT_EQ(ExitCodeOf([] { QuitGame(); }), kExit_shutdown_reentered);
    EndPlatformTest();
}

TEST(QuitGameTest, AnOrderlyQuitEndsWithZero) {
    ResetPlatformForTest();
    EXPECT_EQ(ExitCodeOf([] { QuitGame(); }), 0);
    EndPlatformTest();
}

}  // namespace
