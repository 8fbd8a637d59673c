// Keys and mouse over small menus made in the test: up and down over the
// eligible items, Escape back to the menu before, radio groups, bars,
// sliders, handlers that keep a group menu, and the item under the mouse.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "frontend/frontend_test_support.h"
#include "frontend/menu_hooks.h"
#include "game/saved_games.h"

namespace {

// Drives small menus built in memory, and two real ones, with simulated keys and checks where the
// selection, the item states and the current menu end up. MakeMenu fills a menu, a test adjusts
// its items, Enter makes it current, and Press or Frame runs its input. FRONTEND_DestroyMenu then
// releases whichever menu is open at the end. The menus are global and reused, so MakeMenu clears
// them before each use.
int gHandler_calls = 0;
// The count lets a test see that the handler ran, and ran once, though the menu did not change.
int KeepGroupMenu(tFrontend_menu*) {
    gHandler_calls++;
    return kMenu_keep_group;
}

tFrontend_menu gChild_menu;
tFrontend_menu gParent_menu;

// A menu of count items in a column, 20 pixels apart, all selectable.
void MakeMenu(tFrontend_menu* m, const char* name, int count, tFrontend_hook* frame) {
    std::memset(m, 0, sizeof *m);
    std::snprintf(m->name, sizeof m->name, "%s", name);
    m->item_count = count;
    m->on_frame = frame;
    // Marked as loaded, because these menus have no description file to read.
    m->loaded = 1;
    for (int i = 0; i < count; i++) {
        tFrontend_item& item = m->items[i];
        item.kind = kItem_label;
        item.selectable = 1;
        item.visible = 1;
        item.x = 100;
        // Item 3, for example, covers x 100 to 200 and y 60 to 80. Neighbours share an edge.
        item.y = 20 * i;
        item.width = 100;
        item.height = 20;
        item.fixed_size = 1;
    }
}

class MenuNavigationTest : public FrontendTest {
  protected:
    void SetUp() override {
        FrontendTest::SetUp();
        gHandler_calls = 0;
        FRONTEND_CreateBackdropMaterials();
        // Items and sliders are counted from 0, so -1 has to stand for none.
        gFrontend.editing_item = -1;
        gFrontend.grabbed_slider = -1;
        gFrontend.set_up = 1;
        for (int slot : {kFrontend_filled_cell, kFrontend_empty_cell}) {
            // The cell pictures are plain red and plain blue in 565 format, so one pixel tells
            // which was copied. The copy is skipped for maps of another format.
            gFrontend.pictures[slot] = BrPixelmapAllocate(BR_PMT_RGB_565, 8, 8, nullptr, 0);
            BrPixelmapFill(gFrontend.pictures[slot], slot == kFrontend_filled_cell ? 0xF800 : 0x001F);
        }
        // Must be above both cell slots, or the input code takes them for missing and leaves the
        // bar as it was.
        gFrontend.picture_count = kFrontend_picture_slots + 1;
    }
    void Enter(tFrontend_menu* menu) {
        gFrontend.menu = menu;
        FRONTEND_CreateMenu(menu);
        // Zeroed here and after each frame, so that no transition is still counting when the next
        // key arrives.
        gFrontend.transition.countdown = 0;
    }
    // One frame of the current menu; its result.
    int Frame() {
        // Taken before the frame runs, as the frame may switch gFrontend.menu. A menu without its
        // own frame gets the standard input, as in the game.
        tFrontend_menu* m = gFrontend.menu;
        int result = m->on_frame != nullptr ? m->on_frame(m) : FRONTEND_ProcessMenuInput(m);
        gFrontend.transition.countdown = 0;
        HostSleep(20);
        return result;
    }
    // A key held for one frame and let go for the next; the first frame's result.
    int Press(const char* key) {
        // The second frame, without the key, makes the next Press a new press and not a longer
        // hold. After a menu switch it runs in the new menu.
        HoldOnlyKeys({key}, {key});
        int result = Frame();
        HoldOnlyKeys({key}, {});
        Frame();
        return result;
    }
    // The top left pixel is enough, since the cell pictures are of one colour.
    uint32_t CellColour(int item) { return BrPixelmapPixelGet(gFrontend.buttons[item].maps[0], 0, 0); }
};

TEST_F(MenuNavigationTest, KeysWalkTheEligibleItemsWrappingAtBothEnds) {
    // Items 1, 3 and 5 are left to walk over. Two Ups from 5 go to 3 and then 1; the group frame
    // has to wrap in the same way.
    const struct {
        int frame_kind;  // 0 standard input, 1 group frame
        std::vector<const char*> keys;
        int start;
        int expected;
    } cases[] = {
        {0, {"DOWN"}, 1, 3},          // item 2 is disabled
        {0, {"DOWN", "DOWN"}, 1, 5},  // item 4 is hidden
        {0, {"DOWN"}, 5, 1},          // past the last: the first eligible (0 is a label)
        {0, {"UP"}, 1, 5},            // before the first: the last eligible
        {0, {"UP", "UP"}, 5, 1},     {1, {"DOWN"}, 5, 1}, {1, {"UP"}, 1, 5}, {1, {"DOWN", "DOWN"}, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame_kind) + " from " + std::to_string(c.start));
        MakeMenu(&gParent_menu, "Fixture", 6, c.frame_kind ? FRONTEND_DoGroupMenuFrame : nullptr);
        gParent_menu.items[0].selectable = 0;
        gParent_menu.items[2].selectable = -1;
        gParent_menu.items[4].visible = 0;
        Enter(&gParent_menu);
        // Set after Enter, so that the start does not depend on what creating the menu selects.
        gFrontend.selected = c.start;
        for (const char* key : c.keys) {
            Press(key);
        }
        EXPECT_EQ(gFrontend.selected, c.expected);
        FRONTEND_DestroyMenu(&gParent_menu);
    }
}

