/*
 * Checks the INI functions on real files in a temporary folder: lookups and number parsing first,
 * then edits compared byte for byte, then refusals and unusual files. The fixture writes the file
 * under one spelling and the tests mostly open it through a Windows path in another, so path
 * resolving is exercised as well. Refusal tests look at both the return value and the file, which
 * has to stay as it was.
 */
#include "host/host.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "host/test_folder.h"

namespace {

namespace fs = std::filesystem;

// Holds the awkward cases in one text: spaces around names and values, an empty value, a commented
// key, a line without '=', a value with '=' in it, and a second section whose name differs only in
// case.
const char* const kSample =
    "; settings\r\n"
    "[Network]\r\n"
    "IPXSocket = 4567 \r\n"
    "  Name=  Some Value  \r\n"
    "Empty=\r\n"
    "Num=12abc\r\n"
    "Neg=-5\r\n"
    "Text=abc\r\n"
    "Big=99999999999\r\n"
    ";Hidden=1\r\n"
    "NoEquals\r\n"
    "\r\n"
    "[ Other ]\r\n"
    "key=other\r\n"
    "Eq=a=b\r\n"
    "[network]\r\n"
    "IPXSocket=second section\r\n"
    "Only=second\r\n";

class HostIniTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        root_ = folder_.path();
        fs::create_directories(root_ + "/Game");
        // Backslashes and other letter case than the folder "Game" and the file NETWORK.INI on
        // disk, so a lookup works only if the path is resolved without regard to case.
        windows_ = root_ + "\\GAME\\network.ini";
    }
    void Write(const std::string& bytes) const { folder_.Write("Game/NETWORK.INI", bytes); }
    std::string Read() const {
        std::string bytes = ReadWholeFile(root_ + "/Game/NETWORK.INI");
        // A file made by HostIniSetString has the spelling of windows_, so that name is tried when
        // the upper-case one is missing.
        return bytes != "<missing>" ? bytes : ReadWholeFile(root_ + "/Game/network.ini");
    }
    // The fallback "<default>" tells a missing key from one with an empty value. Each call also
    // checks that the returned length matches the string.
    std::string Get(const char* section, const char* key, const char* fallback = "<default>") const {
        char out[128];
        size_t length = HostIniGetString(windows_.c_str(), section, key, fallback, out, sizeof(out));
        EXPECT_EQ(length, strlen(out));
        return out;
    }
    TempFolder folder_{"host_ini"};
    std::string root_;
    std::string windows_;
};

std::string WithoutCr(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '\r') out += c;
    }
    return out;
}

TEST_F(HostIniTest, GetStringTable) {
    struct Case {
        const char* section;
        const char* key;
        const char* want;
    };
    const Case cases[] = {
        {"Network", "IPXSocket", "4567"},
        {"NETWORK", "ipxsocket", "4567"},  // first section of the name
        {"Network", "Name", "Some Value"},
        {"Network", "Empty", ""},
        {"Network", "Num", "12abc"},
        {"Network", "Hidden", "<default>"},  // commented out
        {";Hidden", "1", "<default>"},
        {"Network", "NoEquals", "<default>"},
        {"Network", "key", "<default>"},
        {"Network", "Only", "<default>"},  // only in the second [network]
        {"Other", "KEY", "other"},
        {" other ", "key", "other"},
        {"Other", "Eq", "a=b"},
        {"Missing", "IPXSocket", "<default>"},
    };
    // CRLF line ends, then the same with LF ones.
    for (const std::string& text : {std::string(kSample), WithoutCr(kSample)}) {
        // Replaces the file of the round before, so the same table runs on both kinds of line
        // ending.
        Write(text);
        for (const Case& c : cases) EXPECT_EQ(Get(c.section, c.key), c.want) << c.section << "/" << c.key;
    }
    // A null section or key gives the default, and a null default gives an empty string.
    EXPECT_EQ(Get(nullptr, "IPXSocket"), "<default>");
    EXPECT_EQ(Get("Network", nullptr), "<default>");
    EXPECT_EQ(Get("Network", "Missing", nullptr), "");
}

