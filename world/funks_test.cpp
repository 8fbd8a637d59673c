// Funks: the speed modes' values, controlled slots, each motion's texture
// transform, frames, the multiple keyword, texture bits and refused lists.
#include "world/funks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cars/car.h"
#include "kit/material.h"
#include "kit/pixelmap.h"
#include "kit/registry.h"
#include "platform/game_clock.h"
#include "platform/platform_test_support.h"
#include "world/world_test_support.h"

namespace {

// Feeds short funk lists to the parser, sets the game clock to a chosen millisecond, runs
// ProcessFunks and reads the result from the material or the record. SetClock puts the whole time
// into the frame start and clears the other two parts, so the tests can compute exact values. Most
// lists animate the "sign" material, and speeds in them are cycles a second, so speed 1 is a
// period of 1000 ms. Funks, slots and clock are global, so the fixture resets them around each
// test.
void SetClock(uint32_t t) {
    gFrame_start_time = t;
    gFrame_time = 0;
    gLost_time = 0;
}

// Owns the materials and pixelmaps that the lists name and keeps them registered, since the parser
// looks them up by name.
class FunkTest : public WorldDataTest {
  protected:
    void SetUp() override {
        WorldDataTest::SetUp();
        ResetFunks();
        ResetControlledAnimSlots();
        SetClock(0);
        // The name "glow" is registered twice on purpose, for the test of the multiple keyword.
        // "sign" comes third, where Sign() expects it.
        for (const char* name : {"glow", "glow", "sign"}) {
            br_material* m = BrMaterialAllocate(name);
            materials_.push_back(m);
            BrMaterialAdd(m);
        }
        for (const char* name : {"frame0", "frame1", "frame2"}) {
            br_pixelmap* map = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 4, nullptr, 0);
            map->identifier = BrResStrDup(map, name);
            maps_.push_back(map);
            BrMapAdd(map);
        }
    }
    void TearDown() override {
        // Funks go first: releasing one may still reach into its material, so the materials must
        // outlive them.
        ResetFunks();
        ResetControlledAnimSlots();
        for (br_material* m : materials_) {
            BrMaterialRemove(m);
            BrMaterialFree(m);
        }
        for (br_pixelmap* map : maps_) {
            BrMapRemove(map);
            BrPixelmapFree(map);
        }
        SetClock(0);
        WorldDataTest::TearDown();
    }
    // Adds the closing line, so each test writes just the funks. By default the funks belong to
    // the track and their slot numbers start at the track's base.
    void Add(const std::string& list, int owner = -2, int base = kTrack_slot_base) {
        AddFunks(Lines(list + "END OF FUNK\n"), owner, base, nullptr);
    }
    br_material* Sign() { return materials_[2]; }
    std::vector<br_material*> materials_;
    std::vector<br_pixelmap*> maps_;
};

