// Shrapnel: a ring of 30 tumbling fragment actors thrown by hard impacts,
// built with each track and moved by the visual-effects frame step.
#include <cmath>

#include "cars/car.h"
#include "kit/registry.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/data_files.h"
#include "platform/packed_file.h"
#include "platform/random.h"
#include "platform/storage.h"
#include "replay/replay.h"
#include "world/effects.h"
#include "world/effects_internal.h"

using namespace effects;

tShrapnel gShrapnel[kShrapnel_count];
// Bit n is set while slot n is in use, and the 30 slots fit in its 32 bits. Code that sets or
// clears a bit also links or unlinks that slot's actor, so the two have to change together.
uint32_t gShrapnel_mask = 0;
// The slot the next piece takes. It runs round the ring without looking at the mask, so a full
// ring overwrites its oldest piece.
int gNext_shrapnel = 0;
br_model* gShrapnel_models[2] = {};
br_material* gDefault_shrapnel_material = nullptr;

namespace {

const char* const kFragment_names[2] = {"FRAG4.DAT", "FRAG5.DAT"};

br_material* CarShrapnelMaterial(const tCar_spec* car) {
    if (car == nullptr || car->shrapnel_material_count <= 0) {
        return gDefault_shrapnel_material;
    }
    // The clamp keeps the random index inside the car's fixed-size list, whatever count the car
    // carries.
    int count =
        car->shrapnel_material_count < kMax_shrapnel_materials ? car->shrapnel_material_count : kMax_shrapnel_materials;
    return car->shrapnel_materials[RandomIntInRange(0, count - 1)];
}

}  // namespace

// Allocates afresh without testing for earlier objects, so DisposeShrapnel has to run between two
// calls.
void InitShrapnel() {
    for (int i = 0; i < 2; i++) {
        gShrapnel_models[i] = LoadModel(kFragment_names[i]);
        if (gShrapnel_models[i] != nullptr) {
            ScaleModel(gShrapnel_models[i], 0.5f);
            BrModelAdd(gShrapnel_models[i]);
        }
    }
    // The flat colour of the old code 14, the track's own so that it goes with the track.
    gDefault_shrapnel_material = BrMaterialAllocate("M14.MAT");
    gDefault_shrapnel_material->colour = BR_COLOUR_RGB(33, 33, 33);
    SetMaterialsLighting(&gDefault_shrapnel_material, 1, 0);
    BrMaterialAdd(gDefault_shrapnel_material);
    if (gNon_track_actor != nullptr) {
        gNon_track_actor->material = gDefault_shrapnel_material;
    }
    br_material* debris = BrMaterialFind("DEBRIS.MAT");
    for (int n = 0; n < kShrapnel_count; n++) {
        tShrapnel* s = &gShrapnel[n];
        s->actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        // Even slots get the first fragment model and odd slots the second, so a burst from
        // consecutive slots mixes both shapes.
        s->actor->model = gShrapnel_models[n & 1];
        // A starting material, replaced by CreateShrapnel at each throw.
        s->actor->material = debris;
        s->age = 0;
        s->pending_time = 0;
        s->shear_y = RandomFloatInRange(-2.0f, 2.0f);
        s->shear_z = RandomFloatInRange(-2.0f, 2.0f);
        // Three statements fix the order of the draws as z, y, x. As arguments of one call their
        // order would be left to the compiler.
        float z = RandomFloatInRange(-1.0f, 1.0f);
        float y = RandomFloatInRange(-1.0f, 1.0f);
        float x = RandomFloatInRange(-1.0f, 1.0f);
        br_vector3 axis = V3(x, y, z);
        float length = Length(axis);
        // An axis too short to normalise becomes the x axis, which avoids a division by nearly
        // zero.
        s->spin_axis = length < 2.3841858e-07f ? V3(1.0f, 0.0f, 0.0f) : Scale(axis, 1.0f / length);
    }
    gShrapnel_mask = 0;
    gNext_shrapnel = 0;
}

// Each pointer is cleared once its object is freed, so a second call does nothing, and a null
// actor in slot 0 makes CreateShrapnel return early.
void DisposeShrapnel() {
    for (int n = 0; n < kShrapnel_count; n++) {
        if (gShrapnel[n].actor != nullptr) {
            TakeOutOfScene(gShrapnel[n].actor);
            BrActorFree(gShrapnel[n].actor);
            gShrapnel[n].actor = nullptr;
        }
    }
    gShrapnel_mask = 0;
    if (gDefault_shrapnel_material != nullptr) {
        // The parent actor was lent this material by InitShrapnel. The pointer is dropped before
        // the material is freed, unless something else has since been put there.
        if (gNon_track_actor != nullptr && gNon_track_actor->material == gDefault_shrapnel_material) {
            gNon_track_actor->material = nullptr;
        }
        BrMaterialRemove(gDefault_shrapnel_material);
        BrMaterialFree(gDefault_shrapnel_material);
        gDefault_shrapnel_material = nullptr;
    }
    for (br_model*& model : gShrapnel_models) {
        if (model != nullptr) {
            BrModelRemove(model);
            BrModelFree(model);
            model = nullptr;
        }
    }
}

