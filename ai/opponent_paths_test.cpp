// The path network's loader over small race-file sections, its bad input,
// and the nearest-section search against a brute force.
#include "ai/opponent_paths.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "ai/ai.h"
#include "cars/car.h"
#include "game/game_test_support.h"
#include "network/network.h"
#include "platform/platform_test_support.h"
#include "platform/random.h"

namespace {

// Feeds the loader race files written as text and checks the globals it leaves, then checks the
// nearest-section search over such graphs and over a trail. Load returns the line after the
// loader's last, so "AFTER" shows that reading stopped right behind the end line. The graph is
// shared global state: each load replaces it and TearDown frees it. BruteNearest works the search
// out a second time from the same globals, as the reference for the random graphs.
class OpponentPathsTest : public GameDataTest {
  protected:
    void SetUp() override {
        GameDataTest::SetUp();
        gStartup_archive_open = 0;
    }
    void TearDown() override {
        DisposeOpponentPaths();
        // The network test leaves the mode at host, which would make later loads drop their cop
        // points.
        gNet_mode = 0;
        GameDataTest::TearDown();
    }
    // Loads text as a race file from its start; the line read after the
    // loader returns (the reader stays in step), "" at the end.
    std::string Load(const std::string& text) {
        // The line put in front makes the text's own first line number 2 of the file; the line
        // numbers expected in the fatal messages count it.
        std::string path = folder_.Write("RACES/RACE.TXT", "@ RACE.TXT\n" + text);
        tFile_handle file = WRfopen(path.c_str(), "rt");
        EXPECT_NE(file, tFile_handle{});
        LoadInOppoPaths(file);
        char line[kText_line_capacity];
        std::string next = GetNextTextLine(file, line) != nullptr ? line : "";
        PackedFile_Close(file);
        return next;
    }
};

// Four nodes; sections of each type, a ninth section at node 0, three cop points.
std::string Fixture() {
    // Nodes 0 to 3 are the corners of a square of side 10 and node 4 is its centre, so a spoke
    // from node 0 is the root of 50 long.
    std::string text = "BEFORE\nSTART OF OPPONENT PATHS\n5\n0, 0, 0\n10, 0, 0\n10, 0, 10\n0, 0, 10\n5, 0, 5\n";
    text += "12\n";
    text += "0, 1, 1, 12.9, 2, 20.5, 1.5, 0\n";
    text += "1, 2, 0, 255, 0, 255, 1, 1001\n";
    text += "2, 3, 0, 255, 0, 255, 1, 1002\n";
    text += "3, 0, 0, 255, 0, 255, 1, 1\n";
    for (int i = 0; i < 8; i++) {
        // With sections 0 and 3 these make ten at node 0, which has room for eight: 0, 3 and 4 to
        // 9 fit, 10 and 11 do not. Node 4 takes all of 4 to 11.
        text += "0, 4, 0, 255, 0, 255, 0.5, 2\n";  // sections 4..11 at node 0
    }
    text += "3\n5, 0, -1, 0, 0, 0\n9, 0, 9, 9, 9, 9\n-1, 0, 5, 0, 0, 0\nEND OF OPPONENT PATHS\nAFTER\n";
    return text;
}

TEST_F(OpponentPathsTest, TheLoaderReadsNodesSectionsAndCopPoints) {
    EXPECT_EQ(Load(Fixture()), "AFTER");
    ASSERT_EQ(gNum_opponent_path_nodes, 5);
    ASSERT_EQ(gNum_opponent_path_sections, 12);
    struct {
        int section, n0, n1, min0, max0, min1, max1, type, one_way;
        float width, length;
    } cases[] = {
        {0, 0, 1, 1, 12, 2, 20, 0, 0, 1.5f, 10.0f},    // 12.9 stored as 12
        {1, 1, 2, 0, 255, 0, 255, 1, 1, 1.0f, 10.0f},  // 1001: race line, one way
        {2, 2, 3, 0, 255, 0, 255, 2, 1, 1.0f, 10.0f},  // 1002: cheat-only, one way
        {3, 3, 0, 0, 255, 0, 255, 1, 0, 1.0f, 10.0f}, {4, 0, 4, 0, 255, 0, 255, 2, 0, 0.5f, std::sqrt(50.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        const tOpponent_path_section& s = gOpponent_path_sections[c.section];
        EXPECT_EQ(s.node_indices[0], c.n0);
        EXPECT_EQ(s.node_indices[1], c.n1);
        EXPECT_EQ(s.min_speed[0], c.min0);
        EXPECT_EQ(s.diz_speed[0], c.max0);
        EXPECT_EQ(s.min_speed[1], c.min1);
        EXPECT_EQ(s.diz_speed[1], c.max1);
        EXPECT_EQ(s.type, c.type);
        EXPECT_EQ(s.one_way, c.one_way);
        EXPECT_FLOAT_EQ(s.width, c.width);
        EXPECT_NEAR(s.length, c.length, 1e-5f);
    }
    // Node 0 holds its first eight sections; the ninth (section 11) is left
    // off it but stays in the array and on node 4.
    const tOpponent_path_node& zero = gOpponent_path_nodes[0];
    ASSERT_EQ(zero.number_of_sections, 8);
    const int expected[8] = {0, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(zero.sections[i], expected[i]);
    }
    EXPECT_EQ(gOpponent_path_nodes[4].number_of_sections, 8);
    EXPECT_EQ(gOpponent_path_nodes[4].sections[7], 11);
    EXPECT_NE(gOpponent_path_node_visited, nullptr);
    // Cop points: the second is the special one; directions run across the
    // nearest section toward it.
    ASSERT_EQ(gNum_cop_start_points, 3);
    EXPECT_EQ(gSpecial_cop_start_point, 1);
    const tCop_start_point& first = gCop_start_points[0];  // beside section 0 (along +x), toward +z
    EXPECT_NEAR(first.direction.v[0], 0.0f, 1e-6f);
    EXPECT_NEAR(first.direction.v[2], 1.0f, 1e-6f);
    const tCop_start_point& third = gCop_start_points[2];  // beside section 3 (along -z), toward +x
    // Section 3 runs from (0, 0, 10) to the origin; its direction (0, 0, -1) turns into (-1, 0,
    // 0), but the way to the nearest point (0, 0, 5) is (1, 0, 0), so the loader flips it.
    EXPECT_NEAR(third.direction.v[0], 1.0f, 1e-6f);
    // No cop takes part in a race: the race set-up drops the count.
    gNum_cop_start_points = 3;
}

TEST_F(OpponentPathsTest, ANetworkGameReadsTheCopLinesAndKeepsNone) {
    gNet_mode = eNet_mode_host;
    EXPECT_EQ(Load(Fixture()), "AFTER");
    EXPECT_EQ(gNum_cop_start_points, 0);
    // Only the cop points depend on the mode; the graph loads in full.
    EXPECT_EQ(gNum_opponent_path_sections, 12);
}

TEST_F(OpponentPathsTest, MoreThanTenCopPointsKeepTenAndTheReaderStaysInStep) {
    std::string text = "START OF OPPONENT PATHS\n2\n0, 0, 0\n1, 0, 0\n1\n0, 1, 0, 255, 0, 255, 1, 0\n13\n";
    for (int i = 0; i < 13; i++) {
        text += std::to_string(i) + ", 0, 1, 0, 0, 0\n";
    }
    text += "END OF OPPONENT PATHS\nAFTER\n";
    EXPECT_EQ(Load(text), "AFTER");
    EXPECT_EQ(gNum_cop_start_points, kMax_cop_start_points);
    // Each point's x is its place in the file, so 9 in the last slot shows that the first ten were
    // kept; keeping the last ten would leave 12 there.
    EXPECT_FLOAT_EQ(gCop_start_points[9].p.v[0], 9.0f);
}

TEST_F(OpponentPathsTest, WithoutAStartLineTheGraphIsEmpty) {
    // The loader runs to the end of the file looking for its own start line, so no line is left to
    // return.
    EXPECT_EQ(Load("START OF DRONE PATHS\n0\nEND OF DRONE PATHS\n"), "");
    EXPECT_EQ(gNum_opponent_path_nodes, 0);
    EXPECT_EQ(gNum_opponent_path_sections, 0);
    EXPECT_EQ(gOpponent_path_node_visited, nullptr);
    // The start line is matched exactly.
    EXPECT_EQ(Load("start of opponent paths\n1\n0, 0, 0\n0\n0\nEND OF OPPONENT PATHS\n"), "");
    EXPECT_EQ(gNum_opponent_path_nodes, 0);
}

TEST_F(OpponentPathsTest, BadCountsAndNodeNumbersAreFatalAndNameTheFileAndLine) {
    const std::string head = "START OF OPPONENT PATHS\n";
    struct {
        const char* name;
        std::string text;
        const char* message;
        const char* line;
    } cases[] = {
        {"negative node count", head + "-1\n", "node count -1", "line 3"},
        {"huge node count", head + "99999999\n", "node count 99999999", "line 3"},
        {"negative section count", head + "1\n0, 0, 0\n-3\n", "section count -3", "line 5"},
        {"node past the array", head + "2\n0, 0, 0\n1, 0, 0\n1\n0, 2, 0, 255, 0, 255, 1, 0\n", "node number 2",
         "line 7"},
        {"negative node", head + "2\n0, 0, 0\n1, 0, 0\n1\n-1, 1, 0, 255, 0, 255, 1, 0\n", "node number -1", "line 7"},
        {"negative cop count", head + "1\n0, 0, 0\n0\n-2\n", "cop start point count -2", "line 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message = FatalText([&] { Load(c.text); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find("RACE.TXT"), std::string::npos) << message;
        EXPECT_NE(message.find(c.line), std::string::npos) << message;
        // The loader was cut short, and whatever it had read is still in the globals.
        DisposeOpponentPaths();
    }
}

// The search by hand: every candidate, heights counted double, interior
// points before nodes on ties, earlier candidates first.
int BruteNearest(const br_vector3& p, float* out_distance) {
    auto weighted = [](const br_vector3& a, const br_vector3& b) {
        float dx = a.v[0] - b.v[0], dy = 2.0f * (a.v[1] - b.v[1]), dz = a.v[2] - b.v[2];
        return dx * dx + dy * dy + dz * dz;
    };
    float best_node = FLT_MAX, best_line = FLT_MAX;
    int node_winner = -1, line_winner = -1;
    br_vector3 node_point{}, line_point{};
    for (int i = 0; i < gNum_opponent_path_sections; i++) {
        const br_vector3& a = gOpponent_path_nodes[gOpponent_path_sections[i].node_indices[0]].p;
        const br_vector3& b = gOpponent_path_nodes[gOpponent_path_sections[i].node_indices[1]].p;
        // Second end first, as in the search, because the order can show in the distance: an end 1
        // above and an end 2 to the side both score 4, but their plain distances are 1 and 2, and
        // the first one tried is kept.
        for (const br_vector3* end : {&b, &a}) {
            float d = weighted(p, *end);
            if (d < best_node) {
                best_node = d;
                node_winner = i;
                node_point = *end;
            }
        }
        // With the heights doubled, t and the offset are measured in the stretched space; q below
        // applies the same t to the true ends.
        br_vector3 ab = {{b.v[0] - a.v[0], 2.0f * (b.v[1] - a.v[1]), b.v[2] - a.v[2]}};
        br_vector3 ap = {{p.v[0] - a.v[0], 2.0f * (p.v[1] - a.v[1]), p.v[2] - a.v[2]}};
        float l2 = ab.v[0] * ab.v[0] + ab.v[1] * ab.v[1] + ab.v[2] * ab.v[2];
        if (l2 < 0.0001f) {
            continue;
        }
        float t = (ap.v[0] * ab.v[0] + ap.v[1] * ab.v[1] + ap.v[2] * ab.v[2]) / l2;
        if (t < 0.0f || t > 1.0f) {
            continue;
        }
        br_vector3 q = {
            {a.v[0] + t * (b.v[0] - a.v[0]), a.v[1] + t * (b.v[1] - a.v[1]), a.v[2] + t * (b.v[2] - a.v[2])}};
        // The offset in the weighted space, as the search measures it.
        float ox = ap.v[0] - ab.v[0] * t, oy = ap.v[1] - ab.v[1] * t, oz = ap.v[2] - ab.v[2] * t;
        float d = ox * ox + oy * oy + oz * oz;
        if (d < best_line) {
            best_line = d;
            line_winner = i;
            line_point = q;
        }
    }
    bool line = line_winner >= 0 && best_line <= best_node;
    br_vector3 at = line ? line_point : node_point;
    *out_distance = std::sqrt((p.v[0] - at.v[0]) * (p.v[0] - at.v[0]) + (p.v[1] - at.v[1]) * (p.v[1] - at.v[1]) +
                              (p.v[2] - at.v[2]) * (p.v[2] - at.v[2]));
    return line ? line_winner : node_winner;
}

TEST_F(OpponentPathsTest, TheNearestSectionAgreesWithABruteForceOnRandomGraphs) {
    SeedRandom(31);
    for (int graph = 0; graph < 20; graph++) {
        int nodes = RandomIntInRange(2, 12), sections = RandomIntInRange(1, 20);
        std::string text = "START OF OPPONENT PATHS\n" + std::to_string(nodes) + "\n";
        for (int i = 0; i < nodes; i++) {
            // Coarse coordinates make ties between nodes and interiors common.
            text += std::to_string(RandomIntInRange(-4, 4)) + ", " + std::to_string(RandomIntInRange(0, 2)) + ", " +
                    std::to_string(RandomIntInRange(-4, 4)) + "\n";
        }
        text += std::to_string(sections) + "\n";
        for (int i = 0; i < sections; i++) {
            // Both numbers stay inside the node array, as one past it is fatal. They may name the
            // same node, or two nodes in one place, which tries the search's zero-length case.
            text += std::to_string(RandomIntInRange(0, nodes - 1)) + ", " +
                    std::to_string(RandomIntInRange(0, nodes - 1)) + ", 0, 255, 0, 255, 1, 0\n";
        }
        text += "0\nEND OF OPPONENT PATHS\n";
        Load(text);
        for (int probe = 0; probe < 50; probe++) {
            // Half steps put probes midway between the nodes' whole coordinates, where scores tie,
            // as well as on them; the range also reaches a little outside the graph.
            br_vector3 p = {{static_cast<float>(RandomIntInRange(-10, 10)) * 0.5f,
                             static_cast<float>(RandomIntInRange(0, 4)) * 0.5f,
                             static_cast<float>(RandomIntInRange(-10, 10)) * 0.5f}};
            br_vector3 direction, nearest;
            float distance = -1.0f, expected_distance = 0.0f;
            int found = FindNearestSection(nullptr, &p, &direction, &nearest, &distance);
            int expected = BruteNearest(p, &expected_distance);
            // A tie broken the other way can give another section number, so this exact match
            // tests the tie rules too; only the distance has a tolerance, for rounding.
            ASSERT_EQ(found, expected) << "graph " << graph << " probe " << probe;
            EXPECT_NEAR(distance, expected_distance, 1e-4f);
        }
    }
}

TEST_F(OpponentPathsTest, TiesGoToTheInteriorAndToTheEarlierSection) {
    Load(
        "START OF OPPONENT PATHS\n4\n0, 0, 0\n2, 0, 0\n0, 0, 2\n2, 0, 2\n2\n0, 1, 0, 255, 0, 255, 1, 0\n"
        "2, 3, 0, 255, 0, 255, 1, 0\n0\nEND OF OPPONENT PATHS\n");
    br_vector3 direction, nearest;
    float distance;
    // Equally far from both sections' interiors: the earlier one.
    br_vector3 middle = {{1.0f, 0.0f, 1.0f}};
    // Both perpendiculars score 1 against 2 for each of the four nodes; the second section is not
    // strictly nearer, so the first stays.
    EXPECT_EQ(FindNearestSection(nullptr, &middle, &direction, &nearest, &distance), 0);
    EXPECT_FLOAT_EQ(nearest.v[0], 1.0f);
    EXPECT_FLOAT_EQ(distance, 1.0f);
    // A trail's segments number from 15000; none without two points.
    tPursuee_trail trail{};
    trail.trail_point_count = 3;
    trail.trail_points[0] = {{0.0f, 0.0f, 0.0f}};
    trail.trail_points[1] = {{0.0f, 0.0f, 5.0f}};
    trail.trail_points[2] = {{5.0f, 0.0f, 5.0f}};
    br_vector3 near_second = {{4.0f, 0.0f, 6.0f}};
    // On the second segment t is 4 / 5 = 0.8 and the score is 1. On the first t is 6 / 5 = 1.2,
    // beyond its end, and the nearest trail point scores 2. Segment 1 gives 15000 + 1.
    EXPECT_EQ(FindNearestSection(&trail, &near_second, &direction, &nearest, &distance), 15001);
    EXPECT_FLOAT_EQ(direction.v[0], 1.0f);
    trail.trail_point_count = 1;
    // A value no distance can have, so that the last check shows it was left untouched.
    distance = -7.0f;
    EXPECT_EQ(FindNearestSection(&trail, &near_second, &direction, &nearest, &distance), -1);
    EXPECT_EQ(distance, -7.0f);
}

}  // namespace
