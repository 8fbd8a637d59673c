// Depth effects at the pixel, the sky behind the world, the option swaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "game/depth_effects.h"
#include "game/game_test_support.h"
#include "game/headup.h"
#include "game/options.h"
#include "game/race_view_test_support.h"
#include "kit/kit.h"
#include "platform/platform_test_support.h"
#include "platform/utility.h"

namespace {

constexpr uint32_t To565(int r, int g, int b) {
    return static_cast<uint32_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

class DepthEffectTest : public RaceViewTest {
  protected:
    void SetUp() override {
        RaceViewTest::SetUp();
        yon_ = GetYon();
        // Yon 10 with start 3 and end 3: fog from 5.01 to 19.95.
        SetYon(10.0f);
    }
    void TearDown() override {
        SetYon(yon_);
        RaceViewTest::TearDown();
    }
    // A red wall at depth d filling the view's centre, rendered alone.
    uint32_t CentreOfWallAt(float d) {
        br_actor* wall = Wall(gNon_track_actor, d, d, Material("wall", 0xFF0000));
        ApplyDepthEffectToWorld();
        RenderWorldPass(&gCamera_to_world, gCamera, gRender_screen, gDepth_buffer, 0, 0);
        BrActorRemove(wall);
        BrActorFree(wall);
        return Pixel(kWidth / 2, kHeight / 2);
    }
    float yon_ = 0.0f;
};

TEST_F(DepthEffectTest, EachModeGivesItsColourAtTheStartAndEndDistances) {
    struct {
        int mode;
        uint32_t far_colour;
    } cases[] = {
        {kDepth_effect_darkness, 0},
        {kDepth_effect_fog, To565(248, 248, 248)},
        {kDepth_effect_coloured_fog, To565(40, 200, 120)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SetDepthEffect(c.mode, nullptr, 3, 3, 40, 200, 120);
        EXPECT_EQ(CentreOfWallAt(4.9f), To565(255, 0, 0));  // before the start: the wall's own colour
        EXPECT_EQ(CentreOfWallAt(21.0f), c.far_colour);     // past the end: the effect's colour
        uint32_t middle = CentreOfWallAt(12.0f);
        EXPECT_NE(middle, To565(255, 0, 0));
        EXPECT_NE(middle, c.far_colour);
    }
    // No effect: the wall keeps its colour at any distance.
    SetDepthEffect(kDepth_effect_none, nullptr, 9, 9, 0, 0, 0);
    EXPECT_EQ(gDepth_effect.start, 3);
    EXPECT_EQ(gDepth_effect.end, 3);
    EXPECT_EQ(CentreOfWallAt(21.0f), To565(255, 0, 0));
}

TEST_F(DepthEffectTest, FogDistancesFollowTheYon) {
    SetYon(100.0f);
    SetDepthEffect(kDepth_effect_fog, nullptr, 3, 3, 0, 0, 0);
    br_material* m = Material("m", 0xFFFFFF);
    ApplyDepthEffectToMaterial(m);
    EXPECT_NEAR(m->fog_min, 50.1f, 0.05f);
    EXPECT_NEAR(m->fog_max, 199.5f, 0.1f);
    EXPECT_TRUE(m->flags & kMaterial_fog_flag);
    SetDepthEffect(kDepth_effect_none, nullptr, 3, 3, 0, 0, 0);
    ApplyDepthEffectToMaterial(m);
    EXPECT_FALSE(m->flags & kMaterial_fog_flag);
    SetYon(2.0f);
    EXPECT_EQ(GetYon(), 5.0f);
}

TEST_F(DepthEffectTest, TheSkyIsDrawnBehindEverything) {
    gSky_material = Material("HORIZON.MAT", 0xFFFFFF);
    br_pixelmap* sky = BrPixelmapAllocate(BR_PMT_RGB_565, 16, 16, nullptr, 0);
    BrPixelmapFill(sky, To565(0, 0, 255));
    BrMapAdd(sky);
    CreateSkyActor();
    SetDepthEffect(kDepth_effect_none, sky, 3, 3, 0, 0, 0);
    // A wall farther than the band (the band lies at 0.9 of the camera's far distance).
    Wall(gNon_track_actor, 95.0f, 20.0f, Material("wall", 0xFF0000));
    RenderWorldPass(&gCamera_to_world, gCamera, gRender_screen, gDepth_buffer, 0, 0);
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), To565(255, 0, 0));
    int sky_pixels = 0, other = 0;
    for (int y = 0; y < kHeight; y++) {
        for (int x = 0; x < kWidth; x++) {
            uint32_t p = Pixel(x, y);
            sky_pixels += p == To565(0, 0, 255);
            other += p != To565(0, 0, 255) && p != To565(255, 0, 0);
        }
    }
    EXPECT_GT(sky_pixels, 100);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(gSky_actor->render_style, BR_RSTYLE_NONE);
    // The sky texture off parks the picture: the background is filled instead.
    gSky_texture_on = 1;
    SetSkyTextureOn(0);
    EXPECT_EQ(gDepth_effect.sky_picture, nullptr);
    SetSkyTextureOn(1);
    EXPECT_EQ(gDepth_effect.sky_picture, sky);
    gSky_material->colour_map = nullptr;
    BrMapRemove(sky);
    BrPixelmapFree(sky);
}

// The sky is drawn after the opaque world into the pixels it leaves, and
// the pass starts again with the sky first when something see-through was
// drawn before it: either way the pixels and depths of the sky drawn first.
TEST_F(DepthEffectTest, TheSkyDrawnLastGivesThePixelsOfTheSkyDrawnFirst) {
    gSky_material = Material("HORIZON.MAT", 0xFFFFFF);
    br_pixelmap* sky = BrPixelmapAllocate(BR_PMT_RGB_565, 16, 16, nullptr, 0);
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            BrPixelmapPixelSet(sky, x, y, (x + y) % 3 == 0 ? 0u : To565(0, 8 * x, 255 - 8 * y));
        }
    }
    BrMapAdd(sky);
    CreateSkyActor();
    SetDepthEffect(kDepth_effect_none, sky, 3, 3, 0, 0, 0);
    Wall(gNon_track_actor, 30.0f, 6.0f, Material("wall", 0xFF0000));
    br_material* glass = Material("glass", 0x00FF00);
    for (bool see_through : {false, true}) {
        if (see_through) {
            glass->opacity = 128;
            BrMaterialUpdate(glass, BR_MATU_ALL);
            Wall(gNon_track_actor, 20.0f, 3.0f, glass);
        }
        std::vector<uint32_t> pictures[2];
        for (int pass = 0; pass < 2; pass++) {
            BrPixelmapFill(gBack_screen, 0x1234);
            if (pass == 0) {
                RenderWorldPass(&gCamera_to_world, gCamera, gRender_screen, gDepth_buffer, 0, 0);
            } else {
                BrPixelmapFill(gDepth_buffer, 0xFFFFFFFFu);
                BrSceneBegin(gRoot_actor, gCamera, gRender_screen, nullptr);
                DrawSky(gRender_screen, gDepth_buffer, gCamera, &gCamera_to_world);
                BrSceneEnd();
                BrSceneBegin(gRoot_actor, gCamera, gRender_screen, gDepth_buffer);
                BrSceneRenderTree(gRoot_actor);  // the world, as a track without a grid draws it
                BrSceneRenderTree(gNon_track_actor);
                BrSceneEnd();
            }
            for (int y = 0; y < kHeight; y++) {
                for (int x = 0; x < kWidth; x++) {
                    pictures[pass].push_back(Pixel(x, y));
                    pictures[pass].push_back(BrPixelmapPixelGet(gDepth_buffer, x, y));
                }
            }
        }
        EXPECT_EQ(pictures[0], pictures[1]) << (see_through ? "with a see-through wall" : "opaque");
        EXPECT_GT(std::count(pictures[0].begin(), pictures[0].end(), 0x1234u), 0) << "keyed sky texels";
    }
    gSky_material->colour_map = nullptr;
    BrMapRemove(sky);
    BrPixelmapFree(sky);
}

