/*
 * Tests smoke puffs from creation to drawn pixel, together with wheel dust, the smoke shade table
 * and the dust colours of a track file. Puffs live in the ring gSmoke_puffs, with live slots
 * marked in gSmoke_puff_mask and the next slot in gNext_smoke_puff; the looping cases clear the
 * mask before making a new puff. Pixel tests fill the colour and depth buffers, render a frame of
 * 0 ms so that the puff keeps the size set by hand, and then compare single 16-bit pixels.
 */
#include <cmath>
#include <filesystem>

#include "cars/test_car_test_support.h"
#include "game/game_test_support.h"
#include "host/test_folder.h"
#include "platform/actor_utilities.h"
#include "platform/data_files.h"
#include "platform/data_path_test_support.h"
#include "platform/palettes.h"
#include "platform/pd_services.h"
#include "race/race_options.h"
#include "world/effects_test_support.h"
#include "world/track.h"
#include "world/world_test_support.h"

namespace {

// The sprite is plain white, so the colour on screen comes from the puff's entry in gSmoke_colours
// and not from the picture.
class SmokeTest : public EffectsTest {
  protected:
    void SetUp() override {
        EffectsTest::SetUp();
        picture_ = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 4, nullptr, 0);
        BrPixelmapFill(picture_, 0xFFFF);
        InitSmokeSprites(picture_);
    }
    // Makes a still puff, by default in colour entry 8. CreatePuffOfSmoke lifts the position by
    // 0.08, so tests that want a puff centred at y 0 pass -0.08.
    void Puff(float x, float y, float z, float strength = 1.0f, float decay = 0.0f, int kind = 8) {
        br_vector3 p{{x, y, z}}, v{{0.0f, 0.0f, 0.0f}};
        CreatePuffOfSmoke(&p, &v, strength, decay, kind);
    }
    br_pixelmap* picture_ = nullptr;
};

// Made once from the render palette and kept; saved with the generated
// tables; nothing without a palette.
TEST_F(SmokeTest, TheSmokeShadeTableIsMadeOnceFromTheRenderPalette) {
    br_pixelmap* saved_palette = gRender_palette;
    gSmoke_shade_table = nullptr;
    gRender_palette = nullptr;
    MakeSmokeShadeTable();
    EXPECT_EQ(gSmoke_shade_table, nullptr);
    br_pixelmap* palette = BrPixelmapAllocate(BR_PMT_RGBX_888, 1, 256, nullptr, 0);
    auto* entries = static_cast<uint32_t*>(palette->pixels);
    for (int i = 0; i < 256; i++) {
        entries[i] = 0x010101u * (uint32_t)i;
    }
    // Entry 200 is now the one colour off the grey ramp, so finding 200 in the last row at source
    // index 7 means the row was matched by colour.
    entries[200] = 0x00FFFE;
    gRender_palette = palette;
    TempFolder folder;
    DataPathForTest data;
    data.Use(folder.path());
    std::filesystem::create_directories(folder.Path("SHADETAB"));
    MakeSmokeShadeTable();
    br_pixelmap* table = gSmoke_shade_table;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->height, 16);
    EXPECT_EQ(table->width, 256);
    EXPECT_EQ(static_cast<uint8_t*>(table->pixels)[15 * table->row_bytes + 7], 200);  // the last level: the target
    EXPECT_TRUE(std::filesystem::exists(folder.Path("SHADETAB/stAAPPPO.TAB")));
    MakeSmokeShadeTable();
    EXPECT_EQ(gSmoke_shade_table, table);
    // The table leaves the BRender registry before its memory goes, and the global is cleared so
    // that a later MakeSmokeShadeTable does not keep a freed table.
    BrTableRemove(table);
    BrPixelmapFree(table);
    gSmoke_shade_table = nullptr;
    gRender_palette = saved_palette;
    BrPixelmapFree(palette);
}

TEST_F(SmokeTest, TheTwentySixthPuffOverwritesTheFirst) {
    for (int i = 0; i < kSmoke_puff_count; i++) {
        Puff((float)i * 0.1f, 0.0f, -2.0f);
    }
    EXPECT_EQ(CountBits(gSmoke_puff_mask), kSmoke_puff_count);
    Puff(0.0f, 5.0f, -2.0f);
    // 5.0 plus the lift of 0.08 shows that slot 0 holds the new puff; the first one had y 0.08.
    EXPECT_FLOAT_EQ(gSmoke_puffs[0].position.v[1], 5.08f);
    EXPECT_EQ(gNext_smoke_puff, 1);
}