TEST_F(HostIniTest, MissingFileGivesDefaults) {
    // Nothing was written in this test, so the file does not exist.
    EXPECT_EQ(Get("Network", "IPXSocket", ""), "");
    EXPECT_EQ(Get("Network", "IPXSocket", "dflt"), "dflt");
    EXPECT_EQ(HostIniGetInt(windows_.c_str(), "Network", "IPXSocket", 77), 77);
    char out[8];
    // The result 1 is the length of "d": a missing folder gives the default, just as a missing
    // file does.
    EXPECT_EQ(HostIniGetString((root_ + "\\nofolder\\x.ini").c_str(), "S", "K", "d", out, sizeof(out)), 1u);
    EXPECT_STREQ(out, "d");
    EXPECT_EQ(HostIniGetString(nullptr, "S", "K", "d", out, sizeof(out)), 1u);
    // The ini path being a folder.
    EXPECT_EQ(HostIniGetString((root_ + "\\game").c_str(), "S", "K", "d", out, sizeof(out)), 1u);
}

TEST_F(HostIniTest, ValueIsCutToTheBuffer) {
    Write(kSample);
    char out[8];
    // Filled with 'x' so that the check of out[4] can tell whether anything was written past the 4
    // bytes allowed.
    memset(out, 'x', sizeof(out));
    EXPECT_EQ(HostIniGetString(windows_.c_str(), "Network", "Name", "", out, 4), 3u);
    EXPECT_STREQ(out, "Som");
    EXPECT_EQ(out[4], 'x');
    // Room for the terminator alone: the result is empty with length 0.
    EXPECT_EQ(HostIniGetString(windows_.c_str(), "Network", "Name", "", out, 1), 0u);
    EXPECT_STREQ(out, "");
    // The default is cut in the same way as a value from the file.
    EXPECT_EQ(HostIniGetString(windows_.c_str(), "Network", "Missing", "long default", out, 5), 4u);
    EXPECT_STREQ(out, "long");
    // With size 0 or a null buffer there is nowhere to put even the terminator, so only 0 is
    // returned.
    EXPECT_EQ(HostIniGetString(windows_.c_str(), "Network", "Name", "", out, 0), 0u);
    EXPECT_EQ(HostIniGetString(windows_.c_str(), "Network", "Name", "", nullptr, 8), 0u);
}

TEST_F(HostIniTest, GetIntTable) {
    Write(kSample);
    struct Case {
        const char* key;
        int want;
    };
    // The default passed is -99, so the 0 for "Text" and "Empty" comes from parsing and only
    // "Missing" shows the default. "Big" is too large for an int and stops at INT_MAX.
    const Case cases[] = {
        {"IPXSocket", 4567}, {"Num", 12}, {"Neg", -5}, {"Text", 0}, {"Empty", 0}, {"Big", INT_MAX}, {"Missing", -99},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HostIniGetInt(windows_.c_str(), "network", c.key, -99), c.want) << c.key;
    }
}

TEST_F(HostIniTest, SetStringEditsInPlace) {
    Write(kSample);
    // The calls build on one another, each editing the file the last one left, and the text is
    // compared once at the end.
    ASSERT_EQ(HostIniSetString(windows_.c_str(), "network", "ipxsocket", "1234"), 1);
    ASSERT_EQ(HostIniSetString(windows_.c_str(), "Other", "Added", "new"), 1);
    ASSERT_EQ(HostIniSetString(windows_.c_str(), "Fresh", "K", "v"), 1);
    ASSERT_EQ(HostIniSetString(windows_.c_str(), "Network", "Neg", nullptr), 1);    // removes the key
    ASSERT_EQ(HostIniSetString(windows_.c_str(), "network", nullptr, nullptr), 1);  // removes [Network]
    // The comment above [Network] stays, since a section starts at its header; the blank line at
    // its end goes with it. [Fresh] is set apart by a blank line of its own.
    EXPECT_EQ(Read(),
              "; settings\r\n"
              "[ Other ]\r\n"
              "key=other\r\n"
              "Eq=a=b\r\n"
              "Added=new\r\n"
              "[network]\r\n"
              "IPXSocket=second section\r\n"
              "Only=second\r\n"
              "\r\n"
              "[Fresh]\r\n"
              "K=v\r\n");
    // With the first section gone, the lookup reaches the second one of that name.
    EXPECT_EQ(Get("network", "IPXSocket"), "second section");
    EXPECT_EQ(Get("Fresh", "k"), "v");
}

