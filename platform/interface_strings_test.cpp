/*
 * Checks the string table through its three public functions, with a data folder made for each
 * test. Most of the tests write a small interface.txt, load it, compare strings by index and use
 * the count returned by disposal as the number loaded. The table outlives a single test, so the
 * fixture empties it before and after.
 */
#include "platform/interface_strings.h"

#include <gtest/gtest.h>

#include <string>

#include "host/test_folder.h"
#include "platform/data_path_test_support.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"
#include "platform/shared_records.h"
#include "platform/utility.h"

namespace {

class InterfaceStringsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        PDSetDirectorySeparator();
        // A string left by an earlier test would make the next load return at once.
        DisposeInterfaceStrings();
        data_path_.Use(folder_.Path("DATA"));
    }
    void TearDown() override {
        DisposeInterfaceStrings();
        data_path_.Restore();
        EndPlatformTest();
    }
    void WriteStrings(const std::string& text) { folder_.Write("DATA/INTRFACE/interface.txt", text); }

    TempFolder folder_{"rs_istrings"};
    DataPathForTest data_path_;
};

TEST_F(InterfaceStringsTest, DemoStringsServeTheMenus) {
    data_path_.Use(std::string(RUCKSTORM_SOURCE_DIR) + "/demo/game/DATA");
    LoadInterfaceStrings();
    EXPECT_STREQ(IStrings_Get(0), "New game");
    EXPECT_STREQ(IStrings_Get(7), "OK");
    EXPECT_STREQ(IStrings_Get(8), "Cancel");
    EXPECT_STREQ(IStrings_Get(78), "Group");
    EXPECT_STREQ(IStrings_Get(154), "Host");
    EXPECT_STREQ(IStrings_Get(253), "No games found");
    // 255 is the last slot: the demo file fills the table, as the count below confirms.
    EXPECT_STREQ(IStrings_Get(255), "Text 255");
    EXPECT_EQ(DisposeInterfaceStrings(), kInterface_string_capacity);
}

TEST_F(InterfaceStringsTest, DataLinesAreStoredWholeAndCommentsSkipped) {
    // Of these eight lines, two comments, an empty line and a line of spaces are dropped, which
    // leaves four strings. The comma and the single slash do not cut a line short.
    WriteStrings("# heading\nStart race\n\n   \n// note\nBack, to menu / now\n-\n'Quoted'\n");
    LoadInterfaceStrings();
    EXPECT_STREQ(IStrings_Get(0), "Start race");
    EXPECT_STREQ(IStrings_Get(1), "Back, to menu / now");
    EXPECT_STREQ(IStrings_Get(2), "-");
    EXPECT_STREQ(IStrings_Get(3), "'Quoted'");
    EXPECT_EQ(DisposeInterfaceStrings(), 4);
}

TEST_F(InterfaceStringsTest, CommentAfterTheLastLineGivesAnEmptyLastString) {
    // The end of the file is only seen before a read: the read after the
    // comment gives an empty string.
    WriteStrings("One\nTwo\n# end");
    LoadInterfaceStrings();
    EXPECT_STREQ(IStrings_Get(1), "Two");
    EXPECT_STREQ(IStrings_Get(2), "");
    EXPECT_EQ(DisposeInterfaceStrings(), 3);
}

TEST_F(InterfaceStringsTest, OnlyTheFirst256LinesAreLoaded) {
    std::string text;
    for (int i = 0; i < 300; i++) {
        text += "Line " + std::to_string(i) + "\n";
    }
    WriteStrings(text);
    LoadInterfaceStrings();
    EXPECT_STREQ(IStrings_Get(255), "Line 255");
    EXPECT_EQ(DisposeInterfaceStrings(), 256);
}

TEST_F(InterfaceStringsTest, SecondLoadKeepsTheFirstTable) {
    WriteStrings("First\n");
    LoadInterfaceStrings();
    WriteStrings("Second\nThird\n");
    LoadInterfaceStrings();
    EXPECT_STREQ(IStrings_Get(0), "First");
    EXPECT_EQ(DisposeInterfaceStrings(), 1);
    // The second disposal finds a count of 0, and that same 0 lets the next load read the
    // rewritten file.
    EXPECT_EQ(DisposeInterfaceStrings(), 0);
    LoadInterfaceStrings();
    EXPECT_STREQ(IStrings_Get(0), "Second");
}

TEST_F(InterfaceStringsTest, IndexOutsideTheTableIsFatal) {
    WriteStrings("Only\n");
    LoadInterfaceStrings();
    // One string is loaded, so 1 is the first index past the end; -1 lies just below the start.
    for (int index : {-1, 1, 100000}) {
        std::string text = FatalText([&] { IStrings_Get(index); });
        EXPECT_EQ(text.rfind("IStrings_Get(): Invalid string index.", 0), 0u) << index << ": " << text;
    }
    EXPECT_STREQ(IStrings_Get(0), "Only");
}

// No interface.txt is written here, so the open fails and the text of error 99 appears.
TEST_F(InterfaceStringsTest, MissingFileIsFatalError99) {
    std::string text = FatalText([] { LoadInterfaceStrings(); });
    EXPECT_EQ(text.rfind("Can't open TEXT.TXT file", 0), 0u) << text;
}

TEST_F(InterfaceStringsTest, JunkAndOverlongLinesLoadWithoutHarm) {
    std::string junk("\x01\x02\xff\xfe", 4);
    junk += std::string("\0\0abc", 5) + "\n";
    // Far longer than a string may come back: each one must stay below 256 characters.
    junk += std::string(1000, 'x') + "\n";
    junk += "\x80\x81 high bytes\n";
    WriteStrings(junk);
    LoadInterfaceStrings();
    int count = 0;
    for (int i = 0; i < kInterface_string_capacity; i++) {
        // A result other than -1 is taken as a fatal exit, so the loop counts strings up to the
        // first index past the table.
        if (ExitCodeOf([&] { IStrings_Get(i); }) != -1) {
            break;
        }
        EXPECT_LT(std::string(IStrings_Get(i)).size(), 256u);
        count++;
    }
    ResetPlatformForTest();
    EXPECT_GT(count, 0);
    EXPECT_EQ(DisposeInterfaceStrings(), count);
}

}  // namespace
