/*
 * Runs the kit's pixelmap loading and saving, and the Fs functions directly, against archives and
 * plain files in a fresh temporary folder. PixelmapFile makes a datafile as bytes, LoadArchive
 * packs such bytes into an archive and loads it, and Entry builds the name under which an entry is
 * opened. The kit's table, its diagnostic handler and the remembered table are global, so the
 * fixture saves or clears them before each test and restores them after it. A test that loads from
 * an archive through the kit must install the game's table first.
 */
#include "platform/game_filesystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "platform/data_files.h"
#include "platform/memory.h"
#include "platform/packed_file.h"
#include "platform/platform_test_support.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GameFilesystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        // mkdtemp writes the folder's real name over the six X characters, so this has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/rs_gamefs_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        previous_fs_ = BrFilesystemGet();
        previous_handler_ = BrDiagHandlerGet();
        // With the kit back on its own table and nothing remembered, the first install in a test
        // remembers the stdio table.
        BrFilesystemSet(nullptr);
        gPrevious_filesystem = nullptr;
        PDInstallBRenderDiagHandler();
        PackedFile_Init();
        HostRegSetFile((dir_ + "/test.reg").c_str());
        gInstall_source_state = 0;
        gFull_install = 0;
    }
    void TearDown() override {
        PackedFile_Init();
        HostRegSetFile(nullptr);
        gInstall_source_state = 1;
        BrFilesystemSet(previous_fs_);
        BrDiagHandlerSet(previous_handler_);
        gPrevious_filesystem = nullptr;
        fs::remove_all(dir_);
        EndPlatformTest();
    }

    // A 565 pixelmap of 4 x 3 with distinct pixels, saved by the kit's
    // writer (to the disk, through the kit's own table) and read back as bytes.
    std::vector<uint8_t> PixelmapFile(const char* name) {
        br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 3, nullptr, 0);
        EXPECT_NE(pm, nullptr);
        if (pm == nullptr) {
            return {};
        }
        // The copy is allocated under pm and goes when the pixelmap is freed.
        pm->identifier = BrResStrDup(pm, name);
        for (int y = 0; y < 3; y++) {
            for (int x = 0; x < 4; x++) {
                // The values run from 0x0001 at 0,0 to 0x2034 at 3,2. No two are equal and none is
                // 0, so a shifted, swapped or blank pixel shows up.
                BrPixelmapPixelSet(pm, x, y, 0x1000u * y + 0x11u * x + 1);
            }
        }
        // Some tests call this with the game's table installed; the table in use is set aside for
        // the save and put back afterwards.
        br_filesystem* was = BrFilesystemSet(nullptr);
        std::string path = dir_ + "/made.pix";
        EXPECT_EQ(BrPixelmapSave(path.c_str(), pm), 1u);
        BrFilesystemSet(was);
        BrPixelmapFree(pm);
        std::vector<uint8_t> bytes = ReadBytes(path);
        fs::remove(path);
        return bytes;
    }

    static void ExpectTheTestPixels(const br_pixelmap* pm) {
        // A failed ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_NE(pm, nullptr);
        EXPECT_EQ(pm->type, BR_PMT_RGB_565);
        ASSERT_EQ(pm->width, 4);
        ASSERT_EQ(pm->height, 3);
        for (int y = 0; y < 3; y++) {
            for (int x = 0; x < 4; x++) {
                EXPECT_EQ(BrPixelmapPixelGet(pm, x, y), 0x1000u * y + 0x11u * x + 1) << x << "," << y;
            }
        }
    }

    // An archive DATA.TWT of the entries in the test folder, loaded.
    void LoadArchive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
        std::vector<tPacked_archive_source> sources;
        // The sources keep raw pointers to each entry's name and bytes. Iterating by reference
        // matters: a copy would be gone before the archive is written.
        for (const auto& entry : entries) {
            sources.push_back({entry.first.c_str(), entry.second.data(), static_cast<int32_t>(entry.second.size())});
        }
        ASSERT_EQ(
            PackedFile_WriteArchive((dir_ + "/DATA.TWT").c_str(), sources.data(), static_cast<int>(sources.size())), 1);
        ASSERT_GE(PackedFile_LoadArchive((dir_ + "/DATA").c_str()), 0);
    }

    // An entry is addressed by the archive's path without its extension, a backslash and the
    // entry's name, as in DATA\LINES.DAT.
    std::string Entry(const std::string& name) { return dir_ + "/DATA\\" + name; }

    std::string dir_;
    br_filesystem* previous_fs_ = nullptr;
    const br_diaghandler* previous_handler_ = nullptr;
};

