#include <gtest/gtest.h>

#include <cmath>

#include "cars/car_dynamics_test_support.h"

namespace {

TEST_F(DrivingTest, ACarOnFlatGroundComesToRestAtItsRideHeight) {
    // Dropped from above its resting height.
    BrMatrix34PostTranslate(&placement(), 0.0f, 0.3f, 0.0f);
    body()->matrix = body()->saved_matrix = placement();
    Frames(125);  // 5 s
    br_vector3 settled = position();
    float low = settled.v[1], high = settled.v[1];
    float drift = 0.0f;
    for (int i = 0; i < 125; i++) {
        Frames(1);
        br_vector3 p = position();
        low = std::fmin(low, p.v[1]);
        high = std::fmax(high, p.v[1]);
        drift = std::fmax(drift, std::fabs(p.v[0] - settled.v[0]) + std::fabs(p.v[2] - settled.v[2]));
    }
    EXPECT_LT(high - low, 0.001f);
    EXPECT_LT(drift, 0.001f);
    // The origin rests where the wheels meet the ground.
    EXPECT_NEAR(settled.v[1], 0.0f, 0.02f);
    EXPECT_EQ(car()->wheels_on_ground, 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(car()->suspension_length[i], car()->mechanics.ride_height, 0.1f) << i;
    }
}

// Wheels hanging free, just above the ground: a car not falling onto them
// (standing or rising) is pushed at most five times its mass per wheel; a
// car falling fast onto them is caught by the springs and the dampers, harder
// than the cap (the cap on a falling car kept the dampers from ever working:
// a dropped car bounced back to the height it fell from).
TEST_F(DrivingTest, ALandingWheelPushesAtMostFiveTimesTheMassUnlessTheCarFallsOntoIt) {
    const struct {
        const char* what;
        float fall;  // world units a second
        bool capped;
    } cases[] = {
        {"standing", 0.0f, true},
        {"rising", 0.5f, true},
        {"falling fast", -3.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 4; i++) {
            car()->suspension_length[i] = i < 2 ? car()->mechanics.rest_a : car()->mechanics.rest_b;
        }
        br_matrix34 placed = body()->matrix;
        BrVector3Set(&body()->velocity, 0.0f, c.fall, 0.0f);
        BrVector3SetZero(&body()->angular_velocity);
        CacheBodyWorldFaces(body(), &gPhysics_callbacks);
        float before = body()->velocity.v[1];
        StepCarDynamics(car(), 0.04f);
        ASSERT_EQ(car()->wheels_on_ground, 4);
        // Four capped wheels less the weight: the largest gain of a capped landing.
        float most = (4.0f * 5.0f * body()->mass - body()->mass * 10.0f) * 0.04f / (body()->mass * 6.9f);
        float gain = body()->velocity.v[1] - before;
        if (c.capped) {
            // (and the air drag of the fall)
            EXPECT_LE(gain, most + 0.002f);
            EXPECT_GT(gain, 0.0f);
            EXPECT_FLOAT_EQ(car()->suspension_length[0], car()->mechanics.rest_a);
        } else {
            EXPECT_GT(gain, most + 0.002f);
            EXPECT_LT(car()->suspension_length[0], car()->mechanics.rest_a);
        }
        body()->matrix = placed;
    }
}

TEST_F(DrivingTest, FullThrottleFollowsTheEngineAndGearbox) {
    Frames(25);
    car()->controls = kControl_accelerate;
    float speeds[3];
    int gears[3];
    const int at[3] = {25, 50, 125};  // 1, 2 and 5 s of throttle
    int done = 0;
    for (int k = 0; k < 3; k++) {
        Frames(at[k] - done);
        done = at[k];
        speeds[k] = ForwardSpeed();
        gears[k] = car()->gear;
        // The wheels' revs are the forward speed in the current gear.
        float f = speeds[k] * 6.9f;
        ASSERT_GE(car()->gear, 1);
        EXPECT_NEAR(car()->speed_revs * car()->mechanics.speed_per_rev * (float)car()->gear, f, 0.01f * f + 0.01f);
        // Above first gear the box keeps the wheels' revs in its band.
        if (car()->gear > 1) {
            EXPECT_GE(car()->speed_revs, 3000.0f * 0.8f);
        }
        EXPECT_LE(car()->speed_revs, 6000.0f * 1.1f);
        EXPECT_LE(car()->gear, car()->mechanics.gear_count);
    }
    EXPECT_GT(speeds[0], 0.1f);
    EXPECT_GT(speeds[1], speeds[0]);
    EXPECT_GT(speeds[2], speeds[1]);
    EXPECT_GE(gears[2], gears[0]);
    // It drove straight ahead.
    EXPECT_NEAR(position().v[0], 0.0f, 0.05f);
    EXPECT_LT(position().v[2], -2.0f);
}

TEST_F(DrivingTest, BrakingStopsTheCarAndNeverReversesIt) {
    Frames(25);
    car()->controls = kControl_accelerate;
    Frames(75);
    ASSERT_GT(ForwardSpeed(), 0.5f);
    car()->controls = kControl_brake;
    float previous = ForwardSpeed();
    int frames = 0;
    while (ForwardSpeed() > 0.01f && frames < 250) {
        Frames(1);
        frames++;
        EXPECT_LE(ForwardSpeed(), previous + 1e-4f);
        previous = ForwardSpeed();
        EXPECT_GT(ForwardSpeed(), -0.01f);
    }
    EXPECT_LT(frames, 250);
    EXPECT_NEAR(ForwardSpeed(), 0.0f, 0.02f);
}

TEST_F(DrivingTest, ReleasedSteeringReturnsTowardsStraightAndNeverPast) {
    Frames(25);
    car()->controls = kControl_accelerate;
    Frames(50);
    car()->controls = kControl_accelerate | kControl_steer_left;
    Frames(25);
    ASSERT_GT(car()->curvature, 0.0f);
    car()->controls = kControl_accelerate;
    float previous = car()->curvature;
    for (int i = 0; i < 50; i++) {
        Frames(1);
        EXPECT_GE(car()->curvature, 0.0f);
        EXPECT_LE(car()->curvature, previous);
        previous = car()->curvature;
    }
    EXPECT_LT(car()->curvature, 0.5f * car()->mechanics.diz_curvature);
}

TEST_F(DrivingTest, TheSameInputsGiveTheSamePositionsBitForBit) {
    auto run = [&]() {
        MakeCar(car(), eDriver_local_human);
        std::vector<float> trace;
        for (int i = 0; i < 200; i++) {
            car()->controls = kControl_accelerate | (i % 60 < 30 ? kControl_steer_left : kControl_steer_right);
            Frames(1);
            br_vector3 p = position();
            trace.insert(trace.end(), {p.v[0], p.v[1], p.v[2]});
        }
        return trace;
    };
    std::vector<float> first = run(), second = run();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

}  // namespace

#include "platform/random.h"

namespace {

bool Finite(const br_vector3& v) { return std::isfinite(v.v[0]) && std::isfinite(v.v[1]) && std::isfinite(v.v[2]); }

// Every scheme with random keys, analogue values and frame lengths (0 ms
// frames and standing still included): every position stays a number.
TEST_F(DrivingTest, RandomInputsNeverMakeAPositionInfinite) {
    SeedRandom(21);
    for (int scheme = 0; scheme < kSteering_scheme_count; scheme++) {
        SCOPED_TRACE(gSteering_schemes[scheme].name);
        MakeCar(car(), eDriver_local_human);
        gSteering_scheme = scheme;
        for (int i = 0; i < 10000; i++) {
            uint32_t bits = (uint32_t)RandomIntInRange(0, 63) << 16;
            car()->controls = bits & (kControl_steer_left | kControl_steer_right | kControl_accelerate |
                                      kControl_brake | kControl_handbrake | kControl_second_handbrake);
            car()->analogue_steer_left = ChanceInPercent(10) ? RandomIntInRange(-1, 65535) : -1;
            car()->analogue_steer_right = ChanceInPercent(10) ? RandomIntInRange(-1, 65535) : -1;
            car()->analogue_accelerate = ChanceInPercent(10) ? RandomIntInRange(-1, 65535) : -1;
            car()->analogue_brake = ChanceInPercent(10) ? RandomIntInRange(-1, 65535) : -1;
            Frames(1, (uint32_t)RandomIntInRange(0, 120));
            ASSERT_TRUE(Finite(position())) << i;
            ASSERT_TRUE(Finite(body()->velocity)) << i;
            ASSERT_TRUE(Finite(body()->angular_velocity)) << i;
            ASSERT_TRUE(std::isfinite(car()->curvature) && std::isfinite(car()->revs)) << i;
        }
    }
}

// A car with nothing under it, no load on any wheel and no speed: the force
// model divides by none of them.
TEST_F(DrivingTest, AWheelInTheAirAndAStillCarStayFinite) {
    BrMatrix34PostTranslate(&placement(), 0.0f, 50.0f, 0.0f);
    body()->matrix = body()->saved_matrix = placement();
    car()->controls = kControl_accelerate | kControl_steer_left;
    for (int i = 0; i < 50; i++) {
        Frames(1);
        ASSERT_TRUE(Finite(position()));
        ASSERT_EQ(car()->wheels_on_ground, 0);
    }
    EXPECT_LT(position().v[1], 50.0f);
}

}  // namespace

namespace {

TEST_F(DrivingTest, FrozenMechanicsMoveNothing) {
    BrMatrix34PostTranslate(&placement(), 0.0f, 1.0f, 0.0f);
    body()->matrix = body()->saved_matrix = placement();
    gMechanics_frozen = 1;
    Frames(10);
    gMechanics_frozen = 0;
    EXPECT_EQ(position().v[1], 1.0f);
    EXPECT_EQ(gPhysics_clock, 0u);
}

TEST_F(DrivingTest, AMassMultiplierActsOnlyWithinAStep) {
    // A multiplier of 0 counts as 1 and leaves the mass as it was.
    for (float multiplier : {3.0f, 0.0f}) {
        car()->mass_multiplier = multiplier;
        float mass = body()->mass;
        br_vector3 inertia = body()->inertia;
        Frames(5);
        EXPECT_FLOAT_EQ(body()->mass, mass) << multiplier;
        EXPECT_FLOAT_EQ(body()->inertia.v[1], inertia.v[1]) << multiplier;
    }
}

TEST_F(DrivingTest, OnAFrictionlessSurfaceEveryWheelSlides) {
    Frames(25);
    car()->controls = kControl_accelerate;
    Frames(50);
    for (tMaterial_modifiers& m : gRace_info.material_modifiers) {
        m.tyre_grip = 0.0f;
    }
    car()->controls = kControl_accelerate | kControl_steer_left;
    Frames(5);
    EXPECT_EQ(car()->sliding & (kSliding_front | kSliding_rear), kSliding_front | kSliding_rear);
    EXPECT_EQ(car()->rear_grip_total, 0.0f);
    EXPECT_EQ(car()->front_grip_total, 0.0f);
    // No skid: every limit is 0.1 or less.
    EXPECT_EQ(car()->skid_point_set, 0u);
}

TEST_F(DrivingTest, TheHandbrakeLocksTheRearAndDropsToNeutral) {
    Frames(25);
    car()->controls = kControl_accelerate;
    Frames(50);
    ASSERT_GE(car()->gear, 1);
    float before = ForwardSpeed();
    car()->controls = kControl_handbrake;
    Frames(5);
    EXPECT_EQ(car()->gear, 0);
    EXPECT_LT(ForwardSpeed(), before);
    // A rear brake unit at 60 damage: the handbrake does nothing special.
    MakeCar(car(), eDriver_local_human);
    Frames(25);
    car()->controls = kControl_accelerate;
    Frames(50);
    car()->zorevu_units[eUnit_lr_brake].zorevu_level = 60;
    car()->controls = kControl_handbrake | kControl_accelerate;
    Frames(1);
    EXPECT_NE(car()->gear, 0);
}

TEST_F(DrivingTest, BrakeDamageOfTwentyChangesNothing) {
    auto stopping_frames = [&](int damage) {
        MakeCar(car(), eDriver_local_human);
        Frames(25);
        car()->controls = kControl_accelerate;
        Frames(75);
        for (int unit = eUnit_lf_brake; unit <= eUnit_rr_brake; unit++) {
            car()->zorevu_units[unit].zorevu_level = damage;
        }
        car()->controls = kControl_brake;
        int frames = 0;
        while (ForwardSpeed() > 0.01f && frames < 500) {
            Frames(1);
            frames++;
        }
        return frames;
    };
    int sound = stopping_frames(0);
    EXPECT_EQ(stopping_frames(20), sound);
    EXPECT_GT(stopping_frames(99), sound);
}

}  // namespace

namespace {

// A car rolling with no pedal on the flat is stopped dead only once its
// speed in physics units (the body's times 6.9) is below about 0.32 a
// second, 0.046 world units a second: the forced stop reads the step's
// velocity, not the body's raw one.
TEST_F(DrivingTest, OnlyANearlyStillCarIsStoppedDead) {
    Frames(125);  // settled on its wheels
    const struct {
        float speed;  // world units a second, forwards
        bool stopped;
    } cases[] = {{0.03f, true}, {0.2f, false}, {0.3f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        const br_matrix34& m = placement();
        BrVector3Set(&body()->velocity, -m.m[2][0] * c.speed, 0.0f, -m.m[2][2] * c.speed);
        BrVector3SetZero(&body()->angular_velocity);
        body()->at_rest = 0;
        car()->controls = 0;
        gResting_timer = 0.0f;
        Frames(25);  // 1 s: the resting timer passes its half second
        float left = BrVector3Length(&body()->velocity);
        if (c.stopped) {
            EXPECT_EQ(left, 0.0f);
        } else {
            EXPECT_GT(left, 0.5f * c.speed);
        }
    }
}

}  // namespace