void InitTrackEffects(tFile_handle track_file) {
    // Archive mode stays off for all three loads, so any new early return here would have to
    // resume it first.
    PackedFile_SuspendArchiveMode();
    InitShrapnel();
    ServiceGameWhileLoading();
    InitFlames();
    ServiceGameWhileLoading();
    InitSplashes(track_file);
    PackedFile_ResumeArchiveMode();
}

void DisposeTrackEffects() {
    DisposeShrapnel();
    DisposeFlames();
    DisposeSplashes();
}

// Leaves gNext_shrapnel where it stands, since the ring may start at any slot and a throw sets
// position, velocity, age and material anew.
void ResetShrapnel() {
    for (int n = 0; n < kShrapnel_count; n++) {
        if (gShrapnel_mask & (1u << n)) {
            TakeOutOfScene(gShrapnel[n].actor);
        }
    }
    gShrapnel_mask = 0;
}

void CreateShrapnel(const br_vector3* point, const br_vector3* velocity, const br_vector3* normal, float strength,
                    tCar_spec* car_a, tCar_spec* car_b, int material_count, br_material* const* materials) {
    // Written as a negated comparison so that a NaN strength is refused as well. Slot 0 stands for
    // the whole pool, which is built and freed together.
    if (!(strength >= 10.0f) || gShrapnel[0].actor == nullptr) {
        return;
    }
    bool listed = material_count > 0 && materials != nullptr;
    float lift = listed ? 0.7f : 0.3f;
    // Downward speed is turned into extra lift: with no material list and a vertical velocity of
    // -1, lift is 0.3 + 1 = 1.3.
    if (velocity->v[1] < 0.0f) {
        lift -= velocity->v[1];
    }
    const br_vector3 up = V3(0.0f, 1.0f, 0.0f);
    // Lift acts along the part of "up" that lies in the surface, taking the normal as a unit
    // vector. A wall with normal (1, 0, 0) gets all of it, flat ground none.
    br_vector3 b = Add(*velocity, Scale(Sub(up, Scale(*normal, Dot(up, *normal))), lift));
    // The cast drops the fraction before multiplying: 19.9 gives 12 * 1 = 12 pieces, while 20
    // gives 24, cut to 20. One call therefore can't lap the ring of 30.
    int count = 12 * (int)(strength / 10.0f);
    count = count > 20 || count < 0 ? 20 : count;
    float spread = 0.015f * (strength + 20.0f);
    for (int i = 0; i < count; i++) {
        int n = gNext_shrapnel;
        tShrapnel* s = &gShrapnel[n];
        // A slot reused in mid-flight is already linked to the scene, and adding its actor a
        // second time would damage the list of children.
        if (!(gShrapnel_mask & (1u << n)) && gNon_track_actor != nullptr) {
            BrActorAdd(gNon_track_actor, s->actor);
        }
        gShrapnel_mask |= 1u << n;
        BrMatrix34Translate(&s->actor->t.t.mat, point->v[0], point->v[1], point->v[2]);
        float z = RandomFloatInRange(-spread, spread);
        // Keeps base plus random vertical speed at 0.3 or more before the normal part is removed.
        // With b at -1, low is 1.3; if the spread is 0.45, that leaves no range to draw from and y
        // is 1.3 itself.
        float low = 0.3f - b.v[1];
        float y = low < spread ? RandomFloatInRange(low, spread) : low;
        float x = RandomFloatInRange(-spread, spread);
        br_vector3 r = V3(x, y, z);
        // The random part loses its component along the normal, so pieces scatter along the
        // surface and not into it.
        s->velocity = Add(b, Sub(r, Scale(*normal, Dot(r, *normal))));
        // The physics time still to run becomes the length of the piece's first move, in place of
        // a whole frame.
        s->pending_time = gPhysics_time_left;
        s->age = 0;
        if (listed) {
            s->actor->material = materials[RandomIntInRange(0, material_count - 1)];
        } else if (RandomIntInRange(0, 2) != 0) {
            s->actor->material = CarShrapnelMaterial(RandomIntInRange(0, 1) ? car_a : car_b);
        } else {
            s->actor->material = gDefault_shrapnel_material;
        }
        gNext_shrapnel = n == kShrapnel_count - 1 ? 0 : n + 1;
    }
}

