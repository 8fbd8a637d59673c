/*
 * Checks how held keys and joystick amounts become the player's car's control word, steering and
 * pedal amounts and wheel spin counters, and how the look keys become gLook_keys. The fixture maps
 * ten driving actions to fixed key codes and puts its own car behind gSelf_car_spec. A frame is
 * played by holding keys, resetting the key stamps, calling PollKeys and then the function under
 * test, in that order. The globals that shape the result are shared by the whole program, so they
 * are put back when a test ends.
 */
#include "commands/driving_keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "cars/car.h"
#include "cars/car_dynamics.h"
#include "commands/commands.h"
#include "game/camera.h"
#include "network/network.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "platform/joysticks.h"
#include "platform/keyboard_test_support.h"
#include "platform/mouse_pointer.h"
#include "platform/shared_records.h"
#include "race/race_state.h"
#include "world/track.h"
#include "world/track_columns.h"
#include "world/world.h"

namespace {

// The key map is set by these codes while the keys are held by name, so the codes have to agree
// with the names in kKeys_used.
enum {
    kCode_left = 70,
    kCode_right = 71,
    kCode_up = 72,
    kCode_down = 73,
    kCode_a = 21,
    kCode_b = 22,
    kCode_c = 23,
    kCode_d = 24,
    kCode_e = 25,
    kCode_f = 26
};

// TearDown releases keys by this list, so a fixture test that holds another key has to add it
// here.
const std::vector<const char*> kKeys_used = {"LEFT", "RIGHT", "UP", "DOWN", "A", "B", "C", "D", "E", "F"};

class DrivingKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        keyboard_.Start({{kAction_left, kCode_left},
                         {kAction_right, kCode_right},
                         {kAction_accelerate, kCode_up},
                         {kAction_brake, kCode_down},
                         {kAction_handbrake, kCode_a},
                         {kAction_horn, kCode_b},
                         {kAction_wheel_spin, kCode_c},
                         {kAction_second_handbrake, kCode_d},
                         {kAction_climb, kCode_e},
                         {kAction_dive, kCode_f}});
        saved_car_ = gSelf_car_spec;
        // Value-initialised, so the car starts with a null body, a control word of 0 and counters
        // at 0.
        car_ = tCar_spec{};
        gSelf_car_spec = &car_;
    }
    void TearDown() override {
        // The keys are let go while keyboard_ is still running. The result is checked last, after
        // the shared state is back.
        bool released = HoldOnlyKeys(kKeys_used, {});
        // car_ goes away with the fixture, so the global must not keep pointing at it.
        gSelf_car_spec = saved_car_;
        gChat_typing = 0;
        gRace_over_time = 0;
        gSwapped_controls = gInstant_handbrake = gCar_flying = 0;
        gNet_mode = 0;
        gRace_hold_until = 0;
        keyboard_.End();
        EXPECT_TRUE(released);
    }
    // Holds exactly the named keys, polls them as the race loop does and
    // rewrites the controls.
    void Poll(const std::vector<const char*>& held) {
        // A failed assertion here returns from Poll alone. The calling test carries on with the
        // car as the earlier frame left it.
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
    // Opposite steering keys do not cancel out at this stage: LEFT with RIGHT gives both bits.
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
    // Unlike a plain frame without a joystick, where the left amount reads 0, typing leaves both
    // sides at -1.
    EXPECT_EQ(car_.analogue_steer_left, -1);
    EXPECT_EQ(car_.analogue_steer_right, -1);
}

TEST_F(DrivingKeysTest, OnceTheRaceIsOverTheBrakesLockAndThePedalsAreDead) {
    gRace_over_time = 5000;
    // Both pedals are held, yet the word holds the handbrake bit alone.
    Poll({"UP", "DOWN"});
    EXPECT_EQ(car_.controls, (uint32_t)kControl_handbrake);
    // Cleared so that the second half shows knocked_out by itself: the pedals are dropped,
    // steering still works and no handbrake bit is added.
    gRace_over_time = 0;
    car_.knocked_out = 1;
    Poll({"UP", "DOWN", "LEFT"});
    EXPECT_EQ(car_.controls, (uint32_t)kControl_steer_left);
}

