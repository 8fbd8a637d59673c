// 2D drawing: pixel tests on small pixelmaps and the back screen, and the
// screen modes.
#include "platform/draw_2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kit/kit.h"
#include "kit/render.h"
#include "platform/draw_test_support.h"
#include "platform/media_test_support.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"
#include "platform/screen_modes.h"

namespace {

// Gives each test a known palette, frees the pixelmaps made through Make and puts shared drawing
// globals back. The depth buffer, the blend tables, the overlay actors and the lights are not
// reset here, so a test that sets one must clear it itself before it ends.
class Draw2dTest : public MediaTest {
  protected:
    void SetUp() override {
        MediaTest::SetUp();
        PDInitTimers();
        // Entries 1, 2 and 3 are pure red, green and blue, so on a 565 pixelmap index 1 must come
        // out as 0xF800 and index 2 as 0x07E0.
        palette_ = MakeTestPalette("P", {0, 0xFF0000, 0x00FF00, 0x0000FF});
        gRender_palette = palette_;
    }
    // Nulls the globals whose pixelmaps are freed here, so that no later test draws through a
    // stale pointer. The graphics mode goes back to 1 and is selected again because the modes test
    // leaves mode 0 active.
    void TearDown() override {
        BrPixelmapFree(gBack_screen);
        gBack_screen = nullptr;
        for (br_pixelmap* pm : made_) {
            BrPixelmapFree(pm);
        }
        gRender_palette = nullptr;
        BrPixelmapFree(palette_);
        gDim_shade_table = nullptr;
        gDim_shade_row = 0;
        gGraphics_mode_index = 1;
        SelectGraphicsMode();
        MediaTest::TearDown();
    }
    // The fixture owns what this returns and frees it in TearDown, so a test must not free it.
    // Pixelmaps that need another lifetime come straight from MakeTestPixelmap.
    br_pixelmap* Make(br_uint8 type, int w, int h, uint32_t fill) {
        made_.push_back(MakeTestPixelmap(type, w, h, nullptr, fill));
        return made_.back();
    }
    // Overwrites gBack_screen without freeing it. A test that needs a second back screen has to
    // free the first one itself, as the wipe test does between its cases.
    void MakeBackScreen(int w, int h, uint32_t fill) {
        gBack_screen = MakeTestPixelmap(BR_PMT_RGB_565, w, h, nullptr, fill);
    }
    // Rows of pixel values, row by row.
    static std::vector<std::vector<uint32_t>> Pixels(const br_pixelmap* pm) {
        // The outer index is the row, so a pixel is rows[y][x] and an expected picture can be
        // written the way it looks on screen.
        std::vector<std::vector<uint32_t>> rows(pm->height, std::vector<uint32_t>(pm->width));
        for (int y = 0; y < pm->height; y++) {
            for (int x = 0; x < pm->width; x++) {
                rows[y][x] = BrPixelmapPixelGet(pm, x, y);
            }
        }
        return rows;
    }
    br_pixelmap* palette_ = nullptr;
    std::vector<br_pixelmap*> made_;
};

// The tag holds width and height without their last digit, so 320 x 200 reads 32X20. Mode 1 has to
// be in force on entry, since the first check runs before anything is selected.
TEST_F(Draw2dTest, ModesPickTheirLayoutAndOtherSizesAreFatal) {
    EXPECT_STREQ(CurrentGraphicsModeTag(), "64X48X8");
    SelectGraphicsMode();
    EXPECT_EQ(gScreen_layout_index, 1);
    EXPECT_EQ(gScreen_layout->width, 640);
    gGraphics_mode_index = 0;
    SelectGraphicsMode();
    EXPECT_EQ(gScreen_layout_index, 0);
    EXPECT_EQ(gScreen_layout->height, 200);
    EXPECT_STREQ(CurrentGraphicsModeTag(), "32X20X8");
    // No layout is 800 wide, so selecting the mode must end in the fatal error. The mode table is
    // global, so the width is put back afterwards for later tests.
    gGraphics_modes[0].width = 800;
    EXPECT_EQ(FatalMessage([] { SelectGraphicsMode(); }), "Screen width/height doesn't match graf data");
    gGraphics_modes[0].width = 320;
}

// Transparent copies into a 6 x 5 window (a sub-pixelmap at (2, 1) of a
// 10 x 8 parent) from a 4 x 3 source whose pixel (1, 1) is 0: a reference
// model of the clipping checks every pixel of the parent.
TEST_F(Draw2dTest, TransparentCopiesStayInsideTargetAndSource) {
    // In order: wholly inside, cut at the top left, cut at the bottom right, fully off the right,
    // fully off the top, source running out, negative source start, both clips together leaving
    // nothing, source start past its edge, and a negative width.
    const struct {
        int dx, dy, sx, sy, w, h;
    } cases[] = {
        {1, 1, 0, 0, 4, 3}, {-2, -1, 0, 0, 4, 3}, {4, 3, 0, 0, 4, 3},  {6, 0, 0, 0, 4, 3}, {0, -3, 0, 0, 4, 3},
        {0, 0, 2, 1, 4, 3}, {0, 0, -1, -2, 4, 3}, {-3, 0, 2, 0, 9, 9}, {0, 0, 5, 0, 4, 3}, {1, 1, 0, 0, -2, 3},
    };
    br_pixelmap* src = Make(BR_PMT_RGB_565, 4, 3, 0);
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 4; x++) {
            // Each value differs and none is 0 but the hole at (1, 1), so a pixel taken from the
            // wrong source place shows up as well as a missing one.
            BrPixelmapPixelSet(src, x, y, (x == 1 && y == 1) ? 0 : 0x100 + 16 * y + x);
        }
    }
    for (const auto& c : cases) {
        // The parent leaves a margin on each side of the window: two columns left and right, one
        // row above and two below. A copy clipped to the wrong bounds would spoil the 0x7777
        // there.
        br_pixelmap* parent = MakeTestPixelmap(BR_PMT_RGB_565, 10, 8, nullptr, 0x7777);
        br_pixelmap* window = BrPixelmapAllocateSub(parent, 2, 1, 6, 5);
        CopyPixelmapTransparent16(window, (int16_t)c.dx, (int16_t)c.dy, src, (int16_t)c.sx, (int16_t)c.sy, (int16_t)c.w,
                                  (int16_t)c.h);
        for (int y = 0; y < 8; y++) {
            for (int x = 0; x < 10; x++) {
                uint32_t want = 0x7777;
                int wx = x - 2, wy = y - 1;        // window coordinates
                int i = wx - c.dx, j = wy - c.dy;  // offset in the rectangle
                int u = c.sx + i, v = c.sy + j;    // source pixel
                // Target, rectangle and source limits must hold together. With source start (-1,
                // -2) and target (0, 0), parent pixel (3, 3) is window (1, 2), offset (1, 2) and
                // source (0, 0), so 0x100 is wanted: a negative source start shifts the picture
                // and does not move it to the corner.
                if (wx >= 0 && wx < 6 && wy >= 0 && wy < 5 && i >= 0 && i < c.w && j >= 0 && j < c.h && u >= 0 &&
                    u < 4 && v >= 0 && v < 3 && !(u == 1 && v == 1)) {
                    want = 0x100 + 16 * v + u;
                }
                EXPECT_EQ(BrPixelmapPixelGet(parent, x, y), want)
                    << "case " << c.dx << "," << c.dy << " " << c.sx << "," << c.sy << " at " << x << "," << y;
            }
        }
        // The window points into the parent's pixels, so it goes first.
        BrPixelmapFree(window);
        BrPixelmapFree(parent);
    }
}

