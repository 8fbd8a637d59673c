/*
 * Checks the text-file registry from outside: values are set and read through the HostReg calls,
 * and the bytes left on disk are compared with what a REGEDIT4 file should hold. The fixture gives
 * a test its own folder and points the registry at a path inside it. That choice of file is
 * process-wide state, so it is dropped again at teardown. Some tests go the other way and write a
 * file by hand first, to see how foreign, broken or unreadable content is read and what a later
 * write keeps of it.
 */
#include "host/host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "host/test_folder.h"

namespace {

namespace fs = std::filesystem;

// Single backslashes once the compiler has read the literal. A section header in the file holds
// the key in just this form, unescaped, unlike the values.
const char* const kKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Ruckstorm\\Game";

// Restores an environment variable when it goes out of scope.
class EnvSaver {
  public:
    // Copies the value, because the pointer from getenv may stop being valid at the next setenv.
    // The name is kept as a bare pointer and must outlive the object; the tests pass literals.
    explicit EnvSaver(const char* name) : name_(name) {
        const char* value = getenv(name);
        if (value) old_ = value;
    }
    ~EnvSaver() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    // Empty when the variable was not set at all. That differs from a variable set to an empty
    // string, which the destructor puts back as such.
    std::optional<std::string> old_;
};

// GoogleTest builds a new fixture object for every test, so folder_ is made before SetUp runs and
// goes away with the object after TearDown.
class HostRegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // With an empty folder path, file_ would become "/test.reg" in the root of the file
        // system. A fatal failure here keeps the test body from running.
        ASSERT_FALSE(folder_.path().empty());
        root_ = folder_.path();
        file_ = root_ + "/test.reg";
        HostRegSetFile(file_.c_str());
    }
    // Null drops the explicit file. After that the location comes from the environment again, as
    // FileLocationFromSettings shows.
    void TearDown() override { HostRegSetFile(nullptr); }
    // The length comes from the string and not from a terminator, so zero bytes reach the file,
    // and binary mode keeps \r\n as given. ASSERT_NE leaves just this helper when fopen fails; the
    // calling test goes on.
    void WriteFile(const std::string& bytes) const {
        FILE* f = fopen(file_.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    std::string ReadFile() const { return ReadPath(file_); }
    static std::string ReadPath(const std::string& path) { return ReadWholeFile(path); }
    static std::string GetString(const char* key, const char* name) {
        char out[256];
        if (!HostRegGetString(key, name, out, sizeof(out))) return "<none>";
        return out;
    }
    TempFolder folder_{"host_registry"};
    std::string root_;
    std::string file_;
};

TEST_F(HostRegistryTest, RoundTripWritesRegedit4) {
    EXPECT_EQ(GetString(kKey, "DataPath"), "<none>");  // no file yet
    // Holds both characters that need a backslash in the file: the backslash itself and the double
    // quote.
    ASSERT_EQ(HostRegSetString(kKey, "DataPath", "C:\\Games\\Ruck \"Storm\""), 1);
    ASSERT_EQ(HostRegSetDword(kKey, "Version", 0xabcdu), 1);
    // A null name means the default value of the key, written as @ without quotes.
    ASSERT_EQ(HostRegSetString(kKey, nullptr, "default text"), 1);
    ASSERT_EQ(HostRegSetString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other", "X", ""), 1);

    // Compares the whole file, so order and spacing count too: values stand in the order they were
    // set, with a blank line between sections. A dword is padded to eight lower-case digits,
    // 0xabcd giving 0000abcd. Inside quotes one backslash becomes two, while the section header
    // keeps single ones.
    EXPECT_EQ(ReadFile(),
              "REGEDIT4\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ruckstorm\\Game]\n"
              "\"DataPath\"=\"C:\\\\Games\\\\Ruck \\\"Storm\\\"\"\n"
              "\"Version\"=dword:0000abcd\n"
              "@=\"default text\"\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n"
              "\"X\"=\"\"\n");

    EXPECT_EQ(GetString(kKey, "DataPath"), "C:\\Games\\Ruck \"Storm\"");
    // An empty name reaches the same default value as a null one.
    EXPECT_EQ(GetString(kKey, ""), "default text");
    EXPECT_EQ(GetString(kKey, nullptr), "default text");
    // Set to an empty string, so it is found and empty, not missing.
    EXPECT_EQ(GetString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other", "X"), "");
    uint32_t number = 0;
    ASSERT_EQ(HostRegGetDword(kKey, "Version", &number), 1);
    EXPECT_EQ(number, 0xabcdu);
    // Types do not mix; missing names and keys are not found.
    EXPECT_EQ(HostRegGetDword(kKey, "DataPath", &number), 0);
    EXPECT_EQ(GetString(kKey, "Version"), "<none>");
    EXPECT_EQ(GetString(kKey, "Missing"), "<none>");
    // The parent of kKey has no section of its own, and a value of the key below does not show
    // through it.
    EXPECT_EQ(GetString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Ruckstorm", "DataPath"), "<none>");

    // Changing a value rewrites its line only.
    ASSERT_EQ(HostRegSetDword(kKey, "version", 0xffffffffu), 1);
    ASSERT_EQ(HostRegGetDword(kKey, "VERSION", &number), 1);
    EXPECT_EQ(number, 0xffffffffu);
    // The line takes the spelling of the latest call, "version" for "Version", but keeps its
    // place: the default value still follows directly after it.
    EXPECT_NE(ReadFile().find("\"version\"=dword:ffffffff\n@="), std::string::npos);
    EXPECT_EQ(ReadFile().find("0000abcd"), std::string::npos);

    // Written atomically: nothing but the registry in its folder.
    int entries = 0;
    // A temporary file left behind by a write would show up here as a second entry.
    for (const auto& entry : fs::directory_iterator(root_)) {
        (void)entry;
        entries++;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(HostRegistryTest, CaseInsensitiveKeysAndNames) {
    ASSERT_EQ(HostRegSetString(kKey, "DataPath", "one"), 1);
    EXPECT_EQ(GetString("hkey_local_machine\\software\\RUCKSTORM\\game", "DATAPATH"), "one");
    // A backslash at the end of the key makes no difference.
    EXPECT_EQ(GetString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Ruckstorm\\Game\\", "datapath"), "one");
    // Every part is spelled in another case than in the file. The call must find the section that
    // is there and replace its value, not add a section beside it.
    ASSERT_EQ(HostRegSetString("HKEY_LOCAL_MACHINE\\software\\ruckstorm\\GAME", "datapath", "two"), 1);
    EXPECT_EQ(GetString(kKey, "DataPath"), "two");
    const std::string text = ReadFile();
    EXPECT_EQ(text.find("[HKEY_LOCAL_MACHINE\\software"), std::string::npos);  // no second key
    EXPECT_EQ(text.find("one"), std::string::npos);
}

TEST_F(HostRegistryTest, OutputBufferMustHoldTheValue) {
    ASSERT_EQ(HostRegSetString(kKey, "Name", "12345"), 1);
    // "12345" needs six bytes with its terminator, so a size of 5 fails and 6 is just enough.
    char out[6];
    // Filled with a letter, so the terminator that EXPECT_STREQ relies on has to come from the
    // call and not from zeroed memory.
    memset(out, 'x', sizeof(out));
    EXPECT_EQ(HostRegGetString(kKey, "Name", out, 5), 0);  // never cut
    EXPECT_EQ(HostRegGetString(kKey, "Name", out, 6), 1);
    EXPECT_STREQ(out, "12345");
    EXPECT_EQ(HostRegGetString(kKey, "Name", nullptr, 6), 0);
    EXPECT_EQ(HostRegGetDword(kKey, "Name", nullptr), 0);
}

TEST_F(HostRegistryTest, RewriteKeepsEverythingElse) {
    // Uses \r\n throughout and holds a comment and a hex value, things the set calls do not write
    // themselves. The rewrite has to carry them over and give new lines the same ending.
    const std::string before =
        "REGEDIT4\r\n"
        "\r\n"
        "; a comment\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\First]\r\n"
        "\"Keep\"=\"kept\"\r\n"
        "\"Blob\"=hex:01,02,03\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ruckstorm\\Game]\r\n"
        "\"Version\"=dword:00000001\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Last]\r\n"
        "@=\"last\"\r\n";
    WriteFile(before);
    // The new line belongs after the last value of its section and before the blank line, not at
    // the end of the file.
    ASSERT_EQ(HostRegSetString(kKey, "DataPath", "D"), 1);
    // Changes the type as well: the string "kept" becomes dword:00000007 on the same line, ahead
    // of "Blob".
    ASSERT_EQ(HostRegSetDword("HKEY_LOCAL_MACHINE\\SOFTWARE\\First", "Keep", 7), 1);
    EXPECT_EQ(ReadFile(),
              "REGEDIT4\r\n"
              "\r\n"
              "; a comment\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\First]\r\n"
              "\"Keep\"=dword:00000007\r\n"
              "\"Blob\"=hex:01,02,03\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ruckstorm\\Game]\r\n"
              "\"Version\"=dword:00000001\r\n"
              "\"DataPath\"=\"D\"\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Last]\r\n"
              "@=\"last\"\r\n");
    EXPECT_EQ(GetString("HKEY_CURRENT_USER\\Last", nullptr), "last");
    // A hex value is preserved in the file but is not readable as a string.
    EXPECT_EQ(GetString("HKEY_LOCAL_MACHINE\\SOFTWARE\\First", "Blob"), "<none>");
}

TEST_F(HostRegistryTest, EscapesInHandWrittenFile) {
    // Forms a person may type: blanks around the equals sign, an upper-case DWORD, mixed-case
    // digits and an indented line.
    WriteFile(
        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Esc]\n"
        "\"Na\\\"me\" = \"a\\\\b\\\"c\"\n"
        "\"Hex\"=DWORD:DeadBeef\n"
        "  \"Spaced\"=\"  inner  \"  \n");
    // Names are unescaped like values: Na\"me in the file is found as Na"me.
    EXPECT_EQ(GetString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Esc", "Na\"me"), "a\\b\"c");
    // Blanks outside the quotes are dropped, those inside belong to the value.
    EXPECT_EQ(GetString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Esc", "Spaced"), "  inner  ");
    uint32_t number = 0;
    ASSERT_EQ(HostRegGetDword("HKEY_LOCAL_MACHINE\\SOFTWARE\\Esc", "hex", &number), 1);
    EXPECT_EQ(number, 0xdeadbeefu);
}

TEST_F(HostRegistryTest, MalformedFileIsTolerated) {
    // Every line up to "Good" is broken in its own way, apart from the Ok header. Reading has to
    // skip the bad ones and still reach the two good values at the end.
    std::string bad =
        "not a header\n"
        "\"Orphan\"=\"outside any key\"\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bad\n"
        "[]\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ok]\n"
        "\"Unterminated=\"x\"\n"
        "\"Open\"=\"no end\n"
        "\"Trail\"=\"x\" junk\n"
        "\"TooLong\"=dword:123456789\n"
        "\"NotHex\"=dword:12G4\n"
        "\"Empty\"=dword:\n"
        "\"NoEquals\" \"x\"\n"
        "\"Escape\"=\"ends in \\";
    // The explicit length of 4 is needed because the first byte is zero and would end a plain
    // literal. The bytes continue the "Escape" line, so its backslash is followed by a zero byte
    // and the quote is not closed before the line ends.
    bad += std::string("\0\xff\x01\n", 4);
    bad += "\"Good\"=\"fine\"\n\"Num\"=dword:0000002a";  // last line without newline
    WriteFile(bad);
    const char* ok_key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Ok";
    EXPECT_EQ(GetString(ok_key, "Good"), "fine");
    uint32_t number = 0;
    ASSERT_EQ(HostRegGetDword(ok_key, "Num", &number), 1);
    EXPECT_EQ(number, 42u);
    // Neither type may be read from these lines. "TooLong", for instance, has nine digits where a
    // dword has room for eight, and "NotHex" has a G among its digits.
    for (const char* name : {"Unterminated", "Open", "Trail", "TooLong", "NotHex", "Empty", "NoEquals", "Escape"}) {
        EXPECT_EQ(GetString(ok_key, name), "<none>") << name;
        EXPECT_EQ(HostRegGetDword(ok_key, name, &number), 0) << name;
    }
    // A value ahead of the first section belongs to no key, and the empty key is no way to reach
    // it.
    EXPECT_EQ(GetString("", "Orphan"), "<none>");
    // The header without a closing bracket opens no section, so nothing is filed under it.
    EXPECT_EQ(GetString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Bad", "Good"), "<none>");

    // Setting into a malformed file works and keeps its lines.
    ASSERT_EQ(HostRegSetString(ok_key, "Good", "better"), 1);
    EXPECT_EQ(GetString(ok_key, "Good"), "better");
    const std::string after = ReadFile();
    // The file had no valid header, so the write puts one in front: eight characters and two
    // newlines, ten bytes in all.
    EXPECT_EQ(after.compare(0, 10, "REGEDIT4\n\n"), 0);
    EXPECT_NE(after.find("\"TooLong\"=dword:123456789\n"), std::string::npos);
    // The zero byte must survive the rewrite, which it would not if the text were handled as a C
    // string.
    EXPECT_NE(after.find(std::string("\0\xff\x01\n", 4)), std::string::npos);
}

TEST_F(HostRegistryTest, RefusesBadInputAndUnreadableFile) {
    // A line break in a value, name or key would spread one entry over two lines of the file, so
    // these are refused and not escaped.
    EXPECT_EQ(HostRegSetString(kKey, "Name", "two\nlines"), 0);
    EXPECT_EQ(HostRegSetString(kKey, "Na\rme", "x"), 0);
    EXPECT_EQ(HostRegSetString("HKEY\nX", "Name", "x"), 0);
    EXPECT_EQ(HostRegSetString(nullptr, "Name", "x"), 0);
    EXPECT_EQ(HostRegSetString("", "Name", "x"), 0);
    EXPECT_EQ(HostRegSetString(kKey, "Name", nullptr), 0);
    EXPECT_EQ(HostRegSetDword(nullptr, "Name", 1), 0);
    // None of the refused calls may have created the file as a side effect.
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_EQ(GetString(nullptr, "Name"), "<none>");

    // A registry path that is a folder is neither read nor replaced.
    fs::create_directories(file_);
    EXPECT_EQ(HostRegSetString(kKey, "Name", "x"), 0);
    EXPECT_EQ(GetString(kKey, "Name"), "<none>");
    EXPECT_TRUE(fs::is_directory(file_));
}

TEST_F(HostRegistryTest, FileLocationFromSettings) {
    // The savers come before the first setenv and restore on scope exit, also when an ASSERT
    // returns early.
    EnvSaver save_registry("RUCKSTORM_REGISTRY");
    EnvSaver save_config("XDG_CONFIG_HOME");
    EnvSaver save_home("HOME");
    // Undoes the choice made by SetUp; with an explicit file in place the variables below would
    // not be looked at.
    HostRegSetFile(nullptr);

    const std::string named = root_ + "/named.reg";
    setenv("RUCKSTORM_REGISTRY", named.c_str(), 1);
    ASSERT_EQ(HostRegSetDword(kKey, "A", 1), 1);
    EXPECT_NE(ReadPath(named).find("\"A\"=dword:00000001"), std::string::npos);

    unsetenv("RUCKSTORM_REGISTRY");
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    // The folders config and ruckstorm do not exist yet, so the write has to make them. No call to
    // HostRegSetFile is needed for the changed variable to take effect.
    ASSERT_EQ(HostRegSetDword(kKey, "B", 2), 1);
    EXPECT_NE(ReadPath(root_ + "/config/ruckstorm/registry.reg").find("\"B\"=dword:00000002"), std::string::npos);

    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", (root_ + "/home").c_str(), 1);
    ASSERT_EQ(HostRegSetDword(kKey, "C", 3), 1);
    // With both other variables unset, the path is built from HOME with .config added.
    EXPECT_NE(ReadPath(root_ + "/home/.config/ruckstorm/registry.reg").find("\"C\"=dword:00000003"), std::string::npos);
    uint32_t number = 0;
    EXPECT_EQ(HostRegGetDword(kKey, "B", &number), 0);  // that was another file
    ASSERT_EQ(HostRegGetDword(kKey, "C", &number), 1);
    EXPECT_EQ(number, 3u);

    // An explicit file wins over the environment.
    HostRegSetFile(file_.c_str());
    setenv("RUCKSTORM_REGISTRY", named.c_str(), 1);
    // "A" was stored in named.reg, while file_ was not written in this test. A result of 0
    // therefore shows that the variable was passed over.
    EXPECT_EQ(HostRegGetDword(kKey, "A", &number), 0);
}

}  // namespace

namespace {

TEST_F(HostRegistryTest, WritesGoThroughALinkToItsTarget) {
    ASSERT_EQ(HostRegSetString(kKey, "A", "1"), 1);
    std::string target = file_;
    // From here file_ names the link and target the real file, so the two can be checked apart.
    file_ = root_ + "/alias.reg";
    fs::create_symlink(target, file_);
    HostRegSetFile(file_.c_str());
    ASSERT_EQ(HostRegSetString(kKey, "A", "2"), 1);
    // Replacing the path itself with a new file would have turned the link into a plain file and
    // left the old value in the target.
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(ReadPath(target), "REGEDIT4\n\n[" + std::string(kKey) + "]\n\"A\"=\"2\"\n");
    // A link to nothing is not followed into making a file.
    file_ = root_ + "/dangling.reg";
    fs::create_symlink(root_ + "/elsewhere.reg", file_);
    HostRegSetFile(file_.c_str());
    EXPECT_EQ(HostRegSetString(kKey, "A", "3"), 0);
    EXPECT_FALSE(fs::exists(root_ + "/elsewhere.reg"));
}

TEST_F(HostRegistryTest, ReadOnlyFileIsNotRewritten) {
    ASSERT_EQ(HostRegSetString(kKey, "A", "1"), 1);
    std::string before = ReadFile();
    fs::permissions(file_, fs::perms::owner_read);
    // Root can open a file for writing whatever its mode, so the refusal cannot rest on a failed
    // open alone.
    EXPECT_EQ(HostRegSetString(kKey, "A", "2"), 0);  // even to root
    EXPECT_EQ(ReadFile(), before);
    EXPECT_EQ(GetString(kKey, "A"), "1");
}

TEST_F(HostRegistryTest, OtherFormatsAreReadButNotWritten) {
    // The reason is a piece of text that must appear on stderr. The UTF-16 bytes are given with
    // their length of 8, the byte order mark and three letters, because every second byte after
    // the mark is zero.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"regedit5", "Windows Registry Editor Version 5.00\r\n\r\n[" + std::string(kKey) + "]\r\n\"A\"=\"1\"\r\n",
         "REGEDIT5"},
        {"utf16", std::string("\xFF\xFER\0E\0G\0", 8), "UTF-16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.bytes);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(HostRegSetString(kKey, "A", "2"), 0);
        std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        // A refused write must leave the bytes as they were, not convert them.
        EXPECT_EQ(ReadFile(), c.bytes);
    }
    EXPECT_EQ(GetString(kKey, "A"), "<none>");  // the UTF-16 file holds no text this reader knows
}

}  // namespace

namespace {

// A key exists when a section names it or a key below it, whatever its case;
// a missing file is an empty registry, an unreadable one is told apart.
TEST_F(HostRegistryTest, KeyExistsTellsMissingKeysFromAnUnreadableFile) {
    EXPECT_EQ(HostRegKeyExists(kKey), 0) << "no file yet";
    WriteFile(
        "REGEDIT4\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Game Online (BETA)]\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\\Deep\\Below]\r\n"
        "\"Value\"=\"x\"\r\n");
    struct tCase {
        const char* key;
        int exists;
    };
    const tCase cases[] = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Game Online (BETA)", 1},  // a key without values
        {"hkey_local_machine\\software\\VENDOR\\game online (beta)", 1},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Game Online (BETA)\\", 1},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\\Deep", 1},  // only a key below it is named
        {"HKEY_LOCAL_MACHINE\\SOFTWARE", 1},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\\Dee", 0},  // a prefix of a name is not a key
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\\Deep\\Below\\More", 0},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Game Online", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const tCase& c : cases) EXPECT_EQ(HostRegKeyExists(c.key), c.exists) << (c.key ? c.key : "(null)");
    char name[512];
    // The result is the length without the terminator, so a buffer of exactly file_.size() bytes
    // is one short and gives 0.
    ASSERT_EQ(HostRegFileName(name, sizeof name), file_.size());
    EXPECT_EQ(name, file_);
    EXPECT_EQ(HostRegFileName(name, file_.size()), 0u) << "no room for the terminator";

    // A folder or a FIFO where the file should be cannot be read: -1, while
    // the reads still answer 0 as for a missing value.
    fs::remove(file_);
    // The plain file had to be removed first, since a folder cannot be made where a file stands.
    fs::create_directories(file_);
    EXPECT_EQ(HostRegKeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE"), -1);
    EXPECT_EQ(GetString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\\Deep\\Below", "Value"), "<none>");
    fs::remove(file_);
    // Opening a FIFO for reading normally waits for a writer. None comes here, so a reader that
    // simply opened it would hang the test.
    ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);
    EXPECT_EQ(HostRegKeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE"), -1);
}

}  // namespace
