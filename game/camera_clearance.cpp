// Camera clearance against the track and the car, aiming, the start look
// point and the replay's tracking and incident cameras.
#include "game/camera_clearance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ai/opponent_records.h"
#include "cars/car.h"
#include "cars/car_frame.h"
#include "game/camera.h"
#include "kit/actor.h"
#include "physics/collision.h"
#include "physics/non_car_spec.h"
#include "physics/physics_interface.h"
#include "platform/game_clock.h"
#include "platform/random.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "world/track.h"
#include "world/track_columns.h"

// Keeps the camera clear of the track, of moving objects that block it and of the viewed car, and
// turns it towards a point. A shot first chooses a wished position, then CollideCameraWithWorld
// slides, shortens or lifts the line from the target to it, and last an aim function writes the
// rotation, which depends on the final position. The replay's tracking and incident cameras build
// on these steps and keep their state between frames in the globals here and in gIncident. When
// incident shots run out, the tracking camera gets a new spot, so the two share gTracking_near.
// Picking with the pointer and the start look point stand apart from that path.
int gCamera_blocked = 0;
br_vector3 gStart_look_point = {};
// 1 once the car has come close to the current spot, 0 from the choice of a spot until then. It
// starts at 1 so that a car out of range gets a spot at the first update.
int gTracking_near = 1;
// A game clock time in milliseconds up to which the spot is held; 0 sets no time limit.
uint32_t gTracking_hold_time = 0;
// Set only while a pedestrian shot runs: each incident update clears it first, and the shot step
// sets it again.
br_actor* gIncident_pedestrian = nullptr;

