/*
 * Checks how messages are composed, how a fatal error ends the program and what reaches the log,
 * mostly by comparing whole strings. The composing helpers call error_detail::Store directly and
 * so skip the compile-time argument check, which lets missing and surplus arguments be tried at
 * run time. Fatal calls run inside ExitCodeOf, which hands back the exit code so that the test can
 * go on and read the globals and the message box text left behind. That state is shared by the
 * whole process, so those tests use a fixture that resets it.
 */
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/test_folder.h"
#include "kit/datafile.h"
#include "platform/packed_file.h"
#include "platform/platform_test_support.h"

namespace {

// Without the reset a fatal error in one test would leave the shutdown marked as entered, and the
// next one would exit with kExit_shutdown_reentered.
class ErrorsTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetPlatformForTest(); }
    void TearDown() override { EndPlatformTest(); }
};

// Composes into a buffer of exactly size bytes, terminator included, and checks on each call that
// the returned length matches the text. Returning c_str() drops the unused zero bytes after it.
template <typename... Args>
std::string ComposeInto(size_t size, int texts_only, int number, Args... args) {
    // Kept in a variable because View returns pointers into the store, which must outlive the
    // composing call.
    auto store = error_detail::Store(args...);
    std::string buffer(size, '\0');
    size_t length = ComposeErrorMessage(buffer.data(), size, number, texts_only, store.View());
    EXPECT_EQ(length, std::strlen(buffer.c_str()));
    return buffer.c_str();
}

template <typename... Args>
std::string Compose(int number, Args... args) {
    return ComposeInto(kFatal_message_size, 0, number, args...);
}

// The text the fatal message box shows for a message: the message and an
// empty second line.
std::string BoxText(const std::string& message) { return std::string(kFatal_error_caption) + ": " + message + "\n"; }

TEST(ErrorsTable, HoldsEveryNumberWithTheGivenTexts) {
    struct {
        int number;
        const char* text;
    } cases[] = {
        {0, "Unable to support this screen depth setting"},
        {4, "Couldn't calculate the application's pathname"},
        {94, "Sorry, but Ruckstorm has run out of memory (%)"},
        {109, "Can't load  a generated shade table"},
        {130, "Problem with special volume number @"},
        {145, "BONER ERROR: "},
        {159, "BONER ERROR: "},
        {171, "Crush data file '%' is version @. Normal people are using version @."},
        {176, "File % must start with \"%\""},
        {183, "Could not create textures pages \"%\"."},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(ErrorMessageText(c.number), c.text) << c.number;
    }
    // The cases above sample the texts; this loop makes sure no entry of the table is null or
    // empty.
    for (int i = 0; i < kError_message_count; i++) {
        ASSERT_NE(gError_messages[i], nullptr) << i;
        EXPECT_GT(std::strlen(gError_messages[i]), 0u) << i;
    }
    EXPECT_NE(std::string(gError_messages[128]).find("not-a-number"), std::string::npos);
    // Physics numbers lie apart from the table's run: 1000 and 1012 share one text, while 184,
    // just after the last case above, has none.
    EXPECT_STREQ(ErrorMessageText(1000), "Physics Error: %");
    EXPECT_STREQ(ErrorMessageText(1012), "Physics Error: %");
    EXPECT_EQ(ErrorMessageText(184), nullptr);
    EXPECT_EQ(ErrorMessageText(-1), nullptr);
}

TEST(ErrorsCompose, FollowsThePlaceholderRules) {
    EXPECT_EQ(Compose(94, "kMem_misc/123"), "Sorry, but Ruckstorm has run out of memory (kMem_misc/123)");
    EXPECT_EQ(Compose(1003, "Bad body"), "Physics Error: Bad body");
    EXPECT_EQ(Compose(1000, "first line\nsecond"), "Physics Error: first line");
    EXPECT_EQ(Compose(13, "a.flc\rrest"), "Couldn't load FLIC file 'a.flc'");
    // The file name first, then the numbers, whatever their places.
    EXPECT_EQ(Compose(171, "car.dat", 2, 3),
              "Crush data file 'car.dat' is version 2. Normal people are using version 3.");
    EXPECT_EQ(Compose(130, -17), "Problem with special volume number -17");
    EXPECT_EQ(Compose(176, "a.txt", "@VERSION"), "File a.txt must start with \"@VERSION\"");
    // Placeholders inside arguments stay as they are.
    EXPECT_EQ(Compose(161, "50% @home", "ped"), "Core move (50% @home) missing for ped");
    // A message without placeholders ignores what is passed.
    EXPECT_EQ(Compose(3, "ignored", 7), "Couldn't allocate root actor");
    // A null text still uses up its placeholder and is written as "(null)".
    EXPECT_EQ(Compose(107, static_cast<const char*>(nullptr)), "Can't open '(null)'");
    EXPECT_EQ(Compose(500), "Unknown error number 500");
}

