/*
 * Runs the packed-file layer on real files in a temporary folder: archives are built with the
 * layer's own writer, loaded into slots, then read through handles and compared byte for byte.
 * Slots, entry records, the archive stack and gPacked_data_mode are shared by the whole process,
 * so the fixture resets the layer around its tests; the exact slot and handle numbers expected
 * here depend on that. Refusals are provoked by altering the bytes of a good archive, first by
 * hand-picked changes and then by seeded random ones. The flic cursor test at the end works on a
 * plain array and needs no fixture.
 */
#include "platform/packed_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/random.h"
#include "platform/utility.h"
#include "platform/win32_main.h"

namespace {

namespace fs = std::filesystem;

// The contents are a std::string so that zero bytes survive; binary data must be built with an
// explicit length, since a bare literal would stop at its first NUL.
struct tEntry {
    std::string name;
    std::string data;
};

// Reads from the current position, not from the start, and leaves the handle open at its end.
std::string ReadAll(tFile_handle file) {
    std::string out;
    // An int, not a char: byte 0xFF comes back as 255 and must stay distinct from the end value
    // -1.
    int c;
    while ((c = PackedFile_GetC(file)) != -1) {
        out.push_back((char)c);
    }
    return out;
}

// A file that cannot be opened gives an empty vector, so callers that index the result check its
// size first.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Truncation matters because tests rewrite one path again and again: a shorter image must not keep
// the tail of the longer one before it.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

// Overwrites four bytes in place, lowest first: 0x12345678 at 0 becomes 78 56 34 12. The vector
// must already reach at + 4, as nothing is resized.
void PutLE32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) {
        bytes[at + i] = (uint8_t)(value >> (8 * i));
    }
}

// Gives a test its own folder and a layer with free slots and records. Tests open archives as
// dir_/NAME followed by a backslash and the entry name.
class PackedFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array because mkdtemp replaces the X characters in place with the name it
        // made.
        char pattern[] = "/tmp/rs_packed_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        PackedFile_Init();
        gPacked_data_mode = 0;
        PDResetForTests();
    }

    void TearDown() override {
        // Handles 1 to 50 may be closed blindly, since closing a free record only returns EOF.
        // Disk streams have larger values and are not reached here, so a test closes those itself.
        for (tFile_handle h = 1; h <= kPacked_file_count; h++) {
            PackedFile_Close(h);
        }
        PackedFile_Init();
        gPacked_data_mode = 0;
        // The fatal-error test installs a throwing hook; left in place it would carry over into
        // the tests that run after it.
        HostSetExitHook(nullptr);
        fs::remove_all(dir_);
    }

    // Writes folder.TWT under the test directory; returns the archive name
    // (the path without the extension).
    std::string MakeArchive(const std::string& folder, const std::vector<tEntry>& entries) {
        // These records only point into the strings of entries, which stay alive until the writer
        // has finished.
        std::vector<tPacked_archive_source> sources;
        for (const tEntry& e : entries) {
            sources.push_back({e.name.c_str(), e.data.data(), (int32_t)e.data.size()});
        }
        std::string name = dir_ + "/" + folder;
        // Only the parent is created. For "DATA/CARS" that is the folder DATA, next to DATA.TWT;
        // the archive needs no folder of its own name.
        fs::create_directories(fs::path(name).parent_path());
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function returns a string.
        EXPECT_EQ(PackedFile_WriteArchive((name + ".TWT").c_str(), sources.data(), (int)sources.size()), 1);
        return name;
    }

    void WriteLoose(const std::string& relative, const std::string& contents) {
        fs::path path = fs::path(dir_) / relative;
        fs::create_directories(path.parent_path());
        // The temporary stream is closed at the end of the statement, so the file is complete on
        // disk before the test goes on.
        std::ofstream(path, std::ios::binary) << contents;
    }

    std::string dir_;
};

TEST_F(PackedFileTest, EntriesReadBackExactlyWithLayoutOnDisk) {
    // The length 5 is needed for the zero byte in second place. The leading 0xFF checks that a
    // data byte is not taken for the end.
    std::string binary("\xff\x00\x01z\n", 5);
    std::string name =
        MakeArchive("DATA", {{"EMPTY.TXT", ""}, {"ONE", "a"}, {"CARS\\BIN.DAT", binary}, {"EIGHT", "12345678"}});
    // Layout: header, 4 x 56 directory, then data padded to 4 bytes.
    std::vector<uint8_t> bytes = FileBytes(name + ".TWT");
    size_t data_start = 8 + 4 * 56;
    // Data sizes 0, 1, 5 and 8 take up 0, 4, 8 and 8 bytes once padded, so the file has 232 + 20 =
    // 252 bytes.
    ASSERT_EQ(bytes.size(), data_start + 0 + 4 + 8 + 8);
    EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24, (int)bytes.size());
    EXPECT_EQ(bytes[4], 4);
    // Entry 2 starts at 8 + 112 = 120 and its name follows the 4-byte size, at 124. Building the
    // string from a pointer also relies on the terminator being there.
    EXPECT_EQ(std::string((const char*)&bytes[8 + 56 * 2 + 4]), "CARS\\BIN.DAT");
    EXPECT_EQ(bytes[data_start], 'a');
    // The one-byte entry at 232 is padded to 236, and the five-byte one from there to 244, which
    // is data_start + 12.
    EXPECT_EQ(std::memcmp(&bytes[data_start + 4], binary.data(), 5), 0);
    EXPECT_EQ(std::memcmp(&bytes[data_start + 12], "12345678", 8), 0);

    ASSERT_EQ(PackedFile_LoadArchive(name.c_str()), 0);
    EXPECT_EQ(PackedFile_ArchiveEntryCount(0), 4);

    tFile_handle empty = PackedFile_Open((name + "\\EMPTY.TXT").c_str(), "rb");
    ASSERT_GE(empty, 1);
    ASSERT_LE(empty, kPacked_file_count);
    // An entry reports its end as soon as the position reaches its size, here before a single
    // read. A C stream sets its flag only after a read has failed.
    EXPECT_EQ(PackedFile_EOF(empty), 1);
    EXPECT_EQ(PackedFile_GetC(empty), -1);
    EXPECT_EQ(PackedFile_Error(empty), -1);

    tFile_handle bin = PackedFile_Open((name + "\\CARS\\BIN.DAT").c_str(), "rb");
    ASSERT_NE(bin, 0);
    EXPECT_EQ(PackedFile_GetC(bin), 255);
    EXPECT_EQ(PackedFile_Error(bin), 0);
    PackedFile_Rewind(bin);
    EXPECT_EQ(ReadAll(bin), binary);
    EXPECT_EQ(PackedFile_EOF(bin), 1);

    tFile_handle eight = PackedFile_Open((name + "\\EIGHT").c_str(), "rb");
    EXPECT_EQ(ReadAll(eight), "12345678");
}

