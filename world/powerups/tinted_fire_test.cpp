// The procedural fire: its cooling from the cooling map, a run of 200 steps
// started by its keys, heat that stays in its palette's range.
#include "world/powerups/tinted_fire.h"

#include <gtest/gtest.h>

#include <set>

#include "kit/kit.h"
#include "kit/material.h"
#include "kit/pixelmap.h"
#include "kit/registry.h"
#include "platform/data_path_test_support.h"
#include "platform/keyboard_test_support.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"
#include "platform/random.h"
#include "platform/storage.h"
#include "world/powerups/tinted_polys.h"

namespace {

// Checks the fire on its own with small made-up pictures, then as a polygon over the demo's data.
// The first fixture builds a picture, palette and cooling map whose pixels give away their index,
// so expected values can be worked out by hand. The second goes through CreateTintedPoly and needs
// the storage space and the demo data in place first. Both work on the fire's global run counters,
// which have to be back at 0 before another test starts.
const char* const kFire_keys[] = {"L", "O"};  // key codes 32 and 35

class TintedFireTest : public ::testing::Test {
  protected:
    void SetUp() override {
        keyboard_.Start({});
        Hold({});
        ASSERT_EQ(BrBegin(), BRE_OK);
        // A fixed seed makes the random seeds and flares repeat from run to run.
        SeedRandom(3);
        gTinted_poly_frame = gTinted_poly_dump = gFire_cooling = 0;
        picture_ = BrPixelmapAllocate(BR_PMT_INDEX_8, kFire_columns, kFire_rows, nullptr, 0);
        // Palette entry i holds 1000 + i, so a painted pixel names its heat.
        palette_ = BrPixelmapAllocate(BR_PMT_RGBX_888, 256, 1, nullptr, 0);
        for (int i = 0; i < 256; i++) {
            BrPixelmapPixelSet(palette_, i - palette_->origin_x, -palette_->origin_y, 1000u + (br_uint32)i);
        }
        // Cooling bits rise with the column from 4 to 35 (the bits above the
        // low five are not the map's).
        cooling_ = BrPixelmapAllocate(BR_PMT_INDEX_8, kFire_columns, kFire_rows, nullptr, 0);
        for (int j = 0; j < kFire_rows; j++) {
            for (int k = 0; k < kFire_columns; k++) {
                // The high bits 0xE0 are there to be masked off: column 5 holds 0xE5, and 0xE5 &
                // 31 is 5 again. The map's range is therefore 0 to 31.
                BrPixelmapPixelSet(cooling_, k - cooling_->origin_x, j - cooling_->origin_y, 0xE0u | (br_uint32)k);
            }
        }
    }
    void TearDown() override {
        // The fire goes before the pictures because it points at picture_ without owning it. A
        // test that made no fire passes null, which delete accepts.
        FreeTintedFire(fire_);
        BrPixelmapFree(picture_);
        BrPixelmapFree(palette_);
        BrPixelmapFree(cooling_);
        gTinted_poly_frame = gTinted_poly_dump = gFire_cooling = 0;
        // Comes after the pixelmaps are freed, since they belong to the library it shuts down.
        BrEnd();
        Hold({});
        keyboard_.End();
    }
    // Takes the complete list of held keys, not a change to it: a fire key left out of down counts
    // as released. A failed assertion here leaves only this function, and the calling test goes
    // on.
    static void Hold(const std::vector<const char*>& down) {
        ASSERT_TRUE(HoldOnlyKeys({std::begin(kFire_keys), std::end(kFire_keys)}, down));
        ResetKeyStamps();
        PollKeys();
    }
    br_uint32 Painted(int k, int j) const {
        return BrPixelmapPixelGet(picture_, k - picture_->origin_x, j - picture_->origin_y);
    }
    KeyboardForTest keyboard_;
    br_pixelmap* picture_ = nullptr;
    br_pixelmap* palette_ = nullptr;
    br_pixelmap* cooling_ = nullptr;
    tTinted_fire* fire_ = nullptr;
};

TEST_F(TintedFireTest, EachCellIsCooledByItsPlaceInTheMapsRange) {
    fire_ = NewTintedFireFrom(picture_, palette_, cooling_, 62);
    ASSERT_NE(fire_, nullptr);
    EXPECT_EQ(fire_->palette[0], 1000u);
    EXPECT_EQ(fire_->palette[255], 1255u);
    // From cooling * bits / 31 with cooling 62: column 1 gives 2, column 15 gives 30 and column 31
    // gives 62. The first and last rows are both checked because the map does not vary by row.
    const struct { int column, cooling; } cases[] = {{0, 0}, {1, 2}, {15, 30}, {31, 62}};
    for (const auto& c : cases) {
        EXPECT_EQ(fire_->cooling[0][c.column], c.cooling) << c.column;
        EXPECT_EQ(fire_->cooling[kFire_rows - 1][c.column], c.cooling) << c.column;
    }
    // A map of one value cools nothing.
    BrPixelmapFill(cooling_, 7);
    tTinted_fire* flat = NewTintedFireFrom(picture_, palette_, cooling_, 62);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->cooling[10][10], 0);
    // Both fires share picture_, so freeing this one must leave the picture usable for fire_ and
    // for TearDown.
    FreeTintedFire(flat);
    EXPECT_EQ(NewTintedFireFrom(picture_, nullptr, cooling_, 62), nullptr);
}

