// The ChangeCar menu and the car pictures: stepping through the owned cars,
// accepting and cancelling, and the tiles from a picture archive, from
// single files, and refused for names that are no car file names.
#include <string>
#include <vector>

#include "frontend/frontend_test_support.h"
#include "frontend/menu_hooks.h"
#include "race/game_progress.h"

namespace {

// Tests the menu in two ways: by calling its hooks directly, with Open and Frame in place of the
// menu loop, and by scripts of mouse and key events timed in milliseconds. Own must come before
// Open, since opening places the cursor by the chosen car. The list {0, 3, 1} with car 3 chosen
// recurs: its order differs from the car numbers, so a position mistaken for a car number shows up
// as a wrong name.
class ChangeCarTest : public FrontendTest {
  protected:
    void Open() {
        FRONTEND_Setup(kFrontend_main_menus);
        FRONTEND_SwitchMenu(&gChangeCar_menu, 1);
        gFrontend.transition.countdown = 0;
    }
    void Frame() {
        // Two such frames make 80 ms and outlast the 50 ms step delay; one does not.
        HostSleep(40);
        ChangeCar_DoFrame(&gChangeCar_menu);
    }
    void Own(std::initializer_list<int> cars, int chosen) {
        gProgress.cars_owned_count = 0;
        for (int car : cars) {
            gProgress.cars_owned[gProgress.cars_owned_count++] = car;
        }
        gProgress.chosen_car = chosen;
    }
    std::string Name() const { return gChangeCar_menu.items[2].text; }
};

TEST_F(ChangeCarTest, WithOneCarTheArrowsAreHiddenAndWithTwoTheyStepRoundTheList) {
    Own({2}, 2);
    Open();
    EXPECT_EQ(gChangeCar_menu.items[0].visible, 0);
    EXPECT_EQ(gChangeCar_menu.items[1].selectable, 0);
    EXPECT_EQ(Name(), "Car 2");
    FRONTEND_DestroyMenu(&gChangeCar_menu);

    Own({0, 3, 1}, 3);
    Open();
    EXPECT_EQ(gChangeCar_menu.items[0].visible, 1);
    EXPECT_EQ(Name(), "Car 3");
    EXPECT_EQ(std::string(gChangeCar_menu.items[3].text), "Driver 3");
    EXPECT_EQ(std::string(gChangeCar_menu.items[4].text), "Line 3.0 \nLine 3.1 \nLine 3.2");
    EXPECT_EQ(std::string(gChangeCar_menu.items[5].text), "Line 3.3");
    ChangeCar_Previous(&gChangeCar_menu);
    EXPECT_EQ(Name(), "Car 0");
    // No second step until the 50 ms step delay has passed.
    ChangeCar_Previous(&gChangeCar_menu);
    EXPECT_EQ(Name(), "Car 0");
    Frame();
    Frame();
    ChangeCar_Previous(&gChangeCar_menu);
    EXPECT_EQ(Name(), "Car 1");  // back from the first: the last
    Frame();
    Frame();
    ChangeCar_Next(&gChangeCar_menu);
    // On from position 2: (2 + 1 + 3) % 3 = 0, round the end of the list.
    EXPECT_EQ(Name(), "Car 0");
    EXPECT_EQ(gProgress.chosen_car, 3);
}

TEST_F(ChangeCarTest, AcceptTakesTheCarUnderTheCursorAndCancelKeepsTheChosenOne) {
    // Item 13 accepts and item 14 cancels. Both cases step from car 3 to car 1 first, so only the
    // accepting one ends with car 1.
    const struct {
        int item;
        int chosen;
    } cases[] = {{13, 1}, {14, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // The fixture is rebuilt by hand, so that the second case does not start from what the
        // first left.
        TearDown();
        SetUp();
        Own({0, 3, 1}, 3);
        gGame_in_progress = 1;
        FRONTEND_Setup(kFrontend_main_menus);
        gFrontend.transition.countdown = 0;
        // Main's first car tile, then in ChangeCar next, then the choice,
        // then Start race in Main.
        const int positions[][2] = {{445, 160}, {590, 205}, {c.item == 13 ? 85 : 245, 445}, {420, 410}};
        std::string script;
        int ms = 1500;
        for (const auto& p : positions) {
            // Moves the mouse, then double-clicks 200 ms later, with 1500 ms between stops: the
            // clicks fall at 1700, 3200, 4700 and 6200.
            script += "at " + std::to_string(ms) + " mouse " + std::to_string(p[0]) + " " + std::to_string(p[1]) +
                      "\nat " + std::to_string(ms + 200) + " double left\n";
            ms += 1500;
        }
        EXPECT_EQ(Run(kFrontend_main_menus, script), 1);
        // Without this the cancel case could pass with the menu never opened, as car 3 is the
        // choice from the start.
        EXPECT_FALSE(FramesOf("ChangeCar").empty());
        EXPECT_EQ(gProgress.chosen_car, c.chosen);
    }
}

TEST_F(ChangeCarTest, TilesComeFromTheArchiveOrSingleFilesAndBadNamesShowNone) {
    FRONTEND_Setup(kFrontend_main_menus);
    // The small picture is named after the short name, so these two cars ask for Rir64 and
    // Mabel64.
    std::snprintf(opponents_[0].short_name, sizeof opponents_[0].short_name, "Rir");
    std::snprintf(opponents_[1].short_name, sizeof opponents_[1].short_name, "Mabel");
    // The cases with pictures come first, so the later ones also show that a failed load replaces
    // the picture already in a slot with a blank.
    const struct {
        const char* file;
        int tiles;
        int small;
    } cases[] = {
        {"ZIPPER.TXT", 6, 1},   // PIXIES.P16 in the ZIPPERCI archive
        {"GRINDER.TXT", 6, 1},  // PIX16 files in the GRINDERCI folder
        {"NONE.TXT", 0, 0},     // no picture folder
        {".TXT", 0, 0},         // nothing before the cut
        {"AB", 0, 0},          {"..\\ZIPPER.TXT", 0, 0}, {"CARIMAGE/ZIPPER.TXT", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        int car = c.small ? (std::string(c.file) == "ZIPPER.TXT" ? 0 : 1) : 2;
        std::snprintf(opponents_[car].car_file_name, sizeof opponents_[car].car_file_name, "%s", c.file);
        EXPECT_EQ(FRONTEND_LoadCarTiles(car), c.tiles);
        EXPECT_EQ(FRONTEND_LoadCarSmallPicture(car), c.small);
        // Every slot holds a 64 x 64 picture, blank when none was found.
        for (int slot = 1; slot <= 7; slot++) {
            ASSERT_NE(gFrontend.pictures[slot], nullptr);
            EXPECT_EQ(gFrontend.pictures[slot]->width, 64);
        }
        // One pixel of the first tile and one of the sixth: either being non-zero counts as a
        // picture, both zero as blank.
        const uint16_t* a = static_cast<const uint16_t*>(BrPixelmapPixelAddress(gFrontend.pictures[1], 10, 10));
        const uint16_t* f = static_cast<const uint16_t*>(BrPixelmapPixelAddress(gFrontend.pictures[6], 60, 60));
        EXPECT_EQ(*a != 0 || *f != 0, c.tiles > 0);
    }
}

TEST_F(ChangeCarTest, LeftAndRightStepTheCarsAndReturnAcceptsTheOneShown) {
    // The start is position 1 of {0, 3, 1}: KP6, KP6, KP4 goes to positions 2, 0, 2 and ends on
    // car 1.
    const struct {
        std::vector<const char*> keys;
        int chosen;
    } cases[] = {
        {{"RIGHT"}, 1},
        {{"LEFT"}, 0},
        {{"LEFT", "LEFT"}, 1},
        {{"KP6", "KP6", "KP4"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.size());
        TearDown();
        SetUp();
        Own({0, 3, 1}, 3);
        Open();
        std::string script;
        int ms = 100;
        for (const char* key : c.keys) {
            script += "at " + std::to_string(ms) + " key down " + key + "\nat " + std::to_string(ms + 60) + " key up " +
                      key + "\n";
            ms += 200;
        }
        ASSERT_TRUE(HostLoadInputScript(script.c_str()));
        // These frames make 1000 ms, well past the last key up of the longest script at 560 ms.
        for (int frame = 0; frame < 25; frame++) {
            Frame();
        }
        EXPECT_EQ(Name(), "Car " + std::to_string(c.chosen));
        // Puts the selection straight on the accept item, so RETURN needs no moves first.
        gFrontend.selected = 13;
        ASSERT_TRUE(HostLoadInputScript("at 100 key down RETURN\nat 160 key up RETURN\n"));
        // Stops once the menu has changed, since Frame would go on driving ChangeCar after it was
        // left.
        for (int frame = 0; frame < 10 && gFrontend.menu == &gChangeCar_menu; frame++) {
            Frame();
        }
        EXPECT_EQ(gFrontend.menu, &gMain_menu);
        EXPECT_EQ(gProgress.chosen_car, c.chosen);
    }
}

}  // namespace