TEST_F(PackedFileTest, PrefixIsExactCaseButEntryNamesMatchAnyCase) {
    std::string name = MakeArchive("DATA", {{"Cars\\Eagle.TXT", "archive"}});
    ASSERT_EQ(PackedFile_LoadArchive(name.c_str()), 0);

    tFile_handle any_case = PackedFile_Open((name + "\\CARS\\eagle.txt").c_str(), "rb");
    ASSERT_NE(any_case, 0);
    EXPECT_LE(any_case, kPacked_file_count);
    EXPECT_EQ(ReadAll(any_case), "archive");

    // The prefix in another case is not the archive's: the disk is asked
    // (and the disk, case-insensitive, has a loose copy).
    WriteLoose("DATA/Cars/Eagle.TXT", "disk");
    // Differs from the loaded name only in the case of "data", which is enough to miss the
    // archive.
    std::string lower_prefix = dir_ + "/data\\Cars\\Eagle.TXT";
    tFile_handle disk = PackedFile_Open(lower_prefix.c_str(), "rb");
    ASSERT_NE(disk, 0);
    // A value above 50 shows that the handle is a disk stream; the contents checked next show
    // which copy was opened.
    EXPECT_GT(disk, kPacked_file_count);
    EXPECT_EQ(ReadAll(disk), "disk");
    PackedFile_Close(disk);

    // The archive's own prefix hides the loose file.
    tFile_handle hidden = PackedFile_Open((name + "\\Cars\\Eagle.TXT").c_str(), "rb");
    EXPECT_LE(hidden, kPacked_file_count);
    EXPECT_EQ(ReadAll(hidden), "archive");
}

TEST_F(PackedFileTest, LowestSlotWinsThenLaterSlotsThenDisk) {
    std::string outer = MakeArchive("DATA", {{"CARS\\A.TXT", "outer"}});
    std::string inner = MakeArchive("DATA/CARS", {{"A.TXT", "inner"}, {"B.TXT", "inner b"}});
    // The same file as inner, spelled with a backslash so that the loaded name is a literal prefix
    // of the paths opened below.
    std::string inner_name = dir_ + "/DATA\\CARS";
    WriteLoose("DATA/CARS/A.TXT", "disk a");
    WriteLoose("DATA/CARS/C.TXT", "disk c");

    // A.TXT exists in both archives and on disk, B.TXT only in the inner archive and C.TXT only on
    // disk, so the expected text tells which source answered.
    struct tCase {
        bool inner_first;
        const char* file;
        const char* expected;
        bool from_archive;
    } cases[] = {
        {false, "A.TXT", "outer", true},   {true, "A.TXT", "inner", true},
        {false, "B.TXT", "inner b", true},  // outer has no such entry: the next slot
        {true, "B.TXT", "inner b", true},  {false, "C.TXT", "disk c", false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.inner_first ? " inner first" : " outer first"));
        // Frees the slots of the previous case; otherwise the loads below would not land in slots
        // 0 and 1, and the search order is what is being tested.
        PackedFile_Init();
        if (c.inner_first) {
            ASSERT_EQ(PackedFile_LoadArchive(inner_name.c_str()), 0);
            ASSERT_EQ(PackedFile_LoadArchive(outer.c_str()), 1);
        } else {
            ASSERT_EQ(PackedFile_LoadArchive(outer.c_str()), 0);
            ASSERT_EQ(PackedFile_LoadArchive(inner_name.c_str()), 1);
        }
        // One path fits both archives: the outer one sees the entry CARS\A.TXT, the inner one sees
        // A.TXT.
        std::string path = outer + "\\CARS\\" + c.file;
        tFile_handle f = PackedFile_Open(path.c_str(), "rb");
        ASSERT_NE(f, 0);
        EXPECT_EQ(f <= kPacked_file_count, c.from_archive);
        EXPECT_EQ(ReadAll(f), c.expected);
        PackedFile_Close(f);
    }
    (void)inner;
}

