// Shared helpers of the skeleton tests: a small content set written into a
// game folder of the test's, box models registered by name, and the
// callbacks recorded.
#ifndef AI_SKELETON_TEST_SUPPORT_H
#define AI_SKELETON_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ped_files.h"
#include "ai/skeleton.h"
#include "ai/skeleton_move_writer.h"
#include "game/game_test_support.h"
#include "kit/registry.h"
#include "physics/physics_interface.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/shared_records.h"

// What the callbacks were called with, in order.
struct tBoner_calls {
    std::vector<std::string> log;
    int at_rest_answer = 1;
    br_matrix34 rest_root = {};  // the root as the body came to rest
    int finished_answer = 0;
};
inline tBoner_calls gBoner_calls;

inline tBoner_callbacks RecordingBonerCallbacks() {
    tBoner_callbacks c = {};
    c.body_hit = [](tBoner_actor*, tCollision_object* body, tCollision_object*) {
        gBoner_calls.log.push_back(body != nullptr ? "hit" : "hit-driven");
    };
    c.body_at_rest = [](tBoner_actor* actor, tCollision_object*) {
        gBoner_calls.log.push_back("rest");
        gBoner_calls.rest_root = *GetBonedActorMatrix(actor);
        return gBoner_calls.at_rest_answer;
    };
    c.body_moved = [](tBoner_actor*, tCollision_object*, void*) { gBoner_calls.log.push_back("moved"); };
    c.move_finished = [](tBoner_actor*) {
        gBoner_calls.log.push_back("finished");
        return gBoner_calls.finished_answer;
    };
    c.form_freed = [](tBoner_form* form) {
        // Nothing of the form is released yet.
        gBoner_calls.log.push_back(std::string("form freed ") + form->name + " " +
                                   (form->bones != nullptr ? form->bones[0].name : "?"));
    };
    c.personality_freed = [](tBoner_personality* p) {
        gBoner_calls.log.push_back(std::string("personality freed ") + p->name + " " +
                                   (p->form != nullptr ? "form" : "?"));
    };
    return c;
}

// One key frame of a test move: the root's position and every bone's
// angles (x, y, z, 16-bit units).
struct tTest_pose {
    br_vector3 root;
    std::vector<br_euler> angles;
};

inline br_matrix34 PoseMatrix(const br_euler& e, const br_vector3& at) {
    br_matrix34 m;
    BrEulerToMatrix34(&m, &e);
    for (int i = 0; i < 3; i++) {
        m.m[3][i] = at.v[i];
    }
    return m;
}

class SkeletonTest : public GameDataTest {
  public:
    void SetUp() override {
        GameDataTest::SetUp();
        gBoner_calls = {};
        tBoner_callbacks callbacks = RecordingBonerCallbacks();
        InitBoner(&callbacks);
        gPed_storage = nullptr;
        gAction_replay_playing = 0;
        PRAXSetWorkspace(gPhysics_workspace, kPhysics_workspace_size);
        PRAXReset();
    }
    void TearDown() override {
        DisposeBoner();
        PRAXReset();
        for (br_model* m : models_) {
            BrModelRemove(m);
            BrModelFree(m);
        }
        for (br_material* m : materials_) {
            BrMaterialRemove(m);
            BrMaterialFree(m);
        }
        gNon_track_actor = nullptr;
        gAction_replay_playing = 0;
        GameDataTest::TearDown();
    }

    // A text file of the content set (a .TXT name gets its marker line).
    void WritePed(const std::string& name, const std::string& text) {
        bool marked = name.size() > 4 && name.substr(name.size() - 4) == ".TXT";
        WriteData("PEDS/" + name, (marked ? "@\n" : "") + text);
    }
    void WritePedBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteData("PEDS/" + name, std::string(bytes.begin(), bytes.end()));
    }
    // A move file of the named bones, one pose a frame.
    void WriteMove(const std::string& name, const std::vector<std::string>& bones,
                   const std::vector<tTest_pose>& poses) {
        tBoner_move_source source;
        source.bones = bones;
        for (const tTest_pose& pose : poses) {
            for (size_t b = 0; b < bones.size(); b++) {
                source.frames.push_back(PoseMatrix(pose.angles[b], b == 0 ? pose.root : br_vector3{}));
            }
        }
        WritePedBytes("MOVES/" + name, WriteBonerMoveBytes(source));
    }
    br_material* Material(const std::string& name, br_colour colour) {
        br_material* m = BrMaterialAllocate(name.c_str());
        m->colour = colour;
        m->flags = BR_MATF_LIGHT;
        m->ka = 0.6f;
        m->kd = 0.4f;
        BrMaterialAdd(m);
        BrMaterialUpdate(m, BR_MATU_ALL);
        materials_.push_back(m);
        return m;
    }
    // A box model centred at centre, registered under name.
    br_model* Box(const std::string& name, br_vector3 size, br_vector3 centre, br_material* material) {
        br_model* model = BrModelAllocate(name.c_str(), 8, 12);
        static const int kFaces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                                          {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
        for (int i = 0; i < 8; i++) {
            for (int a = 0; a < 3; a++) {
                model->vertices[i].p.v[a] = centre.v[a] + ((i >> a) & 1 ? 0.5f : -0.5f) * size.v[a];
            }
        }
        for (int f = 0; f < 12; f++) {
            for (int k = 0; k < 3; k++) {
                model->faces[f].vertices[k] = (br_uint16)kFaces[f][k];
            }
            model->faces[f].material = material;
        }
        BrModelUpdate(model, BR_MODU_ALL);
        BrModelAdd(model);
        models_.push_back(model);
        return model;
    }
    // Alternates made by the loader are freed with their personality; the
    // models the test made are its own.
    std::vector<br_model*> models_;
    std::vector<br_material*> materials_;
};

