// Shared helpers of the pedestrian tests: a game folder with the kit
// started, the scene's roots, the physics and the pedestrian storage, and
// a frame step on a clock of the test's.
#ifndef AI_PED_TEST_SUPPORT_H
#define AI_PED_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include "ai/ai.h"
#include "ai/ped_files.h"
#include "ai/pedestrians.h"
#include "game/game_test_support.h"
#include "kit/kit.h"
#include "physics/physics_interface.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "world/track.h"

// What the game's start-up makes for the pedestrians, for fixtures that
// load a track: the demo game folder's content set read, its storage, and
// everything undone by End.
struct DemoPedestriansForTest {
    void Start() {
        // The flames' picture, which the game's registries hold.
        if (BrMapFind("Ex00006") == nullptr) {
            flame_map = BrPixelmapAllocate(BR_PMT_RGB_565, 16, 16, nullptr, 0);
            flame_map->identifier = BrResStrDup(flame_map, "Ex00006");
            BrMapAdd(flame_map);
        }
        CreateStorageSpace(0, &storage, 100, 10, 50, 300, 100);
        gPed_storage = &storage;
        std::snprintf(gPed_folder, sizeof(gPed_folder), "PEDS");
        InitPedestrians();
        InitPedProcessCache();
    }
    void End() {
        DisposePedestrians();
        DisposeBoner();
        DisposePedSettings();
        FreePedCachePools();
        FreeStorageSpaceArrays(&storage);
        storage = {};
        gPed_storage = nullptr;
        if (flame_map != nullptr) {
            BrMapRemove(flame_map);
            BrPixelmapFree(flame_map);
            flame_map = nullptr;
        }
    }
    tStorage_space storage{};
    br_pixelmap* flame_map = nullptr;
};

class PedTest : public GameDataTest {
  protected:
    void SetUp() override {
        GameDataTest::SetUp();
        ASSERT_EQ(BrBegin(), BRE_OK);
        flame_map_ = BrPixelmapAllocate(BR_PMT_RGB_565, 16, 16, nullptr, 0);
        flame_map_->identifier = BrResStrDup(flame_map_, "Ex00006");
        BrMapAdd(flame_map_);
        SeedRandom(7);
        gNet_mode = 0;
        gAction_replay_playing = 0;
        gAnimals_on = 1;
        gGore_level = 0;
        gRoot_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        gNon_track_actor = BrActorAdd(gRoot_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
        CreateStorageSpace(0, &storage_, 100, 10, 50, 300, 100);
        gPed_storage = &storage_;
        PRAXSetWorkspace(gPhysics_workspace, kPhysics_workspace_size);
        PRAXReset();
        BrMatrix34Identity(&gCamera_to_world);
        gFrame_start_time = 10000;
        gFrame_time = 40;
        gLost_time = 0;
        std::snprintf(gPed_folder, sizeof(gPed_folder), "PEDS");
    }
    void TearDown() override {
        DisposePedestrians();
        DisposeBoner();
        DisposePedSettings();
        FreePedCachePools();
        FreeStorageSpaceArrays(&storage_);
        gPed_storage = nullptr;
        PRAXDisable();
        BrActorFree(gRoot_actor);
        gRoot_actor = gNon_track_actor = nullptr;
        gFrame_start_time = 0;
        gFrame_time = 0;
        BrMapRemove(flame_map_);
        BrPixelmapFree(flame_map_);
        BrEnd();
        GameDataTest::TearDown();
    }
    // One frame of the pedestrians, the clock moved on first.
    void Frame() {
        gFrame_start_time += gFrame_time;
        ProcessPedestrians();
    }
    void CameraAt(float x, float y, float z) {
        gCamera_to_world.m[3][0] = x;
        gCamera_to_world.m[3][1] = y;
        gCamera_to_world.m[3][2] = z;
    }
    tStorage_space storage_{};
    br_pixelmap* flame_map_ = nullptr;
};

#endif
