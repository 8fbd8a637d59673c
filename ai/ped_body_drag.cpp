// The drag on the spin of the pedestrians' loose limbs, each physics step.
#include "ai/ai.h"
#include "ai/skeleton.h"
#include "kit/maths.h"
#include "physics/prax.h"

namespace {

constexpr int kLimb_owner_kind = kBoner_body_detached + 2;
constexpr float kSpin_drag = 4e-6f;

}  // namespace

void SpinPedBodies() {
    for (tCollision_object* body = PRAXFirstActiveObject(); body != nullptr; body = PRAXNextActiveObject(body)) {
        if (body->owner_kind != kLimb_owner_kind) {
            continue;
        }
        br_vector3 drag;
        BrVector3Scale(&drag, &body->angular_velocity, kSpin_drag * BrVector3Length(&body->angular_velocity));
        PRAXApplyAngularImpulse(body, &drag);
    }
}
