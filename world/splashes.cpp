// Splashes: camera-facing sprites, one frame each, where a moving body's
// box cuts its water plane, and droplets thrown from cars.
#include <cmath>
#include <cstring>

#include "cars/car.h"
#include "cars/car_contacts.h"
#include "kit/registry.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/pixelmap_loading.h"
#include "platform/random.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "world/effects.h"
#include "world/effects_internal.h"
#include "world/sparks.h"
#include "world/special_volume.h"

using namespace effects;

tSplash gSplashes[kSplash_count];
// One bit for each slot of gSplashes whose sprite is in the scene, so kSplash_count cannot go
// above 32.
uint32_t gSplash_mask = 0;
// The slot the next splash takes. It runs round the array, so when all slots are in use the oldest
// splash is replaced.
int gNext_splash = 0;
int gSplash_image_count = 0;

namespace {

br_pixelmap* gSplash_images[kSplash_image_capacity] = {};
br_material* gSplash_materials[kSplash_image_capacity] = {};
br_model* gSplash_model = nullptr;

// Appends the images behind those already loaded, up to the room left. The load directory is
// global, so it is pointed at COMMON for the call and put back before the result is looked at.
// Loading nothing is fatal, so the caller must not ask once the array is full.
void LoadSplashImages(const char* name) {
    char kept_directory[sizeof(gCurrent_load_directory)];
    std::strcpy(kept_directory, gCurrent_load_directory);
    std::strcpy(gCurrent_load_directory, "COMMON");
    int count = LoadPixelmapsForScreenMode(name, gSplash_images + gSplash_image_count,
                                           kSplash_image_capacity - gSplash_image_count);
    std::strcpy(gCurrent_load_directory, kept_directory);
    if (count <= 0) {
        FatalError(79, name);
    }
    gSplash_image_count += count;
}

// Places one sprite at a point of the body's box and may throw a droplet from it. The point,
// normal and motion are in the body frame, the velocity and spin as SplashBody received them. The
// sprite is turned and scaled later, by UpdateSplashSprites.
void CreateSplash(tCollision_object* body, const br_matrix34* matrix, const br_vector3* velocity,
                  const br_vector3* angular_velocity, const br_vector3& point, const br_vector3& local_normal,
                  const br_vector3& motion, uint32_t frame_time) {
    int n = gNext_splash;
    tSplash* s = &gSplashes[n];
    // Slots have no actor until InitSplashSprites has run with at least one image.
    if (s->actor == nullptr) {
        return;
    }
    br_vector3 world = PointFromFrame(point, *matrix);
    br_vector3 local_velocity = VectorToFrame(*velocity, *matrix);
    br_vector3 spin = Cross(*angular_velocity, point);
    // The part of the spin across the water plane is taken out, so only the body's linear velocity
    // adds to the plunge term below.
    spin = Sub(spin, Scale(local_normal, Dot(spin, local_normal)));
    br_vector3 g = Add(spin, Scale(local_velocity, kPhysics_per_world));
    float speed = Length(g);
    // The size grows with speed, and motion along the normal counts five times over. A speed of 30
    // along the water gives 30 / 150 + 0.048, about 0.248, so the sprite gets a size between 0.124
    // and 0.248. The limit is 0.5.
    float d = (speed + 5.0f * std::fabs(Dot(g, local_normal))) * 0.006666667f + 0.047826085f;
    d = d > 0.5f ? 0.5f : d;
    // Splashes on the trailing side of the body are half as large.
    if (Dot(point, motion) < 0.0f) {
        d *= 0.5f;
    }
    s->size = RandomFloatInRange(d * 0.5f, d);
    s->actor->t.t.mat.m[3][0] = world.v[0];
    s->actor->t.t.mat.m[3][1] = world.v[1];
    s->actor->t.t.mat.m[3][2] = world.v[2];
    // A slot still in the scene is just moved. Any other is taken from wherever it hangs before it
    // is added, so that it never has two parents.
    if (!(gSplash_mask & (1u << n)) && gNon_track_actor != nullptr) {
        TakeOutOfScene(s->actor);
        BrActorAdd(gNon_track_actor, s->actor);
    }
    gSplash_mask |= 1u << n;
    s->fresh = 1;
    tCar_spec* car = body != nullptr && body->owner_kind == 1 ? static_cast<tCar_spec*>(body->owner) : nullptr;
    // The chance grows with the frame time, so the rate of droplets hardly depends on the frame
    // rate: 50 ms gives 0.15. None are thrown during a replay.
    if (car != nullptr && car->car_master_actor != nullptr && !gAction_replay_playing &&
        RandomFloatInRange(0.0f, 1.0f) < (float)frame_time * 0.003f) {
        // The rise speed is drawn between 5 and this top, which reaches its limit of 15 at speed
        // 70. Below a speed of about 7.8 the top is under 5 and the rise is fixed at 5.
        float top = 15.0f * std::sqrt(speed / 70.0f);
        top = top > 15.0f ? 15.0f : top;
        float rise = (top > 5.0f ? RandomFloatInRange(5.0f, top) : 5.0f) * kWorld_per_physics;
        br_vector3 outwards = Scale(Cross(*angular_velocity, point), 0.5f);
        // The push from the spin is turned round if it points towards the body's centre, so
        // droplets fly away from the car.
        if (Dot(outwards, point) < 0.0f) {
            outwards = Scale(outwards, -1.0f);
        }
        tSpark* drop = NewSpark(500);
        drop->kind = 1;
        drop->car = car;
        drop->position = point;
        BrVector3SetZero(&drop->surface_normal);
        drop->velocity = Add(Add(Scale(g, -0.1f * kWorld_per_physics), V3(0.0f, rise, 0.0f)), outwards);
    }
    gNext_splash = n == kSplash_count - 1 ? 0 : n + 1;
}

}  // namespace

