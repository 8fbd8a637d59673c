// The demo's action replay under the null host: a race played backwards,
// from the start and fast, its head-up over the replayed frames and a
// movie written when the replay ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/program_test_support.h"
#include "host/test_folder.h"

namespace fs = std::filesystem;

namespace {

const int kReplay_run_seconds = 140;
// The progress bar's middle line at 640 x 480.
const int kBar_middle_y = 449;
const int kBar_from = 443;
const int kBar_to = 612;

struct tFrame {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    uint32_t At(int x, int y) const {
        const uint8_t* p = &pixels[((size_t)y * width + x) * 4];
        return p[0] << 16 | p[1] << 8 | p[2];
    }
};

tFrame ReadFrame(const TempFolder& folder, const std::string& name) {
    tFrame frame;
    frame.pixels = ReadCapturedFrame(folder.Path("captures/" + name + ".png"), &frame.width, &frame.height);
    return frame;
}

// The colours along the progress bar's middle line.
std::vector<uint32_t> BarColours(const tFrame& frame) {
    std::vector<uint32_t> colours;
    for (int x = kBar_from; x < kBar_to; x++) {
        uint32_t c = frame.At(x, kBar_middle_y);
        if (colours.empty() || colours.back() != c) {
            colours.push_back(c);
        }
    }
    return colours;
}

TEST(DemoReplay, TheRaceReplaysBothWaysUnderItsHeadupAndIsSavedAsAMovie) {
    TempFolder folder("ruckstorm_replay");
    CopyDemoGame(folder);
    fs::create_directories(folder.Path("captures"));
    pid_t run = Start(folder.path(), {"-nocutscenes"},
                      {{"RUCKSTORM_INPUT_SCRIPT", RUCKSTORM_SOURCE_DIR "/demo/replay.script"},
                       {"RUCKSTORM_LOG", folder.Path("run.log")},
                       {"RUCKSTORM_CAPTURE_DIR", folder.Path("captures")}},
                      folder.Path("run.out"));
    ASSERT_EQ(Wait(run, kReplay_run_seconds), 0) << ReadWholeFile(folder.Path("run.out"));
    tFrame paused = ReadFrame(folder, "replay-paused");
    tFrame backwards = ReadFrame(folder, "replay-backwards");
    tFrame forwards = ReadFrame(folder, "replay-forwards");
    ASSERT_EQ(paused.width, 640);
    ASSERT_EQ(backwards.width, 640);
    ASSERT_EQ(forwards.width, 640);
    // At the newest frame the bar is full: one colour; part way, two.
    EXPECT_EQ(BarColours(paused).size(), 1u);
    EXPECT_EQ(BarColours(backwards).size(), 2u);
    EXPECT_EQ(BarColours(forwards).size(), 2u);
    // The view above the head-up changes as the replay moves.
    int changed = 0;
    for (int y = 40; y < 340; y++) {
        for (int x = 0; x < 640; x++) {
            changed += paused.At(x, y) != backwards.At(x, y);
        }
    }
    EXPECT_GT(changed, 640 * 300 / 10);
    EXPECT_TRUE(fs::exists(folder.Path("DATA/MOVIE000.MOV")));
    EXPECT_GT(fs::file_size(folder.Path("DATA/MOVIE000.MOV")), 10000u);
    EXPECT_FALSE(fs::exists(folder.Path("DATA/QTTMP")) && !fs::is_empty(folder.Path("DATA/QTTMP")));
}

// Leaving a replay played backwards over walkers handed to the physics,
// the race goes on and ends without a fault (it stepped a walker the
// replay had taken out of its body: a crash).
TEST(DemoReplay, TheRaceGoesOnAfterAReplayPlayedBackOverTheWalkers) {
    TempFolder folder("ruckstorm_replay_resume");
    CopyDemoGame(folder);
    pid_t run = Start(folder.path(), {"-nocutscenes"},
                      {{"RUCKSTORM_INPUT_SCRIPT", RUCKSTORM_SOURCE_DIR "/demo/replay_resume.script"},
                       {"RUCKSTORM_FRAME_MS", "25"},
                       {"RUCKSTORM_LOG", folder.Path("run.log")}},
                      folder.Path("run.out"));
    EXPECT_EQ(Wait(run, kReplay_run_seconds), 0) << ReadWholeFile(folder.Path("run.out"));
}

}  // namespace
