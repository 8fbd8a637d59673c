#include "game/race_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cars/car.h"
#include "cars/test_car_test_support.h"
#include "game/game_flow.h"
#include "game/game_test_support.h"
#include "game/headup.h"
#include "game/headup_models.h"
#include "kit/kit.h"
#include "network/network.h"
#include "platform/draw_2d.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"
#include "platform/utility.h"
#include "race/race_info.h"
#include "race/race_options.h"
#include "race/race_state.h"

namespace {

class StatusTextTest : public GameDataTest {
  protected:
    // Nine groups of count remarks each.
    std::string Groups(int count, int groups = kStatus_group_count) {
        std::string text = "@ STATUS\n";
        for (int g = 0; g < groups; g++) {
            text += std::to_string(count) + "\n";
            for (int i = 0; i < count; i++) {
                text += "Remark " + std::to_string(g) + " " + std::to_string(i) + "\n";
            }
        }
        return text;
    }
};

TEST_F(StatusTextTest, NineGroupsOfRemarksAreRead) {
    WriteData("STATUS.TXT", Groups(3));
    LoadStatusTexts();
    for (int g = 0; g < kStatus_group_count; g++) {
        ASSERT_EQ(gStatus_remark_counts[g], 3);
    }
    EXPECT_STREQ(gStatus_remarks[8][2], "Remark 8 2");
}

TEST_F(StatusTextTest, BadStatusFilesAreRefusedNamingTheFile) {
    struct {
        std::string text;
        const char* expect;
    } cases[] = {
        {Groups(11), "outside 0 to 10"},
        {"@ STATUS\n-1\n", "outside 0 to 10"},
        {Groups(2, 4), "ends before its last group"},
        {"@ STATUS\n3\nOne\n", "ends before"},
    };
    for (const auto& c : cases) {
        WriteData("STATUS.TXT", c.text);
        std::string text = FatalText([] { LoadStatusTexts(); });
        EXPECT_NE(text.find("STATUS.TXT"), std::string::npos) << text;
        EXPECT_NE(text.find(c.expect), std::string::npos) << text;
    }
    std::remove(DataPath("STATUS.TXT").c_str());
    EXPECT_NE(FatalText([] { LoadStatusTexts(); }).find("STATUS.TXT"), std::string::npos);
}

TEST(MapMarkers, TheThreeHundredAndFirstMarkerOfAFrameIsIgnored) {
    ClearMapMarkers();
    for (int i = 0; i < 301; i++) {
        AddMapMarker(nullptr, nullptr, i);
    }
    EXPECT_EQ(gMap_marker_count, kMap_marker_capacity);
    EXPECT_EQ(gMap_markers[299].kind, 299);
    ClearMapMarkers();
    EXPECT_EQ(gMap_marker_count, 0);
}

// Checkpoints at map pixels (10, 10), (20, 20) and (0, 0) of a 32 x 32 map
// drawn with 4 x 4 number frames, frame d in colour d + 1.
TEST(MapCheckpoints, EachIsDrawnWithItsNumberAndTheNextOneFlashes) {
    br_pixelmap* target = BrPixelmapAllocate(BR_PMT_RGB_565, 32, 32, nullptr, 0);
    br_pixelmap* numbers = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 4 * kCheckpoint_number_frames, nullptr, 0);
    for (int d = 0; d < kCheckpoint_number_frames; d++) {
        BrPixelmapRectangleFill(numbers, 0, 4 * d, 4, 4, d + 1);
    }
    tRace_record record = {};
    gRace_info.race = &record;
    BrMatrix34Identity(&gRace_info.map_transform);
    gRace_info.checkpoint_count = 50;  // more than the track holds
    const float places[3] = {10.0f, 20.0f, 0.0f};
    for (int i = 0; i < kMax_checkpoints; i++) {
        float p = i < 3 ? places[i] : 0.0f;
        gRace_info.checkpoints[i].centre = {{p, p, 0.0f}};
    }
    gCheckpoint = 1;  // the first is next
    struct {
        int kind;
        uint32_t now;
        br_uint32 first, second;
    } cases[] = {
        {kRace_checkpoints, 0, 1, 2},   {kRace_checkpoints, 300, 0, 2}, {kRace_checkpoints, 600, 1, 2},
        {kRace_checkpoints_2, 0, 1, 2}, {kRace_kill_targets, 0, 0, 0},
    };
    for (const auto& c : cases) {
        BrPixelmapFill(target, 0);
        record.kind = c.kind;
        DrawMapCheckpoints(target, numbers, 0, 0, 0, 0, c.now);
        EXPECT_EQ(BrPixelmapPixelGet(target, 10, 10), c.first) << c.kind << " " << c.now;
        EXPECT_EQ(BrPixelmapPixelGet(target, 20, 20), c.second) << c.kind << " " << c.now;
        EXPECT_EQ(BrPixelmapPixelGet(target, 15, 15), 0u);
    }
    // Moved by the window: map pixel (10, 10) at the target's (16, 16).
    BrPixelmapFill(target, 0);
    record.kind = kRace_checkpoints;
    DrawMapCheckpoints(target, numbers, 10, 10, 16, 16, 0);
    EXPECT_EQ(BrPixelmapPixelGet(target, 16, 16), 1u);
    // Turned with east up: the second, 10 east and 10 south, shows right and up.
    BrPixelmapFill(target, 0);
    DrawMapCheckpoints(target, numbers, 10, 10, 16, 16, 0, 1.0f, 0.0f);
    EXPECT_EQ(BrPixelmapPixelGet(target, 26, 6), 2u);
    EXPECT_EQ(BrPixelmapPixelGet(target, 26, 26), 0u);
    gRace_info.race = nullptr;
    gRace_info.checkpoint_count = 0;
    gCheckpoint = 0;
    BrPixelmapFree(numbers);
    BrPixelmapFree(target);
}