// With a period of 1000 and an amplitude of 2, linear runs from -2 up to 2 at half the period and
// back, flash is 2 in the first half and -2 in the second, and continuous gives 0.25 * 2 = 0.5 at
// 250. A period of 0 gives 0 instead of a division by zero.
TEST_F(FunkTest, ModeValuesAtFixedClocks) {
    tPeriod p{1000.0f, nullptr};
    tPeriod none{0.0f, nullptr};
    struct {
        int mode;
        const tPeriod* period;
        uint32_t t;
        float expected;
    } cases[] = {
        {kSpeed_linear, &p, 0, -2.0f},     {kSpeed_linear, &p, 250, 0.0f},      {kSpeed_linear, &p, 500, 2.0f},
        {kSpeed_linear, &p, 750, 0.0f},    {kSpeed_harmonic, &p, 250, 2.0f},    {kSpeed_harmonic, &p, 0, 0.0f},
        {kSpeed_flash, &p, 400, 2.0f},     {kSpeed_flash, &p, 600, -2.0f},      {kSpeed_continuous, &p, 250, 0.5f},
        {kSpeed_linear, &none, 300, 0.0f}, {kSpeed_harmonic, &none, 300, 0.0f}, {kSpeed_continuous, &none, 300, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(ModeValue(c.mode, c.period, 2.0f, c.t), c.expected, 1e-3f) << c.mode << " at " << c.t;
    }
    // Slot modes ignore the clock: controlled scales the slot's value, 0.25 * 40 = 10, while
    // absolute returns it unscaled.
    tPeriod slot{0.25f, nullptr};
    EXPECT_FLOAT_EQ(ModeValue(kSpeed_controlled, &slot, 40.0f, 123), 10.0f);
    EXPECT_FLOAT_EQ(ModeValue(kSpeed_absolute, &slot, 40.0f, 123), 0.25f);
}

// Slot 10 of a track list lands at 1080 + 10 = 1090, and -1 binds no slot. Slot 360 lands at 1440,
// the first number past the end, which is fatal both when a list defines it and when a caller uses
// it.
TEST_F(FunkTest, TrackSlotsAreOffsetAndRangeChecked) {
    Add("sign\nconstant\nslither\ncontrolled\n10,-1\n50,50\nnone\nnone\n");
    ASSERT_EQ(gControlled_anim_slots[1090], &gFunks[0].periods[0].value);
    SetControlledAnimValue(1090, 0.5f);
    SetControlledAnimValue(-1, 3.0f);  // ignored
    ProcessFunks();
    // The slot's 0.5 times the amplitude of 50 percent gives 0.25.
    EXPECT_FLOAT_EQ(Sign()->map_transform.m[2][0], 0.25f);
    // Advancing wraps at one whole: 0.5 + 0.75 = 1.25 comes back as 0.25. A negative slot number
    // gives 0.
    EXPECT_FLOAT_EQ(AdvanceControlledAnimValue(1090, 0.75f), 0.25f);
    EXPECT_FLOAT_EQ(AdvanceControlledAnimValue(-5, 1.0f), 0.0f);

    std::string text = FatalText([&] { Add("sign\nconstant\nspin\ncontrolled\n360\nnone\nnone\n"); });
    EXPECT_NE(text.find("Defined ref-num of controlled groovidelic/funkotronic is out of range"), std::string::npos);
    EXPECT_NE(text.find("line 6"), std::string::npos) << text;
    EXPECT_NE(FatalText([] { SetControlledAnimValue(1440, 1.0f); }).find("Used ref-num"), std::string::npos);
    EXPECT_NE(FatalText([] { AdvanceControlledAnimValue(1440, 1.0f); }).find("Used ref-num"), std::string::npos);
}

// The array grows in steps of 16, so 20 funks force a second step. Growing can move the records,
// and each slot must then point at the new place of its period.
TEST_F(FunkTest, SlotsFollowTheirFunksWhenTheArrayGrows) {
    std::string list;
    for (int i = 0; i < 20; i++) {
        list += (i ? "NEXT FUNK\n" : "") + std::string("sign\nconstant\nroll\ncontrolled\n") + std::to_string(i) +
                ",-1\nnone\nnone\n";
    }
    Add(list);
    ASSERT_GE(gFunk_count, 32);
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(gControlled_anim_slots[1080 + i], &gFunks[i].periods[0].value) << i;
    }
    // Writes through the slot and reads the record, to show that the pointer reaches live memory.
    SetControlledAnimValue(1080, 0.5f);
    EXPECT_FLOAT_EQ(gFunks[0].periods[0].value, 0.5f);
}

// Expected values follow from the clock: slither at 250 ms gives 0.25 * 0.4 = 0.1 and 0.5 * 0.2 =
// 0.1, and roll at 125 ms, with periods of 250 and 1000, gives 0.5 and 0.125.
TEST_F(FunkTest, EachMotionSetsTheTextureTransform) {
    struct {
        const char* lines;
        uint32_t t;
        float m[3][2];
    } cases[] = {
        // Half a turn about the centre at a quarter second of a half-second spin.
        {"spin\nlinear\n2\n", 0, {{1, 0}, {0, 1}, {0, 0}}},
        // A controlled rock at 0.25 of 360 degrees about the texture's centre.
        {"rock\ncontrolled\n0\n360\n50,50\n", 0, {{0, 1}, {-1, 0}, {1, 0}}},
        // Throb: x twice as wide at the flash's high half, y unscaled (speed 0).
        {"throb\nflash\n1,0\n100,100\n0,0\n", 100, {{2, 0}, {0, 1}, {0, 0}}},
        {"slither\ncontinuous\n1,2\n40,20\n", 250, {{1, 0}, {0, 1}, {0.1f, 0.1f}}},
        {"roll\ncontinuous\n4,1\n", 125, {{1, 0}, {0, 1}, {0.5f, 0.125f}}},
    };
    for (const auto& c : cases) {
        ResetFunks();
        ResetControlledAnimSlots();
        // Slither and roll write just the last row, so without this the rotation or scale of the
        // case before would show in theirs.
        BrMatrix23Identity(&Sign()->map_transform);
        Add(std::string("sign\nconstant\n") + c.lines + "none\nnone\n");
        // Of these cases only the rock binds slot 1080; 0.25 of its 360 degrees is a quarter turn.
        if (gControlled_anim_slots[1080] != nullptr) {
            SetControlledAnimValue(1080, 0.25f);
        }
        SetClock(c.t);
        ProcessFunks();
        for (int r = 0; r < 3; r++) {
            for (int k = 0; k < 2; k++) {
                EXPECT_NEAR(Sign()->map_transform.m[r][k], c.m[r][k], 2e-3f) << c.lines << " " << r << k;
            }
        }
    }
}

