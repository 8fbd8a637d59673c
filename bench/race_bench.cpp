// Whole race frames of the demo game under the null host: the program is
// started on a copy of the demo folder with a fixed input script (the menus'
// Return, then steering and throttle held in turn), and the race loop's
// frames are timed from its step announcements: the car and physics update,
// the frame rendering (the sparks' and the smoke's drawing included), the
// opponents' frame (five opponents race: the copied race list gives the
// demo race five) and the rest (the visual effects' frame step and the
// explosions among it). After the warm-up, the mean of a fixed
// number of frames is compared with the kit's plain fill of one frame's
// colour and depth pixels (the back screen and its depth buffer) measured in
// the same run. A digest of the measured frames' pictures goes to stderr
// (the same for any change that keeps the pixels). Prints, as its last line:
//   frame_ms=... physics_ms=... render_ms=... ai_ms=... other_ms=... fill_ms=... ratio=... recording=...
//   drone_ms=... ped_ms=...
// (drone_ms: the drones' frame alone, timed on the race as it stands once
// the measured frames are over; ped_ms: the pedestrians' frame step, left
// out of other_ms).
// Arguments: [game folder (default: the build's demo folder)] [frames]
// [shadow level (default 3)] [action replay recording: 1 on (default), 0 off].
#include <unistd.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ai/drones.h"
#include "ai/opponent_records.h"
#include "game/frame_render.h"
#include "game/game_hooks.h"
#include "game/game_main.h"
#include "game/race_loop.h"
#include "host/host.h"
#include "kit/pixelmap.h"
#include "platform/demo_race_drivers.h"
#include "platform/draw_2d.h"
#include "platform/pd_services.h"
#include "platform/win32_main.h"
#include "replay/pipe_events.h"

namespace fs = std::filesystem;

