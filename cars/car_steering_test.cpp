/*
 * Exercises steering schemes, steering damage and recovery positions on the fixture's car. The
 * steering tests call a routine straight from gSteering_schemes with a step of 0.04 and read back
 * curvature, where left is positive and right negative. The damage and recovery tests go through
 * UpdatePlayerCarFaults and read controls or recovery_positions. A fault rewrites controls in
 * place, so a loop that holds a key sets it again on every pass.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "cars/car_dynamics_test_support.h"
#include "platform/random.h"

namespace {

TEST_F(DrivingTest, CyclingPastNewControlsWrapsToTheOriginal) {
    gSteering_scheme = 4;
    EXPECT_STREQ(gSteering_schemes[gSteering_scheme].name, "New controls");
    CycleSteeringScheme();
    EXPECT_EQ(gSteering_scheme, 0);
    EXPECT_STREQ(gSteering_schemes[gSteering_scheme].name, "Original Controls");
    CycleSteeringScheme();
    EXPECT_EQ(gSteering_scheme, 1);
}

// Compares one step from straight at rest with one step from straight at speed 3, so the result
// measures how fast the wheels turn and not where they end up.
TEST_F(DrivingTest, AHeldKeyTurnsTheWheelsMoreSlowlyAtSpeed) {
    for (int scheme = 0; scheme < kSteering_scheme_count; scheme++) {
        SCOPED_TRACE(gSteering_schemes[scheme].name);
        float turned[2];
        const float speeds[2] = {0.0f, 3.0f};
        for (int k = 0; k < 2; k++) {
            // Both speeds must start from the same state, or the second run would carry on from
            // the first one's curvature.
            car()->curvature = car()->steering_rate = 0.0f;
            // Forward is along negative z, hence the minus sign.
            BrVector3Set(&body()->velocity, 0.0f, 0.0f, -speeds[k]);
            car()->controls = kControl_steer_left;
            gSteering_schemes[scheme].routine(car(), 0.04f);
            turned[k] = car()->curvature;
        }
        EXPECT_GT(turned[0], 0.0f);
        EXPECT_LT(turned[1], turned[0]);
    }
}

TEST_F(DrivingTest, EverySchemeKeepsTheCurvatureWithinItsLimit) {
    float limit = car()->mechanics.diz_curvature;
    for (int scheme = 0; scheme < kSteering_scheme_count; scheme++) {
        car()->curvature = car()->steering_rate = 0.0f;
        for (int i = 0; i < 200; i++) {
            car()->controls = kControl_steer_right;
            gSteering_schemes[scheme].routine(car(), 0.04f);
            // Checked on every step to catch an overshoot that a later step would hide; the
            // equality after the loop shows that the limit is really reached.
            ASSERT_GE(car()->curvature, -limit) << scheme;
        }
        EXPECT_FLOAT_EQ(car()->curvature, -limit) << scheme;
    }
}

TEST_F(DrivingTest, TheDefaultSchemeFollowsTheJoystickSquared) {
    ASSERT_EQ(gSteering_scheme, 3);
    float limit = car()->mechanics.diz_curvature;
    car()->controls = 0;
    car()->analogue_steer_left = 65535;
    gSteering_schemes[3].routine(car(), 0.04f);
    EXPECT_NEAR(car()->curvature, limit, limit * 1e-4f);
    // Half deflection squared: 32768 / 65535 is about 0.50001, which gives 0.25002 of the limit at
    // most, inside the tolerance. One call is enough to drop from full lock, so the curvature
    // follows the stick's position and not a rate.
    car()->analogue_steer_left = 32768;
    gSteering_schemes[3].routine(car(), 0.04f);
    EXPECT_NEAR(car()->curvature, limit * 0.25f, limit * 1e-4f);
    // The left reading goes to -1 first, so that only the right one asks for lock.
    car()->analogue_steer_left = -1;
    car()->analogue_steer_right = 65535;
    gSteering_schemes[3].routine(car(), 0.04f);
    EXPECT_NEAR(car()->curvature, -limit, limit * 1e-4f);
}

TEST_F(DrivingTest, NewControlsCentresItselfAndStopsAtStraight) {
    car()->curvature = 0.01f;
    car()->controls = 0;
    float previous = car()->curvature;
    for (int i = 0; i < 100; i++) {
        gSteering_schemes[4].routine(car(), 0.04f);
        // Straight may be reached but not crossed: a step larger than the remaining curvature has
        // to stop at 0, which the exact comparison after the loop relies on.
        EXPECT_GE(car()->curvature, 0.0f);
        EXPECT_LE(car()->curvature, previous);
        previous = car()->curvature;
        car()->controls = 0;
    }
    EXPECT_EQ(car()->curvature, 0.0f);
}

TEST_F(DrivingTest, ASteeringUnitAt40DamageNeverFaults) {
    car()->zorevu_units[eUnit_steering].zorevu_level = 40;
    BrVector3Set(&body()->velocity, 0.0f, 0.0f, -1.0f);
    for (int i = 0; i < 500; i++) {
        car()->controls = kControl_steer_left;
        UpdatePlayerCarFaults(40);
        ASSERT_TRUE(car()->controls & kControl_steer_left);
        ASSERT_FALSE(car()->controls & kControl_steer_right);
    }
}

TEST_F(DrivingTest, ASteeringFaultAt99DamageNeverEnds) {
    // A fixed seed makes the call on which the fault begins repeatable.
    SeedRandom(3);
    car()->zorevu_units[eUnit_steering].zorevu_level = 99;
    BrVector3Set(&body()->velocity, 0.0f, 0.0f, -1.0f);
    int started = -1;
    // Waits up to 200 calls for the fault, which shows itself as the held left key coming back as
    // right.
    for (int i = 0; i < 200 && started < 0; i++) {
        car()->controls = kControl_steer_left;
        UpdatePlayerCarFaults(40);
        if (car()->controls & kControl_steer_right) {
            started = i;
        }
    }
    ASSERT_GE(started, 0);
    // The held key stays reversed, however long.
    for (int i = 0; i < 1000; i++) {
        car()->controls = kControl_steer_left;
        UpdatePlayerCarFaults(40);
        ASSERT_EQ(car()->controls & (kControl_steer_left | kControl_steer_right), (uint32_t)kControl_steer_right) << i;
    }
}

TEST_F(DrivingTest, SafePositionsAreNeverCloserThan2Point9) {
    BrMatrix34Identity(&placement());
    ResetRecoveryPositions(car());
    for (int i = 0; i < 40; i++) {
        BrMatrix34Identity(&placement());
        // Moves of 0.7 are shorter than the spacing: four of them make 2.8, five make 3.5, so most
        // updates must leave the ring alone.
        BrMatrix34PostTranslate(&placement(), 0.7f * (float)i, 0.0f, 0.0f);
        UpdatePlayerCarFaults(5000);
    }
    // The pushed ones lie in front of the start placement's copies.
    const br_matrix34* ring = car()->recovery_positions;
    int pushed = 0;
    // The start lies at x = 0, so the first entry with x = 0 ends the pushed ones.
    while (pushed < kRecovery_position_count && ring[pushed].m[3][0] != 0.0f) {
        pushed++;
    }
    ASSERT_GT(pushed, 1);
    ASSERT_LT(pushed, kRecovery_position_count);
    for (int a = 0; a < pushed; a++) {
        // b runs over the whole ring, so the pushed positions are also compared with the start
        // placement's copies.
        for (int b = a + 1; b < kRecovery_position_count; b++) {
            float dx = ring[a].m[3][0] - ring[b].m[3][0];
            // The bound is the square of about 2.8986; movement is along x alone, so dx is the
            // whole distance.
            EXPECT_GE(dx * dx, 8.401596f);
        }
    }
}

TEST_F(DrivingTest, ThePushKeepsTheStartPlacementLast) {
    BrMatrix34Identity(&placement());
    ResetRecoveryPositions(car());
    // Steps of 3.0 exceed the spacing, so every update pushes. After the last one entry 0 holds 90
    // and entry 1 holds 87.
    for (int i = 1; i <= 30; i++) {
        BrMatrix34Identity(&placement());
        BrMatrix34PostTranslate(&placement(), 3.0f * (float)i, 0.0f, 0.0f);
        UpdatePlayerCarFaults(5000);
    }
    const br_matrix34* ring = car()->recovery_positions;
    // Newest first, one step back each, and the start at the end.
    for (int i = 0; i < kRecovery_position_count - 1; i++) {
        EXPECT_FLOAT_EQ(ring[i].m[3][0], 3.0f * (float)(30 - i)) << i;
    }
    EXPECT_EQ(ring[kRecovery_position_count - 1].m[3][0], 0.0f);
}

}  // namespace
