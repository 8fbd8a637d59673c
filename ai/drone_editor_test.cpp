/*
 * Runs the path editor's commands on small hand-made networks and compares the head-up message
 * each gives, then the nodes, links and drones it leaves. The fixture's own car serves as the
 * cursor: a test moves it with CarAt and the command works on what lies near it. The commands
 * share the editor's globals and refuse to work until the paths are shown, so the order of the
 * steps within a test matters.
 */
#include "ai/drone_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ai/drones.h"
#include "ai/drones_test_support.h"
#include "cars/car.h"
#include "race/race_events_test_support.h"

namespace {

// Points gSelf_car_spec at a car of its own, whose actor CarAt moves. car_ dies with the fixture,
// so the saved pointer has to go back in TearDown.
class DroneEditorTest : public DroneTest {
  protected:
    void SetUp() override {
        DroneTest::SetUp();
        CopyDemoDrones();
        LoadPanGameDroneInfo();
        car_actor_ = BrActorAdd(gNon_track_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
        // The type has to say matrix, because CarAt writes the matrix member of the transform's
        // union.
        car_actor_->t.type = BR_TRANSFORM_MATRIX34;
        car_.car_master_actor = car_actor_;
        saved_self_ = gSelf_car_spec;
        gSelf_car_spec = &car_;
    }
    void TearDown() override {
        gSelf_car_spec = saved_self_;
        DroneTest::TearDown();
    }
    // Sets the whole matrix to a plain translation, so calls don't add up: CarAt(5, 0, 0) after
    // CarAt(3, 0, 0) leaves the car at 5, not 8.
    void CarAt(float x, float y, float z) { BrMatrix34Translate(&car_actor_->t.t.mat, x, y, z); }
    // The answer a command gives ("" for none).
    std::string Answer(const std::function<void()>& command) {
        events_.Clear();
        command();
        std::vector<std::string> said = events_.Headups(4);
        return said.empty() ? "" : said.back();
    }
    std::vector<int> Links(int node) {
        std::vector<int> links;
        for (int s = 0; s < gDrone_nodes[node].section_count; s++) {
            links.push_back(gDrone_nodes[node].sections[s].link_node);
        }
        return links;
    }
    // Nodes 0 -> 1 -> 2 -> 3 along x, 5 apart, a buggy on node 0.
    void Chain() {
        MakeNetwork({{P(0, 0, 0), TypeIndex("BUGGY"), {1}},
                     {P(5, 0, 0), -1, {2}},
                     {P(10, 0, 0), -1, {3}},
                     {P(15, 0, 0), -1, {}}});
        LoadPerRaceDroneStuff();
        InitDrones();
    }
    RecordedRaceEvents events_;
    tCar_spec car_{};
    br_actor* car_actor_ = nullptr;
    tCar_spec* saved_self_ = nullptr;
};

TEST_F(DroneEditorTest, EveryCommandRefusesWhileThePathsAreHidden) {
    Chain();
    const std::vector<std::pair<const char*, void (*)()>> commands = {
        {"select", SelectNearestDrone}, {"new node", NewDroneNode},      {"start elastic", StartDroneElastic},
        {"drop", DropDroneNode},        {"link", LinkDroneToNode},       {"cancel", CancelDroneElastic},
        {"move", MoveDroneNode},        {"delete", DeleteDroneNode},     {"number", ShowDroneNodeNumber},
        {"flags", ShowDroneNodeFlags},  {"small", ToggleDroneNodeSmall}, {"check", CheckDronePath},
        {"place", PlaceDroneOnNode},    {"next type", NextDroneType},    {"previous type", PreviousDroneType},
        {"save", SaveDronePaths}};
    for (const auto& c : commands) {
        EXPECT_EQ(Answer(c.second), "You must show Drone Paths first") << c.first;
    }
    EXPECT_EQ(Answer(HideDronePaths), "Drone Paths Already Hidden");
    EXPECT_EQ(gNum_drone_nodes, 4);
}

TEST_F(DroneEditorTest, CommandsAndTheirAnswers) {
    Chain();
    CarAt(0.5f, 0, 0);
    // The car is 0.5 from the drone on node 0, near enough for showing the paths to select it as
    // well.
    EXPECT_EQ(Answer(ShowDronePaths), "Selected drone #0");
    EXPECT_EQ(gDrone_paths_shown, 1);
    EXPECT_EQ(Answer(ShowDronePaths), "Already Showing Drone Paths");
    // The drones stand at their start nodes, out of the physics.
    EXPECT_EQ(gDrone_specs[0].state, eDrone_state_reset);
    EXPECT_EQ(gDrone_specs[0].processing, 0);
    // A row moves the car to x, then runs its command. With nodes at 0, 5, 10 and 15, x = 5.5 is
    // 0.5 from node 1 and too close for a new one, 10.4 finds node 2, and 30 is 15 past the last
    // node and finds none.
    const struct {
        const char* what;
        float x;
        void (*command)();
        const char* answer;
    } steps[] = {
        {"a node too close to node 1", 5.5f, NewDroneNode, "Too close. Move a bit."},
        {"no node near", 30.0f, ShowDroneNodeNumber, "Get nearer to a drone node"},
        {"node number", 10.4f, ShowDroneNodeNumber, "Drone node 2"},
        {"flags", 10.4f, ShowDroneNodeFlags, "Drone node #2, ALL sizes, ANY vehicle, -, -"},
        {"small", 10.4f, ToggleDroneNodeSmall, "Drone node #2, SMALL vehicles, ANY vehicle, -, -"},
        {"occupied", 0.2f, PlaceDroneOnNode, "Node #0 already occupied. Try selecting it."},
        {"drop without elastic", 20.0f, DropDroneNode, "You must be elasticating to do that"},
        {"cancel without elastic", 20.0f, CancelDroneElastic, "You must be elasticating to do that"},
        {"new node", 20.0f, NewDroneNode, "Shat out drone path node #4"},
        {"new node while elasticating", 25.0f, NewDroneNode, "Stop elasticating first"},
        {"delete while elasticating", 25.0f, DeleteDroneNode, "Stop elasticating first"},
        {"a node on the elastic", 25.0f, StartDroneElastic, "Shat out drone path node #5"},
        {"too long", 400.0f, DropDroneNode, "New section too long"},
        {"drop", 30.0f, DropDroneNode, "Shat out drone path node #6"},
        {"move", 15.3f, MoveDroneNode, "BOINK!"},
        {"no drone near", 30.0f, SelectNearestDrone, "No drones close enough"},
        {"type without a drone", 30.0f, NextDroneType, "Select a drone first"},
    };
    // The rows build on each other. New node #4 at 20 starts an elastic, so the next two rows are
    // refused; the row at 25 makes node #5 on it and goes on from there; 400 is 375 away and
    // refused, which leaves the elastic up for the drop at 30. Drone 0, selected at the start, is
    // no longer selected by the last row.
    for (const auto& step : steps) {
        CarAt(step.x, 0, 0);
        EXPECT_EQ(Answer(step.command), step.answer) << step.what;
    }
    EXPECT_EQ(gNum_drone_nodes, 7);
    EXPECT_EQ(Links(4), std::vector<int>{5});
    EXPECT_EQ(Links(5), std::vector<int>{6});
    EXPECT_EQ(gDrone_nodes[2].flags, kDrone_node_small);
    EXPECT_FLOAT_EQ(gDrone_nodes[3].position.v[0], 15.3f);
    EXPECT_EQ(gDrone_elastic_active, 0);
    // Link: from node 6 (its elastic) back to node 0.
    CarAt(30.0f, 0, 0);
    // The car is on node 6, so the elastic starts from that node, as the link 6 -> 0 below shows.
    StartDroneElastic();
    EXPECT_EQ(gDrone_elastic_active, 1);
    CarAt(0.3f, 0, 0);
    EXPECT_EQ(Answer(LinkDroneToNode), "");
    EXPECT_EQ(Links(6), std::vector<int>{0});
    EXPECT_EQ(gDrone_elastic_active, 0);
    EXPECT_EQ(Answer(HideDronePaths), "Hiding Drone Paths");
    EXPECT_EQ(gDrone_paths_shown, 0);
}

TEST_F(DroneEditorTest, ADroneIsPlacedGivenAnotherTypeAndTheLimitsHold) {
    Chain();
    CarAt(10.2f, 0, 0);
    ShowDronePaths();
    EXPECT_EQ(gDrone_selected_drone, -1);
    EXPECT_EQ(Answer(PlaceDroneOnNode), "");
    ASSERT_EQ(gNum_drones, 2);
    EXPECT_EQ(gDrone_specs[1].start_node, 2);
    EXPECT_EQ(gDrone_specs[1].type, &gDrone_types[0]);
    EXPECT_EQ(gDrone_selected_drone, 1);
    EXPECT_NE(gDrone_specs[1].root_actor, nullptr);
    NextDroneType();
    EXPECT_EQ(gDrone_specs[1].type, &gDrone_types[1]);
    EXPECT_EQ(gDrone_nodes[2].drone_type, 1);
    // From type 1 two steps back go to 0 and then round to the last type.
    PreviousDroneType();
    PreviousDroneType();
    EXPECT_EQ(gDrone_specs[1].type, &gDrone_types[gNum_drone_types - 1]);
    // The file written after the change holds the node's new type.
    std::string written = ReadWholeFile(DataPath("DPATH000.TXT"));
    EXPECT_NE(written.find(std::string("\t") + gDrone_types[gNum_drone_types - 1].name), std::string::npos);
    // 200 drones: no more.
    while (gNum_drones < kMax_drones) {
        // Filled by hand, all on node 0, because the editor refuses a second drone on a node. The
        // index has to match the place in the array.
        gDrone_specs[gNum_drones].index = gNum_drones;
        InitDroneSpec(&gDrone_specs[gNum_drones], 0);
        gNum_drones++;
    }
    gDrone_nodes[3].drone_type = -1;
    CarAt(15.0f, 0, 0);
    EXPECT_EQ(Answer(PlaceDroneOnNode), "Diz drone limit reached");
    gNum_drones = 2;
    // 200 nodes: no more.
    int nodes = gNum_drone_nodes;
    // Only the count is raised and no nodes are filled in, so it goes back right after the
    // refusal.
    gNum_drone_nodes = kMax_drone_nodes;
    CarAt(900.0f, 0, 0);
    EXPECT_EQ(Answer(NewDroneNode), "Out of spare nodes. Sorry.");
    gNum_drone_nodes = nodes;
}

TEST_F(DroneEditorTest, DeletingANodeRenumbersTheRestAndTakesItsOrphansAndDrones) {
    // 0 -> 1 -> 2, 3 -> 1, and 4 on its own linked from nowhere but 2 -> 4.
    MakeNetwork({{P(0, 0, 0), -1, {1}},
                 {P(5, 0, 0), -1, {2}},
                 {P(10, 0, 0), TypeIndex("LOCO"), {4}},
                 {P(5, 0, 5), TypeIndex("BUGGY"), {1}},
                 {P(15, 0, 0), -1, {}}});
    LoadPerRaceDroneStuff();
    InitDrones();
    CarAt(10.0f, 0, 0.5f);
    ShowDronePaths();
    EXPECT_EQ(Answer(DeleteDroneNode), "DELETED node #2. All nodes have been re-numbered.");
    // Node 4 lost its only link and had no sections: gone too.
    ASSERT_EQ(gNum_drone_nodes, 3);
    // Old node 3 is now node 2 and its link to 1 still fits. Node 1 lost its link to 2 but stays,
    // because node 0 still leads to it.
    EXPECT_EQ(Links(0), std::vector<int>{1});
    EXPECT_EQ(Links(1), std::vector<int>{});
    EXPECT_EQ(Links(2), std::vector<int>{1});
    ASSERT_EQ(gNum_drones, 1);
    // The LOCO went with node 2, so the BUGGY moves from drone 1 to drone 0 and its start node
    // from 3 to 2.
    EXPECT_EQ(gDrone_specs[0].start_node, 2);
    EXPECT_EQ(gDrone_specs[0].index, 0);
    // The drone moved down the array, so the pointer to its own record has to follow it.
    EXPECT_EQ(gDrone_specs[0].body.owner, &gDrone_specs[0]);
    EXPECT_FLOAT_EQ(gDrone_nodes[2].position.v[2], 5.0f);
}

TEST_F(DroneEditorTest, CheckingAPathTwiceMakesItTwoWayThenOneWayAgain) {
    Chain();
    CarAt(0.0f, 0, 0.3f);
    ShowDronePaths();
    std::vector<std::vector<int>> before;
    for (int i = 0; i < 4; i++) {
        before.push_back(Links(i));
    }
    EXPECT_EQ(Answer(CheckDronePath), "OK, valid path");
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(gDrone_nodes[i].flags & kDrone_node_two_way, kDrone_node_two_way) << i;
        EXPECT_EQ(gDrone_nodes[i].section_count, 2) << i;
        // Slot 1 is the way back. For node 0 that gives -1, a counted slot without a section,
        // which ReadNode accepts on loading.
        EXPECT_EQ(gDrone_nodes[i].sections[1].link_node, i - 1) << i;
    }
    EXPECT_EQ(Answer(CheckDronePath), "OK, valid path");
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(Links(i), before[i]) << i;
        EXPECT_EQ(gDrone_nodes[i].flags & kDrone_node_two_way, 0) << i;
    }
    // A junction is no path.
    gDrone_nodes[1].sections[1].link_node = 3;
    gDrone_nodes[1].section_count = 2;
    EXPECT_EQ(Answer(CheckDronePath), "NOT a valid path");
}

