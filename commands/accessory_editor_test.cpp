// The accessory editor on the demo track: drops and their names, the
// turns, the saves and their numbers, pick-ups read back, and refusals.
#include "commands/accessory_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "commands/commands_test_support.h"
#include "kit/model.h"
#include "kit/registry.h"
#include "world/track.h"

namespace {

using AccessoryEditorTest = EditorTrackTest;

// Names come in child list order, so two results compare equal only when nothing was added,
// removed or moved. An actor without an identifier counts as an empty string, which keeps the
// number of entries right.
std::vector<std::string> ChildNames() {
    std::vector<std::string> names;
    for (br_actor* child = gTrack_accessories_actor->children; child != nullptr; child = child->next) {
        names.push_back(child->identifier != nullptr ? child->identifier : "");
    }
    return names;
}

// The first actor of that name, or nullptr, which the tests use to show that an accessory is
// absent.
br_actor* Child(const std::string& name) {
    for (br_actor* child = gTrack_accessories_actor->children; child != nullptr; child = child->next) {
        if (child->identifier != nullptr && name == child->identifier) {
            return child;
        }
    }
    return nullptr;
}

// Looks at the 3x3 part alone: the translation in row 3 is ignored, while a scale fails the test
// just as a turn does.
bool RotationIsIdentity(const br_matrix34& m) {
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            if (std::fabs(m.m[r][c] - (r == c ? 1.0f : 0.0f)) > 1e-5f) {
                return false;
            }
        }
    }
    return true;
}

TEST_F(AccessoryEditorTest, TheSameAccessoryDroppedTwiceGetsTwoOwnModelsWithConsecutiveSerials) {
    // The count is compared as a difference, so models the track brought along do not matter.
    int models = gNum_accessory_models;
    DropAccessory(0, 0);
    DropAccessory(0, 0);
    // These two must stop the test on failure, because the lines below read through the returned
    // pointers.
    ASSERT_NE(Child("@RAT0000.ACT"), nullptr);
    ASSERT_NE(Child("@RAT0001.ACT"), nullptr);
    EXPECT_EQ(LastNotice(), "Shat out @RAT0001.ACT");
    EXPECT_EQ(gNum_accessory_models, models + 2);
    br_model* crate = BrModelFind("CRATE");
    // The model is neither the registered one nor the other drop's, so baking one drop cannot
    // change anything else.
    EXPECT_NE(Child("@RAT0000.ACT")->model, crate);
    EXPECT_NE(Child("@RAT0000.ACT")->model, Child("@RAT0001.ACT")->model);
    // Dropped onto the road under the camera, locked; its place is baked
    // into its own model when saved.
    const br_bounds3& box = Child("@RAT0001.ACT")->model->bounds;
    // The place is read from the model's bounds, not from the actor's matrix: bottom at height 0,
    // middle at x 0.5 and z -3.
    EXPECT_NEAR(box.min.v[1], 0.0f, 0.01f);
    EXPECT_NEAR((box.min.v[0] + box.max.v[0]) * 0.5f, 0.5f, 0.001f);
    EXPECT_NEAR((box.min.v[2] + box.max.v[2]) * 0.5f, -3.0f, 0.001f);
    EXPECT_EQ(gLocked_actor, Child("@RAT0001.ACT"));
    // Every change is saved at once under the autosave names.
    EXPECT_TRUE(std::filesystem::exists(Edit("DUSTACC autosave.ACT")));
    EXPECT_TRUE(std::filesystem::exists(Edit("DUSTACC autosave.DAT")));
    // Still 1 after two drops: it works as a flag, not as a count.
    EXPECT_EQ(gAccessories_edited, 1);
}

TEST_F(AccessoryEditorTest, ACapsLockDropTakesEntryEightyOnAndStaysUpright) {
    // The key must be held before the drop, which adds 80 for it: digit 1 becomes entry 81.
    Hold({"CAPSLOCK"});
    DropAccessory(1, 0);
    // Entry 81 of the demo list is the tyres.
    br_actor* dropped = Child("@YRE0000.ACT");
    ASSERT_NE(dropped, nullptr) << ::testing::PrintToString(ChildNames());
    EXPECT_TRUE(RotationIsIdentity(dropped->t.t.mat));
}