void InitSplashes(tFile_handle track_file) {
    gSplash_image_count = 0;
    gSplash_mask = 0;
    gNext_splash = 0;
    // Without a track file a single stock image set is used.
    if (track_file != 0) {
        int count = ReadLineInt(track_file);
        // Every listed name is read so that the file stays in step; 20 are kept.
        for (int i = 0; i < count; i++) {
            char name[kText_line_capacity];
            ReadLineString(track_file, name);
            if (gSplash_image_count < kSplash_image_capacity) {
                LoadSplashImages(name);
            }
        }
    } else {
        LoadSplashImages("SPLSHBLU.PIX");
    }
    // The images are already in gSplash_images, so the copy in InitSplashSprites puts them onto
    // themselves.
    InitSplashSprites(gSplash_images, gSplash_image_count);
}

// Registers the images and builds a material for each, then one actor per slot. The images belong
// to this file from here on and DisposeSplashes frees them. The actor pointers are overwritten, so
// earlier sprites must be disposed of first.
void InitSplashSprites(br_pixelmap* const* images, int count) {
    count = count < 0 ? 0 : (count > kSplash_image_capacity ? kSplash_image_capacity : count);
    for (int i = 0; i < count; i++) {
        gSplash_images[i] = images[i];
    }
    gSplash_image_count = count;
    // With no images there are no actors, and ProcessSplashes does nothing.
    if (gSplash_image_count == 0) {
        return;
    }
    BrMapAddMany(gSplash_images, gSplash_image_count);
    for (int i = 0; i < gSplash_image_count; i++) {
        br_material* m = BrMaterialAllocate("splash");
        m->flags = (m->flags & ~(br_uint32)BR_MATF_LIGHT) | BR_MATF_ALWAYS_VISIBLE | BR_MATF_COLOUR_KEY;
        m->colour_map = gSplash_images[i];
        BrMaterialAdd(m);
        gSplash_materials[i] = m;
    }
    gSplash_model = NewSpriteModel("Splash", kStanding_quad, false);
    for (tSplash& s : gSplashes) {
        s.actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        s.actor->model = gSplash_model;
        // The image is drawn once per slot and kept, so variety comes from moving through the
        // slots.
        s.actor->material = gSplash_materials[RandomIntInRange(0, gSplash_image_count - 1)];
        float flip = RandomFloatInRange(0.9f, 1.1f);
        // The sign mirrors the sprite left to right and the size varies its width by up to a
        // tenth.
        s.flip = RandomIntInRange(0, 1) ? flip : -flip;
        s.fresh = 0;
        s.size = 0.0f;
    }
}

