// The pedestrians on Dustbowl peopled to the limit: a copy of the demo
// folder whose spawn densities give 2000 pedestrians, the camera standing
// among the walkers of the start straight's kerb, so that every one of
// them is woken and the 100 processing records serve them in turn.
// First, after a warm-up, a fixed number of frames of `ProcessPedestrians`
// is timed against one plain pass over the records (the camera-box test of
// every record, as the step's first loop makes it). Then twenty of the
// awake walkers are knocked flying at once, a limb off each, and frames
// stepped with the physics (the pedestrians' frame, their smears and
// flames: flying, bouncing, landing and bleeding) are timed. Prints, as
// its last line:
//   ped_ms=... active=... ratio=... hit_ms=... flying=...
// (plain_ms, the pass's time, count, the pedestrians, and struck before
// them; hit_ms the mean frame of the struck, physics step included;
// flying: how many of the twenty were in the physics at the end).
// Arguments: [game folder (default: the build's demo folder)] [frames].
#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ai/ai.h"
#include "ai/drones.h"
#include "ai/ped_files.h"
#include "ai/pedestrians.h"
#include "cars/car_dynamics.h"
#include "game/frame_render.h"
#include "game/game_hooks.h"
#include "game/game_main.h"
#include "host/host.h"
#include "kit/kit.h"
#include "physics/physics_interface.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/data_files.h"
#include "platform/demo_ped_density.h"
#include "platform/game_clock.h"
#include "platform/packed_file.h"
#include "platform/pd_services.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/utility.h"
#include "platform/win32_main.h"
#include "race/race_info.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "world/track.h"

namespace fs = std::filesystem;

