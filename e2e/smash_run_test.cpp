// End to end: the demo car smashes Dustbowl's window pane, set across the
// start straight's right half in this test's copy of the demo.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/program_test_support.h"
#include "kit/actor.h"
#include "kit/datafile.h"
#include "kit/kit.h"
#include "kit/model.h"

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

// The copy's accessories: the grandstand and, ahead of the player's grid
// slot, Dustbowl's window pane (its smashable model) across the right lane.
void PutThePaneInTheLane(const TempFolder& folder) {
    ASSERT_EQ(BrBegin(), BRE_OK);
    br_actor* root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    const struct {
        const char* name;
        const char* model;
        float x, y, z;
    } actors[] = {{"&STAND", "&STAND", -4.0f, 0.75f, -7.5f}, {"&WINDOW.ACT", "WINDOW.DAT", 0.5f, 0.3f, -9.0f}};
    for (const auto& a : actors) {
        br_actor* actor = BrActorAdd(root, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
        actor->identifier = BrResStrDup(actor, a.name);
        actor->model = BrModelAllocate(a.model, 0, 0);
        actor->t.type = BR_TRANSFORM_MATRIX34;
        BrMatrix34Identity(&actor->t.t.mat);
        actor->t.t.mat.m[3][0] = a.x;
        actor->t.t.mat.m[3][1] = a.y;
        actor->t.t.mat.m[3][2] = a.z;
    }
    EXPECT_EQ(BrActorSave(folder.Path("DATA/ACTORS/DUSTACC.ACT").c_str(), root), 1u);
    for (br_actor* child = root->children; child != nullptr; child = child->next) {
        BrModelFree(child->model);
    }
    BrActorFree(root);
    BrEnd();
}

TEST(SmashRun, TheCarShattersTheWindowTheSameWayOnEveryRun) {
    TempFolder folders[2] = {TempFolder("ruckstorm_smash_a"), TempFolder("ruckstorm_smash_b")};
    for (const TempFolder& folder : folders) {
        CopyDemoGame(folder);
        PutThePaneInTheLane(folder);
        std::filesystem::create_directories(folder.Path("captures"));
        int code = RunProgram(folder.path(), {"-nocutscenes"},
                              {{"RUCKSTORM_INPUT_SCRIPT", RUCKSTORM_SOURCE_DIR "/demo/smash.script"},
                               {"RUCKSTORM_LOG", folder.Path("run.log")},
                               {"RUCKSTORM_CAPTURE_DIR", folder.Path("captures")}},
                              folder.Path("run.out"));
        ASSERT_EQ(code, 0) << ReadWholeFile(folder.Path("run.out"));
        EXPECT_EQ(ReadWholeFile(folder.Path("run.log")).find("FATAL"), std::string::npos);
    }
    for (const char* name : {"pane-whole", "pane-broken"}) {
        tFrame a = Capture(folders[0], name), b = Capture(folders[1], name);
        ASSERT_FALSE(a.pixels.empty()) << name;
        EXPECT_EQ(a.pixels, b.pixels) << name << ": two runs smash alike";
    }
    // The pane stood in the middle of the view; broken, it is gone from there.
    tFrame whole = Capture(folders[0], "pane-whole"), broken = Capture(folders[0], "pane-broken");
    int w = whole.width, h = whole.height;
    EXPECT_GT(Changed(whole, broken, w * 2 / 5, h / 4, w * 3 / 5, h / 2), w * h / 200);
}

}  // namespace