TEST_F(Draw2dTest, WholePixelmapsGoOntoTheBackScreen) {
    MakeBackScreen(4, 4, 0x1111);
    br_pixelmap* src = Make(BR_PMT_RGB_565, 2, 2, 0x2222);
    BrPixelmapPixelSet(src, 0, 0, 0);
    // Only source pixel (0, 0) falls on the screen here, and it is 0, so nothing changes. The next
    // call lands source pixel (1, 1) on the top left corner, the single pixel that does change.
    DrawOnScreenTransparent16(3, 3, src);
    DrawOnScreenTransparent16(-1, -1, src);
    EXPECT_EQ(Pixels(gBack_screen), (std::vector<std::vector<uint32_t>>{{0x2222, 0x1111, 0x1111, 0x1111},
                                                                        {0x1111, 0x1111, 0x1111, 0x1111},
                                                                        {0x1111, 0x1111, 0x1111, 0x1111},
                                                                        {0x1111, 0x1111, 0x1111, 0x1111}}));
    // 8-bit copies write 0 as 240.
    br_pixelmap* a = Make(BR_PMT_INDEX_8, 3, 1, 5);
    br_pixelmap* b = Make(BR_PMT_INDEX_8, 2, 1, 0);
    BrPixelmapPixelSet(b, 1, 0, 7);
    // The common size is 2 x 1, so the third pixel of the wider target keeps its 5.
    CopyPixelmapZeroAs240(a, b);
    EXPECT_EQ(Pixels(a), (std::vector<std::vector<uint32_t>>{{240, 7, 5}}));
}