void DisposeSplashes() {
    for (tSplash& s : gSplashes) {
        if (s.actor != nullptr) {
            // The actors go first because they point at the materials and the model, and each
            // material goes before the image it uses.
            TakeOutOfScene(s.actor);
            BrActorFree(s.actor);
            s.actor = nullptr;
        }
    }
    gSplash_mask = 0;
    // Walks the whole capacity and not the count, so entries beyond the current count are released
    // too.
    for (int i = 0; i < kSplash_image_capacity; i++) {
        if (gSplash_materials[i] != nullptr) {
            BrMaterialRemove(gSplash_materials[i]);
            BrMaterialFree(gSplash_materials[i]);
            gSplash_materials[i] = nullptr;
        }
        if (gSplash_images[i] != nullptr) {
            BrMapRemove(gSplash_images[i]);
            BrPixelmapFree(gSplash_images[i]);
            gSplash_images[i] = nullptr;
        }
    }
    gSplash_image_count = 0;
    if (gSplash_model != nullptr) {
        BrModelRemove(gSplash_model);
        BrModelFree(gSplash_model);
        gSplash_model = nullptr;
    }
}

// Finds where the edges of the box cross the water plane and puts splashes at the foremost
// crossing and at three places along the line between the two side ones. The body may be null, as
// for the replay's recorded bodies; frame_time affects only the chance of droplets.
void SplashBody(tCollision_object* body, const br_vector3* velocity, const br_vector3* angular_velocity,
                const br_vector3* plane_normal, float plane_offset, const br_bounds3* box, const br_matrix34* matrix,
                uint32_t frame_time) {
    // A body slower than about 0.145 world units a second makes no splash, 47.61 being 6.9
    // squared.
    if (!(Dot(*velocity, *velocity) * 47.61f >= 1.0f)) {
        return;
    }
    // The plane in the body frame: normal . p = offset.
    br_vector3 n = VectorToFrame(*plane_normal, *matrix);
    br_vector3 origin = V3(matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]);
    // Moves the offset to the body's origin, so that corners can be tested without taking them to
    // the world.
    float offset = plane_offset - Dot(*plane_normal, origin);
    br_vector3 corners[8];
    float distance[8];
    float low = 1e30f, high = -1e30f;
    for (int c = 0; c < 8; c++) {
        corners[c] = V3((c & 1) ? box->max.v[0] : box->min.v[0], (c & 2) ? box->max.v[1] : box->min.v[1],
                        (c & 4) ? box->max.v[2] : box->min.v[2]);
        distance[c] = Dot(n, corners[c]) - offset;
        low = distance[c] < low ? distance[c] : low;
        high = distance[c] > high ? distance[c] : high;
    }
    // The box must have corners on both sides; one wholly above or wholly under the water does not
    // break the surface.
    if (!(low < 0.0f && high > 0.0f)) {
        return;
    }
    // The motion in the plane and the direction across it.
    br_vector3 motion = VectorToFrame(*velocity, *matrix);
    // Taking out the part along the normal leaves the motion over the water.
    motion = Sub(motion, Scale(n, Dot(motion, n)));
    float length = Length(motion);
    // A body plunging along the normal has no way across the water: its
    // splashes are placed along the body's length and none counts as behind.
    br_vector3 heading = motion;
    if (length > 0.0f) {
        motion = Scale(motion, 1.0f / length);
        heading = motion;
    } else {
        heading = Sub(V3(0.0f, 0.0f, -1.0f), Scale(n, -n.v[2]));
        // A normal along the body's length leaves nothing of that direction in the plane, so the
        // sideways axis is used instead.
        if (!(Length(heading) > 0.001f)) {
            heading = Sub(V3(1.0f, 0.0f, 0.0f), Scale(n, n.v[0]));
        }
        heading = Scale(heading, 1.0f / Length(heading));
    }
    br_vector3 across = Cross(n, heading);
    br_vector3 lead = V3(0.0f, 0.0f, 0.0f), left = lead, right = lead;
    float best_lead = -1e30f, best_left = 1e30f, best_right = -1e30f;
    for (int a = 0; a < 8; a++) {
        // Setting one bit of a corner number steps along one edge. Pairs where the bit is already
        // set are skipped, so each of the 12 edges is seen once.
        for (int bit = 1; bit < 8; bit <<= 1) {
            int b = a | bit;
            if (b == a || (distance[a] < 0.0f) == (distance[b] < 0.0f)) {
                continue;
            }
            // The share of the edge at which the distance reaches 0: distances of -1 and 3 give -1
            // / -4 = 0.25. The signs differ, so the divisor is not 0.
            float t = distance[a] / (distance[a] - distance[b]);
            br_vector3 p = Add(corners[a], Scale(Sub(corners[b], corners[a]), t));
            float along = Dot(p, heading), side = Dot(p, across);
            if (along > best_lead) {
                best_lead = along;
                lead = p;
            }
            if (side < best_left) {
                best_left = side;
                left = p;
            }
            if (side > best_right) {
                best_right = side;
                right = p;
            }
        }
    }
    if (best_lead == -1e30f) {
        return;
    }
    CreateSplash(body, matrix, velocity, angular_velocity, lead, n, motion, frame_time);
    br_vector3 cut = Sub(right, left);
    float cut_length = Length(cut);
    // When the side crossings coincide there is no line to spread along, and the leading splash is
    // the only one.
    if (cut_length > 0.0f) {
        br_vector3 middle = Add(left, Scale(cut, RandomFloatInRange(0.4f, 0.6f)));
        CreateSplash(body, matrix, velocity, angular_velocity, middle, n, motion, frame_time);
        br_vector3 a = Add(left, Scale(cut, RandomFloatInRange(0.2f, 0.3f)));
        CreateSplash(body, matrix, velocity, angular_velocity, a, n, motion, frame_time);
        br_vector3 b = Sub(right, Scale(cut, RandomFloatInRange(0.2f, 0.3f)));
        CreateSplash(body, matrix, velocity, angular_velocity, b, n, motion, frame_time);
    }
}

