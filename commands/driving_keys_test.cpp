#include "commands/driving_keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "cars/car.h"
#include "cars/car_dynamics.h"
#include "commands/commands.h"
#include "game/camera.h"
#include "game/game_flow.h"
#include "game/headup.h"
#include "game/headup_models.h"
#include "game/race_map.h"
#include "platform/keyboard_test_support.h"
#include "platform/mouse_pointer.h"
#include "platform/shared_records.h"
#include "world/track.h"
#include "world/track_columns.h"
#include "world/world.h"

namespace {

enum { kCode_left = 70, kCode_right = 71, kCode_up = 72, kCode_down = 73, kCode_a = 21, kCode_b = 22, kCode_c = 23 };

const std::vector<const char*> kKeys_used = {"LEFT", "RIGHT", "UP", "DOWN", "A", "B", "C"};

class DrivingKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        keyboard_.Start({{kAction_left, kCode_left},
                         {kAction_right, kCode_right},
                         {kAction_accelerate, kCode_up},
                         {kAction_brake, kCode_down},
                         {kAction_handbrake, kCode_a},
                         {kAction_horn, kCode_b},
                         {kAction_wheel_spin, kCode_c}});
        saved_car_ = gSelf_car_spec;
        car_ = tCar_spec{};
        gSelf_car_spec = &car_;
    }
    void TearDown() override {
        ASSERT_TRUE(HoldOnlyKeys(kKeys_used, {}));
        gSelf_car_spec = saved_car_;
        gChat_typing = 0;
        gRace_over_time = 0;
        keyboard_.End();
    }
    // Holds exactly the named keys, polls them as the race loop does and
    // rewrites the controls.
    void Poll(const std::vector<const char*>& held) {
        ASSERT_TRUE(HoldOnlyKeys(kKeys_used, held));
        ResetKeyStamps();
        PollKeys();
        PollCarControls();
    }
    KeyboardForTest keyboard_;
    tCar_spec car_;
    tCar_spec* saved_car_ = nullptr;
};

TEST_F(DrivingKeysTest, HeldKeysBecomeTheControlWordWrittenWhole) {
    struct Case {
        std::vector<const char*> held;
        uint32_t word;
    };
    const Case cases[] = {
        {{}, 0},
        {{"UP"}, kControl_accelerate},
        {{"DOWN", "LEFT"}, kControl_brake | kControl_steer_left},
        {{"LEFT", "RIGHT"}, kControl_steer_left | kControl_steer_right},
        {{"A"}, kControl_handbrake},
        {{"B", "RIGHT"}, uint32_t{kControl_horn} | kControl_steer_right},
        {{"C"}, kControl_wheel_spin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        car_.controls = 0xFFFFFFFFu;  // nothing of last frame's word survives
        Poll(c.held);
        EXPECT_EQ(car_.controls, c.word);
        // No joystick: no analogue amounts (the left amount reads 0 so the
        // steering schemes see neither side deflected).
        if (!(c.word & (kControl_steer_left | kControl_steer_right))) {
            EXPECT_EQ(car_.analogue_steer_left, 0);
        }
        EXPECT_EQ(car_.analogue_steer_right, -1);
        EXPECT_EQ(car_.analogue_accelerate, -1);
        EXPECT_EQ(car_.analogue_brake, -1);
    }
}

TEST_F(DrivingKeysTest, WhileAChatMessageIsTypedTheCarCoasts) {
    gChat_typing = 1;
    Poll({"UP", "LEFT", "B"});
    EXPECT_EQ(car_.controls, 0u);
    EXPECT_EQ(car_.analogue_steer_left, -1);
    EXPECT_EQ(car_.analogue_steer_right, -1);
}

TEST_F(DrivingKeysTest, OnceTheRaceIsOverTheBrakesLockAndThePedalsAreDead) {
    gRace_over_time = 5000;
    Poll({"UP", "DOWN"});
    EXPECT_EQ(car_.controls, (uint32_t)kControl_handbrake);
    gRace_over_time = 0;
    car_.knocked_out = 1;
    Poll({"UP", "DOWN", "LEFT"});
    EXPECT_EQ(car_.controls, (uint32_t)kControl_steer_left);
}

TEST_F(DrivingKeysTest, SteeringOnAJoystickAxisIgnoresTheKeysAndTakesTheAxisAmounts) {
    gKey_mapping[kAction_left] = kKey_first_axis_extreme;
    gKey_mapping[kAction_right] = kKey_first_axis_extreme + 1;
    ASSERT_TRUE(HoldOnlyKeys(kKeys_used, {"LEFT", "RIGHT"}));
    ResetKeyStamps();
    PollKeys();
    gJoystick_axis_values[0] = 12000;
    gJoystick_axis_values[1] = -1;
    PollCarControls();
    EXPECT_EQ(car_.controls, 0u);
    EXPECT_EQ(car_.analogue_steer_left, 12000);
    EXPECT_EQ(car_.analogue_steer_right, -1);
}

TEST_F(DrivingKeysTest, WithoutAPlayerCarNothingIsWritten) {
    gSelf_car_spec = nullptr;
    Poll({"UP"});
    gSelf_car_spec = &car_;
    EXPECT_EQ(car_.controls, 0u);
}

TEST(LookKeys, TheLookKeysGoToTheCameraUnlessShiftOrAltHeldThem) {
    KeyboardForTest keyboard;
    enum { kCode_kp4 = 85, kCode_kp6 = 87, kCode_kp8 = 89, kCode_kp2 = 83 };
    keyboard.Start({{31, kCode_kp4}, {32, kCode_kp6}, {33, kCode_kp8}, {34, kCode_kp2}});
    const std::vector<const char*> keys = {"KP4", "KP6", "KP8", "KP2", "LCTRL", "LSHIFT", "LALT"};
    struct Case {
        std::vector<const char*> held;
        int looks;
    };
    const Case cases[] = {
        {{}, 0},
        {{"KP4"}, kLook_down},
        {{"KP6", "KP2"}, kLook_up | kLook_right},
        {{"KP8", "LCTRL"}, kLook_left | kLook_modifier},
        {{"LCTRL"}, kLook_modifier},
        // Shift or Alt: the camera sees no look key (the map takes them),
        // and Ctrl's bit stays as it was.
        {{"LSHIFT", "LCTRL"}, kLook_modifier},
        {{"LALT"}, kLook_modifier},
    };
    gLook_keys = 0x40;  // a bit not ours
    for (const Case& c : cases) {
        ASSERT_TRUE(HoldOnlyKeys(keys, c.held));
        ResetKeyStamps();
        PollKeys();
        PollLookKeys(40);
        EXPECT_EQ(gLook_keys, c.looks | 0x40) << c.held.size();
    }
    ASSERT_TRUE(HoldOnlyKeys(keys, {}));
    gLook_keys = 0;
    keyboard.End();
}

}  // namespace
