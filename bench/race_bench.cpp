// Whole race frames of the demo game under the null host: the program is
// started on a copy of the demo folder with a fixed input script (the menus'
// Return, then steering and throttle held in turn), and the race loop's
// frames are timed from its step announcements: the car and physics update,
// the frame rendering (the sparks' and the smoke's drawing included), the
// opponents' frame (five opponents race: the copied race list gives the
// demo race five) and the rest (the visual effects' frame step and the
// explosions among it). After the warm-up, a fixed number of frames is
// measured, drawn in turn on all the drawing threads and on the calling
// thread alone; the mean of each is compared with the kit's fill of one
// frame's colour and depth pixels (the back screen and its depth buffer) on
// as many threads, measured in the same run, and the mean on all threads
// with a plain scalar fill on one thread as well. A digest of the measured
// frames' pictures goes to stderr (the same for any change that keeps the
// pixels). Prints, as its last line (figures of all the threads, then of
// one: frame_1_ms and ratio_1, then the scalar fill's):
//   frame_ms=... physics_ms=... render_ms=... ai_ms=... other_ms=... fill_ms=... ratio=...
//   threads=... frame_1_ms=... fill_1_ms=... ratio_1=... scalar_fill_ms=... scalar_ratio=...
//   recording=... drone_ms=... ped_ms=... (worst_frame_ms: the longest measured frame)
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
#include "kit/render.h"
#include "platform/demo_race_drivers.h"
#include "platform/demo_smash_lane.h"
#include "platform/draw_2d.h"
#include "platform/pd_services.h"
#include "platform/win32_main.h"
#include "replay/pipe_events.h"

namespace fs = std::filesystem;

namespace {

const int kWarm_up_frames = 10;
const int kFill_repeats = 50;
const int kDrone_repeats = 200;
int gMeasured_frames = 420;

// The script: into the race from the main menus (Start race, then newgame's
// OK), then throttle down the right half of the start straight through the
// smashable window pane, crate and fence (set there in the copy), and the steering held hard over
// at speed so that the tyres slide and lay skid marks (virtual-clock ms; 40
// ms a frame; the cars move some 12 s in).
const char kScript[] =
    "at 1600 key down RETURN\n"
    "at 1700 key up RETURN\n"
    "at 3000 key down RETURN\n"
    "at 3100 key up RETURN\n"
    "at 6300 key down UP\n"
    "at 19300 key down LEFT\n"
    "at 21300 key up LEFT\n"
    "at 21800 key up UP\n"
    "at 21800 key down SPACE\n"
    "at 22800 key up SPACE\n";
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
    double worst = 0;  // the longest frame (the smashes' frames among them)
};

tFrame_figures gTotals, gTotals_one;  // on all the drawing threads, on one
bool gOne_thread = false;             // the frame being drawn on one thread
uint64_t gDigest = 14695981039346656037ull;
int gFrame_number = 0;
double gFrame_start = 0, gPhysics_start = 0, gRender_start = 0, gAI_start = 0, gPed_start = 0;
const char* gPrevious_step = "";
fs::path gFolder;

void RemoveFolder() {
    std::error_code error;
    fs::remove_all(gFolder, error);
}

// A fill of 16-bit pixels one at a time (not vectorised).
__attribute__((optimize("no-tree-vectorize"))) void ScalarFill(br_pixelmap* pm, uint16_t value) {
    for (int y = 0; y < pm->height; y++) {
        uint16_t* row =
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(pm->pixels) + (std::ptrdiff_t)y * pm->row_bytes);
        for (int x = 0; x < pm->width; x++) row[x] = value;
    }
}