TEST_F(MenuNavigationTest, AMenuWithoutEligibleItemsKeepsItsSelectionAtZero) {
    // The cast gives both entries of the list one type; a null frame means the standard input.
    for (tFrontend_hook* frame : {static_cast<tFrontend_hook*>(nullptr), &FRONTEND_DoGroupMenuFrame}) {
        MakeMenu(&gParent_menu, "Empty", 4, frame);
        for (int i = 0; i < 4; i++) {
            gParent_menu.items[i].selectable = 0;
        }
        Enter(&gParent_menu);
        for (const char* key : {"UP", "DOWN"}) {
            Press(key);
            // Both searches fall back to 0 when they find nothing, even though item 0 is not
            // eligible here.
            EXPECT_EQ(gFrontend.selected, 0) << key;
        }
        FRONTEND_DestroyMenu(&gParent_menu);
    }
}

TEST_F(MenuNavigationTest, EscapeGoesBackWithTheRememberedItemAndListTops) {
    MakeMenu(&gParent_menu, "Parent", 6, nullptr);
    MakeMenu(&gChild_menu, "Child", 3, nullptr);
    gParent_menu.items[4].target = &gChild_menu;
    gParent_menu.scroll_list_count = 1;
    gParent_menu.scroll_lists[0] = {10, 2, 7, 5, 5, {0}, 7, 0};
    Enter(&gParent_menu);
    gFrontend.selected = 4;
    // The top is changed once the menu is open, and zeroed again while the child is up. Getting 9
    // back shows that it was remembered at the switch and restored on return.
    gParent_menu.scroll_lists[0].top = 9;
    Press("RETURN");
    ASSERT_EQ(gFrontend.menu, &gChild_menu);
    EXPECT_EQ(gChild_menu.back_menu, &gParent_menu);
    gParent_menu.scroll_lists[0].top = 0;
    EXPECT_EQ(Press("ESCAPE"), kMenu_stay);
    ASSERT_EQ(gFrontend.menu, &gParent_menu);
    EXPECT_EQ(gFrontend.selected, 4);
    EXPECT_EQ(gParent_menu.scroll_lists[0].top, 9);
    // Escape in a menu without a back menu leaves the front end.
    EXPECT_EQ(Press("ESCAPE"), kMenu_leave);
    FRONTEND_DestroyMenu(&gParent_menu);
}

TEST_F(MenuNavigationTest, ChoosingARadioItemTurnsItOnAndTheOthersOff) {
    MakeMenu(&gParent_menu, "Radio", 5, nullptr);
    for (int i = 1; i <= 3; i++) {
        gParent_menu.items[i].group = 1;
        gParent_menu.items[i].toggleable = 1;
    }
    gParent_menu.items[1].on = 1;
    gParent_menu.items[4].group = 2;  // another group is left alone
    gParent_menu.items[4].on = 1;
    Enter(&gParent_menu);
    // 2 comes twice to show that choosing an item already on leaves it on.
    for (int chosen : {3, 2, 2}) {
        gFrontend.selected = chosen;
        Press("RETURN");
        for (int i = 1; i <= 3; i++) {
            EXPECT_EQ(gParent_menu.items[i].on, i == chosen) << chosen << " " << i;
        }
        EXPECT_EQ(gParent_menu.items[4].on, 1);
    }
    FRONTEND_DestroyMenu(&gParent_menu);
}