// Views of two shapes drawn in turn (a screen camera's and the main
// view's) keep a band each; each view's sky stays the pixels of a band
// built for it, also once the picture changes.
TEST_F(DepthEffectTest, ViewsOfTwoShapesInTurnDrawTheSkyOfTheirOwnShape) {
    gSky_material = Material("HORIZON.MAT", 0xFFFFFF);
    gSky_material->flags |= kSky_material_flag;  // the band's rows kept half a texel inside the picture
    br_pixelmap* pictures[2];
    for (int p = 0; p < 2; p++) {
        pictures[p] = BrPixelmapAllocate(BR_PMT_RGB_565, 16, p == 0 ? 16 : 4, nullptr, 0);
        for (int y = 0; y < pictures[p]->height; y++) {
            for (int x = 0; x < 16; x++) {
                BrPixelmapPixelSet(pictures[p], x, y, To565(16 * x, 60 * y + 40 * p, 255 - 8 * y));
            }
        }
        BrMapAdd(pictures[p]);
    }
    CreateSkyActor();
    SetDepthEffect(kDepth_effect_none, pictures[0], 3, 3, 0, 0, 0);
    br_camera* camera = static_cast<br_camera*>(gCamera->type_data);
    const float aspects[2] = {camera->aspect, 1.0f};
    auto draw = [&](int view) {
        camera->aspect = aspects[view];
        BrPixelmapFill(gBack_screen, 0x1234);
        RenderWorldPass(&gCamera_to_world, gCamera, gRender_screen, gDepth_buffer, 0, 0);
        std::vector<uint32_t> picture;
        for (int y = 0; y < kHeight; y++) {
            for (int x = 0; x < kWidth; x++) {
                picture.push_back(Pixel(x, y));
            }
        }
        return picture;
    };
    const std::vector<uint32_t> first[2] = {draw(0), draw(1)};
    EXPECT_NE(first[0], first[1]);
    for (int turn = 0; turn < 2; turn++) {
        EXPECT_EQ(draw(0), first[0]) << turn;
        EXPECT_EQ(draw(1), first[1]) << turn;
    }
    // The other picture, shown while view 1 is drawn, then view 0: as view
    // 0 draws it with its band built afresh.
    SetDepthEffect(kDepth_effect_none, pictures[1], 3, 3, 0, 0, 0);
    draw(1);
    const std::vector<uint32_t> swapped = draw(0);
    SetDepthEffect(kDepth_effect_none, pictures[1], 3, 3, 0, 0, 0);
    EXPECT_EQ(swapped, draw(0));
    EXPECT_NE(swapped, first[0]);
    camera->aspect = aspects[0];
    gSky_material->colour_map = nullptr;
    for (br_pixelmap* picture : pictures) {
        BrMapRemove(picture);
        BrPixelmapFree(picture);
    }
}

