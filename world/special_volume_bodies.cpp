// Special effects volumes: which volume holds a point, and the volumes and
// water surfaces of physics bodies.
#include <cmath>

#include "cars/car.h"
#include "cars/car_dynamics.h"
#include "kit/actor.h"
#include "kit/material.h"
#include "physics/collision.h"
#include "physics/physics_services.h"
#include "physics/prax.h"
#include "platform/errors.h"
#include "platform/vectors.h"
#include "sound/sound.h"
#include "world/effects.h"
#include "world/special_volume.h"
#include "world/track.h"

namespace {

// Sounds are heard from volumes up to this far outside them.
const float kVolume_sound_range = 10.0f;
// Means out of earshot: VolumeHolds starts from this distance and leaves it when the volume has no
// sound, so the range test in FindSpecVolAtPointIn fails.
const float kFar_away = 1e7f;

struct tSound_candidate {
    float distance;
    // Holds a value only when distance is below kFar_away.
    br_vector3 normal;
};

// Whether the point is in the volume; otherwise, for a volume with a
// sound, how far outside it is and across which face.
bool VolumeHolds(const tSpecial_volume* v, const br_vector3* p, tSound_candidate* outside) {
    outside->distance = kFar_away;
    // The volume is the negative side of the plane. With normal (0, 1, 0) and d -5, a point at y
    // -5.5 gives -0.5 and is inside, while y -5 gives 0 and is outside.
    if (v->kind == kSpec_vol_plane) {
        br_vector3 n = {{v->matrix.m[0][0], v->matrix.m[0][1], v->matrix.m[0][2]}};
        float value = SignedPlaneDistance(p, &n, v->matrix.m[1][0]);
        if (value < 0.0f) {
            return true;
        }
        if (value < kFar_away && v->sound_type >= 0) {
            outside->distance = value;
            outside->normal = n;
        }
        return false;
    }
    if (v->kind != kSpec_vol_box) {
        return false;
    }
    // The world bounds are tried before the inverse transform. For a box with a sound they reach
    // further than the box itself, so passing here does not yet mean inside.
    for (int i = 0; i < 3; i++) {
        if (!(p->v[i] > v->bounds[i] && p->v[i] < v->bounds[i + 3])) {
            return false;
        }
    }
    br_vector3 q;
    BrMatrix34ApplyP(&q, p, &v->inverse);
    float excess = 0.0f;
    int face = 0;
    // Finds the axis on which the point lies furthest outside the cube from -1 to 1. Faces 0 to 2
    // are the positive ends of x, y and z, and 3 to 5 the negative ends: q.x = -1.5 gives excess
    // 0.5 and face 3.
    for (int i = 0; i < 3; i++) {
        float e = 0.0f;
        int f = i;
        if (q.v[i] < -1.0f) {
            e = -q.v[i] - 1.0f;
            f = i + 3;
        } else if (q.v[i] > 1.0f) {
            e = q.v[i] - 1.0f;
        }
        if (e > excess) {
            excess = e;
            face = f;
        }
    }
    // A point exactly on a face has no excess and counts as inside, if the strict bounds test let
    // it through.
    if (excess == 0.0f) {
        return true;
    }
    if (v->sound_type >= 0) {
        int axis = face % 3;
        // The excess is in cube units and axis_scale brings it back to world units: a half-size of
        // 2 has scale 0.5, so an excess of 1 is 2 units. A zero scale counts as far away, which
        // avoids the division.
        float distance = v->axis_scale[axis] != 0.0f ? excess / v->axis_scale[axis] : kFar_away;
        if (distance < kFar_away) {
            float sign = face >= 3 ? -1.0f : 1.0f;
            outside->distance = distance;
            BrVector3Set(&outside->normal, sign * v->matrix.m[axis][0], sign * v->matrix.m[axis][1],
                         sign * v->matrix.m[axis][2]);
        }
    }
    return false;
}

// The actor's transform wins over the body's own matrix whenever there is an actor. Row 3 is the
// translation.
br_vector3 BodyPosition(const tCollision_object* body) {
    const br_matrix34* m = body->actor != nullptr ? &body->actor->t.t.mat : &body->matrix;
    return br_vector3{{m->m[3][0], m->m[3][1], m->m[3][2]}};
}

tCar_spec* BodyOwner(const tCollision_object* body) {
    return body->owner_kind == 1 ? static_cast<tCar_spec*>(body->owner) : nullptr;
}

// Water is recognised by the first character of the material's identifier alone.
bool IsWaterSurfaceMaterial(const br_material* material) {
    return material != nullptr && material->identifier != nullptr &&
           (material->identifier[0] == '!' || material->identifier[0] == '#');
}

}  // namespace