TEST_F(Draw2dTest, LinesTakeTheScreenColourOfTheirPaletteIndex) {
    br_pixelmap* pm = Make(BR_PMT_RGB_565, 5, 3, 0);
    DrawColourLine(pm, 0, 1, 4, 1, 1);
    EXPECT_EQ(BrPixelmapPixelGet(pm, 0, 1), 0xF800u);
    EXPECT_EQ(BrPixelmapPixelGet(pm, 4, 1), 0xF800u);
    EXPECT_EQ(BrPixelmapPixelGet(pm, 2, 0), 0u);
    br_pixelmap* eight = Make(BR_PMT_INDEX_8, 5, 3, 0);
    DrawColourLine(eight, 2, 0, 2, 2, 77);
    EXPECT_EQ(BrPixelmapPixelGet(eight, 2, 2), 77u);
}

// A shadowed line of colour -10: the line in 10 and its neighbours in 9
// and 11, placed by the direction angle.
TEST_F(Draw2dTest, ShadowedLinesPutTheirNeighboursByAngle) {
    // Angles 1 and 4 give the same sides, as do 2 and 5: each pair lies about half a turn apart.
    // The lines run across the direction in which the neighbours are placed, so both can be read
    // beside the middle pixel.
    const struct {
        float angle;
        bool horizontal;
        int before, after;  // the colours above / left and below / right
    } cases[] = {
        {0.0f, true, 11, 9},  {3.0f, true, 11, 9},  {6.0f, true, 11, 9},  {1.0f, false, 11, 9},
        {4.0f, false, 11, 9}, {2.0f, false, 9, 11}, {5.0f, false, 9, 11},
    };
    for (const auto& c : cases) {
        br_pixelmap* pm = Make(BR_PMT_INDEX_8, 7, 7, 0);
        if (c.horizontal) {
            DrawShadowedLine(pm, 1, 3, 5, 3, -10, c.angle);
            EXPECT_EQ(BrPixelmapPixelGet(pm, 3, 3), 10u) << c.angle;
            EXPECT_EQ(BrPixelmapPixelGet(pm, 3, 2), (uint32_t)c.before) << c.angle;
            EXPECT_EQ(BrPixelmapPixelGet(pm, 3, 4), (uint32_t)c.after) << c.angle;
        } else {
            DrawShadowedLine(pm, 3, 1, 3, 5, -10, c.angle);
            EXPECT_EQ(BrPixelmapPixelGet(pm, 3, 3), 10u) << c.angle;
            EXPECT_EQ(BrPixelmapPixelGet(pm, 2, 3), (uint32_t)c.before) << c.angle;
            EXPECT_EQ(BrPixelmapPixelGet(pm, 4, 3), (uint32_t)c.after) << c.angle;
        }
    }
    br_pixelmap* plain = Make(BR_PMT_INDEX_8, 7, 7, 0);
    // A positive colour takes the plain path: no neighbours are drawn, and the row below stays 0.
    DrawShadowedLine(plain, 1, 3, 5, 3, 10, 0.0f);
    EXPECT_EQ(BrPixelmapPixelGet(plain, 3, 3), 10u);
    EXPECT_EQ(BrPixelmapPixelGet(plain, 3, 4), 0u);
}