TEST(MapArrows, HeadingsAreTheNearestEighthOfATurnClockwiseFromUp) {
    struct {
        float dx, dy;
        int heading;
    } cases[] = {{0, -1, 0}, {1, -1, 1},  {1, 0, 2}, {1, 1, 3},     {0, 1, 4},      {-1, 1, 5},
                 {-1, 0, 6}, {-1, -1, 7}, {0, 0, 0}, {0.3f, -1, 0}, {-0.3f, -1, 0}, {1, -0.3f, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(ArrowHeading(c.dx, c.dy), c.heading) << c.dx << ", " << c.dy;
    }
}

// An arrow at (8, 8) of a 16 x 16 map of colour 0x1234: its tip two pixels
// ahead, its outline just beyond in colour 0, the rest of the map untouched.
TEST(MapArrows, TheArrowPointsAlongTheHeadingWithAnOutline) {
    br_pixelmap* target = BrPixelmapAllocate(BR_PMT_RGB_565, 16, 16, nullptr, 0);
    struct {
        float dx, dy;
        int tip_x, tip_y, beyond_x, beyond_y;
    } cases[] = {{0, -1, 8, 6, 8, 5}, {1, 0, 10, 8, 11, 8}, {0, 1, 8, 10, 8, 11}, {1, -1, 10, 6, 11, 6}};
    for (const auto& c : cases) {
        BrPixelmapFill(target, 0x1234);
        DrawCarArrow(target, 8, 8, c.dx, c.dy, 0xF800);
        EXPECT_EQ(BrPixelmapPixelGet(target, c.tip_x, c.tip_y), 0xF800u) << c.dx << ", " << c.dy;
        EXPECT_EQ(BrPixelmapPixelGet(target, c.beyond_x, c.beyond_y), 0u) << c.dx << ", " << c.dy;
        EXPECT_EQ(BrPixelmapPixelGet(target, 8, 8), 0xF800u);
        EXPECT_EQ(BrPixelmapPixelGet(target, 0, 0), 0x1234u);
    }
    // At the corner the arrow is cut at the map's edge.
    DrawCarArrow(target, 0, 0, -1, -1, 0xF800);
    EXPECT_EQ(BrPixelmapPixelGet(target, 0, 0), 0xF800u);
    BrPixelmapFree(target);
}

// A 64 x 64 8-bit screen of colour 200 with a 32 x 32 head-up map window at
// (8, 8), its centre at screen (24, 24). The map picture is 128 x 128 of
// colour 4; world (x, z) is map pixel (x + 64, z + 64), so north (-z) is up
// on the picture. The viewed car stands at the map's centre facing north.
class HeadupMapTest : public ::testing::Test {
  protected:
    enum { kBackground = 200, kGround = 4, kBlock = 12, kCentre = 24 };

    void SetUp() override {
        ResetPlatformForTest();
        gBack_screen = BrPixelmapAllocate(BR_PMT_INDEX_8, 64, 64, nullptr, 0);
        BrPixelmapFill(gBack_screen, kBackground);
        saved_ = {gHeadup_map_x, gHeadup_map_y, gHeadup_map_w, gHeadup_map_h};
        gHeadup_map_x = gHeadup_map_y = 8;
        gHeadup_map_w = gHeadup_map_h = 32;
        MakeHeadupMapPixelmaps();
        map_ = BrPixelmapAllocate(BR_PMT_INDEX_8, 128, 128, nullptr, 0);
        BrPixelmapFill(map_, kGround);
        gRace_info.map_image = map_;
        BrMatrix34Identity(&gRace_info.map_transform);
        gRace_info.map_transform.m[1][1] = 0.0f;
        gRace_info.map_transform.m[2][2] = 0.0f;
        gRace_info.map_transform.m[2][1] = 1.0f;
        gRace_info.map_transform.m[3][0] = gRace_info.map_transform.m[3][1] = 64.0f;
        record_ = {};
        gRace_info.race = &record_;
        BrMatrix34Identity(&gCamera_to_world);
        car_.At(0.0f, 0.0f, 0.0f);
        gViewed_car = gSelf_car_spec = &car_;
        ClearMapMarkers();
    }
    void TearDown() override {
        for (br_actor* actor : markers_) {
            BrActorFree(actor);
        }
        ClearMapMarkers();
        gViewed_car = nullptr;
        gSelf_car_spec = &gSelf_car;
        gCheckpoint_pointers_on = 0;
        gRace_info.checkpoint_count = 0;
        gRace_info.race = nullptr;
        gRace_info.map_image = nullptr;
        BrPixelmapFree(map_);
        FreeHeadupMapPixelmaps();
        gHeadup_map_x = saved_[0];
        gHeadup_map_y = saved_[1];
        gHeadup_map_w = saved_[2];
        gHeadup_map_h = saved_[3];
        BrPixelmapFree(gBack_screen);
        gBack_screen = nullptr;
        EndPlatformTest();
    }
    void AddMarker(float x, float z) {
        br_actor* actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        BrMatrix34Translate(&actor->t.t.mat, x, 0.0f, z);
        markers_.push_back(actor);
        AddMapMarker(nullptr, actor, 0);
    }
    // A screen pixel, counted from the window's centre.
    static br_uint32 At(int j, int i) { return BrPixelmapPixelGet(gBack_screen, kCentre + j, kCentre + i); }

    TestCar car_{eDriver_local_human};
    tRace_record record_;
    br_pixelmap* map_ = nullptr;
    std::vector<br_actor*> markers_;
    std::array<int, 4> saved_;
};

// Blocks 14 pixels north and east of the car are above and right of the
// window's centre with the camera facing north; with the camera turned to
// face east they are left of it and above it.
TEST_F(HeadupMapTest, TheWindowTurnsWithTheCamera) {
    const br_uint32 east_block = 16;
    BrPixelmapRectangleFill(map_, 60, 48, 9, 5, kBlock);
    BrPixelmapRectangleFill(map_, 76, 60, 5, 9, east_block);
    DrawHeadupMap(0);
    EXPECT_EQ(At(0, -14), static_cast<br_uint32>(kBlock));
    EXPECT_EQ(At(14, 0), east_block);
    EXPECT_EQ(At(-14, 0), static_cast<br_uint32>(kGround));
    EXPECT_EQ(At(-17, 0), static_cast<br_uint32>(kBackground));  // outside the window
    gCamera_to_world.m[0][0] = 0.0f;
    gCamera_to_world.m[0][2] = 1.0f;
    gCamera_to_world.m[2][0] = -1.0f;  // looking along +x
    gCamera_to_world.m[2][2] = 0.0f;
    DrawHeadupMap(0);
    EXPECT_EQ(At(-14, 0), static_cast<br_uint32>(kBlock));
    EXPECT_EQ(At(0, -14), east_block);
    EXPECT_EQ(At(14, 0), static_cast<br_uint32>(kGround));
    // The viewed car's arrow at the centre points up the turned window: its
    // heading north is to the left.
    EXPECT_EQ(At(-2, 0), static_cast<br_uint32>(ScreenColour(gBack_screen, 31)));
    EXPECT_EQ(At(0, 0), static_cast<br_uint32>(ScreenColour(gBack_screen, 31)));
}

// In a race of kind 4 the marker nearest the centre gets a pointer to the
// window's edge when it lies beyond 0.45 x (16 + 16) = 14.4 pixels.
TEST_F(HeadupMapTest, ThePointerLeadsToTheNearestMarkerWhenItIsFarOut) {
    record_.kind = kRace_variable_4;
    struct {
        float marker_x[2], marker_z[2];
        bool east, north;
    } cases[] = {
        {{20, 0}, {0, -30}, true, false},
        {{40, 0}, {0, -30}, false, true},
        {{10, 0}, {0, -30}, false, false},
    };
    for (const auto& c : cases) {
        ClearMapMarkers();
        for (int k = 0; k < 2; k++) {
            AddMarker(c.marker_x[k], c.marker_z[k]);
        }
        BrPixelmapFill(gBack_screen, kBackground);
        DrawHeadupMap(0);
        EXPECT_EQ(At(15, 0) == 52, c.east) << c.marker_x[0];
        EXPECT_EQ(At(0, -16) == 52, c.north) << c.marker_x[0];
        EXPECT_EQ(At(14, 1) == 75, c.east) << c.marker_x[0];  // the shadow
        EXPECT_EQ(At(16, 0), static_cast<br_uint32>(kBackground));
    }
    record_.kind = kRace_checkpoints;  // no markers in other races
    BrPixelmapFill(gBack_screen, kBackground);
    DrawHeadupMap(0);
    EXPECT_NE(At(15, 0), 52u);
}

// One checkpoint 8 pixels north, one far west: the lines end at the first
// and at the window's edge for the second.
TEST_F(HeadupMapTest, CheckpointPointersAreClippedToTheWindow) {
    gRace_info.checkpoint_count = 2;
    gRace_info.checkpoints[0].centre = {{0.0f, 0.0f, -8.0f}};
    gRace_info.checkpoints[1].centre = {{-100.0f, 0.0f, 0.0f}};
    DrawHeadupMap(0);
    EXPECT_NE(At(0, -8), 132u);  // off until the overlay key
    gCheckpoint_pointers_on = 1;
    DrawHeadupMap(0);
    EXPECT_EQ(At(0, -8), 132u);
    EXPECT_NE(At(0, -10), 132u);
    EXPECT_EQ(At(-16, 0), 132u);
    EXPECT_EQ(At(-15, 1), 100u);
    EXPECT_EQ(At(-17, 0), static_cast<br_uint32>(kBackground));
}

// The full-screen map works in the screen's own pixels and gives the screen
// its place back; the head-up map is not drawn while this player watches
// another in a network game of type 7.
TEST_F(HeadupMapTest, TheMapModesDrawTheirMapsAndWatchingHidesTheHeadupMap) {
    int saved_mode = gMap_mode, saved_visible = gMini_map_visible;
    gMap_mode = 2;
    gBack_screen->origin_x = 5;
    gBack_screen->origin_y = 7;
    PrepareMapFrame();
    EXPECT_EQ(gBack_screen->origin_x, 0);
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 60, 60), static_cast<br_uint32>(kGround));
    DrawMapAndStatus(0);
    EXPECT_EQ(gBack_screen->origin_x, 5);
    EXPECT_EQ(gBack_screen->origin_y, 7);
    gBack_screen->origin_x = gBack_screen->origin_y = 0;

    gMap_mode = 1;
    gMini_map_visible = 1;
    tNet_game_details game = {};
    tCar_spec other = {};
    struct {
        int net_mode, type;
        tCar_spec* viewed;
        bool drawn;
    } cases[] = {{0, 0, &car_, true}, {2, 7, &car_, true}, {2, 7, &other, false}, {2, 4, &other, true}};
    for (const auto& c : cases) {
        BrPixelmapFill(gBack_screen, kBackground);
        gNet_mode = c.net_mode;
        game.type = c.type;
        gNet_current_game = &game;
        other.driver = eDriver_net_human;
        other.car_master_actor = car_.car_master_actor;
        gViewed_car = c.viewed;
        DrawMapAndStatus(0);
        EXPECT_EQ(At(-10, -10) == kGround, c.drawn) << c.net_mode << " " << c.type;
    }
    gNet_mode = 0;
    gNet_current_game = nullptr;
    gViewed_car = &car_;
    gMap_mode = saved_mode;
    gMini_map_visible = saved_visible;
}