namespace {

// Lengths at or near this count as zero, so that no direction is made by dividing by them.
constexpr float kShort_vector = 2.3841858e-7f;  // 2^-22
enum { kNearby_faces = 6, kIncident_none = 3 };
// Hits are fractions of a segment, where 1 is its end, so this start value lies far beyond any hit
// that counts.
constexpr float kNo_hit = 100.0f;

// The incident on show. It outlives the frame, so one shot can run over many updates until its
// kind is set back to kIncident_none.
struct tIncident {
    int kind = kIncident_none;
    tPiped_incident_subject subject = {};
    float strength = 0.0f;
    // ChooseIncident first holds an offset from now here, then turns it into an absolute clock
    // time.
    int time = 0;
    // How many shots have already ended within the present update; it bounds the recursion in
    // UpdateIncidentCamera.
    int depth = 0;
};
tIncident gIncident;

// Reads gCamera without a test, so the camera must exist before any shot or aim.
br_vector3 CameraPosition() {
    const br_matrix34* m = &gCamera->t.t.mat;
    return {{m->m[3][0], m->m[3][1], m->m[3][2]}};
}

void SetCameraPosition(const br_vector3* p) {
    br_matrix34* m = &gCamera->t.t.mat;
    m->m[3][0] = p->v[0];
    m->m[3][1] = p->v[1];
    m->m[3][2] = p->v[2];
}

// Falls back to 0.1 without camera data, which gives the clearance a radius of 0.3.
float CameraHither() {
    const br_camera* data = gCamera != nullptr ? static_cast<const br_camera*>(gCamera->type_data) : nullptr;
    return data != nullptr ? data->hither_z : 0.1f;
}

float CameraFieldOfView() {
    const br_camera* data = gCamera != nullptr ? static_cast<const br_camera*>(gCamera->type_data) : nullptr;
    return data != nullptr ? BrAngleToRadian(data->field_of_view) : 1.0f;
}

// The car needs its master actor; callers that walk over cars test for it first.
void CarPosition(const tCar_spec* car, br_vector3* out) {
    const br_matrix34* m = &car->car_master_actor->t.t.mat;
    BrVector3Set(out, m->m[3][0], m->m[3][1], m->m[3][2]);
}

// The segment against the track: its fraction at the first hit (kNo_hit
// when none), the hit face's normal in its model's frame and its actor.
float TrackHit(const br_vector3* start, const br_vector3* direction, br_vector3* normal, br_actor** actor) {
    if (gTrack_actor == nullptr) {
        return kNo_hit;
    }
    br_scalar t = kNo_hit;
    br_material* material = nullptr;
    LineActorIntersect(start, direction, gTrack_actor, normal, &t, &material, actor);
    return t;
}

// The non-car object that owns the body, or null (a car's body).
const tNon_car_spec* NonCarOfBody(const tCollision_object* body) {
    // The owner pointer may belong to a car, so it counts as a non-car only if it falls exactly on
    // an element of the gNon_car_specs array. The comparison uses integers because pointers into
    // unrelated objects have no defined order.
    if (gNon_car_specs == nullptr || body->owner == nullptr || gNum_non_car_specs <= 0) {
        return nullptr;
    }
    uintptr_t first = reinterpret_cast<uintptr_t>(gNon_car_specs);
    uintptr_t owner = reinterpret_cast<uintptr_t>(body->owner);
    if (owner < first || (owner - first) % sizeof(tNon_car_spec) != 0) {
        return nullptr;
    }
    uintptr_t index = (owner - first) / sizeof(tNon_car_spec);
    return index < static_cast<uintptr_t>(gNum_non_car_specs) ? &gNon_car_specs[index] : nullptr;
}

// The segment against the shapes of the moving objects that block the
// camera, each in its own space: the fraction of the nearest hit below t
// (t itself when none) and its normal in world space.
float CameraBlockerHit(const br_vector3* start, const br_vector3* direction, float t, br_vector3* normal) {
    br_vector3 end;
    BrVector3Add(&end, start, direction);
    for (tCollision_object* body = PRAXFirstActiveObject(); body != nullptr; body = PRAXNextActiveObject(body)) {
        const tNon_car_spec* non_car = NonCarOfBody(body);
        if (non_car == nullptr || !(non_car->spec_flags & kNon_car_block_camera) || body->actor == nullptr) {
            continue;
        }
        const br_matrix34* m = &body->actor->t.t.mat;
        // The ends are moved into the object's space instead of moving its shapes. A fraction
        // along the segment is the same in both spaces, so hits of different objects and of the
        // track can be compared directly.
        br_vector3 s, e;
        WorldToLocalPoint(&s, start, m);
        WorldToLocalPoint(&e, &end, m);
        for (const tCollision_shape* shape = body->shapes; shape != nullptr; shape = shape->next) {
            br_vector3 point, n = {};
            br_scalar hit = kNo_hit;
            // t shrinks with each nearer hit. With the track at 0.4, a blocker at 0.6 is passed by
            // and one at 0.3 takes over both t and the normal.
            if (LineShapeIntersect(&s, &e, shape, &point, &hit, &n) > 0 && hit < t) {
                t = hit;
                // Only the rotation part applies to a normal; the object's position must not enter
                // it.
                BrMatrix34ApplyV(normal, &n, m);
            }
        }
    }
    return t;
}

// The line test of the clearance: the fraction of s at the nearest hit of
// the track or a blocking object (kNo_hit when none), with its normal in
// world space facing the segment's start.
float ClearanceLineTest(const br_vector3* target, const br_vector3* s, br_vector3* normal) {
    br_actor* actor = nullptr;
    br_vector3 n = {};
    float t = TrackHit(target, s, &n, &actor);
    // Accessories ("&...") are placed by their own matrices.
    if (t < kNo_hit && actor != nullptr && actor->identifier != nullptr && actor->identifier[0] == '&') {
        // The normal comes back in the model's own frame, so it needs the accessory's rotation
        // before it can be used with world vectors.
        br_vector3 world;
        BrMatrix34ApplyV(&world, &n, &actor->t.t.mat);
        n = world;
    }
    // This comes after the turn above because a blocker's normal is already in world space and
    // simply replaces the track's.
    t = CameraBlockerHit(target, s, t, &n);
    if (t >= kNo_hit) {
        return kNo_hit;
    }
    BrVector3Normalise(&n, &n);
    // A face may be hit from either side. Turned against s, the normal always points to the
    // target's side, which is the side the camera has to stay on.
    if (BrVector3Dot(&n, s) > 0.0f) {
        BrVector3Negate(&n, &n);
    }
    *normal = n;
    return t;
}

void SetFromTarget(br_vector3* camera, const br_vector3* target, const br_vector3* s, float t) {
    BrVector3Scale(camera, s, t);
    BrVector3Accumulate(camera, target);
}

// Lifts a camera that came too close to the target along the hit face.
void LiftCamera(const br_vector3* target, br_vector3* camera, const br_vector3* n) {
    // Pulling the camera in can leave it nearer than gChase_min_distance. It then moves along the
    // face, so the clearance from that face is kept, until it is that far from the target again.
    br_vector3 offset;
    BrVector3Sub(&offset, camera, target);
    float md = gChase_min_distance;
    if (BrVector3Length(&offset) >= md) {
        return;
    }
    // World up with its part along the normal taken out, which is the steepest direction within
    // the face. A vertical wall gives (0, 1, 0); a level floor gives zero, and the test of a below
    // then leaves the camera alone.
    br_vector3 u = {{-n->v[0] * n->v[1], 1.0f - n->v[1] * n->v[1], -n->v[2] * n->v[1]}};
    // With the player's car upside down the camera moves down the face instead of up.
    if (gSelf_car_spec != nullptr && gSelf_car_spec->car_master_actor != nullptr &&
        gSelf_car_spec->car_master_actor->t.t.mat.m[1][1] < 0.0f) {
        BrVector3Negate(&u, &u);
    }
    // Solves |offset + k * u| = md for k. The camera is inside that distance, so c is negative and
    // the root with the plus sign is the positive one. For an offset of (0.6, 0, 0), u of (0, 1,
    // 0) and md 1, c is -0.64, disc 2.56 and k 0.8.
    float a = BrVector3Dot(&u, &u);
    float b = 2.0f * BrVector3Dot(&offset, &u);
    float c = BrVector3Dot(&offset, &offset) - md * md;
    float disc = b * b - 4.0f * a * c;
    if (a < kShort_vector || disc < 0.0f) {
        return;
    }
    float k = (-b + std::sqrt(disc)) / (2.0f * a);
    br_vector3 move;
    BrVector3Scale(&move, &u, k);
    br_vector3 ignored, end, point;
    BrVector3Add(&end, camera, &move);
    float f = kNo_hit;
    LineTrackIntersect(camera, &end, &ignored, &f, &point);
    // Something in the way of the lift ends it just short of the hit, and never turns it
    // backwards.
    if (f <= 1.0f) {
        BrVector3Scale(&move, &move, std::max(0.0f, f - 0.001f));
    }
    if (!gAction_replay_playing) {
        // Never lift the camera past the target along the view.
        br_vector3 view = {{target->v[0] - camera->v[0], 0.0f, target->v[2] - camera->v[2]}};
        float length = std::sqrt(view.v[0] * view.v[0] + view.v[2] * view.v[2]);
        if (length > kShort_vector) {
            BrVector3Scale(&view, &view, 1.0f / length);
            float along = BrVector3Dot(&move, &view);
            float ahead = length - along;
            // With 0.5 left to the target and a move of 0.6 towards it, the move is scaled by 0.47
            // / 0.6 and stops 0.03 short. Beyond the target the view would flip round. The first
            // test also keeps the division away from small values.
            if (along > 0.03f && ahead < 0.03f) {
                BrVector3Scale(&move, &move, std::max(0.0f, (length - 0.03f) / along));
            }
        }
    }
    BrVector3Accumulate(camera, &move);
}

// The plane of a face: points with n * point = d, with n pointing to the side that counts as in
// front.
struct tNear_plane {
    br_vector3 n;
    float d;
};

float PlaneDistance(const tNear_plane* p, const br_vector3* point) { return BrVector3Dot(&p->n, point) - p->d; }

// Keeps the camera r from the nearest (at most three) faces around it.
void ClearNearbyFaces(br_vector3* camera, float r) {
    tCollision_face faces[kNearby_faces];
    br_matrix34 identity;
    BrMatrix34Identity(&identity);
    tFace_query query = {};
    query.matrix = &identity;
    BrVector3Set(&query.box.min, camera->v[0] - r, camera->v[1] - r, camera->v[2] - r);
    BrVector3Set(&query.box.max, camera->v[0] + r, camera->v[1] + r, camera->v[2] + r);
    int count = FindFacesInBox(&query, faces, kNearby_faces, nullptr);
    count = std::clamp(count, 0, static_cast<int>(kNearby_faces));
    tNear_plane planes[kNearby_faces];
    float distances[kNearby_faces];
    int used = 0;
    for (int i = 0; i < count; i++) {
        tNear_plane p = {faces[i].normal, faces[i].d};
        float distance = PlaneDistance(&p, camera);
        // Behind a two-sided face the plane is turned over, so the camera is pushed away on the
        // side where it already is. Behind a one-sided face the distance stays negative and the
        // face is ignored.
        if (distance < 0.0f && faces[i].material != nullptr && (faces[i].material->flags & kMaterial_two_sided)) {
            BrVector3Negate(&p.n, &p.n);
            p.d = -p.d;
            distance = -distance;
        }
        if (distance > 0.0f && distance < 100.0f) {
            // Insertion sort by distance, nearest first, as the pushes below treat the nearest
            // face as the one that must hold.
            int at = used++;
            while (at > 0 && distances[at - 1] > distance) {
                planes[at] = planes[at - 1];
                distances[at] = distances[at - 1];
                at--;
            }
            planes[at] = p;
            distances[at] = distance;
        }
    }
    used = std::min(used, 3);
    if (used == 0) {
        return;
    }
    // Distances are measured afresh before each push, because the push before it has moved the
    // camera.
    float d0 = PlaneDistance(&planes[0], camera);
    if (d0 < r) {
        br_vector3 move;
        BrVector3Scale(&move, &planes[0].n, r - d0);
        BrVector3Accumulate(camera, &move);
    }
    if (used < 2) {
        return;
    }
    // Two faces within about 18 degrees of each other act as one wall, so the third face, if there
    // is one, serves as the second.
    int second = used == 3 && BrVector3Dot(&planes[0].n, &planes[1].n) > 0.95f ? 2 : 1;
    float d1 = PlaneDistance(&planes[second], camera);
    if (d1 < r) {
        // The part of the second normal along the first is removed, so this push does not change
        // the distance from the first plane. Between a floor and a wall at right angles it is
        // simply the wall's normal.
        br_vector3 along = planes[second].n, part;
        BrVector3Scale(&part, &planes[0].n, BrVector3Dot(&along, &planes[0].n));
        BrVector3Sub(&along, &along, &part);
        BrVector3Scale(&along, &along, r - d1);
        BrVector3Accumulate(camera, &along);
    }
    if (used < 3 || second == 2) {
        return;
    }
    float d2 = PlaneDistance(&planes[2], camera);
    // The lower bound of 0.5 means this push needs r above 0.5; at the default hither of 0.1, r is
    // 0.3 and it does not happen.
    if (d2 > 0.5f && d2 < r) {
        br_vector3 line;
        // The line where the first two planes meet is the one direction that changes neither of
        // their distances. Dividing by toward makes the move close the whole gap to the third
        // plane, however slanted the line is.
        BrVector3Cross(&line, &planes[0].n, &planes[1].n);
        float toward = BrVector3Dot(&line, &planes[2].n);
        if (toward < 0.0f) {
            BrVector3Negate(&line, &line);
            toward = -toward;
        }
        if (toward > kShort_vector) {
            BrVector3Scale(&line, &line, (r - d2) / toward);
            BrVector3Accumulate(camera, &line);
        }
    }
}

// Pushes the camera outwards while it lies inside the viewed car's shapes.
void ClearCar(const br_vector3* target, br_vector3* camera) {
    const tCar_spec* car = gViewed_car;
    if (car == nullptr || car->body == nullptr || car->car_master_actor == nullptr) {
        return;
    }
    br_vector3 out;
    BrVector3Sub(&out, camera, target);
    float length = BrVector3Length(&out);
    if (length < kShort_vector) {
        return;
    }
    // Moves in steps of 0.05 away from the target, at most 40 of them, so the camera travels no
    // more than 2 units.
    BrVector3Scale(&out, &out, 0.05f / length);
    const br_matrix34* m = &car->car_master_actor->t.t.mat;
    for (int step = 0; step < 40; step++) {
        br_vector3 s, e, inward, point, normal;
        // The probe runs from the camera one step back towards the target. A hit on any shape
        // means the camera is still in or right at the car; the first probe without a hit ends the
        // loop.
        BrVector3Sub(&inward, camera, &out);
        WorldToLocalPoint(&s, camera, m);
        WorldToLocalPoint(&e, &inward, m);
        br_scalar t = 0.0f;
        int hit = 0;
        for (const tCollision_shape* shape = car->body->shapes; shape != nullptr && !hit; shape = shape->next) {
            hit = LineShapeIntersect(&s, &e, shape, &point, &t, &normal) != 0;
        }
        if (!hit) {
            return;
        }
        BrVector3Accumulate(camera, &out);
    }
}

// Writes only the three rotation rows and reads the position from the matrix, so the camera must
// be placed before it is aimed. Roll is always zero, as x has no vertical part.
void AimFrom(const br_vector3* look, float pitch_offset) {
    br_vector3 camera = CameraPosition();
    br_vector3 f = {{look->v[0] - camera.v[0], 0.0f, look->v[2] - camera.v[2]}};
    float horizontal = std::sqrt(f.v[0] * f.v[0] + f.v[2] * f.v[2]);
    // A point straight above or below has no heading, so a fixed one along x is used; the pitch
    // still comes out as a quarter turn up or down.
    if (horizontal <= kShort_vector) {
        BrVector3Set(&f, 1.0f, 0.0f, 0.0f);
    } else {
        BrVector3Scale(&f, &f, 1.0f / horizontal);
    }
    // The offset lifts the view above the line to the point, so that the
    // point sits below the middle of the frame and the road ahead shows.
    float pitch = std::atan2(look->v[1] - camera.v[1], horizontal) + pitch_offset;
    float c = std::cos(pitch), s = std::sin(pitch);
    // Looking along -z: z = -(forward), x = up x z, then pitched about x.
    br_vector3 x = {{-f.v[2], 0.0f, f.v[0]}};
    br_vector3 y = {{-f.v[0] * s, c, -f.v[2] * s}};
    br_vector3 z = {{-f.v[0] * c, -s, -f.v[2] * c}};
    br_matrix34* m = &gCamera->t.t.mat;
    for (int k = 0; k < 3; k++) {
        m->m[0][k] = x.v[k];
        m->m[1][k] = y.v[k];
        m->m[2][k] = z.v[k];
    }
    gCamera->t.type = BR_TRANSFORM_MATRIX34;
}

// The unit vector from one point to the other on the ground plane, with the x axis standing in
// when the two lie above each other. The result is the length before scaling.
float HorizontalUnit(const br_vector3* from, const br_vector3* to, br_vector3* out) {
    BrVector3Set(out, to->v[0] - from->v[0], 0.0f, to->v[2] - from->v[2]);
    float length = std::sqrt(out->v[0] * out->v[0] + out->v[2] * out->v[2]);
    if (length <= kShort_vector) {
        BrVector3Set(out, 1.0f, 0.0f, 0.0f);
    } else {
        BrVector3Scale(out, out, 1.0f / length);
    }
    return length;
}

float SquaredDistance(const br_vector3* a, const br_vector3* b) {
    br_vector3 d;
    BrVector3Sub(&d, a, b);
    return BrVector3Dot(&d, &d);
}

// A fraction up to 1 is a hit between the two points. Only the track is tested here, neither cars
// nor other objects.
int TrackBlocks(const br_vector3* from, const br_vector3* to) {
    br_vector3 n, point;
    float f = kNo_hit;
    LineTrackIntersect(from, to, &n, &f, &point);
    return f <= 1.0f;
}

// The replay time has passed t in the direction of play.
int ReplayPassed(uint32_t now, int t) {
    return IsReplayMovingForwards() ? static_cast<int>(now) > t : static_cast<int>(now) < t;
}

// The shot step of a car incident; 0 when the shot ended.
int CarIncidentShot(tCar_spec* viewed, uint32_t now) {
    tCar_spec* other = gIncident.subject.car;
    if (other == nullptr || other->car_master_actor == nullptr) {
        return 0;
    }
    br_vector3 position, viewed_position, n, camera;
    CarPosition(other, &position);
    CarPosition(viewed, &viewed_position);
    HorizontalUnit(&viewed_position, &position, &n);
    // The camera stands 2 units beyond the other car as seen from the viewed one. With the cars at
    // x = 0 and x = 10 it goes to x = 12, 1 unit up, and looks back so that the viewed car lies
    // behind the other.
    BrVector3Set(&camera, position.v[0] + 2.0f * n.v[0], position.v[1] + 1.0f, position.v[2] + 2.0f * n.v[2]);
    CollideCameraWithWorld(&position, &camera, nullptr);
    SetCameraPosition(&camera);
    AimCameraAtIncident(&position);
    // A shot lasts at most 2.5 seconds on either side of the incident, whichever way the replay
    // runs.
    if (std::abs(static_cast<int>(now) - gIncident.time) > 2500) {
        return 0;
    }
    // Until the incident has happened the viewed car may be far off or hidden. After it, the shot
    // ends once that car is over 5 units from the camera or behind the track.
    if (ReplayPassed(now, gIncident.time) &&
        (SquaredDistance(&camera, &viewed_position) > 25.0f || TrackBlocks(&viewed_position, &camera))) {
        return 0;
    }
    return 1;
}

// Takes what struck the pedestrian out of the track column of its position
// when it hangs right under it, so that the clearance passes it by; the
// column to put it back under, or null.
br_actor* DetachStriker(br_actor* striker) {
    if (striker == nullptr || striker->parent == nullptr || gTrack_spec.columns == nullptr ||
        gTrack_spec.columns_x == 0 || gTrack_spec.columns_z == 0) {
        return nullptr;
    }
    const br_matrix34* m = &striker->t.t.mat;
    int x = 0, z = 0;
    XZToColumnXZ(&x, &z, m->m[3][0], m->m[3][2], &gTrack_spec);
    br_actor* column = gTrack_spec.columns[z][x].column_actor;
    if (column == nullptr || striker->parent != column) {
        return nullptr;
    }
    // Taken out of the tree, the actor is not met by line tests on the track. The caller must add
    // it back under the returned column.
    BrActorRemove(striker);
    return column;
}

// The shot step of a pedestrian incident; 0 when the shot ended.
int PedestrianShotStep(tCar_spec* viewed, uint32_t now, int* keep_shot) {
    br_actor* pedestrian = gIncident.subject.pedestrian;
    gIncident_pedestrian = pedestrian;
    const br_matrix34* pm = &pedestrian->t.t.mat;
    br_vector3 target = {{pm->m[3][0], pm->m[3][1], pm->m[3][2]}};
    br_vector3 before = CameraPosition();
    br_vector3 viewed_position;
    CarPosition(viewed, &viewed_position);
    // Before the impact, or when the replay is not going forwards, the camera follows the
    // pedestrian each frame. After the impact in forward play it stays where it is and only turns.
    if (static_cast<int>(now) < gIncident.time || !IsReplayGoingForwards()) {
        br_vector3 n, camera;
        HorizontalUnit(&viewed_position, &target, &n);
        // 0.4 to the side of the line between car and pedestrian and 0.25 up. For n = (1, 0, 0)
        // that is an offset of (0, 0.25, -0.4), and forward play adds 1 unit beyond the
        // pedestrian.
        BrVector3Set(&camera, target.v[0] + 0.4f * n.v[2], target.v[1] + 0.25f, target.v[2] - 0.4f * n.v[0]);
        if (IsReplayMovingForwards()) {
            BrVector3Accumulate(&camera, &n);
        }
        CollideCameraWithWorld(&target, &camera, nullptr);
        SetCameraPosition(&camera);
    }
    AimCameraAtIncident(&target);
    br_vector3 camera = CameraPosition();
    int elapsed = static_cast<int>(now) - gIncident.time;
    int ended = std::abs(elapsed) > 2500;
    // A distant or hidden car ends the shot only from 300 ms after the impact in forward play, or
    // from 600 ms before it in backward play, so that the impact itself is shown.
    int settled = IsReplayMovingForwards() ? elapsed > 300 : elapsed < -600;
    if (!ended && settled &&
        (SquaredDistance(&camera, &viewed_position) > 25.0f || TrackBlocks(&viewed_position, &camera))) {
        ended = 1;
    }
    float dx = camera.v[0] - target.v[0], dz = camera.v[2] - target.v[2];
    // Closer than 0.15 on the ground, the camera goes back to its place of the last frame. The
    // incident stays chosen, so the next update tries the same shot again.
    if (!ended && dx * dx + dz * dz < 0.0225f) {
        SetCameraPosition(&before);
        gIncident_pedestrian = nullptr;
        *keep_shot = 1;
        return 0;
    }
    return !ended;
}

int PedestrianIncidentShot(tCar_spec* viewed, uint32_t now, int* keep_shot) {
    *keep_shot = 0;
    if (gIncident.subject.pedestrian == nullptr) {
        return 0;
    }
    br_actor* striker = gIncident.subject.striker;
    // The detaching has to enclose the whole shot step, as that both clears the camera and tests
    // the view against the track. The striker is put back however the step ends.
    br_actor* column = DetachStriker(striker);
    int going = PedestrianShotStep(viewed, now, keep_shot);
    if (column != nullptr) {
        BrActorAdd(column, striker);
    }
    return going;
}

// Chooses the incident to show; 1 when one was chosen.
int ChooseIncident(uint32_t now) {
    tIncident best;
    int offset = 0;
    if (!GetNextPipedIncident(-1, &best.kind, &best.strength, &best.subject, &offset)) {
        return 0;
    }
    // The first incident found decides whether there is a choice at all: it must lie within 2.5
    // seconds and, unless the replay runs backwards, not in the past.
    if ((offset < 0 && GetReplayDirection() >= 0) || std::abs(offset) > 2500) {
        return 0;
    }
    best.time = offset;
    // Looks at up to ten more, each search going on from the offset of the last one found.
    for (int i = 0; i < 10; i++) {
        tIncident next;
        int next_offset = 0;
        if (!GetNextPipedIncident(offset, &next.kind, &next.strength, &next.subject, &next_offset) ||
            std::abs(next_offset) > 3500) {
            break;
        }
        offset = next_offset;
        next.time = next_offset;
        // A lower kind wins whatever its strength; within a kind the stronger wins, and of equals
        // the later found.
        if (next.kind < best.kind || (next.kind == best.kind && next.strength >= best.strength)) {
            best = next;
        }
    }
    if (std::abs(best.time) > 2500) {
        return 0;
    }
    best.time += static_cast<int>(now);
    // The whole record is replaced below, so the count of ended shots is carried over; without it
    // the recursion would not reach its limit.
    best.depth = gIncident.depth;
    gIncident = best;
    return 1;
}

}  // namespace

