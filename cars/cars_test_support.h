// Shared helpers of the car tests: a data folder, a root for the cars'
// actors, a storage space, and a small car made with the kit's writer.
#ifndef CARS_CARS_TEST_SUPPORT_H
#define CARS_CARS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/drones.h"
#include "ai/ped_test_support.h"
#include "cars/car_loader.h"
#include "game/race_disposal.h"
#include "host/test_folder.h"
#include "kit/kit.h"
#include "kit/kit_test_support.h"
#include "physics/physics_interface.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/data_files.h"
#include "platform/data_path_test_support.h"
#include "platform/pd_services.h"
#include "platform/platform_test_support.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/utility.h"
#include "platform/win32_main.h"
#include "race/general_tables.h"
#include "world/track.h"

// Gives each test an empty platform, its own DATA folder, an actor root and a storage space. Tests
// write a car with WriteCarModels and load it with Load; TearDown disposes whatever was loaded.
class CarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        PackedFile_Init();
        data_path_.Use(folder_.Path("DATA"));
        std::filesystem::create_directories(folder_.Path("DATA"));
        gFull_install = 1;
        // Lets a test ask for a file that does not exist without that being fatal.
        gAllow_open_to_fail = 1;
        gBack_screen_type = BR_PMT_RGB_565;
        gNon_track_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        CreateStorageSpace(0, &space_, 100, 10, 100, 100, 0);
        ClearCarLoadingSlots();
    }
    void TearDown() override {
        // The cars go first: they were loaded with space_, which is emptied and freed below, and
        // the actor root is freed only after them.
        for (auto& [car, index] : loaded_) {
            DisposeCar(car, index);
        }
        ClearCarLoadingSlots();
        EmptyStorageSpace(&space_);
        FreeStorageSpaceArrays(&space_);
        BrActorFree(gNon_track_actor);
        gNon_track_actor = nullptr;
        PackedFile_Init();
        data_path_.Restore();
        gBack_screen_type = 0;
        EndPlatformTest();
    }

    // Loads a car and remembers it for disposal.
    void Load(const char* file_name, int driver, tCar_spec* car, int index = 1) {
        // The pointer is used again in TearDown, so the car must outlive the test's body; a local
        // variable there would be gone by then. The index is kept because DisposeCar needs the one
        // used for loading.
        loaded_.push_back({car, index});
        LoadCar(file_name, driver, car, index, "Tester", &space_);
    }
    std::string Write(const std::string& relative, const std::string& text) {
        return folder_.Write("DATA/" + relative, text);
    }

    // A car folder CARS\<base> with a body model <base> (and <base>.1 when
    // two levels), four wheel models and the actor file <base>.ACT.
    void WriteCarModels(const std::string& base, bool two_levels) {
        std::string dir = folder_.Path("DATA/CARS/" + base);
        std::filesystem::create_directories(dir);
        std::vector<br_model*> models;
        // The main body has two copies of the box, 16 vertices, and the optional second level has
        // one, 8 vertices, so the two levels differ in detail.
        models.push_back(Box(base.c_str(), 0.6f, 0.4f, 1.4f, 2));
        if (two_levels) {
            models.push_back(Box((base + ".1").c_str(), 0.6f, 0.4f, 1.4f, 1));
        }
        const char* wheels[] = {"FLWHEEL", "FRWHEEL", "RLWHEEL", "RRWHEEL"};
        for (const char* w : wheels) {
            models.push_back(Box(w, 0.1f, 0.2f, 0.2f, 1));
        }
        // A failed assertion here returns only from this helper, and the calling test goes on.
        ASSERT_EQ(BrModelSaveMany((dir + "/" + base + ".DAT").c_str(), models.data(), (br_uint32)models.size()),
                  models.size());
        for (br_model* m : models) {
            BrModelFree(m);
        }
        std::vector<br_model*> names;
        // Makes an actor whose model is empty and carries only a name: the saved actor file refers
        // to models by name, and the shapes are in the .DAT file. These models are collected in
        // names because freeing an actor does not free its model.
        auto actor = [&](const std::string& name, const char* model) {
            br_actor* a = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
            // Allocated under the actor, so the string is released together with it.
            a->identifier = BrResStrDup(a, name.c_str());
            a->model = BrModelAllocate(model, 0, 0);
            names.push_back(a->model);
            return a;
        };
        br_actor* root = actor(base + ".ACT", base.c_str());
        // The x and z of each wheel, in the order of wheels: front left first, with the front at
        // negative z.
        const float places[4][2] = {{-0.3f, -0.45f}, {0.3f, -0.45f}, {-0.3f, 0.45f}, {0.3f, 0.45f}};
        for (int i = 0; i < 4; i++) {
            br_actor* w = actor(std::string(wheels[i]) + ".ACT", wheels[i]);
            w->t.type = BR_TRANSFORM_MATRIX34;
            BrMatrix34Translate(&w->t.t.mat, places[i][0], -0.1f, places[i][1]);
            BrActorAdd(root, w);
        }
        ASSERT_EQ(BrActorSave((dir + "/" + base + ".ACT").c_str(), root), 1u);
        // Also frees the four wheel actors, which are its children.
        BrActorFree(root);
        for (br_model* m : names) {
            BrModelFree(m);
        }
    }

    // A box model of s copies (more copies: more vertices).
    static br_model* Box(const char* name, float x, float y, float z, int copies) {
        br_model* model = BrModelAllocate(name, 8 * copies, 12 * copies);
        static const int kFaces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                                          {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
        for (int c = 0; c < copies; c++) {
            for (int i = 0; i < 8; i++) {
                // Each further copy is one percent larger than the first, so no corner falls on
                // the corner of another copy.
                float grow = 1.0f + 0.01f * (float)c;
                // The bits of i choose the sides: i = 5 is +x, -y, +z. The sizes are full widths,
                // so x = 0.6 puts corners at -0.3 and 0.3.
                BrVector3Set(&model->vertices[8 * c + i].p, (i & 1 ? x : -x) / 2 * grow, (i & 2 ? y : -y) / 2 * grow,
                             (i & 4 ? z : -z) / 2 * grow);
            }
            for (int f = 0; f < 12; f++) {
                for (int k = 0; k < 3; k++) {
                    // The face table counts within one box; 8 * c moves it on to the vertices of
                    // copy c.
                    model->faces[12 * c + f].vertices[k] = (br_uint16)(8 * c + kFaces[f][k]);
                }
            }
        }
        BrModelUpdate(model, BR_MODU_ALL);
        return model;
    }

    TempFolder folder_{"rs_cars"};
    DataPathForTest data_path_;
    tStorage_space space_{};
    // The cars to dispose, each with its loading index; the cars themselves belong to the test.
    std::vector<std::pair<tCar_spec*, int>> loaded_;
};