// On the full-screen map each car's arrow takes its group's colour: the
// player's, the opponents', black when wasted; in a network game each
// player's own, and a car no player drives is left off.
TEST_F(HeadupMapTest, CarsShowInTheColoursOfTheirGroups) {
    tCar_spec* saved_cars[kCar_loading_slots];
    std::copy(std::begin(gLoaded_cars), std::end(gLoaded_cars), saved_cars);
    std::fill(std::begin(gLoaded_cars), std::end(gLoaded_cars), nullptr);
    TestCar others[2];
    const float places[3][2] = {{-40, -40}, {-40, -20}, {-20, -40}};  // map (24, 24), (24, 44), (44, 24)
    tCar_spec* cars[3] = {&car_, &others[0], &others[1]};
    for (TestCar& other : others) {
        other.Actor();
    }
    for (int k = 0; k < 3; k++) {
        BrMatrix34Translate(&cars[k]->car_master_actor->t.t.mat, places[k][0], 0.0f, places[k][1]);
        gLoaded_cars[k] = cars[k];
    }
    others[1].knocked_out = 1;
    int saved_mode = gMap_mode, saved_count = gNet_player_count;
    gMap_mode = 2;
    const br_uint32 off = kGround;
    struct {
        int net_mode;
        br_uint32 colours[3];
    } cases[] = {{0, {31, 60, 0}}, {2, {124, off, 0}}};
    for (const auto& c : cases) {
        gNet_mode = c.net_mode;
        gNet_player_count = 2;
        gNet_players[0].car = &car_;
        gNet_players[1].car = &others[1];
        PrepareMapFrame();
        DrawMapAndStatus(0);
        EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 24, 24), c.colours[0]) << c.net_mode;
        EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 24, 44), c.colours[1]) << c.net_mode;
        EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 44, 24), c.colours[2]) << c.net_mode;
    }
    others[1].knocked_out = 0;
    PrepareMapFrame();
    DrawMapAndStatus(0);
    EXPECT_EQ(BrPixelmapPixelGet(gBack_screen, 44, 24), 156u);  // the second player's colour
    gNet_mode = 0;
    gNet_player_count = saved_count;
    gNet_players[0].car = gNet_players[1].car = nullptr;
    gMap_mode = saved_mode;
    std::copy(std::begin(saved_cars), std::end(saved_cars), gLoaded_cars);
}

