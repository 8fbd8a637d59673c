// The animated sky: a flic played into the sky picture on the game clock,
// one frame a frame period, the material told of every new frame.
#include "world/animated_sky.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/pixelmap.h"
#include "kit/registry.h"
#include "platform/flic_player.h"
#include "platform/flic_writer.h"
#include "platform/game_clock.h"
#include "platform/media_test_support.h"
#include "platform/palettes.h"
#include "platform/platform_test_support.h"
#include "race/race_events.h"
#include "world/world.h"
#include "world/world_test_support.h"

namespace {

int gRefreshes = 0;

// Three frames of 4 x 2 pixels, every pixel of frame k colour index k + 1,
// 100 ms a frame.
class AnimatedSkyTest : public WorldDataTest {
  protected:
    void SetUp() override {
        WorldDataTest::SetUp();
        kept_events_ = gRace_events;
        gRace_events.refresh_sky_material = [] { gRefreshes++; };
        gRefreshes = 0;
        tFlic_write_spec spec;
        spec.width = 4;
        spec.height = 2;
        spec.speed = 7;
        for (int k = 0; k < 3; k++) {
            spec.frames.emplace_back(std::vector<uint8_t>(8, (uint8_t)(k + 1)));
        }
        spec.frames[0].palette.assign(256, 0);
        spec.frames[0].palette[1] = 0xFF0000;
        spec.frames[0].palette[2] = 0x00FF00;
        spec.frames[0].palette[3] = 0x0000FF;
        std::vector<uint8_t> bytes = WriteFlic(spec);
        WriteData("ANIM/SKY.FLI", std::string(bytes.begin(), bytes.end()));
    }
    void TearDown() override {
        DisposeAnimatedSky();
        ResetFlicsForTests();
        gRace_events = kept_events_;
        gFrame_start_time = 0;
        WorldDataTest::TearDown();
    }
    static void At(uint32_t t) {
        gFrame_start_time = t;
        gFrame_time = 0;
        gLost_time = 0;
        UpdateAnimatedSky();
    }
    // Which of the frames the picture shows: 1 red, 2 green, 3 blue.
    static int Shown(br_pixelmap* sky) {
        uint32_t p = BrPixelmapPixelGet(sky, 1, 1);
        int red = (int)(p >> 11) & 31, green = (int)(p >> 5) & 63, blue = (int)p & 31;
        return red > 16 ? 1 : green > 32 ? 2 : blue > 16 ? 3 : 0;
    }
    tRace_events kept_events_{};
};

TEST_F(AnimatedSkyTest, TheSkyPlaysAFrameEachPeriodAndRoundAgain) {
    br_pixelmap* sky = LoadAnimatedSky("SKY.FLI");
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(BrMapFind("SKY.FLI"), sky);
    EXPECT_EQ(sky->width, 4);
    EXPECT_EQ(sky->height, 2);
    const struct {
        uint32_t t;
        int shown;
        int refreshes;
    } steps[] = {
        {1000, 1, 1},                              // the first update plays one frame
        {1050, 1, 1},                              // half a period: nothing
        {1100, 2, 2}, {1200, 3, 3}, {1300, 1, 4},  // after the last frame the flic starts again
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.t);
        At(s.t);
        EXPECT_EQ(Shown(sky), s.shown);
        EXPECT_EQ(gRefreshes, s.refreshes);
    }
    DisposeAnimatedSky();
    EXPECT_EQ(BrMapFind("SKY.FLI"), nullptr);
    EXPECT_FALSE(AnimatedSkyLoaded());
    At(1400);  // nothing loaded: nothing happens
    EXPECT_EQ(gRefreshes, 4);
}

TEST_F(AnimatedSkyTest, TheSkysColoursLeaveTheScreensPaletteAlone) {
    br_pixelmap* render = BrTableAdd(MakeTestPalette("WRRENDER.PAL", {0, 0x102030}));
    br_pixelmap* flic = BrTableAdd(MakeTestPalette("WRACEFLC.PAL", {0xFFFFFF}));
    InitPalettes();
    gPalette_changed = 0;
    ASSERT_NE(LoadAnimatedSky("SKY.FLI"), nullptr);
    At(1000);
    At(1300);  // round again: the first frame's colours once more
    EXPECT_EQ(gPalette_changed, 0);
    EXPECT_EQ(static_cast<uint32_t*>(gCurrent_palette->pixels)[1], 0x102030u);
    DisposeAnimatedSky();
    ResetPalettesForTests();
    BrTableRemove(render);
    BrTableRemove(flic);
    BrPixelmapFree(render);
    BrPixelmapFree(flic);
}

TEST_F(AnimatedSkyTest, AMissingSkyFlicIsFatalAndNamesIt) {
    std::string text = FatalText([] { LoadAnimatedSky("NOSUCH.FLI"); });
    EXPECT_NE(text.find("NOSUCH.FLI"), std::string::npos) << text;
    EXPECT_FALSE(AnimatedSkyLoaded());
}

}  // namespace