// Four turns add up to 65520 of the 65536 angle units in a circle. A pick-up is used because its
// turns stay in the actor's matrix.
TEST_F(AccessoryEditorTest, FourQuarterTurnsEndSixteenUnitsShort) {
    DropAccessory(5, 1);
    br_actor* pickup = gLocked_actor;
    ASSERT_NE(pickup, nullptr);
    // A copy, since the turns below change the actor's matrix in place.
    br_matrix34 start = pickup->t.t.mat;
    CycleRotateMode();
    EXPECT_EQ(LastNotice(), "Rotate mode: Y");
    for (int i = 0; i < 4; i++) {
        RotateLocked(kRotate_90);
    }
    br_matrix34 expected = start;
    // One turn by the summed angle stands for the four steps, so the comparison allows 1e-4 for
    // rounding. Row 3 is compared too: turning must not move the pick-up.
    BrMatrix34PreRotateY(&expected, static_cast<br_angle>(4 * kRotate_90));
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 3; c++) {
            EXPECT_NEAR(pickup->t.t.mat.m[r][c], expected.m[r][c], 1e-4f) << r << c;
        }
    }
    // 16 units short of a whole turn: not back at the start.
    EXPECT_GT(std::fabs(pickup->t.t.mat.m[0][2] - start.m[0][2]), 1e-4f);
}

TEST_F(AccessoryEditorTest, APlainSaveKeepsTheNumberedCopiesAndWritesTheNextNumber) {
    // The first save writes number 0000 and the second 0001; the plain DUSTACC names exist beside
    // them.
    ASSERT_EQ(SaveAccessories(), 1);
    ASSERT_EQ(SaveAccessories(), 1);
    for (const char* name :
         {"DUSTACC0000.ACT", "DUSTACC0000.DAT", "DUSTACC0001.ACT", "DUSTACC0001.DAT", "DUSTACC.ACT", "DUSTACC.DAT"}) {
        EXPECT_TRUE(std::filesystem::exists(Edit(name))) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(Edit("DUSTACC0002.ACT")));
    // No file with the .new ending may remain once a save has returned 1.
    EXPECT_FALSE(std::filesystem::exists(Edit("DUSTACC.ACT.new")));
}

TEST_F(AccessoryEditorTest, ADroppedPickupSavedAndReloadedIsThatPowerupsPickup) {
    // Left shift adds 10, so digit 2 drops power-up 12.
    Hold({"LSHIFT"});
    DropAccessory(2, 1);  // power-up 12
    ASSERT_EQ(SaveAccessories(), 1);
    LoadAccessories();
    EXPECT_EQ(LastNotice(), "Loading Additional Stuff");
    // A multiset, so that a pick-up doubled by the reload would fail the comparison.
    std::multiset<std::string> pickups;
    for (const std::string& name : ChildNames()) {
        // As the track reads a pick-up: '&', the mark 0xA3, the number.
        if (name.size() >= 4 && name[0] == '&' && static_cast<unsigned char>(name[1]) == 0xA3) {
            // The length test above guarantees both digits. The cast there matters because a
            // signed char holding 0xA3 would be negative and never match.
            pickups.insert(name.substr(2, 2));
        }
    }
    // the dropped one beside the demo track's own two
    EXPECT_EQ(pickups, (std::multiset<std::string>{"12", "66", "76", "86"}));
    // An ordinary name with '&' survives the reload as well and is not taken for a pick-up, as its
    // second byte is 'S'.
    EXPECT_NE(Child("&STAND"), nullptr);
}

TEST_F(AccessoryEditorTest, BakingATurnRewritesOnlyAModelTheActorOwns) {
    br_model* crate = BrModelFind("CRATE");
    ASSERT_NE(crate, nullptr);
    // Positions are copied out, because a wrong bake would change the very vertices compared
    // later.
    std::vector<br_vector3> before;
    for (int i = 0; i < crate->nvertices; i++) {
        before.push_back(crate->vertices[i].p);
    }
    // An actor showing the shared registered model, and an own copy.
    br_actor* shared = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    // The string is allocated as a child of the actor, so it is released together with it.
    shared->identifier = BrResStrDup(shared, "@HARED.ACT");
    shared->model = crate;
    shared->t.t.mat.m[3][0] = 1.0f;
    BrActorAdd(gTrack_accessories_actor, shared);
    // Locked by hand, since no drop has done it and RotateLocked works on the locked actor.
    gLocked_actor = shared;
    RotateLocked(kRotate_15);
    ASSERT_EQ(SaveAccessories(), 1);
    for (int i = 0; i < crate->nvertices; i++) {
        for (int k = 0; k < 3; k++) {
            // Exact equality: vertices that nobody touched must not differ even by rounding.
            EXPECT_EQ(crate->vertices[i].p.v[k], before[i].v[k]);
        }
    }
    // With a shared model the turn has to stay in the matrix, or it would be lost.
    EXPECT_FALSE(RotationIsIdentity(shared->t.t.mat));
    DropAccessory(0, 0);
    br_actor* own = gLocked_actor;
    RotateLocked(kRotate_15);
    // With its own model the turn moves into the vertices at once, without a call to
    // SaveAccessories here.
    EXPECT_TRUE(RotationIsIdentity(own->t.t.mat));
    for (int i = 0; i < crate->nvertices; i++) {
        EXPECT_EQ(crate->vertices[i].p.v[0], before[i].v[0]);
    }
}