// The two lines are the ends of the swing in percent. Ambient 10 and 50 give a middle of 0.3 and a
// swing of 0.2, so the flash's high half shows 0.5. At 900 ms the low half shows diffuse at its
// lower end, 0.2.
TEST_F(FunkTest, LightingSwingsBetweenItsTwoEnds) {
    Add("sign\nconstant\nnone\nflash\n1\n10,20,30\n50,60,70\nnone\n");
    SetClock(100);
    ProcessFunks();
    EXPECT_NEAR(Sign()->ka, 0.5f, 1e-5f);
    EXPECT_NEAR(Sign()->ks, 0.7f, 1e-5f);
    SetClock(900);
    ProcessFunks();
    EXPECT_NEAR(Sign()->kd, 0.2f, 1e-5f);
}

// Speed 10 is a period of 100 ms. The jump to 5000 still moves one frame, 5050 is too soon for
// another, and 9000 steps from frame 2 round to 0.
TEST_F(FunkTest, ApproximateFramesStepAtMostOneAFrame) {
    Add("sign\nconstant\nnone\nnone\nframes\napproximate\nlinear\n10\n3\nframe0\nframe1\nframe2\n");
    std::vector<int> seen;
    for (uint32_t t : {0u, 5000u, 5050u, 5200u, 9000u}) {
        SetClock(t);
        ProcessFunks();
        seen.push_back(gFunks[0].current_frame);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 2, 0}));
    EXPECT_EQ(Sign()->colour_map, maps_[0]);
}

