#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "ai/drones.h"
#include "ai/ped_test_support.h"
#include "game/frame_render.h"
#include "race/race_info.h"

namespace {

namespace fs = std::filesystem;

class PedDemoTrackTest : public PedTest {
  protected:
    void SetUp() override {
        PedTest::SetUp();
        fs::copy(DemoDataPath(), DataPath(""), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        CreateStorageSpace(0, &gTrack_storage_space, 500, 50, 500, 500, 50);
        gTrack_spec = tTrack_spec{};
        info_ = new tRace_info{};
        CreatePickCamera();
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
        for (int t = 0; t < gNum_drone_types; t++) {
            gDrone_types[t] = tDrone_type_info{};
        }
        gNum_drone_types = 0;
        FreeStorageSpaceArrays(&gDrone_storage_space);
        gDrone_storage_space = tStorage_space{};
        BrActorFree(gPick_camera);
        gPick_camera = nullptr;
        delete info_;
        EmptyStorageSpace(&gTrack_storage_space);
        FreeStorageSpaceArrays(&gTrack_storage_space);
        PedTest::TearDown();
    }
    tRace_info* info_ = nullptr;
};

TEST_F(PedDemoTrackTest, WalkersWakeWalkAndSleep) {
    ASSERT_GT(gPedestrian_count, 0);
    CameraAt(0, 1, 0);
    WakeAllNearPeds();
    std::vector<br_vector3> start;
    for (int i = 0; i < gPedestrian_count; i++) start.push_back(gPedestrian_array[i].position);
    for (int f = 0; f < 250; f++) {
        Frame();
    }
    for (int i = 0; i < gPedestrian_count; i++) {
        br_vector3 d = {{gPedestrian_array[i].position.v[0] - start[i].v[0], 0,
                         gPedestrian_array[i].position.v[2] - start[i].v[2]}};
        printf("moved %d %.2f\n", i, std::sqrt(d.v[0] * d.v[0] + d.v[2] * d.v[2]));
    }
    printf("active %d killed %d\n", gPed_active_count, gPed_killed_count);
    for (int i = 0; i < gPedestrian_count; i++) {
        tPedestrian* p = &gPedestrian_array[i];
        printf("%d %s flags %x act %d pos %.2f %.2f %.2f set %d\n", i, p->boned_actor->personality->name, p->flags,
               p->action, p->position.v[0], p->position.v[1], p->position.v[2], p->boned_actor->actor_set);
    }
}

}  // namespace