TEST_F(DrivingKeysTest, SteeringOnAJoystickAxisIgnoresTheKeysAndTakesTheAxisAmounts) {
    // An entry of kKey_first_axis_extreme + n takes its amount from gJoystick_axis_values[n], so
    // left reads 12000 and right reads -1.
    gKey_mapping[kAction_left] = kKey_first_axis_extreme;
    gKey_mapping[kAction_right] = kKey_first_axis_extreme + 1;
    // The arrow keys are held to show that they add no steering bits once the entries name an
    // axis.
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

TEST_F(DrivingKeysTest, PowerUpsFlyingAndTheRaceHoldShapeTheWord) {
    // Bits that can be combined in a case's state; the loop turns them into the globals and the
    // key map.
    enum { kSwapped = 1, kInstant = 2, kFlying = 4, kHeld = 8, kOver = 16, kAxis = 32 };
    struct Case {
        const char* name;
        int state;
        std::vector<const char*> held;
        uint32_t word;
        int32_t left, right;  // the steering amounts
        bool stopped;         // the body's velocity zeroed
    };
    const uint32_t handbrake = kControl_handbrake, accelerate = kControl_accelerate, brake = kControl_brake;
    const uint32_t left = kControl_steer_left, right = kControl_steer_right;
    // Swapping acts on both the word and the amounts. UP gives brake, and the idle amounts 0 and
    // -1 become -1 and 0. With LEFT held the left amount is already -1, so the exchange leaves -1
    // on both sides.
    const Case cases[] = {
        // The amounts are exchanged too (no joystick: left 0, right -1).
        {"swapped: accelerate brakes", kSwapped, {"UP"}, brake, -1, 0, false},
        {"swapped: brake and left", kSwapped, {"DOWN", "LEFT"}, accelerate | right, -1, -1, false},
        {"swapped: the joystick too", kSwapped | kAxis, {}, 0, -1, 12000, false},
        {"joystick unswapped", kAxis, {}, 0, 12000, -1, false},
        {"instant handbrake: stopped dead", kInstant, {"A"}, 0, 0, -1, true},
        {"instant handbrake after the race", kInstant | kOver, {"A"}, handbrake, 0, -1, false},
        {"second handbrake", 0, {"D"}, kControl_second_handbrake, 0, -1, false},
        {"climb and dive on the ground", 0, {"E", "F"}, 0, 0, -1, false},
        {"climb while flying", kFlying, {"E"}, kControl_climb, 0, -1, false},
        {"dive while flying", kFlying, {"F"}, kControl_dive, 0, -1, false},
        {"race hold: pedals dead", kHeld, {"UP", "DOWN", "LEFT"}, left, 1, -1, false},
    };
    // The instant handbrake works on the body's velocity, and the fixture's car has no body of its
    // own.
    tCollision_object body{};
    car_.body = &body;
    car_.wheels_on_ground = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSwapped_controls = (c.state & kSwapped) != 0;
        // With this on, A sets no bit and zeroes the velocity. Once the race is over too, the
        // handbrake bit returns and the velocity stays as it was.
        gInstant_handbrake = (c.state & kInstant) != 0;
        gCar_flying = (c.state & kFlying) != 0;
        gNet_mode = (c.state & kHeld) ? 2 : 0;
        // The hold ends 5000 ahead of the clock, far enough that it is still on when the controls
        // are polled.
        gRace_hold_until = (c.state & kHeld) ? GameClockMs() + 5000 : 0;
        gRace_over_time = (c.state & kOver) ? 3000 : 0;
        // Both entries are set again in each case so that an axis mapping does not carry over to
        // the next one.
        gKey_mapping[kAction_left] = (c.state & kAxis) ? int{kKey_first_axis_extreme} : int{kCode_left};
        gKey_mapping[kAction_right] = (c.state & kAxis) ? kKey_first_axis_extreme + 1 : kCode_right;
        // Restored for each case, because an instant handbrake case leaves it at zero.
        BrVector3Set(&body.velocity, 0.0f, 0.0f, -2.0f);
        ASSERT_TRUE(HoldOnlyKeys(kKeys_used, c.held));
        ResetKeyStamps();
        PollKeys();
        // Written in keyboard cases too, where the expected amounts show that 12000 is not picked
        // up.
        gJoystick_axis_values[0] = 12000;
        gJoystick_axis_values[1] = -1;
        PollCarControls();
        EXPECT_EQ(car_.controls, c.word);
        // A left amount of 1 in the table means that side is not checked, as in the race hold
        // case.
        if (c.left != 1) {
            EXPECT_EQ(car_.analogue_steer_left, c.left);
        }
        EXPECT_EQ(car_.analogue_steer_right, c.right);
        EXPECT_EQ(body.velocity.v[2] == 0.0f, c.stopped);
    }
    // body ends with this function while car_ lives on into TearDown.
    car_.body = nullptr;
}