// A three-bone figure: BODY (root), HEAD on a universal neck, LEG on a
// hinge; moves 0 (one frame), 30 (a four-frame walk along z), 40 (a
// three-frame walk closed on x, played once).
class BipedTest : public SkeletonTest {
  public:
    void SetUp() override {
        SkeletonTest::SetUp();
        WriteBipedFiles();
    }
    static std::vector<std::string> Bones() { return {"BODY", "HEAD", "LEG"}; }
    static tTest_pose Pose(float z, int head_y, int leg_x) {
        return {{{0.0f, 1.0f, z}}, {{0, 0, 0, 0}, {0, (br_angle)head_y, 0, 0}, {(br_angle)leg_x, 0, 0, 0}}};
    }
    void WriteBipedFiles(const std::string& form_extra = "") {
        WritePed("REMAPS/HUMAN",
                 "START OF BONES\nBODY\n+X\n+Y\n+Z\n+X\n+Y\n+Z\nNEXT BONE\nHEAD\n+X\n+Y\n+Z\n+X\n+Y\n+Z\n"
                 "NEXT BONE\nLEG\n-X\n+Y\n+Z\n+X\n+Z\n+Y\nEND OF BONES\n");
        WritePed("FORMS/BIPED.TXT", BipedForm(form_extra));
        WriteMove("STAND.MOV", Bones(), {Pose(0, 0, 0)});
        WriteMove("WALK.MOV", Bones(),
                  {Pose(0, 0, 0), Pose(0.1f, 4096, 8192), Pose(0.2f, 0, 0), Pose(0.3f, 61440, 57344)});
        WriteMove("WALKX.MOV", Bones(), {Pose(0, 0, 0), Pose(0.1f, 4096, 8192), Pose(0.2f, 0, 0)});
        WritePed("MOVES/BIPED.TXT", "START OF MOVES\n30\n1.5\nNOTGROUND\n0.25\nEND OF MOVES\n");
        WritePed("PEEPS/BOB/BOB.TXT",
                 "BIPED\nBIPED\nSTART OF BONES\n"
                 "BODY\nTORSO.DAT\n"
                 "HEAD\nHEAD.DAT, HEAD2.DAT\n0, 0.1, 0\n0, 0.3, 0\n"
                 "LEG\nLEG.DAT\n0, 0.25, 0\n0, -0.3, 0\n"
                 "END OF BONES\nSTART OF MOVES\n40\n2\nGROUND\n0.5\nEND OF MOVES\n"
                 "-0.3, 0.6, -0.2\n0.3, -0.6, 0.2\n0, 0, 0\n");
        br_material* skin = Material("SKIN.MAT", 0xc08060);
        Box("TORSO.DAT", {{0.4f, 0.6f, 0.2f}}, {}, skin);
        Box("HEAD.DAT", {{0.2f, 0.2f, 0.2f}}, {}, skin);
        Box("HEAD2.DAT", {{0.25f, 0.25f, 0.25f}}, {}, skin);
        Box("LEG.DAT", {{0.15f, 0.5f, 0.15f}}, {}, skin);
    }
    static std::string BipedForm(const std::string& extra) {
        return "1\n2\n2\n2\nHUMAN\nSTART OF BONES\n"
               "BODY\n40000\nBOX\nNONE\nNEXT BONE\n"
               "HEAD\n5000\nSPHERE\nUNIVERSAL\n0\n2\nUNIVERSAL\n1, 0, 0\n0, 0, 1\n45\n30\nNEXT BONE\n"
               "LEG\n10000\nLINE\nHINGE\n0\n1\nPLANE\n0, 1, 0\n0, 0, 1\n60.7\n1, 0, 0\nEND OF BONES\n"
               "START OF MOVES\n"
               "0\n10\n-\n0, 0, 0\nSTAND.MOV\n0\n"
               "30\n10\n-\n0, 0, 0\nWALK.MOV\n0\n"
               "40\n20\nXZ\n0, 0, 2\nWALKX.MOV\n1\n"
               "END OF MOVES\n" +
               extra;
    }
};

#endif
