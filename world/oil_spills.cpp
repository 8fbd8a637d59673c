// Oil spills: 32 pool slots, placed on level ground under a still car,
// growing until the car drives off; the wheels' grip on them.
#include "world/oil_spills.h"

#include <cmath>
#include <cstring>

#include "cars/car.h"
#include "kit/registry.h"
#include "network/network.h"
#include "physics/collision.h"
#include "physics/physics_interface.h"
#include "platform/actor_utilities.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/pixelmap_loading.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/vectors.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "world/effects.h"
#include "world/skid_marks.h"
#include "world/world.h"

using vector_ops::Dot;
using vector_ops::PointFromFrame;
using vector_ops::Scale;
using vector_ops::Sub;
using vector_ops::V3;

// Keeps a fixed pool of spill slots and moves each through free, waiting, growing and stopped,
// with source, the actor's render style and stop_time telling these states apart. InitOilSpills
// must run first, since it builds the actors and models that the slots go on reusing.
// StartOilSpill only reserves a slot and sets its figures; ProcessOilSpills later decides whether
// the pool may appear, lays it on the ground and grows it. Replay playback fills slots directly
// instead. CalcCarOilGrip reads the same slots to turn wheels lying on a pool into grip values
// kept on the car.
tOil_spill gOil_spills[kOil_spill_count];
br_material* gOil_material;

