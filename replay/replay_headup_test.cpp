/*
 * Checks the replay head-up in two ways. The icon, progress bar, camera name timing and text
 * placement are called directly with chosen numbers, after setting the globals they read. The demo
 * fixture instead draws the whole head-up on a 640 x 480 screen twice, with and without the
 * camera's name, and takes the pixels that differ as the name. Those globals are shared by the
 * tests, so they are set or put back around each use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "cars/test_car_test_support.h"
#include "game/camera.h"
#include "game/game_test_support.h"
#include "game/overlay_test_support.h"
#include "game/status_panel.h"
#include "platform/pixelmap_fonts.h"
#include "platform/poly_fonts.h"
#include "platform/screen_modes.h"
#include "platform/utility.h"
#include "replay/playback.h"
#include "replay/replay.h"
#include "replay/replay_controls.h"
#include "replay/replay_headup.h"

namespace {

// Each test starts from and leaves behind the same replay state at rate 1, because ReplayModeImage
// reads the global gReplay.
class ReplayHeadupTest : public ::testing::Test {
  protected:
    void SetUp() override { gReplay = {1.0f, 1, 1, 0, 0, 0, 0, 0}; }
    void TearDown() override { gReplay = {1.0f, 1, 1, 0, 0, 0, 0, 0}; }
};

TEST_F(ReplayHeadupTest, TheModeIconFollowsTheRateAndTheJumps) {
    // The pairs on either side of a limit matter most: 1.0 is play but 1.2 is fast forward, 0.5
    // counts as a pause, and a rate of -100 with jumping set must not read as rewind.
    struct tCase {
        float rate;
        int jumping;
        int image;
    } cases[] = {
        {1.0f, 0, kReplay_image_play},          {-1.0f, 0, kReplay_image_play_backwards},
        {1.2f, 0, kReplay_image_fast_forward},  {-8.0f, 0, kReplay_image_rewind},
        {0.0f, 0, kReplay_image_pause},         {0.5f, 0, kReplay_image_pause},
        {-100.0f, 1, kReplay_image_jump_start}, {100.0f, 1, kReplay_image_jump_end},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.rate);
        gReplay.rate = c.rate;
        gReplay.jumping = c.jumping;
        EXPECT_EQ(ReplayModeImage(), c.image);
    }
}

TEST_F(ReplayHeadupTest, TheProgressBarSpansTheReplayAndAnEmptySpanIsFull) {
    EXPECT_EQ(ReplayProgressX(443, 612, 1000, 1000, 5000), 443);
    // Half of the 169 pixels, rounded down to 84 by the integer division on both sides.
    EXPECT_EQ(ReplayProgressX(443, 612, 3000, 1000, 5000), 443 + 169 / 2);
    EXPECT_EQ(ReplayProgressX(443, 612, 5000, 1000, 5000), 612);
    // Clocks outside the span, here past its end and then before its start, are held at the bar's
    // ends.
    EXPECT_EQ(ReplayProgressX(443, 612, 9000, 1000, 5000), 612);
    EXPECT_EQ(ReplayProgressX(443, 612, 500, 1000, 5000), 443);
    EXPECT_EQ(ReplayProgressX(240, 306, 1000, 1000, 1000), 306);
}

TEST_F(ReplayHeadupTest, TheCameraNameShowsForTwoSecondsAfterAChange) {
    tReplay_controls saved = gReplay_controls;
    int saved_mode = gCamera_mode;
    gCamera_mode = 1;
    gReplay_controls.camera_change_time = 5000;
    const char* name = ReplayCameraName(5000);
    ASSERT_NE(name, nullptr);
    // Text 262 belongs to camera mode 0, so mode 1 reads 263. The comparison allows for a run with
    // no texts loaded, where the name is empty but not null.
    const char* text = GetGameText(263);
    EXPECT_STREQ(name, text != nullptr ? text : "");
    EXPECT_NE(ReplayCameraName(6999), nullptr);
    EXPECT_EQ(ReplayCameraName(7000), nullptr);
    gCamera_mode = saved_mode;
    gReplay_controls = saved;
}

// A text over the rectangle moves left or up, whichever is shorter and
// stays on the screen; a text clear of it stays where it is.
TEST(ReplayTextPlace, ATextOverTheRectangleTakesTheShorterMoveClearOfIt) {
    // Left, top, right and bottom, the last two exclusive. That is why a text ending exactly at
    // 388, or starting at 476, already counts as clear in the cases below.
    const int panel[4] = {336, 388, 636, 476};
    struct tCase {
        int x, y, width, height;
        int to_x, to_y;
    } cases[] = {
        {183, 410, 213, 33, 183, 355},  // up 55 rather than left 60
        {300, 400, 60, 20, 276, 400},   // left 24 rather than up 32
        {0, 410, 500, 33, 0, 355},      // too wide to go left
        {100, 380, 200, 33, 100, 380},  // ends left of the panel
        {400, 350, 100, 38, 400, 350},  // ends above it
        {400, 476, 100, 4, 400, 476},   // below it
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        int x = c.x, y = c.y;
        ReplayTextClearOf(panel, c.width, c.height, &x, &y);
        EXPECT_EQ(x, c.to_x);
        EXPECT_EQ(y, c.to_y);
    }
}

// The demo's fonts and status panel picture, a 640 x 480 screen and a
// chosen opponent whose panel is on.
class ReplayHeadupDemoTest : public GameDataTest {
  protected:
    void SetUp() override {
        GameDataTest::SetUp();
        // The demo's data must be chosen before the fonts are loaded further down.
        data_path_.UseDemo();
        gBack_screen_type = BR_PMT_RGB_565;
        gPacked_data_mode = 0;
        saved_layout_ = gScreen_layout_index;
        // Any value but 0 selects the second layout, whose positions suit the 640 x 480 screen
        // made below.
        gScreen_layout_index = 1;
        saved_mode_ = gCamera_mode;
        saved_controls_ = gReplay_controls;
        gReplay = {1.0f, 1, 1, 0, 0, 0, 0, 0};
        InitFontTable();
        InitPolyFonts();
        LoadFont(kHeadup_font_kind);
        screen_ = std::make_unique<tOverlay_screen>(640, 480, 0);
        gHUD_root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        gHUD_camera = BrActorAdd(gHUD_root, MakeScreenCamera(640, 480));
        gStatus_opponent = &opponent_;
        gStatus_panel_on = 1;
    }
    void TearDown() override {
        ResetStatusPanelForTests();
        // The test points this entry at names in its own local array, which are gone by now.
        gGame_texts[kCamera_name_text] = nullptr;
        // Freeing the root also frees the camera attached under it, so both pointers are cleared
        // together.
        BrActorFree(gHUD_root);
        gHUD_root = gHUD_camera = nullptr;
        screen_.reset();
        DisposeFont(kHeadup_font_kind);
        ResetPolyFontsForTests();
        gCamera_mode = saved_mode_;
        gReplay_controls = saved_controls_;
        gScreen_layout_index = saved_layout_;
        gBack_screen_type = 0;
        GameDataTest::TearDown();
    }
    // The head-up drawn on a black screen: its pixels.
    std::vector<br_uint32> Drawn() {
        // Starting from black makes two drawings comparable pixel by pixel. Rows are stored one
        // after another, so pixel (x, y) sits at y * 640 + x.
        BrPixelmapFill(gBack_screen, 0);
        RenderReplayHeadup();
        std::vector<br_uint32> pixels;
        for (int y = 0; y < 480; y++) {
            for (int x = 0; x < 640; x++) {
                pixels.push_back(screen_->Pixel(x, y));
            }
        }
        return pixels;
    }
    // These repeat the font and text numbers that the head-up code keeps private, and must change
    // along with them.
    enum { kHeadup_font_kind = 4, kCamera_name_text = 262 };
    TestCar opponent_;
    std::unique_ptr<tOverlay_screen> screen_;
    int saved_layout_ = 0;
    int saved_mode_ = 0;
    tReplay_controls saved_controls_{};
};

// The camera's name (and the export's message, drawn at the same place)
// ends left of the camera icon where it fits there, and keeps off the
// opponent status panel.
TEST_F(ReplayHeadupDemoTest, TheCameraNameKeepsOffTheOpponentStatusPanel) {
    int panel[4];
    ASSERT_TRUE(StatusPanelRectangle(panel));
    char names[][32] = {"CHASE CAMERA", "RECORDING", "SWINGING CHASE CAMERA", "IN"};
    gCamera_mode = 0;
    for (char* name : names) {
        SCOPED_TRACE(name);
        gGame_texts[kCamera_name_text] = name;
        // A change 5000 ms ago is past the 2000 ms limit, so the first drawing has no name; the
        // second, with a change just now, has it. The head-up's images are not loaded by this
        // fixture, so the blinking picture adds no difference of its own.
        gReplay_controls.camera_change_time = PDGetMilliseconds() - 5000;
        std::vector<br_uint32> without = Drawn();
        gReplay_controls.camera_change_time = PDGetMilliseconds();
        std::vector<br_uint32> with = Drawn();
        // The box starts inside out, so the first changed pixel sets all four sides. Its right and
        // bottom are exclusive, like the panel's.
        int box[4] = {640, 480, -1, -1};
        int changed = 0, on_panel = 0;
        for (int y = 0; y < 480; y++) {
            for (int x = 0; x < 640; x++) {
                if (with[y * 640 + x] == without[y * 640 + x]) {
                    continue;
                }
                changed++;
                on_panel += x >= panel[0] && x < panel[2] && y >= panel[1] && y < panel[3];
                box[0] = std::min(box[0], x);
                box[1] = std::min(box[1], y);
                box[2] = std::max(box[2], x + 1);
                box[3] = std::max(box[3], y + 1);
            }
        }
        // Proves that a name was drawn at all; without it, a blank drawing would pass the panel
        // check.
        EXPECT_GT(changed, 40);
        EXPECT_EQ(on_panel, 0) << box[0] << ", " << box[1] << " to " << box[2] << ", " << box[3];
        // Only a name narrower than the icon's x of 400 can end left of it. One 398 wide is held
        // at x 0 and still ends in time, while a wider one has to run past.
        if (GetTextWidthInFont(&gPixelmap_fonts[kHeadup_font_kind], name) < gReplay_layouts[1].camera_x) {
            EXPECT_LE(box[2], gReplay_layouts[1].camera_x);
        }
    }
    // Without the panel the name stands on the camera icon's line.
    gStatus_panel_on = 0;
    gGame_texts[kCamera_name_text] = names[0];
    gReplay_controls.camera_change_time = PDGetMilliseconds() - 5000;
    std::vector<br_uint32> without = Drawn();
    gReplay_controls.camera_change_time = PDGetMilliseconds();
    std::vector<br_uint32> with = Drawn();
    int top = 480;
    for (int i = 0; i < 640 * 480; i++) {
        if (with[i] != without[i]) {
            top = std::min(top, i / 640);
        }
    }
    // With no panel to avoid, nothing may lift the text, so no changed pixel lies above the icon's
    // top line.
    EXPECT_GE(top, gReplay_layouts[1].camera_y);
}

}  // namespace