TEST_F(SmokeTest, PuffsAreMadeOnlyNearTheCarTheCameraFollowsAndWithSmokeOn) {
    TestCar other(eDriver_oppo);
    other.Under(gNon_track_actor).At(40.0f, 0.0f, 0.0f);
    // The distance is measured from the viewed car. With the other car viewed at x 40, a puff at
    // 30 is 10 away and is made, while one at 70 is 30 away and is not. The last row views car_
    // again, so gViewed_car does not keep pointing at the local car after the test.
    const struct {
        int smoke_on;
        tCar_spec* viewed;
        float x;
        bool made;
    } cases[] = {{1, car_.get(), 30.0f, false},
                 {1, car_.get(), 20.0f, true},
                 {1, &other, 30.0f, true},
                 {1, &other, 70.0f, false},
                 {0, car_.get(), 1.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        gSmoke_puff_mask = 0;
        gSmoke_on = c.smoke_on;
        gViewed_car = c.viewed;
        Puff(c.x, 0.0f, 0.0f);
        EXPECT_EQ(gSmoke_puff_mask != 0, c.made);
    }
}

TEST_F(SmokeTest, APuffNeverGrowsPastThreeTenthsAndDiesWhenItsStrengthRunsOut) {
    // Kind 7 without decay takes slot 0 and must outlive the run; kind 8 with decay 1 takes slot 1
    // and must be gone after 100 frames of 40 ms, which leaves a mask of 1.
    Puff(0.0f, 0.0f, -3.0f, 1.0f, 0.0f, 7);
    Puff(0.0f, 0.0f, -3.0f, 1.0f, 1.0f, 8);
    for (int frame = 0; frame < 100; frame++) {
        RenderEffectsFrame(40);
        ASSERT_LE(gSmoke_puffs[0].size, 0.3f);
    }
    EXPECT_FLOAT_EQ(gSmoke_puffs[0].size, 0.3f);
    EXPECT_FLOAT_EQ(gSmoke_puffs[0].strength, 1.0f);  // kind 7 is never halved
    EXPECT_EQ(gSmoke_puff_mask, 1u);
}

TEST_F(SmokeTest, APuffIsDrawnTranslucentAndHiddenBehindAWall) {
    Puff(0.0f, -0.08f, -0.5f);
    gSmoke_puffs[0].size = 0.3f;
    gSmoke_colours[8] = 0xFF0000;
    BrPixelmapFill(colour_, 0x8410);
    BrPixelmapFill(depth_, 0xFFFFFFFFu);
    // The left half is behind a near wall.
    for (int y = 0; y < kHeight; y++) {
        for (int x = 0; x < kWidth / 2; x++) {
            // A smaller depth is nearer, so 1 hides the puff here, while the far value on the
            // right half lets it through.
            SetDepth(x, y, 1);
        }
    }
    RenderEffectsFrame(0);
    int c = kHeight / 2;
    EXPECT_EQ(Pixel(4, c), 0x8410);
    // The puff's colour blended over the grey, not laid on opaque.
    uint16_t lit = Pixel(11, c), grey = 0x8410;
    // 0x8410 is red 16, green 32, blue 16. A red puff blended over it lifts red above 16 without
    // reaching 31 and pulls blue below 16; an opaque one would give full red.
    EXPECT_GT(lit >> 11, grey >> 11);
    EXPECT_LT(lit >> 11, 31);
    EXPECT_LT(lit & 31, grey & 31);
}

TEST_F(SmokeTest, EachPuffIsSeeThroughInTheColourOfItsOwnEntry) {
    // A dark puff on the left, nearer, and a light one on the right, over
    // blue; drawn with and without drawing threads.
    for (int threads : {0, 3}) {
        SCOPED_TRACE(threads);
        BrRenderThreadsSet(threads);
        gSmoke_puff_mask = 0;
        gNext_smoke_puff = 0;
        // The low part of the kind, 1 or 3, picks the colour entry, and entry 1 is the darker. The
        // background has no red, so red in a pixel comes from the puff.
        Puff(-0.25f, -0.08f, -0.45f, 1.0f, 0.0f, 16 + 1);
        Puff(0.25f, -0.08f, -0.5f, 1.0f, 0.0f, 16 + 3);
        gSmoke_puffs[0].size = gSmoke_puffs[1].size = 0.15f;
        BrPixelmapFill(colour_, 0x001F);
        BrPixelmapFill(depth_, 0xFFFFFFFFu);
        RenderEffectsFrame(0);
        int c = kHeight / 2;
        uint16_t dark = Pixel(3, c), light = Pixel(12, c);
        // Some of the blue shows through each, and each has its own grey.
        EXPECT_GT(dark & 31, 0) << std::hex << dark;
        EXPECT_LT(dark & 31, 31) << std::hex << dark;
        EXPECT_GT(light & 31, 0) << std::hex << light;
        EXPECT_LT(light & 31, 31) << std::hex << light;
        EXPECT_GT(light >> 11, dark >> 11) << std::hex << light << " " << dark;
        EXPECT_GT(dark >> 11, 0) << std::hex << dark;
    }
    BrRenderThreadsSet(-1);
}

// The demo's own smoke picture: a round puff, not a square.
class DemoSmokeTest : public EffectsTest {
  protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // The data path and the screen type have to be set before InitSmoke, which loads its
        // pictures by them.
        data_.UseDemo();
        kept_type_ = gBack_screen_type;
        gBack_screen_type = BR_PMT_RGB_565;  // the game's screen: the 16-bit pictures
        InitSmoke();
    }
    void TearDown() override {
        gBack_screen_type = kept_type_;
        EffectsTest::TearDown();
    }
    DataPathForTest data_;
    int kept_type_ = 0;
};