// A car counts as under water once the surface stands above its lowest point by about a seventh of
// its height. At a height of 1.38 the surface has to be more than 0.2 above that point. Without a
// surface level the answer is 0.
int CarLowestPointUnderWater(const tCar_spec* car) {
    const tCollision_object* body = car->body;
    if (body == nullptr || car->car_master_actor == nullptr || body->surface_level == kNo_surface_level) {
        return 0;
    }
    br_bounds3 world;
    TransformBoundingBox(&world, &body->bounds, &car->car_master_actor->t.t.mat);
    float height = body->bounds.max.v[1] - body->bounds.min.v[1];
    return world.min.v[1] + height * 0.14492753f < body->surface_level;
}

void HeedMarkedFacesForTracking(const tCar_spec* car) {
    const tCollision_object* body = car->body;
    // The call is left out only for a car that has a surface level and is not under it.
    if (body == nullptr || body->surface_level == kNo_surface_level || CarLowestPointUnderWater(car)) {
        HeedMarkedMaterialFaces();
    }
}

// The result is written back into camera, and gCamera_blocked tells whether this latest call met
// anything. The model serves only as a switch: null leaves out the test against the viewed car.
void CollideCameraWithWorld(const br_vector3* target, br_vector3* camera, br_model* car_model) {
    float r = CameraHither() * 3.0f;
    gCamera_blocked = 0;
    br_vector3 offset;
    BrVector3Sub(&offset, camera, target);
    float length = BrVector3Length(&offset);
    br_vector3 s, n = {};
    // The line is tested a quarter beyond the camera, so that a face close behind it is noticed
    // too. In fractions of s the wished position is therefore 0.8, not 1.
    BrVector3Scale(&s, &offset, 1.25f);
    float t = ClearanceLineTest(target, &s, &n);
    if (t <= 1.0f) {
        gCamera_blocked = 1;
        int slid = 0;
        // a is the depth of s along the normal, so slide is how far the camera falls short of r in
        // front of the face. For r 0.3, a 5 and a hit at 0.6 it is 0.3 + 4 - 3 = 1.3.
        float a = std::fabs(BrVector3Dot(&n, &s));
        float slide = r + 0.8f * a - a * t;
        if (slide > 0.0f) {
            // The push is tilted steeply upwards, or downwards below a ceiling, so the camera
            // rises over slopes rather than sideways off them.
            br_vector3 w = {{n.v[0], n.v[1] >= -0.7f ? n.v[1] + 3.0f : n.v[1] - 3.0f, n.v[2]}};
            float w_length = BrVector3Length(&w);
            // The factor |n.y| makes the push full on level ground and nothing at a vertical wall,
            // where the camera is pulled in instead.
            float amount = std::fabs(n.v[1]) * slide / w_length;
            if (amount > 0.0f) {
                BrVector3Scale(&w, &w, amount);
                BrVector3Accumulate(camera, &w);
                BrVector3Sub(&offset, camera, target);
                float now_length = BrVector3Length(&offset);
                if (now_length > kShort_vector) {
                    // Brings the camera back to its former distance, so sliding turns it around
                    // the target without changing how far away it is.
                    BrVector3Scale(&offset, &offset, length / now_length);
                    BrVector3Add(camera, target, &offset);
                }
                slid = 1;
                BrVector3Scale(&s, &offset, 1.25f);
                t = ClearanceLineTest(target, &s, &n);
            }
        }
        if (t <= 1.0f) {
            float hit = t;
            float across = std::fabs(BrVector3Dot(&n, &s));
            if (across > kShort_vector) {
                // Backs off along the line until the camera is r from the face, measured at right
                // angles to it. A grazing line needs a longer way back.
                t -= r / across;
            }
            // As s is 1.25 times the offset, this is true below 1.25 units from the target. The
            // camera may then come nearer to the face than r, up to just before the hit, rather
            // than crowd the target.
            if (t * length < 1.0f) {
                t = std::min(hit - 0.001f, length > kShort_vector ? 1.0f / length : hit - 0.001f);
            }
            // 0.8 of s is the wished distance, so a hit beyond the camera never moves it further
            // out.
            t = std::min(t, 0.8f);
            SetFromTarget(camera, target, &s, t);
            if (!slid) {
                LiftCamera(target, camera, &n);
            }
        }
    }
    // Done even when the line was free, since a face beside the camera need not cross the line
    // from the target.
    ClearNearbyFaces(camera, r);
    if (gCamera_mode != eCamera_free && car_model != nullptr) {
        ClearCar(target, camera);
    }
}

