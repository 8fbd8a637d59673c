/*
 * Exercises the path, text and formatting helpers on small buffers whose results can be compared
 * whole. The helpers work on shared global state, so the fixture sets the separator before a test
 * and clears the exit hook and the game text slot after it. Fatal errors are observed by
 * installing a hook that throws, which turns the exit into an exception. Size limits are tried on
 * both sides: the longest text that fits and one that does not.
 */
#include "platform/utility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/host.h"
#include "platform/win32_main.h"

namespace {

// The cases share process-wide globals, so set-up and tear-down keep one from affecting the next.
class UtilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PDResetForTests();
        std::strcpy(gDir_separator, "\\");
    }
    void TearDown() override {
        HostSetExitHook(nullptr);
        // Tests point this slot at local arrays, which are gone once the test body returns.
        gGame_texts[294] = nullptr;
    }
};

TEST_F(UtilityTest, JoinPathAddsTheSeparatorOnlyForAName) {
    char dest[kPath_capacity];
    EXPECT_EQ(JoinPath(dest, "DATA", ""), 0);
    EXPECT_STREQ(dest, "DATA");
    JoinPath(dest, "DATA", nullptr);
    EXPECT_STREQ(dest, "DATA");
    JoinPath(dest, "DATA", "CARS");
    EXPECT_STREQ(dest, "DATA\\CARS");
    JoinPath(dest, dest, "EAGLE.TXT");  // dest may be the folder
    EXPECT_STREQ(dest, "DATA\\CARS\\EAGLE.TXT");
    // Here the name lies in the buffer being written, so it has to be copied before the folder
    // lands on it.
    char self[kPath_capacity] = "X";
    JoinPath(self, "DATA", self);  // or the name
    EXPECT_STREQ(self, "DATA\\X");
}

TEST_F(UtilityTest, JoinPathTooLongIsAClearFatalError) {
    std::string folder(200, 'f');
    std::string name(54, 'n');
    char dest[kPath_capacity];
    // 200 + 1 + 54 characters and the terminator fill the 256 bytes exactly.
    JoinPath(dest, folder.c_str(), name.c_str());  // 255 characters: fits
    EXPECT_EQ(std::strlen(dest), 255u);
    std::string longer(55, 'n');
    // Installed only now, as the call above is expected to succeed.
    HostSetExitHook(HostThrowingExitHook);
    EXPECT_THROW(JoinPath(dest, folder.c_str(), longer.c_str()), tHost_exit_record);
    // The message shows the folder alone, not the joined path.
    EXPECT_NE(std::string(HostLastMessageBoxText()).find("Can't open 'fff"), std::string::npos);
}

