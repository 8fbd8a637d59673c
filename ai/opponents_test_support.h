// Shared helpers of the opponent tests: a path graph made in memory, a car
// and its opponent record, and the globals put back.
#ifndef AI_OPPONENTS_TEST_SUPPORT_H
#define AI_OPPONENTS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/opponent_paths.h"
#include "ai/opponent_records.h"
#include "ai/opponents_internal.h"
#include "cars/car.h"
#include "cars/car_dynamics.h"
#include "cars/test_car_test_support.h"
#include "game/opponents.h"
#include "game/race_setup.h"
#include "kit/kit.h"
#include "kit/kit_memory.h"
#include "physics/prax.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "race/opponent_list.h"
#include "race/race_state.h"
#include "world/world.h"

// The game's log written while it lives, read back by Text().
class CapturedLog {
  public:
    CapturedLog() {
        int fd = mkstemp(path_);
        if (fd >= 0) {
            close(fd);
        }
        CloseDiagnostics();
        setenv("RUCKSTORM_LOG", path_, 1);
    }
    ~CapturedLog() {
        End();
        std::remove(path_);
    }
    std::string Text() {
        End();
        std::ifstream file(path_);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

  private:
    void End() {
        CloseDiagnostics();
        unsetenv("RUCKSTORM_LOG");
    }
    char path_[32] = "/tmp/ruckstorm_ai_log_XXXXXX";
};

class OpponentGraphTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SeedRandom(5);
        saved_self_ = gSelf_car_spec;
        saved_opponents_ = gOpponents;
        saved_count_ = gNumber_of_opponents;
        std::memset(listed_, 0, sizeof(listed_));
        listed_[0].strength_rating = 3;
        gOpponents = listed_;
        gNumber_of_opponents = 1;
        player_.nearest_path_section = -1;
        gSelf_car_spec = &player_;
        std::snprintf(car_.driver_name, sizeof(car_.driver_name), "Tester");
        spec_ = tOpponent_spec{};
        spec_.car_spec = &car_;
        spec_.index = 0;
        spec_.flags = kOpponent_materialised;
        gNum_opponent_specs = 1;
        gOpponent_specs[0] = spec_;
        gAI_time = 100000;
        gAI_frame_period = 40;
        gAI_frame_seconds = 0.04f;
        gCountdown = 0;
        gOpponent_activity_factor = 1.0f;
        opponents::gNear_player_route_target = -1;
        opponents::gOpponents_first_frame = 0;
        opponents::gNum_pursuing_opponents = 0;
    }
    void TearDown() override {
        PRAXReset();  // the opponents' physics set may hold the car's body
        // and its active car list the test's cars, gone with the test
        for (int i = 0; i < kActive_car_capacity; i++) {
            gActive_car_list[i] = nullptr;
        }
        gNum_active_cars = 0;
        DisposeOpponentPaths();
        gSelf_car_spec = saved_self_;
        gOpponents = saved_opponents_;
        gNumber_of_opponents = saved_count_;
        gNum_opponent_specs = 0;
        gOpponent_activity_factor = 1.0f;
    }
    tOpponent_spec* Spec() { return &gOpponent_specs[0]; }
    // The opponent's car gets an actor (its place) and a body of the mass.
    void GiveCarABody(float mass) {
        car_.At(0.0f, 0.0f, 0.0f).WithBody(mass);
        car_.mechanics.diz_curvature = 0.145f;
        gOpponent_specs[0].car_spec = &car_;
    }
    // A graph of the given nodes (x, z) and sections (first, second, type,
    // one way, width, max speed both ways).
    struct tSection_made {
        int n0, n1, type, one_way;
        float width = 1.0f;
        int max_speed = 255;
    };
    void MakeGraph(const std::vector<std::pair<float, float>>& nodes, const std::vector<tSection_made>& sections) {
        DisposeOpponentPaths();
        gNum_opponent_path_nodes = static_cast<int>(nodes.size());
        gNum_opponent_path_sections = static_cast<int>(sections.size());
        gOpponent_path_nodes = static_cast<tOpponent_path_node*>(
            BrMemCalloc(nodes.size() + 1, sizeof(tOpponent_path_node), kMem_oppo_new_nodes));
        gOpponent_path_sections = static_cast<tOpponent_path_section*>(
            BrMemCalloc(sections.size() + 1, sizeof(tOpponent_path_section), kMem_oppo_new_sections));
        gOpponent_path_node_visited =
            static_cast<uint8_t*>(BrMemCalloc((nodes.size() + 7) / 8 + 1, 1, kMem_oppo_bit_per_node));
        for (size_t i = 0; i < nodes.size(); i++) {
            gOpponent_path_nodes[i].p = opponents::V3(nodes[i].first, 0.0f, nodes[i].second);
        }
        for (size_t i = 0; i < sections.size(); i++) {
            const tSection_made& m = sections[i];
            tOpponent_path_section* s = &gOpponent_path_sections[i];
            s->node_indices[0] = static_cast<int16_t>(m.n0);
            s->node_indices[1] = static_cast<int16_t>(m.n1);
            s->type = static_cast<uint8_t>(m.type);
            s->one_way = static_cast<uint8_t>(m.one_way);
            s->width = m.width;
            s->diz_speed[0] = s->diz_speed[1] = static_cast<uint8_t>(m.max_speed);
            s->length = opponents::Distance(gOpponent_path_nodes[m.n0].p, gOpponent_path_nodes[m.n1].p);
            for (int n : {m.n0, m.n1}) {
                tOpponent_path_node* node = &gOpponent_path_nodes[n];
                if (node->number_of_sections < kMax_sections_per_node) {
                    node->sections[node->number_of_sections++] = static_cast<int16_t>(i);
                }
            }
        }
    }
    tOpponent listed_[2];
    TestCar player_{eDriver_local_human};
    TestCar car_{eDriver_oppo};
    tOpponent_spec spec_{};
    tCar_spec* saved_self_ = nullptr;
    tOpponent* saved_opponents_ = nullptr;
    int saved_count_ = 0;
};

#endif