namespace {

const uint32_t kCar_spill_interval_ms = 5000;
const float kStill_speed = 0.0014492754f;
// Compared with a squared distance, so the car has left its pool once it is about 0.447 units from
// where it stood.
const float kDriven_off_squared = 0.2f;
const float kProbe_raise = 0.2f;
const float kProbe_length = 100.0f;
// Cosines of angles: 0.97 allows a tilt of about 14 degrees from level, 0.98 about 11 degrees
// between two faces, and 0.8 is reached at about 37 degrees.
const float kMin_level_y = 0.97f;
const float kSame_level_cosine = 0.98f;
const float kWall_cosine = 0.8f;
const float kWorld_per_physics = 0.14492753f;
// Multiplies the squared half-width, so a wheel counts as on the pool out to about 0.894 of the
// half-width along x and z.
const float kOn_pool_share = 0.8f;
const float kOn_pool_height = 0.1f;
// The test is strictly greater, so 98 does not leak and 99 does.
const int kLeak_damage = 98;
// The smear a tyre takes from a pool, in world units of mark.
const float kSmear_length = 3.0f;
enum { kPlacing_faces = 10 };

// Made on first use and kept in the shared table, so a second InitOilSpills hangs its pools on the
// same root.
br_actor* OilRoot() {
    if (gDepth_bias_roots[kBias_root_oil] == nullptr) {
        gDepth_bias_roots[kBias_root_oil] = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    }
    return gDepth_bias_roots[kBias_root_oil];
}

// Rewrites the corners in place, in the order NewPoolModel gave them texture coordinates. Size is
// a half-width: 0.5 gives a square 1 unit across. The model must belong to one slot alone, or
// resizing one pool would resize others.
void SetPoolSize(tOil_spill* spill, float size) {
    br_model* model = spill->actor->model;
    static const float kCorners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (int i = 0; i < 4; i++) {
        model->vertices[i].p = V3(kCorners[i][0] * size, 0.0f, kCorners[i][1] * size);
    }
    BrModelUpdate(model, BR_MODU_VERTEX_POSITIONS);
}

br_model* NewPoolModel() {
    br_model* model = BrModelAllocate("OIL_POOL", 4, 2);
    static const float kMap[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int i = 0; i < 4; i++) {
        model->vertices[i].map.v[0] = kMap[i][0];
        model->vertices[i].map.v[1] = kMap[i][1];
    }
    // Wound so that each face's normal points along +y, the side seen from above. The corner
    // positions are not set here; SetPoolSize must follow before the model is drawn.
    static const br_uint16 kFaces[2][3] = {{0, 2, 1}, {0, 3, 2}};
    for (int f = 0; f < 2; f++) {
        std::memcpy(model->faces[f].vertices, kFaces[f], sizeof(kFaces[f]));
    }
    // BRender needs this flag to keep the data that later BrModelUpdate calls on the model work
    // from.
    model->flags |= BR_MODF_UPDATEABLE;
    return model;
}

br_material* NewPoolMaterial(br_pixelmap* picture, br_pixelmap* shade) {
    br_material* m = BrMaterialAllocate("OIL_POOL");
    m->flags |= BR_MATF_LIGHT | BR_MATF_SMOOTH | BR_MATF_PERSPECTIVE;
    m->ka = 0.99f;
    m->kd = m->ks = m->power = 0.0f;
    m->colour = 0;
    m->colour_map = picture;
    m->index_shade = shade;
    BrMatrix23Identity(&m->map_transform);
    SetMaterialsLighting(&m, 1, 0);
    BrMaterialUpdate(m, BR_MATU_ALL);
    return m;
}

void Hide(tOil_spill* spill) { spill->actor->render_style = BR_RSTYLE_NONE; }
bool Shown(const tOil_spill* spill) { return spill->actor->render_style != BR_RSTYLE_NONE; }
// A null source is what marks the slot free, and clearing car stops later frames from reading a
// car that may be gone. Sizes and start_time stay as they were, so they mean nothing until source
// is set again. The slot's actor must exist.
void Free(tOil_spill* spill) {
    Hide(spill);
    spill->source = nullptr;
    spill->car = nullptr;
    spill->stop_time = 0;
}

bool StandingStill(const tCar_spec* car) {
    if (car->body == nullptr) {
        return true;
    }
    // Each component is tested by itself, so a car creeping along any one axis is not still, and
    // falling or bouncing counts as moving too.
    for (float v : car->body->velocity.v) {
        if (std::fabs(v) >= kStill_speed) {
            return false;
        }
    }
    return true;
}

br_vector3 SourcePosition(const tOil_spill* spill) {
    const br_matrix34& m = spill->source->t.t.mat;
    return V3(m.m[3][0], m.m[3][1], m.m[3][2]);
}

// Lays the pool on the ground under its source: false when there is no
// ground within reach or it is not level (a slope, a kerb beside it).
bool PlacePool(tOil_spill* spill) {
    br_vector3 position = SourcePosition(spill);
    // Lowest point of the source's model relative to its position. The search box reaches 1 unit
    // below it: a car at height 0.3 with a lowest point of -0.3 searches from -1.0 up to 0.5.
    float lowest = spill->source_model != nullptr ? spill->source_model->bounds.min.v[1] : 0.0f;
    br_vector3 start = V3(position.v[0], position.v[1] + kProbe_raise, position.v[2]);
    br_vector3 down = V3(0.0f, -kProbe_length, 0.0f);
    br_matrix34 identity;
    BrMatrix34Identity(&identity);
    tFace_query query{};
    query.matrix = &identity;
    // The box spans the source's radius sideways, so faces beside the pool's centre, such as
    // kerbs, are collected for the level test below and not just the face straight underneath.
    float reach = spill->source_model != nullptr ? spill->source_model->radius : 0.5f;
    query.box.min = V3(position.v[0] - reach, position.v[1] + lowest - 1.0f, position.v[2] - reach);
    query.box.max = V3(position.v[0] + reach, start.v[1], position.v[2] + reach);
    tCollision_face faces[kPlacing_faces];
    int count = FindFacesInBox(&query, faces, kPlacing_faces, nullptr);
    br_vector3 n, point;
    br_scalar t = 100.0f;
    // The probe starts a little above the source, so ground level with its position is still hit.
    // Finding no face means there is nowhere to lie.
    if (NearestLineFaceHit(&start, &down, &n, &t, &point, faces, count) == nullptr || t > 1.0f) {
        return false;
    }
    if (n.v[1] < kMin_level_y) {
        return false;
    }
    for (int i = 0; i < count; i++) {
        float cosine = Dot(faces[i].normal, n);
        // Faces nearly parallel to the ground that was hit are taken as part of the same surface.
        if (cosine >= kSame_level_cosine) {
            continue;
        }
        // A steep face is accepted as a wall as long as the pool's centre is in front of it. One
        // with its back to the centre, or one of middling slope, refuses the whole place: a bevel
        // with cosine 0.894 lies between 0.8 and 0.98 and fails.
        if (cosine < kWall_cosine && PointInFrontOfPlane(&point, &faces[i].normal, faces[i].d)) {
            continue;
        }
        return false;
    }
    br_matrix34* m = &spill->actor->t.t.mat;
    // The middle row is the ground normal, so the pool's own y axis stands on the surface. The
    // other two rows are each perpendicular to it: the first gives n.y * n.x - n.x * n.y = 0.
    const br_vector3 rows[3] = {V3(n.v[1], -n.v[0], 0.0f), n, V3(0.0f, -n.v[2], n.v[1])};
    BrMatrix34Identity(m);
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            m->m[r][c] = rows[r].v[c];
        }
    }
    // Turns the pool about its own normal, so it stays flat on the ground while its picture lies
    // at a random angle. The position row is still zero here; PutOilSpillOnGround fills it from
    // ground_position.
    BrMatrix34PreRotateY(m, static_cast<br_angle>(RandomIntInRange(0, 0xFFFF)));
    spill->ground_position = point;
    return true;
}