// A flat square of ground, half_size each way of the origin at height y: two
// faces of the material (null: entry 0) in the smoothing group.
inline br_model* MakeFlatGroundModel(float half_size, float y, br_material* material = nullptr,
                                     br_uint16 smoothing = 0) {
    br_model* model = BrModelAllocate("ground", 4, 2);
    const float e = half_size;
    BrVector3Set(&model->vertices[0].p, -e, y, -e);
    BrVector3Set(&model->vertices[1].p, e, y, -e);
    BrVector3Set(&model->vertices[2].p, e, y, e);
    BrVector3Set(&model->vertices[3].p, -e, y, e);
    // Both faces are wound so that their normals point up the y axis.
    const int faces[2][3] = {{0, 2, 1}, {0, 3, 2}};
    for (int f = 0; f < 2; f++) {
        for (int k = 0; k < 3; k++) {
            model->faces[f].vertices[k] = (br_uint16)faces[f][k];
        }
        model->faces[f].material = material;
        model->faces[f].smoothing = smoothing;
    }
    // Must be set before the update, which could otherwise merge vertices.
    model->flags |= BR_MODF_DONT_WELD;
    BrModelUpdate(model, BR_MODU_ALL);
    return model;
}

// The build's demo data folder for the cars, the physics empty and every
// power level's factor 1.
inline void UseDemoDataForCars(DataPathForTest& data_path) {
    data_path.UseDemo();
    // Names the resolution file that goes with the demo data.
    std::snprintf(gPlayer_car_resolution_file, sizeof(gPlayer_car_resolution_file), "RESDATA.TXT");
    PRAXSetWorkspace(gPhysics_workspace, kPhysics_workspace_size);
    PRAXReset();
    for (float& factor : gPower_level_factors) {
        factor = 1.0f;
    }
}

// The demo track in gTrack_spec with its race information, the race's
// material modifiers its own; Dispose puts the modifiers back.
struct DemoTrackForTest {
    // Needs a matching Dispose, which puts back the globals changed here and frees both
    // allocations. A second Load before that would lose the saved modifiers.
    void Load() {
        // The drone block is the drones' (their tests read it): skipped here.
        SetDronesOn(0);
        CreateStorageSpace(0, &gTrack_storage_space, 500, 50, 500, 500, 50);
        // Clears whatever an earlier test left before the track is loaded into it.
        gTrack_spec = tTrack_spec{};
        info = new tRace_info{};
        pedestrians.Start();
        LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info);
        saved_modifiers = new tMaterial_modifiers[kMaterial_modifier_count];
        // The old modifiers are saved before the track's own replace them; the physics reads the
        // table in gRace_info, not the one in info.
        std::memcpy(saved_modifiers, gRace_info.material_modifiers, sizeof(gRace_info.material_modifiers));
        std::memcpy(gRace_info.material_modifiers, info->material_modifiers, sizeof(gRace_info.material_modifiers));
    }
    // Only valid after Load, since it copies from saved_modifiers. The physics is reset before the
    // track is disposed, and the track's storage is emptied after that.
    void Dispose() {
        PRAXReset();
        DisposeTrack(&gTrack_spec);
        pedestrians.End();
        // Has to come before the delete, as the saved copy is the source.
        std::memcpy(gRace_info.material_modifiers, saved_modifiers, sizeof(gRace_info.material_modifiers));
        delete[] saved_modifiers;
        delete info;
        EmptyStorageSpace(&gTrack_storage_space);
        FreeStorageSpaceArrays(&gTrack_storage_space);
        SetDronesOn(1);
    }
    tRace_info* info = nullptr;
    DemoPedestriansForTest pedestrians;
    tMaterial_modifiers* saved_modifiers = nullptr;
};

#endif