void AimCameraAtPoint(const br_vector3* point, float scale) {
    br_vector3 look = *point;
    float above = gChase_height - point->v[1];
    // During the countdown the look point moves from the given point to the start look point, by a
    // tenth for each unit the chase height lies above the point. At 4 units it is 0.4 of the way,
    // from 10 units on all of it.
    if (gCountdown != 0 && above > 0.01f) {
        float f = std::min(1.0f, 0.1f * above);
        BrVector3Lerp(&look, point, &gStart_look_point, f);
    }
    AimFrom(&look, scale * 0.2f * CameraFieldOfView());
}

void AimCameraAtIncident(const br_vector3* point) { AimFrom(point, 0.2f * CameraFieldOfView()); }

void PickCarUnderPointer(int x, int y, int flag) {
    const br_camera* data = gCamera != nullptr ? static_cast<const br_camera*>(gCamera->type_data) : nullptr;
    if (flag != 0 || gCamera_mode != eCamera_free || data == nullptr) {
        return;
    }
    // The ray from the camera to its far plane through the screen point.
    float half_height = data->yon_z * std::tan(BrAngleToRadian(data->field_of_view) * 0.5f);
    br_vector3 view = {{half_height * static_cast<float>(x - 320) / 240.0f,
                        half_height * static_cast<float>(240 - y) / 240.0f, -data->yon_z}};
    br_vector3 start = CameraPosition(), ray, normal;
    BrMatrix34ApplyV(&ray, &view, &gCamera->t.t.mat);
    br_actor* actor = nullptr;
    float t = TrackHit(&start, &ray, &normal, &actor);
    if (t < 1.0f) {
        BrVector3Scale(&ray, &ray, t);
    }
    // The point on the track, or on the far plane when nothing is hit, is the target unless a car
    // below replaces it.
    gFree_target_kind = 1;
    BrVector3Add(&gFree_target_point, &start, &ray);
    for (int category = eVehicle_self; category <= eVehicle_drone; category++) {
        int count = GetCarCount(category);
        for (int i = 0; i < count; i++) {
            tCar_spec* car = GetCarSpec(category, i);
            if (car == nullptr || car->car_master_actor == nullptr || car->body == nullptr) {
                continue;
            }
            const br_matrix34* m = &car->car_master_actor->t.t.mat;
            br_vector3 end, s, e, point;
            BrVector3Add(&end, &start, &ray);
            WorldToLocalPoint(&s, &start, m);
            WorldToLocalPoint(&e, &end, m);
            br_scalar hit = kNo_hit;
            // Each hit shortens the ray, so only a nearer car can replace the last one. After a
            // hit at 15 units, a car at 20 lies at a fraction of 1.33 and is refused.
            if (LineBoxIntersect(&s, &e, &car->body->bounds, &point, &hit) > 0 && hit <= 1.0f) {
                BrVector3Scale(&ray, &ray, hit);
                gFree_target_kind = 2;
                gFree_target_car = car;
                BrVector3Add(&gFree_target_point, &start, &ray);
            }
        }
    }
}