TEST(ErrorsCompose, APlaceholderWithoutItsArgumentStaysAsWritten) {
    struct {
        std::string composed;
        const char* expected;
    } cases[] = {
        {Compose(89), "Can't find sky material '%'"},
        {Compose(176, "a.txt"), "File a.txt must start with \"%\""},
        {Compose(171, "car.dat", 2), "Crush data file 'car.dat' is version 2. Normal people are using version @."},
        {Compose(171), "Crush data file '%' is version @. Normal people are using version @."},
        {Compose(1004), "Physics Error: %"},
    };
    // In the third case the single integer goes to the first '@' and the second stays, since
    // integers are handed out from left to right.
    for (const auto& c : cases) {
        EXPECT_EQ(c.composed, c.expected);
    }
}

// Every message's placeholders against the argument types a call passes.
TEST(ErrorsCompose, CallsAreCheckedAgainstTheirMessagesWhenCompiled) {
    static_assert(ErrorArgumentsFit<const char*>(89, false));
    static_assert(!ErrorArgumentsFit<>(89, false));
    static_assert(!ErrorArgumentsFit<int>(89, false));
    static_assert(ErrorArgumentsFit<>(87, false));
    static_assert(!ErrorArgumentsFit<const char*>(87, false));
    // Texts must come before integers in the call, whatever their places in the message, so the
    // same three types in another order are refused below.
    static_assert(ErrorArgumentsFit<const char*, int, int>(171, false));
    static_assert(!ErrorArgumentsFit<int, const char*, int>(171, false));
    static_assert(!ErrorArgumentsFit<const char*, int>(171, false));
    // With texts_only the two '@' of message 171 ask for nothing, so one text is a full set.
    static_assert(ErrorArgumentsFit<const char*>(171, true));
    // A type counts as text when it converts to const char*, which both char* and nullptr_t do.
    static_assert(ErrorArgumentsFit<char*, std::nullptr_t>(176, false));
    static_assert(ErrorArgumentsFit<const char*>(1012, false));
    // An unknown number has a count of -1 and is refused even when no arguments are passed.
    static_assert(!ErrorArgumentsFit<>(184, false));
    EXPECT_EQ(ErrorPlaceholderCount(171, '%'), 1);
    EXPECT_EQ(ErrorPlaceholderCount(171, '@'), 2);
    EXPECT_EQ(ErrorPlaceholderCount(500, '%'), -1);
}

TEST(ErrorsCompose, CutsToTheBuffer) {
    std::string long_text(3000, 'x');
    std::string message = Compose(107, long_text.c_str());
    // The opening "Can't open '" takes 12 characters, so 1011 of the 3000 x's fit and the closing
    // quote is lost.
    EXPECT_EQ(message.size(), static_cast<size_t>(kFatal_message_size - 1));
    EXPECT_EQ(message.substr(0, 11), "Can't open ");
    // Eight bytes hold seven characters and the terminator.
    EXPECT_EQ(ComposeInto(8, 0, 3), "Couldn'");
}

TEST_F(ErrorsTest, FatalErrorShowsTheMessageAndExitsWith700) {
    EXPECT_EQ(ExitCodeOf([] { FatalError(171, "crush.txt", 2, 3); }), kExit_fatal_error);
    EXPECT_EQ(HostLastMessageBoxText(),
              BoxText("Crush data file 'crush.txt' is version 2. Normal people are using version 3."));
    EXPECT_EQ(gExit_code, 700);
    EXPECT_EQ(gFatal_error_pending, 1);
    EXPECT_EQ(gShutdown_entered, 1);
}