// Markers on a 16-bit map: the 2 x 2 picture flashes in 256 ms phases in
// single player only; the nearest to the given centre is returned.
TEST_F(HeadupMapTest, MarkerPicturesFlashInSinglePlayer) {
    record_.kind = kRace_variable_5;
    AddMarker(-20, 0);
    AddMarker(6, 0);
    AddMarker(1e30f, 0);  // far off every map, and not a number: neither drawn nor nearest
    AddMarker(std::nanf(""), 0);
    br_pixelmap* target = BrPixelmapAllocate(BR_PMT_RGB_565, 32, 32, nullptr, 0);
    br_pixelmap* picture = BrPixelmapAllocate(BR_PMT_RGB_565, 2, 2, nullptr, 0);
    BrPixelmapFill(picture, 0x1234);
    struct {
        int net_mode;
        uint32_t now;
        bool shown;
    } cases[] = {{0, 0, true}, {0, 256, false}, {0, 512, true}, {2, 0, false}};
    for (const auto& c : cases) {
        BrPixelmapFill(target, 0);
        gNet_mode = c.net_mode;
        int x = -1, y = -1;
        // Map pixel (64, 64) at the target's (16, 16).
        EXPECT_EQ(DrawMapMarkers(target, picture, 64, 64, 16, 16, c.now, &x, &y), 1);
        EXPECT_EQ(x, 22);
        EXPECT_EQ(y, 16);
        EXPECT_EQ(BrPixelmapPixelGet(target, 21, 15) == 0x1234u, c.shown) << c.now;
        EXPECT_EQ(BrPixelmapPixelGet(target, 0, 16) == 0x1234u, false);  // (-4, 16) is off the target
    }
    gNet_mode = 0;
    BrPixelmapFree(picture);
    BrPixelmapFree(target);
}