TEST_F(TintedFireTest, ARunLastsTwoHundredStepsWithHeatInThePalettesRange) {
    fire_ = NewTintedFireFrom(picture_, palette_, cooling_, 2);
    ASSERT_NE(fire_, nullptr);
    int most_cooling = 0;
    std::set<br_uint32> colours;
    for (int step = 0; step < kFire_run_frames; step++) {
        StepTintedFire(fire_);
        // The maximum is tracked during the run because the last step sets gFire_cooling back to
        // 0.
        most_cooling = gFire_cooling > most_cooling ? gFire_cooling : most_cooling;
        for (int j = 0; j < kFire_rows; j++) {
            for (int k = 0; k < kFire_columns; k++) {
                ASSERT_GE(fire_->heat[j][k], 0);
                ASSERT_LE(fire_->heat[j][k], 255);
            }
        }
        // By step 20 heat has had time to spread, and the run is still well short of the extra
        // cooling.
        if (step == 20) {
            for (int j = 0; j < kFire_rows; j++) {
                for (int k = 0; k < kFire_columns; k++) {
                    // The picture keeps 8 bits a pixel, so 1000 + heat is stored as its low byte.
                    // The 256 possible heats still give 256 different bytes, so counting bytes
                    // counts heats.
                    colours.insert(Painted(k, j) & 0xFF);
                }
            }
        }
    }
    EXPECT_GT(colours.size(), 4u);                        // the picture shows more than a few heats
    // Cooling grows on frames 151 to 199, but the 49th increase is wiped within its own step, so
    // 48 is the highest value seen from outside.
    EXPECT_EQ(most_cooling, kFire_run_frames - 2 - 150);  // the step of frame 199 ends the run
    EXPECT_EQ(gTinted_poly_frame, 0);                     // the run is over and everything back at 0
    EXPECT_EQ(gFire_cooling, 0);
}

TEST_F(TintedFireTest, ItsKeysStartARunThatThenStepsTwiceAFrame) {
    fire_ = NewTintedFireFrom(picture_, palette_, cooling_, 2);
    ASSERT_NE(fire_, nullptr);
    UpdateTintedFire(fire_);
    EXPECT_EQ(gTinted_poly_frame, 0);  // no key, no run
    Hold({"L"});
    UpdateTintedFire(fire_);
    EXPECT_EQ(gTinted_poly_frame, 2);  // the key's step, then the run's
    EXPECT_EQ(gTinted_poly_dump, 0);
    Hold({});
    UpdateTintedFire(fire_);
    EXPECT_EQ(gTinted_poly_frame, 4);
    // Ends the run by hand, so that the steps after this come from the held key and not from a run
    // still going.
    gTinted_poly_frame = 0;
    Hold({"O"});
    UpdateTintedFire(fire_);
    EXPECT_EQ(gTinted_poly_dump, 1);
}

// The fire polygon over the demo's pictures of the data folder FIRE.
class DemoFirePolyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        ASSERT_EQ(BrBegin(), BRE_OK);
        data_.UseDemo();
        gBack_screen_type = BR_PMT_RGB_565;
        // Must exist before a fire polygon is made, because NewTintedFire loads its pictures into
        // this storage.
        CreateStorageSpace(0, &gGeneral_storage, 500, 5, 500, 500, 10);
        InitTintedPolys();
    }
    void TearDown() override {
        // The polygons go first: their actors hang under the camera, and the fire's picture lives
        // in the storage emptied below.
        DisposeAllTintedPolys();
        BrActorFree(gTinted_poly_camera);
        // InitTintedPolys builds a camera only when this is null, so a stale pointer would be
        // reused by the next test.
        gTinted_poly_camera = nullptr;
        EmptyStorageSpace(&gGeneral_storage);
        FreeStorageSpaceArrays(&gGeneral_storage);
        gBack_screen_type = 0;
        data_.Restore();
        BrEnd();
        EndPlatformTest();
    }
    DataPathForTest data_;
};

TEST_F(DemoFirePolyTest, TheFirePolygonShowsItsPictureThroughItsPalette) {
    int n = CreateTintedPoly(0, 0, 64, 128, kTint_fire, 40, 0, 0);
    ASSERT_GE(n, 0);
    const tTinted_poly& poly = gTinted_polys[n];
    ASSERT_NE(poly.fire, nullptr);
    EXPECT_EQ(poly.material->colour_map, BrMapFind("testfire"));
    EXPECT_EQ(poly.material->colour, 0xC8C8C8u);
    EXPECT_NE(poly.material->flags & BR_MATF_CUSTOM, 0u);
    // Cold is black (the colour key: the view shows through), hot is bright.
    EXPECT_EQ(poly.fire->palette[0], 0u);
    br_uint32 hot = poly.fire->palette[255];
    // The palette was loaded for a 565 screen, so bits 11 to 15 are red, with 31 the brightest.
    EXPECT_GT((hot >> 11) & 31, 24u);
    int most = 0;
    for (const auto& row : poly.fire->cooling) {
        for (int32_t c : row) {
            most = c > most ? c : most;
        }
    }
    // The cell with the map's highest value gets the full cooling, here the 40 passed as value.
    EXPECT_EQ(most, 40);
    ShowTintedPoly(n);
    StepTintedFire(poly.fire);
    EXPECT_EQ(gTinted_poly_frame, 1);
    // This fixture does not reset the run's globals, so the test clears the frame it advanced.
    gTinted_poly_frame = gFire_cooling = 0;
}

}  // namespace
