// Placeholders for physics functions and neighbouring services the physics
// calls that are not built yet.
#include "kit/maths.h"
#include "physics/physics_interface.h"
#include "physics/physics_services.h"
#include "physics/prax.h"

namespace {

void AdvanceTree(tCollision_object* body) {
    br_matrix34* trial = BodyActorMatrix(body);
    for (int a = 0; a < 3; a++) {
        trial->m[3][a] += body->velocity.v[a] * 0.04f;
    }
    RotateBodyByTime(body, 0.04f);
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        AdvanceTree(child);
    }
}

void CommitTree(tCollision_object* body) {
    body->matrix = *BodyActorMatrix(body);
    body->rest_state = 0;
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        CommitTree(child);
    }
}

}  // namespace

// Until the collision pass is built, a step commits every trial position
// without contacts.
void DoCollisions(tCollision_object* list, tPhysics_callbacks*) {
    ResetWorkspaceMemory();
    for (tCollision_object* body = list; body != nullptr; body = body->next) {
        if (body->rest_state == 2) {
        } else if (body->at_rest) {
            RestoreTreePlacement(body);
        } else {
            RestoreTreePlacement(body);
            AdvanceTree(body);
        }
        CommitTree(body);
    }
}

void PRAXJoinCollisionPass(tCollision_object*, tCollision_object*) {}

// Cars and the track world.
br_scalar gGravity_multiplier = 1.0f;
void CalcSpecVolImmersion(tCollision_object*) {}
void UpdateCarSpecVol(tCollision_object*) {}
void FindSurfaceSpecVol(tCollision_object*) {}

// The action replay.
void PipePhysicsBodyTransform(tCollision_object*) {}

// The network game.
void NetPackOrientation(uint16_t[4], const br_matrix34*) {}
void NetUnpackOrientation(br_matrix34*, const uint16_t[4]) {}