class MapKeysTest : public GameDataTest {
  protected:
    void SetUp() override {
        GameDataTest::SetUp();
        std::memset(&gSelf_car, 0, sizeof(gSelf_car));
        gSelf_car_spec = &gSelf_car;
        tHeadup_item* notice = &gSelf_car.headup_layouts[0].items[4];
        notice->numbers[0] = 320;
        notice->numbers[1] = 120;
        gHeadup_layout_set = 0;
        gMap_mode = 1;
        ResetHeadups();
        gGame_texts[254] = const_cast<char*>("POINTERS OFF");
        gGame_texts[255] = const_cast<char*>("POINTERS ON");
        PDInitTimers();
        HostSleep(5000);
    }
    void TearDown() override {
        gGame_texts[254] = gGame_texts[255] = nullptr;
        gCheckpoint_pointers_on = 0;
        ResetHeadups();
        GameDataTest::TearDown();
    }
    // The text of the kind-4 notice shown, "" none.
    static std::string Notice() {
        for (const tHeadup_slot& slot : gHeadup_slots) {
            if (slot.state != eHeadup_free && slot.kind == 4) {
                return slot.text;
            }
        }
        return "";
    }
};

TEST_F(MapKeysTest, TheOverlayKeyTogglesThePointersWithANoticeAtOnce) {
    ToggleMapOverlay();
    EXPECT_EQ(gCheckpoint_pointers_on, 1);
    EXPECT_EQ(Notice(), "POINTERS ON");
    ToggleMapOverlay();  // within a second: not queued
    EXPECT_EQ(gCheckpoint_pointers_on, 0);
    EXPECT_EQ(Notice(), "POINTERS OFF");
    EXPECT_EQ(gHeadup_queue_count, 0);
}

