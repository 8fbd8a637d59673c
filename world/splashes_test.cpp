#include <filesystem>

#include "game/game_test_support.h"
#include "platform/actor_utilities.h"
#include "platform/platform_test_support.h"
#include "race/race_state.h"
#include "world/effects_test_support.h"
#include "world/world_test_support.h"

namespace {

namespace fs = std::filesystem;

class SplashTest : public EffectsTest {
  protected:
    void SetUp() override {
        EffectsTest::SetUp();
        picture_ = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 4, nullptr, 0);
        InitSplashSprites(&picture_, 1);
        box_.min = br_vector3{{-0.3f, -0.2f, -0.7f}};
        box_.max = br_vector3{{0.3f, 0.2f, 0.7f}};
        BrMatrix34Identity(&matrix_);
    }
    void TearDown() override {
        DisposeSplashes();
        EffectsTest::TearDown();
    }
    // The body at height y moving at the velocity through the water at 0.
    void Splash(float y, br_vector3 velocity) {
        matrix_.m[3][1] = y;
        br_vector3 spin{{0.0f, 0.0f, 0.0f}}, up{{0.0f, 1.0f, 0.0f}};
        SplashBody(body_, &velocity, &spin, &up, 0.0f, &box_, &matrix_, 40);
    }
    br_pixelmap* picture_ = nullptr;
    br_bounds3 box_{};
    br_matrix34 matrix_{};
};

TEST_F(SplashTest, OnlyAMovingBoxThatCutsTheWaterSplashes) {
    const struct {
        float y, speed;
        bool splashes;
    } cases[] = {{0.0f, 0.14f, false},  // at rest: below 1 / 6.9
                 {0.5f, 5.0f, false},   // wholly above
                 {-0.5f, 5.0f, false},  // wholly under
                 {0.1f, 0.15f, true},   // cut, slowly
                 {-0.1f, 5.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        UpdateSplashSprites(&gCamera_to_world);
        UpdateSplashSprites(&gCamera_to_world);
        ASSERT_EQ(gSplash_mask, 0u);
        gNext_splash = 0;
        Splash(c.y, br_vector3{{0.0f, 0.0f, -c.speed}});
        EXPECT_EQ(gSplash_mask != 0, c.splashes);
    }
}

TEST_F(SplashTest, TheLeadingEndSplashesFirstAndASpriteLastsOneFrame) {
    Splash(0.0f, br_vector3{{0.0f, 0.0f, -5.0f}});
    EXPECT_EQ(CountBits(gSplash_mask), 4);  // the leading end, the middle and both ends of the cut
    EXPECT_FLOAT_EQ(gSplashes[0].actor->t.t.mat.m[3][2], -0.7f);
    EXPECT_EQ(gSplashes[0].actor->parent, gNon_track_actor);
    UpdateSplashSprites(&gCamera_to_world);
    EXPECT_EQ(CountBits(gSplash_mask), 4);
    UpdateSplashSprites(&gCamera_to_world);
    EXPECT_EQ(gSplash_mask, 0u);
    EXPECT_EQ(gSplashes[0].actor->parent, nullptr);
}

TEST_F(SplashTest, TheThirtyThirdSplashTakesTheFirstSlot) {
    for (int i = 0; i < 8; i++) {
        Splash(0.0f, br_vector3{{0.0f, 0.0f, -5.0f}});
    }
    EXPECT_EQ(gSplash_mask, 0xFFFFFFFFu);
    EXPECT_EQ(gNext_splash, 0);
    box_.min.v[2] = -3.0f;
    Splash(0.0f, br_vector3{{0.0f, 0.0f, -5.0f}});
    EXPECT_FLOAT_EQ(gSplashes[0].actor->t.t.mat.m[3][2], -3.0f);
    EXPECT_EQ(gNext_splash, 4);
}

// The track file's splash section.
class SplashSectionTest : public WorldDataTest {};

TEST_F(SplashSectionTest, ANameThatLoadsNothingIsFatalAndNamesIt) {
    tFile_handle file = Lines("1\nNOSUCH.PIX\n");
    std::string message = FatalText([&] { InitSplashes(file); });
    EXPECT_NE(message.find("NOSUCH.PIX"), std::string::npos) << message;
}

TEST_F(SplashSectionTest, NamesPastTwentyAreReadAndDropped) {
    // The demo's two splash pictures ten times fill the table; the names
    // after them are read and never loaded (they name nothing that exists).
    fs::copy(std::string(RUCKSTORM_BUILD_DIR) + "/game/DATA/COMMON", DataPath("COMMON"),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string text = "22\n";
    for (int i = 0; i < 10; i++) {
        text += "SPLSHBLU.PIX\n";
    }
    for (int i = 0; i < 12; i++) {
        text += "NOSUCH" + std::to_string(i) + ".PIX\n";
    }
    tFile_handle file = Lines(text + "NEXT\n");
    InitSplashes(file);
    EXPECT_EQ(gSplash_image_count, kSplash_image_capacity);
    EXPECT_EQ(NextLine(), "NEXT");
    DisposeSplashes();
}

}  // namespace