TEST_F(AccessoryEditorTest, RefusedDropsLeaveTheSceneAsItWas) {
    std::vector<std::string> names = ChildNames();
    // The held keys add 150 to the digit, 10 for shift and 80 for caps lock among them: 9 becomes
    // 159.
    Hold({"LSHIFT", "LALT", "LCTRL", "CAPSLOCK"});
    DropAccessory(9, 0);  // entry 159: past the list's end
    EXPECT_EQ(LastNotice(), "CAN'T FIND ACCESSRY.TXT ENTRY 159");
    Hold({});
    int models = gNum_accessory_models;
    // The table is made to look full for one drop, and the true count is put back before anything
    // else uses it.
    gNum_accessory_models = kMax_accessory_models;
    DropAccessory(0, 0);
    gNum_accessory_models = models;
    EXPECT_EQ(LastNotice(), "CAN'T SHIT CRATE.ACT BECAUSE THE MODEL TABLE IS FULL");
    EXPECT_EQ(ChildNames(), names);
    EXPECT_EQ(gLocked_actor, nullptr);
}

TEST_F(AccessoryEditorTest, AFailedSaveIsShownAndLeavesNoFileBehind) {
    // The folder does not exist, so the file cannot be opened for writing.
    std::snprintf(gTrack_spec.accessory_actor_file, kPath_capacity, "%s", Edit("NO/SUCH/DUSTACC.ACT").c_str());
    EXPECT_EQ(SaveAccessories(), 0);
    // A search pinned to position 0 tests the beginning of the notice and leaves the rest open.
    EXPECT_EQ(LastNotice().rfind("Could not save ", 0), 0u) << LastNotice();
}

TEST_F(AccessoryEditorTest, DeletingTheLockedAccessoryFreesItsOwnModel) {
    DropAccessory(0, 0);
    // Counted after the drop, so the deletion must bring it down by exactly one.
    int models = gNum_accessory_models;
    br_actor* dropped = gLocked_actor;
    ASSERT_NE(dropped, nullptr);
    DeleteAccessory();
    EXPECT_EQ(LastNotice(), "Murdered @RAT0000.ACT");
    EXPECT_EQ(gNum_accessory_models, models - 1);
    EXPECT_EQ(Child("@RAT0000.ACT"), nullptr);
    EXPECT_EQ(gLocked_actor, nullptr);
    // The registered crate must outlive the dropped copy.
    EXPECT_NE(BrModelFind("CRATE"), nullptr);
}

TEST_F(AccessoryEditorTest, TheMoveAndScaleKeysChangeTheLockedActor) {
    // A pick-up again, so the move and the scale can be read from its matrix.
    DropAccessory(5, 1);
    br_actor* pickup = gLocked_actor;
    float x = pickup->t.t.mat.m[3][0];
    MoveLocked(0, 0.2f);
    EXPECT_FLOAT_EQ(pickup->t.t.mat.m[3][0], x + 0.2f);
    CycleScaleMode();
    EXPECT_EQ(LastNotice(), "Scale mode: X");
    ScaleLocked(1.2f);
    EXPECT_FLOAT_EQ(pickup->t.t.mat.m[0][0], 1.2f);
    EXPECT_FLOAT_EQ(pickup->t.t.mat.m[1][1], 1.0f);
    // Straightening clears the scale along with any turn but keeps the place, as the last check
    // shows.
    StraightenLocked();
    EXPECT_TRUE(RotationIsIdentity(pickup->t.t.mat));
    EXPECT_FLOAT_EQ(pickup->t.t.mat.m[3][0], x + 0.2f);
}

}  // namespace