// With 2 frames the flash gives 2 or -2, and both wrap to frame 0. Its cell is number 1 of 2
// across and 0 of 1 down, so the texture is scaled by 0.5 and shifted by 0.5 in x.
TEST_F(FunkTest, AccurateFramesWrapAndCellsMoveTheTexture) {
    Add("sign\nconstant\nnone\nnone\nframes\naccurate\nflash\n1\n2\nframe0 2 1 1 0\nframe1 2 0 1 0\n");
    SetClock(900);  // the flash's low half: -2 frames wraps to frame 0
    ProcessFunks();
    EXPECT_EQ(gFunks[0].current_frame, 0);
    SetClock(100);
    ProcessFunks();
    EXPECT_EQ(gFunks[0].current_frame, 0);  // 2 wraps to 0 as well
    EXPECT_FLOAT_EQ(Sign()->map_transform.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(Sign()->map_transform.m[2][0], 0.5f);
}

// Each funk must take a different material of the shared name. Which one gets which is left open.
TEST_F(FunkTest, TwoMultipleFunksActOnTwoMaterials) {
    Add("glow multiple\nconstant\nnone\nnone\nnone\nNEXT FUNK\nglow multiple\nconstant\nnone\nnone\nnone\n");
    ASSERT_NE(gFunks[0].material, nullptr);
    EXPECT_NE(gFunks[0].material, gFunks[1].material);
    EXPECT_TRUE(gFunks[0].material == materials_[0] || gFunks[0].material == materials_[1]);
    EXPECT_TRUE(gFunks[1].material == materials_[0] || gFunks[1].material == materials_[1]);
}

// The car has to be current while the list is read, but not afterwards: its lights are changed
// after the pointer is cleared, and the frames still follow. For "BV" the first letter counts 1
// and the second 2, so braking shows frame 1 and reversing frame 2.
TEST_F(FunkTest, TextureBitsReadTheCarsLightsAndNothingOnTheTrack) {
    tCar_spec car{};
    gCar_being_loaded = &car;
    Add("sign\nconstant\nnone\nnone\nframes\naccurate\ntexturebits\nBV\n3\nframe0\nframe1\nframe2\n", 0, 0);
    gCar_being_loaded = nullptr;
    car.light_flags = 8;  // reversing
    ProcessFunks();
    EXPECT_EQ(gFunks[0].current_frame, 2);
    car.light_flags = 4;  // braking
    ProcessFunks();
    EXPECT_EQ(gFunks[0].current_frame, 1);
    DisposeFunks(0);
    // The same keyword in a track list has no car to read, so the value stays 0 and frame 0 shows.
    Add("sign\nconstant\nnone\nnone\nframes\naccurate\ntexturebits\nB\n2\nframe0\nframe1\n");
    ProcessFunks();
    EXPECT_EQ(gFunks[0].current_frame, 0);
}

// With base 36, slots 1 and 2 become 37 and 38. Stopping frees the funk that runs on the clock and
// keeps the controlled one, which goes when the owner is disposed of, together with its slots.
TEST_F(FunkTest, FreedAndStoppedFunksLetGoOfTheirSlots) {
    Add("sign\nconstant\nroll\ncontrolled\n1,2\nnone\nnone\nNEXT FUNK\nsign\nconstant\nroll\nlinear\n1,1\nnone\nnone\n",
        3, 36);
    EXPECT_NE(gControlled_anim_slots[37], nullptr);
    StopFunksOfOwner(3);
    EXPECT_EQ(gFunks[0].owner, 3);  // controlled: kept
    EXPECT_EQ(gFunks[1].owner, kFunk_free);
    DisposeFunks(3);
    EXPECT_EQ(gFunks[0].owner, kFunk_free);
    EXPECT_EQ(gControlled_anim_slots[37], nullptr);
    EXPECT_EQ(gControlled_anim_slots[38], nullptr);
    SetControlledAnimValue(37, 1.0f);  // writes nowhere
}

// Either flag alone holds the funk: after ResumeFunk the frozen flag still stops it. Once thawed
// it takes its place from the clock, 0.5 * 0.5 = 0.25 at 500 ms, and does not carry on from where
// it stood.
TEST_F(FunkTest, SwitchedOffAndFrozenFunksStandStill) {
    Add("sign\nconstant\nslither\ncontinuous\n1,1\n50,50\nnone\nnone\n");
    SuspendFunk(0);
    SetClock(500);
    ProcessFunks();
    EXPECT_FLOAT_EQ(Sign()->map_transform.m[2][0], 0.0f);
    ResumeFunk(0);
    FreezeFunk(0);
    ProcessFunks();
    EXPECT_FLOAT_EQ(Sign()->map_transform.m[2][0], 0.0f);
    UnfreezeFunk(0);
    ProcessFunks();
    EXPECT_FLOAT_EQ(Sign()->map_transform.m[2][0], 0.25f);
}

// Each list holds one mistake, such as 9 frames where 8 are allowed, 36 texture bits where 35 are,
// or a cell count of 0. The message must name the mistake and give a line.
TEST_F(FunkTest, BadListsAreFatalWithTheFileAndLine) {
    struct {
        std::string list;
        const char* expected;
    } cases[] = {
        {"nothing\nconstant\nnone\nnone\nnone\n", "Can't find main material 'nothing'"},
        {"sign\nconstant\nnone\nnone\nnone\nAND ANOTHER\n", "Error within funkotronic file"},
        {"sign\nconstant\nnone\nnone\nframes\naccurate\nlinear\n1\n9\n", "frame count"},
        {"sign\nconstant\nnone\nnone\nframes\naccurate\nlinear\n1\n1\nnomap\n", "Can't find animation frame"},
        {"sign\nconstant\nnone\nnone\nframes\naccurate\ntexturebits\nBQ\n", "THBVLRF"},
        {"sign\nconstant\nnone\nnone\nframes\naccurate\ntexturebits\n" + std::string(36, 'B') + "\n", "35"},
        {"sign\nconstant\nnone\nnone\nframes\naccurate\nlinear\n1\n1\nframe0 0 0 1 0\n", "cell counts"},
    };
    for (const auto& c : cases) {
        std::string text = FatalText([&] { Add(c.list); });
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        EXPECT_NE(text.find("line "), std::string::npos) << text;
        // A refused list may already have added a record or bound a slot, so each case starts
        // again from nothing.
        ResetFunks();
        ResetControlledAnimSlots();
    }
}

}  // namespace