tSpecial_volume* FindSpecVolAtPointIn(const tSpecial_volume* volumes, int count, const br_vector3* point,
                                      void* listener, int sound_mode) {
    (void)listener;
    tSpecial_volume* found = nullptr;
    // The first volume in track order wins where volumes overlap. Without sound_mode the search
    // ends there; with it the loop goes on so that later volumes are heard too.
    for (int i = 0; i < count && (found == nullptr || sound_mode); i++) {
        tSpecial_volume* v = const_cast<tSpecial_volume*>(&volumes[i]);
        if (v->kind == kSpec_vol_default) {
            continue;
        }
        tSound_candidate candidate;
        if (VolumeHolds(v, point, &candidate)) {
            if (found == nullptr) {
                found = v;
            }
            // VolumeHolds leaves a holding volume at kFar_away, so the distance is put to 0 here;
            // otherwise a listener inside would fail the range test below.
            candidate.distance = 0.0f;
            BrVector3Set(&candidate.normal, 0.0f, 1.0f, 0.0f);
        }
        if (sound_mode && candidate.distance < kVolume_sound_range) {
            TriggerSpecVolSound(v, point, v->sound_type, &v->sound_spec, candidate.distance, &candidate.normal);
        }
    }
    return found;
}

tSpecial_volume* FindSpecVolAtPoint(const br_vector3* point, void* listener, int sound_mode) {
    if (gTrack_spec.special_volumes == nullptr) {
        return nullptr;
    }
    return FindSpecVolAtPointIn(gTrack_spec.special_volumes, gTrack_spec.special_volume_count, point, listener,
                                sound_mode);
}

void UpdateCarSpecVol(tCollision_object* body) {
    br_vector3 position = BodyPosition(body);
    tSpecial_volume* v = FindSpecVolAtPoint(&position, nullptr, 0);
    tCar_spec* owner = BodyOwner(body);
    // The water surface volume stands in when no placed volume holds the body, or when that volume
    // leaves gravity unchanged. It needs a water level or full immersion to be valid; a body with
    // neither has left the water and loses it.
    if (body->surface_volume != nullptr && (v == nullptr || v->gravity_multiplier == 1.0f)) {
        if (body->surface_level != kNo_surface_level || body->immersion == 1.0f) {
            v = body->surface_volume;
        } else {
            body->surface_volume = nullptr;
        }
    }
    tSpecial_volume* old = body->volume;
    if (v != old && owner != nullptr && owner->driver == eDriver_local_human) {
        if (v != nullptr) {
            DebugPrintf("player car in volume %d: gravity %.2f viscosity %.2f", (int)(v - gTrack_spec.special_volumes),
                        v->gravity_multiplier, v->viscosity_multiplier);
        } else {
            DebugPrintf("player car out of its volume");
        }
        // Passing between volumes that share an exit sound is silent, and the same goes for entry
        // sounds below, so a stretch of adjoining volumes sounds like one.
        if (old != nullptr && old->exit_sound >= 0 && (v == nullptr || v->exit_sound != old->exit_sound)) {
            StartSound(gEffects_outlet, old->exit_sound);
        }
        if (v != nullptr && v->entry_sound >= 0 && (old == nullptr || old->entry_sound != v->entry_sound)) {
            StartSound(gEffects_outlet, v->entry_sound);
        }
    }
    body->volume = v;
    if (owner != nullptr && v != nullptr && v->gravity_multiplier < 1.0f && IsCarSmoking(owner)) {
        DouseSmokeColumns(owner);
    }
}

