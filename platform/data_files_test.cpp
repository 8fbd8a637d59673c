/*
 * Checks the opening rules, the line and value readers, the loading service and the installation
 * mode against real files in temporary folders. The DataFilesTest fixture points the data path and
 * the registry at its own folder and resets the globals that steer WRfopen, because those outlive
 * a single test. Most reader tests write their text through Lines, which adds the marker, and then
 * call the readers in the order of the lines, so adding or removing a line shifts every later
 * expectation. InstallPathsTest is separate and only exercises ReadInstallPaths.
 */
#include "platform/data_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/test_folder.h"
#include "platform/data_path_test_support.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "platform/win32_main.h"

namespace {

namespace fs = std::filesystem;

// Must match the key of the same name in data_files.cpp, which is private to that file. With a
// different key the fall-back tests would find no source.
const char* const kSource_key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\PELVANE\\RUCKSTORM2";

// Gives each test a fresh folder with a DATA directory, the fall-back undecided and the
// installation not full. Handles opened through Open are closed in TearDown.
class DataFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the folder's real name
        // over the X characters.
        char pattern[] = "/tmp/rs_df_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // OpenFromInstallSource cuts a path at its first "DATA". If the random part of the folder
        // name held those letters, the cut would fall too early and the fall-back tests would look
        // for the wrong file.
        ASSERT_EQ(dir_.find("DATA"), std::string::npos);
        fs::create_directories(dir_ + "/DATA");
        data_path_.Use(dir_ + "/DATA");
        gInstall_source_state = 1;
        gFull_install = 0;
        gAllow_open_to_fail = 1;
        gRace_in_progress = 0;
        PackedFile_Init();
        HostRegSetFile((dir_ + "/test.reg").c_str());
    }

    void TearDown() override {
        // A test that closes one of these handles itself must first take it out of open_, or it
        // would be closed twice.
        for (tFile_handle h : open_) {
            PackedFile_Close(h);
        }
        PackedFile_Init();
        HostRegSetFile(nullptr);
        data_path_.Restore();
        gInstall_source_state = 1;
        fs::remove_all(dir_);
    }

    void Write(const std::string& relative, const std::string& contents) {
        fs::path path = fs::path(dir_) / relative;
        fs::create_directories(path.parent_path());
        // Binary mode writes the bytes as given, which the tests with CR and CR LF line ends
        // depend on.
        std::ofstream(path, std::ios::binary) << contents;
    }

    // The game's form of a path under the test folder.
    std::string Path(const std::string& relative) { return dir_ + "/" + relative; }

    tFile_handle Open(const std::string& relative, const char* mode = "rt") {
        tFile_handle f = WRfopen(Path(relative).c_str(), mode);
        // A failed open is not recorded, so TearDown only closes handles that were really handed
        // out.
        if (f != 0) {
            open_.push_back(f);
        }
        return f;
    }

    // A file of data lines to read.
    tFile_handle Lines(const std::string& contents) {
        Write("DATA/LINES.TXT", "@\n" + contents);
        tFile_handle f = Open("DATA\\LINES.TXT");
        EXPECT_NE(f, 0);
        return f;
    }

    std::string dir_;
    DataPathForTest data_path_;
    std::vector<tFile_handle> open_;
};

TEST_F(DataFilesTest, MarkerRuleForTxtFilesOnDisk) {
    struct tCase {
        const char* name;
        const char* contents;
        bool opens;
    } cases[] = {
        {"GENERAL.TXT", "1\n", false},         {"GENERAL.TXT", "@\n1\n", true}, {"KEYMAP_2.TXT", "1\n", true},
        {"DKEYMAP0.TXT", "1\n", true},         {"OPTIONS.TXT", "1\n", true},    {"KEYNAMES.TXT", "1\n", true},
        {"KEYMAP.TXT", "1\n", true},           {"PATHS.TXT", "1\n", true},      {"PRATCAM.TXT", "1\n", true},
        {"general.txt", "1\n", true},          {"GENERAL.txt", "1\n", true},    {"EMPTY.TXT", "", false},
        {"BOM.TXT", "\xEF\xBB\xBF@\n", false}, {"SPACE.TXT", " @\n", false},    {"MODEL.DAT", "x", true},
    };
    // The rows cover three points: the marker must be the very first byte, so a blank or a byte
    // order mark before it fails; an empty file has none; and only paths ending in capital ".TXT"
    // and not on the exempt list are checked.
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.contents);
        gInstall_source_state = 0;  // nothing to fall back to
        Write(std::string("DATA/") + c.name, c.contents);
        tFile_handle f = Open(std::string("DATA\\") + c.name);
        EXPECT_EQ(f != 0, c.opens);
        if (f != 0 && c.contents[0] == '@') {
            EXPECT_EQ(PackedFile_GetC(f), '@');  // pushed back for the line reader
        }
    }
}

