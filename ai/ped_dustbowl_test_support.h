// The demo's Dustbowl loaded with its pedestrians (and its drones, which the
// track file names), over the pedestrian fixture.
#ifndef RUCKSTORM_AI_PED_DUSTBOWL_TEST_SUPPORT_H
#define RUCKSTORM_AI_PED_DUSTBOWL_TEST_SUPPORT_H

#include <filesystem>

#include "ai/drones.h"
#include "ai/ped_test_support.h"
#include "game/frame_render.h"
#include "game/picking.h"
#include "race/race_info.h"

class PedDustbowlTest : public PedTest {
  protected:
    void SetUp() override {
        PedTest::SetUp();
        namespace fs = std::filesystem;
        // Copied over the test's own data folder after PedTest::SetUp, so where both have a file
        // of the same name the demo's wins.
        fs::copy(DemoDataPath(), DataPath(""), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        CreateStorageSpace(0, &gTrack_storage_space, 500, 50, 500, 500, 50);
        gTrack_spec = tTrack_spec{};
        info_ = new tRace_info{};
        CreatePickCamera();
        // The drones' storage and types have to be ready before LoadTrack, because the track file
        // names drones. The pedestrians and their cache are set up ahead of it likewise.
        CreateStorageSpace(0, &gDrone_storage_space, 200, 50, 200, 128, 10);
        LoadPanGameDroneInfo();
        InitPedestrians();
        InitPedProcessCache();
        LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info_);
    }
    void TearDown() override {
        DisposePedestrians();
        DisposeTrack(&gTrack_spec);
        DisposeOpponentPaths();
        DisposeDrones();
        // Each used type is blanked before the count goes to zero, as the count bounds the loop;
        // the next test then loads its types into empty records.
        for (int t = 0; t < gNum_drone_types; t++) {
            gDrone_types[t] = tDrone_type_info{};
        }
        gNum_drone_types = 0;
        FreeStorageSpaceArrays(&gDrone_storage_space);
        gDrone_storage_space = tStorage_space{};
        BrActorFree(gPick_camera);
        gPick_camera = nullptr;
        delete info_;
        info_ = nullptr;
        // The contents go first, while the arrays that list them still exist, and the arrays after
        // them.
        EmptyStorageSpace(&gTrack_storage_space);
        FreeStorageSpaceArrays(&gTrack_storage_space);
        PedTest::TearDown();
    }
    tRace_info* info_ = nullptr;
};

#endif
