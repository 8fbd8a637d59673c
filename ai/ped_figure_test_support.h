// The pedestrian tests' small world: the three-bone figure BOB of the
// skeleton tests as a pedestrian, a settings file of the test's, and flat
// ground built from triangles of a spawn material.
#ifndef AI_PED_FIGURE_TEST_SUPPORT_H
#define AI_PED_FIGURE_TEST_SUPPORT_H

#include <cstdio>
#include <string>
#include <vector>

#include "ai/pedestrians.h"
#include "ai/skeleton_test_support.h"
#include "kit/kit_memory.h"
#include "platform/game_clock.h"
#include "platform/random.h"
#include "platform/storage.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "world/track.h"

// A SETTINGS.TXT: every value its own, no giblets, sprays or debris.
inline std::string PedSettingsText(const std::string& move_sets = "1\n2, 6, 90, 1, 2\n",
                                   const std::string& groups = "1\n1\nBOB\n", const std::string& animals = "0\n") {
    // The three arguments are joined on unchanged at the end, in the order move sets, groups,
    // animals, so each must bring its own line ends. The defaults give one group holding BOB and
    // no animals.
    return "11\n7\n30\n2\n8\n1.5\n500, 300, 100\n5, 3, 2\n20\n30\n1.25\n0.75\n"
           "0\nsphereclumped\n0.02\nimpact\n0.5, 2\n0.5\n0.3\n0.4\n0.1\n10\n0.6, 1.2\n"
           "0\n0\n0\n0\nnone\n4, 200, 10\nsphereclumped\n0.01\nimpact\n0.3, 1\n0.4\n0.2\n0.3\n0\n0\n0.3, 0.6\n"
           "0.5\n0\n144, 0, 0\nDROP.DAT\n0\n" +
           move_sets + groups + animals;
}