// The marker is looked for only by opens that read: an open to write a
// .TXT file (the drone-path writer's "wt") succeeds, and an open to update
// one ("r+") keeps the rule and leaves the file as it was.
TEST_F(DataFilesTest, MarkerRuleOnlyForOpensThatRead) {
    gInstall_source_state = 0;
    struct tCase {
        const char* mode;
        const char* before;  // null: no file yet
        bool opens;
        const char* after;  // contents once closed (after writing "new!" when opened)
    } cases[] = {
        {"wt", nullptr, true, "new!"},   {"wt", "old\n", true, "new!"},       {"at", "old\n", true, "old\nnew!"},
        {"r+", "old\n", false, "old\n"}, {"r+", "@\nold\n", true, "new!d\n"}, {"rt", "old\n", false, "old\n"},
    };
    // In the row that updates a marked file, "new!" replaces the first four bytes of "@\nold\n",
    // that is the marker, the line end, 'o' and 'l', and leaves "d\n" behind it.
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " / " + (c.before ? c.before : "none"));
        // Clears what the previous row left, so that the row without earlier contents starts with
        // no file.
        fs::remove(Path("DATA/DPATH000.TXT"));
        if (c.before != nullptr) {
            Write("DATA/DPATH000.TXT", c.before);
        }
        tFile_handle f = WRfopen(Path("DATA\\DPATH000.TXT").c_str(), c.mode);
        EXPECT_EQ(f != 0, c.opens);
        if (f != 0) {
            if (c.mode[0] == 'r') {
                // The marker check has read from the file, and an update stream needs a reposition
                // between reading and writing. It also puts the write at the start.
                PackedFile_Seek(f, 0, 0);
            }
            EXPECT_EQ(PackedFile_Write("new!", 1, 4, f), 4u);
            // Opened with WRfopen directly, so the fixture does not close it; it has to be closed
            // before its contents are read back below.
            EXPECT_EQ(PackedFile_Close(f), 0);
        }
        std::ifstream in(Path("DATA/DPATH000.TXT"), std::ios::binary);
        std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(contents, c.after);
    }
}

TEST_F(DataFilesTest, MarkerRuleForArchiveEntries) {
    // The third member is the length of the contents without a terminator: "@\n7\n" is 4 bytes.
    tPacked_archive_source entries[] = {
        {"GENERAL.TXT", "1\n", 2}, {"RACES.TXT", "@\n7\n", 4}, {"KEYMAP_0.TXT", "9\n", 2}};
    ASSERT_EQ(PackedFile_WriteArchive(Path("DATA.TWT").c_str(), entries, 3), 1);
    // The archive is written as DATA.TWT but loaded by the path without that ending.
    ASSERT_EQ(PackedFile_LoadArchive(Path("DATA").c_str()), 0);
    gInstall_source_state = 0;
    EXPECT_EQ(Open("DATA\\GENERAL.TXT"), 0);
    tFile_handle races = Open("DATA\\RACES.TXT");
    ASSERT_GE(races, 1);
    ASSERT_LE(races, kPacked_file_count);
    EXPECT_EQ(ReadLineInt(races), 7);
    tFile_handle keymap = Open("DATA\\KEYMAP_0.TXT");
    ASSERT_NE(keymap, 0);
    EXPECT_EQ(ReadLineInt(keymap), 9);
    // The refused entry's record was given back.
    for (int i = 0; i < kPacked_file_count - 2; i++) {
        ASSERT_NE(Open("DATA\\RACES.TXT"), 0) << i;
    }
    // With every record in use the next open fails, which shows the loop really reached the limit.
    EXPECT_EQ(Open("DATA\\RACES.TXT"), 0);
}