// Gives a sprite its one frame: a fresh one is turned to the camera and marked as seen, and the
// next call takes it out unless CreateSplash has used the slot again. While a replay stands still
// the sprites stay and follow the camera.
void UpdateSplashSprites(br_matrix34* camera_to_world) {
    for (int n = 0; n < kSplash_count; n++) {
        if (!(gSplash_mask & (1u << n))) {
            continue;
        }
        tSplash* s = &gSplashes[n];
        if (s->fresh || (gAction_replay_playing && GetReplayRate() == 0.0f)) {
            br_matrix34* m = &s->actor->t.t.mat;
            for (int r = 0; r < 3; r++) {
                // The first row carries the flip, which mirrors and stretches the sprite sideways.
                // Row 3, its place, is left as CreateSplash wrote it.
                float scale = r == 0 ? s->size * s->flip : s->size;
                for (int k = 0; k < 3; k++) {
                    m->m[r][k] = camera_to_world->m[r][k] * scale;
                }
            }
            s->fresh = 0;
        } else {
            TakeOutOfScene(s->actor);
            gSplash_mask &= ~(1u << n);
        }
    }
}

namespace {

// The replay moves actors, not bodies: each replayed owner's last transform
// and the replay time it was seen at, for its motion since.
enum { kReplayed_motion_count = 32, kLongest_motion_ms = 1000 };
struct tReplayed_motion {
    const void* owner;
    br_matrix34 matrix;
    uint32_t time;
};
tReplayed_motion gReplayed_motion[kReplayed_motion_count];
// New owners take the entries in turn, so with more than kReplayed_motion_count owners the longest
// standing entry is lost and that owner starts again without a motion.
int gNext_replayed_motion = 0;

// The velocity (world units a second) and the spin (radians a second, body
// frame) from the owner's last transform to this one; false when it was not
// seen a moment ago.
bool MotionSince(const void* owner, const br_matrix34& now, br_vector3* velocity, br_vector3* spin) {
    uint32_t clock = GameClockMs();
    tReplayed_motion* entry = nullptr;
    for (tReplayed_motion& m : gReplayed_motion) {
        if (m.owner == owner) {
            entry = &m;
        }
    }
    if (entry == nullptr) {
        entry = &gReplayed_motion[gNext_replayed_motion];
        gNext_replayed_motion = (gNext_replayed_motion + 1) % kReplayed_motion_count;
        entry->owner = owner;
        entry->matrix = now;
        entry->time = clock;
        return false;
    }
    // The old state is copied out and the entry brought up to date before the time check, so after
    // a jump in the replay the next call measures from the new place.
    br_matrix34 before = entry->matrix;
    uint32_t then = entry->time;
    entry->matrix = now;
    entry->time = clock;
    // The clock may run backwards in a replay, so the size of the step is used. No step would
    // divide by zero, and one above a second says nothing about the present motion.
    uint32_t ms = clock >= then ? clock - then : then - clock;
    if (ms == 0 || ms > kLongest_motion_ms) {
        return false;
    }
    // A step of 50 ms gives a factor of 20, so a move of 0.5 units becomes 10 units a second.
    float per_second = 1000.0f / static_cast<float>(ms);
    for (int i = 0; i < 3; i++) {
        velocity->v[i] = (now.m[3][i] - before.m[3][i]) * per_second;
    }
    // The turn from the last frame to this one, d = now x before^T, is near
    // the identity; its skew part gives the spin.
    float d[3][3];
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            d[r][c] = now.m[r][0] * before.m[c][0] + now.m[r][1] * before.m[c][1] + now.m[r][2] * before.m[c][2];
        }
    }
    // Half the difference of the mirrored elements is the sine of the turn, close to the angle for
    // a small step. A turn of 0.1 about the body's z in 50 ms gives about 0.0998 * 20, or 2
    // radians a second.
    spin->v[0] = 0.5f * (d[1][2] - d[2][1]) * per_second;
    spin->v[1] = 0.5f * (d[2][0] - d[0][2]) * per_second;
    spin->v[2] = 0.5f * (d[0][1] - d[1][0]) * per_second;
    return true;
}

