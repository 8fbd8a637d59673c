/*
 * Runs small drone networks through InitDrones and ProcessDrones and checks each drone's state,
 * visibility and place in physics. The camera is the main control: moving it puts a drone inside
 * the render box, in the ring where it may enter physics, or out of range. No physics step runs,
 * so the tests call the collision and halt callbacks themselves. The replay functions are called
 * directly with packed values. gAI_first_frame has to be set before the first frame whenever a
 * drone near the camera is meant to enter physics at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ai/drones.h"
#include "ai/drones_test_support.h"
#include "cars/car_contacts.h"
#include "cars/car_dynamics.h"
#include "host/test_folder.h"
#include "physics/collision.h"
#include "platform/errors.h"
#include "platform/vectors.h"

namespace {

class DroneStatesTest : public DroneTest {
  protected:
    // The type lookups come last because they need the drone types loaded.
    void SetUp() override {
        DroneTest::SetUp();
        CopyDemoDrones();
        LoadPanGameDroneInfo();
        buggy_ = TypeIndex("BUGGY");
        loco_ = TypeIndex("LOCO");
    }
    // A straight loop of 40 along x at z = 0 (nodes 0..3), then the drones.
    void Load(const std::vector<tTest_drone_node>& extra_nodes, int first_type) {
        // Each node has a position, a drone type, with -1 for none, and the nodes that follow it.
        // The camera must be placed before this is called, as InitDrones works out the reference
        // point.
        std::vector<tTest_drone_node> nodes = {
            {P(0, 0, 0), first_type, {1}}, {P(40, 0, 0), -1, {2}}, {P(40, 0, 10), -1, {3}}, {P(0, 0, 10), -1, {0}}};
        nodes.insert(nodes.end(), extra_nodes.begin(), extra_nodes.end());
        MakeNetwork(nodes);
        LoadPerRaceDroneStuff();
        InitDrones();
    }
    // Steps of 40 ms, so 25 frames make the second that a drone waits between attempts to enter
    // physics. The first-frame flag lasts for one frame only.
    void Frames(int n) {
        for (int i = 0; i < n; i++) {
            gAI_time += 40;
            ProcessDrones();
            gAI_first_frame = 0;
        }
    }
    int buggy_ = -1, loco_ = -1;
};

// Follows one drone through the full cycle of reset, controlled, physics, stationary and reset.
// The reference point starts at (0, 2, 5), so the drone at the origin is near.
TEST_F(DroneStatesTest, ADroneNearTheCameraDrivesIsKnockedRestsAndStartsAgainOnceOutOfSight) {
    PutCameraAt(0, 2, 10);
    Load({}, buggy_);
    tDrone_spec* d = &gDrone_specs[0];
    EXPECT_EQ(d->state, eDrone_state_reset);
    gAI_first_frame = 1;
    Frames(1);
    EXPECT_EQ(d->processing, 1);
    EXPECT_EQ(d->shown, 1);
    EXPECT_EQ(d->root_actor->render_style, BR_RSTYLE_FACES);
    EXPECT_EQ(d->state, eDrone_state_controlled);
    EXPECT_EQ(gDrones_processing, 1);
    Frames(25);
    EXPECT_GT(DronePosition(0).v[0], 0.1f);
    EXPECT_EQ(d->body.owner_kind, kOwner_drone);
    EXPECT_EQ(d->body.owner, d);
    EXPECT_GT(d->velocity.v[0], 0.0f);
    // A car hits it: the physics takes over; it rests where it stopped.
    tCar_spec car{};
    // Above 5, so the car is kept as the last hitter.
    car.driver = 8;
    tCollision_object car_body{};
    car_body.owner_kind = kOwner_car_record;
    car_body.owner = &car;
    EXPECT_EQ(MyDroneHathCollideth(&d->body, &car_body), 0);
    EXPECT_EQ(d->state, eDrone_state_physics);
    EXPECT_EQ(d->last_hitter, &car);
    EXPECT_EQ(d->body.at_rest, 0);
    EXPECT_EQ(PRAXGetObjectState(&d->body), 2);
    br_vector3 knocked = DronePosition(0);
    // In the physics state ProcessDrones does not move the drone, and no physics step runs here,
    // so it has to stay where it was hit.
    Frames(5);
    EXPECT_FLOAT_EQ(DronePosition(0).v[0], knocked.v[0]);
    EXPECT_EQ(MyDroneHathHalteth(&d->body), 1);
    EXPECT_EQ(d->state, eDrone_state_stationary);
    EXPECT_EQ(d->last_hitter, nullptr);
    // Near the camera it stays; out of range it starts again at its node.
    Frames(3);
    EXPECT_EQ(d->state, eDrone_state_stationary);
    PutCameraAt(500, 2, 500);
    // One frame does it all: processing goes off, the drone is hidden, and the stationary state
    // sees it out of physics and resets it. Only the next frame's run phase makes it controlled.
    Frames(1);
    EXPECT_EQ(d->processing, 0);
    EXPECT_EQ(d->shown, 0);
    EXPECT_EQ(gDrones_processing, 0);
    EXPECT_EQ(d->root_actor->render_style, BR_RSTYLE_NONE);
    EXPECT_EQ(d->state, eDrone_state_reset);
    EXPECT_FLOAT_EQ(DronePosition(0).v[0], 0.0f);
    Frames(1);
    EXPECT_EQ(d->state, eDrone_state_controlled);
    Frames(10);
    // Out of range it keeps its state and does not move.
    EXPECT_FLOAT_EQ(DronePosition(0).v[0], 0.0f);
}

// The log gets a drone's state when it changes, not once a frame.
TEST_F(DroneStatesTest, TheLogHoldsADronesStateOnceAChange) {
    TempFolder folder;
    std::string log = folder.Path("log.txt");
    setenv("RUCKSTORM_LOG", log.c_str(), 1);
    CloseDiagnostics();
    PutCameraAt(0, 2, 10);
    Load({}, buggy_);
    gAI_first_frame = 1;
    Frames(50);
    // Closed before it is read, so that the count covers the whole run.
    CloseDiagnostics();
    unsetenv("RUCKSTORM_LOG");
    std::ifstream in(log);
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        lines += line.find("FINISHED processing Drone 0") != std::string::npos;
    }
    EXPECT_EQ(gDrone_specs[0].state, eDrone_state_controlled);
    // The first frame already takes the drone from reset to controlled before the state is logged,
    // so reset leaves no line and the other 49 frames add none.
    EXPECT_EQ(lines, 1);
}

// Uses a type without the respawn flag, the one difference that keeps a resting drone from going
// back to its node.
TEST_F(DroneStatesTest, AKnockedDroneThatDoesNotRespawnStaysWhereItFell) {
    PutCameraAt(0, 2, 10);
    Load({}, loco_);
    tDrone_spec* d = &gDrone_specs[0];
    gAI_first_frame = 1;
    Frames(20);
    ASSERT_EQ(d->processing, 1);
    // No other body is given: the collision still starts the physics state.
    MyDroneHathCollideth(&d->body, nullptr);
    MyDroneHathHalteth(&d->body);
    br_vector3 rest = DronePosition(0);
    EXPECT_GT(rest.v[0], 0.1f);
    PutCameraAt(500, 2, 500);
    Frames(30);
    EXPECT_EQ(d->state, eDrone_state_stationary);
    EXPECT_FLOAT_EQ(DronePosition(0).v[0], rest.v[0]);
}

TEST_F(DroneStatesTest, AfterTheFirstFrameOnlyDronesInRangeButNotNearEnterPhysics) {
    PutCameraAt(0, 2, 10);
    Load({}, buggy_);
    tDrone_spec* d = &gDrone_specs[0];
    Frames(3);
    // Near, but not in the first frame: hidden, not in physics, at its start.
    EXPECT_EQ(d->processing, 0);
    EXPECT_EQ(d->shown, 0);
    EXPECT_FLOAT_EQ(DronePosition(0).v[0], 0.0f);
    // In the processing box but out of the render box (the reference point
    // is 5 in front of the camera): it enters physics.
    PutCameraAt(17, 2, 5);
    // The drone is now 17 away in x, between the 15 of the render box and the 18 of the processing
    // box.
    Frames(1);
    EXPECT_EQ(d->processing, 1);
    EXPECT_EQ(d->shown, 0);
    // Near again and already in physics, so it can be shown without a first frame.
    PutCameraAt(0, 2, 10);
    Frames(1);
    EXPECT_EQ(d->shown, 1);
}

// A drone near the camera that may not be shown (not processing, or ten
// shown already) is set up at its start node once, not again every frame.
TEST_F(DroneStatesTest, ADroneNearButNotShownIsSetUpOnce) {
    const struct {
        int drones;
        int first_frame;
    } cases[] = {{1, 0}, {11, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drones);
        std::vector<tTest_drone_node> nodes;
        for (int i = 0; i < c.drones; i++) {
            nodes.push_back({P((float)(i - c.drones / 2) * 1.5f, 0, 0), buggy_, {}});
        }
        PutCameraAt(0, 2, 5);
        MakeNetwork(nodes);
        LoadPerRaceDroneStuff();
        InitDrones();
        gAI_first_frame = c.first_frame;
        Frames(2);
        tDrone_spec* d = &gDrone_specs[0];
        // Finds a drone that was turned away, whichever one it is.
        for (int i = 0; i < c.drones; i++) {
            if (!gDrone_specs[i].shown) {
                d = &gDrone_specs[i];
            }
        }
        ASSERT_EQ(d->near, 1);
        ASSERT_EQ(d->shown, 0);
        ASSERT_EQ(d->processing, 0);
        // The time changes with every new state, so an unchanged one proves that no reset happened
        // in between.
        uint32_t set_up = d->state_change_time;
        Frames(10);
        EXPECT_EQ(d->state_change_time, set_up);
        EXPECT_EQ(d->state, eDrone_state_controlled);
        EXPECT_EQ(d->shown, 0);
        // Moved by a replay, it is set up again.
        ReplayDroneControlledMove(d->index, 0, 0, 0);
        Frames(1);
        EXPECT_NE(d->state_change_time, set_up);
        EXPECT_FLOAT_EQ(DronePosition(d->index).v[0], gDrone_nodes[d->start_node].position.v[0]);
        // Out of sight it enters physics, and is shown once near again.
        PutCameraAt(17, 2, 5);
        Frames(1);
        PutCameraAt(0, 2, 5);
        Frames(1);
        // Among eleven the drone was tried in the first frame, 13 frames or 520 ms before the
        // camera moved out, so it is still within its one-second wait.
        if (c.drones == 1) {
            EXPECT_EQ(d->shown, 1);
        }
    }
}

TEST_F(DroneStatesTest, AnOverlappedDroneEntersPhysicsNoSoonerThanASecondLater) {
    // The drone is 30 away, out of both boxes, so no attempt is made before the blocker is in
    // place.
    PutCameraAt(30, 2, 5);
    Load({}, buggy_);
    tDrone_spec* d = &gDrone_specs[0];
    // A box over the drone's start node, on the active list.
    br_actor* actor = BrActorAdd(gNon_track_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
    tCollision_object blocker{};
    blocker.actor = actor;
    blocker.mass = 1.0f;
    blocker.shapes = PRAXNewBoxShape(kMem_collision_shape);
    BrVector3Set(&blocker.shapes->box.min, -1, 0, -1);
    BrVector3Set(&blocker.shapes->box.max, 1, 1, 1);
    PRAXPrepareShape(blocker.shapes);
    PRAXCalcObjectBounds(&blocker);
    BrMatrix34Identity(&blocker.matrix);
    // TryPhysics looks only at bodies on the active list, so the blocker has to be there to be in
    // the way.
    ASSERT_EQ(PRAXAddActiveObject(&blocker), kPRAX_ok);
    PutCameraAt(17, 2, 5);
    Frames(1);
    EXPECT_EQ(d->processing, 0);
    // The way is clear at once, but the failed attempt still holds the drone back.
    PRAXRemoveActiveObject(&blocker);
    Frames(24);  // 960 ms after the try
    EXPECT_EQ(d->processing, 0);
    // Now exactly 1000 ms have passed, which is enough.
    Frames(1);
    EXPECT_EQ(d->processing, 1);
    // The shape belongs to the test, and the blocker is off the active list by now.
    PRAXFreeShape(blocker.shapes);
}

TEST_F(DroneStatesTest, ADroneThatFallsFarBelowTheTrackIsLost) {
    PutCameraAt(0, 2, 10);
    Load({}, buggy_);
    gAI_first_frame = 1;
    Frames(1);
    tDrone_spec* d = &gDrone_specs[0];
    // The heights -49 and -51 lie on either side of the limit, 50 below the track floor.
    d->root_actor->t.t.mat.m[3][1] = -49.0f;
    Frames(1);
    EXPECT_NE(d->state, eDrone_state_lost);
    d->root_actor->t.t.mat.m[3][1] = -51.0f;
    Frames(1);
    EXPECT_EQ(d->state, eDrone_state_lost);
    // A lost drone is passed over before any movement, so its height must not change either.
    Frames(5);
    EXPECT_EQ(d->state, eDrone_state_lost);
    EXPECT_FLOAT_EQ(DronePosition(0).v[1], -51.0f);
}

TEST_F(DroneStatesTest, ADroneWhosePathEndsStopsAtItsLastNode) {
    PutCameraAt(5, 2, 10);
    // The second node has no successor, so the path ends after 4 units; 200 frames are 8 seconds,
    // time enough to get there. The drone stays near and in physics, so it is not reset from its
    // rest.
    MakeNetwork({{P(0, 0, 0), buggy_, {1}}, {P(4, 0, 0), -1, {}}});
    LoadPerRaceDroneStuff();
    InitDrones();
    gAI_first_frame = 1;
    Frames(200);
    EXPECT_EQ(gDrone_specs[0].state, eDrone_state_stationary);
    EXPECT_NEAR(DronePosition(0).v[0], 4.0f, 1e-4f);
}

TEST_F(DroneStatesTest, AtMostTwelveDronesTakePartInPhysicsAndTenAreShown) {
    std::vector<tTest_drone_node> nodes;
    for (int i = 0; i < 200; i++) {
        // On a 20 x 10 grid, 1.5 apart, each on a short line of its own.
        float x = (float)(i % 20) * 1.5f - 14.0f, z = (float)(i / 20) * 1.5f - 7.0f;
        nodes.push_back({P(x, 0, z), buggy_, {}});
    }
    PutCameraAt(0, 2, 5);
    MakeNetwork(nodes);
    LoadPerRaceDroneStuff();
    InitDrones();
    gAI_first_frame = 1;
    int most_processing = 0, most_shown = 0;
    for (int frame = 0; frame < 30; frame++) {
        // Sweeps from -18 to 18 in steps of 6 and jumps back, so drones keep entering and leaving
        // both boxes. The 30 frames last 1200 ms, longer than the wait after a refused attempt.
        PutCameraAt((float)(frame % 7) * 6.0f - 18.0f, 2, 5);
        Frames(1);
        int processing = 0, shown = 0;
        for (int i = 0; i < gNum_drones; i++) {
            processing += gDrone_specs[i].processing;
            shown += gDrone_specs[i].root_actor->render_style == BR_RSTYLE_FACES;
        }
        ASSERT_LE(processing, 12);
        ASSERT_LE(shown, 10);
        // Counted afresh from the drones each frame, to catch a counter that drifts from the
        // flags.
        EXPECT_EQ(processing, gDrones_processing);
        EXPECT_EQ(shown, gDrones_shown);
        most_processing = std::max(most_processing, processing);
        most_shown = std::max(most_shown, shown);
    }
    // The caps must also be reached, or the checks above would pass with too few drones in range.
    EXPECT_EQ(most_processing, 12);
    EXPECT_EQ(most_shown, 10);
}

TEST_F(DroneStatesTest, ReplayMovesPlaceADroneWithinTheirPacking) {
    PutCameraAt(500, 2, 500);
    Load({}, buggy_);
    tDrone_spec* d = &gDrone_specs[0];
    // Along section 0 -> 1 (node 0, slot 0), 12.5 from its start.
    ReplayDroneControlledMove(0, 0, PackFloatInRange(3.0f, -500, 500), PackFloatInRange(12.5f, 0, 255));
    // The tolerance is one packing step: the range divided by 65535.
    EXPECT_NEAR(DronePosition(0).v[0], 12.5f, 255.0f / 65535.0f);
    EXPECT_NEAR(d->replay_speed, 3.0f, 1000.0f / 65535.0f);
    // Looking along +x: its -z axis is +x.
    EXPECT_NEAR(d->root_actor->t.t.mat.m[2][0], -1.0f, 1e-5f);
    br_matrix34 m;
    BrMatrix34RotateY(&m, 5000);
    m.m[3][0] = 123.4f;
    m.m[3][1] = -7.5f;
    // Close to the limit of 1000 for a packed position.
    m.m[3][2] = 999.0f;
    uint16_t packed[12];
    for (int row = 0; row < 3; row++) {
        for (int a = 0; a < 3; a++) {
            packed[row * 3 + a] = PackFloatInRange(m.m[row][a], -1, 1);
        }
    }
    for (int a = 0; a < 3; a++) {
        packed[9 + a] = PackFloatInRange(m.m[3][a], -1000, 1000);
    }
    // A negative speed marks a right turn.
    ReplayDronePhysicsMove(0, PackFloatInRange(-4.0f, -500, 500), PackFloatInRange(0.25f, 0, 1),
                           PackFloatInRange(7.0f, 0, 100), packed);
    for (int row = 0; row < 4; row++) {
        // One step of each range: rotation runs from -1 to 1, position from -1000 to 1000.
        float step = row < 3 ? 2.0f / 65535.0f : 2000.0f / 65535.0f;
        for (int a = 0; a < 3; a++) {
            EXPECT_NEAR(d->root_actor->t.t.mat.m[row][a], m.m[row][a], step) << row << a;
        }
    }
    EXPECT_NEAR(d->replay_progress, 0.25f, 1.0f / 65535.0f);
    EXPECT_NEAR(d->replay_radius, 7.0f, 100.0f / 65535.0f);
    ReplayDroneRendering(0, 1);
    EXPECT_EQ(d->root_actor->render_style, BR_RSTYLE_FACES);
    ReplayDroneRendering(0, 0);
    EXPECT_EQ(d->root_actor->render_style, BR_RSTYLE_NONE);
    // Indices outside the drones, and sections outside the network, are dropped.
    br_matrix34 before = d->root_actor->t.t.mat;
    // There is one drone, so index 1 is the first one outside.
    ReplayDroneRendering(1, 1);
    ReplayDroneRendering(-1, 1);
    ReplayDronePhysicsMove(7, 0, 0, 0, packed);
    ReplayDroneControlledMove(1, 0, 0, 0);
    // The network has four nodes, numbered from 0, so this is the first section number past its
    // end.
    ReplayDroneControlledMove(0, 4 * kDrone_sections_per_node, 0, 0);
    ReplayDroneControlledMove(0, -3, 0, 0);
    EXPECT_EQ(std::memcmp(&before, &d->root_actor->t.t.mat, sizeof(before)), 0);
    EXPECT_EQ(d->root_actor->render_style, BR_RSTYLE_NONE);
}

}  // namespace