TEST_F(DataFilesTest, InstallationSourceFallBack) {
    // PATHS.TXT only has to exist for the fall-back to be available. Its third line plays no part
    // here, because ReadInstallPaths is not called.
    Write("DATA/PATHS.TXT", "x\ny\nCD\n");
    Write("CD/DATA/CARS/EAGLE.TXT", "@\n31\n");
    Write("CD/DATA/CARS/PLAIN.TXT", "32\n");      // no marker check on the fall-back
    Write("DATA/CARS/LOCAL.TXT", "no marker\n");  // counts as missing here...
    Write("CD/DATA/CARS/LOCAL.TXT", "@\n33\n");   // ...so the source's copy is read
    ASSERT_EQ(HostRegSetString(kSource_key, "SourceLocation", Path("CD").c_str()), 1);

    // This is the first failed open of the test, so it also moves the state from 1 to 2.
    tFile_handle eagle = Open("DATA\\CARS\\EAGLE.TXT");
    ASSERT_NE(eagle, 0);
    EXPECT_EQ(gInstall_source_state, 2);
    EXPECT_EQ(ReadLineInt(eagle), 31);
    tFile_handle plain = Open("DATA\\CARS\\PLAIN.TXT");
    ASSERT_NE(plain, 0);
    EXPECT_EQ(ReadLineInt(plain), 32);
    tFile_handle local = Open("DATA\\CARS\\LOCAL.TXT");
    ASSERT_NE(local, 0);
    EXPECT_EQ(ReadLineInt(local), 33);
    // Missing on the source as well, and with failures tolerated the result is simply 0.
    EXPECT_EQ(Open("DATA\\CARS\\NONE.TXT"), 0);

    // A source that already ends in the separator gets no second one.
    ASSERT_EQ(HostRegSetString(kSource_key, "SourceLocation", (Path("CD") + "\\").c_str()), 1);
    EXPECT_NE(Open("DATA\\CARS\\EAGLE.TXT"), 0);

    // Only paths holding DATA (in capitals) fall back.
    Write("CD/data/CARS/EAGLE.TXT", "@\n1\n");
    // The file does exist under the source's "data" folder, so the failure comes from the
    // case-sensitive search for "DATA" and not from a missing file.
    std::string lower = dir_ + "/data\\CARS\\EAGLE.TXT";
    EXPECT_EQ(WRfopen(lower.c_str(), "rt"), 0);

    // A full installation never falls back.
    gFull_install = 1;
    // The state is still 2 here, so gFull_install alone stops the fall-back.
    EXPECT_EQ(Open("DATA\\CARS\\EAGLE.TXT"), 0);
    gFull_install = 0;

    // Without the registry value there is nothing to fall back to.
    HostRegSetFile((dir_ + "/empty.reg").c_str());
    // The state stays 2 after the registry file is switched, so the open gets as far as
    // GetSourceLocation and fails there.
    EXPECT_EQ(Open("DATA\\CARS\\EAGLE.TXT"), 0);
    char source[255];
    EXPECT_EQ(GetSourceLocation(source), 0);
}

TEST_F(DataFilesTest, WithoutPathsFileTheFallBackIsOffForTheRun) {
    Write("CD/DATA/X.TXT", "@\n1\n");
    ASSERT_EQ(HostRegSetString(kSource_key, "SourceLocation", Path("CD").c_str()), 1);
    // The source does hold X.TXT; without PATHS.TXT the state becomes 0 and the source is not
    // consulted.
    EXPECT_EQ(Open("DATA\\X.TXT"), 0);
    EXPECT_EQ(gInstall_source_state, 0);
    Write("DATA/PATHS.TXT", "x\n");
    EXPECT_EQ(Open("DATA\\X.TXT"), 0);  // decided once
    // The registry value can still be read, which shows that the state and not the value kept the
    // fall-back off.
    char source[255];
    ASSERT_EQ(GetSourceLocation(source), 1);
    EXPECT_EQ(std::string(source), Path("CD"));
}

TEST_F(DataFilesTest, OverlongSourceLocationIsRefused) {
    // 300 characters are beyond the 254 that GetSourceLocation accepts; the value is refused whole
    // and not shortened.
    std::string longer(300, 'x');
    ASSERT_EQ(HostRegSetString(kSource_key, "SourceLocation", longer.c_str()), 1);
    char source[255];
    EXPECT_EQ(GetSourceLocation(source), 0);
    // PATHS.TXT makes the fall-back available, so the open below fails because of the refused
    // location.
    Write("DATA/PATHS.TXT", "x\n");
    EXPECT_EQ(Open("DATA\\X.TXT"), 0);
}

