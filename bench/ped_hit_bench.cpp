// Pedestrians struck on the demo track: Dustbowl's walkers awake by the
// camera over the start straight, stepped with the physics a frame at a
// time (the pedestrians' frame, their smears and flames); first as they
// walk, then with twenty of them knocked flying at once, a limb off each
// (flying, bouncing, landing and bleeding). Prints, as its last line:
//   walk_ms=... hit_ms=... ratio=... flying=...
// (walk_ms and hit_ms the mean frame of the walkers and of the struck
// ones, physics step included; ratio hit_ms / walk_ms; flying: how many of
// the twenty were in the physics at the end).
// Arguments: [game folder (default: the build's demo folder)] [frames].
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "ai/ai.h"
#include "ai/drones.h"
#include "ai/ped_files.h"
#include "ai/pedestrians.h"
#include "cars/car_dynamics.h"
#include "game/frame_render.h"
#include "game/game_hooks.h"
#include "host/host.h"
#include "kit/kit.h"
#include "physics/physics_interface.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/data_files.h"
#include "platform/game_clock.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/win32_main.h"
#include "race/race_info.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "world/track.h"

namespace {

double Now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

uint32_t gNow = 0;

void Frame() {
    PRAXStep(&gCar_step_callbacks, gNow, 40);
    gNow += 40;
    gFrame_start_time += 40;
    ProcessPedestrians();
    DropPedBloodTrails();
    ProcessPedFlames();
}

double MeanFrame(int frames) {
    double start = Now();
    for (int f = 0; f < frames; f++) {
        Frame();
    }
    return (Now() - start) / frames;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 2 ? std::atoi(argv[2]) : 200;
    frames = frames > 0 ? frames : 200;
    HostInit();
    InstallGameHooks();
    PackedFile_Init();
    std::snprintf(gApplication_path, kPath_capacity, "%s/DATA", argc > 1 ? argv[1] : RUCKSTORM_DEMO_DIR);
    gFull_install = 1;
    gAllow_open_to_fail = 1;
    BrBegin();
    gRoot_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    gNon_track_actor = BrActorAdd(gRoot_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
    PRAXSetWorkspace(gPhysics_workspace, kPhysics_workspace_size);
    PRAXReset();
    BrMatrix34Identity(&gCamera_to_world);
    gFrame_start_time = 10000;
    gFrame_time = 40;
    // The flames' picture, which the game's registries hold.
    br_pixelmap* flame = BrPixelmapAllocate(BR_PMT_RGB_565, 16, 16, nullptr, 0);
    flame->identifier = BrResStrDup(flame, "Ex00006");
    BrMapAdd(flame);
    tStorage_space peds{};
    CreateStorageSpace(0, &peds, 100, 10, 50, 300, 100);
    gPed_storage = &peds;
    std::snprintf(gPed_folder, sizeof(gPed_folder), "PEDS");
    gGore_level = 0;
    gAnimals_on = 1;
    InitPedestrians();
    InitPedProcessCache();
    CreateStorageSpace(0, &gTrack_storage_space, 500, 50, 500, 500, 50);
    CreatePickCamera();
    CreateStorageSpace(0, &gDrone_storage_space, 200, 50, 200, 128, 10);
    LoadPanGameDroneInfo();
    static tRace_info info{};
    LoadTrack("DUSTBOWL.TXT", &gTrack_spec, &info);
    SeedRandom(5);
    gCamera_to_world.m[3][1] = 1.0f;
    gCamera_to_world.m[3][2] = -4.0f;
    WakeAllNearPeds();
    for (int f = 0; f < 20; f++) {
        Frame();
    }
    double walk_ms = MeanFrame(frames);
    tPedestrian* struck[20];
    int count = 0;
    for (tPedestrian* p = gPed_active_list; p != nullptr && count < 20; p = p->next_active) {
        if (p->health > 0) {
            struck[count++] = p;
        }
    }
    double hit_total = 0.0;
    int hit_frames = 0;
    // Knocked flying again each time the last of them has come down.
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < count; i++) {
            KnockPedDown(struck[i], GameClockMs(), 3.0f, 2.0f);
            DetachPedLimb(struck[i], 1 + i % 3);
        }
        int per_round = frames / 3 > 0 ? frames / 3 : 1;
        hit_total += MeanFrame(per_round) * per_round;
        hit_frames += per_round;
    }
    double hit_ms = hit_total / hit_frames;
    int flying = 0;
    for (int i = 0; i < count; i++) {
        flying += (struck[i]->boned_actor->physics_state & kBoner_physics_drives) != 0;
    }
    std::printf("struck=%d\n", count);
    std::printf("walk_ms=%.4f hit_ms=%.4f ratio=%.2f flying=%d\n", walk_ms, hit_ms,
                walk_ms > 0.0 ? hit_ms / walk_ms : 0.0, flying);
    return 0;
}