TEST_F(Draw2dTest, OutlinesLeaveTheCornersAndMapLinesAreThick) {
    br_pixelmap* pm = Make(BR_PMT_INDEX_8, 5, 4, 0);
    // Right and bottom are inclusive here, so 4 and 3 reach the last column and row of the 5 x 4
    // pixelmap, unlike the exclusive bounds of DimRectangle.
    DrawRectangleOutline(pm, 0, 0, 4, 3, 1);
    EXPECT_EQ(Pixels(pm),
              (std::vector<std::vector<uint32_t>>{{0, 1, 1, 1, 0}, {1, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {0, 1, 1, 1, 0}}));
    br_pixelmap* map = Make(BR_PMT_INDEX_8, 6, 5, 0);
    DrawMapLine(map, 1, 2, 4, 2, 3, 100);  // flat: rows above and below
    // Drawn second, so its column 1 overwrites the start of the flat line. Column -1 falls off the
    // pixelmap and must be dropped, not wrapped into the row before.
    DrawMapLine(map, 0, 0, 0, 4, 4, 100);  // steep: columns beside (one off the map)
    EXPECT_EQ(Pixels(map),
              (std::vector<std::vector<uint32_t>>{
                  {4, 4, 0, 0, 0, 0}, {4, 4, 3, 3, 3, 0}, {4, 4, 3, 3, 3, 0}, {4, 4, 3, 3, 3, 0}, {4, 4, 0, 0, 0, 0}}));
    br_pixelmap* sixteen = Make(BR_PMT_RGB_565, 4, 3, 0);
    DrawMapLine(sixteen, 0, 1, 3, 1, 2, 100);  // one pixel thick off 8 bits
    EXPECT_EQ(BrPixelmapPixelGet(sixteen, 1, 1), 0x07E0u);
    EXPECT_EQ(BrPixelmapPixelGet(sixteen, 1, 0), 0u);
}

TEST_F(Draw2dTest, DimmingGoesThroughTheShadeRowAndRoundedCornersStay) {
    br_pixelmap* table = Make(BR_PMT_INDEX_8, 256, 2, 0);
    for (int p = 0; p < 256; p++) {
        // Row 1 halves each index while row 0 stays all 0, so reading the wrong row would give 0
        // where 50 is expected.
        BrPixelmapPixelSet(table, p, 1, (uint32_t)(p / 2));
    }
    gDim_shade_table = table;
    gDim_shade_row = 1;
    br_pixelmap* pm = Make(BR_PMT_INDEX_8, 6, 5, 100);
    DimRectangle(pm, 1, 1, 5, 4, 1);
    int untouched_inside = 0;
    for (int y = 0; y < 5; y++) {
        for (int x = 0; x < 6; x++) {
            bool inside = x >= 1 && x < 5 && y >= 1 && y < 4;
            uint32_t p = BrPixelmapPixelGet(pm, x, y);
            if (!inside) {
                EXPECT_EQ(p, 100u) << x << "," << y;
            } else if (p == 100) {
                untouched_inside++;
            } else {
                EXPECT_EQ(p, 50u);
            }
        }
    }
    // The rectangle covers 4 x 3 pixels, of which 8 turn from 100 to 50 and the 4 corners stay.
    EXPECT_EQ(untouched_inside, 4);
    EXPECT_EQ(BrPixelmapPixelGet(pm, 1, 1), 100u);
    EXPECT_EQ(BrPixelmapPixelGet(pm, 4, 3), 100u);
    // Square corners; a rectangle past the edges dims only what is there.
    br_pixelmap* square = Make(BR_PMT_INDEX_8, 3, 3, 100);
    DimRectangle(square, -5, 1, 50, 9, 0);
    EXPECT_EQ(Pixels(square), (std::vector<std::vector<uint32_t>>{{100, 100, 100}, {50, 50, 50}, {50, 50, 50}}));
    DimRectangleClipped(square, -5, -5, 1, 1, 0);
    EXPECT_EQ(BrPixelmapPixelGet(square, 0, 0), 50u);
    // The left edge equals the width 3, so clipping leaves an empty rectangle and pixel (2, 0) is
    // untouched.
    DimRectangleClipped(square, 3, 0, 9, 3, 0);  // nothing left
    EXPECT_EQ(BrPixelmapPixelGet(square, 2, 0), 100u);
    // A shade row outside the table dims nothing.
    gDim_shade_row = 2;
    // The table has rows 0 and 1, so row 2 is the first one past its end.
    DimRectangle(square, 0, 0, 3, 3, 0);
    EXPECT_EQ(BrPixelmapPixelGet(square, 2, 0), 100u);
}

// Each wipe of a 3 x 2 picture at x 1 through the band of rows 2 to 7 of an
// 8 x 9 back screen: the band ends cleared, with the picture at its final
// row 4 after an "in" wipe, and nothing outside the band changes.
TEST_F(Draw2dTest, WipesEndWithTheBandAsDescribed) {
    const struct {
        void (*wipe)(br_pixelmap*, int, int, int, int);
        bool in;
    } cases[] = {{SlidePixelmapInVertical, true},
                 {SlidePixelmapInVerticalReverse, true},
                 {SlidePixelmapOutVertical, false},
                 {SlidePixelmapOutVerticalReverse, false}};
    br_pixelmap* picture = Make(BR_PMT_RGB_565, 3, 2, 0x4444);
    for (const auto& c : cases) {
        MakeBackScreen(8, 9, 0x1111);
        uint32_t before = PDGetMilliseconds();
        c.wipe(picture, 1, 4, 2, 8);
        // The unsigned difference stays right even if the millisecond counter wraps during the
        // wipe.
        EXPECT_GE(PDGetMilliseconds() - before, (uint32_t)kSlide_duration_ms);
        for (int y = 0; y < 9; y++) {
            for (int x = 0; x < 8; x++) {
                uint32_t want = 0x1111;
                if (y >= 2 && y < 8 && x >= 1 && x < 4) {
                    // Only the picture's own columns 1 to 3 are cleared within the band; the other
                    // columns keep the background. An "in" wipe leaves the two picture rows at 4
                    // and 5.
                    want = c.in && (y == 4 || y == 5) ? 0x4444 : 0;
                }
                EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, x, y), want) << c.in << " " << x << "," << y;
            }
        }
        // The next case makes a new back screen over this pointer, and the null keeps TearDown
        // from freeing the last one twice.
        BrPixelmapFree(gBack_screen);
        gBack_screen = nullptr;
    }
}