TEST_F(DataFilesTest, OpenToFailStaysAllowed) {
    // Set directly, because DisallowOpenToFail does not clear the flag.
    gAllow_open_to_fail = 0;
    gInstall_source_state = 0;
    PDResetForTests();
    // The hook throws in place of ending the process, so the fatal error can be caught and its
    // message read.
    HostSetExitHook(HostThrowingExitHook);
    EXPECT_THROW(Open("DATA\\MISSING.TXT"), tHost_exit_record);
    HostSetExitHook(nullptr);
    // The start and the end of the message are looked for separately, as the path between them
    // contains the random folder name.
    EXPECT_NE(std::string(HostLastMessageBoxText()).find("WRfopen( \""), std::string::npos);
    EXPECT_NE(std::string(HostLastMessageBoxText()).find("MISSING.TXT\", \"rt\" ) failed"), std::string::npos);
    AllowOpenToFail();
    EXPECT_EQ(gAllow_open_to_fail, 1);
    DisallowOpenToFail();
    EXPECT_EQ(gAllow_open_to_fail, 1);
    gInstall_source_state = 0;
    EXPECT_EQ(Open("DATA\\MISSING.TXT"), 0);
}

TEST_F(DataFilesTest, OnlyDataLinesAreRead) {
    // Each text becomes one line of the file, and data says whether ReadTextLine should return it.
    // Together the rows go through the accepted punctuation and the marks that make a line a
    // remark.
    struct tLine {
        const char* text;
        bool data;
    } lines[] = {
        {"alpha", true},       {"Zed", true},         {"7 up", true},
        {"*star", true},       {"-1", true},          {"+2", true},
        {".5", true},          {"!bang", true},       {"&amp", true},
        {"(paren", true},      {"'quote", true},      {"\"dq", true},
        {"\xe9t\xe9", true},   {"   \tspaced", true}, {"", false},
        {"// comment", false}, {"@marker", false},    {"#", false},
        {"$", false},          {"%", false},          {")", false},
        {",", false},          {"/", false},          {":", false},
        {";", false},          {"<", false},          {">", false},
        {"=", false},          {"?", false},          {"[", false},
        {"\\", false},         {"]", false},          {"^", false},
        {"_under", false},     {"{", false},          {"|", false},
        {"}", false},          {"~", false},          {"`", false},
        {"\x01", false},       {"   ", false},        {"\t// indented comment", false},
    };
    std::string contents;
    std::vector<std::string> expected;
    for (const tLine& l : lines) {
        contents += std::string(l.text) + "\n";
        if (l.data) {
            std::string kept = l.text;
            // ReadTextLine drops leading blanks, so "   \tspaced" is expected back as "spaced".
            expected.push_back(kept.substr(kept.find_first_not_of(" \t")));
        }
    }
    tFile_handle f = Lines(contents);
    std::vector<std::string> got;
    char line[kText_line_capacity];
    while (ReadTextLine(f, line) != nullptr) {
        got.push_back(line);
    }
    EXPECT_EQ(got, expected);
    // At the end the buffer must be emptied, not left holding the last data line.
    EXPECT_STREQ(line, "");
}

TEST_F(DataFilesTest, LineEndsAndLongLines) {
    // "two" is followed by LF and CR in that order; the LF ends the line and the stray CR is
    // dropped before "three". The 300 letters exceed the 255 that fit in one result and arrive as
    // 255 and 45.
    std::string long_line(300, 'L');
    Write("DATA/ENDS.TXT", "@\r\none\r\n\r\n\r\ntwo\n\rthree\rfour\n" + long_line + "\n");
    // Opened in binary so that the CR characters reach the reader on every platform.
    tFile_handle f = Open("DATA\\ENDS.TXT", "rb");
    ASSERT_NE(f, 0);
    char line[kText_line_capacity];
    std::vector<std::string> got;
    while (ReadTextLine(f, line) != nullptr) {
        got.push_back(line);
    }
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], "one");
    EXPECT_EQ(got[1], "two");
    EXPECT_EQ(got[2], "three\rfour");  // a lone CR inside a line is no line end
    EXPECT_EQ(got[3], std::string(255, 'L'));
    EXPECT_EQ(got[4], std::string(45, 'L'));
}