TEST_F(DepthEffectTest, DepthCueingOffParksTheTracksEffectAndOnBringsItBack) {
    gDepth_cueing_on = 1;
    SetDepthEffect(kDepth_effect_fog, nullptr, 2, 4, 1, 2, 3);
    SetDepthCueingOn(0);
    RestoreDepthEffectSettings();  // as every frame does
    EXPECT_EQ(gDepth_effect.mode, kDepth_effect_none);
    EXPECT_EQ(gDepth_effect.start, 3);
    SetDepthCueingOn(1);
    EXPECT_EQ(gDepth_effect.mode, kDepth_effect_fog);
    EXPECT_EQ(gDepth_effect.start, 2);
    EXPECT_EQ(gDepth_effect.end, 4);
}

TEST_F(DepthEffectTest, WithDepthCueingOffEveryRaceStartsWithoutItsTracksEffect) {
    gDepth_cueing_on = 0;
    SetDepthEffect(kDepth_effect_fog, nullptr, 2, 4, 1, 2, 3);  // the first race's track
    ParkDepthEffectForRace();
    RestoreDepthEffectSettings();  // as every frame does
    EXPECT_EQ(gDepth_effect.mode, kDepth_effect_none);
    SetDepthEffect(kDepth_effect_darkness, nullptr, 5, 6, 0, 0, 0);  // the next race's track
    ParkDepthEffectForRace();
    RestoreDepthEffectSettings();
    EXPECT_EQ(gDepth_effect.mode, kDepth_effect_none);
    SetDepthCueingOn(1);
    RestoreDepthEffectSettings();
    EXPECT_EQ(gDepth_effect.mode, kDepth_effect_darkness);
    EXPECT_EQ(gDepth_effect.start, 5);
    EXPECT_EQ(gDepth_effect.end, 6);
}

