// Shared helpers of the physics tests: bodies with their own actors and an
// error handler that throws.
#ifndef PHYSICS_PHYSICS_TEST_SUPPORT_H
#define PHYSICS_PHYSICS_TEST_SUPPORT_H

#include <cstring>
#include <memory>
#include <string>

#include "physics/prax.h"

struct tPhysics_error_thrown {
    int number;
    std::string text;
};

inline void ThrowingPhysicsHandler(int number, const char* text) {
    throw tPhysics_error_thrown{number, text != nullptr ? text : ""};
}

// The physics error a call ended with, or -1 when it returned.
template <typename F>
int PhysicsErrorOf(F call, std::string* text = nullptr) {
    PRAXSetErrorHandler(ThrowingPhysicsHandler);
    try {
        call();
    } catch (const tPhysics_error_thrown& e) {
        if (text != nullptr) {
            *text = e.text;
        }
        return e.number;
    }
    return -1;
}

// A cleared body with an actor of its own at the identity placement.
struct tTest_body {
    br_actor actor;
    tCollision_object body;
    tTest_body() {
        std::memset((void*)&actor, 0, sizeof(actor));
        std::memset((void*)&body, 0, sizeof(body));
        actor.t.type = BR_TRANSFORM_MATRIX34;
        BrMatrix34Identity(&actor.t.t.mat);
        BrMatrix34Identity(&body.matrix);
        body.actor = &actor;
        body.mass = 1.0f;
        BrVector3Set(&body.inertia, 1.0f, 1.0f, 1.0f);
        body.immersion = 1.0f;
        body.surface_level = kNo_surface_level;
    }
    tTest_body(const tTest_body&) = delete;
    tTest_body& operator=(const tTest_body&) = delete;
    tCollision_object* operator->() { return &body; }
    tCollision_object* get() { return &body; }
    br_matrix34& trial() { return actor.t.t.mat; }
};

#endif