void CreateShrapnelWithMaterials(const br_vector3* point, const br_vector3* velocity, const br_vector3* normal,
                                 float strength, int material_count, br_material* const* materials) {
    // Null cars are fine here: if the list is empty, CarShrapnelMaterial falls back to the default
    // material.
    CreateShrapnel(point, velocity, normal, strength, nullptr, nullptr, material_count, materials);
}

// In normal play this moves, spins, records and retires the pieces. During replay it only advances
// the age and the spin, leaving the positions set by SetShrapnelFromReplay.
void MoveShrapnel(uint32_t frame_time) {
    float dt = (float)frame_time;
    StartPipeChunk(kPipe_shrapnel_slot);
    for (int n = 0; n < kShrapnel_count; n++) {
        if (!(gShrapnel_mask & (1u << n))) {
            continue;
        }
        tShrapnel* s = &gShrapnel[n];
        br_matrix34* m = &s->actor->t.t.mat;
        if (gAction_replay_playing) {
            // Age follows the replay rate, so at half speed a 40 ms frame adds 20, and a negative
            // rate turns the tumbling backwards.
            s->age += (int32_t)std::lround(GetReplayRate() * dt);
        } else {
            // The mark -1 was set at the end of the previous frame, after the piece's last record
            // was piped. Removal waits until now so that the last position is still shown.
            if (s->age == -1) {
                TakeOutOfScene(s->actor);
                gShrapnel_mask &= ~(1u << n);
                continue;
            }
            float step;
            if (s->pending_time != 0) {
                step = (float)s->pending_time;
                s->pending_time = 0;
            } else {
                step = dt;
                // Age stands still on the birth move, so a new piece is recorded at age 0.
                s->age += (int32_t)frame_time;
            }
            br_vector3 t = Add(V3(m->m[3][0], m->m[3][1], m->m[3][2]), Scale(s->velocity, step / 1000.0f));
            s->velocity.v[1] -= dt * 10.0f / 6900.0f;
            m->m[3][0] = t.v[0];
            m->m[3][1] = t.v[1];
            m->m[3][2] = t.v[2];
        }
        br_vector3 t = V3(m->m[3][0], m->m[3][1], m->m[3][2]);
        // A br_angle has 65536 units to the turn, so 182 units per millisecond is about one
        // degree; the cast wraps later turns. Rotation and shear rebuild the matrix, which is why
        // the position is saved before and written back after.
        BrMatrix34Rotate(m, (br_angle)(uint32_t)(s->age * 182), &s->spin_axis);
        BrMatrix34PreShearX(m, s->shear_y, s->shear_z);
        m->m[3][0] = t.v[0];
        m->m[3][1] = t.v[1];
        m->m[3][2] = t.v[2];
        if (gAction_replay_playing) {
            continue;
        }
        // Drag grows with speed: at speed 7 over 40 ms the factor is 1 - 280 / 1400 = 0.8. The
        // floor of 0.1 stops a long frame from reversing the velocity.
        float drag = 1.0f - Length(s->velocity) * dt / 1400.0f;
        s->velocity = Scale(s->velocity, drag < 0.1f ? 0.1f : drag);
        int id = n;
        // Bit 0x8000 marks a record whose age and material count, here those of a piece just born
        // or about to retire. SetShrapnelFromReplay takes only the position from the others.
        if (s->age > 1000 || s->age < (int32_t)frame_time) {
            id |= 0x8000;
        }
        AddPipedShrapnel(id, &t, (int16_t)(s->age - (int32_t)frame_time), s->actor->material);
        if (s->age > 1000) {
            s->age = -1;
        }
    }
    EndPipeChunk();
}

void SetShrapnelFromReplay(int id, const br_vector3* position, int age, br_material* material) {
    // The low 15 bits are the slot and bit 0x8000 the flag, so 0x8005 means slot 5 with age and
    // material.
    int n = id & 0x7FFF;
    // A record naming a slot outside the pool is ignored.
    if (id < 0 || n >= kShrapnel_count || gShrapnel[n].actor == nullptr) {
        return;
    }
    tShrapnel* s = &gShrapnel[n];
    if (!(gShrapnel_mask & (1u << n)) && gNon_track_actor != nullptr) {
        BrActorAdd(gNon_track_actor, s->actor);
    }
    gShrapnel_mask |= 1u << n;
    s->actor->t.t.mat.m[3][0] = position->v[0];
    s->actor->t.t.mat.m[3][1] = position->v[1];
    s->actor->t.t.mat.m[3][2] = position->v[2];
    if (id & 0x8000) {
        s->age = age;
        s->actor->material = material;
    }
}
