// The loose limbs' spin drag, run by the car physics' pre-step.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/ai.h"
#include "ai/skeleton.h"
#include "cars/car.h"
#include "cars/car_dynamics.h"
#include "cars/non_car_objects.h"
#include "commands/commands.h"
#include "physics/physics_interface.h"
#include "physics/physics_services.h"
#include "physics/physics_test_support.h"
#include "physics/prax.h"

namespace {

// The same sum as kLimb_owner_kind in ai/ped_body_drag.cpp, which that file keeps to itself. The
// two must change together, or the limb cases here are no longer braked.
constexpr uint8_t kLimb = kBoner_body_detached + 2;

class PedBodyDragTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PRAXSetWorkspace(gPhysics_workspace, kPhysics_workspace_size);
        PRAXReset();
        gGravity_multiplier = 1.0f;
        gNum_active_cars = 0;
        gNum_active_non_cars = 0;
        gViewed_car = nullptr;
        gCar_flying = 0;
        table_ = {};
        record_ = {};
        record_.table = &table_;
        // PRAXStep reaches the drag through this callback. The first test calls OnPhysicsPreStep
        // itself and takes no step, so it sees the drag alone.
        record_.pre_step = OnPhysicsPreStep;
    }
    void TearDown() override { PRAXReset(); }
    static void Spin(tTest_body& body, uint8_t kind, br_vector3 spin, br_vector3 inertia, float x) {
        body->owner_kind = kind;
        body->inertia = inertia;
        body->matrix.m[3][0] = x;
        PRAXAddMovingObject(body.get(), nullptr, nullptr, &spin);
        // Written again after the add, so the exact comparisons start from these very floats
        // whatever the add did with the spin it was given.
        body->angular_velocity = spin;
    }
    tPhysics_callbacks table_;
    tPhysics_step_callbacks record_;
};

TEST_F(PedBodyDragTest, ALooseLimbIsBrakedByTheSquareOfItsSpinAndNothingElseIs) {
    // |w| = 5: each axis loses w x 5 x 4e-6 x 0.021003991 / inertia.
    const br_vector3 spin = {{3.0f, -4.0f, 0.0f}};
    const br_vector3 light = {{0.01f, 0.02f, 1.0f}};
    // So little inertia that the formula overshoots: x would lose 3 x 5 x 4e-6 x 0.021003991 /
    // 1e-7, about 12.6, from a spin of 3. The expected result is a stop at zero, not a spin the
    // other way.
    const br_vector3 tiny = {{1e-7f, 1e-7f, 1e-7f}};
    const struct {
        const char* what;
        uint8_t kind;
        br_vector3 inertia;
        br_vector3 expected;
    } cases[] = {
        {"a limb", kLimb, light, {{3.0f - 1.26024e-4f, -4.0f + 8.40160e-5f, 0.0f}}},
        {"a limb braked past zero stops", kLimb, tiny, {{0.0f, 0.0f, 0.0f}}},
        {"no owner", 0, tiny, spin},
        {"a car", 1, tiny, spin},
        {"a simple figure", 2, tiny, spin},
        {"a figure's first bones", 3, tiny, spin},
        {"a figure's bone", 4, tiny, spin},
        {"a drone", 16, tiny, spin},
        {"a power-up object", 64, tiny, spin},
    };
    for (const auto& c : cases) {
        // The body of the case before has gone out of scope by now, so the list is emptied before
        // the next is added.
        PRAXReset();
        tTest_body body;
        Spin(body, c.kind, spin, c.inertia, 0.0f);
        OnPhysicsPreStep();
        for (int a = 0; a < 3; a++) {
            // Floats between 2 and 4 lie about 2.4e-7 apart, so for the light limb's x and y this
            // tolerance asks for the very same float.
            EXPECT_NEAR(body->angular_velocity.v[a], c.expected.v[a], 2e-7f) << c.what << ", axis " << a;
            if (c.kind != kLimb) {
                EXPECT_EQ(body->angular_velocity.v[a], spin.v[a]) << c.what << ", axis " << a;
            }
        }
    }
}

TEST_F(PedBodyDragTest, InThePhysicsALimbSlowsEveryStepAndNeverReversesAnAxis) {
    // A fast light limb beside a twin of another owner, apart in free fall.
    const br_vector3 spin = {{300.0f, -40.0f, 0.5f}};
    const br_vector3 inertia = {{0.002f, 0.002f, 0.002f}};
    tTest_body limb, twin;
    Spin(limb, kLimb, spin, inertia, 0.0f);
    Spin(twin, 3, spin, inertia, 50.0f);
    br_vector3 before = limb->angular_velocity;
    uint32_t now = 1000;
    for (int step = 0; step < 200; step++, now += 40) {
        PRAXStep(&record_, now, 40);
        for (int a = 0; a < 3; a++) {
            float w = limb->angular_velocity.v[a];
            // The product with the starting spin is negative once an axis has turned round; a
            // stopped axis gives zero and passes.
            EXPECT_GE(w * spin.v[a], 0.0f) << "step " << step << " axis " << a;
            EXPECT_LE(std::fabs(w), std::fabs(before.v[a])) << "step " << step << " axis " << a;
            // An axis that still turns must slow strictly, while one that has come to rest may
            // stay at zero.
            if (before.v[a] != 0.0f) {
                EXPECT_LT(std::fabs(w), std::fabs(before.v[a])) << "step " << step << " axis " << a;
            }
            EXPECT_LE(std::fabs(w), std::fabs(twin->angular_velocity.v[a]));
        }
        before = limb->angular_velocity;
    }
    // 200 steps take the fast axis to about w0 / (1 + 4.2e-5 x w0 x 200); the
    // twin keeps its spin.
    EXPECT_NEAR(limb->angular_velocity.v[0], 85.0f, 2.0f);
    for (int a = 0; a < 3; a++) {
        EXPECT_NEAR(twin->angular_velocity.v[a], spin.v[a], 1e-4f * std::fabs(spin.v[a])) << a;
    }
}

}  // namespace