// The file read last follows the message on a line of its own: the file
// a reader holds open and reads on, a file read whole and closed since, a
// file tried and missing; with its line when it is read as text.
TEST_F(ErrorsTest, TheFileReadLastFollowsTheMessage) {
    TempFolder folder("errors_file");
    std::string text_path = folder.Write("LIST.TXT", "first\r\nsecond\r\nthird\r\n") + "";
    // Nothing but line feeds, so a line count wrongly kept for a binary file would show in the
    // expected text.
    std::string binary_path = folder.Write("PICTURE.PIX", std::string(10000, '\n'));
    // The reads use backslash paths, while the expected texts below use forward slashes.
    std::string windows_text = folder.path() + "\\LIST.TXT";
    std::string windows_binary = folder.path() + "\\PICTURE.PIX";
    std::string missing = folder.path() + "\\GONE.TXT";
    // Shown as the host opens them.
    std::string linux_text = folder.path() + "/LIST.TXT";
    std::string linux_binary = folder.path() + "/PICTURE.PIX";
    std::string linux_missing = folder.path() + "/GONE.TXT";
    char line[64];
    // What a case leaves open when its fatal error ends it.
    std::vector<tFile_handle> open;
    // Notes the handle and passes it on, so that it can wrap an open call; the loop below closes
    // what was noted.
    auto Keep = [&](tFile_handle file) {
        open.push_back(file);
        return file;
    };
    struct {
        std::function<void()> reads;
        std::string file_line;
    } cases[] = {
        {[&] {
             tFile_handle list = Keep(PackedFile_Open(windows_text.c_str(), "rt"));
             PackedFile_GetS(line, sizeof(line), list);
             PackedFile_GetS(line, sizeof(line), list);
         },
         "File: " + linux_text + ", line 2"},
        {[&] {
             tFile_handle list = Keep(PackedFile_Open(windows_text.c_str(), "rt"));
             PackedFile_GetS(line, sizeof(line), list);
             tFile_handle picture = PackedFile_Open(windows_binary.c_str(), "rb");
             char bytes[4096];
             PackedFile_Read(bytes, 1, sizeof(bytes), picture);
             // Closing the picture does not bring the list back: the picture was still the last
             // file read.
             PackedFile_Close(picture);
         },
         "File: " + linux_binary},
        {[&] {
             tFile_handle list = Keep(PackedFile_Open(windows_text.c_str(), "rt"));
             PackedFile_GetS(line, sizeof(line), list);
             tFile_handle picture = PackedFile_Open(windows_binary.c_str(), "rb");
             PackedFile_Close(picture);
             // Reading the list again makes it the last file. Four bytes cannot hold all of
             // "second", yet the line reported is already 2.
             PackedFile_GetS(line, 4, list);
         },
         "File: " + linux_text + ", line 2"},
        {[&] {
             Keep(PackedFile_Open(windows_text.c_str(), "rt"));
             // A failed open counts as the last file too, though nothing was read from it.
             Keep(PackedFile_Open(missing.c_str(), "rt"));
         },
         "File: " + linux_missing},
        {[&] {
             // A palette file that is not one: the kit loads it as nothing.
             EXPECT_EQ(BrPixelmapLoad(windows_binary.c_str()), nullptr);
             // The list is read after the failed load, so it takes the "File:" line and the
             // palette file gets a line of its own below.
             tFile_handle list = Keep(PackedFile_Open(windows_text.c_str(), "rt"));
             PackedFile_GetS(line, sizeof(line), list);
         },
         "File: " + linux_text + ", line 1\nNot read whole: " + linux_binary},
        {[&] {
             // The game's spelling differs from the file's: the file's is shown.
             tFile_handle list = Keep(PackedFile_Open((folder.path() + "\\list.txt").c_str(), "rt"));
             PackedFile_GetS(line, sizeof(line), list);
         },
         "File: " + linux_text + ", line 1"},
        {[&] { Keep(PackedFile_Open(folder.path().c_str(), "rt")); }, "File: " + folder.path()},
        {[] {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file_line);
        EXPECT_EQ(ExitCodeOf([&] {
                      c.reads();
                      FatalError(62);
                  }),
                  kExit_fatal_error);
        // BoxText ends with a line feed, so the file line starts on the second line. The last case
        // reads nothing and expects none, although earlier cases did read files.
        EXPECT_EQ(HostLastMessageBoxText(), BoxText("Error within funkotronic file") + c.file_line);
        // Needed before the next case, whose fatal error would otherwise count as a second entry
        // into the shutdown.
        ResetPlatformForTest();
        for (tFile_handle file : open) {
            PackedFile_Close(file);
        }
        // Emptied so that the next case does not close the same handles again.
        open.clear();
    }
}

TEST_F(ErrorsTest, PhysicsErrorsUseTheirOwnText) {
    EXPECT_EQ(ExitCodeOf([] { FatalError(1007, "joint loop\nmore"); }), kExit_fatal_error);
    EXPECT_EQ(HostLastMessageBoxText(), BoxText("Physics Error: joint loop"));
}

TEST_F(ErrorsTest, FatalErrorBeforeTheWindowStillShowsItsBox) {
    // The test means something only while no window exists.
    ASSERT_EQ(gMain_window, 0);
    EXPECT_EQ(ExitCodeOf([] { FatalError(8); }), kExit_fatal_error);
    EXPECT_EQ(HostLastMessageBoxText(), BoxText("Couldn't open General Settings file"));
}

TEST_F(ErrorsTest, ASecondEntryIntoTheShutdownExitsWith702) {
    EXPECT_EQ(ExitCodeOf([] { FatalError(8); }), kExit_fatal_error);
    // No reset stands between these calls on purpose: the first leaves the shutdown entered, so a
    // further fatal error and a direct shutdown call both get the other code.
    EXPECT_EQ(ExitCodeOf([] { FatalError(9); }), kExit_shutdown_reentered);
    EXPECT_EQ(ExitCodeOf([] { PDShutdownSystem(); }), kExit_shutdown_reentered);
}

TEST_F(ErrorsTest, TheFatalTextIsCutTo511Characters) {
    std::string text(2000, 'y');
    // Called directly, because composing would already cut the text to 1023 characters and add its
    // own words.
    EXPECT_EQ(ExitCodeOf([&] { PDShowFatalErrorAndExit(text.c_str()); }), kExit_fatal_error);
    EXPECT_EQ(std::strlen(gFatal_error_text), 511u);
    EXPECT_EQ(ExitCodeOf([] {
                  // Resets inside the same test, so that the null text is handled by a first entry
                  // and not by a second one.
                  PDResetForTests();
                  PDShowFatalErrorAndExit(nullptr);
              }),
              kExit_fatal_error);
    EXPECT_STREQ(gFatal_error_text, "NULL str1\n");
}

TEST_F(ErrorsTest, NonFatalErrorReturnsAndKeepsNumbersAsWritten) {
    // Message 130 has one '@', yet the call compiles without an integer because non-fatal messages
    // take texts only.
    NonFatalError(130);
    NonFatalError(13, "x.flc");
    EXPECT_EQ(gShutdown_entered, 0);
    EXPECT_EQ(gFatal_error_pending, 0);
    // NonFatalError returns nothing to compare, so the kept '@' is checked by composing with the
    // same buffer size and texts_only set.
    EXPECT_EQ(ComposeInto(kNon_fatal_message_size, 1, 171, "f"),
              "Crush data file 'f' is version @. Normal people are using version @.");
}

TEST_F(ErrorsTest, TimedTextScreenAnswersZero) { EXPECT_EQ(ShowTimedTextScreen(12), 0); }

TEST(ErrorsLog, WritesToTheNamedFileOnly) {
    char path[] = "/tmp/ruckstorm_log_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Only the unique name is needed; the log opens the file by itself.
    close(fd);
    // An earlier log call may already have looked up the variable; closing first makes the next
    // line see the new value.
    CloseDiagnostics();
    setenv("RUCKSTORM_LOG", path, 1);
    DebugPrintf("line %d", 1);
    br_vector3 v = {{1.0f, 2.5f, -3.0f}};
    DebugPrintVector(&v);
    // Opens nothing itself, so it relies on the lines above having opened the log.
    DebugWriteSignalSafe("*** SIGNAL TEXT");
    CloseDiagnostics();
    unsetenv("RUCKSTORM_LOG");
    // The log was closed and the variable removed, so the lookup finds no name and this line is
    // dropped.
    DebugPrintf("not written");
    // Forgets that empty lookup, so later tests can name a log again.
    CloseDiagnostics();
    FILE* file = std::fopen(path, "r");
    ASSERT_NE(file, nullptr);
    char text[256] = {};
    size_t length = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    std::remove(path);
    // Each number is padded to eight characters, so 1.000 gets three leading spaces. The line
    // feeds are added by the log, not by the callers.
    EXPECT_EQ(std::string(text, length), "line 1\n(   1.000,    2.500,   -3.000)\n*** SIGNAL TEXT\n");
}

}  // namespace
