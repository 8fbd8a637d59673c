/*
 * Exercises the engine, brakes, gearbox and step entry of a human-style car by setting fields of
 * the fixture's car and calling one stage at a time. The engine and gearbox tests never run the
 * force model, so the velocity stays as set and the expected values can be worked out by hand.
 * Steps last 0.04 s. State carries over from call to call within a test, which several tests use
 * to follow a change over successive steps. The countdown is a global, so the test that changes it
 * sets it back to 0.
 */
#include <gtest/gtest.h>

#include "cars/car_dynamics_test_support.h"
#include "race/race_state.h"

namespace {

// Moves the car forwards at a speed giving the wheels these revs in first gear.
void ForwardAtRevs(tCar_spec* car, float revs) {
    // Undoes SpeedRevs and ForwardSpeed for gear 1: -z is forwards, and 6.9 physics units make one
    // world unit. In second gear the same speed reads as half these revs.
    float f = revs * car->mechanics.speed_per_rev;  // physics units per second
    BrVector3Set(&car->body->velocity, 0.0f, 0.0f, -f / 6.9f);
}

// One row of the neutral gear test; what names the row when an expectation fails.
struct tGear_case {
    const char* what;
    float revs;
    int countdown;
    uint32_t controls;
    int expected_gear;
};

TEST_F(DrivingTest, NeutralGoesIntoGearOnlyAbove1000RevsWithThrottleAfterTheCountdown) {
    const tGear_case cases[] = {
        {"revs of exactly 1000", 1000.0f, 0, kControl_accelerate, 0},
        {"revs above 1000", 1001.0f, 0, kControl_accelerate, 1},
        {"reverse asked", 1500.0f, 0, kControl_accelerate | kControl_reverse, -1},
        {"no throttle", 1500.0f, 0, 0, 0},
        {"the handbrake", 1500.0f, 0, kControl_accelerate | kControl_handbrake, 0},
        {"during the countdown", 5000.0f, 3, kControl_accelerate, 0},
    };
    for (const tGear_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one car, so all that the gearbox decides by is set anew for each row.
        car()->gear = 0;
        car()->gear_hold = 0;
        car()->revs = c.revs;
        car()->engine_torque = 0.0f;
        car()->controls = c.controls;
        gCountdown = c.countdown;
        UpdateGearboxAndRevs(car(), 0.04f);
        EXPECT_EQ(car()->gear, c.expected_gear);
    }
    gCountdown = 0;
}

TEST_F(DrivingTest, TheGearboxShiftsUpAbove6000UnlessTheRearSlides) {
    ForwardAtRevs(car(), 6500.0f);
    car()->gear = 1;
    car()->revs = 6500.0f;
    car()->controls = kControl_accelerate;
    // At 6500 revs only the rear slide keeps the car in first; clearing it lets the next call
    // shift.
    car()->sliding = kSliding_rear;
    UpdateGearboxAndRevs(car(), 0.04f);
    EXPECT_EQ(car()->gear, 1);
    car()->sliding = 0;
    UpdateGearboxAndRevs(car(), 0.04f);
    EXPECT_EQ(car()->gear, 2);
    // 6500 * 1 / 2 = 3250. The tolerance allows for rounding on the way through the velocity.
    EXPECT_NEAR(car()->speed_revs, 3250.0f, 5.0f);
    // Slow again: back down to first below 3000.
    ForwardAtRevs(car(), 2000.0f);
    // The speed reads 1000 revs in second, so the gearbox shifts down once and ends at 2000 in
    // first.
    UpdateGearboxAndRevs(car(), 0.04f);
    EXPECT_EQ(car()->gear, 1);
}

TEST_F(DrivingTest, HoldingTheBrakeAtAStandstillDrivesBackwards) {
    car()->gear = 0;
    car()->revs = 800.0f;
    car()->controls = kControl_brake;
    CalcEngineAndBrakes(car(), 0.04f);
    EXPECT_TRUE(car()->controls & kControl_reverse);
    EXPECT_TRUE(car()->controls & kControl_accelerate);
    EXPECT_FALSE(car()->controls & kControl_brake);
    // The brake bit has already become the throttle when the brake force is worked out, so no
    // braking is left.
    EXPECT_EQ(car()->brake_force, 0.0f);
    // Moving forwards faster than 0.5 again: forwards, pedals back.
    car()->gear = 0;
    // The revs are still 800, so it is the forward speed in neutral that clears the reverse bit
    // and swaps the pedals.
    ForwardAtRevs(car(), 1000.0f);
    CalcEngineAndBrakes(car(), 0.04f);
    EXPECT_FALSE(car()->controls & kControl_reverse);
    EXPECT_TRUE(car()->controls & kControl_brake);
}

TEST_F(DrivingTest, TheBrakesStartAtTheBaseAndBiteHarderOverASecond) {
    const tCar_mechanics& m = car()->mechanics;
    car()->gear = 1;
    car()->revs = 2000.0f;
    ForwardAtRevs(car(), 2000.0f);
    car()->controls = kControl_brake;
    CalcEngineAndBrakes(car(), 0.04f);
    // The first step sets the base alone; the rate is added from the second step on.
    EXPECT_FLOAT_EQ(car()->brake_force, m.brake_force_base);
    // Fifty steps make two seconds, twice the time needed, so the result is the cap itself.
    for (int i = 0; i < 50; i++) {
        CalcEngineAndBrakes(car(), 0.04f);
    }
    EXPECT_FLOAT_EQ(car()->brake_force, m.brake_force_base + m.brake_force_rate);
    // The analogue brake starts from the base as the key does (and any
    // value below full travel adds nothing to it).
    car()->brake_force = 0.0f;
    car()->controls = 0;
    car()->analogue_brake = 30000;
    CalcEngineAndBrakes(car(), 0.04f);
    EXPECT_FLOAT_EQ(car()->brake_force, m.brake_force_base + m.brake_force_rate * 0.04f);
    // A second step gives the same force, because the analogue brake sets it from the base each
    // time instead of building it up.
    CalcEngineAndBrakes(car(), 0.04f);
    EXPECT_FLOAT_EQ(car()->brake_force, m.brake_force_base + m.brake_force_rate * 0.04f);
    // Throttle alone in a forward gear: no brakes.
    car()->analogue_brake = -1;
    car()->controls = kControl_accelerate;
    CalcEngineAndBrakes(car(), 0.04f);
    EXPECT_EQ(car()->brake_force, 0.0f);
}

TEST_F(DrivingTest, EngineDamageAboveTenCutsTheThrottle) {
    car()->gear = 1;
    // Zero revs put the car into neutral, but engine_torque is worked out there too.
    car()->revs = 0.0f;
    car()->controls = kControl_accelerate;
    CalcEngineAndBrakes(car(), 0.04f);
    float whole = car()->engine_torque;
    car()->zorevu_units[eUnit_engine].zorevu_level = 60;
    CalcEngineAndBrakes(car(), 0.04f);
    // engine braking at 0 revs is -0.2; the throttle 1.2, then half of it
    EXPECT_FLOAT_EQ(whole, 1.0f);
    EXPECT_FLOAT_EQ(car()->engine_torque, -0.2f + 1.2f * 0.5f);
}

TEST_F(DrivingTest, AStepTimeOfZeroLeavesTheCarAlone) {
    // The override of 0 wins over the 0.04 passed in. The unchanged fall speed shows that not even
    // gravity was applied.
    car()->step_time_override = 0;
    car()->controls = kControl_accelerate;
    BrVector3Set(&body()->velocity, 0.0f, -1.0f, 0.0f);
    StepCarDynamics(car(), 0.04f);
    EXPECT_EQ(body()->velocity.v[1], -1.0f);
    EXPECT_EQ(car()->revs, 0.0f);
}

}  // namespace
