// Shared helpers of the drone tests: a game folder holding the demo drone
// types (or a test's own), a network made in memory, and the drones'
// globals put back.
#ifndef AI_DRONES_TEST_SUPPORT_H
#define AI_DRONES_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/drones.h"
#include "ai/opponent_records.h"
#include "game/game_test_support.h"
#include "kit/actor.h"
#include "kit/kit.h"
#include "kit/kit_memory.h"
#include "physics/physics_interface.h"
#include "physics/prax.h"
#include "platform/memory.h"
#include "platform/platform_test_support.h"
#include "platform/random.h"
#include "race/race_state.h"

// One node of a network made in a test: its position, the type it places
// (-1 none) and the nodes its sections lead to (with their section types).
struct tTest_drone_node {
    br_vector3 position;
    int type;
    std::vector<int> links;
    std::vector<int> section_types = {};
};

class DroneTest : public GameDataTest {
  protected:
    void SetUp() override {
        GameDataTest::SetUp();
        ASSERT_EQ(BrBegin(), BRE_OK);
        SeedRandom(7);
        SetDronesOn(1);
        gNet_mode = 0;
        gRoot_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        gNon_track_actor = BrActorAdd(gRoot_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
        CreateStorageSpace(0, &gDrone_storage_space, 200, 50, 200, 128, 10);
        PRAXSetWorkspace(gPhysics_workspace, kPhysics_workspace_size);
        PRAXReset();
        gDrone_paths_shown = 0;
        gAI_time = 10000;
        gAI_frame_seconds = 0.04f;
        gAI_first_frame = 0;
        gDrone_track_floor = 0.0f;
        BrMatrix34Identity(&gCamera_to_world);
        ForgetDronePathFile();
    }
    void TearDown() override {
        DisposeDrones();
        for (int t = 0; t < gNum_drone_types; t++) {
            gDrone_types[t] = tDrone_type_info{};
        }
        gNum_drone_types = 0;
        FreeStorageSpaceArrays(&gDrone_storage_space);
        gDrone_storage_space = tStorage_space{};
        PRAXDisable();
        BrActorFree(gRoot_actor);
        gRoot_actor = gNon_track_actor = nullptr;
        BrEnd();
        SetDronesOn(1);
        ForgetDronePathFile();
        GameDataTest::TearDown();
    }
    // The demo game's drone folders in the test's data folder.
    void CopyDemoDrones() {
        std::filesystem::copy(
            DemoDataPath() + "/DRONES", DataPath("DRONES"),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    // A type index of the loaded table by name (-1 none).
    int TypeIndex(const char* name) {
        for (int t = 0; t < gNum_drone_types; t++) {
            if (std::strcmp(gDrone_types[t].name, name) == 0) {
                return t;
            }
        }
        return -1;
    }
    // The network and its drones, as the path block would make them.
    void MakeNetwork(const std::vector<tTest_drone_node>& nodes) {
        gNum_drone_nodes = (int)nodes.size();
        gDrone_nodes = static_cast<tDrone_node*>(
            BrMemAllocate(sizeof(tDrone_node) * (nodes.empty() ? 1 : nodes.size()), kMem_drone_paths));
        gDrone_specs = static_cast<tDrone_spec*>(BrMemAllocate(sizeof(tDrone_spec) * kMax_drones, kMem_drone_specs));
        gNum_drones = 0;
        for (size_t i = 0; i < nodes.size(); i++) {
            tDrone_node* node = &gDrone_nodes[i];
            node->position = nodes[i].position;
            node->drone_type = (int16_t)nodes[i].type;
            node->section_count = (uint16_t)nodes[i].links.size();
            for (auto& section : node->sections) {
                section.link_node = -1;
            }
            for (size_t s = 0; s < nodes[i].links.size(); s++) {
                node->sections[s].link_node = (int16_t)nodes[i].links[s];
                node->sections[s].section_type =
                    (uint8_t)(s < nodes[i].section_types.size() ? nodes[i].section_types[s] : 0);
            }
        }
        CalcDroneSectionGeometry();
        for (size_t i = 0; i < nodes.size(); i++) {
            if (nodes[i].type >= 0) {
                gDrone_specs[gNum_drones].index = gNum_drones;
                InitDroneSpec(&gDrone_specs[gNum_drones], (int)i);
                gNum_drones++;
            }
        }
    }
    // The camera at a point, looking along -z.
    void PutCameraAt(float x, float y, float z) {
        BrMatrix34Identity(&gCamera_to_world);
        gCamera_to_world.m[3][0] = x;
        gCamera_to_world.m[3][1] = y;
        gCamera_to_world.m[3][2] = z;
    }
    br_vector3 DronePosition(int i) {
        const br_matrix34& m = gDrone_specs[i].root_actor->t.t.mat;
        return br_vector3{{m.m[3][0], m.m[3][1], m.m[3][2]}};
    }
};

inline br_vector3 P(float x, float y, float z) { return br_vector3{{x, y, z}}; }

#endif
