// Shared helpers of the world data tests: a text file of data lines to
// read, with the 3D kit running for its registries.
#ifndef WORLD_WORLD_TEST_SUPPORT_H
#define WORLD_WORLD_TEST_SUPPORT_H

#include <string>

#include "game/game_test_support.h"
#include "kit/kit.h"

class WorldDataTest : public GameDataTest {
  protected:
    void SetUp() override {
        GameDataTest::SetUp();
        ASSERT_EQ(BrBegin(), BRE_OK);
    }
    void TearDown() override {
        if (file_ != 0) PackedFile_Close(file_);
        BrEnd();
        GameDataTest::TearDown();
    }
    // A file of the given data lines, open at its start.
    tFile_handle Lines(const std::string& text) {
        if (file_ != 0) PackedFile_Close(file_);
        WriteData("LINES.TXT", "@\n" + text);
        file_ = WRfopen(DataPath("LINES.TXT").c_str(), "rt");
        EXPECT_NE(file_, 0);
        return file_;
    }
    // The rest of the current file's next data line ("" at its end).
    std::string NextLine() {
        char line[kText_line_capacity];
        GetNextTextLine(file_, line);
        return line;
    }
    tFile_handle file_ = 0;
};

#endif
