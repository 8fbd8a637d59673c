// What the effect modules of the track world share: the unit conversions,
// taking an actor out of the scene and the sprite models.
#ifndef WORLD_EFFECTS_INTERNAL_H
#define WORLD_EFFECTS_INTERNAL_H

#include "kit/actor.h"
#include "kit/maths.h"
#include "kit/model.h"
#include "kit/registry.h"
#include "platform/vectors.h"

namespace effects {

const float kPhysics_per_world = 6.9f;
const float kWorld_per_physics = 0.14492753f;

using namespace vector_ops;

inline void TakeOutOfScene(br_actor* actor) {
    if (actor != nullptr && actor->parent != nullptr) {
        BrActorRemove(actor);
    }
}

// A registered two-triangle sprite: corners of x, y, u, v; faces 0-1-2 and
// 0-2-3, or 0-2-1 and 0-3-2 when reversed. Null when it cannot be made.
inline br_model* NewSpriteModel(const char* name, const float corners[4][4], bool reversed) {
    br_model* model = BrModelAllocate(name, 4, 2);
    if (model == nullptr) {
        return nullptr;
    }
    for (int v = 0; v < 4; v++) {
        BrVector3Set(&model->vertices[v].p, corners[v][0], corners[v][1], 0.0f);
        model->vertices[v].map.v[0] = corners[v][2];
        model->vertices[v].map.v[1] = corners[v][3];
    }
    const int faces[2][2][3] = {{{0, 1, 2}, {0, 2, 3}}, {{0, 2, 1}, {0, 3, 2}}};
    for (int f = 0; f < 2; f++) {
        for (int k = 0; k < 3; k++) {
            model->faces[f].vertices[k] = (br_uint16)faces[reversed][f][k];
        }
        model->faces[f].smoothing = 1;
    }
    BrModelAdd(model);
    return model;
}

// The unit quad standing on its base (x -0.5 .. 0.5, y 0 .. 1).
const float kStanding_quad[4][4] = {
    {-0.5f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f}, {0.5f, 1.0f, 1.0f, 0.0f}, {-0.5f, 1.0f, 0.0f, 0.0f}};

}  // namespace effects

#endif