// However the track's sky picture is held (shown, or parked by either
// option or by the race's start), dropping it leaves none anywhere: the
// options turned back on do not bring it back.
TEST_F(DepthEffectTest, ADroppedTrackSkyComesBackThroughNoOption) {
    gSky_material = Material("HORIZON.MAT", 0xFFFFFF);
    br_pixelmap* sky = BrPixelmapAllocate(BR_PMT_RGB_565, 16, 16, nullptr, 0);
    struct {
        const char* held;
        int sky_on, cueing_on, parked_for_race;
    } cases[] = {
        {"shown", 1, 1, 0},    {"sky texture off", 0, 1, 0},     {"depth cueing off", 1, 0, 0},
        {"both off", 0, 0, 0}, {"parked for the race", 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        gSky_texture_on = 1;
        gDepth_cueing_on = 1;
        SetDepthEffect(kDepth_effect_fog, sky, 2, 4, 0, 0, 0);
        ASSERT_EQ(gSky_material->colour_map, sky);
        if (c.parked_for_race) ParkSkyPictureForRace();
        SetSkyTextureOn(c.sky_on);
        SetDepthCueingOn(c.cueing_on);
        RestoreDepthEffectSettings();
        DropTrackSky();
        EXPECT_EQ(gSky_material->colour_map, nullptr);
        SetSkyTextureOn(1);
        SetDepthCueingOn(1);
        RestoreDepthEffectSettings();
        if (c.parked_for_race) SwapSkyPicture();  // what the race's start parked
        EXPECT_EQ(gDepth_effect.sky_picture, nullptr);
        EXPECT_EQ(gSky_material->colour_map, nullptr);
    }
    BrPixelmapFree(sky);
}

// The edit keys' toggles name what they left on the head-up display.
class DepthEffectKeyTest : public DepthEffectTest {
  protected:
    void SetUp() override {
        DepthEffectTest::SetUp();
        for (int n = 108; n <= 115; n++) {
            texts_[n - 108] = "text " + std::to_string(n);
            gGame_texts[n] = texts_[n - 108].data();
        }
        // A text is data: a stray placeholder in it is left as it stands.
        texts_[114 - 108] = "far %s %d";
        gGame_texts[114] = texts_[114 - 108].data();
        ResetHeadups();
    }
    void TearDown() override {
        for (int n = 108; n <= 115; n++) {
            gGame_texts[n] = nullptr;
        }
        ResetHeadups();
        gSky_texture_on = 1;
        gDepth_cueing_on = 1;
        DepthEffectTest::TearDown();
    }
    static std::string Notice() {
        std::string text;
        for (const tHeadup_slot& slot : gHeadup_slots) {
            if (slot.state != eHeadup_free && slot.kind == 4) text = slot.text;
        }
        for (int i = 0; i < gHeadup_queue_count; i++) text = gHeadup_queue[i].text;
        return text;
    }
    std::string texts_[8];
};

TEST_F(DepthEffectKeyTest, TheSkyAndDepthCueToggles) {
    br_pixelmap* sky = BrPixelmapAllocate(BR_PMT_RGB_565, 16, 16, nullptr, 0);
    gSky_texture_on = 1;
    gDepth_cueing_on = 1;
    SetDepthEffect(kDepth_effect_fog, sky, 2, 4, 0, 0, 0);
    const struct {
        void (*toggle)();
        const char* text;
    } steps[] = {
        {ToggleSkyTexture, "text 109"},
        {ToggleSkyTexture, "text 108"},
        {ToggleDepthCueing, "text 112"},
        {ToggleDepthCueing, "text 111"},
    };
    for (const auto& step : steps) {
        step.toggle();
        EXPECT_EQ(Notice(), step.text);
    }
    DropTrackSky();
    SetDepthEffect(kDepth_effect_none, nullptr, 0, 0, 0, 0, 0);
    ToggleSkyTexture();
    EXPECT_EQ(Notice(), "text 110");
    ToggleDepthCueing();
    EXPECT_EQ(Notice(), "text 113");
    BrPixelmapFree(sky);
}

TEST_F(DepthEffectKeyTest, TheYonKeysStepByFiveNotBelowFive) {
    SetYon(7.0f);
    LowerYon();
    EXPECT_EQ(GetYon(), 5.0f);
    EXPECT_EQ(Notice(), "text 115");
    RaiseYon();
    EXPECT_EQ(GetYon(), 10.0f);
    EXPECT_EQ(Notice(), "far %s 10");
}

TEST(ShadeBits, TheHighestSetBitOfTheHeight) {
    EXPECT_EQ(ShadeBitCount(0), 0);
    EXPECT_EQ(ShadeBitCount(1), 0);
    EXPECT_EQ(ShadeBitCount(64), 6);
    EXPECT_EQ(ShadeBitCount(255), 7);
}

// Without the sky material the start-up ends with its fatal error, the
// material named (the message's placeholder once had no argument).
class DepthEffectStartTest : public GameDataTest {};

TEST_F(DepthEffectStartTest, AMissingSkyMaterialIsNamed) {
    std::filesystem::copy(std::string(RUCKSTORM_BUILD_DIR) + "/game/DATA/SHADETAB", DataPath("SHADETAB"),
                          std::filesystem::copy_options::recursive);
    ASSERT_EQ(BrBegin(), BRE_OK);
    ASSERT_EQ(BrMaterialFind("HORIZON.MAT"), nullptr);
    std::string message = FatalText([] { InitDepthEffects(); });
    EXPECT_NE(message.find("Can't find sky material 'HORIZON.MAT'"), std::string::npos) << message;
    BrEnd();
}

}  // namespace