TEST_F(PackedFileTest, FiftyFirstOpenGivesNoFileAndTheOthersStayValid) {
    std::string name = MakeArchive("DATA", {{"X", "xyz"}});
    ASSERT_EQ(PackedFile_LoadArchive(name.c_str()), 0);
    std::string path = name + "\\X";
    std::vector<tFile_handle> handles;
    for (int i = 0; i < kPacked_file_count; i++) {
        tFile_handle h = PackedFile_Open(path.c_str(), "rb");
        // The lowest free record is handed out, so fifty opens give 1 to 50 in order.
        ASSERT_EQ(h, i + 1);
        handles.push_back(h);
    }
    // Moves handle 8 past 'x'. If the refused open disturbed its record, the next read would not
    // give 'y'.
    PackedFile_GetC(handles[7]);
    EXPECT_EQ(PackedFile_Open(path.c_str(), "rb"), 0);
    EXPECT_EQ(PackedFile_GetC(handles[7]), 'y');
    EXPECT_EQ(ReadAll(handles[49]), "xyz");
    EXPECT_EQ(PackedFile_Close(handles[20]), 0);
    // Index 20 held handle 21, the only free record now, so the same number comes back.
    EXPECT_EQ(PackedFile_Open(path.c_str(), "rb"), 21);
}

TEST_F(PackedFileTest, GetSCopiesLinesAndStopsAtTheEnd) {
    std::string name = MakeArchive("DATA", {{"T", std::string("ab\ncd\xff", 6)}});
    ASSERT_EQ(PackedFile_LoadArchive(name.c_str()), 0);
    tFile_handle f = PackedFile_Open((name + "\\T").c_str(), "rb");
    char buffer[16];
    // Filled with a visible byte so that the empty string seen below proves a terminator was
    // written.
    std::memset(buffer, 'q', sizeof(buffer));
    // Size 1 has room for the terminator alone: the call succeeds, yet the position stays at 0.
    EXPECT_EQ(PackedFile_GetS(buffer, 1, f), buffer);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(PackedFile_Tell(f), 0);
    EXPECT_STREQ(PackedFile_GetS(buffer, sizeof(buffer), f), "ab\n");
    EXPECT_STREQ(PackedFile_GetS(buffer, 2, f), "c");
    // The last line has no newline. Reaching the end after copying something is not an error; only
    // the next call, which finds nothing, fails.
    EXPECT_STREQ(PackedFile_GetS(buffer, sizeof(buffer), f), "d\xff");
    EXPECT_EQ(PackedFile_Error(f), 0);
    std::strcpy(buffer, "stale");
    EXPECT_EQ(PackedFile_GetS(buffer, sizeof(buffer), f), nullptr);
    // At the end of an entry the buffer is emptied, whereas fgets leaves it as it was. A caller
    // that ignores the null result sees no stale line.
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(PackedFile_Error(f), -1);
    PackedFile_ClearError(f);
    EXPECT_EQ(PackedFile_Error(f), 0);
}

TEST_F(PackedFileTest, ReadGivesWholeElementsThatRemain) {
    std::string name = MakeArchive("DATA", {{"T", "0123456789ABCDEF"}});
    ASSERT_EQ(PackedFile_LoadArchive(name.c_str()), 0);
    tFile_handle f = PackedFile_Open((name + "\\T").c_str(), "rb");
    ASSERT_EQ(PackedFile_Seek(f, 6, 0), 0);
    char out[12];
    std::memset(out, '.', sizeof(out));
    // From position 6 ten bytes remain: two whole elements of 4 are copied and counted, and the
    // last two bytes are not delivered, which leaves the dots.
    EXPECT_EQ(PackedFile_Read(out, 4, 3, f), 2u);
    EXPECT_EQ(std::string(out, 12), "6789ABCD....");
    EXPECT_EQ(PackedFile_EOF(f), 1);
    // A short read moves to the end of the entry, 16, rather than to 14 where the last whole
    // element stopped.
    EXPECT_EQ(PackedFile_Tell(f), 16);
    EXPECT_EQ(PackedFile_Read(out, 1, 1, f), 0u);
    PackedFile_Rewind(f);
    EXPECT_EQ(PackedFile_Read(out, 2, 3, f), 3u);
    EXPECT_EQ(PackedFile_Tell(f), 6);
}