TEST_F(Draw2dTest, ClearingFillsBothScreensAndTheDepthBuffer) {
    MakeBackScreen(4, 2, 0x1234);
    // Filled with 0 so that the 0xFFFF read later, the farthest 16-bit depth, can only come from
    // the clear.
    br_pixelmap* depth = Make(BR_PMT_DEPTH_16, 4, 2, 0);
    gDepth_buffer = depth;
    ClearEntireScreen();
    // The depth pixelmap belongs to the fixture and is freed in TearDown, so the global must not
    // keep pointing at it.
    gDepth_buffer = nullptr;
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 3, 1), 0u);
    EXPECT_EQ(BrPixelmapPixelGet(depth, 3, 1), 0xFFFFu);
}

TEST_F(Draw2dTest, AFullScreenPictureIsShownOnceAndLetGo) {
    MakeBackScreen(4, 2, 0x1234);
    // Not made through Make, because showing the picture also lets it go and TearDown would free
    // it a second time.
    br_pixelmap* picture = MakeTestPixelmap(BR_PMT_RGB_565, 2, 2, "LOADSCRN", 0x0F0F);
    BrMapAdd(picture);
    ShowFullScreenPicture("LOADSCRN");
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 1, 1), 0x0F0Fu);
    // The picture is 2 pixels wide and is not stretched, so column 2 keeps the old screen.
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 2, 1), 0x1234u);
    EXPECT_EQ(BrMapFind("LOADSCRN"), nullptr);
    ShowFullScreenPicture("NOSUCHPICTURE");  // nothing to load: nothing shown
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 2, 1), 0x1234u);
    EXPECT_EQ(gSaved_screen_picture, nullptr);
}

