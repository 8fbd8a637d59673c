// Tests of the mouse pointer: when it counts as moved, the pacing of its
// draws, its five rectangles and the saved screen areas.
#include "platform/mouse_pointer.h"
#include "platform/keyboard.h"
#include "platform/media_test_support.h"
#include "platform/timed_input_test_support.h"

namespace {

class MousePointerTest : public MediaTest {
  protected:
    void SetUp() override {
        MediaTest::SetUp();
        StartClockAndKeyboardForTest();
        ResetMousePointerForTests();
    }
    void TearDown() override {
        ResetMousePointerForTests();
        ResetKeyboardForTests();
        MediaTest::TearDown();
    }
    static void MoveMouse(int x, int y) {
        ASSERT_TRUE(HostLoadInputScript(("mouse " + std::to_string(x) + " " + std::to_string(y) + "\n").c_str()));
        HostSleep(1);
    }
};

TEST_F(MousePointerTest, ThePointerCountsOnceTheMouseMovesAfterItWasShown) {
    MoveMouse(100, 100);
    ShowMousePointer();
    EXPECT_EQ(gMouse_pointer_visible, 1);
    EXPECT_EQ(gMouse_moved, 0);
    EXPECT_EQ(DrawMousePointer(), 0);  // standing still: nothing drawn
    EXPECT_EQ(gMouse_moved, 0);
    MoveMouse(120, 90);
    EXPECT_EQ(DrawMousePointer(), 1);
    EXPECT_EQ(gMouse_moved, 1);
    EXPECT_EQ(gPointer_x, 120);
    EXPECT_EQ(gPointer_y, 90);
    EXPECT_EQ(DrawMousePointer(), 0);  // still, but it stays counted as moved
    EXPECT_EQ(gMouse_moved, 1);
    ShowMousePointer();  // shown again: not moved
    EXPECT_EQ(gMouse_moved, 0);
    HideMousePointer();
    EXPECT_EQ(gMouse_pointer_visible, 0);
}

TEST_F(MousePointerTest, DrawsAreMoreThanTwentyMillisecondsApart) {
    ShowMousePointer();
    DrawMousePointer();
    uint32_t first = PDGetMilliseconds();
    HostSleep(5);
    DrawMousePointer();
    EXPECT_GE(PDGetMilliseconds() - first, 21u);
    EXPECT_LT(PDGetMilliseconds() - first, 24u);
    HostSleep(40);
    uint32_t late = PDGetMilliseconds();
    DrawMousePointer();  // already due: no wait
    EXPECT_LT(PDGetMilliseconds() - late, 2u);
}

TEST_F(MousePointerTest, TheCrossHairRunsToTheScreensEdges) {
    int r[kMouse_pointer_polys][4];
    MousePointerRectangles(100, 50, 640, 480, r);
    const int want[kMouse_pointer_polys][4] = {
        {99, 0, 5, 41}, {99, 60, 5, 434}, {0, 49, 91, 5}, {110, 49, 544, 5}, {93, 43, 16, 16}};
    for (int i = 0; i < kMouse_pointer_polys; i++) {
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(r[i][k], want[i][k]) << i << " " << k;
        }
    }
    // At the corner the top and left lines have no length.
    MousePointerRectangles(0, 0, 640, 480, r);
    EXPECT_LE(r[kPointer_top][3], 0);
    EXPECT_LE(r[kPointer_left][2], 0);
    EXPECT_EQ(r[kPointer_centre][0], -7);
}

TEST_F(MousePointerTest, SavedAreasGoBackNewestFirstUnlessOnlyForgotten) {
    gBack_screen = MakeTestPixelmap(BR_PMT_RGB_565, 64, 48, nullptr, 0x1111);
    gMouse_slots[0].saved = MakeTestPixelmap(BR_PMT_RGB_565, 16, 16, nullptr, 0);
    MoveMouse(30, 20);
    ShowMousePointer();
    MoveMouse(31, 20);
    DrawMousePointer();  // keeps the area at ((31 - 7) & ~3, 13)
    EXPECT_EQ(gMouse_slots[0].in_use, 1);
    EXPECT_EQ(gMouse_slots[0].x, 24);
    EXPECT_EQ(gMouse_slots[0].y, 13);
    BrPixelmapFill(gBack_screen, 0x2222);
    RestoreMouseBackgrounds(0);  // forgets only
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 24, 13), 0x2222u);
    DrawMousePointer();
    BrPixelmapFill(gBack_screen, 0x3333);
    RestoreMouseBackgrounds(1);
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 24, 13), 0x2222u);
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 24 + 16, 13), 0x3333u);
    gHardware_screen = 1;  // the game's screen: nothing kept or put back
    DrawMousePointer();
    EXPECT_EQ(gMouse_slots[0].in_use, 0);
    HideMousePointer();
    EXPECT_EQ(gMouse_slots[0].saved, nullptr);
    BrPixelmapFree(gBack_screen);
    gBack_screen = nullptr;
}

}  // namespace