TEST_F(PackedFileTest, SeekWithinTheEntryOnly) {
    std::string name = MakeArchive("DATA", {{"T", "0123456789"}});
    ASSERT_EQ(PackedFile_LoadArchive(name.c_str()), 0);
    tFile_handle f = PackedFile_Open((name + "\\T").c_str(), "rb");
    // The rows depend on their order, each starting where the one before ended. After {10, 0} the
    // position is 10, so {-3, 1} gives 7; then {4, 1} would give 11, past the size of 10, and
    // leaves it at 7. Origin 3 is not a known one and is refused.
    struct tCase {
        long offset;
        int origin;
        int result;
        long position_after;
    } cases[] = {
        {10, 0, 0, 10}, {11, 0, -1, 10}, {-1, 0, -1, 10}, {-3, 1, 0, 7}, {4, 1, -1, 7},
        {0, 2, 0, 10},  {-10, 2, 0, 0},  {-11, 2, -1, 0}, {1, 2, -1, 0}, {2, 3, -1, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
        EXPECT_EQ(PackedFile_Seek(f, c.offset, c.origin), c.result);
        // The error state follows the last seek: a refused one sets -1 and the next good one
        // clears it to 0.
        EXPECT_EQ(PackedFile_Error(f), c.result);
        EXPECT_EQ(PackedFile_Tell(f), c.position_after);
    }
    ASSERT_EQ(PackedFile_Seek(f, 3, 0), 0);
    tFile_position pos;
    ASSERT_EQ(PackedFile_GetPos(f, &pos), 0);
    EXPECT_EQ(FileSkipBytes(f, 4), 0);
    // 3 + 4 skipped bytes puts the position at 7; restoring the saved position must bring back 3.
    EXPECT_EQ(PackedFile_GetC(f), '7');
    ASSERT_EQ(PackedFile_SetPos(f, &pos), 0);
    EXPECT_EQ(PackedFile_GetC(f), '3');
    pos.offset = 11;
    EXPECT_EQ(PackedFile_SetPos(f, &pos), -1);
    // Reading '3' moved the position to 4. The refused offset 11, one past the largest allowed,
    // must not change it.
    EXPECT_EQ(PackedFile_Tell(f), 4);
}

TEST_F(PackedFileTest, UngetKeepsThePushedByteInTheHandleOnly) {
    std::string name = MakeArchive("DATA", {{"T", "abc"}});
    ASSERT_EQ(PackedFile_LoadArchive(name.c_str()), 0);
    std::string path = name + "\\T";
    tFile_handle first = PackedFile_Open(path.c_str(), "rb");
    tFile_handle second = PackedFile_Open(path.c_str(), "rb");

    EXPECT_EQ(PackedFile_UngetC('z', first), -1);  // nothing read yet
    EXPECT_EQ(PackedFile_Error(first), -1);
    EXPECT_EQ(PackedFile_GetC(first), 'a');
    // -1 is the end value, not a byte, so it cannot be pushed back, even though a byte has been
    // read.
    EXPECT_EQ(PackedFile_UngetC(-1, first), -1);
    // Differs from the 'a' that was read, so the handle has to hold it; the position still steps
    // back to 0.
    EXPECT_EQ(PackedFile_UngetC('Z', first), 'Z');
    EXPECT_EQ(PackedFile_Tell(first), 0);
    EXPECT_EQ(PackedFile_UngetC('Y', first), -1);  // one held byte at a time

    EXPECT_EQ(ReadAll(second), "abc");  // the shared image is untouched
    char buffer[8];
    // The held 'Z' replaces the 'a' at position 0 for this handle, and reading then goes on with
    // the image.
    EXPECT_STREQ(PackedFile_GetS(buffer, sizeof(buffer), first), "Zbc");

    // The same byte back again needs nothing held, and a seek drops a held byte.
    PackedFile_Rewind(first);
    EXPECT_EQ(PackedFile_GetC(first), 'a');
    EXPECT_EQ(PackedFile_UngetC('a', first), 'a');
    EXPECT_EQ(PackedFile_GetC(first), 'a');
    EXPECT_EQ(PackedFile_UngetC('Q', first), 'Q');
    PackedFile_Rewind(first);
    char read_back[3];
    EXPECT_EQ(PackedFile_Read(read_back, 1, 3, first), 3u);
    EXPECT_EQ(std::string(read_back, 3), "abc");
    PackedFile_Seek(first, 1, 0);
    // Nothing was read since the seek; a position above 0 is enough for a byte to be pushed back.
    EXPECT_EQ(PackedFile_UngetC('Q', first), 'Q');
    // Block reads must give the held byte too, not only GetC and GetS.
    EXPECT_EQ(PackedFile_Read(read_back, 1, 3, first), 3u);
    EXPECT_EQ(std::string(read_back, 3), "Qbc");

    tFile_handle reopened = PackedFile_Open(path.c_str(), "rb");
    EXPECT_EQ(ReadAll(reopened), "abc");
}

// An entry left open when its archive goes away reads as an empty entry
// (never the freed image, nor a newer archive loaded into the same slot).
TEST_F(PackedFileTest, EntriesLeftOpenOnAnUnloadedArchiveReadAsEmpty) {
    std::string first = MakeArchive("FIRST", {{"T", "first data"}});
    std::string second = MakeArchive("SECOND", {{"T", "second data"}});
    // Lambdas without captures convert to a plain function pointer, so the three ways of dropping
    // an archive share one loop.
    struct tCase {
        const char* how;
        void (*unload)(int slot);
        bool record_freed;  // Init frees the entry records as well
    } cases[] = {
        {"unload", [](int slot) { PackedFile_UnloadArchive(slot); }, false},
        {"close", [](int slot) { PackedFile_CloseArchive(slot); }, false},
        {"init", [](int) { PackedFile_Init(); }, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.how);
        int slot = PackedFile_OpenArchive(first.c_str());
        ASSERT_EQ(slot, 0);
        tFile_handle stale = PackedFile_Open((first + "\\T").c_str(), "rb");
        ASSERT_GE(stale, 1);
        ASSERT_LE(stale, kPacked_file_count);
        EXPECT_EQ(PackedFile_GetC(stale), 'f');
        EXPECT_EQ(PackedFile_UngetC('X', stale), 'X');  // a held byte goes too
        c.unload(slot);
        // Lands in slot 0 again, the one the stale handle was opened on. A handle that found its
        // data by slot number alone would now read "second data".
        ASSERT_EQ(PackedFile_LoadArchive(second.c_str()), 0);

        char buffer[16] = "unchanged";
        EXPECT_EQ(PackedFile_EOF(stale), 1);
        EXPECT_EQ(PackedFile_GetC(stale), -1);
        EXPECT_EQ(PackedFile_GetS(buffer, sizeof(buffer), stale), nullptr);
        EXPECT_STREQ(buffer, "");
        EXPECT_EQ(PackedFile_Read(buffer, 1, sizeof(buffer), stale), 0u);
        // The entry now counts as size 0, so offset 1 lies outside it.
        EXPECT_EQ(PackedFile_Seek(stale, 1, 0), -1);
        EXPECT_EQ(PackedFile_UngetC('Y', stale), -1);
        // After an unload or close the record still exists as an empty entry and tells 0. Init
        // freed the record too, so the handle is no open file and gives -1.
        EXPECT_EQ(PackedFile_Tell(stale), c.record_freed ? -1 : 0);
        EXPECT_EQ(FileLength(stale), c.record_freed ? -1 : 0);
        EXPECT_EQ(PackedFile_Close(stale), c.record_freed ? EOF : 0);

        // The new archive's entries are whole.
        tFile_handle fresh = PackedFile_Open((second + "\\T").c_str(), "rb");
        EXPECT_EQ(ReadAll(fresh), "second data");
        PackedFile_Close(fresh);
        PackedFile_Init();
        // Opening the archive set this to 1; the next row must start from 0 whichever way this one
        // dropped its archive.
        gPacked_data_mode = 0;
    }
}

TEST_F(PackedFileTest, BinaryValuesAreLittleEndian) {
    // Thirteen bytes in read order: 4 for the U32, 2 + 2 for the 16-bit values, 1 for the S8 and
    // 00 00 80 3F, which is 0x3F800000 or 1.0f.
    std::string bytes("\x78\x56\x34\x12\xfe\xff\x34\x12\x80\x00\x00\x80\x3f", 13);
    std::string name = MakeArchive("DATA", {{"B", bytes}});
    ASSERT_EQ(PackedFile_LoadArchive(name.c_str()), 0);
    tFile_handle f = PackedFile_Open((name + "\\B").c_str(), "rb");
    EXPECT_EQ(FileReadU32(f), 0x12345678u);
    EXPECT_EQ(FileReadS16(f), -2);
    EXPECT_EQ(FileReadU16(f), 0x1234);
    EXPECT_EQ(FileReadS8(f), -128);
    EXPECT_EQ(FileReadFloat(f), 1.0f);
    EXPECT_EQ(FileReadU32(f), 0u);  // nothing left: no bytes, no garbage
    // Leaves two bytes, 80 3F. Used as part of a value they would give 0x3F80; the read returns 0
    // instead and moves to the end.
    PackedFile_Seek(f, 11, 0);
    EXPECT_EQ(FileReadU32(f), 0u);  // a part of a value is not read
    EXPECT_EQ(PackedFile_EOF(f), 1);
}

TEST_F(PackedFileTest, DiskStreamsPassThrough) {
    std::string path = dir_ + "/loose.bin";
    tFile_handle out = PackedFile_Open(path.c_str(), "wb");
    ASSERT_GT(out, kPacked_file_count);
    FileWriteU32(out, 0xA1B2C3D4u);
    FileWriteS16(out, -3);
    FileWriteU8(out, 7);
    FileWriteS8(out, -1);
    FileWriteS32(out, -2);
    FileWriteU16(out, 0xBEEF);
    EXPECT_EQ(PackedFile_Close(out), 0);

    tFile_handle in = PackedFile_Open(path.c_str(), "rb");
    ASSERT_GT(in, kPacked_file_count);
    // 4 + 2 + 1 + 1 + 4 + 2 = 14 bytes: the values are written back to back with no padding.
    EXPECT_EQ(FileLength(in), 14);
    EXPECT_EQ(FileReadU32(in), 0xA1B2C3D4u);
    EXPECT_EQ(FileReadS16(in), -3);
    EXPECT_EQ(FileReadU8(in), 7);
    EXPECT_EQ(FileReadS8(in), -1);
    EXPECT_EQ(FileReadS32(in), -2);
    EXPECT_EQ(FileReadU16(in), 0xBEEF);
    EXPECT_EQ(PackedFile_GetC(in), -1);
    // Compared with 0 only, since the C library promises no more than a non-zero value; an archive
    // entry gives exactly 1.
    EXPECT_NE(PackedFile_EOF(in), 0);
    PackedFile_Rewind(in);
    // The lowest byte of 0xA1B2C3D4 comes first on disk.
    EXPECT_EQ(PackedFile_GetC(in), 0xD4);
    EXPECT_EQ(PackedFile_UngetC('x', in), 'x');
    EXPECT_EQ(PackedFile_GetC(in), 'x');
    EXPECT_EQ(PackedFile_Close(in), 0);

    EXPECT_EQ(PackedFile_Open((dir_ + "/missing").c_str(), "rb"), 0);
    // No file and free records are refused quietly.
    EXPECT_EQ(PackedFile_GetC(0), -1);
    // 3 lies in the range of archive entries but its record is free, so it must not be used as a
    // stream pointer.
    EXPECT_EQ(PackedFile_GetC(3), -1);
    EXPECT_EQ(PackedFile_Close(3), EOF);
}

TEST_F(PackedFileTest, WritingToAnArchiveEntryIsFatal) {
    std::string name = MakeArchive("DATA", {{"T", "abc"}});
    ASSERT_EQ(PackedFile_LoadArchive(name.c_str()), 0);
    // The mode does not stop an entry from being opened; the fatal error comes with the first
    // write.
    tFile_handle f = PackedFile_Open((name + "\\T").c_str(), "wb");
    ASSERT_NE(f, 0);
    // Turns the fatal exit into a tHost_exit_record exception, so the test can check the code and
    // carry on.
    HostSetExitHook(HostThrowingExitHook);
    try {
        PackedFile_Write("x", 1, 1, f);
        // Reached only if the write returns, which would mean the error was not fatal.
        FAIL() << "no fatal error";
    } catch (const tHost_exit_record& record) {
        EXPECT_EQ(record.code, 700);
    }
    EXPECT_NE(std::string(HostLastMessageBoxText()).find("write to packed file \"unknown\""), std::string::npos);
}

TEST_F(PackedFileTest, ArchiveStackRestoresPackedDataMode) {
    std::string a = MakeArchive("A", {{"X", "1"}});
    std::string b = MakeArchive("B", {{"X", "2"}});
    gPacked_data_mode = 0;
    // This open saves mode 0 and the later one for b saves 1, so closing in reverse order gives 1
    // and then 0.
    int slot_a = PackedFile_OpenArchive(a.c_str());
    ASSERT_EQ(slot_a, 0);
    EXPECT_EQ(gPacked_data_mode, 1);
    EXPECT_EQ(gArchive_stack_depth, 1);

    PackedFile_SuspendArchiveMode();
    EXPECT_EQ(gPacked_data_mode, 0);
    PackedFile_ResumeArchiveMode();
    EXPECT_EQ(gPacked_data_mode, 1);

    int slot_b = PackedFile_OpenArchive(b.c_str());
    ASSERT_EQ(slot_b, 1);
    PackedFile_SuspendArchiveMode();
    EXPECT_EQ(gPacked_data_mode, 1);  // the value before b was opened
    PackedFile_ResumeArchiveMode();

    EXPECT_EQ(PackedFile_OpenArchive((dir_ + "/NONE").c_str()), -1);
    // The failed open added nothing to the stack. Had it done so, the closes below would restore
    // the wrong modes.
    EXPECT_EQ(gArchive_stack_depth, 2);
    PackedFile_CloseArchive(-1);
    EXPECT_EQ(gArchive_stack_depth, 2);

    PackedFile_CloseArchive(slot_b);
    EXPECT_EQ(gPacked_data_mode, 1);
    EXPECT_EQ(PackedFile_ArchiveEntryCount(slot_b), 0);
    PackedFile_CloseArchive(slot_a);
    EXPECT_EQ(gPacked_data_mode, 0);
    EXPECT_EQ(gArchive_stack_depth, 0);

    // With no archive open there is no saved mode to switch to. Starting from 1 makes it visible
    // if a leftover 0 were put back.
    gPacked_data_mode = 1;
    PackedFile_SuspendArchiveMode();  // depth 0: nothing
    EXPECT_EQ(gPacked_data_mode, 1);
}

TEST_F(PackedFileTest, FiveSlotsAtMost) {
    std::string name = MakeArchive("DATA", {{"X", "1"}});
    for (int i = 0; i < kArchive_slot_count; i++) {
        // The same archive may be loaded repeatedly; each load takes a slot of its own, lowest
        // first.
        EXPECT_EQ(PackedFile_LoadArchive(name.c_str()), i);
    }
    EXPECT_EQ(PackedFile_LoadArchive(name.c_str()), -1);
    PackedFile_UnloadArchive(2);
    PackedFile_UnloadArchive(-1);
    // Slot 2 is the only free one, which shows that a hole in the middle is reused.
    EXPECT_EQ(PackedFile_LoadArchive(name.c_str()), 2);
    EXPECT_EQ(PackedFile_LoadArchive((dir_ + "/MISSING").c_str()), -1);
}

// Global because the callback of PackedFile_ForEveryFile has no argument to carry a list. Clear it
// before each walk, or the earlier results stay in it.
std::vector<std::string> gVisited;

void CollectPath(const char* path) { gVisited.push_back(path); }

// Records the path before comparing, so the one that stops the walk is the last in the list. 9 is
// just a non-zero value that can be recognised when the walk returns it.
int CollectUntilStop(const char* path, void* arg) {
    gVisited.push_back(path);
    return std::strcmp(path, (const char*)arg) == 0 ? 9 : 0;
}

TEST_F(PackedFileTest, WalksAnArchiveOrTheDisk) {
    std::string name = MakeArchive("DATA", {{"b.txt", "1"}, {"a.txt", "2"}});
    ASSERT_EQ(PackedFile_LoadArchive(name.c_str()), 0);
    std::string other_case = dir_ + "/data";
    gVisited.clear();
    PackedFile_ForEveryFile(other_case.c_str(), CollectPath);
    // Paths carry the caller's spelling of the folder, not the loaded name, and come in directory
    // order: b.txt was written first.
    EXPECT_EQ(gVisited, (std::vector<std::string>{other_case + "\\b.txt", other_case + "\\a.txt"}));

    gVisited.clear();
    // No entry matches "nothing", so the callback keeps returning 0 and both entries are visited.
    EXPECT_EQ(PackedFile_ForEveryFileWithArg(name.c_str(), CollectUntilStop, (void*)"nothing"), 0);
    EXPECT_EQ(gVisited.size(), 2u);

    // No archive of that name: the disk folder.
    WriteLoose("DISK/one.dat", "1");
    WriteLoose("DISK/shortcut.lnk", "1");
    WriteLoose("DISK/README", "1");
    // The dot makes the folder's name look like a file's; the list expected below shows that it is
    // still left out.
    fs::create_directories(dir_ + "/DISK/SUB.DIR");
    std::string disk = dir_ + "/DISK";
    gVisited.clear();
    PackedFile_ForEveryFile(disk.c_str(), CollectPath);
    // Looked up one by one because the order of a disk folder is not fixed.
    EXPECT_NE(std::find(gVisited.begin(), gVisited.end(), disk + "\\one.dat"), gVisited.end());
    EXPECT_NE(std::find(gVisited.begin(), gVisited.end(), disk + "\\shortcut.lnk"), gVisited.end());

    // With an argument: bare names, no folders, ".lnk" taken off.
    gVisited.clear();
    EXPECT_EQ(PackedFile_ForEveryFileWithArg(disk.c_str(), CollectUntilStop, (void*)"nothing"), 0);
    // Sorted because disk order is not fixed; upper case comes before lower case, so README is
    // first.
    std::sort(gVisited.begin(), gVisited.end());
    EXPECT_EQ(gVisited, (std::vector<std::string>{"README", "one.dat", "shortcut"}));
    gVisited.clear();
    EXPECT_EQ(PackedFile_ForEveryFileWithArg(disk.c_str(), CollectUntilStop, (void*)"one.dat"), 9);
    EXPECT_EQ(gVisited.back(), "one.dat");
    // The current directory is given back.
    char cwd[1024];
    ASSERT_NE(HostGetCurrentDirectory(cwd, sizeof(cwd)), 0u);
    // This walk makes the folder current while it runs, and here it ended early, so the restore
    // must also happen on the stopped path.
    EXPECT_EQ(std::string(cwd).find(disk), std::string::npos);
}

// Malformed archives are refused and leave every slot free.
TEST_F(PackedFileTest, MalformedArchivesAreRefused) {
    std::string name = MakeArchive("GOOD", {{"A", "abcd"}, {"B", "xy"}});
    const std::vector<uint8_t> good = FileBytes(name + ".TWT");
    // 8 + 112 + 4 + 4 = 128 bytes; "xy" is padded to 4. The offsets changed below rely on this
    // size.
    ASSERT_EQ(good.size(), 8u + 2 * 56 + 4 + 4);
    struct tCase {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<tCase> cases;
    // Copies the good image for each case, so a case differs from it in one way only and a refusal
    // points to that change.
    auto mutate = [&](const char* what, auto change) {
        std::vector<uint8_t> bytes = good;
        change(bytes);
        cases.push_back({what, bytes});
    };
    mutate("empty file", [](std::vector<uint8_t>& b) { b.clear(); });
    mutate("shorter than a header", [](std::vector<uint8_t>& b) { b.resize(6); });
    mutate("truncated", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); });
    mutate("stated size below a header", [](std::vector<uint8_t>& b) { PutLE32(b, 0, 4); });
    mutate("stated size past the file", [](std::vector<uint8_t>& b) { PutLE32(b, 0, (uint32_t)b.size() + 100); });
    // Three entries would need 8 + 168 = 176 bytes of header and directory, more than the 128
    // there are.
    mutate("count too large", [](std::vector<uint8_t>& b) { PutLE32(b, 4, 3); });
    // Multiplied by 56 this count does not fit in 32 bits, so a wrapped product could look small
    // enough to fit.
    mutate("huge count", [](std::vector<uint8_t>& b) { PutLE32(b, 4, 0x7fffffff); });
    // The size field of entry 1 is at 64. Its data starts at 124, where only 4 bytes are left, so
    // 5 is the smallest size that does not fit.
    mutate("size past the end", [](std::vector<uint8_t>& b) { PutLE32(b, 8 + 56, 5); });
    mutate("negative size", [](std::vector<uint8_t>& b) { PutLE32(b, 8, 0xfffffffc); });
    // Positive, but added to the data start at 120 it passes the largest signed 32-bit value; a
    // wrapped sum would seem to lie inside the file.
    mutate("huge size", [](std::vector<uint8_t>& b) { PutLE32(b, 8, 0x7ffffff0); });
    // Fills exactly the 48 name bytes of entry 1, from 68 to 115, leaving no room for a NUL.
    mutate("name without terminator", [](std::vector<uint8_t>& b) { std::memset(&b[8 + 56 + 4], 'N', 48); });
    // The stated 64 bytes end after one directory entry although the count is 2; the bytes present
    // beyond that must not be used.
    mutate("directory cut by a smaller stated size", [](std::vector<uint8_t>& b) { PutLE32(b, 0, 8 + 56); });
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(dir_ + "/BAD.TWT", c.bytes);
        EXPECT_EQ(PackedFile_LoadArchive((dir_ + "/BAD").c_str()), -1);
        EXPECT_EQ(PackedFile_ArchiveEntryCount(0), 0);
    }
    // A stated size smaller than the file is read only that far.
    std::vector<uint8_t> longer = good;
    longer.resize(good.size() + 40, 0xEE);
    WriteBytes(dir_ + "/LONG.TWT", longer);
    // Slot 0 also confirms that none of the refused archives kept a slot.
    EXPECT_EQ(PackedFile_LoadArchive((dir_ + "/LONG").c_str()), 0);
    // A negative count means no entries.
    std::vector<uint8_t> negative = good;
    PutLE32(negative, 4, 0xffffffff);
    WriteBytes(dir_ + "/NEG.TWT", negative);
    // Slot 1, as the longer archive is still loaded in slot 0. An archive without entries takes a
    // slot like another.
    EXPECT_EQ(PackedFile_LoadArchive((dir_ + "/NEG").c_str()), 1);
    EXPECT_EQ(PackedFile_ArchiveEntryCount(1), 0);
}

