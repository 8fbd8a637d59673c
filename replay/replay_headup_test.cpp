#include <gtest/gtest.h>

#include "game/camera.h"
#include "platform/utility.h"
#include "replay/playback.h"
#include "replay/replay_controls.h"
#include "replay/replay_headup.h"

namespace {

class ReplayHeadupTest : public ::testing::Test {
  protected:
    void SetUp() override { gReplay = {1.0f, 1, 1, 0, 0, 0, 0, 0}; }
    void TearDown() override { gReplay = {1.0f, 1, 1, 0, 0, 0, 0, 0}; }
};

TEST_F(ReplayHeadupTest, TheModeIconFollowsTheRateAndTheJumps) {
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
    EXPECT_EQ(ReplayProgressX(443, 612, 3000, 1000, 5000), 443 + 169 / 2);
    EXPECT_EQ(ReplayProgressX(443, 612, 5000, 1000, 5000), 612);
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
    const char* text = GetGameText(263);
    EXPECT_STREQ(name, text != nullptr ? text : "");
    EXPECT_NE(ReplayCameraName(6999), nullptr);
    EXPECT_EQ(ReplayCameraName(7000), nullptr);
    gCamera_mode = saved_mode;
    gReplay_controls = saved;
}

}  // namespace