TEST_F(GameFilesystemTest, TheTableKeepsThePreviousOnesWritingEntries) {
    br_filesystem* stdio = BrStdioFilesystem();
    InstallGameFilesystem();
    ASSERT_EQ(BrFilesystemGet(), &tGame_filesystem);
    EXPECT_EQ(gPrevious_filesystem, stdio);
    EXPECT_STREQ(tGame_filesystem.identifier, "Ruckstorm");
    EXPECT_EQ(tGame_filesystem.attributes, stdio->attributes);
    EXPECT_EQ(tGame_filesystem.put_char, stdio->put_char);
    EXPECT_EQ(tGame_filesystem.put_line, stdio->put_line);
    EXPECT_EQ(tGame_filesystem.open_read, FsOpenRead);
    EXPECT_EQ(tGame_filesystem.open_write, FsOpenWrite);
    EXPECT_EQ(tGame_filesystem.close, FsClose);
    EXPECT_EQ(tGame_filesystem.eof, FsEof);
    EXPECT_EQ(tGame_filesystem.get_char, FsGetChar);
    EXPECT_EQ(tGame_filesystem.read, FsRead);
    EXPECT_EQ(tGame_filesystem.write, FsWrite);
    EXPECT_EQ(tGame_filesystem.get_line, FsGetLine);
    EXPECT_EQ(tGame_filesystem.advance, FsAdvance);
    EXPECT_EQ(BrFileAttributes(), stdio->attributes());
    // Installing again never makes the table its own previous one.
    InstallGameFilesystem();
    EXPECT_EQ(gPrevious_filesystem, stdio);
    // This takes the whole mixed route: FsOpenWrite opens through the remembered table, the copied
    // put_line entry writes, and FsClose closes through the packed-file layer.
    void* out = BrFileOpenWrite((dir_ + "/again.txt").c_str(), 0);
    ASSERT_NE(out, nullptr);
    BrFilePutLine("written", out);
    BrFileClose(out);
    std::vector<uint8_t> bytes = ReadBytes(dir_ + "/again.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "written\n");
}

TEST_F(GameFilesystemTest, AKitDatafileInALoadedArchiveIsReadFromTheArchive) {
    LoadArchive({{"PIXELMAP\\CHECKER.PIX", PixelmapFile("checker")}});
    InstallGameFilesystem();
    // No folder of that name exists on the disk, so a successful load can only come from the
    // archive.
    ASSERT_FALSE(fs::exists(dir_ + "/DATA"));
    // The entry was stored in capitals; asking in lower case checks that the lookup ignores case.
    br_pixelmap* pm = BrPixelmapLoad(Entry("pixelmap\\checker.pix").c_str());
    ExpectTheTestPixels(pm);
    if (pm != nullptr) {
        EXPECT_STREQ(pm->identifier, "checker");
        BrPixelmapFree(pm);
    }
    // Without the game's table the kit finds no such file.
    BrFilesystemSet(nullptr);
    EXPECT_EQ(ExitCodeOf([&] { EXPECT_EQ(BrPixelmapLoad(Entry("PIXELMAP\\CHECKER.PIX").c_str()), nullptr); }), -1);
}

TEST_F(GameFilesystemTest, AKitDatafileOnTheDiskIsReadFromTheDisk) {
    std::vector<uint8_t> bytes = PixelmapFile("disk");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the kit opens it.
    std::ofstream(dir_ + "/DISK.PIX", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    InstallGameFilesystem();
    // Lower case again, while the file on the disk is DISK.PIX.
    br_pixelmap* pm = BrPixelmapLoad((dir_ + "/disk.pix").c_str());
    ExpectTheTestPixels(pm);
    BrPixelmapFree(pm);
}

TEST_F(GameFilesystemTest, AFileTheKitWritesGoesToTheDisk) {
    LoadArchive({{"PIXELMAP\\CHECKER.PIX", PixelmapFile("checker")}});
    InstallGameFilesystem();
    br_pixelmap* pm = BrPixelmapLoad(Entry("PIXELMAP\\CHECKER.PIX").c_str());
    ASSERT_NE(pm, nullptr);
    std::string out = dir_ + "/SAVED.PIX";
    EXPECT_EQ(BrPixelmapSave(out.c_str(), pm), 1u);
    BrPixelmapFree(pm);
    ASSERT_TRUE(fs::exists(out));
    // The expected bytes are made afresh through the kit's own table, so equality shows that
    // loading and saving under the game's table changed nothing, the identifier included.
    EXPECT_EQ(ReadBytes(out), PixelmapFile("checker"));
    br_pixelmap* again = BrPixelmapLoad(out.c_str());
    ExpectTheTestPixels(again);
    BrPixelmapFree(again);
}

TEST_F(GameFilesystemTest, AMalformedOrMissingDatafileLoadsAsNothingAndTheGameGoesOn) {
    std::vector<uint8_t> good = PixelmapFile("good");
    // Keeps the fixed cuts of 8 and 20 bytes well inside the file, so that each is a real
    // truncation.
    ASSERT_GT(good.size(), 40u);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
    for (size_t keep : {size_t(0), size_t(8), size_t(20), good.size() / 2, good.size() - 1}) {
        entries.push_back(
            {"CUT" + std::to_string(keep) + ".PIX", std::vector<uint8_t>(good.begin(), good.begin() + keep)});
    }
    // The pixel block's element count made far larger than the file.
    std::vector<uint8_t> counted = good;
    bool patched = false;
    // The bound of 12 keeps the four overwritten bytes, i + 8 to i + 11, inside the vector. Only
    // the first match is changed.
    for (size_t i = 0; i + 12 <= counted.size(); i++) {
        if (counted[i] == 0 && counted[i + 1] == 0 && counted[i + 2] == 0 && counted[i + 3] == 33) {
            std::memset(&counted[i + 8], 0xFF, 4);
            patched = true;
            break;
        }
    }
    ASSERT_TRUE(patched);
    entries.push_back({"COUNT.PIX", counted});
    LoadArchive(entries);
    InstallGameFilesystem();
    // Added after the archive was written, so the loop asks for an entry the archive does not
    // hold.
    entries.push_back({"MISSING.PIX", {}});
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.first);
        // Starts as a non-null dummy, so that null afterwards proves the load returned and its
        // result was assigned.
        br_pixelmap* pm = reinterpret_cast<br_pixelmap*>(1);
        EXPECT_EQ(ExitCodeOf([&] { pm = BrPixelmapLoad(Entry(entry.first).c_str()); }), -1);
        EXPECT_EQ(pm, nullptr);
        EXPECT_EQ(gShutdown_entered, 0);
        EXPECT_EQ(gFatal_error_pending, 0);
    }
}