// Random damage to an archive never makes the loader or the readers touch
// memory outside the image (checked by the sanitizer build).
TEST_F(PackedFileTest, DamagedArchivesNeverReadOutsideTheImage) {
    std::string name =
        MakeArchive("SRC", {{"A.TXT", "@\n1 2 3\n"}, {"SUB\\B", std::string(37, 'b')}, {"C", ""}, {"D", "dddddddd"}});
    const std::vector<uint8_t> good = FileBytes(name + ".TWT");
    // A fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    SeedRandom(12345);
    int loaded = 0;
    for (int round = 0; round < 400; round++) {
        std::vector<uint8_t> bytes = good;
        // 0 cuts the file short by at least one byte, 1 overwrites bytes with random values, 2
        // flips top bits.
        int kind = RandomIntInRange(0, 2);
        if (kind == 0) {
            bytes.resize((size_t)RandomIntInRange(0, (int)bytes.size() - 1));
        } else {
            int flips = RandomIntInRange(1, 6);
            for (int i = 0; i < flips; i++) {
                // Bias the damage towards the header and directory.
                int at = RandomIntInRange(0, ChanceInPercent(70) ? 8 + 4 * 56 - 1 : (int)bytes.size() - 1);
                // Flipping the top bit of a field's last byte makes it negative: a count of 4
                // becomes 0x80000004.
                bytes[(size_t)at] = kind == 1 ? (uint8_t)RandomIntInRange(0, 255) : (uint8_t)(bytes[(size_t)at] ^ 0x80);
            }
        }
        WriteBytes(dir_ + "/FUZZ.TWT", bytes);
        int slot = PackedFile_LoadArchive((dir_ + "/FUZZ").c_str());
        // A refusal is a valid outcome; only archives that still load go on to the reads.
        if (slot < 0) {
            continue;
        }
        loaded++;
        std::string prefix = dir_ + "/FUZZ\\";
        for (int k = 0; k < PackedFile_ArchiveEntryCount(slot); k++) {
            const char* entry_name;
            const uint8_t* data;
            int32_t size;
            ASSERT_EQ(PackedFile_GetArchiveEntry(slot, k, &entry_name, &data, &size), 1);
            tFile_handle f = PackedFile_Open((prefix + entry_name).c_str(), "rb");
            // A damaged name may not lead back to an archive entry. No file, or a disk stream, is
            // passed over, and the stream is closed because the fixture does not reach it.
            if (f == 0 || f > kPacked_file_count) {
                if (f > kPacked_file_count) {
                    PackedFile_Close(f);
                }
                continue;
            }
            char line[64];
            while (PackedFile_GetS(line, sizeof(line), f) != nullptr) {
            }
            // Going to the end and back 3 tries the last bytes of the entry. With fewer than 3
            // bytes the second seek is refused and the read starts at the end.
            PackedFile_Seek(f, 0, 2);
            PackedFile_Seek(f, -3, 1);
            char block[256];
            PackedFile_Read(block, 1, sizeof(block), f);
            PackedFile_Close(f);
        }
        // Without this the five slots would fill up and the later rounds would be refused for lack
        // of a slot, whatever their damage.
        PackedFile_UnloadArchive(slot);
    }
    // If no round loaded, the readers would not have been tried and the test would prove little.
    EXPECT_GT(loaded, 0);
}

