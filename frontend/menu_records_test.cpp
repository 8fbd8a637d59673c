// The menu records with the demo's description files and fonts: every item
// that shows an interface string has one of its own, the lines of a text
// stand apart and the Options rows step evenly.
#include <string>
#include <utility>
#include <vector>

#include "frontend/frontend_test_support.h"
#include "platform/draw_test_support.h"

namespace {

// An interface string the demo has not written reads "Text N" (or nothing).
bool Missing(int number) {
    std::string text = IStrings_Get(number);
    return text.empty() || text == "Text " + std::to_string(number);
}

TEST_F(FrontendTest, EveryInterfaceStringAMenuShowsIsWritten) {
    LoadInterfaceStrings();
    FRONTEND_InitMenuRecords();
    int shown = 0;
    for (tFrontend_menu* menu : gFrontend_menus) {
        FRONTEND_LoadMenuFile(menu);
        ASSERT_TRUE(menu->loaded) << menu->name;
        for (int i = 0; i < menu->item_count; i++) {
            int kind = menu->items[i].kind;
            if (kind < 0 || kind > kItem_string_last) {
                continue;
            }
            shown++;
            EXPECT_FALSE(Missing(kind)) << menu->name << " item " << i << " shows interface string " << kind;
        }
    }
    EXPECT_GT(shown, 100);
    // The check itself sees a string the demo has not written.
    EXPECT_TRUE(Missing(5));
}

// The bands of rows of the back screen that hold a lit pixel: top, bottom
// (exclusive).
std::vector<std::pair<int, int>> LitBands() {
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < gBack_screen->height; y++) {
        bool lit = false;
        for (int x = 0; x < gBack_screen->width && !lit; x++) {
            lit = BrPixelmapPixelGet(gBack_screen, x, y) != 0;
        }
        if (lit && !bands.empty() && bands.back().second == y) {
            bands.back().second = y + 1;
        } else if (lit) {
            bands.push_back({y, y + 1});
        }
    }
    return bands;
}

// A text of two lines in any menu font, wrapped as the menus wrap their
// items' texts (the race description in Main), shows two bands of lit rows
// with blank rows between: the lines never touch.
TEST_F(FrontendTest, TheLinesOfAMenuFontsTextStandApart) {
    InitPolyFonts();
    gHUD_root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    gHUD_camera = BrActorAdd(gHUD_root, MakeScreenCamera(640, 480));
    for (int slot : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 26}) {
        SCOPED_TRACE(slot);
        BrPixelmapFill(gBack_screen, 0);
        BrPixelmapFill(gDepth_buffer, 0xFFFF);
        DrawPolyFontTextInRectangle(slot, "BEEF HEM\nHEM BEEF", 20, 20, 620, kAlign_left, 1.0f);
        std::vector<std::pair<int, int>> bands = LitBands();
        if (bands.size() != 2u) {
            ADD_FAILURE() << bands.size() << " bands of lit rows";
            continue;
        }
        EXPECT_GE(bands[1].first - bands[0].second, 2) << bands[0].second << " then " << bands[1].first;
        // The line steps by the font's line height.
        EXPECT_EQ(bands[1].first - bands[0].first, GetPolyFontHeight(slot));
    }
    BrActorFree(gHUD_root);
    gHUD_root = gHUD_camera = nullptr;
}

// The Options menu's rows of the left column (the choices, the sound
// labels, OK and Quit) step down by one step or whole steps of it, and the
// slider and the music choices stand on their labels' rows.
TEST_F(FrontendTest, TheOptionsRowsStepEvenly) {
    FRONTEND_InitMenuRecords();
    FRONTEND_LoadMenuFile(&gOptions_menu);
    ASSERT_TRUE(gOptions_menu.loaded);
    const tFrontend_item* items = gOptions_menu.items;
    const int rows[] = {0, 1, 2, 3, 4, 5, 9, 13, 16, 17};
    int step = items[1].y - items[0].y;
    EXPECT_GE(step, GetPolyFontHeight(items[0].font) + 8);
    for (size_t i = 1; i < std::size(rows); i++) {
        SCOPED_TRACE(rows[i]);
        int gap = items[rows[i]].y - items[rows[i - 1]].y;
        EXPECT_GT(gap, 0);
        EXPECT_EQ(gap % step, 0) << gap;
        EXPECT_EQ(items[rows[i]].x, items[0].x);
    }
    for (int i : {6, 7, 8, 10, 11, 12}) {
        EXPECT_EQ(items[i].y, items[9].y) << i;
    }
    for (int i : {14, 15}) {
        EXPECT_EQ(items[i].y, items[13].y) << i;
    }
}

}  // namespace