TEST_F(GameFilesystemTest, EntryOperationsOnAnArchiveEntry) {
    std::string text = "one\r\ntwo\nabcdefgh\nlast";
    LoadArchive({{"LINES.DAT", std::vector<uint8_t>(text.begin(), text.end())}});
    int mode = 7;
    void* file = FsOpenRead(Entry("LINES.DAT").c_str(), &mode);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(mode, BR_FS_MODE_BINARY);
    EXPECT_LE(reinterpret_cast<intptr_t>(file), kPacked_file_count);  // an archive entry
    char line[16];
    EXPECT_EQ(FsGetLine(line, sizeof(line), file), 3u);
    EXPECT_STREQ(line, "one");
    EXPECT_EQ(FsGetLine(line, sizeof(line), file), 3u);
    EXPECT_STREQ(line, "two");
    // Four bytes hold three characters and the terminator, so the position stops after the c.
    EXPECT_EQ(FsGetLine(line, 4, file), 3u);  // a line longer than the buffer comes in parts
    EXPECT_STREQ(line, "abc");
    // Skips d and e, which leaves f as the next character.
    EXPECT_EQ(FsAdvance(2, file), 0);
    EXPECT_EQ(FsGetChar(file), 'f');
    EXPECT_EQ(FsGetLine(line, sizeof(line), file), 2u);
    EXPECT_STREQ(line, "gh");
    char four[4];
    EXPECT_EQ(FsRead(four, 2, 2, file), 2u);
    EXPECT_EQ(std::string(four, 4), "last");
    // The last line has no line end and the read took exactly its four bytes; the archive entry
    // reports the end without a further read having failed.
    EXPECT_NE(FsEof(file), 0);
    EXPECT_EQ(FsGetChar(file), -1);
    EXPECT_EQ(FsGetLine(line, sizeof(line), file), 0u);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(FsAdvance(1, file), -1);
    EXPECT_EQ(FsAdvance(static_cast<br_size_t>(-1), file), -1);
    EXPECT_EQ(FsRead(four, 1, 4, file), 0u);
    FsClose(file);

    mode = 7;
    // The mode is put back to 7 first, to show that a failed open writes it as well.
    EXPECT_EQ(FsOpenRead(Entry("NONE.DAT").c_str(), &mode), nullptr);
    EXPECT_EQ(mode, BR_FS_MODE_BINARY);
    EXPECT_EQ(FsOpenRead(nullptr, nullptr), nullptr);
    // The null buffer is turned away before the handle is used, so a null file does no harm here.
    EXPECT_EQ(FsGetLine(nullptr, 10, nullptr), 0u);
    EXPECT_EQ(FsRead(nullptr, 1, 1, nullptr), 0u);
}

TEST_F(GameFilesystemTest, EntryOperationsOnADiskFile) {
    InstallGameFilesystem();
    std::string path = dir_ + "/plain.txt";
    void* out = FsOpenWrite(path.c_str(), 0);
    ASSERT_NE(out, nullptr);
    // The handle came from the kit's table but is written and closed through the packed-file
    // layer.
    EXPECT_EQ(FsWrite("ab\ncd", 1, 5, out), 5u);
    FsClose(out);
    void* in = FsOpenRead(path.c_str(), nullptr);
    ASSERT_NE(in, nullptr);
    char line[8];
    EXPECT_EQ(FsGetLine(line, sizeof(line), in), 2u);
    EXPECT_STREQ(line, "ab");
    EXPECT_EQ(FsAdvance(1, in), 0);
    EXPECT_EQ(FsGetChar(in), 'd');
    // For a disk file the end shows only after a read has failed, as with stdio's feof, so this
    // read comes before the FsEof check.
    EXPECT_EQ(FsGetChar(in), -1);
    EXPECT_NE(FsEof(in), 0);
    FsClose(in);
}

}  // namespace
