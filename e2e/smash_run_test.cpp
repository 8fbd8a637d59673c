// End to end: the demo car smashes Dustbowl's window pane, set across the
// start straight's right half (with the crate, the fence and the shop
// window beyond) in this test's copy of the demo, and cracks the shop
// window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/program_test_support.h"
#include "platform/demo_smash_lane.h"

namespace {

struct tFrame {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

tFrame Capture(const TempFolder& folder, const char* name) {
    tFrame frame;
    frame.pixels =
        ReadCapturedFrame(folder.Path(std::string("captures/") + name + ".png"), &frame.width, &frame.height);
    return frame;
}

// Pixels that differ between two frames inside a box.
int Changed(const tFrame& a, const tFrame& b, int left, int top, int right, int bottom) {
    int changed = 0;
    for (int y = top; y < bottom; y++) {
        for (int x = left; x < right; x++) {
            size_t at = 4 * ((size_t)y * a.width + x);
            changed += a.pixels[at] != b.pixels[at] || a.pixels[at + 1] != b.pixels[at + 1] ||
                       a.pixels[at + 2] != b.pixels[at + 2];
        }
    }
    return changed;
}

TEST(SmashRun, TheCarShattersTheWindowAndCracksTheShopWindowTheSameWayOnEveryRun) {
    TempFolder folders[2] = {TempFolder("ruckstorm_smash_a"), TempFolder("ruckstorm_smash_b")};
    for (const TempFolder& folder : folders) {
        CopyDemoGame(folder);
        ASSERT_TRUE(SetDemoSmashLane(folder.Path("DATA/ACTORS/DUSTACC.ACT")));
        std::filesystem::create_directories(folder.Path("captures"));
        int code = RunProgram(folder.path(), {"-nocutscenes"},
                              {{"RUCKSTORM_INPUT_SCRIPT", RUCKSTORM_SOURCE_DIR "/demo/smash.script"},
                               {"RUCKSTORM_LOG", folder.Path("run.log")},
                               {"RUCKSTORM_CAPTURE_DIR", folder.Path("captures")}},
                              folder.Path("run.out"));
        ASSERT_EQ(code, 0) << ReadWholeFile(folder.Path("run.out"));
        EXPECT_EQ(ReadWholeFile(folder.Path("run.log")).find("FATAL"), std::string::npos);
    }
    for (const char* name : {"pane-whole", "pane-broken", "shopwin-whole", "shopwin-cracked"}) {
        tFrame a = Capture(folders[0], name), b = Capture(folders[1], name);
        ASSERT_FALSE(a.pixels.empty()) << name;
        EXPECT_EQ(a.pixels, b.pixels) << name << ": two runs smash alike";
    }
    // The pane stood in the middle of the view; broken, it is gone from there.
    tFrame whole = Capture(folders[0], "pane-whole"), broken = Capture(folders[0], "pane-broken");
    int w = whole.width, h = whole.height;
    EXPECT_GT(Changed(whole, broken, w * 2 / 5, h / 4, w * 3 / 5, h / 2), w * h / 200);
    // The shop window fills the view's middle ahead; cracked, its pale
    // glass turns dark.
    tFrame shop = Capture(folders[0], "shopwin-whole"), cracked = Capture(folders[0], "shopwin-cracked");
    EXPECT_GT(Changed(shop, cracked, w * 9 / 20, h / 3, w * 7 / 10, h / 2), w * h / 100);
}

}  // namespace
