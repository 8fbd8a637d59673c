#include "game/race_map.h"

#include <string>

#include "game/game_flow.h"
#include "game/game_test_support.h"
#include "game/headup_models.h"
#include "game/races.h"
#include "kit/kit.h"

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

}  // namespace
