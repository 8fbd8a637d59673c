// The special-volume editor on the demo track: the boxes shown, drops from
// SPECVOL.TXT, deletion around the default volume, the 100-volume limit
// and SPECSAVE.TXT read back through the track reader.
#include "commands/special_volume_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cars/car_dynamics.h"
#include "commands/commands_test_support.h"
#include "kit/registry.h"
#include "physics/prax.h"
#include "platform/memory.h"
#include "platform/packed_file.h"
#include "world/special_volume.h"
#include "world/track.h"

namespace {

using SpecialVolumeEditorTest = EditorTrackTest;

// The demo track's volumes: the pond (a box), a plane, the default.
enum { kPond = 0, kDefault = 2, kDemo_volumes = 3 };

TEST_F(SpecialVolumeEditorTest, OnlyBoxVolumesGetABox) {
    ASSERT_EQ(gTrack_spec.special_volume_count, kDemo_volumes);
    StartSpecialVolumeEditing();
    // An assertion, because the checks below read through the actors that a started editor
    // creates.
    ASSERT_EQ(gSpecial_volume_editing, 1);
    ASSERT_NE(gSpecial_volume_actors[kPond], nullptr);
    EXPECT_EQ(gSpecial_volume_actors[1], nullptr);
    EXPECT_EQ(gSpecial_volume_actors[kDefault], nullptr);
    EXPECT_EQ(gSpecial_volume_actors[kPond]->parent, gNon_track_actor);
    // 12 triangles facing out and 12 facing in.
    EXPECT_EQ(gSpecial_volume_actors[kPond]->model->nfaces, 24);
    StopSpecialVolumeEditing();
    EXPECT_EQ(gSpecial_volume_actors[kPond], nullptr);
}

TEST_F(SpecialVolumeEditorTest, WithoutItsMaterialTheEditorRefusesToStart) {
    br_material* inside = BrMaterialFind("SPECVOL.MAT");
    ASSERT_NE(inside, nullptr);
    // Only taken out of the registry, not freed, so the same material can be added back.
    BrMaterialRemove(inside);
    StartSpecialVolumeEditing();
    // Put back right after the attempt, ahead of the checks, so that the registry is whole again
    // whatever they find.
    BrMaterialAdd(inside);
    EXPECT_EQ(gSpecial_volume_editing, 0);
    EXPECT_EQ(LastNotice(), "Can't edit special volumes without SPECVOL.MAT");
}

TEST_F(SpecialVolumeEditorTest, ADroppedTemplateIsABoxAtTheCarAndAMissingOneDropsNothing) {
    StartSpecialVolumeEditing();
    // SPECVOL.TXT has no fourth block here, so the count must not change.
    DropSpecialVolume(4);
    EXPECT_EQ(gTrack_spec.special_volume_count, kDemo_volumes);
    DropSpecialVolume(2);
    ASSERT_EQ(gTrack_spec.special_volume_count, kDemo_volumes + 1);
    const tSpecial_volume& dropped = gTrack_spec.special_volumes[kDemo_volumes];
    EXPECT_EQ(dropped.kind, kSpec_vol_box);
    EXPECT_FLOAT_EQ(dropped.gravity_multiplier, 0.33f);
    // The matrix comes from the car, which stands at x 0.5 and z -3.
    EXPECT_FLOAT_EQ(dropped.matrix.m[3][0], 0.5f);
    EXPECT_FLOAT_EQ(dropped.matrix.m[3][2], -3.0f);
    EXPECT_EQ(gLocked_actor, gSpecial_volume_actors[kDemo_volumes]);
    // The first number is the index of the new volume, counted from 0; the second is the template.
    EXPECT_EQ(LastNotice(), "Shat out special volume #3 (type 2)");
    // The car's point is in it now.
    br_vector3 at = {{0.5f, 0.0f, -3.0f}};
    EXPECT_EQ(FindSpecVolAtPoint(&at, nullptr, 0), &gTrack_spec.special_volumes[kDemo_volumes]);
}

TEST_F(SpecialVolumeEditorTest, ADroppedAndDeletedVolumeKeepsTheDefaultVolumesRecord) {
    ASSERT_EQ(gDefault_special_volume, &gTrack_spec.special_volumes[kDefault]);
    // Taken by value, because the record it is read from moves to a new array with the drop.
    float gravity = gDefault_special_volume->gravity_multiplier;
    StartSpecialVolumeEditing();
    DropSpecialVolume(1);
    // The drop replaced the array, so this holds only if the pointer was carried over to the same
    // index in the new one.
    EXPECT_EQ(gDefault_special_volume, &gTrack_spec.special_volumes[kDefault]);
    // No lock is needed first: a drop locks onto its own volume.
    DeleteSpecialVolume();
    EXPECT_EQ(gTrack_spec.special_volume_count, kDemo_volumes);
    EXPECT_EQ(LastNotice(), "There's been a special volumes MURDER!!");
    EXPECT_EQ(gDefault_special_volume, &gTrack_spec.special_volumes[kDefault]);
    EXPECT_EQ(gDefault_special_volume->kind, kSpec_vol_default);
    EXPECT_EQ(gDefault_special_volume->gravity_multiplier, gravity);
    EXPECT_EQ(gLocked_actor, nullptr);
}

TEST_F(SpecialVolumeEditorTest, DeletingTheVolumeBeforeTheDefaultMovesItsRecordDown) {
    StartSpecialVolumeEditing();
    // The car by the pond.
    car_.car_master_actor->t.t.mat.m[3][2] = -9.0f;
    LockOntoNearestSpecialVolume();
    EXPECT_EQ(LastNotice(), "Locked onto Special Volume #0");
    DeleteSpecialVolume();
    ASSERT_EQ(gTrack_spec.special_volume_count, kDemo_volumes - 1);
    // Record 0 went, so the default moved from index 2 to 1 and its pointer with it.
    EXPECT_EQ(gDefault_special_volume, &gTrack_spec.special_volumes[kDefault - 1]);
    EXPECT_EQ(gDefault_special_volume->kind, kSpec_vol_default);
    EXPECT_EQ(gTrack_spec.special_volumes[0].kind, kSpec_vol_plane);
    // Only the plane and the default are left, and neither has a box to lock onto.
    LockOntoNearestSpecialVolume();
    EXPECT_EQ(LastNotice(), "No special volumes to lock onto");
}

TEST_F(SpecialVolumeEditorTest, StraighteningTheLockedVolumeMakesA2By2By2BoxInItsPlace) {
    StartSpecialVolumeEditing();
    car_.car_master_actor->t.t.mat.m[3][2] = -9.0f;
    LockOntoNearestSpecialVolume();
    StraightenLocked();
    const tSpecial_volume& pond = gTrack_spec.special_volumes[kPond];
    // Straightening gives each axis a length of 1 around the same centre. With the centre's x at
    // -0.825, the box runs from -1.825 to 0.175. That the bounds changed shows the actor's new
    // matrix reached the volume.
    EXPECT_FLOAT_EQ(pond.bounds[0], -0.825f - 1.0f);
    EXPECT_FLOAT_EQ(pond.bounds[3], -0.825f + 1.0f);
    EXPECT_FLOAT_EQ(pond.bounds[2] + 1.0f, -9.25f);
    // With the editor off the transform keys act on accessories.
    StopSpecialVolumeEditing();
    // Freeing the locked box's display releases the lock.
    EXPECT_EQ(gLocked_actor, nullptr);
}

TEST_F(SpecialVolumeEditorTest, ADropPastAHundredVolumesIsRefused) {
    StartSpecialVolumeEditing();
    // The demo track starts with 3 volumes, so 97 drops fill it up.
    while (gTrack_spec.special_volume_count < kMax_edited_volumes) {
        int count = gTrack_spec.special_volume_count;
        DropSpecialVolume(3);
        // Stops the test if a drop adds nothing; the loop would otherwise never end.
        ASSERT_EQ(gTrack_spec.special_volume_count, count + 1);
    }
    DropSpecialVolume(3);
    EXPECT_EQ(gTrack_spec.special_volume_count, kMax_edited_volumes);
    EXPECT_EQ(LastNotice(), "Can't shit more than 100 special volumes");
}

TEST_F(SpecialVolumeEditorTest, SpecsaveReadsBackThroughTheTrackReader) {
    StartSpecialVolumeEditing();
    DropSpecialVolume(3);
    // The move changes y by 1 after the drop was already saved, so the file read below must have
    // been written again by the move.
    MoveLocked(1, 1.0f);
    tFile_handle file = PackedFile_Open(Edit("SPECSAVE.TXT").c_str(), "rt");
    ASSERT_NE(file, 0);
    tTrack_spec read{};
    // The reader may set the default volume to a record of the array it loads. That array is freed
    // at the end, so the old pointer is kept and put back.
    tSpecial_volume* saved_default = gDefault_special_volume;
    LoadSpecialVolumes(file, &read);
    PackedFile_Close(file);
    gDefault_special_volume = saved_default;
    ASSERT_EQ(read.special_volume_count, kDemo_volumes + 1);
    for (int i = 0; i < read.special_volume_count; i++) {
        const tSpecial_volume& a = gTrack_spec.special_volumes[i];
        const tSpecial_volume& b = read.special_volumes[i];
        EXPECT_EQ(a.kind, b.kind) << i;
        // The tolerances, half a unit in the second decimal here and in the third for the matrix,
        // leave room for rounding in a text file.
        EXPECT_NEAR(a.gravity_multiplier, b.gravity_multiplier, 0.005f) << i;
        // The matrix is compared for boxes only; for other kinds the loop ends at once.
        for (int r = 0; r < 4 && a.kind == kSpec_vol_box; r++) {
            for (int k = 0; k < 3; k++) {
                EXPECT_NEAR(a.matrix.m[r][k], b.matrix.m[r][k], 0.0005f) << i;
            }
        }
    }
    EXPECT_NEAR(read.special_volumes[kDemo_volumes].matrix.m[3][1], 1.0f, 0.0005f);
    MemFree(read.special_volumes);
}

TEST_F(SpecialVolumeEditorTest, TheRaceEndStopsTheEditorAndARaceBegunInItsModeStartsIt) {
    // Both must be set before the race starts, since KeyCommandsRaceStart decides from them
    // whether to start the editor.
    gCheat_state = kCheat_state_offline;
    gEdit_mode = eEdit_mode_special_volumes;
    KeyCommandsRaceStart();
    EXPECT_EQ(gSpecial_volume_editing, 1);
    KeyCommandsRaceEnd();
    EXPECT_EQ(gSpecial_volume_editing, 0);
    EXPECT_EQ(gSpecial_volume_actors[kPond], nullptr);
}

TEST_F(SpecialVolumeEditorTest, ABodyInAVolumeKeepsItsRecordWhenTheArrayChanges) {
    tCollision_object body{};
    car_.body = &body;
    int kept_count = gNum_active_cars;
    tCar_spec* kept_first = gActive_car_list[0];
    // Puts the test's car in the active list, one of the places where the editor looks for bodies
    // that point into the array.
    gActive_car_list[0] = &car_;
    gNum_active_cars = 1;
    StartSpecialVolumeEditing();
    body.volume = &gTrack_spec.special_volumes[kPond];
    body.surface_volume = &gTrack_spec.special_volumes[kDefault];
    DropSpecialVolume(1);
    // The array is a new one after the drop, but both pointers must name the same indexes in it.
    EXPECT_EQ(body.volume, &gTrack_spec.special_volumes[kPond]);
    EXPECT_EQ(body.surface_volume, &gTrack_spec.special_volumes[kDefault]);
    // Moves the car to the pond's centre, so that the pond is nearest and not the box just dropped
    // at the car's old place.
    car_.car_master_actor->t.t.mat.m[3][2] = -9.25f;
    car_.car_master_actor->t.t.mat.m[3][0] = -0.825f;
    LockOntoNearestSpecialVolume();
    DeleteSpecialVolume();
    // The body was in the deleted volume and is now in none, while its surface volume followed the
    // default record from index 2 to 1.
    EXPECT_EQ(body.volume, nullptr);
    EXPECT_EQ(body.surface_volume, &gTrack_spec.special_volumes[kDefault - 1]);
    EXPECT_EQ(body.surface_volume->kind, kSpec_vol_default);
    // The list and the car are put back because body is local and ends with the test.
    gActive_car_list[0] = kept_first;
    gNum_active_cars = kept_count;
    car_.body = nullptr;
}

}  // namespace
