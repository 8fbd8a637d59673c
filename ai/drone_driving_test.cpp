/*
 * Drives single drones over small hand-made networks and checks position, speed and phase after
 * frames of chosen length. The fixture fills a table of three drone types, MakeNetwork lays out
 * the nodes, and Start gives the drones an actor and sets them at rest in the straight-start
 * phase. Many tests then run a frame of 0.001 s, which chooses the section and computes the corner
 * while hardly moving the drone. After that they can read the arc's figures, or overwrite speed
 * and distance, before the frames that matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ai/drones.h"
#include "ai/drones_test_support.h"

namespace {

class DroneDrivingTest : public DroneTest {
  protected:
    // Type 0: a constant-speed car; 1: a variable-speed car; 2: a plane.
    void SetUp() override {
        DroneTest::SetUp();
        gNum_drone_types = 3;
        tDrone_type_info* car = &gDrone_types[0];
        std::snprintf(car->name, sizeof(car->name), "STEADY");
        car->kind = eDrone_car;
        car->constant_speed = 5.0f;
        // Without this flag the corners get no arc. The other two types are copied from this one
        // and inherit it.
        car->flags = kDrone_smooth;
        tDrone_type_info* variable = &gDrone_types[1];
        *variable = *car;
        std::snprintf(variable->name, sizeof(variable->name), "RACER");
        // The value -1 makes the type use the three variable speeds instead of a constant one.
        variable->constant_speed = -1.0f;
        variable->variable_speed[0] = 1.5f;  // corner speed
        variable->variable_speed[1] = 6.0f;  // top speed
        variable->variable_speed[2] = 2.0f;  // acceleration
        tDrone_type_info* plane = &gDrone_types[2];
        *plane = *variable;
        std::snprintf(plane->name, sizeof(plane->name), "FLYER");
        plane->kind = eDrone_plane;
    }
    // Gives the drones their actors and starts them as ControlledMovement does.
    void Start(int type_for_all = -1) {
        // With the default of -1 the drones keep the types the network gave them; any other value
        // replaces them all.
        for (int i = 0; i < gNum_drones; i++) {
            tDrone_spec* drone = &gDrone_specs[i];
            if (type_for_all >= 0) {
                drone->type = &gDrone_types[type_for_all];
            }
            drone->root_actor = BrActorAdd(gNon_track_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
            // Driving writes straight into this matrix, so the actor needs a matrix transform
            // before its first move.
            drone->root_actor->t.type = BR_TRANSFORM_MATRIX34;
            const br_vector3& p = gDrone_nodes[drone->start_node].position;
            BrMatrix34Translate(&drone->root_actor->t.t.mat, p.v[0], p.v[1], p.v[2]);
            drone->state = eDrone_state_controlled;
            drone->movement = eDrone_straight_start;
            drone->speed = drone->distance = drone->speed_copy = 0.0f;
        }
    }
    // A straight of 20 along -z, then a right-angled turn onto 20 along +x.
    void MakeBend(int type) {
        // With type 0 or 1 the arc's cut is about 1.707, well under a third of 20, so it is not
        // shortened. The last node has no exit.
        MakeNetwork(
            {{P(0, 0, 0), type, {1}}, {P(0, 0, -20), -1, {2}}, {P(20, 0, -20), -1, {3}}, {P(40, 0, -20), -1, {}}});
        Start();
    }
    // Takes the stored centre from the corner's plane into the world, just as Corner does for the
    // drone, and measures from there. It holds while next_node is still the node of that corner;
    // choosing the next section replaces both.
    float DistanceFromCentre(const tDrone_spec* d) {
        br_vector3 local = {{d->centre[0], 0.0f, d->centre[1]}}, centre;
        BrMatrix34ApplyV(&centre, &local, &d->corner_frame_inverse);
        BrVector3Accumulate(&centre, &gDrone_nodes[d->next_node].position);
        br_vector3 p = DronePosition(d->index), off;
        BrVector3Sub(&off, &p, &centre);
        return BrVector3Length(&off);
    }
};

TEST_F(DroneDrivingTest, AConstantSpeedDroneMovesAtItsSpeedFromTheFirstFrame) {
    MakeBend(0);
    // Choosing the section uses no time, so the whole 0.1 s goes into driving: 5 · 0.1 = 0.5 along
    // -z.
    MoveDroneFor(&gDrone_specs[0], 0.1f);
    EXPECT_EQ(gDrone_specs[0].movement, eDrone_straight);
    EXPECT_FLOAT_EQ(gDrone_specs[0].speed, 5.0f);
    EXPECT_FLOAT_EQ(DronePosition(0).v[2], -0.5f);
    EXPECT_FLOAT_EQ(DronePosition(0).v[0], 0.0f);
    // It looks along its section (-z).
    EXPECT_FLOAT_EQ(gDrone_specs[0].root_actor->t.t.mat.m[2][2], 1.0f);
}

TEST_F(DroneDrivingTest, AVariableSpeedDroneStartsFromRestAndReachesItsCornerSpeedAtTheStraightsEnd) {
    MakeBend(1);
    tDrone_spec* d = &gDrone_specs[0];
    MoveDroneFor(d, 0.04f);
    // From rest, one frame at an acceleration of 2 gives 0.08.
    EXPECT_FLOAT_EQ(d->speed, 2.0f * 0.04f);
    float top = 0.0f, last_distance = 0.0f;
    int frames = 0;
    // The frame limit turns a drone that is stuck into a failure instead of an endless loop.
    while (d->movement == eDrone_straight && frames++ < 2000) {
        last_distance = d->distance;
        MoveDroneFor(d, 0.04f);
        top = std::fmax(top, d->speed);
        ASSERT_LE(d->speed, 6.0f);
        ASSERT_GE(d->distance, last_distance);
    }
    ASSERT_EQ(d->movement, eDrone_corner);
    // The straight ends a cut short of the node, at about 18.29. The radius of 1.707 would give a
    // corner speed of 0.85, which is raised to the type's 1.5.
    float L = 20.0f - d->cut;
    // Shows that the drone went well above its corner speed first and then braked, and did not
    // simply creep along.
    EXPECT_GT(top, 4.0f);
    EXPECT_NEAR(d->distance, L, 1e-4f);
    EXPECT_NEAR(d->speed, d->corner_speed, 1e-4f);
    EXPECT_GE(d->corner_speed, 1.5f);
    EXPECT_LE(d->corner_speed, 6.0f);
}

TEST_F(DroneDrivingTest, TheArcLiesOnTheFilletCircleAndItsCutIsAtMostAThirdOfEitherSection) {
    // A short first section: the cut is held to a third of it.
    MakeNetwork({{P(0, 0, 0), 0, {1}}, {P(0, 0, -0.9f), -1, {2}}, {P(20, 0, -0.9f), -1, {}}});
    Start();
    tDrone_spec* d = &gDrone_specs[0];
    MoveDroneFor(d, 0.001f);
    ASSERT_EQ(d->movement, eDrone_straight);
    // The full cut of 1.707 does not fit a section of 0.9, so it becomes 0.3.
    EXPECT_LE(d->cut, 0.9f / 3.0f + 1e-6f);
    EXPECT_GT(d->cut, 0.0f);
    EXPECT_NEAR(d->radius, d->cut, 1e-5f);  // a right angle: the radius is the cut
    int frames = 0;
    br_vector3 last = DronePosition(0);
    bool cornered = false;
    while (frames++ < 400 && d->current_node == 0) {
        MoveDroneFor(d, 0.01f);
        br_vector3 p = DronePosition(0), step;
        BrVector3Sub(&step, &p, &last);
        // No frame may move the drone further than its speed allows. This also covers the joins
        // between straight and arc, where a misplaced centre would show up as a jump.
        ASSERT_LE(BrVector3Length(&step), 5.0f * 0.01f + 1e-4f) << frames;
        last = p;
        // On entering the corner the angle still equals its start; the check waits until the drone
        // has moved along the arc.
        if (d->movement == eDrone_corner && d->current_angle != d->start_angle) {
            cornered = true;
            EXPECT_NEAR(DistanceFromCentre(d), d->radius, 1e-4f);
            EXPECT_GE(d->progress, 0.0f);
            EXPECT_LE(d->progress, 1.0f);
        }
    }
    EXPECT_TRUE(cornered);
    EXPECT_EQ(d->current_node, 1);
    // The next straight starts past the arc, where the arc ended.
    EXPECT_NEAR(DronePosition(0).v[0], d->distance, 1e-3f);
    EXPECT_NEAR(DronePosition(0).v[2], -0.9f, 1e-3f);
}

TEST_F(DroneDrivingTest, SectionsAlmostInLineGetNoArc) {
    const struct {
        float x;
        // The limit is a sine of 0.04. The two middle cases lie close on either side of it: 0.79
        // gives about 0.0395 and 0.81 about 0.0405.
        bool arc;
    } cases[] = {{0.5f, false}, {0.79f, false}, {0.81f, true}, {5.0f, true}};
    for (const auto& c : cases) {
        // The turn's sine is about x / 20.
        MakeNetwork({{P(0, 0, 20), 0, {1}}, {P(0, 0, 0), -1, {2}}, {P(c.x, 0, -20), -1, {}}});
        Start();
        MoveDroneFor(&gDrone_specs[0], 0.001f);
        EXPECT_EQ(gDrone_specs[0].cut > 0.0f, c.arc) << c.x;
        if (!c.arc) {
            EXPECT_EQ(gDrone_specs[0].radius, 1000.0f);
        }
        // Clears this network before the next case builds its own.
        DisposeDrones();
    }
}

TEST_F(DroneDrivingTest, ASharpTypeTurnsAtTheNodeWithoutAnArc) {
    // Cleared before the drone first moves, since the corner is worked out when a section begins.
    gDrone_types[0].flags = 0;
    MakeBend(0);
    tDrone_spec* d = &gDrone_specs[0];
    // 41 frames of 0.1 s at speed 5 cover 20.5 units: 20 to the node and 0.5 along the next
    // section. No distance is lost at the turn.
    for (int i = 0; i < 41; i++) {
        MoveDroneFor(d, 0.1f);
    }
    EXPECT_EQ(d->radius, 1000.0f);
    EXPECT_EQ(d->current_node, 1);
    EXPECT_NEAR(DronePosition(0).v[0], 0.5f, 1e-4f);
    EXPECT_NEAR(DronePosition(0).v[2], -20.0f, 1e-4f);
}

TEST_F(DroneDrivingTest, ALongFrameCarriesACarThroughTheStraightsEndIntoTheArc) {
    MakeBend(1);
    tDrone_spec* d = &gDrone_specs[0];
    MoveDroneFor(d, 0.001f);
    // Places the drone 0.2 before the end at a speed of 1.6. Reaching the end takes 0.125 s, so
    // 0.375 s of the same frame is left for the arc.
    d->distance = 20.0f - d->cut - 0.2f;
    d->speed = d->corner_speed + 0.1f;
    MoveDroneFor(d, 0.5f);
    EXPECT_EQ(d->movement, eDrone_corner);
    EXPECT_NE(d->current_angle, d->start_angle);
    EXPECT_NEAR(DistanceFromCentre(d), d->radius, 1e-4f);
}

TEST_F(DroneDrivingTest, APlaneSlowsToItsLandingSpeedOnTypeSix) {
    MakeNetwork({{P(0, 5, 0), 2, {1}, {6}}, {P(0, 5, -30), -1, {2}}, {P(30, 5, -30), -1, {}}});
    Start();
    tDrone_spec* d = &gDrone_specs[0];
    MoveDroneFor(d, 0.001f);
    // Set after the first short frame, when the section is already chosen. The plane has to come
    // down from its top speed of 6 to its corner speed of 1.5.
    d->speed = 6.0f;
    for (int frame = 0; frame < 2000 && d->movement == eDrone_straight; frame++) {
        MoveDroneFor(d, 0.04f);
    }
    EXPECT_EQ(d->movement, eDrone_corner);
    EXPECT_FLOAT_EQ(d->speed, 1.5f);
}

TEST_F(DroneDrivingTest, APlaneBrakesAheadOfTheSectionsEndExceptOnTypesTwoAndThree) {
    // A short section entered above the top speed: the braking envelope
    // asks more than the plane's own deceleration.
    const struct {
        int type;
        // The speed expected after one frame from 8. The straight is 3 - 1 = 2 long, so braking to
        // 6 by its end takes (64 - 36) / 4 = 7 a second. Types 2 and 3 lose just the type's own 2
        // a second.
        float speed;
    } cases[] = {{0, 8.0f - 7.0f * 0.04f},
                 {1, 8.0f - 7.0f * 0.04f},
                 {7, 8.0f - 7.0f * 0.04f},
                 {2, 8.0f - 2.0f * 0.04f},
                 {3, 8.0f - 2.0f * 0.04f}};
    for (const auto& c : cases) {
        MakeNetwork({{P(0, 5, 0), 2, {1}, {c.type}}, {P(0, 5, -3), -1, {2}}, {P(30, 5, -3), -1, {}}});
        Start();
        tDrone_spec* d = &gDrone_specs[0];
        MoveDroneFor(d, 0.001f);
        // The expected speeds depend on this cut, which is a third of the section's length of 3.
        ASSERT_NEAR(d->cut, 1.0f, 1e-5f);
        d->speed = 8.0f;
        MoveDroneFor(d, 0.04f);
        EXPECT_NEAR(d->speed, c.speed, 1e-4f) << c.type;
        DisposeDrones();
    }
}

TEST_F(DroneDrivingTest, RandomFrameLengthsKeepEveryPositionFinite) {
    // A loop with a hill, a tight turn and a node on top of another.
    MakeNetwork({{P(0, 0, 0), 1, {1}},
                 {P(0, 1, -10), -1, {2}},
                 {P(0.2f, 1, -10.1f), -1, {3}},
                 {P(0.2f, 1, -10.1f), -1, {4}},
                 {P(10, 0, -10), -1, {5, 0}},
                 {P(10, 3, 0), -1, {0}}});
    Start();
    for (int i = 0; i < gNum_drones; i++) {
        gDrone_specs[i].type = &gDrone_types[1];
    }
    tDrone_spec* d = &gDrone_specs[0];
    for (int frame = 0; frame < 2000; frame++) {
        // Frames run from 0 to half a second. A frame of 0 returns at once and must leave the
        // drone as it was.
        float dt = (float)RandomIntInRange(0, 500) * 0.001f;
        MoveDroneFor(d, dt);
        br_vector3 p = DronePosition(0);
        for (int a = 0; a < 3; a++) {
            ASSERT_TRUE(std::isfinite(p.v[a])) << frame;
        }
        ASSERT_TRUE(std::isfinite(d->speed));
        ASSERT_LE(d->speed, 6.0f + 1e-4f);
        // Every node in this network has an exit, so the drone has no reason to become stationary.
        ASSERT_EQ(d->state, eDrone_state_controlled);
    }
}

TEST_F(DroneDrivingTest, SectionsOfNoLengthEndTheFrameInsteadOfTurningForEver) {
    // All three nodes share one place, so straights and corners end without using any time. Only
    // the limit on passes ends the frame.
    MakeNetwork({{P(1, 0, 1), 0, {1}}, {P(1, 0, 1), -1, {2}}, {P(1, 0, 1), -1, {0}}});
    Start();
    tDrone_spec* d = &gDrone_specs[0];
    for (int frame = 0; frame < 10; frame++) {
        MoveDroneFor(d, 0.04f);
    }
    // The drone has gone round the nodes but must still stand where they are, with no NaN from the
    // zero lengths.
    EXPECT_FLOAT_EQ(DronePosition(0).v[0], 1.0f);
    EXPECT_FLOAT_EQ(DronePosition(0).v[2], 1.0f);
}

}  // namespace