void ShowPool(int n, uint32_t now) {
    tOil_spill* spill = &gOil_spills[n];
    // Growth is counted from the moment the pool appears, not from the moment it was allowed to,
    // so a long wait for the car to stop does not make it start large.
    spill->start_time = now;
    // Taken from car->pos because ProcessOneSpill measures the drive-off against car->pos; the
    // actor's position could differ from it.
    spill->origin = spill->car != nullptr ? spill->car->pos : SourcePosition(spill);
    // Must come before the replay record is written, since PlacePool leaves the matrix without a
    // position and the record carries that matrix.
    PutOilSpillOnGround(n);
    PipeOilSpill(n, &spill->actor->t.t.mat, spill->full_size, spill->growth_rate, spill->start_time, spill->car,
                 &spill->origin);
    spill->stop_time = 0;
    SetPoolSize(spill, spill->current_size);
    spill->actor->render_style = BR_RSTYLE_DEFAULT;
    if (gNet_mode == 2 && spill->car != nullptr) {
        NetSendOilSpill(spill->car, spill->full_size, spill->growth_rate, spill->current_size);
    }
}

// Advances one slot by a frame. A pool that has stopped growing stays visible and keeps its slot
// until the slot is reused, reset or detached from its car.
void ProcessOneSpill(int n, uint32_t now) {
    tOil_spill* spill = &gOil_spills[n];
    if (spill->source == nullptr) {
        Hide(spill);
        return;
    }
    if (!Shown(spill)) {
        // The slot goes on waiting while its car moves, however long that takes, and is tried
        // again on the next call.
        if (now < spill->start_time || (spill->car != nullptr && !StandingStill(spill->car))) {
            return;
        }
        // In playback the matrix and ground position come from the record, so neither the damage
        // test nor the ground search is repeated.
        if (gAction_replay_playing) {
            SetPoolSize(spill, spill->current_size);
            spill->actor->render_style = BR_RSTYLE_DEFAULT;
        } else {
            const tCar_spec* car = spill->car;
            // Spills without a car and drivers below eDriver_net_human leak at any zorevu_level;
            // the rest need the engine or transmission above the limit.
            bool leaks = car == nullptr || car->driver < eDriver_net_human ||
                         car->zorevu_units[eUnit_engine].zorevu_level > kLeak_damage ||
                         car->zorevu_units[eUnit_transmission].zorevu_level > kLeak_damage;
            // A refusal frees the slot at once, so there is no second try when the car later
            // stands somewhere better. It also ends the waiting interval, because StartOilSpill
            // looks for the interval in slots that still hold the source.
            if (!leaks || !PlacePool(spill)) {
                Free(spill);
                return;
            }
            ShowPool(n, now);
        }
    } else if (spill->stop_time == 0 || now < spill->stop_time) {
        br_vector3 moved = spill->car != nullptr ? Sub(spill->car->pos, spill->origin) : V3(0.0f, 0.0f, 0.0f);
        if (spill->car != nullptr && Dot(moved, moved) > kDriven_off_squared) {
            // Leaves current_size at its last value. Later frames skip this branch, so the pool no
            // longer changes even if the car returns.
            spill->stop_time = now;
        } else {
            // The times are widened to signed 64 bits before subtracting, so a clock earlier than
            // start_time gives a negative age instead of a huge one.
            float size = static_cast<float>(static_cast<int64_t>(now) - static_cast<int64_t>(spill->start_time)) *
                             spill->growth_rate +
                         spill->initial_size;
            if (size < spill->initial_size) {
                Hide(spill);  // a replay going backwards
            } else {
                spill->current_size = size > spill->full_size ? spill->full_size : size;
                SetPoolSize(spill, spill->current_size);
            }
        }
    }
    if (Shown(spill)) {
        PutOilSpillOnGround(n);
    }
}