TEST_F(PackedFileTest, WriterRefusesBadEntries) {
    std::string path = dir_ + "/W.TWT";
    // 49 characters, over the limit of 47; longest below has exactly 47, which with its terminator
    // fills the 48-byte field.
    tPacked_archive_source long_name = {"0123456789012345678901234567890123456789012345678", "x", 1};
    tPacked_archive_source empty_name = {"", "x", 1};
    tPacked_archive_source negative = {"N", "x", -1};
    tPacked_archive_source longest = {"01234567890123456789012345678901234567890123456", "x", 1};
    EXPECT_EQ(PackedFile_WriteArchive(path.c_str(), &long_name, 1), 0);
    EXPECT_EQ(PackedFile_WriteArchive(path.c_str(), &empty_name, 1), 0);
    EXPECT_EQ(PackedFile_WriteArchive(path.c_str(), &negative, 1), 0);
    EXPECT_EQ(PackedFile_WriteArchive(path.c_str(), &longest, 1), 1);
    // With a count of 0 the null array is accepted. The result replaces the one-entry file at the
    // same path, so the load below finds 0 entries.
    EXPECT_EQ(PackedFile_WriteArchive(path.c_str(), nullptr, 0), 1);
    EXPECT_EQ(PackedFile_LoadArchive((dir_ + "/W").c_str()), 0);
    EXPECT_EQ(PackedFile_ArchiveEntryCount(0), 0);
}

