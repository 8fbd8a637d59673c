/*
 * Runs the built twt program as a child process against real files in a fresh temporary folder,
 * and judges it by exit status, printed text and what is left on disk. The fixture owns that
 * folder and the shell command line; tests lay out files, links and FIFOs, call Run, then look at
 * the tree. Archives that pack would not produce are written in-process with
 * PackedFile_WriteArchive, and some packed ones are read back with the same library. The child
 * shares only the file system with the test, so limits put in prefix_ bind the child alone.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/test_child.h"
#include "platform/packed_file.h"
#include "platform/random.h"

namespace {

namespace fs = std::filesystem;

const char* const kTwt = RUCKSTORM_BUILD_DIR "/twt";

// A missing file reads as an empty string, so comparing with non-empty contents also proves the
// file exists, while an empty file needs its own fs::exists check.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TwtTest : public ::testing::Test {
  protected:
    // An ASSERT that fails here keeps the test body from running, so no test goes on without the
    // program or its folder.
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kTwt)) << "build the twt target first";
        // A writable array, because mkdtemp replaces the X's in place with the name it made.
        char pattern[] = "/tmp/rs_twt_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        PackedFile_Init();
    }

    void TearDown() override {
        PackedFile_Init();
        fs::remove_all(dir_);
    }

    // Makes missing parent folders first. The temporary stream is closed at the end of its
    // statement, so the contents are on disk before a following Run starts.
    void Write(const std::string& relative, const std::string& contents) {
        fs::path path = fs::path(dir_) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }

    // Runs twt with the arguments; its exit status, output in *output.
    int Run(const std::string& arguments, std::string* output = nullptr) {
        // The arguments are pasted into a shell command as they are, so a caller whose path holds
        // backslashes must quote it. The output file sits in dir_, beside the folders being packed
        // and not in them.
        std::string out = dir_ + "/out.txt";
        // A run that blocks is cut short (and shows as a failure).
        std::string command = prefix_ + "ASAN_OPTIONS='" + WholeProgramSanitizerOptions() + "' timeout 20 " +
                              std::string(kTwt) + " " + arguments + " >" + out + " 2>&1";
        // The shell's status is that of its last command, timeout, which passes on twt's own exit
        // code, or gives 124 when the 20 seconds ran out.
        int status = std::system(command.c_str());
        if (output != nullptr) {
            *output = ReadFile(out);
        }
        // Removed once read, so that Listing and later runs do not find it.
        fs::remove(out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Files under dir_ (names relative to it), without out.txt.
    std::vector<std::string> Listing() {
        // Folders are named as well as files, and links to folders are not entered. Directory
        // order is unspecified, hence the sort; it goes by bytes, so "BIG.TWT" comes before
        // "BIG/large.bin" because '.' is below '/'.
        std::vector<std::string> names;
        for (auto it = fs::recursive_directory_iterator(dir_); it != fs::recursive_directory_iterator(); ++it) {
            names.push_back(it->path().lexically_relative(dir_).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Has no trailing slash; callers add "/NAME" themselves.
    std::string dir_;
    // Put directly before the command, so it must end in its own separator, as in "ulimit -f 64;
    // ". It stays in force for every later Run until cleared.
    std::string prefix_;  // shell words before the command (limits)
};

TEST_F(TwtTest, PackListUnpackRoundTrip) {
    // The length is given because the first byte is zero and would end a plain C string. The other
    // bytes would show up any text conversion on the way.
    std::string binary("\x00\xff\x10\r\n", 5);
    Write("DATA/GENERAL.TXT", "@\n1\n");
    Write("DATA/CARS/EAGLE.TXT", "@\neagle\n");
    Write("DATA/CARS/Blank.dat", "");
    Write("DATA/A.BIN", binary);

    ASSERT_EQ(Run(dir_ + "/DATA/"), 2);  // no command
    std::string output;
    // The trailing slash is deliberate: Pack strips it before adding ".TWT", otherwise the archive
    // would land inside the folder as "DATA/.TWT".
    ASSERT_EQ(Run("pack " + dir_ + "/DATA/", &output), 0) << output;
    ASSERT_TRUE(fs::exists(dir_ + "/DATA.TWT"));

    // The archive reads back through the game's own loader, sorted.
    int slot = PackedFile_LoadArchive((dir_ + "/DATA").c_str());
    ASSERT_EQ(slot, 0);
    std::vector<std::string> names;
    for (int k = 0; k < PackedFile_ArchiveEntryCount(slot); k++) {
        const char* name;
        PackedFile_GetArchiveEntry(slot, k, &name, nullptr, nullptr);
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A.BIN", "CARS\\Blank.dat", "CARS\\EAGLE.TXT", "GENERAL.TXT"}));
    // Mixed separators and lower case must still find the entry stored as CARS\EAGLE.TXT.
    tFile_handle f = PackedFile_Open((dir_ + "/DATA\\cars\\eagle.txt").c_str(), "rb");
    ASSERT_GE(f, 1);
    ASSERT_LE(f, kPacked_file_count);
    char line[32];
    // The first call takes the "@" line and the second overwrites it with "eagle", newline kept.
    PackedFile_GetS(line, sizeof(line), f);
    PackedFile_GetS(line, sizeof(line), f);
    EXPECT_STREQ(line, "eagle\n");
    PackedFile_Close(f);
    PackedFile_UnloadArchive(slot);

    ASSERT_EQ(Run("list " + dir_ + "/DATA.TWT", &output), 0);
    EXPECT_NE(output.find("5  A.BIN"), std::string::npos) << output;
    EXPECT_NE(output.find("0  CARS\\Blank.dat"), std::string::npos) << output;
    EXPECT_LT(output.find("A.BIN"), output.find("GENERAL.TXT"));

    // With DATA gone, nothing on disk matches the folder name "data", so it is created in the
    // spelling given on the command line. That is why the checks below read from /data/ and not
    // /DATA/.
    fs::remove_all(dir_ + "/DATA");
    ASSERT_EQ(Run("unpack " + dir_ + "/data.twt", &output), 0) << output;  // any case
    EXPECT_EQ(ReadFile(dir_ + "/data/A.BIN"), binary);
    EXPECT_EQ(ReadFile(dir_ + "/data/CARS/EAGLE.TXT"), "@\neagle\n");
    EXPECT_TRUE(fs::exists(dir_ + "/data/CARS/Blank.dat"));
    EXPECT_EQ(ReadFile(dir_ + "/data/GENERAL.TXT"), "@\n1\n");
}

// The limit counts the whole relative name with its separators: 40 + 1 + 10 = 51 characters here,
// over the 47 allowed, though each part alone would fit.
TEST_F(TwtTest, PackRefusesNamesTooLong) {
    Write("LONG/" + std::string(40, 'd') + "/" + std::string(10, 'f'), "x");
    std::string output;
    EXPECT_EQ(Run("pack " + dir_ + "/LONG", &output), 1);
    EXPECT_NE(output.find("at most 47"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(dir_ + "/LONG.TWT"));
    EXPECT_EQ(Run("pack " + dir_ + "/NOWHERE"), 1);
}

// Covers steps upward, absolute paths and a drive letter, with both separators.
// "SUB\..\..\evil.txt" goes one down and two up, so it ends one level above the folder.
TEST_F(TwtTest, UnpackRefusesNamesLeavingTheFolder) {
    const char* hostile[] = {"..\\evil.txt",          "\\abs.txt",          "/abs.txt", "C:\\x.txt",
                             "SUB\\..\\..\\evil.txt", "SUB/../../evil.txt", ".."};
    for (const char* name : hostile) {
        SCOPED_TRACE(name);
        // The good entry comes first on purpose: Unpack checks every name before it creates the
        // folder or writes anything, so FINE.TXT must not appear either.
        tPacked_archive_source entries[] = {{"FINE.TXT", "ok", 2}, {name, "bad", 3}};
        ASSERT_EQ(PackedFile_WriteArchive((dir_ + "/IN/BAD.TWT").c_str(), entries, 2), 0) << "no IN folder yet";
        fs::create_directories(dir_ + "/IN");
        ASSERT_EQ(PackedFile_WriteArchive((dir_ + "/IN/BAD.TWT").c_str(), entries, 2), 1);
        std::string output;
        EXPECT_EQ(Run("unpack " + dir_ + "/IN/BAD.TWT", &output), 1);
        EXPECT_NE(output.find("leaves the folder"), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(dir_ + "/IN/BAD/FINE.TXT"));
        EXPECT_FALSE(fs::exists(dir_ + "/IN/evil.txt"));
        EXPECT_FALSE(fs::exists(dir_ + "/evil.txt"));
        // The next name needs IN to be absent again, since its first write is expected to return
        // 0.
        fs::remove_all(dir_ + "/IN");
    }
}

// These names hold no ".." and are not absolute, so the check on the names alone accepts them. The
// refusal has to come from WriteEntry, which meets the link on disk.
TEST_F(TwtTest, UnpackDoesNotFollowALinkOutOfTheFolder) {
    fs::create_directories(dir_ + "/PK");
    fs::create_directories(dir_ + "/OUTSIDE");
    fs::create_directory_symlink(dir_ + "/OUTSIDE", dir_ + "/PK/LINK");
    // Neither the file nor a folder on the way to it is made outside.
    const char* names[] = {"LINK\\x.txt", "LINK\\SUB\\DEEPER\\x.txt"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        tPacked_archive_source entries[] = {{name, "bad", 3}};
        ASSERT_EQ(PackedFile_WriteArchive((dir_ + "/PK.TWT").c_str(), entries, 1), 1);
        std::string output;
        EXPECT_EQ(Run("unpack " + dir_ + "/PK.TWT", &output), 1);
        EXPECT_NE(output.find("leaves the folder"), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(dir_ + "/OUTSIDE/x.txt")) << output;
        EXPECT_FALSE(fs::exists(dir_ + "/OUTSIDE/SUB")) << output;
    }
}

TEST_F(TwtTest, BadArchivesAndArguments) {
    // The length is given because the second byte is already zero; a plain C string would keep one
    // byte of the eight.
    Write("TRUNC.TWT", std::string("\x40\x00\x00\x00\x01\x00\x00\x00", 8));
    std::string output;
    EXPECT_EQ(Run("list " + dir_ + "/TRUNC.TWT", &output), 1);
    EXPECT_NE(output.find("malformed"), std::string::npos) << output;
    // Loading fails before Unpack reaches the creation of the folder, so no TRUNC may be left
    // behind.
    EXPECT_EQ(Run("unpack " + dir_ + "/TRUNC.TWT"), 1);
    EXPECT_FALSE(fs::exists(dir_ + "/TRUNC"));
    EXPECT_EQ(Run("list " + dir_ + "/MISSING.TWT"), 1);
    // Refused by its ending alone, before the path is looked up.
    EXPECT_EQ(Run("list " + dir_ + "/NOT_AN_ARCHIVE.ZIP"), 1);
    // Three arguments pass the count check, so this reaches the usage text at the end of main; the
    // empty command line below stops at the count.
    EXPECT_EQ(Run("shuffle x"), 2);
    EXPECT_EQ(Run(""), 2);
}

TEST_F(TwtTest, UnpackNeverWritesThroughALinkOrIntoASpecialFile) {
    fs::create_directories(dir_ + "/PK");
    fs::create_directories(dir_ + "/OUTSIDE");
    // A dangling link named like an entry, a link to a file outside, a FIFO.
    fs::create_symlink(dir_ + "/OUTSIDE/new.txt", dir_ + "/PK/DANGLING.TXT");
    Write("OUTSIDE/old.txt", "keep");
    fs::create_symlink(dir_ + "/OUTSIDE/old.txt", dir_ + "/PK/OLD.TXT");
    ASSERT_EQ(mkfifo((dir_ + "/PK/FIFO.TXT").c_str(), 0600), 0);
    fs::create_directories(dir_ + "/PK/FOLDER.TXT");
    // Each row pairs an entry name with the reason expected for what already stands at that name
    // in PK. In the last row the link OLD.TXT is met as a folder on the way, not as the final
    // file, and so gets the other message.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {{"DANGLING.TXT", "it is a link"},
                 {"OLD.TXT", "it is a link"},
                 {"FIFO.TXT", "not a regular file"},
                 {"FOLDER.TXT", "not a regular file"},
                 {"OLD.TXT\\x.txt", "leaves the folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tPacked_archive_source entries[] = {{c.name, "bad", 3}};
        ASSERT_EQ(PackedFile_WriteArchive((dir_ + "/PK.TWT").c_str(), entries, 1), 1);
        std::string output;
        EXPECT_EQ(Run("unpack " + dir_ + "/PK.TWT", &output), 1);
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
    // Opening the dangling link for creation would have made its target, new.txt.
    EXPECT_FALSE(fs::exists(dir_ + "/OUTSIDE/new.txt"));
    EXPECT_EQ(ReadFile(dir_ + "/OUTSIDE/old.txt"), "keep");
    EXPECT_TRUE(fs::is_symlink(dir_ + "/PK/DANGLING.TXT"));
}

// Nobody writes to this FIFO, so opening it for a blocking read would hang until timeout ends the
// run with 124 instead of the expected 1.
TEST_F(TwtTest, SpecialFilesAreRefusedAsArchives) {
    ASSERT_EQ(mkfifo((dir_ + "/PIPE.TWT").c_str(), 0600), 0);
    for (const char* command : {"list ", "unpack "}) {
        SCOPED_TRACE(command);
        std::string output;
        EXPECT_EQ(Run(command + dir_ + "/PIPE.TWT", &output), 1);
        EXPECT_NE(output.find("not a regular file"), std::string::npos) << output;
    }
    EXPECT_FALSE(fs::exists(dir_ + "/PIPE"));
}

TEST_F(TwtTest, PackNamesLinksAsTheyStandAndRefusesLinksOut) {
    Write("IN/one.txt", "1");
    Write("IN/SUB/two.txt", "2");
    fs::create_symlink("one.txt", dir_ + "/IN/alias.txt");
    fs::create_symlink("../one.txt", dir_ + "/IN/SUB/up.txt");
    fs::create_directory_symlink("SUB", dir_ + "/IN/LOOP");   // not walked into
    ASSERT_EQ(mkfifo((dir_ + "/IN/pipe").c_str(), 0600), 0);  // not packed, not blocking
    // The target would lie outside, but as it does not exist the link is skipped with a message
    // and does not fail the pack.
    fs::create_symlink(dir_ + "/nothing.txt", dir_ + "/IN/dangling.txt");
    fs::create_directories(dir_ + "/ELSEWHERE");
    fs::create_directory_symlink(dir_ + "/ELSEWHERE", dir_ + "/IN/AWAY");  // not walked into either
    std::string output;
    ASSERT_EQ(Run("pack " + dir_ + "/IN", &output), 0) << output;
    for (const char* skipped : {"pipe", "dangling.txt", "LOOP", "AWAY"}) {
        EXPECT_NE(output.find(std::string("skipping ") + dir_ + "/IN/" + skipped), std::string::npos) << output;
    }
    // Names sort by bytes, so the upper-case SUB entries come before the lower-case ones. Sizes
    // are right-aligned in ten columns.
    ASSERT_EQ(Run("list " + dir_ + "/IN.TWT", &output), 0) << output;
    EXPECT_EQ(output,
              "         1  SUB\\two.txt\n"
              "         1  SUB\\up.txt\n"
              "         1  alias.txt\n"
              "         1  one.txt\n");

    Write("OUTSIDE.txt", "secret");
    // Unlike the links above, this one leads to an existing regular file outside, which ends the
    // whole pack with 1 before anything is written.
    fs::create_symlink(dir_ + "/OUTSIDE.txt", dir_ + "/IN/leak.txt");
    std::string before = ReadFile(dir_ + "/IN.TWT");
    EXPECT_EQ(Run("pack " + dir_ + "/IN", &output), 1);
    EXPECT_NE(output.find("outside the folder"), std::string::npos) << output;
    EXPECT_EQ(ReadFile(dir_ + "/IN.TWT"), before);
}

TEST_F(TwtTest, FailedPackLeavesTheOldArchiveAndNoTemporaryFile) {
    Write("BIG/small.txt", "s");
    ASSERT_EQ(Run("pack " + dir_ + "/BIG"), 0);
    // Neither the 0600 that mkstemp gives nor a usual default mode, so the last check can tell
    // that the old archive's bits were carried over.
    ASSERT_EQ(chmod((dir_ + "/BIG.TWT").c_str(), 0640), 0);
    std::string before = ReadFile(dir_ + "/BIG.TWT");
    // 200000 bytes do not fit under the limit set next. Since twt ignores SIGXFSZ, the write fails
    // with an error and the temporary file can still be unlinked.
    Write("BIG/large.bin", std::string(200000, 'x'));
    prefix_ = "ulimit -f 64; ";  // 64 KB
    std::string output;
    EXPECT_EQ(Run("pack " + dir_ + "/BIG", &output), 1);
    prefix_.clear();
    EXPECT_NE(output.find("left as it was"), std::string::npos) << output;
    EXPECT_EQ(ReadFile(dir_ + "/BIG.TWT"), before);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"BIG", "BIG.TWT", "BIG/large.bin", "BIG/small.txt"}));
    // A whole write replaces it and keeps its permission bits.
    ASSERT_EQ(Run("pack " + dir_ + "/BIG", &output), 0) << output;
    EXPECT_GT(ReadFile(dir_ + "/BIG.TWT").size(), 200000u);
    EXPECT_EQ(fs::status(dir_ + "/BIG.TWT").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(TwtTest, FailedUnpackLeavesWhatStoodThere) {
    Write("UP/BIG.BIN", "old");
    std::string big(200000, 'n');
    tPacked_archive_source entries[] = {{"BIG.BIN", big.data(), (int32_t)big.size()}};
    // Written by the test process itself, which the limit below does not touch.
    ASSERT_EQ(PackedFile_WriteArchive((dir_ + "/UP.TWT").c_str(), entries, 1), 1);
    prefix_ = "ulimit -f 64; ";
    std::string output;
    EXPECT_EQ(Run("unpack " + dir_ + "/UP.TWT", &output), 1);
    prefix_.clear();
    EXPECT_EQ(ReadFile(dir_ + "/UP/BIG.BIN"), "old");
    // The exact listing shows that no partly written file stays beside the old one.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"UP", "UP.TWT", "UP/BIG.BIN"}));
    ASSERT_EQ(Run("unpack " + dir_ + "/UP.TWT", &output), 0) << output;
    EXPECT_EQ(ReadFile(dir_ + "/UP/BIG.BIN"), big);
}

TEST_F(TwtTest, OutputFolderIsFoundTheWayTheArchiveIs) {
    tPacked_archive_source entries[] = {{"A.TXT", "a", 1}};
    fs::create_directories(dir_ + "/sub");
    ASSERT_EQ(PackedFile_WriteArchive((dir_ + "/sub/S.TWT").c_str(), entries, 1), 1);
    std::string output;
    // The single quotes keep the shell from eating the backslashes. SUB finds the existing sub,
    // and S is created in it.
    ASSERT_EQ(Run("unpack '" + dir_ + "\\SUB\\S.TWT'", &output), 0) << output;
    EXPECT_EQ(ReadFile(dir_ + "/sub/S/A.TXT"), "a");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"sub", "sub/S", "sub/S.TWT", "sub/S/A.TXT"}));
    Write("sub/S/B.TXT", "b");
    // The lower-case s resolves to the existing folder S, and the archive takes its name from that
    // resolved path, so S.TWT is replaced and no s.TWT appears.
    ASSERT_EQ(Run("pack '" + dir_ + "\\sub\\s'", &output), 0) << output;
    EXPECT_TRUE(fs::exists(dir_ + "/sub/S.TWT"));
    EXPECT_FALSE(fs::exists(dir_ + "/sub/s.TWT"));
    ASSERT_EQ(Run("list " + dir_ + "/sub/S.TWT", &output), 0) << output;
    EXPECT_EQ(output, "         1  A.TXT\n         1  B.TXT\n");
}

TEST_F(TwtTest, ArchiveTooLargeForTheMemoryIsAPlainFailure) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit does not hold under the address sanitizer";
#else
    // A sparse archive that says it holds 1.5 GB, read under a 256 MB limit.
    std::string path = dir_ + "/HUGE.TWT";
    {
        std::ofstream out(path, std::ios::binary);
        // The first four bytes, read little-endian, are 0x60000000, the same length truncate gives
        // the file below, so the size it states agrees with the size on disk.
        const char header[8] = {0, 0, 0, 0x60, 1, 0, 0, 0};
        out.write(header, sizeof(header));
    }
    // Extends the file with a hole, which takes up next to no disk space.
    ASSERT_EQ(truncate(path.c_str(), 0x60000000), 0);
    // The shell counts in KB: 262144 KB is 256 MB of address space, far too little for a 1.5 GB
    // buffer.
    prefix_ = "ulimit -v 262144; ";
    std::string output;
    EXPECT_EQ(Run("list " + path, &output), 1);
    prefix_.clear();
    EXPECT_NE(output.find("too large for the memory"), std::string::npos) << output;
    EXPECT_EQ(output.find("Fatal"), std::string::npos) << output;
#endif
}

TEST_F(TwtTest, ListEscapesControlCharacters) {
    // The second literal is split after \x9b because a hex escape takes every hex digit that
    // follows, and the "1" would be read as part of it.
    tPacked_archive_source entries[] = {{"A\x1b[2JB.TXT", "a", 1},
                                        {"C\x9b"
                                         "1mD\x7f",
                                         "c", 1}};
    ASSERT_EQ(PackedFile_WriteArchive((dir_ + "/ESC.TWT").c_str(), entries, 2), 1);
    std::string output;
    ASSERT_EQ(Run("list " + dir_ + "/ESC.TWT", &output), 0) << output;
    // Each control byte shows as four plain characters; the "[2J" and "1m" after them are
    // printable and stay as they are.
    EXPECT_EQ(output, "         1  A\\x1b[2JB.TXT\n         1  C\\x9b1mD\\x7f\n");
}

// Random trees of files, folders, links (inside, outside, dangling, to
// folders) and FIFOs, packed and unpacked over what stands there: no run
// blocks, nothing outside the tree changes, and a pack that succeeds reads
// back through the game's loader.
TEST_F(TwtTest, FuzzedTreesWithLinksAndSpecialFiles) {
    // A fixed seed, so that a failing round can be run again.
    SeedRandom(8090);
    Write("OUTSIDE/keep.txt", "keep");
    for (int round = 0; round < 40; round++) {
        SCOPED_TRACE(round);
        fs::remove_all(dir_ + "/T");
        fs::remove_all(dir_ + "/T.TWT");
        // D is made up front because creating a link or a FIFO, unlike Write, does not make parent
        // folders.
        fs::create_directories(dir_ + "/T/D");
        const char* names[] = {"a.txt", "D/b.txt", "D/c", "e"};
        for (const char* name : names) {
            std::string path = dir_ + "/T/" + name;
            switch (RandomIntInRange(0, 5)) {
            case 0: Write(std::string("T/") + name, std::string(RandomIntInRange(0, 100), 'x')); break;
            case 1: fs::create_symlink(dir_ + "/OUTSIDE/keep.txt", path); break;
            case 2: fs::create_symlink(dir_ + "/OUTSIDE/none.txt", path); break;
            case 3: mkfifo(path.c_str(), 0600); break;
            case 4: fs::create_directory_symlink(dir_ + "/OUTSIDE", path); break;
            // For the name a.txt itself this makes a link that points to itself, which leads to no
            // file.
            default: fs::create_symlink(dir_ + "/T/a.txt", path); break;
            }
        }
        std::string output;
        int packed = Run("pack " + dir_ + "/T", &output);
        // Both 0 and 1 are valid results, since a link to keep.txt makes pack refuse; only the 124
        // from timeout means it hung.
        ASSERT_NE(packed, 124) << "pack blocked: " << output;
        if (packed == 0) {
            int slot = PackedFile_LoadArchive((dir_ + "/T").c_str());
            ASSERT_GE(slot, 0) << output;
            PackedFile_UnloadArchive(slot);
        } else {
            // T.TWT was removed at the start of the round, so a refused pack must not have created
            // one.
            EXPECT_FALSE(fs::exists(dir_ + "/T.TWT")) << output;
        }
        // Entries named like what stands in the tree now.
        tPacked_archive_source entries[] = {
            {"a.txt", "new", 3}, {"D\\b.txt", "new", 3}, {"D\\c", "new", 3}, {"e\\f", "new", 3}, {"e", "new", 3}};
        ASSERT_EQ(PackedFile_WriteArchive((dir_ + "/T.TWT").c_str(), entries, 5), 1);
        // The entries ask for e both as a folder and as a file, so a failing exit status is no
        // surprise and only a hang is ruled out.
        int unpacked = Run("unpack " + dir_ + "/T.TWT", &output);
        ASSERT_NE(unpacked, 124) << "unpack blocked: " << output;
        // The three checks match the three kinds of link leading out: to keep.txt, to the absent
        // none.txt, and to the folder OUTSIDE, where following e would have put f.
        EXPECT_EQ(ReadFile(dir_ + "/OUTSIDE/keep.txt"), "keep") << output;
        EXPECT_FALSE(fs::exists(dir_ + "/OUTSIDE/none.txt")) << output;
        EXPECT_FALSE(fs::exists(dir_ + "/OUTSIDE/f")) << output;
    }
}

}  // namespace