namespace {

const int kWarm_up_frames = 20;
const int kPlain_repeats = 2000;
const int kStruck = 20;

double Now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The pass the step's activation loop makes, without the work it starts.
__attribute__((noinline)) int PlainPass(const float* camera) {
    const tPed_settings& s = gPed_settings;
    int inside = 0;
    for (int i = 0; i < gPedestrian_count; i++) {
        const tPedestrian& p = gPedestrian_array[i];
        float dx = std::fabs(p.position.v[0] - camera[0]);
        float dy = std::fabs(p.position.v[1] - camera[1]);
        float dz = std::fabs(p.position.v[2] - camera[2]);
        inside += !(p.flags & kPed_removed) && dx < s.outer_distance && dz < s.outer_distance && dy < s.outer_height;
    }
    return inside;
}

uint32_t gPhysics_now = 0;

// A frame of the struck: the physics step, then the pedestrians' own.
void StruckFrame() {
    PRAXStep(&gCar_step_callbacks, gPhysics_now, gFrame_time);
    gPhysics_now += gFrame_time;
    gFrame_start_time += gFrame_time;
    ProcessPedestrians();
    DropPedBloodTrails();
    ProcessPedFlames();
}

// The mean time of a frame of the pedestrians' step alone.
double MeanPedFrame(int frames) {
    double start = Now();
    for (int f = 0; f < frames; f++) {
        gFrame_start_time += gFrame_time;
        ProcessPedestrians();
    }
    return (Now() - start) / frames;
}

double MeanStruckFrame(int frames) {
    double start = Now();
    for (int f = 0; f < frames; f++) {
        StruckFrame();
    }
    return (Now() - start) / frames;
}

// The game's pieces the pedestrians need, and Dustbowl from folder.
void LoadPeopledTrack(const fs::path& folder) {
    HostInit();
    InstallGameHooks();
    PackedFile_Init();
    std::snprintf(gApplication_path, kPath_capacity, "%s/DATA", folder.c_str());
    gFull_install = 1;
    gAllow_open_to_fail = 1;
    gStartup_archive_open = 1;
    BrBegin();
    SeedRandom(7);
    gNet_mode = 0;
    gAnimals_on = 1;
    gGore_level = 0;
    gRoot_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    gNon_track_actor = BrActorAdd(gRoot_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
    CreateStorageSpace(0, &gGeneral_storage, 500, 5, 500, 500, 10);
    static tStorage_space ped_storage{};
    CreateStorageSpace(0, &ped_storage, 100, 10, 50, 300, 100);
    gPed_storage = &ped_storage;
    std::snprintf(gPed_folder, sizeof(gPed_folder), "PEDS");
    // The flames' picture, which the game's registries hold.
    br_pixelmap* flame = BrPixelmapAllocate(BR_PMT_RGB_565, 16, 16, nullptr, 0);
    flame->identifier = BrResStrDup(flame, "Ex00006");
    BrMapAdd(flame);
    PRAXSetWorkspace(gPhysics_workspace, kPhysics_workspace_size);
    PRAXReset();
    CreateStorageSpace(0, &gTrack_storage_space, 500, 50, 500, 500, 50);
    CreateStorageSpace(0, &gDrone_storage_space, 200, 50, 200, 128, 10);
    CreatePickCamera();
    LoadPanGameDroneInfo();
    InitPedestrians();
    InitPedProcessCache();
    static tRace_info info;
    LoadTrack("DUSTBOWL.TXT", &gTrack_spec, &info);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path demo = argc > 1 ? fs::path(argv[1]) : fs::path(RUCKSTORM_DEMO_DIR);
    int frames = argc > 2 ? std::atoi(argv[2]) : 200;
    frames = frames > 0 ? frames : 200;
    fs::path folder = fs::temp_directory_path() / ("ped_bench_" + std::to_string(getpid()));
    std::error_code error;
    fs::copy(demo, folder, fs::copy_options::recursive, error);
    std::string track = (folder / "DATA" / "RACES" / "DUSTBOWL" / "DUSTBOWL.TXT").string();
    if (error || !SetDemoPedDensity(track, "1KERB.MAT", 1500) || !SetDemoPedDensity(track, "2VERGE.MAT", 300)) {
        std::fprintf(stderr, "ped_bench: cannot copy %s or set its densities\n", demo.c_str());
        fs::remove_all(folder, error);
        return 1;
    }
    LoadPeopledTrack(folder);

    // Among the walkers of the start straight's right kerb.
    BrMatrix34Identity(&gCamera_to_world);
    gCamera_to_world.m[3][0] = 1.6f;
    gCamera_to_world.m[3][1] = 0.3f;
    gCamera_to_world.m[3][2] = -8.0f;
    gFrame_start_time = 10000;
    gFrame_time = 40;
    gLost_time = 0;
    WakeAllNearPeds();
    MeanPedFrame(kWarm_up_frames);
    double ped_ms = MeanPedFrame(frames);
    int active = gPed_active_count;

    volatile int inside = 0;
    double start = Now();
    for (int r = 0; r < kPlain_repeats; r++) {
        inside = inside + PlainPass(gCamera_to_world.m[3]);
    }
    double plain_ms = (Now() - start) / kPlain_repeats;

    tPedestrian* struck[kStruck];
    int count = 0;
    for (tPedestrian* p = gPed_active_list; p != nullptr && count < kStruck; p = p->next_active) {
        if (p->health > 0) {
            struck[count++] = p;
        }
    }
    double hit_total = 0.0;
    int hit_frames = 0;
    // Knocked flying again each time the last of them has come down.
    int per_round = frames / 3 > 0 ? frames / 3 : 1;
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < count; i++) {
            KnockPedDown(struck[i], GameClockMs(), 3.0f, 2.0f);
            DetachPedLimb(struck[i], 1 + i % 3);
        }
        hit_total += MeanStruckFrame(per_round) * per_round;
        hit_frames += per_round;
    }
    double hit_ms = hit_total / hit_frames;
    int flying = 0;
    for (int i = 0; i < count; i++) {
        flying += (struck[i]->boned_actor->physics_state & kBoner_physics_drives) != 0;
    }

    std::printf("count=%d plain_ms=%.5f struck=%d\n", gPedestrian_count, plain_ms, count);
    std::printf("ped_ms=%.4f active=%d ratio=%.1f hit_ms=%.4f flying=%d\n", ped_ms, active,
                plain_ms > 0.0 ? ped_ms / plain_ms : 0.0, hit_ms, flying);
    fs::remove_all(folder, error);
    return 0;
}