TEST_F(DataFilesTest, CountsAndWholeNumbersAreWrittenAsOne) {
    // A count allows no sign and at most nine digits, while a whole number may have a sign and any
    // length that fits an int. The value is the same for both readers, even where both return
    // false.
    const struct {
        const char* line;
        bool count;  // read as a count
        bool whole;  // read as a whole number
        int value;
    } cases[] = {
        {"12", true, true, 12},
        {"0 // none", true, true, 0},
        {"-0", false, true, 0},
        {"+3", false, true, 3},
        {"-7", false, true, -7},
        {"3x", false, false, 3},
        {"3\r4\r5", false, false, 3},
        {"1234567890", false, true, 1234567890},
        {"99999999999", false, false, 2147483647},
        {"abc", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The line is written twice, because each of the two readers uses up one.
        tFile_handle f = Lines(std::string(c.line) + "\n" + c.line + "\n");
        // Starting at -5, which no row expects, shows that the readers store a value even when
        // they return false.
        int count = -5, whole = -5;
        EXPECT_EQ(ReadLineCount(f, &count), c.count);
        EXPECT_EQ(ReadLineWholeInt(f, &whole), c.whole);
        EXPECT_EQ(count, c.value);
        EXPECT_EQ(whole, c.value);
    }
    // A missing line is neither.
    tFile_handle f = Lines("");
    int value = 0;
    EXPECT_FALSE(ReadLineCount(f, &value));
    EXPECT_FALSE(ReadLineWholeInt(f, &value));
}

TEST_F(DataFilesTest, AWholeFileCutShortIsNamedUntilItIsClosed) {
    tFile_handle f = Lines("1\n// a comment\n2\n\n");
    RequireWholeFile(f, "LINES.TXT");
    EXPECT_EQ(ReadLineInt(f), 1);
    EXPECT_EQ(ReadLineInt(f), 2);
    // A whole-line reader finds the end itself.
    char line[kText_line_capacity];
    // ReadTextLine does not call EndOfWholeFile, so reaching the end this way raises no error
    // although the file is under a requirement.
    EXPECT_EQ(ReadTextLine(f, line), nullptr);
    EXPECT_EQ(FatalMessage([&] { ReadLineInt(f); }), "File LINES.TXT (cut short after line 4) is corrupted");
    // Once named the file reads on as before; another is not held to it.
    EXPECT_EQ(ReadLineInt(f), 0);
    tFile_handle g = Lines("1\n");
    RequireWholeFile(g, "LINES.TXT");
    // Closing must also drop the requirement. If it stayed, h could be given the same handle value
    // and be held to a rule set for g.
    PackedFile_Close(g);
    // g was the last handle added, so this removes it before TearDown would close it again.
    open_.pop_back();
    tFile_handle h = Lines("1\n");
    ReadLineInt(h);
    // An empty message means that no fatal error was raised.
    EXPECT_EQ(FatalMessage([&] { ReadLineInt(h); }), "");
    EXPECT_EQ(FatalMessage([&] { EndOfWholeFile(h); }), "");
    HostSetExitHook(nullptr);
}

TEST_F(DataFilesTest, ValueReaders) {
    // One line per reader call below, apart from the block for SkipCountedLines, which takes its
    // count and three lines. Surplus values, as in "1 2 3 4 5 6" read by a reader of four, are
    // dropped with their line.
    tFile_handle f = Lines(
        "// a comment\n\n42\n"
        "  -3.5, 2 / 7\n"
        "0.5 // half\n"
        "12abc\n"
        "1/2\n"
        "sPeEd\n"
        "50\n"
        "25 75 200\n"
        "1 2 3 4 5 6\n"
        "1.5\t2.5\t3.5 4.5 5.5\n"
        "10 first second\n"
        "1 2 3 name rest\n"
        "word\n"
        "3\nA\nB\nC\nD\n"
        "9 9 9 9\n");
    EXPECT_EQ(ReadLineInt(f), 42);
    float a, b, c, d, e;
    ReadLineThreeFloats(f, &a, &b, &c);
    EXPECT_EQ(a, -3.5f);
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(c, 7.0f);
    EXPECT_EQ(ReadLineFloat(f), 0.5f);
    // Only the leading digits of "12abc" count.
    EXPECT_EQ(ReadLineInt(f), 12);
    int i1, i2, i3, i4;
    // The slash in "1/2" separates two values and is not a division.
    ReadLineTwoInts(f, &i1, &i2);
    EXPECT_EQ(i1, 1);
    EXPECT_EQ(i2, 2);
    const char* keywords[] = {"FAST", "SPEED", "SLOW"};
    EXPECT_EQ(ReadLineKeyword(f, keywords, 3), 1);
    EXPECT_FLOAT_EQ(ReadLinePercent(f), 0.5f);
    // Percentages are not limited to 100: 200 gives 2.0.
    ReadLineThreePercents(f, &a, &b, &c);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.75f);
    EXPECT_FLOAT_EQ(c, 2.0f);
    ReadLineFourInts(f, &i1, &i2, &i3, &i4);
    EXPECT_EQ(i4, 4);
    ReadLineFiveFloats(f, &a, &b, &c, &d, &e);
    EXPECT_EQ(a, 1.5f);
    EXPECT_EQ(e, 5.5f);
    char s[32];
    ReadLineIntAndString(f, &i1, s);
    EXPECT_EQ(i1, 10);
    EXPECT_STREQ(s, "first");
    ReadLineThreeIntsAndString(f, &i1, &i2, &i3, s);
    EXPECT_EQ(i3, 3);
    EXPECT_STREQ(s, "name");
    ReadLineString(f, s);
    EXPECT_STREQ(s, "word");
    // The count 3 drops A, B and C, so the next line read is D.
    SkipCountedLines(f);
    ReadLineString(f, s);
    EXPECT_STREQ(s, "D");
    ReadLineFloatPair(f, &a, &b);
    EXPECT_EQ(b, 9.0f);
}