TEST_F(MapKeysTest, TheTransparencyKeyTogglesTheOptionAndSavesIt) {
    int saved = gMap_trans;
    gMap_trans = 0;
    ToggleMapTransparency();
    EXPECT_EQ(gMap_trans, 1);
    EXPECT_NE(ReadWholeFile(DataPath("OPTIONS.TXT")).find("MapTrans 1\r\n"), std::string::npos);
    ToggleMapTransparency();
    EXPECT_EQ(gMap_trans, 0);
    EXPECT_NE(ReadWholeFile(DataPath("OPTIONS.TXT")).find("MapTrans 0\r\n"), std::string::npos);
    gMap_trans = saved;
}

TEST(HeadupGauges, UpgradeBarsLightTheLevelAndGreenToTheCeiling) {
    struct {
        int level, ceiling, lit, green, grey;
    } cases[] = {{12, 20, 12, 8, 10}, {0, 0, 0, 0, 30}, {30, 30, 30, 0, 0}, {40, 50, 30, 0, 0}, {5, 2, 5, 0, 25}};
    for (const auto& c : cases) {
        int lit, green, grey;
        UpgradeBarBlocks(c.level, c.ceiling, &lit, &green, &grey);
        EXPECT_EQ(lit, c.lit) << c.level;
        EXPECT_EQ(green, c.green) << c.level;
        EXPECT_EQ(grey, c.grey) << c.level;
    }
}