TEST_F(HostIniTest, SetStringOnNewAndLfFiles) {
    ASSERT_EQ(HostIniSetString(windows_.c_str(), "Network", "IPXSocket", "4567"), 1);
    // A new file gets CRLF endings.
    EXPECT_EQ(Read(), "[Network]\r\nIPXSocket=4567\r\n");
    EXPECT_TRUE(fs::exists(root_ + "/Game/network.ini"));  // the spelling given
    ASSERT_EQ(HostIniSetString(windows_.c_str(), "Network", "IPXSocket", "  spaced  "), 1);
    // The spaces are written but trimmed when read, so they do not survive a round trip.
    EXPECT_EQ(Get("Network", "IPXSocket"), "spaced");
    // The key is there but has no digits, so the result is 0 and not the default 5.
    EXPECT_EQ(HostIniGetInt(windows_.c_str(), "Network", "IPXSocket", 5), 0);

    // Removed first, so that two spellings of the name do not stand side by side in the folder.
    fs::remove(root_ + "/Game/network.ini");
    Write("[A]\nx=1\n\n[B]\ny=2\n");
    ASSERT_EQ(chmod((root_ + "/Game/NETWORK.INI").c_str(), 0640), 0);
    ASSERT_EQ(HostIniSetString(windows_.c_str(), "a", "z", "3"), 1);
    // The new key goes before the blank line that ends [A], and the LF endings are kept.
    EXPECT_EQ(Read(), "[A]\nx=1\nz=3\n\n[B]\ny=2\n");
    struct stat st;
    ASSERT_EQ(stat((root_ + "/Game/NETWORK.INI").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file's permissions kept
}

TEST_F(HostIniTest, SetStringRefusals) {
    Write("[A]\r\nx=1\r\n");
    // Written as it is, this value would start a section [B] in the file.
    EXPECT_EQ(HostIniSetString(windows_.c_str(), "A", "x", "1\r\n[B]"), 0);
    EXPECT_EQ(HostIniSetString(windows_.c_str(), "A]", "x", "1"), 0);
    EXPECT_EQ(HostIniSetString(windows_.c_str(), "A\n", "x", "1"), 0);
    EXPECT_EQ(HostIniSetString(windows_.c_str(), "A", "x=y", "1"), 0);
    EXPECT_EQ(HostIniSetString(windows_.c_str(), "A", " ", "1"), 0);
    EXPECT_EQ(HostIniSetString(windows_.c_str(), nullptr, "x", "1"), 0);
    EXPECT_EQ(HostIniSetString(nullptr, "A", "x", "1"), 0);
    // The missing folder is not made for the file.
    EXPECT_EQ(HostIniSetString((root_ + "\\nofolder\\x.ini").c_str(), "A", "x", "1"), 0);
    EXPECT_EQ(HostIniSetString((root_ + "\\game").c_str(), "A", "x", "1"), 0);
    EXPECT_EQ(Read(), "[A]\r\nx=1\r\n");

    // Takes away every write permission bit, which is what HostIniSetString looks at.
    ASSERT_EQ(chmod((root_ + "/Game/NETWORK.INI").c_str(), 0444), 0);
    EXPECT_EQ(HostIniSetString(windows_.c_str(), "A", "x", "2"), 0);  // read-only, even to root
    EXPECT_EQ(Read(), "[A]\r\nx=1\r\n");
}

TEST_F(HostIniTest, MalformedFileIsTolerated) {
    // A header without ']', a line with an empty key name, a section with an empty name and a lone
    // ']'.
    std::string bad = "[Unclosed\r\nk=1\r\n=novalue\r\n[\r\n]\r\n";
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end.
    bad += std::string("\0\xff=\x01\r\n", 6);
    // The last line has no line ending and must still be read.
    bad += "[Good]\r\nk=2";
    Write(bad);
    EXPECT_EQ(Get("Unclosed", "k"), "1");
    EXPECT_EQ(Get("Good", "k"), "2");
    // The line "=novalue" has an empty key name but stands under [Unclosed], so it is not found
    // here.
    EXPECT_EQ(Get("Good", ""), "<default>");
    ASSERT_EQ(HostIniSetString(windows_.c_str(), "Good", "k", "3"), 1);
    EXPECT_EQ(Get("Good", "k"), "3");
    // Rewriting the file kept the malformed header and the key below it.
    EXPECT_EQ(Get("Unclosed", "k"), "1");
}

}  // namespace

namespace {

TEST_F(HostIniTest, KeysThatWouldReadBackAsSomethingElseAreRefused) {
    Write("[A]\r\nx=1\r\n");
    // " ;x" is refused as well, because names are trimmed before their first character is looked
    // at.
    for (const char* key : {";x", " ;x", "[B", "x]", "[B]"}) {
        EXPECT_EQ(HostIniSetString(windows_.c_str(), "A", key, "1"), 0) << key;
    }
    EXPECT_EQ(Read(), "[A]\r\nx=1\r\n");
    EXPECT_EQ(HostIniSetString(windows_.c_str(), "A", "y;z", "2"), 1);  // inside a key it is plain text
    EXPECT_EQ(Get("A", "y;z"), "2");
}

TEST_F(HostIniTest, WritesGoThroughALinkToItsTarget) {
    Write("[A]\r\nx=1\r\n");
    fs::create_symlink(root_ + "/Game/NETWORK.INI", root_ + "/Game/ALIAS.INI");
    EXPECT_EQ(HostIniSetString((root_ + "\\game\\alias.ini").c_str(), "A", "x", "2"), 1);
    // The new text went to the target; the link was not replaced by a plain file.
    EXPECT_TRUE(fs::is_symlink(root_ + "/Game/ALIAS.INI"));
    EXPECT_EQ(Read(), "[A]\r\nx=2\r\n");
    // A link to nothing is not followed into making a file.
    fs::create_symlink(root_ + "/elsewhere.ini", root_ + "/Game/DANGLING.INI");
    // The target does not exist, so the write is refused and nothing appears at the place the link
    // names.
    EXPECT_EQ(HostIniSetString((root_ + "\\game\\dangling.ini").c_str(), "A", "x", "3"), 0);
    EXPECT_FALSE(fs::exists(root_ + "/elsewhere.ini"));
}

TEST_F(HostIniTest, Utf16FilesAreNotWritten) {
    // A byte order mark and "[A]" with a line end in little-endian UTF-16: 12 bytes, with the
    // length given because every second one after the mark is zero.
    const std::string utf16("\xFF\xFE[\0A\0]\0\r\0\n\0", 12);
    Write(utf16);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(HostIniSetString(windows_.c_str(), "A", "x", "1"), 0);
    std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("UTF-16"), std::string::npos) << message;
    // Compared byte for byte: the refusal left the file alone.
    EXPECT_EQ(Read(), utf16);
}

TEST_F(HostIniTest, SpecialFilesAreNeitherReadNorWritten) {
    std::string fifo = root_ + "/Game/NETWORK.INI";
    // Opening a pipe for reading normally waits for a writer, and there is none, so a call that
    // tried to read it could hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Get("A", "x"), "<default>");
    EXPECT_EQ(HostIniSetString(windows_.c_str(), "A", "x", "1"), 0);
}

}  // namespace