TEST_F(DataFilesTest, MoreValueReaders) {
    tFile_handle f = Lines("1 2 3\n4 5\n6 7 8\n10 20\n1 2 3 4 5 6 7\n8 9\n");
    br_vector3 v;
    ReadLineVector(f, &v);
    EXPECT_EQ(v.v[2], 3.0f);
    float a, b, c, d;
    ReadLineTwoFloats(f, &a, &b);
    EXPECT_EQ(a, 4.0f);
    ReadLineFloatTriple(f, &a, &b, &c);
    EXPECT_EQ(c, 8.0f);
    ReadLineTwoPercents(f, &a, &b);
    EXPECT_FLOAT_EQ(b, 0.2f);
    float array[7];
    ReadLineFloatArray(f, 7, array);
    EXPECT_EQ(array[6], 7.0f);
    // The line holds only "8 9", so the third and fourth values are set to 0 and do not keep what
    // c had from an earlier line.
    ReadLineFourFloats(f, &a, &b, &c, &d);
    EXPECT_EQ(a, 8.0f);
    EXPECT_EQ(b, 9.0f);
    EXPECT_EQ(c, 0.0f);
    EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(ReadLineScalar(f), 0.0f);  // at the end
}

TEST_F(DataFilesTest, MissingValuesAreZeroNeverStale) {
    // Most of these lines hold fewer values than their reader asks for, and the variables start
    // with other contents, so a value left untouched would show.
    tFile_handle f = Lines("5\nabc\n7\nLONGTOKEN\n2000000000000\n3\nX\n");
    int a = 99, b = 99, c = 99;
    ReadLineThreeInts(f, &a, &b, &c);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(ReadLineInt(f), 0);  // no number
    char s[16] = "stale";
    ReadLineIntAndString(f, &a, s);
    EXPECT_EQ(a, 7);
    EXPECT_STREQ(s, "");
    char small[4];
    // The array overload takes the capacity 4 from the type, which leaves room for three
    // characters and the terminator.
    ReadLineString(f, small);
    EXPECT_STREQ(small, "LON");  // held to the buffer
    EXPECT_EQ(ReadLineInt(f), 2147483647);
    // The count line says 3 but only X follows, so the skip ends at the end of the file and the
    // later reads find nothing.
    SkipCountedLines(f);  // asks for 3 lines, 1 is there
    std::strcpy(s, "stale");
    ReadLineString(f, s);
    EXPECT_STREQ(s, "");
    const char* keywords[] = {"", "A"};
    // The missing line yields an empty token, which equals the empty keyword at index 0.
    EXPECT_EQ(ReadLineKeyword(f, keywords, 2), 0);  // the empty line at the end
    float array[3] = {1.0f, 1.0f, 1.0f};
    ReadLineFloatArray(f, 3, array);
    EXPECT_EQ(array[0], 0.0f);
    EXPECT_EQ(array[2], 0.0f);
}

