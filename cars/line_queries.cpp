// Segments cast at the track: against its actor tree (world or physics
// units) and against the world faces cached for one body.
#include "cars/car_dynamics_internal.h"
#include "cars/car_frame.h"
#include "physics/collision.h"
#include "world/track.h"

using namespace car_dynamics;

namespace {
// Far outside the 0 to 1 range of a segment, so a test for a fraction of at most 1 rejects it.
const float kNo_track_hit = 100.0f;
}

// The point is written only when the fraction falls below kNo_track_hit, so callers must check the
// fraction before using it.
void LineTrackIntersect(const br_vector3* start, const br_vector3* end, br_vector3* normal, float* fraction,
                        br_vector3* point) {
    *fraction = kNo_track_hit;
    if (gTrack_actor == nullptr) {
        return;
    }
    br_vector3 d = Sub(*end, *start);
    br_scalar t = kNo_track_hit;
    br_material* material = nullptr;
    br_actor* actor = nullptr;
    LineActorIntersect(start, &d, gTrack_actor, normal, &t, &material, &actor);
    *fraction = t;
    if (t < kNo_track_hit) {
        *point = Add(*start, Scale(d, t));
    }
}

// The inputs are in physics units, but the point comes back in world units. The fraction needs no
// conversion, because both ends are scaled alike.
void LineTrackIntersectScaled(const br_vector3* start, const br_vector3* end, br_vector3* normal, float* fraction,
                              br_vector3* point) {
    br_vector3 s = Scale(*start, kWorld_per_physics);
    br_vector3 e = Scale(*end, kWorld_per_physics);
    LineTrackIntersect(&s, &e, normal, fraction, point);
}

// Returns the leading digit of the nearest face's material name plus one, so '0' gives 1 and '3'
// gives 4. Zero means either no hit or a name without a leading digit; a fraction below 2 tells
// the two apart.
int LineCachedFacesIntersect(const br_vector3* start, const br_vector3* end, br_vector3* normal, float* fraction,
                             tCollision_object* body) {
    *fraction = 2.0f;
    // A stale cache holds other bodies' faces: no hit.
    if (body == nullptr || !BodyFacesValid(body) || body->faces_start < 0 || body->faces_end > kMax_cached_faces) {
        return 0;
    }
    br_vector3 d = Sub(*end, *start);
    const tCollision_face* nearest = nullptr;
    for (int i = body->faces_start; i < body->faces_end; i++) {
        br_vector3 n, p;
        br_scalar t = kNo_track_hit;
        LineFaceIntersect(&gCached_faces[i], start, &d, &n, &t, &p);
        // A face that leaves t at 100 cannot beat the starting value of 2, and of two equally near
        // faces the first is kept.
        if (t < *fraction) {
            *fraction = t;
            *normal = n;
            nearest = &gCached_faces[i];
        }
    }
    if (nearest == nullptr || !(*fraction < 2.0f) || nearest->material == nullptr ||
        nearest->material->identifier == nullptr) {
        return 0;
    }
    char c = nearest->material->identifier[0];
    return c >= '0' && c <= '9' ? c - '0' + 1 : 0;
}