TEST(FlicMemoryCursor, ReadsAndAdvances) {
    uint8_t bytes[] = {0x01, 0x02, 0x03, 0x84, 0xfe, 0xff, 0x34, 0x12, 0x80, 0x7f, 0xaa};
    uint8_t* cursor = bytes;
    // The top bit of the last byte is set, so the signed read must give a negative value.
    EXPECT_EQ(FlicMemoryCursorReadS32(&cursor), (int32_t)0x84030201);
    EXPECT_EQ(FlicMemoryCursorReadS16(&cursor), -2);
    EXPECT_EQ(FlicMemoryCursorReadU16(&cursor), 0x1234);
    EXPECT_EQ(FlicMemoryCursorReadS8(&cursor), -128);
    EXPECT_EQ(FlicMemoryCursorReadU8(&cursor), 0x7f);
    // 4 + 2 + 2 + 1 + 1 = 10 bytes consumed; the 0xaa after them shows that no read went too far.
    EXPECT_EQ(cursor, bytes + 10);
    // A negative count moves back, here to the start, so the same four bytes can be read again as
    // unsigned.
    FlicMemoryCursorSkip(&cursor, -10);
    EXPECT_EQ(FlicMemoryCursorReadU32(&cursor), 0x84030201u);
}

}  // namespace