TEST_F(DrivingKeysTest, EachNewWheelSpinPressLowersTheLevelDownToOneUnlessAccelerating) {
    car_.wheel_spin_level = 3;
    car_.wheel_spin_hold = 7;
    // The rows are successive frames on one car, so their order matters: the level goes 3, 2, 2,
    // 2, 1 and then stays at 1.
    const struct {
        std::vector<const char*> held;
        int level, hold;
        uint32_t bit;
    } frames[] = {
        {{"C"}, 2, 7, kControl_wheel_spin},        // a new press
        {{"C"}, 2, 7, kControl_wheel_spin},        // held: no new press
        {{}, 2, 7, 0},                             // released
        {{"C"}, 1, 7, kControl_wheel_spin},        // pressed again
        {{}, 1, 7, 0},                             //
        {{"C"}, 1, 7, kControl_wheel_spin},        // 1 stays
        {{"C", "UP"}, 1, 0, kControl_wheel_spin},  // accelerating: the hold ends
    };
    for (const auto& f : frames) {
        Poll(f.held);
        EXPECT_EQ(car_.wheel_spin_level, f.level);
        EXPECT_EQ(car_.wheel_spin_hold, f.hold);
        // Masked, because the last row also sets the accelerate bit.
        EXPECT_EQ(car_.controls & kControl_wheel_spin, f.bit);
    }
    EXPECT_EQ(car_.wheel_spin_pressed, 1);
    // No wheel spin at all on a negative level.
    car_.wheel_spin_level = -1;
    Poll({"C"});
    EXPECT_EQ(car_.controls & kControl_wheel_spin, 0u);
}

TEST_F(DrivingKeysTest, WithoutAPlayerCarNothingIsWritten) {
    // UP would set the accelerate bit if a car were written, so a word still at 0 shows that
    // nothing was.
    gSelf_car_spec = nullptr;
    Poll({"UP"});
    gSelf_car_spec = &car_;
    EXPECT_EQ(car_.controls, 0u);
}

TEST(LookKeys, TheLookKeysGoToTheCameraUnlessShiftOrAltHeldThem) {
    KeyboardForTest keyboard;
    enum { kCode_kp4 = 85, kCode_kp6 = 87, kCode_kp8 = 89, kCode_kp2 = 83 };
    // The look bits go by entry number, not by where the key lies: KP4 is entry 31 and gives
    // kLook_down.
    keyboard.Start({{31, kCode_kp4}, {32, kCode_kp6}, {33, kCode_kp8}, {34, kCode_kp2}});
    const std::vector<const char*> keys = {"KP4", "KP6", "KP8", "KP2", "LCTRL", "LSHIFT", "LALT"};
    struct Case {
        std::vector<const char*> held;
        int looks;
    };
    // Order matters here as well: the LALT row holds no Ctrl, yet expects kLook_modifier left over
    // from the rows before it.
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
        // On a failure the number of held keys is printed to help find the case.
        EXPECT_EQ(gLook_keys, c.looks | 0x40) << c.held.size();
    }
    // This test has no fixture to clean up after it, so it releases its keys before the keyboard
    // ends.
    ASSERT_TRUE(HoldOnlyKeys(keys, {}));
    gLook_keys = 0;
    keyboard.End();
}

}  // namespace