// The rotated map: straight on, its edge dithered through the three blend
// tables; turned, each screen pixel samples the map where the turn says.
TEST_F(Draw2dTest, TheRotatedMapBlendsItsEdgeBands) {
    br_pixelmap* tables[3];
    for (int t = 0; t < 3; t++) {
        // Each table holds one constant, so a screen pixel tells its source: 1, 2 or 3 for the
        // outer, middle or inner band, 4 for the bare map and 8 for untouched screen.
        tables[t] = Make(BR_PMT_INDEX_8, 256, 256, (uint32_t)(t + 1));
        gMap_blend_tables[t] = tables[t];
    }
    br_pixelmap* map = Make(BR_PMT_INDEX_8, 64, 64, 4);  // bits 0 and 1 clear: no dither offset
    br_pixelmap* screen = Make(BR_PMT_INDEX_8, 60, 60, 8);
    br_matrix23 identity = {{{1, 0}, {0, 1}, {0, 0}}};
    DrawRotatedMapView(&identity, screen, 5, 5, map, 8, 8, 48, 48, 0);
    std::vector<uint32_t> row;
    for (int x = 5; x < 53; x++) {
        // View row 24 is the middle of 48, far from the top and bottom bands, so only the left and
        // right ones show.
        row.push_back(BrPixelmapPixelGet(screen, x, 5 + 24));
    }
    std::vector<uint32_t> want = {1, 1, 2, 2, 3, 3};
    // Offsets from the centre run from -24 to 23. Distances 23 and 24 are the outer band, 21 and
    // 22 the middle, 19 and 20 the inner, which gives 6 blended pixels on the left, 37 bare ones
    // and 5 on the right.
    want.resize(6 + 37, 4);
    for (uint32_t v : {3, 3, 2, 2, 1}) {
        want.push_back(v);
    }
    EXPECT_EQ(row, want);
    EXPECT_EQ(BrPixelmapPixelGet(screen, 4, 29), 8u);  // outside the view
    DrawRotatedMapView(&identity, screen, 5, 5, map, 8, 8, 48, 48, 1);
    // With the whole view translucent, the centre and the corner both go through the middle table.
    EXPECT_EQ(BrPixelmapPixelGet(screen, 29, 29), 2u);
    EXPECT_EQ(BrPixelmapPixelGet(screen, 5, 5), 2u);
    for (br_pixelmap*& table : gMap_blend_tables) {
        table = nullptr;
    }

    br_pixelmap* map16 = Make(BR_PMT_RGB_565, 16, 16, 0);
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            BrPixelmapPixelSet(map16, x, y, (uint32_t)(1000 + 64 * y + x));
        }
    }
    br_pixelmap* screen16 = Make(BR_PMT_RGB_565, 12, 12, 7);
    // An offset (j, i) from the view's centre is multiplied as a row vector, giving the map offset
    // (-i, j): a quarter turn.
    br_matrix23 turn = {{{0, 1}, {-1, 0}, {0, 0}}};
    DrawRotatedMapView(&turn, screen16, 0, 0, map16, 2, 2, 8, 8, 0);
    // Offset (j 3, i -2): map column 2 + 4 + 2, row 2 + 4 + 3.
    EXPECT_EQ(BrPixelmapPixelGet(screen16, 3 + 4, -2 + 4), (uint32_t)(1000 + 64 * 9 + 8));
    EXPECT_EQ(BrPixelmapPixelGet(screen16, 8, 3), 7u);  // beyond the view
    // A view reaching past the map leaves those screen pixels alone.
    BrPixelmapFill(screen16, 7);
    // Screen pixel (x, y) samples map pixel (12 + x, 12 + y), so (3, 3) reads the last one, (15,
    // 15), and (4, 4) would read (16, 16), off the map.
    DrawRotatedMapView(&identity, screen16, 0, 0, map16, 12, 12, 8, 8, 0);
    EXPECT_EQ(BrPixelmapPixelGet(screen16, 3, 3), (uint32_t)(1000 + 64 * 15 + 15));
    EXPECT_EQ(BrPixelmapPixelGet(screen16, 4, 4), 7u);
}

