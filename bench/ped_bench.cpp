// The pedestrians' frame step on Dustbowl peopled to the limit: a copy of
// the demo folder whose spawn densities give 2000 pedestrians, the camera
// standing among the walkers of the start straight's kerb, so that every
// one of them is woken and the 100 processing records serve them in turn.
// After a warm-up, a fixed number of frames of `ProcessPedestrians` is
// timed against one plain pass over the records (the camera-box test of
// every record, as the step's first loop makes it). Prints, as its last
// line:
//   ped_ms=... active=... ratio=...
// (plain_ms, the pass's time, and count, the pedestrians, before them).
// Arguments: [game folder (default: the build's demo folder)] [frames].
#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ai/ai.h"
#include "ai/drones.h"
#include "ai/ped_files.h"
#include "ai/pedestrians.h"
#include "game/frame_render.h"
#include "game/game_hooks.h"
#include "game/game_main.h"
#include "host/host.h"
#include "kit/kit.h"
#include "physics/prax.h"
#include "platform/data_files.h"
#include "platform/game_clock.h"
#include "platform/packed_file.h"
#include "platform/pd_services.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/utility.h"
#include "race/race_info.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "world/track.h"

namespace fs = std::filesystem;

namespace {

const int kWarm_up_frames = 20;
const int kPlain_repeats = 2000;

double Now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Replaces the first density line after a spawn material's name.
bool SetDensity(std::string* text, const std::string& material, const std::string& density) {
    size_t at = text->find("\n" + material + " ");
    size_t group = at == std::string::npos ? at : text->find("// group", at);
    size_t line = group == std::string::npos ? group : text->find('\n', group);
    size_t end = line == std::string::npos ? line : text->find('\n', line + 1);
    if (end == std::string::npos) {
        return false;
    }
    text->replace(line + 1, end - line - 1, density);
    return true;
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

}  // namespace

int main(int argc, char** argv) {
    fs::path demo = argc > 1 ? fs::path(argv[1]) : fs::path(RUCKSTORM_DEMO_DIR);
    int frames = argc > 2 ? std::atoi(argv[2]) : 200;
    frames = frames > 0 ? frames : 200;
    fs::path folder = fs::temp_directory_path() / ("ped_bench_" + std::to_string(getpid()));
    std::error_code error;
    fs::copy(demo, folder, fs::copy_options::recursive, error);
    fs::path track = folder / "DATA" / "RACES" / "DUSTBOWL" / "DUSTBOWL.TXT";
    std::string text((std::istreambuf_iterator<char>(std::ifstream(track).rdbuf())), std::istreambuf_iterator<char>());
    if (error || !SetDensity(&text, "1KERB.MAT", "1500") || !SetDensity(&text, "2VERGE.MAT", "300")) {
        std::fprintf(stderr, "ped_bench: cannot copy %s or set its densities\n", demo.c_str());
        fs::remove_all(folder, error);
        return 1;
    }
    std::ofstream(track) << text;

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
    gRoot_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    gNon_track_actor = BrActorAdd(gRoot_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
    CreateStorageSpace(0, &gGeneral_storage, 500, 5, 500, 500, 10);
    tStorage_space ped_storage{};
    CreateStorageSpace(0, &ped_storage, 100, 10, 50, 300, 100);
    gPed_storage = &ped_storage;
    std::snprintf(gPed_folder, sizeof(gPed_folder), "PEDS");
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

    // Among the walkers of the start straight's right kerb.
    BrMatrix34Identity(&gCamera_to_world);
    gCamera_to_world.m[3][0] = 1.6f;
    gCamera_to_world.m[3][1] = 0.3f;
    gCamera_to_world.m[3][2] = -8.0f;
    gFrame_start_time = 10000;
    gFrame_time = 40;
    gLost_time = 0;
    WakeAllNearPeds();
    for (int f = 0; f < kWarm_up_frames; f++) {
        gFrame_start_time += gFrame_time;
        ProcessPedestrians();
    }
    double start = Now();
    for (int f = 0; f < frames; f++) {
        gFrame_start_time += gFrame_time;
        ProcessPedestrians();
    }
    double ped_ms = (Now() - start) / frames;
    int active = gPed_active_count;

    volatile int inside = 0;
    start = Now();
    for (int r = 0; r < kPlain_repeats; r++) {
        inside = inside + PlainPass(gCamera_to_world.m[3]);
    }
    double plain_ms = (Now() - start) / kPlain_repeats;

    std::printf("count=%d plain_ms=%.5f\n", gPedestrian_count, plain_ms);
    std::printf("ped_ms=%.4f active=%d ratio=%.1f\n", ped_ms, active, plain_ms > 0.0 ? ped_ms / plain_ms : 0.0);
    fs::remove_all(folder, error);
    return 0;
}