// Tests a square along the world's axes, ignoring how the pool is turned, plus a thin band of
// height so that wheels on a bridge above or a road below do not count. With a size of 0.5 the
// limit is 0.2, so each of dx and dz must stay below about 0.447.
bool WheelOnSpill(const br_vector3& world, const tOil_spill* spill) {
    const br_matrix34& m = spill->actor->t.t.mat;
    br_vector3 d = Sub(world, V3(m.m[3][0], m.m[3][1], m.m[3][2]));
    float limit = kOn_pool_share * spill->current_size * spill->current_size;
    return d.v[0] * d.v[0] < limit && d.v[2] * d.v[2] < limit && std::fabs(d.v[1]) < kOn_pool_height;
}

}  // namespace

void InitOilSpills() {
    br_pixelmap* picture = LoadPixelmap("OIL.PIX");
    if (picture == nullptr) {
        DebugPrintf("Couldn't find %s", "OIL.PIX");
    } else {
        BrMapAdd(picture);
    }
    // The registry is asked first, so the table is loaded and added only if nothing has registered
    // it yet.
    br_pixelmap* shade = BrTableFind("IDENTITY.TAB");
    if (shade == nullptr && (shade = LoadShadeTable("IDENTITY.TAB")) != nullptr) {
        BrTableAdd(shade);
    }
    br_actor* root = OilRoot();
    for (tOil_spill& spill : gOil_spills) {
        // A slot that already has its actor keeps it, so calling this again frees the slots
        // without allocating another set.
        if (spill.actor == nullptr) {
            spill.actor = BrActorAdd(root, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
            spill.actor->model = NewPoolModel();
            spill.actor->t.type = BR_TRANSFORM_MATRIX34;
            spill.current_size = 1.0f;
            SetPoolSize(&spill, 1.0f);
            // Without the picture the pools draw with the kit's default material.
            spill.actor->material = picture != nullptr ? NewPoolMaterial(picture, shade) : nullptr;
        }
        gOil_material = spill.actor->material;
        Free(&spill);
    }
}

void ResetOilSpills() {
    for (tOil_spill& spill : gOil_spills) {
        if (spill.actor != nullptr) {
            Free(&spill);
        }
    }
}

void StartOilSpill(tCar_spec* car, br_actor* source, br_model* source_model, uint32_t delay_ms, float full_size_min,
                   float full_size_max, float growth_min, float growth_max, float initial_size, float skid_min,
                   float skid_max, float grip_min, float grip_max, br_material* material, int wheel_value) {
    // Slot 0's actor stands for all of them, as InitOilSpills creates them together.
    if (source == nullptr || gOil_spills[0].actor == nullptr) {
        return;
    }
    const uint32_t now = GameClockMs();
    if (car != nullptr) {
        for (const tOil_spill& spill : gOil_spills) {
            // start_time already includes the delay, so the interval runs from the planned start.
            // A request at 1000 with a delay of 500 blocks the same source until 6500. Once the
            // pool shows, ShowPool moves start_time and the interval runs from there.
            if (spill.source == source && now < spill.start_time + kCar_spill_interval_ms) {
                return;
            }
        }
    }
    tOil_spill* chosen = nullptr;
    for (tOil_spill& spill : gOil_spills) {
        if (spill.source == nullptr) {
            chosen = &spill;
            break;
        }
    }
    if (chosen == nullptr) {
        // The oldest start among those already reached; slot 0 when every one lies ahead.
        chosen = &gOil_spills[0];
        bool found = false;
        for (tOil_spill& spill : gOil_spills) {
            // Slots still waiting for their start are passed over while any other exists, so a new
            // spill replaces one that has had its time.
            if (spill.start_time <= now && (!found || spill.start_time < chosen->start_time)) {
                chosen = &spill;
                found = true;
            }
        }
    }
    chosen->actor->material = material;
    // A reused slot may still be showing its old pool. Hiding it sends the new spill through the
    // waiting state, where it gets its own ground position.
    Hide(chosen);
    chosen->car = car;
    chosen->source = source;
    chosen->source_model = source_model;
    chosen->start_time = now + delay_ms;
    chosen->stop_time = 0;
    chosen->full_size = RandomFloatInRange(full_size_min, full_size_max);
    chosen->growth_rate = RandomFloatInRange(growth_min, growth_max);
    // current_size is set too because ShowPool draws and sends it before any growth has been
    // worked out.
    chosen->initial_size = chosen->current_size = initial_size;
    chosen->grip_min = grip_min;
    chosen->grip_max = grip_max;
    chosen->skid_min = skid_min;
    chosen->skid_max = skid_max;
    chosen->wheel_value = wheel_value;
}

void StartCarOilSpill(tCar_spec* car) {
    if (car == nullptr || car->car_master_actor == nullptr) {
        return;
    }
    // Appears after 500 ms at the earliest. From a half-width of 0.1, the quickest growth to the
    // smallest full size takes (0.35 - 0.1) / 0.0001 = 2500 ms, the slowest to the largest about
    // 16700 ms.
    StartOilSpill(car, car->car_master_actor, car->car_master_actor->model, 500, 0.35f, 0.6f, 0.00003f, 0.0001f, 0.1f,
                  1.5f, 2.5f, 0.01f, 0.15f, gOil_material, 0);
}

void ProcessOilSpills(uint32_t) {
    if (gOil_spills[0].actor == nullptr) {
        return;
    }
    const uint32_t now = GameClockMs();
    for (int n = 0; n < kOil_spill_count; n++) {
        ProcessOneSpill(n, now);
    }
}

void CalcCarOilGrip(tCar_spec* car, float grips[4]) {
    for (int i = 0; i < 4; i++) {
        grips[i] = 1.0f;
    }
    // Drivers below eDriver_oppo keep full grip, and nothing stored on the car is touched.
    if (car->driver < eDriver_oppo || car->car_master_actor == nullptr) {
        return;
    }
    if (car->oil_spills_touched != 0) {
        const br_matrix34& m = car->car_master_actor->t.t.mat;
        for (int n = 0; n < kOil_spill_count; n++) {
            const tOil_spill* spill = &gOil_spills[n];
            // Slot n is bit n of the mask, so an unsigned int of 32 bits has just enough for the
            // 32 slots; more slots would need a wider mask.
            if (!(car->oil_spills_touched & (1u << n)) || spill->skid_max == 0.0f || spill->source == nullptr ||
                spill->actor == nullptr) {
                continue;
            }
            for (int i = 0; i < 4; i++) {
                // Wheel positions are in physics units relative to the car, so they are scaled
                // before the car's matrix takes them into the world.
                br_vector3 world = PointFromFrame(Scale(car->mechanics.wheel_positions[i], kWorld_per_physics), m);
                if (!WheelOnSpill(world, spill)) {
                    continue;
                }
                // Drawn anew on each call while the wheel is on the pool, so the skid time is
                // renewed until it leaves. Where pools overlap, the highest slot wins.
                car->oil_skid_times[i] = RandomFloatInRange(spill->skid_min, spill->skid_max);
                car->oil_wheel_grips[i] = RandomFloatInRange(spill->grip_min, spill->grip_max);
                car->oil_wheel_values[i] = spill->wheel_value;
                // The tyre carries the pool's smear away with it.
                int smear =
                    spill->wheel_value >= 0 && spill->wheel_value < kSkid_material_count ? spill->wheel_value : 0;
                car->smear_materials[i] = gSkid_materials[smear];
                car->smear_left[i] = kSmear_length;
            }
        }
    }
    // Runs whether or not a pool was touched: a wheel that has rolled off keeps its last grip for
    // as long as its skid time is not zero.
    for (int i = 0; i < 4; i++) {
        if (car->oil_skid_times[i] != 0.0f) {
            grips[i] = car->oil_wheel_grips[i];
        }
    }
}

int GetOilSpillSlotCount() { return kOil_spill_count; }

void GetOilSpillDetails(int n, br_actor** actor, float* size) {
    bool used = n >= 0 && n < kOil_spill_count && gOil_spills[n].source != nullptr;
    *actor = used ? gOil_spills[n].actor : nullptr;
    *size = used ? gOil_spills[n].current_size : 0.0f;
}

void PutOilSpillOnGround(int n) {
    if (n < 0 || n >= kOil_spill_count || gOil_spills[n].actor == nullptr) {
        return;
    }
    br_matrix34* m = &gOil_spills[n].actor->t.t.mat;
    for (int c = 0; c < 3; c++) {
        m->m[3][c] = gOil_spills[n].ground_position.v[c];
    }
}

void StartOilSpillFromNet(int player_id) {
    // A message from a player without a car starts nothing.
    tCar_spec* car = NetCarFromPlayerID(player_id);
    if (car != nullptr) {
        // Goes through the same interval and waiting as a local spill, so repeated messages do not
        // stack pools under one car.
        StartCarOilSpill(car);
    }
}

void SetOilSpillFromReplay(int n, const br_matrix34* matrix, float full_size, float growth_rate, uint32_t start_time,
                           tCar_spec* car, const br_vector3* origin) {
    if (n < 0 || n >= kOil_spill_count || gOil_spills[n].actor == nullptr) {
        return;
    }
    tOil_spill* spill = &gOil_spills[n];
    spill->actor->t.t.mat = *matrix;
    // ProcessOneSpill writes ground_position back into the matrix each frame, so without this the
    // pool would jump to the slot's former place.
    spill->ground_position = V3(matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]);
    spill->full_size = full_size;
    spill->growth_rate = growth_rate;
    spill->start_time = start_time;
    spill->stop_time = 0;
    spill->car = car;
    spill->origin = *origin;
    // The source must not be null or ProcessOneSpill would hide the pool as a free slot. A pool
    // without a car's actor names itself as source just to hold the slot.
    spill->source = car != nullptr && car->car_master_actor != nullptr ? car->car_master_actor : spill->actor;
    spill->actor->material = gOil_material;
    spill->actor->render_style = BR_RSTYLE_DEFAULT;
}

void DetachCarOilSpills(tCar_spec* car) {
    for (tOil_spill& spill : gOil_spills) {
        if (spill.actor != nullptr && spill.car == car) {
            Free(&spill);
        }
    }
}