// Builds the world in SetUp but reads no settings and makes no pedestrians. A test calls Settings,
// then Spawns, lays Ground, offers it through Spawn or uses SpawnOnSpot, and then runs Frame.
class PedFigureTest : public BipedTest {
  public:
    void SetUp() override {
        BipedTest::SetUp();
        // A fixed seed makes the random choices the same in each run.
        SeedRandom(7);
        gNet_mode = 0;
        gAnimals_on = 1;
        gGore_level = 0;
        gRoot_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        // BrActorAdd returns the child it added, so gNon_track_actor hangs under the root and goes
        // with it when TearDown frees the root.
        gNon_track_actor = BrActorAdd(gRoot_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
        // The track globals are saved and blanked here and put back in TearDown, so a test's
        // ground does not leak into the next one.
        saved_track_ = gTrack_spec;
        gTrack_spec = tTrack_spec{};
        saved_accessories_ = gTrack_accessories_actor;
        gTrack_accessories_actor = nullptr;
        BrMatrix34Identity(&gCamera_to_world);
        gFrame_start_time = 10000;
        gFrame_time = 40;
        gLost_time = 0;
        std::snprintf(gPed_folder, sizeof(gPed_folder), "PEDS");
        // Room for a crowd awake (and in the physics) at once, a falling
        // move and a panic played once.
        std::string form = BipedForm("HUMANOID\n1\n2\n-2\n");
        // Overwrites the first eight characters of the form's text, so it depends on how BipedForm
        // begins; a change there has to be matched here.
        form.replace(0, 8, "120\n2\n120\n2\n");
        // The extra moves go in just before the end marker. If the marker is missing, find returns
        // npos and replace throws.
        form.replace(form.find("END OF MOVES"), 0,
                     "72\n10\n-\n0, 0, 0\nSTAND.MOV\n0\n2\n10\nXZ\n0, 0, 2\nWALKX.MOV\n1\n");
        WritePed("FORMS/BIPED.TXT", form);
        WritePed("PEEPS/BOB/BOB.TXT",
                 "BIPED\nBIPED\nSTART OF BONES\n"
                 "BODY\nTORSO.DAT\n"
                 "HEAD\nHEAD.DAT, HEAD2.DAT\n0, 0.1, 0\n0, 0.3, 0\n"
                 "LEG\nLEG.DAT\n0, 0.25, 0\n0, -0.3, 0\n"
                 "END OF BONES\nSTART OF MOVES\n30\n1\nGROUND\n0.2\n40\n1\nGROUND\n0.2\nEND OF MOVES\n"
                 "-0.3, -0.6, -0.2\n0.3, 0.6, 0.2\n0, 0, 0\nBOBSOUND.TXT\nJUMPHEIGHT\n0.1\n");
        WritePed("SOUND/BOBSOUND.TXT", "0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n");
        Box("DROP.DAT", {{0.1f, 0.1f, 0.1f}}, {}, Material("DROP.MAT", 0x900000));
        texture_ = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 4, nullptr, 0);
        // The name is allocated as a child of the pixelmap, so BrPixelmapFree releases it too. The
        // map is registered under this name, and TearDown must remove it before freeing it.
        texture_->identifier = BrResStrDup(texture_, "BOBB");
        BrMapAdd(texture_);
        InitBoner(&gPed_callbacks);
        MakePedCachePools();
        InitPedProcessCache();
    }
    void TearDown() override {
        DisposePedestrians();
        DisposeBoner();
        DisposePedSettings();
        FreePedCachePools();
        // The accessories actor does not hang under gRoot_actor, so freeing the root would miss
        // it. The global that still points at it is restored a few lines down.
        for (br_actor* a : ground_) {
            BrActorFree(a);
        }
        BrMapRemove(texture_);
        BrPixelmapFree(texture_);
        gTrack_accessories_actor = saved_accessories_;
        gTrack_spec = saved_track_;
        BrActorFree(gRoot_actor);
        gRoot_actor = nullptr;
        gFrame_start_time = 0;
        gFrame_time = 0;
        gAnimals_on = 0;
        BipedTest::TearDown();
    }
    void Settings(const std::string& text = PedSettingsText()) {
        WritePed("SETTINGS.TXT", text);
        ReadPedSettings();
    }
    // The spawn section of a track file, read.
    void Spawns(const std::string& text) {
        WriteData("SPAWN.TXT", "@\n" + text);
        tFile_handle file = WRfopen(DataPath("SPAWN.TXT").c_str(), "rt");
        // A failed ASSERT returns from this helper alone; the calling test carries on, with no
        // spawn materials read.
        ASSERT_NE(file, 0);
        LoadPedSpawnMaterials(file);
        PackedFile_Close(file);
    }
    // A flat square of two triangles (side, centred at x, z, height y) as
    // accessories the ground queries find; its model, offered to spawning.
    br_model* Ground(const std::string& name, float x, float y, float z, float side, br_material* material) {
        br_model* model = BrModelAllocate(name.c_str(), 4, 2);
        // Half the side to each way: side 4 at x = 10, z = 0 covers x from 8 to 12 and z from -2
        // to 2.
        float h = side * 0.5f;
        BrVector3Set(&model->vertices[0].p, x - h, y, z - h);
        BrVector3Set(&model->vertices[1].p, x - h, y, z + h);
        BrVector3Set(&model->vertices[2].p, x + h, y, z + h);
        BrVector3Set(&model->vertices[3].p, x + h, y, z - h);
        // Two triangles sharing the diagonal from corner 0 to corner 2, both wound so that their
        // normals point up.
        const int faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int f = 0; f < 2; f++) {
            for (int k = 0; k < 3; k++) {
                model->faces[f].vertices[k] = (br_uint16)faces[f][k];
            }
            model->faces[f].material = material;
        }
        BrModelUpdate(model, BR_MODU_ALL);
        BrModelAdd(model);
        models_.push_back(model);
        AddToWorld(model);
        return model;
    }
    // The spawn list's pedestrians created on one small triangle of the
    // material at the origin.
    void SpawnOnSpot(br_material* material) {
        // All corners lie within 0.1 of the origin along x and z, so a figure starts there
        // wherever in the triangle it is put. The spot is not passed to AddToWorld, so the ground
        // queries need a separate Ground to find.
        br_model* spot = BrModelAllocate("SPOT", 3, 1);
        BrVector3Set(&spot->vertices[0].p, -0.1f, 0.0f, -0.1f);
        BrVector3Set(&spot->vertices[1].p, 0.0f, 0.0f, 0.1f);
        BrVector3Set(&spot->vertices[2].p, 0.1f, 0.0f, -0.1f);
        for (int k = 0; k < 3; k++) {
            spot->faces[0].vertices[k] = (br_uint16)k;
        }
        spot->faces[0].material = material;
        BrModelUpdate(spot, BR_MODU_ALL);
        BrModelAdd(spot);
        models_.push_back(spot);
        CreatePedestrian(&spot->faces[0], spot);
        // Ends the creating of pedestrians. Spawn does not do this, so a test that uses Spawn
        // makes the call itself after its last model.
        TrimPedestrianArray();
    }
    void AddToWorld(br_model* model) {
        // Made on first use, as SetUp leaves it null. Only this parent goes into ground_: the
        // model actors are its children and are freed with it.
        if (gTrack_accessories_actor == nullptr) {
            gTrack_accessories_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
            ground_.push_back(gTrack_accessories_actor);
        }
        br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        actor->model = model;
        BrActorAdd(gTrack_accessories_actor, actor);
    }
    void Spawn(br_model* model) {
        for (int f = 0; f < model->nfaces; f++) {
            CreatePedestrian(&model->faces[f], model);
        }
    }
    void Frame() {
        // The clock moves before the pedestrians are processed, so the first frame runs at 10040
        // and 25 frames make one second.
        gFrame_start_time += gFrame_time;
        ProcessPedestrians();
    }
    void CameraAt(float x, float y, float z) {
        // Changes the translation row alone; the camera keeps the unturned axes SetUp gave it.
        gCamera_to_world.m[3][0] = x;
        gCamera_to_world.m[3][1] = y;
        gCamera_to_world.m[3][2] = z;
    }
    br_pixelmap* texture_ = nullptr;
    std::vector<br_actor*> ground_;
    tTrack_spec saved_track_{};
    br_actor* saved_accessories_ = nullptr;
};

#endif