TEST(HeadupGauges, RevPicturesStayInsideTheirTable) {
    EXPECT_EQ(RevPictureIndex(5500.0f, 11000.0f, 0), 5);
    EXPECT_EQ(RevPictureIndex(20000.0f, 11000.0f, 0), 11);
    EXPECT_EQ(RevPictureIndex(-100.0f, 11000.0f, 0), 0);
    EXPECT_EQ(RevPictureIndex(100.0f, 5.0f, 0), 0);  // a step of 0
    EXPECT_EQ(RevPictureIndex(10000.0f, 0.0f, -1), kRev_picture_count - 1);
    EXPECT_EQ(RevPictureIndex(55.0f, 0.0f, -1), 5);
}

TEST(HeadupGauges, DamageUnitsFlashByTheirPeriodAndAPeriodOfZeroHolds) {
    EXPECT_EQ(ZorevuFlashPhase(100, 250), 0);
    EXPECT_EQ(ZorevuFlashPhase(300, 250), 1);
    EXPECT_EQ(ZorevuFlashPhase(500, 250), 0);
    EXPECT_EQ(ZorevuFlashPhase(300, 0), 0);
    EXPECT_EQ(ZorevuFlashPhase(300, -4), 0);
}

TEST(HeadupMapPlace, SmallStepsAddUpAndTheMapStaysOnTheScreen) {
    br_pixelmap* screen = BrPixelmapAllocate(BR_PMT_RGB_565, 640, 480, nullptr, 0);
    br_pixelmap* saved_screen = gBack_screen;
    gBack_screen = screen;
    int saved_x = gHeadup_map_x, saved_y = gHeadup_map_y;
    gHeadup_map = {};
    gHeadup_map.width = 64;
    gHeadup_map.height = 40;
    gHeadup_map.x = 100.0f;
    gHeadup_map.y = 100.0f;
    // A 100 frames a second: half a pixel a frame.
    for (int i = 0; i < 10; i++) {
        MoveHeadupMapPlace(0.5f, -0.5f);
    }
    EXPECT_EQ(gHeadup_map_x, 105);
    EXPECT_EQ(gHeadup_map_y, 95);
    MoveHeadupMapPlace(10000.0f, 10000.0f);
    EXPECT_EQ(gHeadup_map_x, 640 - 8 - 64);
    EXPECT_EQ(gHeadup_map_y, 480 - 40);
    MoveHeadupMapPlace(-10000.0f, -10000.0f);
    EXPECT_EQ(gHeadup_map_x, 0);
    EXPECT_EQ(gHeadup_map_y, 0);
    gHeadup_map_x = saved_x;
    gHeadup_map_y = saved_y;
    gBack_screen = saved_screen;
    BrPixelmapFree(screen);
}

TEST(HeadupMapPlace, WithoutAHeightOfItsOwnTheWindowIsSquare) {
    br_pixelmap* screen = BrPixelmapAllocate(BR_PMT_RGB_565, 640, 480, nullptr, 0);
    br_pixelmap* saved_screen = gBack_screen;
    gBack_screen = screen;
    int saved[4] = {gHeadup_map_x, gHeadup_map_y, gHeadup_map_w, gHeadup_map_h};
    gHeadup_map = {};
    gHeadup_map_x = 228;
    gHeadup_map_y = 150;
    const struct {
        int w, h, width, height;
    } cases[] = {{48, 0, 48, 48}, {48, 20, 48, 20}, {50, -3, 48, 48}, {100, 100, 64, 64}};
    for (const auto& c : cases) {
        gHeadup_map_w = c.w;
        gHeadup_map_h = c.h;
        MakeHeadupMapPixelmaps();
        EXPECT_EQ(gHeadup_map.width, c.width) << c.w << " " << c.h;
        EXPECT_EQ(gHeadup_map.height, c.height) << c.w << " " << c.h;
    }
    FreeHeadupMapPixelmaps();
    gHeadup_map_x = saved[0];
    gHeadup_map_y = saved[1];
    gHeadup_map_w = saved[2];
    gHeadup_map_h = saved[3];
    gBack_screen = saved_screen;
    BrPixelmapFree(screen);
}

}  // namespace
