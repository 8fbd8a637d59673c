// The path follower's edge cases on a car without physics: the controls it
// writes for struggling, running off the end of a straight, the activity
// and damage limits, the hidden car's slide, and frames of any length.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/opponents_test_support.h"
#include "kit/kit.h"
#include "physics/prax.h"

namespace {

using namespace opponents;

class PathFollowTest : public OpponentGraphTest {
  protected:
    void SetUp() override {
        OpponentGraphTest::SetUp();
        GiveCarABody(2.0f);
        // A straight along -z: nodes 0 (0, 0), 1 (0, -10), 2 (0, -20).
        MakeGraph({{0, 0}, {0, -10}, {0, -20}}, {{0, 1, 1, 1}, {1, 2, 1, 1}});
        Spec()->route_count = 0;
        AppendRouteEntry(Spec(), 0, 1);
        AppendRouteEntry(Spec(), 1, 1);
        ProcessFollowPath(Spec(), ePOC_start, 0, 0, 0);
    }
    void TearDown() override { OpponentGraphTest::TearDown(); }
    void Place(float x, float z) { PutCarAt(&car_, V3(x, 0.0f, z)); }
    int Run(uint32_t ms = 40) {
        gAI_time += ms;
        gAI_frame_period = ms;
        gAI_frame_seconds = static_cast<float>(ms) * 0.001f;
        return ProcessFollowPath(Spec(), ePOC_run, 0, 0, 0);
    }
    float Acceleration() const { return car_.drive_torque / kCar_force_per_force / car_.body->mass; }
    float Brake() const { return car_.brake_force / kCar_force_per_force / car_.body->mass; }
};

// Held still after having moved: reverse for 1.25 s + 15 x mass ms, brake
// until 2 s + 30 x mass ms, then drive on.
TEST_F(PathFollowTest, AStoppedCarStrugglesBackwardsThenBrakesThenGoesOn) {
    Place(0.0f, -2.0f);
    Spec()->follow.follow_flags |= kFollow_moved;
    gAI_time += 2100;  // past the 2 s after the start
    struct {
        uint32_t at;  // ms after the struggle began
        float acceleration, brake;
    } cases[] = {{40, -6.0f, 0.0f}, {1240, -6.0f, 0.0f}, {1320, 0.0f, 15.0f}, {2040, 0.0f, 15.0f}};
    Run();
    uint32_t began = Spec()->follow.struggle_start;
    ASSERT_NE(began, 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        while (gAI_time < began + c.at) {
            Run();
        }
        EXPECT_NEAR(Acceleration(), c.acceleration, 1e-4f);
        EXPECT_NEAR(Brake(), c.brake, 1e-4f);
    }
    while (gAI_time <= began + 2080) {
        Run();
    }
    EXPECT_EQ(Spec()->follow.struggle_start, 0u);
    EXPECT_GT(Acceleration(), 0.0f);
}

// On one section the struggles count 0, 1, 2, 3; the fifth gives up.
TEST_F(PathFollowTest, TheFifthStruggleOnOneSectionGivesUp) {
    Place(0.0f, -2.0f);
    int results[6] = {};
    for (int n = 0; n < 5; n++) {
        Spec()->follow.follow_flags |= kFollow_moved;
        Spec()->follow.follow_start = gAI_time - 2100;
        int result = Run();
        results[n] = result;
        if (result == 2) {
            break;
        }
        EXPECT_EQ(static_cast<int>(Spec()->follow.follow_flags & 0xff), n);
        while (Spec()->follow.struggle_start != 0) {
            Run();
        }
    }
    EXPECT_EQ(results[4], 2);
    EXPECT_EQ(car_.drive_torque, 0.0f);
    // After the objective restarts the follower, the next struggle counts 0.
    ProcessFollowPath(Spec(), ePOC_start, 0, 0, 0);
    EXPECT_EQ(Spec()->follow.struggle_start, 0u);
    Spec()->follow.follow_flags |= kFollow_moved;
    Spec()->follow.follow_start = gAI_time - 2100;
    EXPECT_EQ(Run(), 0);
    EXPECT_NE(Spec()->follow.struggle_start, 0u);
    EXPECT_EQ(static_cast<int>(Spec()->follow.follow_flags & 0xff), 0);
}

// Past the end of the last straight the car is off its path: 6 m/s, aiming
// back at the end.
TEST_F(PathFollowTest, BeyondTheRoutesEndTheCarSlowsAndAimsBack) {
    Place(0.0f, -23.0f);
    car_.body->velocity = V3(0.0f, 0.0f, -1.0f);  // 6.9 m/s on, away from the end
    for (int i = 0; i < 5; i++) {
        Run();
    }
    EXPECT_FLOAT_EQ(Spec()->follow.target_speed, 6.0f);
    EXPECT_LT(Acceleration(), 0.001f);
    // Crossing past the end point it steers back toward it: heading +x
    // with the end on its right (+z) it turns right, then with the end on
    // its left, left.
    struct {
        float z;
        bool left;
    } sides[] = {{-23.0f, false}, {-17.0f, true}};
    for (const auto& side : sides) {
        Place(0.5f, side.z);
        car_.body->velocity = V3(1.0f, 0.0f, 0.0f);
        for (int i = 0; i < 20; i++) {
            Run();
        }
        EXPECT_EQ(car_.curvature > 0.0f, side.left) << side.z;
    }
}

TEST_F(PathFollowTest, TheActivityAndTheEngineSetTheControllersLimit) {
    struct {
        const char* name;
        float activity;
        int engine, gearbox;
        float limit;
    } cases[] = {
        {"normal", 1.0f, 0, 0, 12.0f},
        {"double activity", 2.0f, 0, 0, 24.0f},
        {"engine at 70", 1.0f, 70, 0, 12.0f * (1.0f - 0.25f)},
        {"gearbox at 98", 1.0f, 0, 98, 12.0f * 0.7f},
        {"engine gone", 1.0f, 99, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gOpponent_activity_factor = c.activity;
        car_.zorevu_units[eUnit_engine].zorevu_level = c.engine;
        car_.zorevu_units[eUnit_transmission].zorevu_level = c.gearbox;
        Place(0.0f, -1.0f);
        car_.body->velocity = V3(0.0f, 0.0f, 0.0f);
        ProcessFollowPath(Spec(), ePOC_start, 0, 0, 0);
        for (int i = 0; i < 10; i++) {
            Run();
        }
        EXPECT_NEAR(Acceleration(), c.limit, 1e-4f);
        EXPECT_EQ(Brake(), 0.0f);
    }
}

// Unseen, the car slides 6 units a second along its route, hidden, and the
// follower says so at the route's end.
TEST_F(PathFollowTest, ACheatingCarSlidesSixUnitsASecondToTheRoutesEnd) {
    Place(0.0f, -1.0f);
    Spec()->flags |= kOpponent_cheating;
    gNum_opponent_specs = 1;
    EXPECT_EQ(Run(1000), 0);  // hides and steps onto the path
    EXPECT_EQ(Spec()->flags & kOpponent_materialised, 0u);
    EXPECT_EQ(car_.car_master_actor->render_style, BR_RSTYLE_NONE);
    float z = CarPlace(&car_).v[2];
    EXPECT_EQ(Run(1000), 0);
    EXPECT_NEAR(CarPlace(&car_).v[2], z - 6.0f, 1e-4f);
    EXPECT_EQ(Run(1000), 0);
    EXPECT_EQ(Run(1000), 0);
    EXPECT_NEAR(CarPlace(&car_).v[2], -19.0f, 1e-4f);
    EXPECT_EQ(Run(1000), 1);  // the end of the route
    EXPECT_NEAR(CarPlace(&car_).v[2], -20.0f, 1e-4f);
}

// Frames of any length, 0 among them, and speeds of 0 keep every control
// and position finite.
TEST_F(PathFollowTest, FramesOfAnyLengthKeepEverythingFinite) {
    SeedRandom(3);
    Place(0.0f, -1.0f);
    for (int i = 0; i < 2000; i++) {
        car_.body->velocity = RandomIntInRange(0, 3) == 0 ? V3(0.0f, 0.0f, 0.0f)
                                                          : V3(static_cast<float>(RandomIntInRange(-10, 10)), 0.0f,
                                                               static_cast<float>(RandomIntInRange(-10, 10)));
        Place(static_cast<float>(RandomIntInRange(-40, 40)) * 0.1f,
              static_cast<float>(RandomIntInRange(-250, 50)) * 0.1f);
        if (RandomIntInRange(0, 50) == 0) {
            Spec()->flags ^= kOpponent_cheating;
        }
        int result = Run(static_cast<uint32_t>(RandomIntInRange(0, 3) == 0 ? 0 : RandomIntInRange(1, 200)));
        if (result != 0) {
            Spec()->route_count = 0;
            AppendRouteEntry(Spec(), 0, 1);
            AppendRouteEntry(Spec(), 1, 1);
            ProcessFollowPath(Spec(), ePOC_start, 0, 0, 0);
        }
        ASSERT_TRUE(std::isfinite(car_.drive_torque) && std::isfinite(car_.brake_force) &&
                    std::isfinite(car_.curvature))
            << "frame " << i;
        ASSERT_TRUE(std::isfinite(Spec()->follow.speed_integral) && std::isfinite(Spec()->follow.target_speed));
        br_vector3 place = CarPlace(&car_);
        ASSERT_TRUE(std::isfinite(place.v[0]) && std::isfinite(place.v[2]));
    }
}

}  // namespace