// In the replay: cars by their replayed transforms and water planes, the
// other bodies by the immersed-body table and their owners' transforms.
void SplashReplayedBodies(uint32_t frame_time) {
    br_vector3 velocity, spin;
    for (tCollision_object* body = PRAXFirstActiveObject(); body != nullptr; body = PRAXNextActiveObject(body)) {
        const auto* car = body->owner_kind == kOwner_car_record ? static_cast<const tCar_spec*>(body->owner) : nullptr;
        // Cars with a driver of 5 or less are left to the table below, where ImmersedOwner enters
        // them.
        if (car == nullptr || car->driver <= 5 || body->surface_level == kNo_surface_level || body->actor == nullptr) {
            continue;
        }
        const br_matrix34& m = body->actor->t.t.mat;
        if (MotionSince(body->actor, m, &velocity, &spin)) {
            SplashBody(body, &velocity, &spin, &body->surface_normal, body->surface_level, &body->bounds, &m,
                       frame_time);
        }
    }
    for (int n = 0; n < kImmersed_body_count; n++) {
        const tImmersed_body& record = gImmersed_bodies[n];
        // Only an actor owner has a transform of its own.
        if (!(gImmersed_body_mask & (1u << n)) || record.owner == nullptr || record.plane_offset == kNo_surface_level ||
            (record.kind != kImmersed_car && record.kind != kImmersed_recorded_body)) {
            continue;
        }
        const br_matrix34& m = static_cast<const br_actor*>(record.owner)->t.t.mat;
        if (MotionSince(record.owner, m, &velocity, &spin)) {
            // There is no body to pass, which CreateSplash takes as no car and so no droplet.
            SplashBody(nullptr, &velocity, &spin, &record.plane_normal, record.plane_offset, &record.box, &m,
                       frame_time);
        }
    }
}

}  // namespace

// Runs once a frame. The sprites are updated last, so splashes made in this call are turned to the
// camera before they are seen.
void ProcessSplashes(uint32_t frame_time) {
    if (gSplash_image_count == 0) {
        return;
    }
    if (gAction_replay_playing) {
        SplashReplayedBodies(frame_time);
    } else {
        for (tCollision_object* body = PRAXFirstActiveObject(); body != nullptr; body = PRAXNextActiveObject(body)) {
            // A water plane is not enough: the body's volume must also lower gravity.
            if (body->surface_level == kNo_surface_level || body->actor == nullptr || body->volume == nullptr ||
                !(body->volume->gravity_multiplier < 1.0f)) {
                continue;
            }
            bool self = body->owner_kind == 1 && body->owner == gSelf_car_spec;
            // The player's own car passes a fixed 100 ms, which makes its droplet chance 0.3 for
            // each splash at any frame rate.
            SplashBody(body, &body->velocity, &body->angular_velocity, &body->surface_normal, body->surface_level,
                       &body->bounds, &body->actor->t.t.mat, self ? 100u : frame_time);
        }
    }
    UpdateSplashSprites(&gCamera_to_world);
}

