// Tinted screen polygons: slots, the volume tint's colour and fade, pulses,
// and the overlay drawn over a frame.
#include "world/powerups/tinted_polys.h"

#include <gtest/gtest.h>

#include "cars/car.h"
#include "cars/test_car_test_support.h"
#include "game/overlay_test_support.h"
#include "kit/kit.h"
#include "kit/material.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "platform/platform_test_support.h"
#include "world/special_volume.h"

namespace {

// Checks the screen polygons through global state: a test starts with every slot cleared, a viewed
// car whose body can be given a volume, and the clock at 1000 ms. It makes polygons, changes the
// clock or the volume, calls UpdateTintedPoly and reads the colour left in the slot's material.
// The drawing tests first put a small 16-bit back screen in place and read single pixels after
// RenderTintedPolys. TearDown disposes of the slots and the camera before the kit is ended.
class TintedPolyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        ASSERT_EQ(BrBegin(), BRE_OK);
        InitTintedPolys();
        car_.WithBody();
        gViewed_car = &car_;
        water_ = tSpecial_volume{};
        water_.gravity_multiplier = 0.5f;
        SetClock(1000);
    }
    void TearDown() override {
        DisposeAllTintedPolys();
        BrActorFree(gTinted_poly_camera);
        // InitTintedPolys makes the camera once, so a stale pointer here would keep the next test
        // from getting its own.
        gTinted_poly_camera = nullptr;
        gViewed_car = nullptr;
        SetClock(0);
        BrEnd();
        EndPlatformTest();
    }
    static void SetClock(uint32_t t) {
        gFrame_start_time = t;
        gFrame_time = 0;
        gLost_time = 0;
    }
    br_colour Colour(int n) const { return gTinted_polys[n].material->colour; }
    TestCar car_{eDriver_local_human};
    tSpecial_volume water_;
};

TEST_F(TintedPolyTest, TenSlotsAndNoMore) {
    for (int i = 0; i < kTinted_poly_count; i++) {
        EXPECT_EQ(CreateTintedPoly(0, 0, 8, 8, 1, 0xFF, 128, 0), i);
    }
    EXPECT_EQ(CreateTintedPoly(0, 0, 8, 8, 1, 0xFF, 128, 0), -1);
    // Slot 3 is then the one free slot, so the next polygon must land in it.
    DisposeTintedPoly(3);
    EXPECT_EQ(CreateTintedPoly(0, 0, 8, 8, 2, 0, 0, 0), 3);
}

TEST_F(TintedPolyTest, SlotsNeverMadeOrOutOfRangeDoNothing) {
    // Slot 4 is in range but was never created, while -1 and 99 lie outside 0..9.
    ShowTintedPoly(4);
    ShowTintedPoly(-1);
    ShowTintedPoly(99);
    PositionTintedPoly(-1, 0, 0, 1, 1);
    UpdateTintedPoly(7);
    EXPECT_FALSE(IsTintedPolyVisible(4));
    EXPECT_EQ(GetSurfaceAbove(4), nullptr);
}

TEST_F(TintedPolyTest, APulseOfAnUnknownKindIsFatal) {
    int code = ExitCodeOf([] { CreateTintedPoly(0, 0, 8, 8, kTint_pulse, 2, 0, 0); });
    // An exit status may keep just its low byte, where 700 becomes 188, so both sides are masked.
    EXPECT_EQ(code & 0xFF, 700 & 0xFF);
    EXPECT_NE(std::string(HostLastMessageBoxText()).find("Invalid Pulse Poly subclass"), std::string::npos);
    ResetPlatformForTest();
}

TEST_F(TintedPolyTest, TheVolumeTintJumpsToItsWaterThenFadesAfterAWhile) {
    br_pixelmap* windscreen = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 4, nullptr, 0);
    BrPixelmapFill(windscreen, 0x001F);  // blue
    water_.windscreen_material = windscreen;
    int n = CreateTintedPoly(0, 0, 16, 16, kTint_volume, 0, 0, 0);
    UpdateTintedPoly(n);
    EXPECT_FALSE(IsTintedPolyVisible(n));  // not in water
    car_.body->volume = &water_;
    UpdateTintedPoly(n);
    EXPECT_TRUE(IsTintedPolyVisible(n));
    // Full 5-bit blue, 31, widens to 31 << 3 = 0xF8.
    EXPECT_EQ(Colour(n), 0x0000F8u);
    // Another water: nothing changes for 4096 ms, then it moves by whole steps.
    BrPixelmapFill(windscreen, 0xF800);  // red
    // One millisecond short of the period, counted from the jump at 1000.
    SetClock(1000 + 4095);
    UpdateTintedPoly(n);
    EXPECT_EQ(Colour(n), 0x0000F8u);
    // Three whole periods have passed, so red and blue move three steps each: 0 to 3 and 0xF8 to
    // 0xF5.
    SetClock(1000 + 3 * 4096);
    UpdateTintedPoly(n);
    EXPECT_EQ(Colour(n), 0x0300F5u);
    // Out of the water it hides; back in, it starts at the new water's colour.
    car_.body->volume = nullptr;
    UpdateTintedPoly(n);
    EXPECT_FALSE(IsTintedPolyVisible(n));
    car_.body->volume = &water_;
    UpdateTintedPoly(n);
    EXPECT_EQ(Colour(n), 0xF80000u);
    // Heavy volumes (mud, say) tint nothing; without a picture the default colour.
    water_.windscreen_material = nullptr;
    // Hiding clears the colour state, so the next update jumps to the default instead of fading to
    // it.
    HideTintedPoly(n);
    UpdateTintedPoly(n);
    EXPECT_EQ(Colour(n),
              (br_colour)(gDefault_tint_colour[0] << 16 | gDefault_tint_colour[1] << 8 | gDefault_tint_colour[2]));
    water_.gravity_multiplier = 1.5f;
    UpdateTintedPoly(n);
    EXPECT_FALSE(IsTintedPolyVisible(n));
    BrPixelmapFree(windscreen);
}