void SetLookAtStartPoint() {
    br_vector3 sum = {};
    int count = 0;
    for (const tCar_spec* car : gLoaded_cars) {
        if (car != nullptr && car->car_master_actor != nullptr) {
            br_vector3 p;
            CarPosition(car, &p);
            BrVector3Accumulate(&sum, &p);
            count++;
        }
    }
    // The middle of the field needs at least three cars; otherwise the player's own car is looked
    // at. With neither, the old point stays.
    if (count > 2) {
        BrVector3Scale(&gStart_look_point, &sum, 1.0f / static_cast<float>(count));
    } else if (gSelf_car_spec != nullptr && gSelf_car_spec->car_master_actor != nullptr) {
        CarPosition(gSelf_car_spec, &gStart_look_point);
    }
}

void UpdateTrackingCamera(tCar_spec* car) {
    br_vector3 position;
    CarPosition(car, &position);
    br_vector3 camera = CameraPosition();
    float d2 = SquaredDistance(&camera, &position);
    uint32_t now = GameClockMs();
    // In backward play the clock runs down, so the hold lasts while now is still above the set
    // time.
    int hold_running =
        gTracking_hold_time == 0 || (IsReplayMovingForwards() ? now < gTracking_hold_time : now > gTracking_hold_time);
    // The limits are squared distances, about 10.1 and 14.3 units. A fresh spot may wait for a car
    // up to the outer one; once the car has been near, leaving the inner one or the end of the
    // hold asks for a new spot.
    if (d2 <= 102.91955f && hold_running) {
        gTracking_near = 1;
    } else if (gTracking_near || d2 > 205.83911f) {
        // A car within 5 units and in clear view keeps the spot, which avoids a cut at close
        // quarters.
        if (!(d2 <= 25.0f && !TrackBlocks(&position, &camera))) {
            PickTrackingCameraSpot(car);
        }
    }
    AimCameraAtPoint(&position, 1.0f);
}

