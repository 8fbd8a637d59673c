// Shared helpers of the game data tests: a game folder of their own, its
// data directory in use, and the game-wide storage space.
#ifndef GAME_GAME_TEST_SUPPORT_H
#define GAME_GAME_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>

#include "game/game_main.h"
#include "host/host.h"
#include "host/test_folder.h"
#include "platform/data_files.h"
#include "platform/data_path_test_support.h"
#include "platform/platform_test_support.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/utility.h"
#include "platform/win32_main.h"

// A test with a fresh game folder holding DATA, the data directory.
class GameDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        ASSERT_FALSE(folder_.path().empty());
        folder_.Write("DATA/.keep", "");
        data_path_.Use(folder_.Path("DATA"));
        gFull_install = 1;
        gAllow_open_to_fail = 1;
        gStartup_archive_open = 1;
        PackedFile_Init();
        // The start-up's game-wide storage space, which GENERAL.TXT's sounds and pictures go into.
        CreateStorageSpace(0, &gGeneral_storage, 500, 5, 500, 500, 10);
    }
    void TearDown() override {
        EmptyStorageSpace(&gGeneral_storage);
        FreeStorageSpaceArrays(&gGeneral_storage);
        PackedFile_Init();
        data_path_.Restore();
        gStartup_archive_open = 0;
        EndPlatformTest();
    }
    // Writes a file of the data directory; returns its path.
    std::string WriteData(const std::string& name, const std::string& bytes) {
        return folder_.Write("DATA/" + name, bytes);
    }
    std::string DataPath(const std::string& name) const { return folder_.Path("DATA/" + name); }

    TempFolder folder_{"rs_game"};
    DataPathForTest data_path_;
};

#endif