void FindSurfaceSpecVol(tCollision_object* body) {
    br_vector3 start = BodyPosition(body);
    br_vector3 up = {{0.0f, 200.0f, 0.0f}};
    br_vector3 normal;
    // The hit is a fraction of the 200 unit cast. Starting at 100 makes a miss fail the test
    // below: water 60 above gives 0.3 and counts, 120 above gives 0.6 and does not.
    br_scalar t = 100.0f;
    br_material* material = nullptr;
    br_actor* actor = nullptr;
    // Marked faces are heeded for this one cast and ignored again straight after, since the
    // setting outlives the call.
    HeedMarkedMaterialFaces();
    if (gTrack_actor != nullptr) {
        LineActorIntersect(&start, &up, gTrack_actor, &normal, &t, &material, &actor);
    }
    IgnoreMarkedMaterialFaces();
    // Closer than 100 of the 200 cast.
    bool water_above = t < 0.5f && IsWaterSurfaceMaterial(material);
    body->surface_volume = water_above ? gDefault_special_volume : nullptr;
    // Full immersion is what lets UpdateCarSpecVol accept surface_volume while the body has no
    // water level.
    body->immersion = 1.0f;
}

void CalcSpecVolImmersion(tCollision_object* body) {
    const br_vector3* n = &body->surface_normal;
    float d = body->surface_level;
    const br_matrix34* m = body->actor != nullptr ? &body->actor->t.t.mat : &body->matrix;
    float lo = 0.0f, hi = 0.0f;
    br_vector3 lowest = {}, highest = {};
    // The three bits of the corner number choose min or max on x, y and z. Projecting the corners
    // on the water normal gives the lowest and highest reach of the box, whatever way the body is
    // turned.
    for (int corner = 0; corner < 8; corner++) {
        br_vector3 local = {{(corner & 1) ? body->rest_bounds.max.v[0] : body->rest_bounds.min.v[0],
                             (corner & 2) ? body->rest_bounds.max.v[1] : body->rest_bounds.min.v[1],
                             (corner & 4) ? body->rest_bounds.max.v[2] : body->rest_bounds.min.v[2]}};
        br_vector3 world;
        BrMatrix34ApplyP(&world, &local, m);
        float value = BrVector3Dot(n, &world);
        if (corner == 0 || value < lo) {
            lo = value;
            lowest = world;
        }
        if (corner == 0 || value > hi) {
            hi = value;
            highest = world;
        }
    }
    // The whole box is above the water, so the surface volume is dropped.
    if (lo >= d) {
        body->surface_volume = nullptr;
        body->immersion = 1.0f;
        return;
    }
    // The share of the box's height below the level: lo 2, hi 4 and d 3 give 0.5. The margin also
    // catches a box with no height, where the division would be by zero.
    body->immersion = d >= hi - 0.001f ? 1.0f : (d - lo) / (hi - lo);
    if (body->surface_volume == nullptr && gDefault_special_volume != nullptr) {
        br_vector3 up;
        BrVector3Sub(&up, &highest, &lowest);
        br_vector3 end;
        BrVector3Add(&end, &lowest, &up);
        br_vector3 normal;
        // Both start beyond the end of the line, so two misses compare equal and count as no
        // water. The marked cast has to hit something nearer than the plain one to show that a
        // marked face comes first.
        br_scalar plain = 2.0f, marked = 2.0f;
        LineCachedFacesIntersect(&lowest, &end, &normal, &plain, body);
        HeedMarkedMaterialFaces();
        LineCachedFacesIntersect(&lowest, &end, &normal, &marked, body);
        IgnoreMarkedMaterialFaces();
        if (marked < plain) {
            body->surface_volume = gDefault_special_volume;
            return;
        }
        body->immersion = 1.0f;
        body->surface_volume = nullptr;
    }
}
