// Dustbowl's accessories rewritten for tests and benchmarks that want its
// smashable props in the cars' way: the grandstand, and the window pane,
// the crate, the fence and the shop window across the start straight's
// right half.
#ifndef PLATFORM_DEMO_SMASH_LANE_H
#define PLATFORM_DEMO_SMASH_LANE_H

#include <string>

#include "kit/actor.h"
#include "kit/datafile.h"
#include "kit/kit.h"
#include "kit/model.h"

// Writes the accessories actor file (DATA/ACTORS/DUSTACC.ACT of a copied
// demo) with the kit running for the call; true when written.
inline bool SetDemoSmashLane(const std::string& path) {
    if (BrBegin() != BRE_OK) {
        return false;
    }
    br_actor* root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    const struct {
        const char* name;
        const char* model;
        float x, y, z;
    } actors[] = {{"&STAND", "&STAND", -4.0f, 0.75f, -7.5f},
                  {"&WINDOW.ACT", "WINDOW.DAT", 0.5f, 0.3f, -9.0f},
                  {"&CRATE.ACT", "CRATE.DAT", 0.6f, 0.15f, -11.5f},
                  {"&FENCE.ACT", "FENCE.DAT", 0.6f, 0.125f, -13.5f},
                  {"&SHOPWIN.ACT", "-SHOPWIN.DAT", 0.6f, 0.3f, -15.0f}};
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
    bool written = BrActorSave(path.c_str(), root) == 1;
    for (br_actor* child = root->children; child != nullptr; child = child->next) {
        BrModelFree(child->model);
    }
    BrActorFree(root);
    BrEnd();
    return written;
}

#endif