TEST_F(TintedPolyTest, ColourPulsesFollowTheClock) {
    int n = CreateTintedPoly(0, 0, 8, 8, kTint_pulse, 0, 0xFF8040, 0);
    SetClock(0x1F0);  // low byte 0xF0, bit 8 set: 254 - 240 = 14
    UpdateTintedPoly(n);
    // 14 is binary 1110 and masks each channel: 0xFF gives 14, while 0x80 and 0x40 share no bit
    // with it and give 0.
    EXPECT_EQ(Colour(n), (br_colour)((0xFF & 14) << 16 | (0x80 & 14) << 8 | (0x40 & 14)));
    SetTintedPolyColour(n, 1, 2, 3);
    EXPECT_EQ(Colour(n), 0x010203u);
}

TEST_F(TintedPolyTest, TheOverlayIsDrawnOverTheFrame) {
    tOverlay_screen screen(32, 24, 0x0000);
    int n = CreateTintedPoly(4, 2, 8, 6, 1, 0xFFFFFF, 255, 0);
    RenderTintedPolys();  // hidden: nothing
    EXPECT_EQ(screen.Pixel(6, 4), 0u);
    ShowTintedPoly(n);
    RenderTintedPolys();
    EXPECT_EQ(screen.Pixel(6, 4), 0xFFFFu);
    // The rectangle covers x 4..11 and y 2..7: this is its first pixel, and the next three lie
    // just outside it.
    EXPECT_EQ(screen.Pixel(4, 2), 0xFFFFu);
    EXPECT_EQ(screen.Pixel(3, 4), 0u);
    EXPECT_EQ(screen.Pixel(12, 4), 0u);
    EXPECT_EQ(screen.Pixel(6, 8), 0u);
    // Moved, it draws where it was put.
    BrPixelmapFill(gBack_screen, 0);
    PositionTintedPoly(n, 20, 10, 4, 4);
    RenderTintedPolys();
    EXPECT_EQ(screen.Pixel(6, 4), 0u);
    EXPECT_EQ(screen.Pixel(21, 11), 0xFFFFu);
}

TEST_F(TintedPolyTest, AHalfOpaqueTintBlendsWithTheFrame) {
    tOverlay_screen screen(16, 16, 0xF800);
    int n = CreateTintedPoly(0, 0, 16, 16, 1, 0x0000FF, 128, 0);
    ShowTintedPoly(n);
    RenderTintedPolys();
    br_uint32 p = screen.Pixel(8, 8);
    // Opacity 128 leaves each colour near half of its 31 steps; the bound of 8 leaves room for
    // rounding.
    EXPECT_GT((p >> 11) & 31, 8u);  // red shows through
    EXPECT_GT(p & 31, 8u);          // blue laid over it
}

TEST_F(TintedPolyTest, ThePointersLinesShowTheirTexture) {
    tOverlay_screen screen(16, 16, 0x0000);
    br_pixelmap* line = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 4, nullptr, 0);
    BrPixelmapFill(line, 0x07E0);  // green
    int n = CreateTintedPoly(0, 0, 16, 2, 1, 0xFFFFFF, 255, 0);
    // 16384 is a quarter of the 65536 units in a full turn. The texture is a single colour, so the
    // turn cannot change the expected pixel.
    SetTintedPolyTexture(n, line, 16384);
    ShowTintedPoly(n);
    RenderTintedPolys();
    EXPECT_EQ(screen.Pixel(8, 0), 0x07E0u);
    EXPECT_EQ(screen.Pixel(8, 4), 0u);
    BrPixelmapFree(line);
}

}  // namespace
