// End to end: power-ups given by the cheat mode's digit keys in a race, one
// held in the icon slot and used by key, one shown in the timer list; the
// icons and their values in the captured frames, the same on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "e2e/program_test_support.h"
#include "host/test_folder.h"

namespace fs = std::filesystem;

namespace {

int ChangedPixels(const tFrame& a, const tFrame& b, int left, int top, int right, int bottom) {
    int changed = 0;
    for (int y = top; y < bottom; y++) {
        for (int x = left; x < right; x++) {
            changed += !std::equal(a.At(x, y), a.At(x, y) + 3, b.At(x, y));
        }
    }
    return changed;
}

TEST(PowerupRun, AHeldAndATimedPowerupShowTheirIconsAndValuesAlikeOnEveryRun) {
    TempFolder folders[2] = {TempFolder("ruckstorm_powerup_a"), TempFolder("ruckstorm_powerup_b")};
    for (const TempFolder& folder : folders) {
        CopyDemoGame(folder);
        fs::create_directories(folder.Path("captures"));
        int code = Wait(Start(folder.path(), {"-nocutscenes"},
                              {{"RUCKSTORM_INPUT_SCRIPT", RUCKSTORM_SOURCE_DIR "/demo/powerup.script"},
                               {"RUCKSTORM_LOG", folder.Path("run.log")},
                               {"RUCKSTORM_CAPTURE_DIR", folder.Path("captures")}},
                              folder.Path("run.out")),
                        180);
        ASSERT_EQ(code & 0xFF, 0) << ReadWholeFile(folder.Path("run.out"));
    }
    const char* names[] = {"powerup-none", "powerup-held", "powerup-used", "powerup-after"};
    for (const char* name : names) {
        tFrame a = ReadFrame(folders[0].Path(std::string("captures/") + name + ".png"));
        tFrame b = ReadFrame(folders[1].Path(std::string("captures/") + name + ".png"));
        ASSERT_EQ(a.width, 640) << name;
        EXPECT_EQ(a.pixels, b.pixels) << name << ": two runs alike";
    }
    tFrame none = ReadFrame(folders[0].Path("captures/powerup-none.png"));
    tFrame held = ReadFrame(folders[0].Path("captures/powerup-held.png"));
    tFrame used = ReadFrame(folders[0].Path("captures/powerup-used.png"));
    tFrame after = ReadFrame(folders[0].Path("captures/powerup-after.png"));
    // The held icon top left, the timed one in the timer list top right.
    EXPECT_GT(ChangedPixels(none, held, 8, 40, 40, 72), 400);
    EXPECT_GT(ChangedPixels(none, held, 590, 96, 622, 128), 200);
    // Their values beside them count down while the afterburner burns.
    EXPECT_GT(ChangedPixels(held, used, 42, 44, 70, 64), 0);
    EXPECT_GT(ChangedPixels(held, used, 624, 100, 640, 120), 0);
    // Two seconds of its five burnt: still held, its value down again.
    EXPECT_GT(ChangedPixels(none, after, 8, 40, 40, 72), 400);
    EXPECT_GT(ChangedPixels(used, after, 42, 44, 70, 64), 0);
}

}  // namespace