TEST_F(UtilityTest, CompareNoCase) {
    struct tCase {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {{"Cars", "CARS", 0}, {"a", "b", -1}, {"B", "a", 1}, {"abc", "ABCD", -1}, {"", "", 0}, {"x_", "X_", 0}};
    for (const tCase& c : cases) {
        int result = CompareNoCase(c.a, c.b);
        // Only the sign is compared, because the function returns the difference of the two bytes.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST_F(UtilityTest, CaseConversions) {
    // The digit, the space and the underscore must come through unchanged.
    char s[] = "MiXed 1_z";
    char up[sizeof(s)];
    CopyUpperCase(up, s);
    EXPECT_STREQ(up, "MIXED 1_Z");
    LowerCaseInPlace(s);
    EXPECT_STREQ(s, "mixed 1_z");
    UpperCaseInPlace(s);
    EXPECT_STREQ(s, "MIXED 1_Z");
}

TEST_F(UtilityTest, CutAtLineEndAndFindNamedRecord) {
    char a[] = "one\r\ntwo";
    CutAtLineEnd(a);
    EXPECT_STREQ(a, "one");
    // The CR comes before the LF, so both cuts take effect: first "x\ry", then "x".
    char b[] = "x\ry\nz";
    CutAtLineEnd(b);
    EXPECT_STREQ(b, "x");

    // Built from the tail, as each record needs the address of the next.
    tNamed_record third = {nullptr, "Third"};
    tNamed_record second = {&third, "second"};
    tNamed_record first = {&second, "First"};
    EXPECT_EQ(FindNamedRecord("SECOND", &first), &second);
    EXPECT_EQ(FindNamedRecord("third", &first), &third);
    EXPECT_EQ(FindNamedRecord("fourth", &first), nullptr);
}

TEST_F(UtilityTest, FileExistsForFilesAndFolders) {
    // mkdtemp overwrites the X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/rs_util_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // lookups.
    std::ofstream(dir + "/File.txt") << "x";
    // The file was created as File.txt, so the lookup has to ignore case.
    EXPECT_TRUE(FileExists((dir + "/FILE.TXT").c_str()));
    EXPECT_TRUE(FileExists(dir.c_str()));
    EXPECT_FALSE(FileExists((dir + "/none").c_str()));
    std::filesystem::remove_all(dir);
}

TEST_F(UtilityTest, SubstituteStringArgsInOrderAndCutAtLineEnds) {
    char text[kText_capacity] = "You bought % for %.";
    // Arrays rather than literals, because the substitution writes a terminator into its
    // arguments.
    char what[] = "armour\nsecond line";
    char price[] = "500";
    SubstituteStringArgs(text, what, price);
    EXPECT_STREQ(text, "You bought armour for 500.");
    EXPECT_STREQ(what, "armour");  // the argument itself is cut

    char percent[kText_capacity] = "% and %";
    // The '%' inside the insert must not count as a placeholder.
    char insert[] = "100%";
    SubstituteStringArgs(percent, insert);  // too few strings: the rest stay
    EXPECT_STREQ(percent, "100% and %");
}

TEST_F(UtilityTest, SubstituteKeysSearchOnAfterTheInsertion) {
    char text[kText_capacity] = "@1 of @2";
    SubstituteNumber(text, '1', 5);
    EXPECT_STREQ(text, "5 of @2");
    char again[kText_capacity] = "@1@1 @x";
    // The insert holds its own key, so a search restarting at the insertion would not end.
    SubstituteString(again, '1', "@1");
    EXPECT_STREQ(again, "@1@1 @x");
    SubstituteChar(again, 'x', 0);
    EXPECT_STREQ(again, "@1@1 ");
    // A later call does see placeholders left by an earlier insertion, and replaces both.
    SubstituteChar(again, '1', 'Q');
    EXPECT_STREQ(again, "QQ ");
    char negative[kText_capacity] = "[@n]";
    SubstituteNumber(negative, 'n', -42);
    EXPECT_STREQ(negative, "[-42]");
    // The character after this '@' is the terminator, which matches no key.
    char at_end[kText_capacity] = "end@";
    SubstituteNumber(at_end, '1', 3);
    EXPECT_STREQ(at_end, "end@");
}

TEST_F(UtilityTest, SubstitutionPastTheBufferIsFatal) {
    char text[kText_capacity];
    std::string filler(250, 'x');
    std::snprintf(text, sizeof(text), "%s@1", filler.c_str());
    // 252 - 2 + 5 = 255 characters, the most the buffer holds.
    SubstituteNumber(text, '1', 12345);  // 255 characters: fits
    EXPECT_EQ(std::strlen(text), 255u);
    std::snprintf(text, sizeof(text), "%s@1", filler.c_str());
    HostSetExitHook(HostThrowingExitHook);
    // One digit more makes 256 characters, which leaves no room for the terminator.
    EXPECT_THROW(SubstituteNumber(text, '1', 123456), tHost_exit_record);
    // The doubled percent sign prints one '%', so the text is 251 long and the 7-character
    // argument takes it to 257.
    std::snprintf(text, sizeof(text), "%s%%", filler.c_str());
    char arg[] = "1234567";
    EXPECT_THROW(SubstituteStringArgs(text, arg), tHost_exit_record);
}

TEST_F(UtilityTest, FormatRaceTime) {
    struct tCase {
        int ms;
        int force_minutes;
        int tenths;
        const char* expected;
    } cases[] = {
        {59499, 0, 0, "59"},  {59499, 0, 1, "59.5"},  {59500, 0, 0, "1:00"}, {59500, 0, 1, "1:00"},
        {1499, 1, 0, "0:01"}, {125000, 0, 0, "2:05"}, {0, 0, 1, "0.0"},      {3600000, 0, 0, "60:00"},
    };
    for (const tCase& c : cases) {
        char dest[16];
        FormatRaceTime(dest, c.ms, 0, c.force_minutes, c.tenths);
        EXPECT_STREQ(dest, c.expected) << c.ms;
    }
}

TEST_F(UtilityTest, FormatWithThousandsUsesTheLanguageSeparator) {
    char comma[] = ",";
    gGame_texts[294] = comma;
    EXPECT_STREQ(FormatWithThousands(1234567), "1,234,567");
    EXPECT_STREQ(FormatWithThousands(999), "999");
    EXPECT_STREQ(FormatWithThousands(1000), "1,000");
    EXPECT_STREQ(FormatWithThousands(-1234), "-1,234");
    // Three digits after a minus sign must not get a separator in front.
    EXPECT_STREQ(FormatWithThousands(-123), "-123");
    // The longest int, written as a subtraction because 2147483648 does not fit in an int.
    EXPECT_STREQ(FormatWithThousands(-2147483647 - 1), "-2,147,483,648");
    char space[] = " ";
    gGame_texts[294] = space;
    EXPECT_STREQ(FormatWithThousands(123456), "123 456");
    // Without a separator text the digits run together.
    gGame_texts[294] = nullptr;
    EXPECT_STREQ(FormatWithThousands(123456), "123456");
}

TEST_F(UtilityTest, GameTextsByNumber) {
    char text[] = "Wasted!";
    gGame_texts[294] = text;
    EXPECT_STREQ(GetGameText(294), "Wasted!");
    EXPECT_STREQ(GetGameText(-1), "");
    EXPECT_STREQ(GetGameText(kGame_text_count), "");
    char dest[kText_capacity];
    // Seven characters plus the terminator.
    EXPECT_EQ(CopyGameText(294, dest), 8);
    EXPECT_STREQ(dest, "Wasted!");
}

}  // namespace