namespace {

const int kWarm_up_frames = 10;
const int kFill_repeats = 50;
const int kDrone_repeats = 200;
int gMeasured_frames = 300;

// The script: into the race from the main menus (Start race, then newgame's
// OK), then throttle, and the steering held hard over at speed so that the
// tyres slide and lay skid marks (virtual-clock ms; 40 ms a frame; the cars
// move some 12 s in).
const char kScript[] =
    "at 1600 key down RETURN\n"
    "at 1700 key up RETURN\n"
    "at 3000 key down RETURN\n"
    "at 3100 key up RETURN\n"
    "at 6300 key down UP\n"
    "at 13800 key down LEFT\n"
    "at 15800 key up LEFT\n"
    "at 16300 key up UP\n"
    "at 16300 key down SPACE\n"
    "at 17300 key up SPACE\n";
int gShadow_level_asked = 3;
int gRecording = 1;

// The options file of the copied folder with the shadow level asked for.
void SetShadowLevelOption(const fs::path& options) {
    std::ifstream in(options);
    std::string text, line;
    bool found = false;
    while (std::getline(in, line)) {
        if (line.rfind("ShadowLevel ", 0) == 0) {
            line = "ShadowLevel " + std::to_string(gShadow_level_asked);
            found = true;
        }
        text += line + "\n";
    }
    if (!found) {
        text += "ShadowLevel " + std::to_string(gShadow_level_asked) + "\n";
    }
    std::ofstream(options) << text;
}

double Now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct tFrame_figures {
    int frames = 0;
    double frame = 0, physics = 0, render = 0, ai = 0, ped = 0;
};

tFrame_figures gTotals;
uint64_t gDigest = 14695981039346656037ull;
int gFrame_number = 0;
double gFrame_start = 0, gPhysics_start = 0, gRender_start = 0, gAI_start = 0, gPed_start = 0;
const char* gPrevious_step = "";
fs::path gFolder;

void RemoveFolder() {
    std::error_code error;
    fs::remove_all(gFolder, error);
}

double FillMs() {
    double best = 1e30;
    for (int i = 0; i < kFill_repeats; i++) {
        double start = Now();
        BrPixelmapFill(gBack_screen, 0x12341234u);
        BrPixelmapFill(gDepth_buffer, 0xFFFFFFFFu);
        double t = Now() - start;
        best = t < best ? t : best;
    }
    return best;
}

// The mean of the drones' frames run after the race's (40 ms of AI time each).
double DroneMs() {
    std::fprintf(stderr, "race_bench: %d drones, %d processing, %d shown\n", gNum_drones, gDrones_processing,
                 gDrones_shown);
    double start = Now();
    for (int i = 0; i < kDrone_repeats; i++) {
        gAI_time += 40;
        ProcessDrones();
    }
    return (Now() - start) / kDrone_repeats;
}

void Report() {
    double n = gTotals.frames > 0 ? gTotals.frames : 1;
    double frame = gTotals.frame / n, physics = gTotals.physics / n, render = gTotals.render / n, ai = gTotals.ai / n;
    double ped = gTotals.ped / n;
    double fill = gBack_screen != nullptr && gDepth_buffer != nullptr ? FillMs() : 0.0;
    std::fprintf(stderr, "race_bench: %d frames measured after %d of warm-up, digest=%016llx\n", gTotals.frames,
                 kWarm_up_frames, (unsigned long long)gDigest);
    double drone = DroneMs();
    std::printf(
        "frame_ms=%.4f physics_ms=%.4f render_ms=%.4f ai_ms=%.4f other_ms=%.4f fill_ms=%.4f ratio=%.2f recording=%d "
        "drone_ms=%.4f ped_ms=%.4f\n",
        frame, physics, render, ai, frame - physics - render - ai - ped, fill, fill > 0 ? frame / fill : 0.0,
        gRecording, drone, ped);
    std::fflush(stdout);
}

// Adds the back screen's pixels to the digest, eight bytes at a time.
void DigestFrame() {
    if (gBack_screen == nullptr || gBack_screen->pixels == nullptr) return;
    const size_t bytes = (size_t)gBack_screen->width * BrPixelmapPixelSize(gBack_screen->type);
    for (int y = 0; y < gBack_screen->height; y++) {
        const uint8_t* row =
            static_cast<const uint8_t*>(gBack_screen->pixels) + (std::ptrdiff_t)y * gBack_screen->row_bytes;
        for (size_t x = 0; x < bytes; x += 8) {
            uint64_t word = 0;
            std::memcpy(&word, row + x, bytes - x < 8 ? bytes - x : 8);
            gDigest = (gDigest ^ word) * 0x100000001B3ull;
        }
    }
}

void Observe(const char* step) {
    double now = Now();
    bool measuring = gFrame_number > kWarm_up_frames;
    if (std::strcmp(gPrevious_step, "UpdateCarsAndPhysics") == 0 && measuring) {
        gTotals.physics += now - gPhysics_start;
    }
    if (std::strcmp(gPrevious_step, "RenderFrame") == 0 && measuring) {
        gTotals.render += now - gRender_start;
    }
    if (std::strcmp(gPrevious_step, "ProcessAI") == 0 && measuring) {
        gTotals.ai += now - gAI_start;
    }
    if (std::strcmp(gPrevious_step, "ProcessPedestrians") == 0 && measuring) {
        gTotals.ped += now - gPed_start;
    }
    // The first frame's InitActionReplay has run: recording off when asked.
    if (!gRecording && std::strcmp(gPrevious_step, "InitActionReplay") == 0) {
        AllocatePipeBuffers(0, kPipe_event_type_count, gPipe_event_types);
    }
    gPrevious_step = step;
    if (std::strcmp(step, "Timers_StartFrame") == 0) {
        gFrame_number++;
        gFrame_start = now;
    } else if (std::strcmp(step, "UpdateCarsAndPhysics") == 0) {
        gPhysics_start = now;
    } else if (std::strcmp(step, "RenderFrame") == 0) {
        gRender_start = now;
    } else if (std::strcmp(step, "ProcessAI") == 0) {
        gAI_start = now;
    } else if (std::strcmp(step, "ProcessPedestrians") == 0) {
        gPed_start = now;
    } else if (std::strcmp(step, "RaceEndTest") == 0 && measuring) {
        gTotals.frame += now - gFrame_start;
        DigestFrame();
        if (++gTotals.frames == gMeasured_frames) {
            Report();
            gRace_step_observer = nullptr;
            QuitGame();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    fs::path demo = argc > 1 ? fs::path(argv[1]) : fs::path(RUCKSTORM_DEMO_DIR);
    if (argc > 2) {
        gMeasured_frames = std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : gMeasured_frames;
    }
    if (argc > 3) {
        gShadow_level_asked = std::atoi(argv[3]);
    }
    if (argc > 4) {
        gRecording = std::atoi(argv[4]) != 0;
    }
    if (!fs::is_directory(demo / "DATA")) {
        std::fprintf(stderr, "race_bench: no game folder with DATA at %s\n", demo.string().c_str());
        return 1;
    }
    gFolder = fs::temp_directory_path() / ("race_bench_" + std::to_string(getpid()));
    std::error_code error;
    fs::copy(demo, gFolder, fs::copy_options::recursive, error);
    if (error) {
        std::fprintf(stderr, "race_bench: cannot copy the game folder: %s\n", error.message().c_str());
        return 1;
    }
    std::atexit(RemoveFolder);
    std::ofstream(gFolder / "bench.script") << kScript;
    SetShadowLevelOption(gFolder / "DATA" / "OPTIONS.TXT");
    // Five opponents (drivers 0 to 4) in the first race.
    SetDemoRaceDrivers((gFolder / "DATA" / "RACES.TXT").string(), {0, 1, 2, 3, 4});
    setenv("RUCKSTORM_HOST", "null", 1);
    setenv("RUCKSTORM_INPUT_SCRIPT", (gFolder / "bench.script").c_str(), 1);
    unsetenv("RUCKSTORM_CAPTURE_DIR");
    if (chdir(gFolder.c_str()) != 0 || !HostInit()) {
        std::fprintf(stderr, "race_bench: the machine layer could not start\n");
        return 1;
    }
    gRace_step_observer = Observe;
    char command_line[] = "-nocutscenes";
    InstallGameHooks();
    WinMain(nullptr, nullptr, command_line, 1);
    // The game ends through QuitGame once the frames are measured; a game
    // that returns (or quits first) measured too few.
    std::fprintf(stderr, "race_bench: the game ended after %d measured frames\n", gTotals.frames);
    return 1;
}
