// The credits list: its reader (spacing by font heights, counts, bad
// input) and the scroll: 30 pixels a second, round again after the list's
// height and 480 pixels.
#include <fstream>
#include <string>

#include "frontend/frontend_test_support.h"
#include "frontend/menu_hooks.h"
#include "platform/platform_test_support.h"

namespace {

class CreditsTest : public FrontendTest {
  protected:
    void SetUp() override {
        FrontendTest::SetUp();
        FRONTEND_Setup(kFrontend_main_menus);
        LoadAllPolyFonts();
        saved_heights_[0] = gPoly_fonts[3].line_height;
        saved_heights_[1] = gPoly_fonts[5].line_height;
        gPoly_fonts[3].line_height = 20;
        gPoly_fonts[5].line_height = 12;
        path_ = gData_folder->path() + "/DATA/INTRFACE/creditslist.txt";
        std::ifstream in(path_, std::ios::binary);
        original_.assign(std::istreambuf_iterator<char>(in), {});
    }
    void TearDown() override {
        gPoly_fonts[3].line_height = saved_heights_[0];
        gPoly_fonts[5].line_height = saved_heights_[1];
        std::ofstream(path_, std::ios::binary) << original_;
        FrontendTest::TearDown();
    }
    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    float Spacing(int i) {
        const char* text;
        int font, throb;
        float spacing = -1;
        FRONTEND_CreditsLine(i, &text, &font, &spacing, &throb);
        return spacing;
    }
    std::string path_;
    std::string original_;
    int saved_heights_[2] = {};
};

TEST_F(CreditsTest, SpacingGrowsByTheFontHeightAndASpaceLineTimesIt) {
    Write("4\nFirst\nSPACE 1.5\nSecond\nFONT 5\nTHROB ON\nThird\nSPACE 2\nSPACE 0.5\nFONT 3\nFourth\nFifth\n");
    FRONTEND_ReadCreditsList();
    ASSERT_EQ(FRONTEND_CreditsLineCount(), 4);  // the count, not the file, ends the list
    const struct {
        float spacing;
        int font;
        int throb;
        const char* text;
    } lines[] = {{20, 3, 0, "First"}, {50, 3, 0, "Second"}, {12, 5, 1, "Third"}, {20 + 12 * 2.5f, 3, 1, "Fourth"}};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        const char* text;
        int font, throb;
        float spacing;
        ASSERT_TRUE(FRONTEND_CreditsLine(i, &text, &font, &spacing, &throb));
        EXPECT_FLOAT_EQ(spacing, lines[i].spacing);
        EXPECT_EQ(font, lines[i].font);
        EXPECT_EQ(throb, lines[i].throb);
        EXPECT_STREQ(text, lines[i].text);
    }
    EXPECT_FLOAT_EQ(FRONTEND_CreditsHeight(), 20 + 50 + 12 + 50);
    // A count larger than the lines ends at the end of the file.
    Write("999\nOne\nTwo\n");
    FRONTEND_ReadCreditsList();
    EXPECT_EQ(FRONTEND_CreditsLineCount(), 2);
}

TEST_F(CreditsTest, BadCountsAndFontsAreFatalNamingTheFile) {
    const char* files[] = {"-1\nA\n", "1001\nA\n", "2\nFONT 27\nA\n", "2\nFONT -1\nA\n"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        Write(file);
        std::string text = FatalText([] { FRONTEND_ReadCreditsList(); });
        EXPECT_NE(text.find("creditslist.txt"), std::string::npos) << text;
    }
}

TEST_F(CreditsTest, TheListScrollsThirtyPixelsASecondAndComesRoundAfterItsHeightAnd480) {
    // Ten lines of 20 pixels: 200 + 480 = 680 pixels, 22.7 s.
    std::string file = "10\n";
    for (int i = 0; i < 10; i++) {
        file += "Line " + std::to_string(i) + "\n";
    }
    Write(file);
    FRONTEND_SwitchMenu(&gCredits_menu, 1);
    EXPECT_FLOAT_EQ(FRONTEND_CreditsHeight(), 680);
    EXPECT_EQ(FRONTEND_DrawCredits(), 0);  // the first line starts below 430
    HostSleep(1000);                       // 30 pixels up: line 0 at 430 + 20 - 30
    EXPECT_EQ(FRONTEND_DrawCredits(), 1);
    HostSleep(9000);  // 300: lines 0 to 9 at 150 .. 330
    EXPECT_EQ(FRONTEND_DrawCredits(), 10);
    HostSleep(8000);  // 540: line 0 at -90, line 6 at 30 (gone), 7 to 9 on
    EXPECT_EQ(FRONTEND_DrawCredits(), 3);
    HostSleep(4700);  // 681 > 680: round again
    FRONTEND_DrawCredits();
    EXPECT_EQ(FRONTEND_DrawCredits(), 0);
    HostSleep(1000);
    EXPECT_EQ(FRONTEND_DrawCredits(), 1);
}

}  // namespace
