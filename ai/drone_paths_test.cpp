/*
 * Feeds drone path blocks as text through LoadInDronePaths and checks the nodes, sections and
 * drones that come of them, or the fatal message. Node and Block build the text and ReadBlock
 * wraps it in a small race file. Other tests save a network and read it back, look at how the save
 * picks its file name, and walk a network section by section. SetUp loads the drone types first,
 * because a node names its type.
 */
#include <gtest/gtest.h>

#include <string>

#include "ai/drones.h"
#include "ai/drones_test_support.h"
#include "platform/data_files.h"
#include "platform/pixelmap_loading.h"

namespace {

class DronePathsTest : public DroneTest {
  protected:
    void SetUp() override {
        DroneTest::SetUp();
        CopyDemoDrones();
        LoadPanGameDroneInfo();
        // Fault messages quote this name, which is why they say TESTRACE.TXT although the file
        // read is RACE.TXT.
        std::snprintf(gCurrent_load_name, sizeof(gCurrent_load_name), "TESTRACE");
    }
    // Reads a race file holding the block between other lines.
    void ReadBlock(const std::string& block, const char* after = "AFTER THE BLOCK\n") {
        WriteData("RACE.TXT", "@\nSOMETHING BEFORE\n" + block + after);
        tFile_handle file = WRfopen(DataPath("RACE.TXT").c_str(), "rt");
        ASSERT_NE(file, 0);
        LoadInDronePaths(file);
        // Holds for skipped blocks too: whatever the block gave, the race file's next reader must
        // find its own line.
        char line[kText_line_capacity];
        // The reader stops after the block's end line.
        EXPECT_STREQ(GetNextTextLine(file, line), "AFTER THE BLOCK");
        PackedFile_Close(file);
    }
    std::string ReadBlockFatal(const std::string& block, const char* after = "AFTER THE BLOCK\n") {
        return FatalMessage([&] { ReadBlock(block, after); });
    }
};

// A node line group: position, type, flags, sections.
std::string Node(const char* type, const std::vector<std::string>& sections, const char* position = "1, 2, 3",
                 int flags = 0) {
    std::string text = std::string(position) + "\n" + type + "\n" + std::to_string(flags) + "\n" +
                       std::to_string(sections.size()) + "\n";
    for (const auto& s : sections) {
        text += s + "\n";
    }
    return text;
}

std::string Block(int version, const std::vector<std::string>& nodes) {
    std::string text = "START OF DRONE PATHS\n" + std::to_string(version) + "\n" + std::to_string(nodes.size()) + "\n";
    for (const auto& n : nodes) {
        text += n;
    }
    return text + "END OF DRONE PATHS\n";
}

// The lower case name shows that case is folded. Node 0 to node 1 is (3, 0, 4): length 5,
// direction z 4 / 5 = 0.8. Node 1's second section leads to node 2 on the same spot, so its length
// is 0. Nodes 0 and 2 have types, so drone 1 starts on node 2.
TEST_F(DronePathsTest, ABlockPlacesADroneOnEachTypedNodeAndFillsTheSections) {
    ReadBlock(Block(2, {Node("buggy", {"1, 7, 9, 3"}, "0, 0, 0", 18),
                        Node("NONE", {"0, 0, 0, 0", "2, 0, 0, 6"}, "3, 0, 4"), Node("LOCO", {}, "3, 0, 4")}));
    ASSERT_EQ(gNum_drone_nodes, 3);
    ASSERT_EQ(gNum_drones, 2);
    const tDrone_node& first = gDrone_nodes[0];
    EXPECT_EQ(first.drone_type, TypeIndex("BUGGY"));
    EXPECT_EQ(first.flags, 18);
    ASSERT_EQ(first.section_count, 1);
    EXPECT_EQ(first.sections[0].link_node, 1);
    EXPECT_EQ(first.sections[0].second_value, 7);
    EXPECT_EQ(first.sections[0].fourth_byte, 9);
    EXPECT_EQ(first.sections[0].section_type, 3);
    EXPECT_FLOAT_EQ(first.sections[0].length, 5.0f);
    EXPECT_FLOAT_EQ(first.sections[0].direction.v[2], 0.8f);
    // This slot is past the count of 1; a 0 here would read as a link to node 0.
    EXPECT_EQ(first.sections[1].link_node, -1);
    // A section of no length points along x.
    EXPECT_FLOAT_EQ(gDrone_nodes[1].sections[1].direction.v[0], 1.0f);
    EXPECT_EQ(gDrone_specs[1].start_node, 2);
    EXPECT_EQ(gDrone_specs[1].index, 1);
    EXPECT_EQ(gDrone_specs[1].type, &gDrone_types[TypeIndex("LOCO")]);
    EXPECT_EQ(gDrone_specs[0].crush_slot, -1);
    // A next_node of -1 makes the first ChooseNextDroneSection draw from the current node.
    EXPECT_EQ(gDrone_specs[0].next_node, -1);
}

TEST_F(DronePathsTest, BlocksThatPlaceNoDrones) {
    const std::string one = Block(2, {Node("BUGGY", {})});
    const struct {
        const char* what;
        std::string block;
        int drones_on, net_mode;
    } cases[] = {
        {"version 0", Block(0, {Node("BUGGY", {})}), 1, 0},
        {"a negative version", Block(-1, {Node("BUGGY", {})}), 1, 0},
        {"drones switched off", one, 0, 0},
        {"a network game", one, 1, 2},
        {"no nodes", Block(2, {}), 1, 0},
    };
    for (const auto& c : cases) {
        SetDronesOn(c.drones_on);
        gNet_mode = c.net_mode;
        ReadBlock(c.block);
        EXPECT_EQ(gNum_drones, 0) << c.what;
        EXPECT_EQ(gNum_drone_nodes, 0) << c.what;
        DisposeDrones();
    }
    gNet_mode = 0;
}

TEST_F(DronePathsTest, TwoHundredDronesAreAcceptedAndTheNextIsFatal) {
    std::vector<std::string> nodes(200, Node("BUGGY", {}));
    ReadBlock(Block(2, nodes));
    EXPECT_EQ(gNum_drones, 200);
    DisposeDrones();
    nodes.push_back(Node("LOCO", {}));
    EXPECT_EQ(ReadBlockFatal(Block(2, nodes)), "Too many drones in race (limit 200)");
}

TEST_F(DronePathsTest, FaultsOfTheBlockAreFatalWithTheirMessages) {
    const struct {
        std::string block;
        std::string message;
        const char* after = "AFTER THE BLOCK\n";
    } cases[] = {
        {"SOMETHING ELSE\n", "Corrupt race text file - No drone path info"},
        {Block(3, {}), "Drones paths are not version 2"},
        {Block(2, {Node("NONE", {}), Node("TRAM", {})}), "ERROR - 'TRAM' no such drone type in drone node 1"},
        {Block(2, {Node("NONE", {"0, 0, 0, 0", "0, 0, 0, 0", "0, 0, 0, 0", "0, 0, 0, 0", "0, 0, 0, 0", "0, 0, 0, 0",
                                 "0, 0, 0, 0", "0, 0, 0, 0", "0, 0, 0, 0"})}),
         "ERROR - drone node 0 has too many sections"},
        {"START OF DRONE PATHS\n2\n1\n1, 2, 3\n", "Corrupt race text file - drone type corrupt in drone node 0", ""},
        // What the block's own reader trusted: the race file, its line and the node.
        {Block(2, {Node("NONE", {}), Node("NONE", {"2, 0, 0, 0"})}),
         "TESTRACE.TXT line 14: drone node 1: links to node 2"},
        {Block(2, {Node("NONE", {"-2, 0, 0, 0"})}), "TESTRACE.TXT line 10: drone node 0: links to node -2"},
        {Block(2, {Node("NONE", {}), Node("NONE", {}, "0, 0, 0", 0)})
             .replace(Block(2, {Node("NONE", {}), Node("NONE", {}, "0, 0, 0", 0)}).rfind("\n0\n"), 3, "\n-2\n"),
         "TESTRACE.TXT line 13: drone node 1: section count -2"},
        {"START OF DRONE PATHS\n2\n-3\nEND OF DRONE PATHS\n", "TESTRACE.TXT line 5: drone node -1: node count -3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadBlockFatal(c.block, c.after), c.message) << c.block;
        DisposeDrones();
    }
}

TEST_F(DronePathsTest, AWeirdSectionTypeIsKept) {
    ReadBlock(Block(2, {Node("NONE", {"0, 0, 0, 9"})}));
    EXPECT_EQ(gDrone_nodes[0].sections[0].section_type, 9);
}

TEST_F(DronePathsTest, AWrittenNetworkReadsBackTheSame) {
    // 65535 and 255 are the largest values of the 16-bit and 8-bit fields, and the positions have
    // at most three decimals, so writing loses nothing.
    ReadBlock(Block(2, {Node("BUGGY", {"1, 65535, 255, 7", "2, 12, 34, 1"}, "1.5, -2.25, 3.125", 31),
                        Node("NONE", {"0, 1, 2, 3"}, "-10, 0, 4", 2), Node("BIPLANE", {}, "0, 5, 0", 16)}));
    // Copied by value, because DisposeDrones and the second read replace the array.
    std::vector<tDrone_node> before(gDrone_nodes, gDrone_nodes + gNum_drone_nodes);
    WriteDronePaths();
    std::string written;
    for (char c : ReadWholeFile(DataPath("DPATH000.TXT"))) {
        if (c != '\r') {
            written += c;
        }
    }
    EXPECT_EQ(written.rfind("START OF DRONE PATHS\n\n2     // version\n3     // n_nodes\n\t\n// 0:\n", 0), 0u);
    EXPECT_NE(written.find("\t1.500, -2.250, 3.125\n\tBUGGY\n\t31\n\t2\n\t\t1, 65535, 255, 7\n\t\t2, 12, 34, 1\n"),
              std::string::npos);
    EXPECT_NE(written.find("\tNONE\n"), std::string::npos);
    EXPECT_EQ(written.substr(written.size() - 20), "\nEND OF DRONE PATHS\n");
    DisposeDrones();
    // The file's comments and blank lines go through the reader as well, which has to pass over
    // them.
    ReadBlock(written);
    ASSERT_EQ(gNum_drone_nodes, 3);
    EXPECT_EQ(gNum_drones, 2);
    for (int i = 0; i < 3; i++) {
        const tDrone_node& a = before[i];
        const tDrone_node& b = gDrone_nodes[i];
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(a.drone_type, b.drone_type);
        ASSERT_EQ(a.section_count, b.section_count);
        for (int k = 0; k < 3; k++) {
            EXPECT_FLOAT_EQ(a.position.v[k], b.position.v[k]);
        }
        for (int s = 0; s < a.section_count; s++) {
            EXPECT_EQ(a.sections[s].link_node, b.sections[s].link_node);
            EXPECT_EQ(a.sections[s].second_value, b.sections[s].second_value);
            EXPECT_EQ(a.sections[s].fourth_byte, b.sections[s].fourth_byte);
            EXPECT_EQ(a.sections[s].section_type, b.sections[s].section_type);
        }
    }
}

// With DPATH000.TXT taken the first save makes DPATH001.TXT. By the second save that name is taken
// too, but the chosen name is kept, so the file is replaced and no DPATH002.TXT is chosen.
TEST_F(DronePathsTest, TheFirstSaveTakesTheFirstFreeNameAndKeepsIt) {
    ReadBlock(Block(2, {Node("NONE", {})}));
    // An earlier game's file (the writer's own, without the marker line).
    WriteData("DPATH000.TXT", "START OF DRONE PATHS\n");
    WriteDronePaths();
    EXPECT_NE(std::string(gDrone_path_file).find("DPATH001.TXT"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(DataPath("DPATH000.TXT")), "START OF DRONE PATHS\n");
    WriteDronePaths();
    EXPECT_NE(std::string(gDrone_path_file).find("DPATH001.TXT"), std::string::npos);
}

TEST_F(DronePathsTest, WithEveryNameTakenTheSaveIsFatal) {
    ReadBlock(Block(2, {Node("NONE", {})}));
    // Empty files are enough, because the search asks only whether a name exists.
    for (int n = 0; n < 1000; n++) {
        char name[32];
        std::snprintf(name, sizeof(name), "DPATH%03d.TXT", n);
        WriteData(name, "");
    }
    EXPECT_EQ(FatalMessage([] { WriteDronePaths(); }), "Unable to open drone path output file");
}

// In a run the first call enters 0 -> 1 and draws 2 or 3 ahead, the second enters the drawn
// section with nothing after it, and the third stands at the dead end and returns 0.
TEST_F(DronePathsTest, ChoosingSectionsWalksTheNetworkAndStopsWhereItEnds) {
    // 0 -> 1 -> {2, 3}; 2 and 3 lead nowhere.
    MakeNetwork({{P(0, 0, 0), 0, {1}},
                 {P(0, 0, -5), -1, {2, 3}},
                 {P(5, 0, -5), -1, {}},
                 {P(-5, 0, -5), -1, {}},
                 {P(9, 0, 9), 0, {}}});
    tDrone_spec* drone = &gDrone_specs[0];
    int seen[4] = {};
    for (int run = 0; run < 40; run++) {
        InitDroneSpec(drone, 0);
        ASSERT_EQ(ChooseNextDroneSection(drone), 1);
        EXPECT_EQ(drone->current_node, 0);
        EXPECT_EQ(drone->next_node, 1);
        ASSERT_NE(drone->next_section, nullptr);
        seen[drone->node_after]++;
        ASSERT_EQ(ChooseNextDroneSection(drone), 1);
        EXPECT_EQ(drone->current_node, 1);
        EXPECT_EQ(drone->next_section, nullptr);
        EXPECT_EQ(drone->node_after, -1);
        EXPECT_EQ(ChooseNextDroneSection(drone), 0);
    }
    // 40 even draws give about 20 for each node; more than 5 leaves room for chance and still
    // fails if one is never drawn.
    EXPECT_GT(seen[2], 5);
    EXPECT_GT(seen[3], 5);
    tDrone_spec* alone = &gDrone_specs[1];
    // This drone stands on node 4, which has no sections, so the first call ends its path and
    // clears its node.
    EXPECT_EQ(ChooseNextDroneSection(alone), 0);
    EXPECT_EQ(alone->current_node, -1);
    EXPECT_EQ(alone->current_section, nullptr);
}

}  // namespace