namespace {

// The owner the table knows the body by, and its kind; false for a body it
// leaves out.
bool ImmersedOwner(tCollision_object* body, void** owner, int* kind) {
    // Tested before the owner kind, so a car with this parameter set is known by its body's actor
    // and not by its master actor.
    if (PRAXGetObjectParameter(body, 6) != 0.0f) {
        *owner = body->actor;
        *kind = kImmersed_recorded_body;
        return true;
    }
    if (body->owner_kind == kOwner_car_record) {
        const auto* car = static_cast<const tCar_spec*>(body->owner);
        *owner = car != nullptr ? car->car_master_actor : nullptr;
        *kind = kImmersed_car;
        // Owner and kind are written even when the answer is false; ClearBodyImmersion uses the
        // owner without looking at the result.
        return car != nullptr && car->driver <= 5;
    }
    *owner = body->owner;
    *kind = body->owner_kind;
    return body->owner_kind >= 2 && body->owner_kind <= 4;
}

// The mask has to be checked as well, because a forgotten slot keeps its old owner pointer.
int FindImmersedBody(const void* owner) {
    for (int n = 0; n < kImmersed_body_count; n++) {
        if ((gImmersed_body_mask & (1u << n)) && gImmersed_bodies[n].owner == owner) {
            return n;
        }
    }
    return -1;
}

}  // namespace

// Null for a null body, for one the table leaves out, and for one whose owner is null.
void* ImmersedBodyOwner(tCollision_object* body) {
    void* owner = nullptr;
    int kind;
    return body != nullptr && ImmersedOwner(body, &owner, &kind) ? owner : nullptr;
}

void ClearBodyImmersion(tCollision_object* body) {
    if (body == nullptr || body->surface_level == kNo_surface_level) {
        return;
    }
    // Cleared before the piped call, so that the call meets the body in its new state. The first
    // test makes a second call do nothing.
    body->surface_level = kNo_surface_level;
    void* owner;
    int kind;
    ImmersedOwner(body, &owner, &kind);
    // Only an owner the table holds is piped; for others there is no record to change.
    if (owner != nullptr && FindImmersedBody(owner) >= 0) {
        AddPipedImmersedBody(body, body->actor);
    }
}

tImmersed_body gImmersed_bodies[kImmersed_body_count];
// One bit for each valid record. A record whose bit is clear is stale, whatever it holds.
uint32_t gImmersed_body_mask = 0;

// Keeps one record per owner: the one it has is overwritten, otherwise the lowest free slot is
// taken, and with none free a random record gives way. The plane and box are copied but the owner
// is kept as a pointer, and SplashReplayedBodies reads some of them as actors, so an owner must be
// forgotten before it is freed.
void RecordImmersedBody(void* owner, int kind, float plane_offset, const br_vector3* plane_normal,
                        const br_bounds3* box) {
    int n = FindImmersedBody(owner);
    for (int i = 0; n < 0 && i < kImmersed_body_count; i++) {
        if (!(gImmersed_body_mask & (1u << i))) {
            n = i;
        }
    }
    if (n < 0) {
        n = RandomIntInRange(0, kImmersed_body_count - 1);
    }
    tImmersed_body* record = &gImmersed_bodies[n];
    record->owner = owner;
    record->kind = (uint8_t)kind;
    record->plane_offset = plane_offset;
    record->plane_normal = *plane_normal;
    record->box = *box;
    gImmersed_body_mask |= 1u << n;
}

// Starts the table afresh from the active bodies that have a water level, dropping records of
// bodies no longer active.
void RebuildImmersedBodies() {
    gImmersed_body_mask = 0;
    for (tCollision_object* body = PRAXFirstActiveObject(); body != nullptr; body = PRAXNextActiveObject(body)) {
        void* owner;
        int kind;
        if (body->surface_level != kNo_surface_level && ImmersedOwner(body, &owner, &kind) && owner != nullptr) {
            RecordImmersedBody(owner, kind, body->surface_level, &body->surface_normal, &body->bounds);
        }
    }
}

// Clears just the bits, which is enough since the readers here test the mask first. An owner
// without a record changes nothing.
void ForgetImmersedBody(const void* owner) {
    for (int n = 0; n < kImmersed_body_count; n++) {
        if (gImmersed_bodies[n].owner == owner) {
            gImmersed_body_mask &= ~(1u << n);
        }
    }
}