TEST_F(DroneEditorTest, AStartedElasticRefusesAFullNode) {
    // Eight links fill a node's slots; that they all lead to node 1 makes no difference.
    std::vector<int> eight = {1, 1, 1, 1, 1, 1, 1, 1};
    MakeNetwork({{P(0, 0, 0), -1, eight}, {P(5, 0, 0), -1, {}}});
    CarAt(0.1f, 0, 0);
    ShowDronePaths();
    EXPECT_EQ(Answer(StartDroneElastic), "No more free links on this node");
    EXPECT_EQ(gDrone_elastic_active, 0);
}

TEST_F(DroneEditorTest, TheSavedFileHoldsTheNetworkInItsFormats) {
    Chain();
    CarAt(0.0f, 0, 0.3f);
    ShowDronePaths();
    SaveDronePaths();
    std::string written;
    for (char c : ReadWholeFile(DataPath("DPATH000.TXT"))) {
        if (c != '\r') written += c;
    }
    // "%-3d" pads the 2 to three columns and the format adds three spaces, hence five before "//
    // version". Node 3 has a section count of 0 and so no section line.
    EXPECT_EQ(written,
              "START OF DRONE PATHS\n\n2     // version\n4     // n_nodes\n"
              "\t\n// 0:\n\t0.000, 0.000, 0.000\n\tBUGGY\n\t0\n\t1\n\t\t1, 0, 0, 0\n"
              "\t\n// 1:\n\t5.000, 0.000, 0.000\n\tNONE\n\t0\n\t1\n\t\t2, 0, 0, 0\n"
              "\t\n// 2:\n\t10.000, 0.000, 0.000\n\tNONE\n\t0\n\t1\n\t\t3, 0, 0, 0\n"
              "\t\n// 3:\n\t15.000, 0.000, 0.000\n\tNONE\n\t0\n\t0\n"
              "\nEND OF DRONE PATHS\n");
}

}  // namespace
