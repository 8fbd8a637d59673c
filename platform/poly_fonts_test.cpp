// Polygon fonts: loading glyph folders into pages, and the text the
// character actors make; the demo fonts drawn into a back screen.
#include "platform/poly_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frame_render.h"
#include "kit/kit.h"
#include "kit/render.h"
#include "platform/draw_2d.h"
#include "platform/draw_test_support.h"
#include "platform/media_test_support.h"
#include "platform/memory.h"
#include "platform/pixelmap_fonts.h"
#include "platform/platform_test_support.h"

namespace {

// A 16-bit glyph picture: `width` columns lit in a size x size cell.
br_pixelmap* Glyph(int size, int width, const char* name) {
    br_pixelmap* pm = MakeTestPixelmap(BR_PMT_RGB_565, size, size, name, 0);
    for (int x = 0; x < width && x < size; x++) {
        BrPixelmapPixelSet(pm, x, size / 2, 0xFFFF);
    }
    return pm;
}

class PolyFontLoadTest : public MediaTest {
  protected:
    void TearDown() override {
        ResetPolyFontsForTests();
        MediaTest::TearDown();
    }
    // A font folder FONTS\name with FONT.TXT and glyphs for the codes given.
    void WriteFont(const std::string& name, const std::string& font_txt, int size, const std::vector<int>& codes,
                   br_uint8 type = BR_PMT_RGB_565) {
        std::string folder = "64X48X8/FONTS/" + name + "/";
        folder_.Write("DATA/" + folder + "FONT.TXT", font_txt);
        br_pixelmap* blank = MakeTestPixelmap(type, size, size, "BLANK", 0);
        SavePix(folder + "PIX16/BLANK.PIX", blank);
        BrPixelmapFree(blank);
        for (int code : codes) {
            std::string id = std::to_string(code);
            br_pixelmap* pm = Glyph(size, code % 7 + 1, id.c_str());
            SavePix(folder + "PIX16/" + id + ".PIX", pm);
            BrPixelmapFree(pm);
        }
    }
    static std::vector<int> Range(int first, int count) {
        std::vector<int> codes;
        for (int i = 0; i < count; i++) {
            codes.push_back(first + i);
        }
        return codes;
    }
};

TEST_F(PolyFontLoadTest, GlyphsFillPagesByCellSize) {
    // 64 glyphs of 8 pixels to a page, 16 of 16, 4 of 32, 1 of 64.
    const struct { int size, per_page; } cases[] = {{8, 64}, {16, 16}, {32, 4}, {64, 1}};
    for (const auto& c : cases) {
        std::string name = "F" + std::to_string(c.size);
        WriteFont(name, "@\r\n" + std::to_string(c.per_page + 1) + "\r\n2\r\n40\r\n12\r\n5\r\n", c.size,
                  Range(40, c.per_page + 1));
        int first_page = gFont_page_count;
        EXPECT_EQ(LoadPolyFont(name.c_str(), c.size, 3), first_page + 2) << c.size;
        const tPoly_font& font = gPoly_fonts[3];
        EXPECT_EQ(font.gap, 2);
        EXPECT_EQ(font.line_height, 12);
        EXPECT_EQ(font.chars[40].page, first_page);
        EXPECT_EQ(font.chars[40 + c.per_page - 1].page, first_page) << c.size;
        EXPECT_EQ(font.chars[40 + c.per_page].page, first_page + 1) << c.size;
        EXPECT_FLOAT_EQ(font.chars[40 + c.per_page].u, 0.0f);
        if (c.per_page > 1) {
            EXPECT_FLOAT_EQ(font.chars[41].u, (float)c.size / 64);
        }
        EXPECT_NE(gFont_texture_pages[first_page + 1], nullptr);
    }
}

TEST_F(PolyFontLoadTest, WidthsComeFromThePicturesAndMissingGlyphsStayAbsent) {
    WriteFont("W", "@\r\n4\r\n1\r\n65\r\n16\r\n9\r\n", 16, {65, 66, 68});
    LoadPolyFont("W", 16, 2);
    const tPoly_font& font = gPoly_fonts[2];
    EXPECT_TRUE(font.chars[65].present);
    EXPECT_EQ(font.chars[65].width, 65 % 7 + 1);
    EXPECT_FALSE(font.chars[67].present);
    EXPECT_EQ(font.chars[67].width, 16);  // the nominal size until loaded
    // Measuring: widths plus one gap between each pair; absent ones count 9.
    EXPECT_EQ(GetPolyFontTextWidth(2, "ABC"), (65 % 7 + 1) + (66 % 7 + 1) + 9 + 2);
    EXPECT_EQ(GetPolyFontTextWidth(2, "a"), GetPolyFontTextWidth(2, "A"));
    EXPECT_EQ(GetPolyFontTextWidth(2, ""), 0);
}

TEST_F(PolyFontLoadTest, EmptyPicturesAreOnePixelWide) {
    br_pixelmap* empty = Glyph(8, 0, nullptr);
    br_pixelmap* three = Glyph(8, 3, nullptr);
    EXPECT_EQ(GlyphPictureWidth(empty), 1);
    EXPECT_EQ(GlyphPictureWidth(three), 3);
    BrPixelmapFree(empty);
    BrPixelmapFree(three);
}

TEST_F(PolyFontLoadTest, AGlyphRangePastTheLastByteIsCut) {
    WriteFont("R", "@\r\n40\r\n1\r\n250\r\n16\r\n9\r\n", 16, Range(250, 6));
    LoadPolyFont("R", 16, 1);
    EXPECT_EQ(gPoly_fonts[1].glyph_count, 6);
    EXPECT_TRUE(gPoly_fonts[1].chars[255].present);
    WriteFont("N", "@\r\n5\r\n1\r\n-20\r\n16\r\n9\r\n", 16, {0, 1});
    LoadPolyFont("N", 16, 4);
    EXPECT_EQ(gPoly_fonts[4].first_code, 0);
    EXPECT_TRUE(gPoly_fonts[4].chars[1].present);
    // Slots and sizes outside the table load nothing.
    int pages = gFont_page_count;
    EXPECT_EQ(LoadPolyFont("R", 16, 27), pages);
    EXPECT_EQ(LoadPolyFont("R", 16, -1), pages);
    EXPECT_EQ(LoadPolyFont("R", 65, 1), pages);
}

TEST_F(PolyFontLoadTest, MissingFilesAndMixedPixelTypesAreFatal) {
    EXPECT_EQ(FatalMessage([] { LoadPolyFont("NOPE", 16, 0); }), "Can't load font width table 'NOPE'");
    folder_.Write("DATA/64X48X8/FONTS/NOBLANK/FONT.TXT", "@\r\n1\r\n1\r\n65\r\n16\r\n9\r\n");
    EXPECT_EQ(FatalMessage([] { LoadPolyFont("NOBLANK", 16, 0); }), "Can't load font image 'BLANK.PIX'");
    // A page takes BLANK.PIX's type; a glyph of another type stops through the kit.
    WriteFont("MIXED", "@\r\n1\r\n1\r\n65\r\n16\r\n9\r\n", 16, {65}, BR_PMT_RGB_555);
    const br_diaghandler* previous = BrDiagHandlerSet(&gGame_diag_handler);
    std::string text = FatalText([] { LoadPolyFont("MIXED", 16, 0); });
    BrDiagHandlerSet(previous);
    EXPECT_EQ(text.substr(0, text.find('\n')), "BRender error detected:");
    EXPECT_NE(text.find("BLOODY FONTS :("), std::string::npos);
}

// ---------------------------------------------------------------- the demo fonts

// The demo game's fonts (build/game), a 640 x 480 back screen and a head-up
// scene like the game's: a parallel camera whose view centre is the screen's
// origin (0, 0 while text is drawn), so that (x, -y) lands on pixel (x, y).
class DemoFontTest : public MediaTest {
  protected:
    void SetUp() override {
        MediaTest::SetUp();
        data_path_.UseDemo();
        InitFontTable();
        InitPolyFonts();
    }
    void TearDown() override {
        ResetPolyFontsForTests();
        if (screen_made_) {
            BrActorFree(gHUD_root);
            gHUD_root = gHUD_camera = nullptr;
            BrPixelmapFree(gDepth_buffer);
            BrPixelmapFree(gBack_screen);
            gDepth_buffer = gBack_screen = nullptr;
            BrRendererEnd();
        }
        MediaTest::TearDown();
    }
    void MakeScreen() {
        screen_made_ = true;
        gBack_screen = BrPixelmapAllocate(BR_PMT_RGB_565, 640, 480, nullptr, 0);
        gDepth_buffer = BrPixelmapMatch(gBack_screen, BR_PMMATCH_DEPTH_16);
        BrPixelmapFill(gDepth_buffer, 0xFFFF);
        gHUD_root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        gHUD_camera = BrActorAdd(gHUD_root, MakeScreenCamera(640, 480));
        ASSERT_EQ(BrRendererBegin(BR_PMT_RGB_565, BR_PMT_DEPTH_16, work_, sizeof work_), (br_error)BRE_OK);
    }
    // The x of each character actor drawn (not yet rendered).
    static std::vector<int> ActorXs() {
        std::vector<int> xs;
        for (int i = 0; i < gTemporary_actor_count; i++) {
            xs.push_back((int)gTemporary_actors[i]->t.t.translate.t.v[0]);
        }
        return xs;
    }
    bool screen_made_ = false;
    alignas(16) static inline unsigned char work_[300000];
};

TEST_F(DemoFontTest, StartUpLoadsTheHeadUpSlotsAndTheTimerIsFixedPitch) {
    for (int slot = 12; slot <= 25; slot++) {
        EXPECT_TRUE(gPoly_fonts[slot].loaded) << slot;
    }
    EXPECT_FALSE(gPoly_fonts[0].loaded);
    EXPECT_EQ(gFont_page_mark, gFont_page_count);
    EXPECT_EQ(GetPolyFontCharWidth(16, '0'), 27);
    EXPECT_EQ(GetPolyFontCharWidth(16, 'W'), 27);
    EXPECT_EQ(GetPolyFontCharWidth(16, ':'), 11);
    EXPECT_EQ(GetPolyFontTextWidth(16, "1:23"), 27 + 11 + 27 + 27 + 3 * gPoly_fonts[16].gap);
    // A menu slot loads every menu font on first use; disposing frees their pages.
    EXPECT_GT(GetPolyFontHeight(0), 0);
    EXPECT_TRUE(gPoly_fonts[26].loaded);
    EXPECT_GT(gFont_page_count, gFont_page_mark);
    int mark = gFont_page_mark;
    DisposePolyFontPages();
    EXPECT_FALSE(gPoly_fonts[0].loaded);
    EXPECT_TRUE(gPoly_fonts[12].loaded);
    EXPECT_EQ(gFont_page_count, mark);
    EXPECT_EQ(gFont_texture_pages[mark], nullptr);
}

TEST_F(DemoFontTest, LowerCaseDrawsTheUpperCaseGlyphs) {
    DrawPolyFontText("aZ", 10, 20, 14, kAlign_left, 0);
    ASSERT_EQ(gTemporary_actor_count, 2);
    EXPECT_EQ(gTemporary_actors[0]->model, gPoly_fonts[14].chars['A'].model);
    EXPECT_EQ(gTemporary_actors[0]->material, gPoly_fonts[14].chars['A'].material);
    EXPECT_EQ(gTemporary_actors[1]->model, gPoly_fonts[14].chars['Z'].model);
    EXPECT_EQ(gTemporary_actors[0]->parent, gString_root);
    EXPECT_FLOAT_EQ(gTemporary_actors[0]->t.t.translate.t.v[1], -20.0f);
    EXPECT_EQ(ActorXs(), (std::vector<int>{10, 10 + gPoly_fonts[14].chars['A'].width + gPoly_fonts[14].gap}));
    // A space has no glyph: it advances by the missing-character width.
    RemoveTemporaryActors();
    DrawPolyFontText("A B", 0, 0, 14, kAlign_left, 0);
    const tPoly_font& f = gPoly_fonts[14];
    EXPECT_EQ(ActorXs(), (std::vector<int>{0, f.chars['A'].width + f.gap + f.missing_width}));
}

TEST_F(DemoFontTest, AlignmentShiftsByTheTextWidth) {
    const tPoly_font& f = gPoly_fonts[18];
    DrawPolyFontText("I", 100, 0, 18, kAlign_right, 0);
    EXPECT_EQ(ActorXs(), (std::vector<int>{100 - f.chars['I'].width}));  // no gap for one character
    RemoveTemporaryActors();
    DrawPolyFontText("HI", 100, 0, 18, kAlign_centre, 0);
    EXPECT_EQ(ActorXs()[0], 100 - (f.chars['H'].width + f.gap + f.chars['I'].width) / 2);
    RemoveTemporaryActors();
    // '\r' starts a new line at the same x.
    DrawPolyFontText("A\rB", 5, 0, 18, kAlign_left, 0);
    ASSERT_EQ(gTemporary_actor_count, 2);
    EXPECT_EQ(ActorXs(), (std::vector<int>{5, 5}));
    EXPECT_FLOAT_EQ(gTemporary_actors[1]->t.t.translate.t.v[1], (float)-f.line_height);
}

TEST_F(DemoFontTest, ALineBreakFromAtRStartsANewLineAlignedOnItsOwn) {
    const tPoly_font& f = gPoly_fonts[18];
    int a = f.chars['A'].width;
    int b = f.chars['B'].width;
    char text[] = "AA @RB";
    SubstituteChar(text, 'R', '\n');
    const struct {
        int alignment;
        std::vector<int> xs;  // A, A, B (the blank has no glyph)
    } cases[] = {
        {kAlign_left, {50, 50 + a + f.gap, 50}},
        {kAlign_right, {50 - (2 * a + f.missing_width + 2 * f.gap), 50 - (a + f.missing_width + f.gap), 50 - b}},
        {kAlign_centre,
         {50 - (2 * a + f.missing_width + 2 * f.gap) / 2, 50 - (2 * a + f.missing_width + 2 * f.gap) / 2 + a + f.gap,
          50 - b / 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alignment);
        RemoveTemporaryActors();
        DrawPolyFontText(text, 50, 10, 18, c.alignment, 0);
        ASSERT_EQ(gTemporary_actor_count, 3);
        EXPECT_EQ(ActorXs(), c.xs);
        EXPECT_FLOAT_EQ(gTemporary_actors[2]->t.t.translate.t.v[1], (float)-(10 + f.line_height));
    }
    // The width is the widest line's; a wrapped text breaks there too.
    EXPECT_EQ(GetPolyFontTextWidth(18, text), 2 * a + f.missing_width + 2 * f.gap);
    EXPECT_EQ(GetPolyFontTextWidth(18, "B\nAA"), 2 * a + f.gap);
    RemoveTemporaryActors();
    DrawTextInRectangle(18, text, 0, 0, 600, kAlign_left, 0);
    ASSERT_EQ(gTemporary_actor_count, 3);
    EXPECT_FLOAT_EQ(gTemporary_actors[2]->t.t.translate.t.v[0], 0.0f);
    EXPECT_FLOAT_EQ(gTemporary_actors[2]->t.t.translate.t.v[1], (float)-f.line_height);
}

TEST_F(DemoFontTest, TextNeedingMoreThan255CharactersIsNotDrawn) {
    std::string long_text(200, 'A');
    DrawPolyFontText(long_text.c_str(), 0, 0, 12, kAlign_left, 0);
    EXPECT_EQ(gTemporary_actor_count, 200);
    DrawPolyFontText(std::string(56, 'B').c_str(), 0, 0, 12, kAlign_left, 0);
    EXPECT_EQ(gTemporary_actor_count, 200);
    DrawPolyFontText(std::string(55, 'B').c_str(), 0, 0, 12, kAlign_left, 0);
    EXPECT_EQ(gTemporary_actor_count, 255);
    DrawPolyFontText("A", 0, 0, 99, kAlign_left, 0);  // no such slot
    EXPECT_EQ(gTemporary_actor_count, 255);
}

TEST_F(DemoFontTest, WrappingBreaksAtSpacesAndInsideTooLongWords) {
    const tPoly_font& f = gPoly_fonts[18];
    int w = f.chars['A'].width;  // the block letters are all five grid pixels wide
    // Room for four letters: "AAA AAA" breaks at the space, "AAAAAAAAAA" inside.
    DrawTextInRectangle(18, "AAA AAA", 0, 0, 4 * w, kAlign_left, 0);
    ASSERT_EQ(gTemporary_actor_count, 6);
    EXPECT_FLOAT_EQ(gTemporary_actors[3]->t.t.translate.t.v[0], 0.0f);
    EXPECT_FLOAT_EQ(gTemporary_actors[3]->t.t.translate.t.v[1], (float)-f.line_height);
    RemoveTemporaryActors();
    DrawTextInRectangle(18, "AAAAAAAAAA", 0, 0, 4 * w, kAlign_left, 0);
    ASSERT_EQ(gTemporary_actor_count, 10);
    std::vector<float> ys;
    for (int i = 0; i < 10; i++) {
        ys.push_back(-gTemporary_actors[i]->t.t.translate.t.v[1]);
    }
    float h = (float)f.line_height;
    EXPECT_EQ(ys, (std::vector<float>{0, 0, 0, 0, h, h, h, h, 2 * h, 2 * h}));
    RemoveTemporaryActors();
    // A rectangle narrower than any letter still ends, one letter a line.
    DrawTextInRectangle(18, "ABC", 0, 0, 1, kAlign_left, 0);
    EXPECT_EQ(gTemporary_actor_count, 3);
    RemoveTemporaryActors();
    DrawTextInRectangle(18, "  \r\r A ", 0, 0, 0, kAlign_centre, 0);
    EXPECT_EQ(gTemporary_actor_count, 1);
}

TEST_F(DemoFontTest, TextDrawnAtOnceLightsPixelsOnlyWhereItStands) {
    MakeScreen();
    int width = GetPolyFontTextWidth(17, "HELLO");
    int height = gPoly_fonts[17].size;
    DrawPolyFontText("hello", 100, 50, 17, kAlign_left, 1);
    int inside = 0, outside = 0;
    for (int y = 0; y < 480; y++) {
        for (int x = 0; x < 640; x++) {
            bool lit = BrPixelmapPixelGet(gBack_screen, x, y) != 0;
            bool within = x >= 100 && x < 100 + width && y >= 50 && y < 50 + height;
            (within ? inside : outside) += lit;
        }
    }
    EXPECT_GT(inside, 5 * 20);
    EXPECT_EQ(outside, 0);
}

// Text drawn at once lies over the world: where the world's depths are
// nearer than the head-up plane (the car's roof in a close view) every lit
// pixel of the timer's digits still shows, the same as over a far view.
TEST_F(DemoFontTest, TextDrawnAtOnceIsNotHiddenByTheWorldsDepths) {
    MakeScreen();
    int lit[2] = {};
    const uint32_t depths[2] = {0xFFFF, 0x0000};
    for (int k = 0; k < 2; k++) {
        BrPixelmapFill(gBack_screen, 0);
        BrPixelmapFill(gDepth_buffer, depths[k]);
        DrawPolyFontText("1:34", 400, 2, 16, kAlign_left, 1);
        for (int y = 0; y < 60; y++) {
            for (int x = 380; x < 640; x++) {
                lit[k] += BrPixelmapPixelGet(gBack_screen, x, y) != 0;
            }
        }
    }
    EXPECT_GT(lit[0], 100);
    EXPECT_EQ(lit[1], lit[0]);
}

TEST_F(DemoFontTest, TheStartUpBitmapFontsLoad) {
    for (const char* name : {"BIGFONT.FNT", "FONT7.FNT", "HEADUP.FNT"}) {
        tBr_font* font = LoadBRenderFont(name);
        ASSERT_NE(font, nullptr) << name;
        EXPECT_GT(font->glyph_height, 0);
        EXPECT_EQ(font->widths['A'], font->glyph_width);
        FreeBRenderFont(font);
    }
    EXPECT_EQ(LoadBRenderFont("NOFONT.FNT"), nullptr);
}

}  // namespace
