/*
 * Loads the demo track with its drones and pedestrians from a scratch copy of the data, then
 * checks its drone network both as data and in motion. The first two tests walk the node graph
 * from the drones' start nodes and compare heights, links and section types with what the track
 * should offer. The last one steps physics and drone processing together, knocks the car over with
 * a thrown block and waits for it to come back at its start. The tests work on the game's globals,
 * so the fixture's set-up order matters and its tear-down has to put back what it changed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <vector>

#include "ai/drones.h"
#include "ai/drones_test_support.h"
#include "ai/ped_test_support.h"
#include "cars/car_dynamics.h"
#include "game/frame_render.h"
#include "game/picking.h"
#include "race/race_info.h"
#include "world/animated_sky.h"
#include "world/funks.h"
#include "world/grooves.h"
#include "world/track.h"

namespace {

namespace fs = std::filesystem;

// Holds a loaded track for the length of one test. The race info is the fixture's own object,
// apart from the global gRace_info, and just the material modifiers are carried across between
// them.
class DroneDemoTrackTest : public DroneTest {
  protected:
    void SetUp() override {
        DroneTest::SetUp();
        // The demo files go over whatever the base fixture put in the data folder, so this has to
        // follow its SetUp and come before anything is loaded.
        fs::copy(DemoDataPath(), DataPath(""), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        CreateStorageSpace(0, &gTrack_storage_space, 500, 50, 500, 500, 50);
        gTrack_spec = tTrack_spec{};
        info_ = new tRace_info{};
        CreatePickCamera();
        LoadPanGameDroneInfo();
        pedestrians_.Start();
        // Storage space, pick camera, drone info and pedestrians are all set up before the track
        // loads.
        LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info_);
        // The race's surfaces: their friction.
        std::memcpy(saved_modifiers_, gRace_info.material_modifiers, sizeof(saved_modifiers_));
        // Physics reads friction from the global race info, while the track filled info_. The old
        // values were saved just above so that TearDown can restore them for later tests.
        std::memcpy(gRace_info.material_modifiers, info_->material_modifiers, sizeof(saved_modifiers_));
    }
    void TearDown() override {
        // Restored first, while the saved copy still holds the values from before this test.
        std::memcpy(gRace_info.material_modifiers, saved_modifiers_, sizeof(saved_modifiers_));
        DisposeTrack(&gTrack_spec);
        pedestrians_.End();
        DisposeOpponentPaths();
        BrActorFree(gPick_camera);
        gPick_camera = nullptr;
        delete info_;
        EmptyStorageSpace(&gTrack_storage_space);
        FreeStorageSpaceArrays(&gTrack_storage_space);
        DroneTest::TearDown();
    }
    // The nodes a drone can reach from its start node.
    std::set<int> Reachable(int start) {
        // Walks the graph with an explicit stack. A node is expanded the first time it is taken
        // off, so loops in the route end and a node pushed twice does no harm. The start node is
        // part of the result.
        std::set<int> seen;
        std::vector<int> todo = {start};
        while (!todo.empty()) {
            int n = todo.back();
            todo.pop_back();
            if (!seen.insert(n).second) {
                continue;
            }
            for (int s = 0; s < gDrone_nodes[n].section_count; s++) {
                todo.push_back(gDrone_nodes[n].sections[s].link_node);
            }
        }
        return seen;
    }
    tRace_info* info_ = nullptr;
    DemoPedestriansForTest pedestrians_;
    tMaterial_modifiers saved_modifiers_[kMaterial_modifier_count];
};

TEST_F(DroneDemoTrackTest, TheCarAndTrainRunOnTheGroundAndThePlaneFliesAboveIt) {
    // Three drones here and three different kinds in the final comparison together mean one drone
    // of each kind.
    ASSERT_EQ(gNum_drones, 3);
    std::set<int> kinds;
    for (int i = 0; i < gNum_drones; i++) {
        const tDrone_spec* drone = &gDrone_specs[i];
        kinds.insert(drone->type->kind);
        for (int n : Reachable(drone->start_node)) {
            br_vector3 probe = gDrone_nodes[n].position;
            // The probe starts half a unit above the node, so that a node lying exactly on the
            // surface still has the ground beneath its probe.
            probe.v[1] += 0.5f;
            float ground = FindGroundHeight(&probe);
            float y = gDrone_nodes[n].position.v[1];
            if (drone->type->kind == eDrone_plane) {
                // The plane must clear the ground by more than 2 units at each node it can reach,
                // its start included.
                EXPECT_GT(y, ground + 2.0f) << "node " << n;
            } else {
                // Road and rail nodes may differ from the ground by 0.05 at most, as drones are
                // placed straight on the line between nodes.
                EXPECT_NEAR(y, ground, 0.05f) << drone->type->name << " node " << n;
            }
        }
    }
    EXPECT_EQ(kinds, (std::set<int>{eDrone_car, eDrone_train, eDrone_plane}));
}

TEST_F(DroneDemoTrackTest, TheCarsRouteIsOneWayWithAJunctionToASidingAndThePlaneUsesEverySectionType) {
    const tDrone_spec* car = nullptr;
    const tDrone_spec* plane = nullptr;
    for (int i = 0; i < gNum_drones; i++) {
        if (gDrone_specs[i].type->kind == eDrone_car) car = &gDrone_specs[i];
        if (gDrone_specs[i].type->kind == eDrone_plane) plane = &gDrone_specs[i];
    }
    ASSERT_NE(car, nullptr);
    ASSERT_NE(plane, nullptr);
    int junctions = 0, dead_ends = 0;
    for (int n : Reachable(car->start_node)) {
        const tDrone_node& node = gDrone_nodes[n];
        // A comparison adds 0 or 1, so these count nodes with several exits and nodes with none.
        // The dead end is where the siding stops.
        junctions += node.section_count > 1;
        dead_ends += node.section_count == 0;
        for (int s = 0; s < node.section_count; s++) {
            const tDrone_node& far = gDrone_nodes[node.sections[s].link_node];
            for (int b = 0; b < far.section_count; b++) {
                // A section from n to far is one-way if no section of far leads back to n. A
                // section that links a node to itself would fail here too.
                EXPECT_NE(far.sections[b].link_node, n) << "two-way section at node " << n;
            }
        }
    }
    EXPECT_EQ(junctions, 1);
    EXPECT_EQ(dead_ends, 1);
    // The car starts away from the grid (its front slot at z = -4 on x = 0.5).
    EXPECT_GT(std::fabs(gDrone_nodes[car->start_node].position.v[0] - 0.5f), 15.0f);
    std::set<int> types;
    for (int n : Reachable(plane->start_node)) {
        for (int s = 0; s < gDrone_nodes[n].section_count; s++) {
            types.insert(gDrone_nodes[n].sections[s].section_type);
        }
    }
    // An exact match: a missing type fails, and so does a type outside 0 to 7.
    EXPECT_EQ(types, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(DroneDemoTrackTest, ABodyThatHitsTheBuggyKnocksItAboutUntilItRestsAndItStartsAgainOutOfSight) {
    LoadPerRaceDroneStuff();
    tDrone_spec* buggy = nullptr;
    for (int i = 0; i < gNum_drones; i++) {
        if (gDrone_specs[i].type->kind == eDrone_car) buggy = &gDrone_specs[i];
    }
    ASSERT_NE(buggy, nullptr);
    const br_vector3 start = gDrone_nodes[buggy->start_node].position;
    // The camera stands close to the start node, so that the drone is near enough to be processed.
    // The assertions after the first ten frames confirm that it is.
    PutCameraAt(start.v[0] + 3.0f, 1.0f, start.v[2] + 5.0f);
    InitDrones();
    gAI_first_frame = 1;
    uint32_t now = 0;
    // One frame of 40 ms: physics steps first, so ProcessDrones sees the result of any collision
    // in the same frame. The first-frame flag is cleared after the first call and stays clear.
    auto frame = [&] {
        PRAXStep(&gCar_step_callbacks, now, 40);
        now += 40;
        gAI_time += 40;
        ProcessDrones();
        gAI_first_frame = 0;
    };
    for (int i = 0; i < 10; i++) {
        frame();
    }
    ASSERT_EQ(buggy->state, eDrone_state_controlled);
    ASSERT_EQ(buggy->processing, 1);
    // A heavy block thrown at its side.
    br_actor* actor = BrActorAdd(gNon_track_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
    actor->t.type = BR_TRANSFORM_MATRIX34;
    tCollision_object block{};
    block.actor = actor;
    // The block is a cube 0.3 units wide, set 1.5 units to the -x side of the buggy. At 25 units a
    // second it covers 1 unit a frame and arrives within about two frames.
    block.mass = 3.0f;
    BrVector3Set(&block.inertia, 0.05f, 0.05f, 0.05f);
    block.shapes = PRAXNewBoxShape(kMem_collision_shape);
    BrVector3Set(&block.shapes->box.min, -0.15f, -0.15f, -0.15f);
    BrVector3Set(&block.shapes->box.max, 0.15f, 0.15f, 0.15f);
    PRAXPrepareShape(block.shapes);
    PRAXCalcObjectBounds(&block);
    block.surface_level = kNo_surface_level;
    br_vector3 at = DronePosition(buggy->index);
    BrMatrix34Translate(&actor->t.t.mat, at.v[0] - 1.5f, at.v[1] + 0.25f, at.v[2] + 0.3f);
    block.matrix = actor->t.t.mat;
    br_vector3 throw_velocity = {{25.0f, 0.0f, 0.0f}};
    ASSERT_EQ(PRAXAddMovingObject(&block, &actor->t.t.mat, &throw_velocity, nullptr), kPRAX_ok);
    bool knocked = false;
    // At most 400 frames, or 16 simulated seconds, for the buggy to come to rest. The physics
    // state is passed through on the way, so it is latched in knocked instead of being tested
    // after the loop.
    for (int i = 0; i < 400 && buggy->state != eDrone_state_stationary; i++) {
        frame();
        knocked = knocked || buggy->state == eDrone_state_physics;
    }
    EXPECT_TRUE(knocked);
    ASSERT_EQ(buggy->state, eDrone_state_stationary);
    br_vector3 rest = DronePosition(buggy->index);
    EXPECT_GT(std::fabs(rest.v[0] - at.v[0]), 0.1f);
    // A drone that had dropped through the ground would lie far below this height.
    EXPECT_GT(rest.v[1], -1.0f);
    // The block is a local variable, so physics must let go of it before the test returns, and
    // before its shape is freed below.
    PRAXRemoveActiveObject(&block);
    // With the camera far off, the resting drone is out of sight and may start again. Two frames
    // are allowed for that.
    PutCameraAt(-300.0f, 1.0f, -300.0f);
    frame();
    frame();
    EXPECT_EQ(buggy->state, eDrone_state_controlled);
    EXPECT_FLOAT_EQ(DronePosition(buggy->index).v[0], start.v[0]);
    PRAXFreeShape(block.shapes);
}

}  // namespace
