// The demo's drones seen whole under the null host: Dustbowl's plane,
// locomotive and buggy in their own colours, the same on every run, and
// gone with the option that switches them off.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/program_test_support.h"
#include "host/test_folder.h"

namespace fs = std::filesystem;

namespace {

const int kDrones_run_seconds = 140;

struct tColour_box {
    int low[3];
    int high[3];
};
// The three types' flat colours as the lit 16-bit view draws them: the
// plane's green (not the head-up's pure green), the locomotive's deep blue,
// the buggy's magenta.
const tColour_box kPlane_green = {{0, 130, 30}, {40, 230, 110}};
const tColour_box kTrain_blue = {{0, 20, 130}, {40, 70, 255}};
const tColour_box kCar_magenta = {{120, 0, 80}, {255, 60, 200}};

// Pixels of a captured frame below the head-up's top band inside the box.
int PixelsIn(const std::string& path, const tColour_box& box) {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels = ReadCapturedFrame(path, &width, &height);
    int count = 0;
    for (int y = 30; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const uint8_t* p = &pixels[((size_t)y * width + x) * 4];
            bool inside = true;
            for (int c = 0; c < 3; c++) {
                inside = inside && p[c] >= box.low[c] && p[c] <= box.high[c];
            }
            count += inside;
        }
    }
    return count;
}

pid_t StartDronesRun(const TempFolder& folder) {
    fs::create_directories(folder.Path("captures"));
    return Start(folder.path(), {"-nocutscenes"},
                 {{"RUCKSTORM_INPUT_SCRIPT", RUCKSTORM_SOURCE_DIR "/demo/drones.script"},
                  {"RUCKSTORM_LOG", folder.Path("run.log")},
                  {"RUCKSTORM_CAPTURE_DIR", folder.Path("captures")}},
                 folder.Path("run.out"));
}

}  // namespace

// Driving the lap's first half without opponents: the plane over the track,
// the locomotive beyond the back straight and the buggy ahead on it show in
// their colours; two runs capture the same frames to the byte; with
// "DronesOn 0" in the options none of the three colours is seen.
TEST(DemoDrones, TheDronesShowInTheirColoursTheSameOnEveryRunAndNotWhenSwitchedOff) {
    TempFolder folders[3] = {TempFolder("ruckstorm_drones_a"), TempFolder("ruckstorm_drones_b"),
                             TempFolder("ruckstorm_drones_off")};
    pid_t runs[3];
    for (int r = 0; r < 3; r++) {
        CopyDemoGame(folders[r]);
        DropDemoRaceOpponents(folders[r]);
        if (r == 2) {
            std::ofstream(folders[r].Path("DATA/OPTIONS.TXT")) << "DronesOn 0\n";
        }
        runs[r] = StartDronesRun(folders[r]);
    }
    for (int r = 0; r < 3; r++) {
        ASSERT_EQ(Wait(runs[r], kDrones_run_seconds), 0) << ReadWholeFile(folders[r].Path("run.out"));
        EXPECT_EQ(ReadWholeFile(folders[r].Path("run.log")).find("FATAL"), std::string::npos);
    }
    const struct {
        const char* capture;
        tColour_box colour;
    } sights[] = {{"drones-plane", kPlane_green}, {"drones-train", kTrain_blue}, {"drones-car", kCar_magenta}};
    for (const auto& sight : sights) {
        SCOPED_TRACE(sight.capture);
        std::string name = std::string("captures/") + sight.capture + ".png";
        EXPECT_GT(PixelsIn(folders[0].Path(name), sight.colour), 15);
        EXPECT_EQ(ReadWholeFile(folders[0].Path(name)), ReadWholeFile(folders[1].Path(name)));
        EXPECT_EQ(PixelsIn(folders[2].Path(name), sight.colour), 0);
    }
}
