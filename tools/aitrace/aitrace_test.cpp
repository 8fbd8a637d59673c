// The opponents on the demo race, through the aitrace harness: the path
// network lies on the road, a lone opponent laps Dustbowl taking its bends
// at their speeds, and the demo race's opponents hold still through the
// countdown, then pass the first checkpoint, the same on every run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/test_folder.h"

namespace {

struct tTrace {
    struct tNode {
        float x, y, z;
        std::string material;
    };
    struct tSection {
        int n0, n1, type, one_way, max_speed;
    };
    struct tFrame {
        unsigned ms;
        int opponent, objective;
        float x, z, speed;
    };
    std::map<int, tNode> nodes;
    std::vector<tSection> sections;
    std::vector<tFrame> frames;
    std::string text;
};

// Runs the harness with arguments, reading back its trace.
tTrace RunHarness(const TempFolder& folder, const std::string& name, const std::string& arguments) {
    tTrace trace;
    std::string path = folder.Path(name + ".txt");
    std::string command = std::string(RUCKSTORM_BUILD_DIR "/aitrace ") + arguments + " --trace " + path + " --png " +
                          folder.Path(name + ".png") + " > " + folder.Path(name + ".out") + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(path);
    std::stringstream whole;
    whole << in.rdbuf();
    trace.text = whole.str();
    std::istringstream lines(trace.text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream w(line);
        std::string kind;
        w >> kind;
        if (kind == "node") {
            int i;
            tTrace::tNode n;
            w >> i >> n.x >> n.y >> n.z >> n.material;
            trace.nodes[i] = n;
        } else if (kind == "section") {
            int i;
            tTrace::tSection s;
            float width;
            w >> i >> s.n0 >> s.n1 >> s.type >> s.one_way >> s.max_speed >> width;
            trace.sections.push_back(s);
        } else if (kind == "frame") {
            tTrace::tFrame f;
            int section, status;
            float y;
            w >> f.ms >> f.opponent >> f.objective >> section >> f.x >> y >> f.z >> f.speed >> status;
            trace.frames.push_back(f);
        }
    }
    return trace;
}

// The race-line section nearest a point, horizontally.
int NearestRaceLine(const tTrace& trace, float x, float z) {
    int best = -1;
    float best_distance = 1e30f;
    for (size_t i = 0; i < trace.sections.size(); i++) {
        const tTrace::tSection& s = trace.sections[i];
        if (s.type != 1) {
            continue;
        }
        const tTrace::tNode& a = trace.nodes.at(s.n0);
        const tTrace::tNode& b = trace.nodes.at(s.n1);
        float dx = b.x - a.x, dz = b.z - a.z;
        float t = ((x - a.x) * dx + (z - a.z) * dz) / (dx * dx + dz * dz);
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        float d = std::hypot(x - (a.x + t * dx), z - (a.z + t * dz));
        if (d < best_distance) {
            best_distance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

class AitraceTest : public ::testing::Test {
  protected:
    TempFolder folder_{"rs_aitrace"};
};

// The graph's nodes lie over road or kerb (a ground ray from above), but
// the shortcut's own node, in the infield.
// The player's car is parked off the track past the back straight, where
// the opponent's sightings of it are never head-on and it has little cause
// to give up the race to chase it (parked at 30,12 a sighting came head-on,
// and the opponent chased it at about even chance).
TEST_F(AitraceTest, ALoneOpponentLapsDustbowlAtItsBendSpeeds) {
    tTrace trace = RunHarness(folder_, "lone", "--drivers 1 --player-at 30,-25 --seconds 62");
    for (const tTrace::tFrame& f : trace.frames) {
        ASSERT_EQ(f.objective, 1) << "the opponent left the race at " << f.ms;
    }
    ASSERT_FALSE(trace.nodes.empty());
    std::set<int> shortcut_only;
    for (const auto& [i, node] : trace.nodes) {
        bool other = false, cheat = false;
        for (const tTrace::tSection& s : trace.sections) {
            if (s.n0 == i || s.n1 == i) {
                (s.type == 2 ? cheat : other) = true;
            }
        }
        if (cheat && !other) {
            shortcut_only.insert(i);
            continue;
        }
        EXPECT_TRUE(node.material == "ROAD.MAT" || node.material == "1KERB.MAT")
            << "node " << i << " over " << node.material;
    }
    EXPECT_EQ(shortcut_only.size(), 1u);

    // Round the race line in its order and back to the start straight.
    std::vector<int> order;
    for (const tTrace::tFrame& f : trace.frames) {
        int s = NearestRaceLine(trace, f.x, f.z);
        if (order.empty() || order.back() != s) {
            order.push_back(s);
        }
    }
    int race_sections = 0;
    for (const tTrace::tSection& s : trace.sections) {
        race_sections += s.type == 1 ? 1 : 0;
    }
    ASSERT_GE(static_cast<int>(order.size()), race_sections + 1);
    for (int i = 0; i <= race_sections; i++) {
        EXPECT_EQ(order[i], i % race_sections) << "step " << i;
    }

    // At each bend's apex (a node between two sections of one limit) the car is
    // no faster than the limit plus 1.5 m/s (the demo car's brakes hold
    // less than the follower's 8 m/s2 look-ahead assumes).
    const float tolerance = 1.5f;
    int apexes = 0;
    for (const auto& [i, node] : trace.nodes) {
        std::vector<int> limits;
        for (const tTrace::tSection& s : trace.sections) {
            if (s.type == 1 && (s.n0 == i || s.n1 == i) && s.max_speed < 255) {
                limits.push_back(s.max_speed);
            }
        }
        if (limits.size() != 2 || limits[0] != limits[1]) {
            continue;
        }
        int limit = limits[0];
        const tTrace::tFrame* closest = nullptr;
        float best = 1e30f;
        for (const tTrace::tFrame& f : trace.frames) {
            float d = std::hypot(f.x - node.x, f.z - node.z);
            if (d < best) {
                best = d;
                closest = &f;
            }
        }
        ASSERT_NE(closest, nullptr);
        EXPECT_LT(best, 0.5f) << "node " << i;
        EXPECT_LE(closest->speed, static_cast<float>(limit) + tolerance) << "apex node " << i;
        apexes++;
    }
    EXPECT_GE(apexes, 4);
}

TEST_F(AitraceTest, TheDemoOpponentsHoldThroughTheCountdownThenPassTheFirstCheckpointTheSameEachRun) {
    const std::string arguments = "--player-at 30,12 --seconds 8";
    tTrace first = RunHarness(folder_, "first", arguments);
    tTrace second = RunHarness(folder_, "second", arguments);
    EXPECT_EQ(first.text, second.text) << "two runs differ";
    std::map<int, tTrace::tFrame> start;
    std::map<int, bool> passed;
    for (const tTrace::tFrame& f : first.frames) {
        if (!start.count(f.opponent)) {
            start[f.opponent] = f;
        }
        const tTrace::tFrame& s = start[f.opponent];
        // GO shows 6.5 s into the race.
        if (f.ms < 6400) {
            EXPECT_LT(std::hypot(f.x - s.x, f.z - s.z), 0.01f) << "opponent " << f.opponent << " at " << f.ms;
        }
        // Checkpoint 1: the gate across the start straight at z = -10.
        if (f.z < -10.0f && std::fabs(f.x) < 1.75f) {
            passed[f.opponent] = true;
        }
    }
    EXPECT_EQ(start.size(), 2u);
    for (const auto& [opponent, frame] : start) {
        EXPECT_TRUE(passed[opponent]) << "opponent " << opponent;
    }
}

}  // namespace
