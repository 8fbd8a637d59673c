/*
 * Checks device start-up, selection and reading against the null host, whose devices, axes and
 * buttons each test sets up itself. Devices have to be added before StartJoysticks, because the
 * search for them runs once. The fixture resets the host and the joystick globals around each
 * test, so indexes start again at 0. Axis and button values set on the host afterwards show up in
 * the next read.
 */
#include "platform/joysticks.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/joystick_test_support.h"

namespace {

class JoysticksTest : public JoystickTest {};

TEST_F(JoysticksTest, WithoutDevicesNothingIsRead) {
    EXPECT_EQ(StartJoysticks(), 0);
    EXPECT_EQ(gCurrent_joystick, -1);
    EXPECT_EQ(JoystickIsSelected(), 0);
    EXPECT_STREQ(GetCurrentJoystickName(), "");
    EXPECT_EQ(ReadJoystickAxisX(), -1);
    EXPECT_EQ(ReadJoystickAxisY(), -1);
    EXPECT_EQ(ReadJoystickButtons(), 0u);
    // Sized to the whole key table, since ApplyJoystickButtons gets no length and trusts the
    // caller for it.
    int32_t keys[151];
    for (int32_t& key : keys) key = 0;
    ApplyJoystickButtons(keys);
    for (int code = 107; code <= 138; code++) EXPECT_EQ(keys[code], 0) << code;
    // Selecting or cycling with nothing attached selects nothing.
    SelectJoystickIfEnabled();
    SelectNextJoystick();
    EXPECT_EQ(gCurrent_joystick, -1);
    EXPECT_EQ(gForce_feedback_active, 0);
}

TEST_F(JoysticksTest, DevicesAreTakenIntoTheTable) {
    HostJoystickNullAdd("Ruck Pad", eHost_joystick_gamepad, 8, 12, 0);
    HostJoystickNullAdd("Ruck Wheel", eHost_joystick_wheel, 2, 40, 0);
    HostJoystickNullAdd("Ruck Stick", eHost_joystick_other, 1, 0, 0);
    // An assertion rather than an expectation: the checks below index the table by this count.
    ASSERT_EQ(StartJoysticks(), 3);
    EXPECT_EQ(gCurrent_joystick, 0);
    EXPECT_STREQ(GetCurrentJoystickName(), "Ruck Pad");
    struct {
        int kind;
        int buttons;
        uint32_t button_mask;
        uint32_t axis_mask;
    } expected[] = {
        {kJoystick_kind_gamepad, 12, 0xFFFu, 0x3Fu},
        {kJoystick_kind_wheel, 32, 0xFFFFFFFFu, 0x3u},  // 40 buttons reported: 32 count
        {kJoystick_kind_other, 0, 0u, 0x1u},
    };
    // The pad's eight axes are cut to six slots, hence 0x3F, and its twelve buttons set the low
    // twelve bits, 0xFFF.
    for (int d = 0; d < 3; d++) {
        EXPECT_EQ(gJoystick_devices[d].kind, expected[d].kind) << d;
        EXPECT_EQ(gJoystick_devices[d].button_count, expected[d].buttons) << d;
        EXPECT_EQ(gJoystick_devices[d].button_mask, expected[d].button_mask) << d;
        EXPECT_EQ(gJoystick_devices[d].axis_mask, expected[d].axis_mask) << d;
    }
    EXPECT_EQ(gForce_feedback_mask, 0u);
}

TEST_F(JoysticksTest, AtMostSixteenDevicesAreTaken) {
    // Two more than the table holds, so the search has to stop by itself.
    for (int i = 0; i < 18; i++) HostJoystickNullAdd("Pad", eHost_joystick_gamepad, 2, 4, 0);
    EXPECT_EQ(StartJoysticks(), 16);
    // Starting at device 0, sixteen steps pass through 1 to 15 and wrap back to 0.
    for (int i = 0; i < 16; i++) SelectNextJoystick();
    EXPECT_EQ(gCurrent_joystick, 0);
}

TEST_F(JoysticksTest, AxesAreScaledAboutTheCentre) {
    // (0xBFFF - 0x7FFF) * 2 + 0x7FFF is exactly 0xFFFF, the last value before the upper limit cuts
    // in.
    EXPECT_EQ(ScaleJoystickAxis(0xBFFF, 2.0f), 0xFFFF);
    // Works out as -32767 before the limit, so this covers the low end.
    EXPECT_EQ(ScaleJoystickAxis(0, 2.0f), 0);
    EXPECT_EQ(ScaleJoystickAxis(0x7FFF, 2.0f), 0x7FFF);
    EXPECT_EQ(ScaleJoystickAxis(0xFFFF, 0.5f), 0xBFFF);
    EXPECT_EQ(ScaleJoystickAxis(0x1234, 1.0f), 0x1234);
    // No comparison with NaN is true, so this fails if the low check is turned round to "scaled <
    // 0".
    EXPECT_EQ(ScaleJoystickAxis(0xFFFF, std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(ScaleJoystickAxis(0xFFFF, std::numeric_limits<float>::infinity()), 0xFFFF);
}

TEST_F(JoysticksTest, AxisReadingsCoverTheRangeWithADeadZone) {
    HostJoystickNullAdd("Pad", eHost_joystick_gamepad, 2, 4, 0);
    ASSERT_EQ(StartJoysticks(), 1);
    struct {
        int32_t raw;
        int value;
    } cases[] = {{32767, 0xFFFF}, {-32768, 0}, {0, 0x7FFF}, {3000, 0x7FFF}, {-3000, 0x7FFF}};
    // The dead zone is 3276 host steps, so 3000 either way reads as the centre. -32768 checks that
    // the odd lowest value still gives 0 and not something below it.
    for (const auto& c : cases) {
        HostJoystickNullSetAxis(0, 0, c.raw);
        HostJoystickNullSetAxis(0, 1, c.raw);
        EXPECT_EQ(ReadJoystickAxisX(), c.value) << c.raw;
        EXPECT_EQ(ReadJoystickAxisY(), c.value) << c.raw;
    }
    // Just outside the dead zone the value leaves the centre, and grows
    // with the deflection.
    HostJoystickNullSetAxis(0, 0, 4000);
    // By the range formula 4000 reads as 33571 and 20000 as 51348; the checks ask only for the
    // order, not for these numbers.
    int small = ReadJoystickAxisX();
    HostJoystickNullSetAxis(0, 0, 20000);
    int large = ReadJoystickAxisX();
    EXPECT_GT(small, 0x7FFF);
    EXPECT_GT(large, small);
    EXPECT_LT(large, 0xFFFF);

    HostJoystickNullSetAxis(0, 0, 32767);
    gJoystick_x_factor = 0.5f;
    // The factor applies after the range and dead zone: full deflection is 0xFFFF, and half of its
    // distance from the centre gives 0xBFFF.
    EXPECT_EQ(ReadJoystickAxisX(), 0xBFFF);
    gJoystick_y_enabled = 0;
    EXPECT_EQ(ReadJoystickAxisY(), -1);
}

TEST_F(JoysticksTest, AMissingAxisReadsNothing) {
    HostJoystickNullAdd("Stick", eHost_joystick_other, 1, 2, 0);
    ASSERT_EQ(StartJoysticks(), 1);
    HostJoystickNullSetAxis(0, 0, 32767);
    EXPECT_EQ(ReadJoystickAxisX(), 0xFFFF);
    // The device is present and readable, so -1 here comes from the axis mask alone, which is 0x1
    // for one axis.
    EXPECT_EQ(ReadJoystickAxisY(), -1);
}

TEST_F(JoysticksTest, ButtonsFeedTheKeyCodes) {
    HostJoystickNullAdd("Pad", eHost_joystick_gamepad, 2, 40, 0);
    ASSERT_EQ(StartJoysticks(), 1);
    // Button 33 exists on the host but lies past the 32 that are read, so it must not show in the
    // mask.
    for (int button : {0, 5, 31, 33}) HostJoystickNullSetButton(0, button, 1);
    EXPECT_EQ(ReadJoystickButtons(), (1u << 0) | (1u << 5) | (1u << 31));

    int32_t keys[151];
    // Filled with 7, a value the function does not write, so untouched entries can be told from
    // those set to 0.
    for (int32_t& key : keys) key = 7;
    ApplyJoystickButtons(keys);  // no settings yet: nothing written
    EXPECT_EQ(keys[107], 7);
    CreateDefaultJoystickConfigs();
    ApplyJoystickButtons(keys);
    for (int code = 107; code <= 138; code++) {
        int button = code - 107;
        EXPECT_EQ(keys[code], button == 0 || button == 5 || button == 31 ? 1 : 0) << code;
    }
    // The codes on either side of 107..138 must keep their 7.
    EXPECT_EQ(keys[106], 7);
    EXPECT_EQ(keys[139], 7);
}

TEST_F(JoysticksTest, ALostReadReportsNothingOnce) {
    HostJoystickNullAdd("Pad", eHost_joystick_gamepad, 2, 4, 0);
    ASSERT_EQ(StartJoysticks(), 1);
    HostJoystickNullSetAxis(0, 0, 32767);
    HostJoystickNullSetButton(0, 1, 1);
    HostJoystickNullLoseNextRead(0);
    // The lost read costs one call; the next one reads the device again without any restart.
    EXPECT_EQ(ReadJoystickAxisX(), -1);
    EXPECT_EQ(ReadJoystickAxisX(), 0xFFFF);
    HostJoystickNullLoseNextRead(0);
    EXPECT_EQ(ReadJoystickButtons(), 0u);
    // Button 1 is bit 1, so the mask is 2.
    EXPECT_EQ(ReadJoystickButtons(), 2u);
    // A device unplugged after start-up reads nothing from then on.
    HostJoystickNullRemove(0);
    EXPECT_EQ(ReadJoystickAxisX(), -1);
    EXPECT_EQ(ReadJoystickButtons(), 0u);
}

TEST_F(JoysticksTest, SelectionIsRememberedWhileDeselected) {
    HostJoystickNullAdd("First", eHost_joystick_gamepad, 2, 4, 0);
    HostJoystickNullAdd("Second", eHost_joystick_gamepad, 2, 4, 0);
    ASSERT_EQ(StartJoysticks(), 2);
    SelectNextJoystick();
    EXPECT_STREQ(GetCurrentJoystickName(), "Second");
    EXPECT_EQ(DeselectJoystick(), 2);
    EXPECT_EQ(JoystickIsSelected(), 0);
    EXPECT_EQ(ReadJoystickAxisX(), -1);
    // The current device is already -1 here, so a second call that stored it would lose device 1.
    EXPECT_EQ(DeselectJoystick(), 2);  // deselecting again forgets nothing
    SelectJoystickIfEnabled();
    EXPECT_EQ(gCurrent_joystick, 1);
    // Device 1 is the last of two, so the next one wraps to 0.
    SelectNextJoystick();
    EXPECT_EQ(gCurrent_joystick, 0);
}

}  // namespace
