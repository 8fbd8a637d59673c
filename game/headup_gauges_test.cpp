/*
 * Draws the cockpit gauges for a made-up car and reads single pixels back to tell which picture,
 * digit, gear frame or needle direction was chosen. A test installs one of the two speedometers,
 * changes the car's fields, calls DrawInstruments and samples the result. Digits and the gear
 * strip land in the chosen rev picture and the needle on the back screen, so the tests read from
 * different pixelmaps. The car, pictures and screen are reached through globals that the fixture
 * fills before a test and empties after it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "cars/car.h"
#include "game/headup_models.h"
#include "kit/kit.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"
#include "platform/shared_records.h"
#include "race/race_options.h"

namespace {

// A player car with a digital or needle speedometer, drawn at detail level 1
// into a 64 x 64 back screen; every rev picture is 32 x 32 of colour 0. The
// three digits go left to right from x 12, 4 pixels apart.
class GaugeTest : public ::testing::Test {
  protected:
    enum { kCentre = 32, kInner = 2, kLength = 20, kColour = 7, kFull_scale = 200 };

    void SetUp() override {
        ResetPlatformForTest();
        gBack_screen = BrPixelmapAllocate(BR_PMT_INDEX_8, 64, 64, nullptr, 0);
        BrPixelmapFill(gBack_screen, 0);
        for (br_pixelmap*& picture : gRev_pictures) {
            picture = BrPixelmapAllocate(BR_PMT_RGB_565, 32, 32, nullptr, 0);
            BrPixelmapFill(picture, 0);
        }
        car_ = std::make_unique<tCar_spec>();
        // DrawInstruments returns at once for a driver of 5 or less, so a lower value would leave
        // nothing to sample.
        car_->driver = 8;
        car_->diz_revs = 8000;
        gViewed_car = car_.get();
        saved_detail_ = gHeadup_detail_level;
        // Levels 0 and 3 print the speed as text and return before the gauges; level 1 takes the
        // path that draws them.
        gHeadup_detail_level = 1;
    }
    void TearDown() override {
        gHeadup_detail_level = saved_detail_;
        gViewed_car = nullptr;
        // The gauge code keeps a pointer to the rev picture it last chose. It is dropped before
        // the loop frees that picture, or it would be left pointing at released memory.
        ResetHeadupGaugesForTests();
        for (br_pixelmap*& picture : gRev_pictures) {
            BrPixelmapFree(picture);
            picture = nullptr;
        }
        if (digits_ != nullptr) {
            BrPixelmapFree(digits_);
        }
        BrPixelmapFree(gBack_screen);
        gBack_screen = nullptr;
        EndPlatformTest();
    }

    // Ten 4 x 4 digit frames, digit d in colour d + 1.
    void UseDigitalSpeedometer() {
        digits_ = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 40, nullptr, 0);
        // Colour d + 1 keeps digit 0 apart from the pictures' background of 0.
        for (int d = 0; d < 10; d++) {
            BrPixelmapRectangleFill(digits_, 0, d * 4, 4, 4, d + 1);
        }
        tCockpit_gauge& speedo = car_->cockpit_positions.gauges[0];
        // A negative kind selects the digits; zero or more selects the needle.
        speedo.kind = -1;
        speedo.x[0] = 12;
        speedo.y[0] = 4;
        speedo.digit_height = 4;
        car_->cockpit_images.gauges[0] = digits_;
    }
    // A needle from 180 degrees (speed 0) to 0 degrees (full scale).
    void UseNeedleSpeedometer() {
        tCockpit_gauge& speedo = car_->cockpit_positions.gauges[0];
        speedo.kind = 0;
        speedo.centre_x[0] = kCentre;
        speedo.centre_y[0] = kCentre;
        speedo.needle[kNeedle_inner] = kInner;
        speedo.needle[kNeedle_length] = kLength;
        speedo.needle[kNeedle_start] = 180;
        speedo.needle[kNeedle_end] = 0;
        speedo.needle[kNeedle_colour] = kColour;
        speedo.last_value = kFull_scale;
    }
    br_uint32 Screen(int x, int y) { return BrPixelmapPixelGet(gBack_screen, x, y); }

    std::unique_ptr<tCar_spec> car_;
    br_pixelmap* digits_ = nullptr;
    int saved_detail_ = 0;
};

// The product is 15525, the same factor DrawInstruments applies, so a wanted reading divided by it
// gives the car's speed.
constexpr float kSpeed_unit = 6.9f * 2250.0f;  // the car's speed to the shown speed

TEST_F(GaugeTest, TheRevCounterPicksItsPictureByRevsUpToTheLastStep) {
    UseDigitalSpeedometer();
    struct {
        float revs;
        int picture;
    } cases[] = {{0.0f, 0}, {3700.0f, 5}, {8000.0f, 11}, {20000.0f, 11}, {-500.0f, 0}};
    // The step is 8000 / 11 = 727 in whole numbers: 3700 / 727 gives 5 and 8000 / 727 gives 11.
    // 20000 would give 27 and is held at 11, while -500 truncates to 0.
    for (const auto& c : cases) {
        // Digits from the previous case stay in the picture it chose and would show up as a second
        // match.
        for (br_pixelmap* picture : gRev_pictures) {
            BrPixelmapFill(picture, 0);
        }
        car_->revs = c.revs;
        DrawInstruments(0);
        // The digital speedometer draws "000" onto the chosen rev picture.
        for (int i = 0; i < kRev_picture_count; i++) {
            // Column 21 is 12 + 2 * 4 + 1, inside the units digit, whose 0 is drawn in colour 1.
            EXPECT_EQ(BrPixelmapPixelGet(gRev_pictures[i], 21, 5), i == c.picture ? 1u : 0u)
                << "revs " << c.revs << " picture " << i;
        }
    }
}

TEST_F(GaugeTest, TheDigitalSpeedometerShowsThreeDigitsCappedAt999) {
    UseDigitalSpeedometer();
    car_->speed = 1.0f;  // far past 999
    DrawInstruments(0);
    for (int digit = 0; digit < 3; digit++) {
        EXPECT_EQ(BrPixelmapPixelGet(gRev_pictures[0], 13 + 4 * digit, 5), 10u) << digit;
    }
    // The extra half keeps the truncated reading at 42 even if the float product comes out
    // slightly low.
    car_->speed = 42.5f / kSpeed_unit;
    DrawInstruments(0);
    EXPECT_EQ(BrPixelmapPixelGet(gRev_pictures[0], 21, 5), 3u);  // 2
    EXPECT_EQ(BrPixelmapPixelGet(gRev_pictures[0], 17, 5), 5u);  // 4
    EXPECT_EQ(BrPixelmapPixelGet(gRev_pictures[0], 13, 5), 1u);  // leading 0
}

TEST_F(GaugeTest, TheNeedleRunsFromTheStartAngleAndHoldsAtTheEndAboveFullScale) {
    UseNeedleSpeedometer();
    struct {
        float speed;
        int end_x, end_y;
    } cases[] = {
        {0.0f, kCentre - kLength, kCentre},
        {100.5f, kCentre, kCentre - kLength},
        {static_cast<float>(kFull_scale) * 3.0f, kCentre + kLength, kCentre},
    };
    // 100.5 truncates to 100, half the scale, so the angle is 180 - 180 * 100 / 200 = 90 degrees,
    // straight up. 600 is past the scale and holds at 0 degrees, to the right.
    for (const auto& c : cases) {
        BrPixelmapFill(gBack_screen, 0);
        car_->speed = c.speed / kSpeed_unit;
        DrawInstruments(0);
        EXPECT_EQ(Screen(c.end_x, c.end_y), static_cast<br_uint32>(kColour)) << c.speed;
        // The needle starts at its inner length, off the centre.
        EXPECT_EQ(Screen(kCentre, kCentre), 0u) << c.speed;
        // The point opposite the tip stays empty, so the needle extends to one side only.
        EXPECT_EQ(Screen(2 * kCentre - c.end_x, 2 * kCentre - c.end_y), 0u) << c.speed;
    }
}

// A strip of 4 x 4 frames, frame f in colour f + 1 with its top-left pixel
// 0, placed at (2, 20) in layout set 0 and (24, 20) in set 1.
TEST_F(GaugeTest, TheGearStripShowsTheFrameOfTheGearTransparently) {
    UseDigitalSpeedometer();
    br_pixelmap* strip = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 4 * kGear_strip_frames, nullptr, 0);
    for (int f = 0; f < kGear_strip_frames; f++) {
        BrPixelmapRectangleFill(strip, 0, 4 * f, 4, 4, f + 1);
        BrPixelmapPixelSet(strip, 0, 4 * f, 0);
    }
    car_->gear_strip = strip;
    car_->gear_strip_x[0] = 2;
    car_->gear_strip_y[0] = 20;
    car_->gear_strip_x[1] = 24;
    car_->gear_strip_y[1] = 20;
    struct {
        int gear, layout_set, x;
        br_uint32 colour;
    } cases[] = {{-1, 0, 2, 1}, {0, 0, 2, 2}, {1, 0, 2, 3}, {6, 0, 2, 8}, {-3, 0, 2, 1}, {12, 0, 2, 8}, {3, 1, 24, 5}};
    // Gear g shows frame g + 1 in colour g + 2, so gear 3 gives 5. Gears -3 and 12 are held at the
    // first and last frames, colours 1 and 8.
    for (const auto& c : cases) {
        // No frame uses 0x55, so a pixel the strip left alone can be told from a drawn one. Revs
        // stay at 0, which keeps picture 0 the chosen one.
        BrPixelmapFill(gRev_pictures[0], 0x55);
        car_->gear = c.gear;
        gHeadup_layout_set = c.layout_set;
        DrawInstruments(0);
        EXPECT_EQ(BrPixelmapPixelGet(gRev_pictures[0], c.x + 1, 21), c.colour) << c.gear;
        EXPECT_EQ(BrPixelmapPixelGet(gRev_pictures[0], c.x, 20), 0x55u) << c.gear;      // transparent
        EXPECT_EQ(BrPixelmapPixelGet(gRev_pictures[0], c.x + 1, 24), 0x55u) << c.gear;  // one frame only
    }
    gHeadup_layout_set = 0;
    // The car's pointer is cleared before the strip is freed, since DrawInstruments reaches the
    // strip through the car.
    car_->gear_strip = nullptr;
    DrawInstruments(0);  // no strip: nothing to draw
    BrPixelmapFree(strip);
}

TEST(HeadupGauges, NeedleAnglesStayInsideOneTurn) {
    const float pi = 3.14159265f;
    EXPECT_FLOAT_EQ(NeedleAngle(0.0f, 200.0f, 225.0f, -45.0f), 225.0f * pi / 180.0f);
    // The end angle of -45 degrees is negative, so a full turn is added to give 315.
    EXPECT_NEAR(NeedleAngle(200.0f, 200.0f, 225.0f, -45.0f), 315.0f * pi / 180.0f, 1e-5f);
    EXPECT_NEAR(NeedleAngle(500.0f, 200.0f, 225.0f, -45.0f), 315.0f * pi / 180.0f, 1e-5f);
    EXPECT_NEAR(NeedleAngle(100.0f, 0.0f, 10.0f, 370.0f), 10.0f * pi / 180.0f, 1e-5f);  // no scale: the end
}

}  // namespace
