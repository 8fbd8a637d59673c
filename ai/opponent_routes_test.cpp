// Routes over random and small hand-made graphs: what a route may enter,
// the race route's dead ends, the route toward the player, and the section
// numbers' accessors.
#include <gtest/gtest.h>

#include "ai/opponents_test_support.h"

namespace {

using namespace opponents;

class OpponentRoutesTest : public OpponentGraphTest {
  protected:
    // A random graph of n nodes, each section joining two different nodes,
    // some one way, some cheat-only.
    void RandomGraph(int n, int sections) {
        std::vector<std::pair<float, float>> nodes;
        for (int i = 0; i < n; i++) {
            nodes.push_back(
                {static_cast<float>(RandomIntInRange(-20, 20)), static_cast<float>(RandomIntInRange(-20, 20))});
        }
        std::vector<tSection_made> made;
        for (int i = 0; i < sections; i++) {
            int a = RandomIntInRange(0, n - 1), b = (a + RandomIntInRange(1, n - 1)) % n;
            made.push_back({a, b, RandomIntInRange(0, 2), RandomIntInRange(0, 3) == 0 ? 1 : 0});
        }
        MakeGraph(nodes, made);
    }
};

// Each entry starts where the one before it ends, never enters a one-way
// section at its second node, and never a cheat-only one unless cheating
// (the first entry, given, excepted).
void ExpectDrivableRoute(const tOpponent_spec* spec, bool cheating, bool random) {
    for (int i = 1; i < spec->route_count; i++) {
        const tRoute_entry& before = spec->next_section[i - 1];
        const tRoute_entry& entry = spec->next_section[i];
        const tOpponent_path_section& s = gOpponent_path_sections[entry.section];
        int end = gOpponent_path_sections[before.section].node_indices[before.direction];
        int start = s.node_indices[1 - entry.direction];
        ASSERT_EQ(start, end) << "entry " << i;
        bool u_turn = entry.section == before.section;
        if (!u_turn) {
            EXPECT_FALSE(s.one_way && entry.direction == 0) << "entry " << i << " enters one way at its second node";
            if (random && !cheating) {
                EXPECT_NE(s.type, kSection_cheat_only) << "entry " << i;
            }
        }
    }
}

TEST_F(OpponentRoutesTest, RandomRoutesOnRandomGraphsKeepTheSectionsRules) {
    for (int graph = 0; graph < 200; graph++) {
        SCOPED_TRACE(graph);
        RandomGraph(RandomIntInRange(2, 10), RandomIntInRange(1, 16));
        for (bool cheating : {false, true}) {
            tOpponent_spec* spec = Spec();
            spec->flags = cheating ? kOpponent_cheating : 0;
            spec->route_count = 0;
            int first = RandomIntInRange(0, gNum_opponent_path_sections - 1);
            AppendRouteEntry(spec, first, gOpponent_path_sections[first].one_way ? 1 : RandomIntInRange(0, 1));
            TopUpRandomRoute(spec, -1);
            EXPECT_EQ(spec->route_count, kOpponent_route_capacity);
            ExpectDrivableRoute(spec, cheating, true);
            // The race route from the car's nearest section keeps the one-way rule.
            spec->route_count = 0;
            car_.pos =
                V3(static_cast<float>(RandomIntInRange(-20, 20)), 0.0f, static_cast<float>(RandomIntInRange(-20, 20)));
            CalcRaceRoute(spec);
            EXPECT_GE(spec->route_count, 1);
            ExpectDrivableRoute(spec, cheating, false);
        }
    }
}

// A line of three nodes: 0 -- 1 -- 2, the car on the first section.
TEST_F(OpponentRoutesTest, ADeadEndTurnsBackOrEndsTheRaceRoute) {
    struct {
        const char* name;
        int type;
        int expected_count;
    } cases[] = {
        {"no race line: U-turns fill the route", kSection_normal, kOpponent_route_capacity},
        {"after a race line: the route ends at the dead end", kSection_race_line, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeGraph({{0, 0}, {10, 0}, {20, 0}}, {{0, 1, c.type, 0}, {1, 2, c.type, 0}});
        tOpponent_spec* spec = Spec();
        spec->route_count = 0;
        car_.pos = V3(2.0f, 0.0f, 0.5f);
        CalcRaceRoute(spec);
        EXPECT_EQ(spec->route_count, c.expected_count);
        EXPECT_EQ(spec->race_route_finished, c.type == kSection_race_line ? 1 : 0);
        EXPECT_EQ(spec->next_section[0].section, 0);
        EXPECT_EQ(spec->next_section[1].section, 1);
        if (c.type == kSection_normal) {
            // At node 2 the route turns back along section 1.
            EXPECT_EQ(spec->next_section[2].section, 1);
            EXPECT_EQ(spec->next_section[2].direction, 0);
        }
    }
}

TEST_F(OpponentRoutesTest, NextSectionNumbersEndAtTheRoutesAndTrailsEnds) {
    MakeGraph({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, {{0, 1, 0, 0}, {1, 2, 2, 0}, {2, 3, 0, 0}});
    tOpponent_spec* spec = Spec();
    spec->route_count = 0;
    AppendRouteEntry(spec, 0, 1);
    AppendRouteEntry(spec, 1, 1);
    AppendRouteEntry(spec, 2, 1);
    struct {
        const char* name;
        uint32_t flags;
        int number, expected;
    } cases[] = {
        {"into a cheat-only entry, not cheating", 0, 20000, -1},
        {"into a cheat-only entry, cheating", kOpponent_cheating, 20000, 20001},
        {"the last entry", kOpponent_cheating, 20002, -1},
        {"a graph section number", 0, 5, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spec->flags = c.flags;
        EXPECT_EQ(GetNextSectionNumber(spec, c.number), c.expected);
    }
    // A trail of four points has segments 15000 to 15002.
    player_.trail.trail_point_count = 4;
    spec->pursuit.pursued_car = &player_;
    EXPECT_EQ(GetNextSectionNumber(spec, 15001), 15002);
    EXPECT_EQ(GetNextSectionNumber(spec, 15002), -1);
    // The accessors of a route entry follow its direction.
    spec->next_section[0].direction = 0;
    EXPECT_EQ(GetOpponentsSectionStartNode(spec, 20000), 1);
    EXPECT_EQ(GetOpponentsSectionFinishNode(spec, 20000), 0);
    EXPECT_EQ(GetOpponentsSectionFinishNode(spec, 20003), -1);
    EXPECT_EQ(GetOpponentsSectionStartNodePoint(spec, 19999), nullptr);
    EXPECT_EQ(GetOpponentsSectionDizSpeed(spec, 15000), 255);
    // Dropping entries.
    EXPECT_EQ(DropRouteEntries(spec, 3), 0);
    EXPECT_EQ(DropRouteEntries(spec, 2), 1);
    EXPECT_EQ(spec->route_count, 1);
    EXPECT_EQ(spec->next_section[0].section, 2);
}

// A ring of twelve sections; the player's car beside one of them.
TEST_F(OpponentRoutesTest, TheRouteTowardThePlayerDropsPassedEntriesAndSearchesOnlyNineAhead) {
    std::vector<std::pair<float, float>> nodes;
    std::vector<tSection_made> ring;
    for (int i = 0; i < 12; i++) {
        nodes.push_back({10.0f * static_cast<float>(i), 0.0f});
        ring.push_back({i, (i + 1) % 12, 0, 1});
    }
    nodes.back().second = 0.0f;
    MakeGraph(nodes, ring);
    tOpponent_spec* spec = Spec();
    // The car standing on section 3, which its route holds at entry 3.
    spec->route_count = 0;
    for (int i = 0; i < 6; i++) {
        AppendRouteEntry(spec, i, 1);
    }
    car_.pos = V3(35.0f, 0.0f, 0.5f);
    player_.pos = V3(85.0f, 0.0f, 0.5f);  // beside section 8
    {
        CapturedLog log;
        CalcGetNearPlayerRoute(spec, &player_, 0);
        std::string text = log.Text();
        EXPECT_NE(text.find(">>>SearchForSection() - max "), std::string::npos) << text;
        EXPECT_NE(text.find(", avg "), std::string::npos) << text;
    }
    EXPECT_EQ(spec->next_section[0].section, 3);
    EXPECT_EQ(player_.nearest_path_section, 8);
    // The search found 3 .. 8 and the route was topped up behind it.
    EXPECT_EQ(spec->next_section[5].section, 8);
    EXPECT_EQ(spec->route_count, kOpponent_route_capacity);
    ExpectDrivableRoute(spec, false, true);

    // Ten sections ahead is beyond the search: the route is topped up at
    // random (here the ring's only way on).
    spec->route_count = 0;
    car_.pos = V3(5.0f, 0.0f, 0.5f);
    player_.pos = V3(105.0f, 0.0f, 0.5f);  // beside section 10
    player_.nearest_path_section = -1;
    CalcGetNearPlayerRoute(spec, &player_, 1);
    EXPECT_EQ(spec->next_section[0].section, 0);
    EXPECT_EQ(spec->route_count, 1 + 4);  // strength 3: four random sections
    ExpectDrivableRoute(spec, false, true);
}

}  // namespace
