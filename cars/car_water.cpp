// The water plane of bodies after each face fetch, and the player's
// submersion that the camera and the in-game commands read.
#include <cmath>
#include <cstring>

#include "cars/car_dynamics_internal.h"
#include "cars/car_frame.h"
#include "physics/collision.h"
#include "race/race_events.h"
#include "replay/replay.h"

using namespace car_dynamics;

// 0 while dry, 1 once submerged, 2 after leaving the water plane in which that happened. Leaving a
// plane in state 2 without a new submersion returns it to 0.
int gPlayer_submerged = 0;

namespace {

// Set while the player's car is in a water volume that can submerge it.
int gPlayer_in_water = 0;

bool IsPlayerBody(const tCollision_object* body) {
    return body->owner_kind == 1 && gSelf_car_spec != nullptr &&
           static_cast<const tVehicle_head*>(gSelf_car_spec) == static_cast<const tVehicle_head*>(body->owner);
}

// Negative below the plane, provided that the normal points up.
float PlaneSide(const br_vector3& p, const br_vector3& n, float level) { return Dot(p, n) - level; }

void Submerge() {
    gPlayer_submerged = 1;
    gRace_events.request_camera_reset();
}

}  // namespace

// Takes the face found for this step, or null, and turns it into the body's water plane. Only a
// changed level is recorded in the pipe.
void UpdateBodyVolumeState(tCollision_object* body, tCollision_face* water_face) {
    if (body == nullptr || body->owner == nullptr) {
        return;
    }
    if (body->owner_kind != 1 && PRAXGetObjectParameter(body, 7) == 0.0f) {
        return;
    }
    bool player = IsPlayerBody(body);
    float old_level = body->surface_level;
    // Tests the car against the plane of the previous call, so it must come before surface_normal
    // and surface_level are replaced.
    if (player && old_level != kNo_surface_level && gPlayer_in_water &&
        PlaneSide(gSelf_car_spec->pos, body->surface_normal, old_level) <= 0.0f) {
        Submerge();
    }
    // Accepts only faces within about 26 degrees of level; a steeper one counts as no water.
    if (water_face != nullptr && std::fabs(water_face->normal.v[1]) > 0.9f) {
        // Turned upwards whichever way the face is wound, so that below the surface is negative.
        br_vector3 n = water_face->normal.v[1] < 0.0f ? Scale(water_face->normal, -1.0f) : water_face->normal;
        body->surface_normal = n;
        body->surface_level = Dot(water_face->vertices[0], n);
        if (player) {
            const char* name = water_face->material != nullptr ? water_face->material->identifier : nullptr;
            // The first character is tested so that an empty name is not read past its end.
            bool deep = name != nullptr && name[0] != 0 && name[1] == '!';
            if (deep && body->actor != nullptr && PlaneSide(gSelf_car_spec->pos, n, body->surface_level) < 0.0f) {
                br_bounds3 box;
                TransformBoundingBox(&box, &body->bounds, &body->actor->t.t.mat);
                // The position may lie under the plane while no part of the transformed box does,
                // so the box's lowest point must be below it too.
                if (box.min.v[1] < body->surface_level) {
                    Submerge();
                }
            }
            // Takes effect on the next call, where it allows the check against the old plane.
            gPlayer_in_water = deep ? 1 : 0;
        }
    } else {
        body->surface_level = kNo_surface_level;
        // The player's state changes only when the car leaves a water plane.
        if (player && old_level != kNo_surface_level) {
            gPlayer_submerged = gPlayer_submerged == 1 ? 2 : 0;
        }
    }
    if (std::fabs(body->surface_level - old_level) > 0.00001f) {
        if (PRAXGetObjectParameter(body, 6) != 0.0f) {
            AddPipedImmersedBody(body, nullptr);
        }
        const auto* owner = static_cast<const tVehicle_head*>(body->owner);
        if (body->owner_kind == 1 && owner->driver > 5) {
            PipeBodyWaterPlane(body);
        } else {
            AddPipedImmersedBody(body, body->actor);
        }
    }
}

int GetPlayerCarSubmerged() { return gPlayer_submerged; }