TEST_F(MenuNavigationTest, ChoosingTheFourthOfFiveBarCellsFillsOneToFour) {
    MakeMenu(&gParent_menu, "Bar", 6, nullptr);
    gParent_menu.bar_count = 1;
    gParent_menu.bars[0].first_item = 1;
    gParent_menu.bars[0].last_item = 5;
    for (int i = 1; i <= 5; i++) {
        gParent_menu.items[i].bar = 1;
        // The cells start empty, so 1 to 4 turning red is the work of the choice, while cell 5
        // must stay blue.
        gParent_menu.items[i].image = kFrontend_empty_cell;
    }
    Enter(&gParent_menu);
    gFrontend.selected = 4;
    Press("RETURN");
    for (int i = 1; i <= 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CellColour(i), i <= 4 ? 0xF800u : 0x001Fu);
        EXPECT_EQ(gParent_menu.items[i].on, i == 4);
    }
    FRONTEND_DestroyMenu(&gParent_menu);
}

TEST_F(MenuNavigationTest, ASliderMovesATenthOfItsTrackAPressAndStopsAtItsEnds) {
    MakeMenu(&gParent_menu, "Slider", 7, FRONTEND_DoGroupMenuFrame);
    Enter(&gParent_menu);
    // The slider is added after Enter, on the already created menu, and held by reference to read
    // its value after each press.
    tFrontend_slider& slider = gFrontend.sliders[gFrontend.slider_count++];
    slider = tFrontend_slider{0, 1, 4, 100, 0.5f, nullptr};
    Frame();  // lays the slider out
    EXPECT_EQ(gParent_menu.items[4].x, 100);
    EXPECT_EQ(gParent_menu.items[5].width, 100);
    gFrontend.selected = 2;
    // The track is 100 pixels and starts at half, so a press is worth 10: 50 to 60, then 90, then
    // 110 held at 100. Four Lefts give 60, eight more would give -20 and stop at 0, and one Right
    // gives 10.
    const struct {
        const char* key;
        int presses;
        int pixels;
    } steps[] = {{"RIGHT", 1, 60}, {"RIGHT", 3, 90}, {"RIGHT", 2, 100},
                 {"LEFT", 4, 60},  {"LEFT", 8, 0},   {"RIGHT", 1, 10}};
    for (const auto& s : steps) {
        for (int n = 0; n < s.presses; n++) {
            Press(s.key);
        }
        // Tenths added up in a float are not exact, so the value is rounded to the nearest pixel
        // before comparing.
        EXPECT_EQ(static_cast<int>(slider.value * 100.0f + 0.5f), s.pixels) << s.key;
        EXPECT_EQ(gParent_menu.items[2].width, s.pixels);
        EXPECT_EQ(gFrontend.selected, 3);  // the knob
    }
    FRONTEND_DestroyMenu(&gParent_menu);
}

TEST_F(MenuNavigationTest, AHandlerReturningFourKeepsAGroupMenuDespiteItsTarget) {
    MakeMenu(&gParent_menu, "Group", 3, FRONTEND_DoGroupMenuFrame);
    MakeMenu(&gChild_menu, "Child", 2, nullptr);
    gParent_menu.items[1].handler = KeepGroupMenu;
    gParent_menu.items[1].target = &gChild_menu;
    gParent_menu.items[2].target = &gChild_menu;
    Enter(&gParent_menu);
    gFrontend.selected = 1;
    EXPECT_EQ(Press("RETURN"), kMenu_stay);
    // Press runs two frames, yet the handler is called in the first one only.
    EXPECT_EQ(gHandler_calls, 1);
    EXPECT_EQ(gFrontend.menu, &gParent_menu);
    // Item 2 has the same target but no handler, so here the switch goes through.
    gFrontend.selected = 2;
    Press("RETURN");
    EXPECT_EQ(gFrontend.menu, &gChild_menu);
    // The child is the open menu by now, so it is the one to destroy.
    FRONTEND_DestroyMenu(&gChild_menu);
}