TEST_F(DataFilesTest, DecimalDigitsToBits) {
    EXPECT_EQ(DecimalDigitsToBits(101), 5);
    EXPECT_EQ(DecimalDigitsToBits(110), 3);
    EXPECT_EQ(DecimalDigitsToBits(1), 1);
    EXPECT_EQ(DecimalDigitsToBits(0), 0);
    // All four digits are 1, so bits 0 to 3 are set: 1 + 2 + 4 + 8 is 15.
    EXPECT_EQ(DecimalDigitsToBits(1111), 15);
    // The leftmost digit gives bit 0 and the zeros after it add nothing, so 1000 gives 1 and not
    // 8.
    EXPECT_EQ(DecimalDigitsToBits(1000), 1);
}

TEST_F(DataFilesTest, ServiceAtMostEvery200MsAndNotInARace) {
    HostInit();
    PDInitTimers();
    uint32_t start = PDGetMilliseconds();
    HostSleep(300);
    uint32_t now = PDGetMilliseconds();
    // Makes sure the clock really advances with HostSleep, since all the intervals below rest on
    // it.
    ASSERT_GE(now - start, 300u);
    // Sets the start of the interval by hand so that the waits can be counted from a known time:
    // 150 ms is below the limit, and 100 ms more makes at least 250.
    gLast_loading_service = now;
    HostSleep(150);
    ServiceGameWhileLoading();
    EXPECT_EQ(gLast_loading_service, now);  // 150 ms: not yet
    HostSleep(100);
    ServiceGameWhileLoading();
    uint32_t serviced = gLast_loading_service;
    EXPECT_GE(serviced - now, 250u);
    HostSleep(150);
    char line[kText_line_capacity];
    tFile_handle f = Lines("1\n");
    // Some 150 ms after the last service, the reader returns its line without servicing; the
    // further 60 ms bring the next call past 200.
    GetNextTextLine(f, line);
    EXPECT_EQ(gLast_loading_service, serviced);
    HostSleep(60);
    EXPECT_STREQ(GetNextTextLine(f, line), nullptr);
    EXPECT_GT(gLast_loading_service, serviced);

    serviced = gLast_loading_service;
    gRace_in_progress = 1;
    // Well over the 200 ms limit, so only the race can be what holds the service back. The time
    // stamp is left alone too.
    HostSleep(500);
    ServiceGameWhileLoading();
    EXPECT_EQ(gLast_loading_service, serviced);
    gRace_in_progress = 0;
}

// ---- the installation mode from PATHS.TXT

class InstallPathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PDSetDirectorySeparator();
        saved_full_install_ = gFull_install;
        data_path_.Use(folder_.Path("DATA"));
    }
    void TearDown() override {
        gFull_install = saved_full_install_;
        data_path_.Restore();
    }
    // Writes PATHS.TXT, or leaves it absent for a null argument, and returns the resulting mode. A
    // second call in the same test replaces the file of the first.
    int FullWith(const char* contents) {
        if (contents != nullptr) {
            folder_.Write("DATA/PATHS.TXT", contents);
        }
        // A value that ReadInstallPaths does not produce, so a call that left the global untouched
        // would be noticed.
        gFull_install = -1;
        ReadInstallPaths();
        return gFull_install;
    }
    TempFolder folder_{"ruckstorm_paths"};
    DataPathForTest data_path_;
    int saved_full_install_ = 0;
};

TEST_F(InstallPathsTest, NoPathsFileIsAFullInstallation) { EXPECT_EQ(FullWith(nullptr), 1); }

TEST_F(InstallPathsTest, OnlyAThirdLineOfExactlyFullIsFull) {
    struct Row {
        const char* contents;
        int full;
    };
    // The third line may end in LF, in CR LF or with the file itself, but other case or a trailing
    // blank fails. An empty file is not full, although an absent one is, and "Full" on the fourth
    // line is too late.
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
    // If the long lines were split at the buffer's size, their pieces would use up the three lines
    // and "Full" would not be the third.
    std::string text = std::string(1000, 'x') + "\n" + std::string(300, 'y') + "\nFull\n";
    EXPECT_EQ(FullWith(text.c_str()), 1);
}

}  // namespace
