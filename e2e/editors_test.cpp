// The in-race editors seen whole under the null host: the cheat code typed
// in a race, a crate dropped in edit mode "Accessories" and a water box in
// "Special Volumes", checked by properties of captured frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/program_test_support.h"
#include "host/test_folder.h"

namespace fs = std::filesystem;

namespace {

// The pixels of a rectangle that differ between two frames.
int ChangedPixels(const tFrame& a, const tFrame& b, int left, int top, int right, int bottom) {
    int changed = 0;
    for (int y = top; y < bottom; y++) {
        for (int x = left; x < right; x++) {
            changed += !std::equal(a.At(x, y), a.At(x, y) + 3, b.At(x, y));
        }
    }
    return changed;
}

TEST(Editors, ACrateAndAVolumesBoxDroppedInTheRaceShow) {
    TempFolder folder("ruckstorm_editors");
    CopyDemoGame(folder);
    DropDemoRaceOpponents(folder);
    fs::create_directories(folder.Path("captures"));
    int code = Wait(Start(folder.path(), {"-nocutscenes"},
                          {{"RUCKSTORM_INPUT_SCRIPT", RUCKSTORM_SOURCE_DIR "/demo/edit.script"},
                           {"RUCKSTORM_LOG", folder.Path("run.log")},
                           {"RUCKSTORM_CAPTURE_DIR", folder.Path("captures")}},
                          folder.Path("run.out")),
                    180);
    ASSERT_EQ(code & 0xFF, 0);
    tFrame before = ReadFrame(folder.Path("captures/edit-before.png"));
    tFrame accessory = ReadFrame(folder.Path("captures/edit-accessory.png"));
    tFrame volumes = ReadFrame(folder.Path("captures/edit-volumes.png"));
    ASSERT_EQ(before.width, 640);
    ASSERT_EQ(accessory.width, 640);
    ASSERT_EQ(volumes.width, 640);
    // Between the camera and the car, below the notices: the crate.
    EXPECT_GT(ChangedPixels(before, accessory, 260, 200, 380, 280), 2000);
    EXPECT_LT(ChangedPixels(before, accessory, 0, 300, 200, 380), 100);
    // Around the car and the camera: the box's sides and the water's tint.
    EXPECT_GT(ChangedPixels(accessory, volumes, 0, 300, 200, 380), 10000);
    // Both were saved at once.
    EXPECT_TRUE(fs::exists(folder.Path("DATA/ACTORS/DUSTACC autosave.ACT")));
    EXPECT_TRUE(fs::exists(folder.Path("DATA/RACES/DUSTBOWL/SPECSAVE.TXT")));
}

}  // namespace