TEST_F(MenuNavigationTest, TheMouseTakesTheLowestEligibleItemUnderItEdgesIncluded) {
    MakeMenu(&gParent_menu, "Mouse", 4, nullptr);
    // Items 1 and 2 overlap; 3 is not selectable.
    gParent_menu.items[1] = gParent_menu.items[0];
    gParent_menu.items[1].x = 300;
    gParent_menu.items[1].y = 200;
    gParent_menu.items[2] = gParent_menu.items[1];
    gParent_menu.items[2].x = 350;
    gParent_menu.items[3] = gParent_menu.items[1];
    gParent_menu.items[3].y = 100;
    gParent_menu.items[3].selectable = 0;
    Enter(&gParent_menu);
    // Item 1 spans x 300 to 400 and item 2 x 350 to 450, both y 200 to 220. At 400 both are hit
    // and 1 wins; 401 is left to 2, and 451 to nobody. The point 350, 120 lies on item 3, which
    // may not be chosen.
    const struct {
        int x, y, expected;
    } cases[] = {
        {300, 200, 1},  {400, 220, 1},  {401, 220, 2}, {450, 220, 2},
        {451, 220, -1}, {350, 120, -1}, {100, 0, 0},   {299, 210, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FRONTEND_ItemAtPoint(&gParent_menu, c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    FRONTEND_DestroyMenu(&gParent_menu);
}

// Menus with frames of their own that take the standard keys: up and down
// reach every item that may be chosen, one after the other and round (the
// Wrecks menu's own tests do the same with wrecks on its turntable).
TEST_F(FrontendTest, ChangeCarAndLoadGameMoveByUpAndDownOverEveryEligibleItem) {
    const struct {
        tFrontend_menu* menu;
        int entry;
    } cases[] = {
        {&gChangeCar_menu, kFrontend_main_menus},
        {&gLoadGame_menu, kFrontend_main_menus},
    };
    for (const auto& c : cases) {
        for (const char* key : {"DOWN", "UP"}) {
            SCOPED_TRACE(std::string(c.menu->name) + " " + key);
            // One test covers four runs, so the fixture is taken down and set up again by hand to
            // start each from a fresh front end.
            TearDown();
            SetUp();
            gProgress.cars_owned_count = 3;
            gProgress.cars_owned[1] = 1;
            gProgress.cars_owned[2] = 2;
            FRONTEND_Setup(c.entry);
            if (gFrontend.menu != c.menu) {
                FRONTEND_SwitchMenu(c.menu, 1);
            }
            gFrontend.transition.countdown = 0;
            HostSleep(20);
            // One frame runs before the eligible items are collected, so that changes the menu's
            // own frame makes to them are counted.
            c.menu->on_frame(c.menu);
            std::set<int> eligible;
            for (int i = 0; i < c.menu->item_count; i++) {
                if (FRONTEND_ItemEligible(c.menu, i)) {
                    eligible.insert(i);
                }
            }
            // With a single item the selection could not be seen to move.
            ASSERT_GE(eligible.size(), 2u);
            std::string script;
            // One press more than there are items, to see the wrap. Presses are 200 ms apart and
            // last 60 ms: three items give keys down at 100, 300, 500 and 700.
            for (size_t k = 0; k <= eligible.size(); k++) {
                script += "at " + std::to_string(100 + 200 * k) + " key down " + key + "\nat " +
                          std::to_string(160 + 200 * k) + " key up " + key + "\n";
            }
            ASSERT_TRUE(HostLoadInputScript(script.c_str()));
            // Where the menu started, then one stop a press.
            std::vector<int> order = {gFrontend.selected};
            // Ten frames of 20 ms make one press interval, with one interval to spare: for three
            // items 50 frames, 1000 ms, well past the last release at 760.
            for (int frame = 0; frame < 10 * static_cast<int>(eligible.size() + 2); frame++) {
                HostSleep(20);
                // An exit of the program arrives here as an exception, and is reported with its
                // message instead of ending the test run.
                try {
                    c.menu->on_frame(c.menu);
                } catch (const tHost_exit_record& exit) {
                    FAIL() << exit.code << ": " << HostLastMessageBoxText();
                }
                ASSERT_EQ(gFrontend.menu, c.menu);
                // Only changes are noted. A press spans several frames, so one that moved twice
                // would add an extra stop and break the count below.
                if (order.back() != gFrontend.selected) {
                    order.push_back(gFrontend.selected);
                }
            }
            // The start plus one stop for each press, which is the number of items plus one.
            EXPECT_EQ(order.size(), eligible.size() + 2);
            // The start is left out, as it need not be an eligible item; the stops after it must
            // cover exactly the eligible ones.
            std::set<int> seen(order.begin() + 1, order.end());
            EXPECT_EQ(seen, eligible);
            // LoadGame holds the saved games while it is open.
            DisposeSavedGamesList();
        }
    }
}

}  // namespace