TEST_F(DemoSmokeTest, APuffIsRoundAndSeeThroughInItsEntrysColour) {
    const struct {
        int level;
        bool grey;
    } cases[] = {{2, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        gSmoke_puff_mask = 0;
        gNext_smoke_puff = 0;
        // A puff filling most of the view, over blue.
        br_vector3 at{{0.0f, -0.08f, -0.5f}}, still{{0.0f, 0.0f, 0.0f}};
        CreatePuffOfSmoke(&at, &still, 1.0f, 0.0f, 16 + c.level);
        gSmoke_puffs[0].size = 0.45f;
        BrPixelmapFill(colour_, 0x001F);
        BrPixelmapFill(depth_, 0xFFFFFFFFu);
        RenderEffectsFrame(0);
        uint16_t centre = Pixel(kWidth / 2, kHeight / 2), corner = Pixel(5, 5);
        EXPECT_EQ(corner, 0x001F) << std::hex << corner;  // outside the round puff
        EXPECT_GT(centre & 31, 0) << std::hex << centre;  // the blue shows through
        EXPECT_LT(centre & 31, 31) << std::hex << centre;
        // Over a background without red, level 2 must give more than 2 of 31 red, while level 0 is
        // dark enough to stay at 2 or below.
        EXPECT_EQ((centre >> 11) > 2, c.grey) << std::hex << centre;
    }
}

TEST_F(SmokeTest, TheReplayKeepsPuffsWhereTheyWere) {
    Puff(0.0f, 0.0f, -2.0f, 1.0f, 1.0f);
    // With this velocity and a decay of 1, 20 frames of 40 ms would move and fade the puff in
    // normal play, so an unchanged slot shows that replay frames leave it alone.
    gSmoke_puffs[0].velocity = br_vector3{{1.0f, 1.0f, 1.0f}};
    gAction_replay_playing = 1;
    tSmoke_puff kept = gSmoke_puffs[0];
    for (int frame = 0; frame < 20; frame++) {
        RenderEffectsFrame(40);
    }
    EXPECT_EQ(std::memcmp(&kept, &gSmoke_puffs[0], sizeof kept), 0);
    br_vector3 p{{1.0f, 1.0f, 1.0f}};
    SetSmokePuffFromReplay(kSmoke_puff_count, 8, &p, 0.1f, 1.0f);
    SetSmokePuffFromReplay(-1, 8, &p, 0.1f, 1.0f);
    EXPECT_EQ(gSmoke_puff_mask, 1u);
}

TEST_F(SmokeTest, AWheelSlowerThanFiveUnitsAMakesNoDust) {
    gDust_colour_count = 1;
    gRace_info.material_modifiers[3].dust_index = 2;
    car_->wheel_material[0] = 3;
    car_->mechanics.wheel_positions[0] = br_vector3{{1.0f, 0.0f, 2.0f}};
    body_->bounds.min = br_vector3{{-0.3f, -0.1f, -0.7f}};
    body_->bounds.max = br_vector3{{0.3f, 0.3f, 0.7f}};
    const struct {
        // The limit of 5 is in units of which 6.9 make one world unit: 5 / 6.9 is about 0.725, so
        // 0.70 stays below it and 0.74 goes above.
        float speed;  // world units a second, along -z
        bool dust;
    } cases[] = {{0.7f, false}, {0.74f, true}, {5.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        gSmoke_puff_mask = 0;
        // A wait left from the previous case would hold back the dust.
        car_->dust_time[0] = 0;
        body_->velocity = br_vector3{{0.0f, 0.0f, -c.speed}};
        EmitWheelDust(car_.get(), 0, 40);
        EXPECT_EQ(gSmoke_puff_mask != 0, c.dust);
        if (c.dust) {
            // The newest puff sits one slot behind gNext_smoke_puff, which wraps from the last
            // slot to 0.
            EXPECT_EQ(gSmoke_puffs[gNext_smoke_puff == 0 ? kSmoke_puff_count - 1 : gNext_smoke_puff - 1].kind, 8);
            EXPECT_GE(car_->dust_time[0], 160);  // 200..400 less the frame
        }
    }
    // gRace_info is global, so the dust setting is undone for the tests that follow.
    gRace_info.material_modifiers[3].dust_index = 0;
}

TEST_F(SmokeTest, DustStartsWhereTheWheelLeavesTheBoxNotFarBeyondIt) {
    gDust_colour_count = 1;
    gRace_info.material_modifiers[3].dust_index = 2;
    car_->wheel_material[0] = 3;
    car_->mechanics.wheel_positions[0] = br_vector3{{0.3f * 6.9f, 0.0f, 0.4f * 6.9f}};  // on the right side
    body_->bounds.min = br_vector3{{-0.3f, -0.1f, -0.7f}};
    body_->bounds.max = br_vector3{{0.3f, 0.3f, 0.7f}};
    // Sideways speeds near zero make the path almost parallel to the side of the box: at 1e-6
    // against 5, drifting 0.01 sideways takes 50,000 units forward. The puff must still start
    // within 0.01 of the box in x, and between the box's front and the wheel in z.
    const float sideways[] = {-1e-6f, 0.0f, 1e-6f, -0.01f};
    for (float x : sideways) {
        SCOPED_TRACE(x);
        gSmoke_puff_mask = 0;
        gNext_smoke_puff = 0;
        car_->dust_time[0] = 0;
        body_->velocity = br_vector3{{x, 0.0f, -5.0f}};
        EmitWheelDust(car_.get(), 0, 40);
        ASSERT_EQ(gSmoke_puff_mask, 1u);
        const br_vector3& p = gSmoke_puffs[0].position;
        EXPECT_LE(std::fabs(p.v[0]), 0.31f);
        EXPECT_GE(p.v[2], -0.71f);
        EXPECT_LE(p.v[2], 0.41f);
    }
    gRace_info.material_modifiers[3].dust_index = 0;
}

// The track file's dust colour section.
class DustColourTest : public WorldDataTest {};

TEST_F(DustColourTest, MoreThanEightColoursAreReadAndTheSurplusDropped) {
    // Each colour takes two lines. Entries 8 to 15 of gSmoke_colours get the first eight, the last
    // being 70, 1, 2; the other two must still be read past, or NextLine would not return NEXT.
    std::string text = "10\n";
    for (int i = 0; i < 10; i++) {
        text += std::to_string(i * 10) + ", 1, 2\n0.5, 0.5, 0.5\n";
    }
    tFile_handle file = Lines(text + "NEXT\n");
    LoadTrackDustColours(file);
    EXPECT_EQ(gDust_colour_count, 8);
    EXPECT_EQ(gSmoke_colours[8], 0x000102u);
    EXPECT_EQ(gSmoke_colours[15], (70u << 16) | 0x0102u);
    EXPECT_EQ(NextLine(), "NEXT");
    // A negative count gives no colours and reads no colour lines.
    Lines("-3\nNEXT\n");
    LoadTrackDustColours(file_);
    EXPECT_EQ(gDust_colour_count, 0);
    EXPECT_EQ(NextLine(), "NEXT");
}

}  // namespace