// The best time of the back screen's and depth buffer's fills: the kit's
// on threads drawing threads (0: the machine's), or the scalar one.
double FillMs(int threads, bool scalar = false) {
    BrRenderThreadsSet(threads);
    double best = 1e30;
    for (int i = 0; i < kFill_repeats; i++) {
        double start = Now();
        if (scalar) {
            ScalarFill(gBack_screen, 0x1234);
            ScalarFill(gDepth_buffer, 0xFFFF);
        } else {
            BrPixelmapFillBanded(gBack_screen, 0x12341234u);
            BrPixelmapFillBanded(gDepth_buffer, 0xFFFFFFFFu);
        }
        double t = Now() - start;
        best = t < best ? t : best;
    }
    BrRenderThreadsSet(-1);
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
    const double ped = gTotals.ped / n;
    const double frame_1 = gTotals_one.frame / (gTotals_one.frames > 0 ? gTotals_one.frames : 1);
    const double worst = gTotals.worst > gTotals_one.worst ? gTotals.worst : gTotals_one.worst;
    BrRenderThreadsSet(-1);
    const int threads = BrRenderThreads() + 1;
    const bool filled = gBack_screen != nullptr && gDepth_buffer != nullptr;
    const double fill = filled ? FillMs(-1) : 0.0, fill_1 = filled ? FillMs(0) : 0.0;
    const double scalar_fill = filled ? FillMs(0, true) : 0.0;
    std::fprintf(stderr, "race_bench: %d frames measured after %d of warm-up, digest=%016llx\n",
                 gTotals.frames + gTotals_one.frames, kWarm_up_frames, (unsigned long long)gDigest);
    const double drone = DroneMs();
    std::printf(
        "frame_ms=%.4f physics_ms=%.4f render_ms=%.4f ai_ms=%.4f other_ms=%.4f worst_frame_ms=%.4f fill_ms=%.4f "
        "ratio=%.2f threads=%d frame_1_ms=%.4f fill_1_ms=%.4f ratio_1=%.2f scalar_fill_ms=%.4f scalar_ratio=%.2f "
        "recording=%d drone_ms=%.4f ped_ms=%.4f\n",
        frame, physics, render, ai, frame - physics - render - ai - ped, worst, fill, fill > 0 ? frame / fill : 0.0,
        threads, frame_1, fill_1, fill_1 > 0 ? frame_1 / fill_1 : 0.0, scalar_fill,
        scalar_fill > 0 ? frame / scalar_fill : 0.0, gRecording, drone, ped);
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
    tFrame_figures& totals = gOne_thread ? gTotals_one : gTotals;
    if (std::strcmp(gPrevious_step, "UpdateCarsAndPhysics") == 0 && measuring) {
        totals.physics += now - gPhysics_start;
    }
    if (std::strcmp(gPrevious_step, "RenderFrame") == 0 && measuring) {
        totals.render += now - gRender_start;
    }
    if (std::strcmp(gPrevious_step, "ProcessAI") == 0 && measuring) {
        totals.ai += now - gAI_start;
    }
    if (std::strcmp(gPrevious_step, "ProcessPedestrians") == 0 && measuring) {
        totals.ped += now - gPed_start;
    }
    // The first frame's InitActionReplay has run: recording off when asked.
    if (!gRecording && std::strcmp(gPrevious_step, "InitActionReplay") == 0) {
        AllocatePipeBuffers(0, kPipe_event_type_count, gPipe_event_types);
    }
    gPrevious_step = step;
    if (std::strcmp(step, "Timers_StartFrame") == 0) {
        gFrame_number++;
        // Measured frames are drawn on all the threads and on one in turn.
        gOne_thread = gFrame_number > kWarm_up_frames && gFrame_number % 2 == 0;
        BrRenderThreadsSet(gOne_thread ? 0 : -1);
        now = Now();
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
        totals.frame += now - gFrame_start;
        totals.frames++;
        totals.worst = now - gFrame_start > totals.worst ? now - gFrame_start : totals.worst;
        DigestFrame();
        if (gTotals.frames + gTotals_one.frames == gMeasured_frames) {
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
    // The smashable props across the lane the car drives down.
    if (!SetDemoSmashLane((gFolder / "DATA" / "ACTORS" / "DUSTACC.ACT").string())) {
        std::fprintf(stderr, "race_bench: cannot write the accessories\n");
        return 1;
    }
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
    std::fprintf(stderr, "race_bench: the game ended after %d measured frames\n", gTotals.frames + gTotals_one.frames);
    return 1;
}