// 16-bit dimming draws the head-up set-up's half-opaque black quad over the
// rectangle (here a quad and a 2D camera like the game's).
TEST_F(Draw2dTest, TrueColourDimmingRendersTheDimQuadOverTheRectangle) {
    // The renderer works in this memory until BrRendererEnd, so it must outlive every drawing call
    // in between.
    static unsigned char work[65536];
    ASSERT_EQ(BrRendererBegin(BR_PMT_RGB_565, BR_PMT_DEPTH_16, work, sizeof work), (br_error)BRE_OK);
    MakeBackScreen(16, 12, 0xFFFF);
    br_pixelmap* depth = BrPixelmapMatch(gBack_screen, BR_PMMATCH_DEPTH_16);
    // Cleared to the farthest depth so that the quad is not hidden by whatever the new buffer
    // held.
    BrPixelmapFill(depth, 0xFFFF);
    gDepth_buffer = depth;
    br_model* quad = BrModelAllocate("gDim_model", 4, 2);
    // Keeps the model open to later updates; DimRectangle has to fit the quad to each rectangle.
    // Only the depth of the vertices is set here, 2 units in front of the camera, which looks
    // along negative z.
    quad->flags |= BR_MODF_UPDATEABLE;
    const br_uint16 faces[2][3] = {{0, 1, 2}, {2, 3, 0}};
    for (int f = 0; f < 2; f++) {
        std::copy(faces[f], faces[f] + 3, quad->faces[f].vertices);
    }
    for (int k = 0; k < 4; k++) {
        quad->vertices[k].p.v[2] = -2.0f;
    }
    BrModelUpdate(quad, BR_MODU_ALL);
    br_material* material = BrMaterialAllocate("gDim_material");
    material->colour = 0;
    material->flags = 0x2800;
    // Opacity is 16.16 fixed point, so this is 128 out of 255, about half.
    br_token_value blend[] = {{BRT_BLEND_B, 1}, {BRT_OPACITY_X, 128u << 16}, {BRT_NONE, 0}};
    material->extra_prim = blend;
    BrMaterialUpdate(material, BR_MATU_ALL);
    gOverlay_root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    gDim_actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    gDim_actor->model = quad;
    gDim_actor->material = material;
    gDim_model = quad;
    g2d_camera = MakeScreenCamera(16, 12);

    DimRectangle(gBack_screen, 3, 2, 9, 7, 0);
    int dimmed = 0, wrong = 0;
    for (int y = 0; y < 12; y++) {
        for (int x = 0; x < 16; x++) {
            uint32_t p = BrPixelmapPixelGet(gBack_screen, x, y);
            bool inside = x >= 3 && x < 9 && y >= 2 && y < 7;
            // A dimmed pixel must be neither white nor black: white means the quad missed it,
            // black means it was drawn opaque instead of blended.
            if (inside && p != 0xFFFF && p != 0) {
                dimmed++;
            } else if (inside || p != 0xFFFF) {
                wrong++;
            }
        }
    }
    EXPECT_EQ(dimmed, 6 * 5);
    EXPECT_EQ(wrong, 0);
    // The actor may hang under the overlay root only while the quad is drawn. Left there, it would
    // be drawn again with the next overlay, and freeing it and the root separately below would
    // clash.
    EXPECT_EQ(gDim_actor->parent, nullptr);
    EXPECT_EQ(gDim_actor->render_style, BR_RSTYLE_NONE);

    // The material points at the local array and does not own it, so the link is cut before the
    // material is freed.
    material->extra_prim = nullptr;
    BrActorFree(gDim_actor);
    BrActorFree(gOverlay_root);
    BrActorFree(g2d_camera);
    BrModelFree(quad);
    BrMaterialFree(material);
    BrPixelmapFree(depth);
    gDim_actor = gOverlay_root = g2d_camera = nullptr;
    gDim_model = nullptr;
    gDepth_buffer = nullptr;
    BrRendererEnd();
}

TEST_F(Draw2dTest, LightsSwitchAndPlaneDistances) {
    br_actor* light = BrActorAllocate(BR_ACTOR_LIGHT, nullptr);
    gLights[0] = light;
    gLight_count = 1;
    EnableAllLights();
    EXPECT_EQ(BrLightEnabledCount(), 1u);
    DisableAllLights();
    EXPECT_EQ(BrLightEnabledCount(), 0u);
    // The light leaves the global list before it is freed, so later calls that walk gLights do not
    // reach it.
    gLights[0] = nullptr;
    gLight_count = 0;
    BrActorFree(light);
    br_vector4 plane = {{0, 2, 0, -4}};
    br_vector3 point = {{1, 3, 7}};
    // n . p is 2 * 3 = 6, and adding -4 gives 2; divided by n . n = 4 that is 0.5. The normal has
    // length 2 on purpose: dividing by the length instead would give 1.
    EXPECT_FLOAT_EQ(PointPlaneDistance(&plane, &point), 0.5f);
}

}  // namespace