// Looks ahead on the car's recorded path, places the camera beside it and sets how long the spot
// is held.
void PickTrackingCameraSpot(tCar_spec* car) {
    uint32_t now = GameClockMs();
    gTracking_near = 0;
    br_vector3 position, far_point;
    CarPosition(car, &position);
    uint32_t t1 = 0;
    FindCarDepartureInPipe(car, &position, 411.67822f, -1, 5000, &far_point, &t1);
    float f = RandomFloatInRange(0.8f, 1.5f);
    int w = static_cast<int>(static_cast<float>(std::abs(static_cast<int>(t1) - static_cast<int>(now))) * f);
    br_vector3 s, aim = position;
    uint32_t t2 = 0;
    // With a departure point found, the car's way to it gives the direction, and the camera is set
    // up around a point further along the path. Otherwise the car's own forward axis and present
    // position serve.
    if (SquaredDistance(&far_point, &position) >= 0.01f && t1 != 0) {
        BrVector3Sub(&s, &far_point, &position);
        FindCarDepartureInPipe(car, &position, 102.91956f, -1, w / 2, &aim, &t2);
        if (t2 == 0) {
            aim = position;
        }
    } else {
        const br_matrix34* m = &car->car_master_actor->t.t.mat;
        BrVector3Set(&s, -m->m[2][0], -m->m[2][1], -m->m[2][2]);
        w = 0;
    }
    // At right angles to the travel on the ground plane. If the car moves almost straight up or
    // down there is no such side, and the camera stays where it is.
    br_vector3 q = {{s.v[2], 0.0f, -s.v[0]}};
    float q_length = BrVector3Length(&q);
    if (q_length < 0.1f) {
        return;
    }
    float r1 = RandomFloatInRange(1.0f / 3.0f, 1.0f);
    float r2 = RandomFloatInRange(1.0f / 3.0f, 1.0f);
    // Each candidate starts 2/3 to 2 units to one side and as much above the aim point.
    BrVector3Scale(&q, &q, 2.0f * r1 / q_length);
    float h = 2.0f * r2;
    br_vector3 first = {{aim.v[0] + q.v[0], aim.v[1] + h, aim.v[2] + q.v[2]}};
    br_vector3 second = {{aim.v[0] - q.v[0], aim.v[1] + h, aim.v[2] - q.v[2]}};
    CollideCameraWithWorld(&aim, &first, nullptr);
    CollideCameraWithWorld(&aim, &second, nullptr);
    float jitter = RandomFloatSymmetric(0.01f);
    // The side the world has cut short less wins. The small random amount decides between sides
    // left at nearly equal distances, so the camera does not favour one.
    br_vector3 camera = SquaredDistance(&second, &aim) >= SquaredDistance(&first, &aim) + jitter ? second : first;
    SetCameraPosition(&camera);
    if (t1 == 0) {
        gTracking_hold_time = 5000;
        return;
    }
    if (TrackBlocks(&position, &camera)) {
        br_vector3 ahead;
        uint32_t ahead_time = 0;
        FindCarDepartureInPipe(car, &position, 10000.0f, 0, 1000, &ahead, &ahead_time);
        CollideCameraWithWorld(&ahead, &camera, nullptr);
        SetCameraPosition(&camera);
    }
    // If the far point can be seen from here, the spot is good until the car gets there.
    if (!TrackBlocks(&far_point, &camera)) {
        gTracking_hold_time = t1;
        return;
    }
    // Step along the car's path until the view of it is blocked; a step of
    // 0 still ends at now + 5000.
    int step = std::max(1, w / 16);
    int direction = IsReplayMovingForwards() ? 1 : -1;
    int t = static_cast<int>(t2);
    int end = static_cast<int>(now) + 5000;
    for (int pass = 0; pass < 5000 && t < end; pass++) {
        br_vector3 p;
        uint32_t found = 0;
        FindCarDepartureInPipe(car, &position, 10000.0f, std::abs(t - static_cast<int>(now)), step, &p, &found);
        t += step * direction;
        if (TrackBlocks(&p, &camera) || direction < 0) {
            break;
        }
    }
    gTracking_hold_time = static_cast<uint32_t>(std::min(t, end));
}

