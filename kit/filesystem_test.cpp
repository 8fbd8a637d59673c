/*
 * Runs the file calls against three kinds of table: the default one on a real temporary file, an
 * in-memory one, and one with no entries. The installed table is shared by the whole process, so
 * tests that change it put the old one back for those that follow.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/filesystem.h"
#include "kit/kit_test_support.h"

namespace {

// Makes a directory for one test and deletes it with its contents at the end of the scope. The
// process id in the name keeps test processes that run at the same time apart.
class TempDir {
  public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() / ("kit_fs_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string File(const char* name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

TEST(KitFilesystem, SetReturnsPreviousTable) {
    br_filesystem* stdio = BrStdioFilesystem();
    EXPECT_EQ(BrFilesystemGet(), stdio);
    br_filesystem* scratch = static_cast<br_filesystem*>(std::calloc(1, sizeof(br_filesystem)));
    EXPECT_EQ(BrFilesystemSet(scratch), stdio);
    EXPECT_EQ(BrFilesystemSet(nullptr), scratch);  // null puts the default back
    EXPECT_EQ(BrFilesystemGet(), stdio);
    std::free(scratch);
    // Holds the table to thirteen pointer-sized entries, so adding a field fails here.
    EXPECT_EQ(sizeof(br_filesystem), 13 * sizeof(void*));
}

TEST(KitFilesystem, DefaultTableReadsAndWritesFiles) {
    TempDir dir;
    std::string name = dir.File("a.txt");
    void* f = BrFileOpenWrite(name.c_str(), 0);
    ASSERT_NE(f, nullptr);
    BrFilePutLine("first line", f);
    BrFilePutChar('x', f);
    // The file now holds "first line", a line feed, "xyz" and a line feed.
    EXPECT_EQ(BrFileWrite("yz\n", 1, 3, f), 3u);
    BrFileClose(f);

    int mode = -1;
    f = BrFileOpenRead(name.c_str(), &mode);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(mode, BR_FS_MODE_BINARY);
    char line[64];
    EXPECT_EQ(BrFileGetLine(line, sizeof line, f), 10u);
    EXPECT_STREQ(line, "first line");
    EXPECT_EQ(BrFileGetChar(f), 'x');
    // Skips the y, so the next character is z.
    EXPECT_EQ(BrFileAdvance(1, f), 0);
    EXPECT_EQ(BrFileGetChar(f), 'z');
    char rest[8];
    // Only the last line feed is left, so a request for eight elements gives one.
    EXPECT_EQ(BrFileRead(rest, 1, 8, f), 1u);
    EXPECT_EQ(BrFileGetChar(f), -1);
    EXPECT_NE(BrFileEof(f), 0);
    BrFileClose(f);
    EXPECT_EQ(BrFileOpenRead(dir.File("missing").c_str(), nullptr), nullptr);
    EXPECT_NE(BrFileAttributes() & BR_FS_ATTR_READABLE, 0u);
}

TEST(KitFilesystem, CallsGoThroughTheInstalledTable) {
    kit_test::MemoryFs fs;
    kit_test::MemoryFs::Files()["mem"] = {'h', 'i', '\n', 'x'};
    void* f = BrFileOpenRead("mem", nullptr);
    ASSERT_NE(f, nullptr);
    // Room for one character and the terminator.
    char line[2];
    // A buffer shorter than the line is filled and terminated.
    EXPECT_EQ(BrFileGetLine(line, sizeof line, f), 1u);
    EXPECT_STREQ(line, "h");
    BrFileClose(f);
    EXPECT_EQ(kit_test::MemoryFs::Opens(), 1);
}

TEST(KitFilesystem, MissingEntriesActAsFailures) {
    static br_filesystem empty = {};
    br_filesystem* old = BrFilesystemSet(&empty);
    char buffer[4] = "abc";
    EXPECT_EQ(BrFileOpenRead("x", nullptr), nullptr);
    // The address of the table stands in for an open file. A null file would be turned away
    // earlier, and the missing entry would not be tested.
    EXPECT_EQ(BrFileRead(buffer, 1, 4, &empty), 0u);
    EXPECT_EQ(BrFileGetLine(buffer, sizeof buffer, &empty), 0u);
    // The old text "abc" is gone because the buffer is cleared before the entry is looked up.
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(BrFileAdvance(3, &empty), -1);
    BrFilesystemSet(old);
}

}  // namespace