// Gives 1 while an incident shot holds the camera, 0 when there is none to show in this frame.
int UpdateIncidentCamera(tCar_spec* car, uint32_t frame_time) {
    uint32_t now = GameClockMs();
    gIncident_pedestrian = nullptr;
    if (gIncident.kind == kIncident_none && !ChooseIncident(now)) {
        return 0;
    }
    // Makes the tracking camera treat its old spot as used up, since the shot has moved the camera
    // away from it.
    gTracking_near = 1;
    int going = 0, keep_shot = 0;
    if (gIncident.kind == 1) {
        going = CarIncidentShot(car, now);
    } else {
        going = PedestrianIncidentShot(car, now, &keep_shot);
    }
    // Leaves before the kind is cleared, so the same incident is tried again in the next update.
    if (keep_shot) {
        return 0;
    }
    if (going) {
        return 1;
    }
    gIncident.kind = kIncident_none;
    // At most three shots are tried in one update. If the third ends too, the tracking camera is
    // given a spot at once, so the view does not stay at the ended shot.
    if (gIncident.depth >= 2) {
        gIncident.depth = 0;
        PickTrackingCameraSpot(car);
        return 0;
    }
    gIncident.depth++;
    // Chooses the next incident within the same frame. The count goes back to 0 afterwards, so
    // each update starts with its full number of tries.
    int shown = UpdateIncidentCamera(car, frame_time);
    gIncident.depth = 0;
    return shown;
}
