// The named writers: one per event type and form.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "cars/car.h"
#include "cars/crush.h"
#include "kit/actor.h"
#include "kit/model.h"
#include "physics/prax.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/vectors.h"
#include "race/race_state.h"
#include "replay/pipe_events.h"
#include "replay/replay.h"
#include "replay/replay_handles.h"
#include "world/effects.h"

namespace {

// A handle is given only while events are recorded.
uint32_t H(const void* object) { return PipeRecordingActive() ? ReplayHandleOf(object) : 0; }
tPipe_field Vec(int offset, const br_vector3* v) { return PipeCopy(v != nullptr ? 12 : 0, offset, v); }
tPipe_field Mat(int offset, const br_matrix34* m) { return PipeCopy(m != nullptr ? 48 : 0, offset, m); }
tPipe_field F(int offset, float f) { return PipeFloat(4 + offset, f); }

// Adds to the open chunk when it is of the type; otherwise the event makes
// a chunk of its own, so that no chunk holds events of another type.
uint32_t Add(int type, uint32_t id, std::initializer_list<tPipe_field> fields) {
    if (gPipe.depth > 0 && gPipe.staging_type == type) {
        return AddPipedEvent(type, id, fields);
    }
    return PipeEvent(type, id, fields);
}

void AddRaw(int type, uint32_t id, const void* bytes, uint32_t length) {
    if (gPipe.depth > 0 && gPipe.staging_type == type) {
        AddPipedRawEvent(id, bytes, length);
    } else {
        PipeRawEvent(type, id, bytes, length);
    }
}

// The dent payload (the crush packs it): the model, the unit push
// direction, each vertex's push.
void ModelGeometry(int own_chunk, br_model* model, const br_vector3* direction, const float* pushes) {
    if (!PipeRecordingActive() || model == nullptr || gPipe_scratch == nullptr) {
        return;
    }
    if (model->nvertices > 8187) {
        FatalError(125);
    }
    size_t size = RecordCrushForReplay(gPipe_scratch, kPipe_scratch_size, model, direction, pushes);
    if (size == 0) {
        return;
    }
    if (own_chunk) {
        PipeRawEvent(kPipe_model_geometry, model->nvertices, gPipe_scratch, (uint32_t)size);
    } else {
        AddRaw(kPipe_model_geometry, model->nvertices, gPipe_scratch, (uint32_t)size);
    }
}

// The vertex-offset payload (the crush packs it): the model, each offset.
void SplitModel(int own_chunk, br_model* model, const br_vector3* offsets) {
    if (!PipeRecordingActive() || model == nullptr || gPipe_scratch == nullptr) {
        return;
    }
    if (model->nvertices > 2730) {
        FatalError(125);
    }
    size_t size = PackVerticesForReplay(gPipe_scratch, kPipe_scratch_size, model, offsets);
    if (size == 0) {
        return;
    }
    if (own_chunk) {
        PipeRawEvent(kPipe_split_model, model->nvertices, gPipe_scratch, (uint32_t)size);
    } else {
        AddRaw(kPipe_split_model, model->nvertices, gPipe_scratch, (uint32_t)size);
    }
}

void CrushValue(int own_chunk, br_actor* part, int change) {
    std::initializer_list<tPipe_field> fields = {PipeValue(4, 0, H(part)), PipeValue(2, 4, (uint32_t)change)};
    if (own_chunk) {
        PipeEvent(kPipe_car_crush_value, H(part), fields);
    } else {
        Add(kPipe_car_crush_value, H(part), fields);
    }
}

void ActorTransform(int own_chunk, uint32_t id, br_actor* actor) {
    if (actor == nullptr) {
        return;
    }
    std::initializer_list<tPipe_field> fields = {PipeValue(4, 0, H(actor)), Mat(4, &actor->t.t.mat)};
    if (own_chunk) {
        PipeEvent(kPipe_actor_transform, id, fields);
    } else {
        Add(kPipe_actor_transform, id, fields);
    }
}

}  // namespace

void PipeFrameTime() { PipeEvent(kPipe_frame_time, 0, {PipeValue(4, 0, GameClockMs())}); }

void PipeCarIncident(tCar_spec* car, const br_vector3* point, float strength) {
    if (car == nullptr) {
        return;
    }
    PipeEvent(kPipe_incident, 1, {F(0, strength), PipeValue(2, 4, car->car_ID), Vec(8, point)});
}

void PipePedIncident(br_actor* pedestrian, br_actor* striker) {
    PipeEvent(kPipe_incident, 0, {F(0, 0.0f), PipeValue(4, 4, H(pedestrian)), PipeValue(4, 8, H(striker))});
}

void PipeWorldIncident(const br_vector3*, float) {}

void PipeSound(int sound_id, int outlet_index, int pitch, int volume_word, const br_vector3* position) {
    br_vector3 none = {{0.0f, 0.0f, 0.0f}};
    PipeEvent(kPipe_sound, (uint32_t)sound_id,
              {PipeValue(4, 0, (uint32_t)pitch), Vec(4, position != nullptr ? position : &none),
               PipeValue(2, 16, (uint32_t)outlet_index), PipeValue(2, 18, (uint32_t)volume_word)});
}

void PipeModelGeometry(br_model* model, const br_vector3* direction, const float* pushes) {
    ModelGeometry(1, model, direction, pushes);
}
void AddPipedModelGeometry(br_model* model, const br_vector3* direction, const float* pushes) {
    ModelGeometry(0, model, direction, pushes);
}

void PipeCarWheelValues(tCar_spec* car, float value, const float values[4]) {
    if (car == nullptr) {
        return;
    }
    auto s8 = [](float v) { return (uint32_t)(int32_t)std::clamp(v * 846.6666666666667f, -127.0f, 127.0f); };
    PipeEvent(kPipe_car_wheel_values, car->car_ID,
              {PipeValue(2, 0, (uint32_t)(int32_t)(value * 546.1166666666667f)), PipeValue(1, 2, s8(values[0])),
               PipeValue(1, 3, s8(values[1])), PipeValue(1, 4, s8(values[2])), PipeValue(1, 5, s8(values[3]))});
}

void PipePowerupAttachment(int32_t value) { PipeEvent(kPipe_powerup_attachment, (uint32_t)value, {}); }

void AddPipedSpark(int id, const br_vector3* position, const br_vector3* tail) {
    Add(kPipe_spark, (uint32_t)id, {Vec(0, position), Vec(12, tail)});
}

void AddPipedShrapnelSlot(int id, const br_vector3* position, int age, br_material* material) {
    if (id & 0x8000) {
        Add(kPipe_shrapnel_slot, (uint32_t)id,
            {Vec(0, position), PipeValue(2, 12, (uint32_t)age), PipeValue(4, 16, H(material))});
    } else {
        Add(kPipe_shrapnel_slot, (uint32_t)id, {Vec(0, position)});
    }
}
void AddPipedShrapnel(int id, const br_vector3* position, int age, br_material* material) {
    AddPipedShrapnelSlot(id, position, age, material);
}

void PipeScreenShake(int x, int y) {
    PipeEvent(kPipe_screen_shake, 0, {PipeValue(1, 0, (uint32_t)x), PipeValue(1, 1, (uint32_t)y)});
}

void PipeGrooveTransform(int groove, const br_matrix34* matrix, int path_state, int object_state, float path_hold,
                         float object_hold) {
    PipeEvent(kPipe_groove_transform, (uint32_t)groove,
              {PipeValue(4, 0, (uint32_t)path_state), PipeValue(4, 4, (uint32_t)object_state), F(8, path_hold),
               F(12, object_hold), Mat(16, matrix)});
}

void PipeActorTransform(uint32_t id, br_actor* actor) { ActorTransform(1, id, actor); }
void AddPipedActorTransform(uint32_t id, br_actor* actor) { ActorTransform(0, id, actor); }

void AddPipedSmokePuff(int n, const br_vector3* position, float size, float strength, int kind) {
    const br_matrix34& c = gCamera_to_world;
    tPipe_field fields[6];
    for (int i = 0; i < 3; i++) {
        float offset = std::clamp((position->v[i] - c.m[3][i]) * 800.0f, -32768.0f, 32767.0f);
        fields[i] = PipeValue(2, 2 * i, (uint32_t)(int32_t)offset);
    }
    fields[3] = PipeValue(2, 6, (uint32_t)(int32_t)(size * 1024.0f));
    fields[4] = PipeValue(1, 8, (uint32_t)(int32_t)(std::clamp(strength, 0.0f, 1.0f) * 255.0f));
    fields[5] = PipeValue(1, 9, (uint32_t)kind);
    if (gPipe.depth > 0 && gPipe.staging_type == kPipe_smoke_puff) {
        AddPipedEvent(kPipe_smoke_puff, (uint32_t)n, 6, fields);
    } else {
        PipeEvent(kPipe_smoke_puff, (uint32_t)n, 6, fields);
    }
}

void PipeOilSpill(int n, const br_matrix34* matrix, float full_size, float growth_rate, uint32_t start_time,
                  tCar_spec* car, const br_vector3* origin) {
    PipeEvent(kPipe_oil_spill, (uint32_t)n,
              {Mat(0, matrix), F(48, full_size), F(52, growth_rate), PipeValue(4, 56, start_time),
               PipeValue(4, 64, H(car)), Vec(68, origin)});
}

void AddPipedSmokeColumn(int n, const tSmoke_column* record, int life, int smoke_level) {
    if (record == nullptr) {
        return;
    }
    Add(kPipe_smoke_column, (uint32_t)n + 16384u * (uint32_t)smoke_level,
        {PipeValue(4, 0, (uint32_t)record->kind), PipeValue(4, 4, H(record->car)), PipeValue(4, 8, H(record->body)),
         PipeValue(4, 12, H(record->actor)), PipeValue(2, 16, (uint32_t)life)});
}

void AddPipedFlamePiece(int id, int frame, float width, float height, float offset_x, float offset_z) {
    Add(kPipe_flame_piece, (uint32_t)id,
        {PipeValue(2, 0, (uint32_t)frame), F(4, width), F(8, height), F(12, offset_x), F(16, offset_z)});
}
void AddPipedFlame(int id, int frame, float width, float height, float offset_x, float offset_z) {
    AddPipedFlamePiece(id, frame, width, height, offset_x, offset_z);
}

void AddPipedCarVertexShade(tCar_spec* car, uint32_t value, int count, const tPiped_vertex_shade* entries) {
    if (!PipeRecordingActive() || car == nullptr || gPipe_scratch == nullptr || count < 0) {
        return;
    }
    count = std::min(count, 600);
    tPipe_writer w = PipeWriter(gPipe_scratch, kPipe_scratch_size);
    w.U16((uint32_t)count);
    w.U16(0);
    w.U32(value);
    for (int i = 0; i < count; i++) {
        w.U16(entries[i].vertex);
        w.U8((uint32_t)entries[i].change);
        w.U8(0);
    }
    AddRaw(kPipe_car_vertex_shade, car->car_ID, gPipe_scratch, w.at);
}

void AddPipedBodyWaterPlane(tCollision_object* body) {
    if (body == nullptr) {
        return;
    }
    Add(kPipe_body_water_plane, H(body), {F(0, body->surface_level), Vec(4, &body->surface_normal)});
}
void PipeBodyWaterPlane(tCollision_object* body) { AddPipedBodyWaterPlane(body); }

void AddPipedPedBeam(int entry, int pedestrian_index, uint16_t car_replay_id, uint32_t start_time) {
    Add(kPipe_ped_beam, (uint32_t)entry,
        {PipeValue(2, 0, (uint32_t)pedestrian_index), PipeValue(2, 2, car_replay_id), PipeValue(4, 4, start_time)});
}

void PipeSkidMark(int n, const br_matrix34* matrix, br_material* material) {
    PipeEvent(kPipe_skid_mark, (uint32_t)n, {Mat(0, matrix), PipeValue(4, 48, H(material))});
}

void PipeCarCrushValue(br_actor* part, int change) { CrushValue(1, part, change); }
void AddPipedCarCrushValue(br_actor* part, int change) { CrushValue(0, part, change); }

void PipeSplitModel(br_model* model, const br_vector3* offsets) { SplitModel(1, model, offsets); }
void AddPipedSplitModel(br_model* model, const br_vector3* offsets) { SplitModel(0, model, offsets); }

void PipeActorRelink(br_actor* actor, br_actor* old_parent, br_actor* new_parent) {
    PipeEvent(kPipe_actor_relink, H(actor),
              {PipeValue(4, 0, H(actor)), PipeValue(4, 4, H(old_parent)), PipeValue(4, 8, H(new_parent))});
}

void PipeActorMatrixReset(br_actor* actor) {
    PipeEvent(kPipe_actor_matrix_reset, H(actor), {PipeValue(4, 0, H(actor))});
}

void PipeCarModelSwap(tCar_spec* car, const br_vector4* plane, int split) {
    if (car == nullptr) {
        return;
    }
    PipeEvent(kPipe_car_model_swap, car->car_ID,
              {PipeCopy(plane != nullptr ? 16 : 0, 0, plane), PipeValue(4, 16, (uint32_t)split)});
}

void PipeShrapnel(const void* smashable, const void* arguments) {
    PipeEvent(kPipe_smash_shrapnel, H(smashable), {PipeCopy(208, 0, arguments)});
}

void PipeDebrisSpawn(int slot, const tExplosion* e) {
    if (e == nullptr) {
        return;
    }
    tPipe_field fields[10 + 10] = {
        PipeValue(4, 0, (uint32_t)e->start_time),
        PipeValue(4, 4, (uint32_t)e->frame_period),
        PipeValue(1, 8, (uint32_t)e->current_frame),
        PipeValue(1, 9, (uint32_t)e->frame_count),
        PipeValue(1, 10, e->finished),
        PipeValue(4, 12, H(e->attached_actor)),
        PipeValue(4, 16, H(e->sprite)),
        F(20, e->scale),
        PipeValue(2, 24, e->rotation),
        Vec(28, &e->offset),
    };
    for (int i = 0; i < 10; i++) {
        fields[10 + i] = PipeValue(4, 40 + 4 * i, H(e->frames[i]));
    }
    PipeEvent(kPipe_debris, (uint32_t)slot, 20, fields);
}

void PipeSmashPieceShown(int index) {
    PipeEvent(kPipe_smash_piece_shown, (uint32_t)index, {PipeValue(4, 0, (uint32_t)index)});
}

void PipeSmashActorState(br_actor* actor, br_model* old_model, br_model* new_model) {
    PipeEvent(kPipe_smash_actor_state, H(actor), {PipeValue(4, 0, H(old_model)), PipeValue(4, 4, H(new_model))});
}

// The material, the face count, then each face's four words.
void PipeSmashFaces(br_model* model, int count, const uint16_t* faces, br_material* material) {
    if (!PipeRecordingActive() || gPipe_scratch == nullptr || count < 0 || (count > 0 && faces == nullptr)) {
        return;
    }
    if (8 + 8 * (uint64_t)count > kPipe_scratch_size) {
        FatalError(125);
    }
    tPipe_writer w = PipeWriter(gPipe_scratch, kPipe_scratch_size);
    w.U32(H(material));
    w.U32((uint32_t)count);
    for (int i = 0; i < 4 * count; i++) {
        w.U16(faces[i]);
    }
    PipeRawEvent(kPipe_smash_faces, H(model), gPipe_scratch, w.at);
}

void PipeSmashActorReattach(int slot) {
    PipeEvent(kPipe_smash_actor_reattach, (uint32_t)slot, {PipeValue(4, 0, (uint32_t)slot)});
}

void PipeSmashMaterial(br_material* material, tCar_spec* car, br_pixelmap* old_map, br_pixelmap* new_map) {
    PipeEvent(kPipe_smash_material, H(material),
              {PipeValue(4, 0, H(car)), PipeValue(4, 4, H(old_map)), PipeValue(4, 8, H(new_map)), PipeValue(4, 12, 0)});
}

void AddPipedBeam(int slot, uint32_t a, uint32_t b, uint32_t c) {
    Add(kPipe_beam, (uint32_t)slot, {PipeValue(4, 0, a), PipeValue(4, 4, b), PipeValue(4, 8, c)});
}

void PipePedState(const void* pedestrian, const tPiped_ped_state* s) {
    if (s == nullptr) {
        return;
    }
    PipeEvent(kPipe_ped_state, H(pedestrian),
              {PipeValue(1, 0, (uint32_t)s->articulate_backwards), PipeValue(1, 1, (uint32_t)s->articulate_forwards),
               PipeValue(1, 2, (uint32_t)s->physics_before), PipeValue(1, 3, (uint32_t)s->physics_after),
               PipeValue(1, 4, (uint32_t)s->set_backwards), PipeValue(1, 5, (uint32_t)s->set_forwards),
               PipeValue(1, 6, (uint32_t)s->body_before), PipeValue(1, 7, (uint32_t)s->body_after), Vec(8, &s->facing),
               Vec(20, &s->up), Mat(32, &s->placement)});
}

void PipePedDirection(uint32_t pedestrian_replay_id, const br_vector3* facing) {
    PipeEvent(kPipe_ped_direction, pedestrian_replay_id, {Vec(0, facing)});
}

void PipePedMove(const void* pedestrian, const tPiped_ped_move* m) {
    if (m == nullptr) {
        return;
    }
    PipeEvent(kPipe_ped_move, H(pedestrian),
              {PipeValue(2, 0, (uint32_t)m->new_move), PipeValue(2, 2, (uint32_t)m->old_move),
               PipeValue(2, 4, (uint32_t)m->report), PipeValue(2, 6, (uint32_t)m->frame_before), F(8, m->new_rate),
               F(12, m->old_rate), PipeValue(4, 16, (uint32_t)m->blend), Vec(20, &m->position_before),
               Vec(32, &m->position_after), PipeValue(4, 44, (uint32_t)m->action_before),
               PipeValue(4, 48, (uint32_t)m->action_after), Mat(52, &m->placement)});
}

void PipePedMatrix(uint32_t pedestrian_replay_id, const br_matrix34* matrix) {
    PipeEvent(kPipe_ped_matrix, pedestrian_replay_id, {Mat(0, matrix)});
}

void PipePedLimbDetached(const void* pedestrian, int bone, int set_before, int set_after) {
    PipeEvent(
        kPipe_ped_limb_detached, H(pedestrian),
        {PipeValue(2, 0, (uint32_t)bone), PipeValue(1, 2, (uint32_t)set_before), PipeValue(1, 3, (uint32_t)set_after)});
}

void PipePedMoveRate(const void* pedestrian, float before, float after) {
    PipeEvent(kPipe_ped_move_rate, H(pedestrian), {F(0, before), F(4, after)});
}

void PipePedPosition(const void* pedestrian, const br_vector3* before, const br_vector3* after) {
    PipeEvent(kPipe_ped_position, H(pedestrian), {Vec(0, before), Vec(12, after)});
}

void PipePedBoneModels(const void* pedestrian, int bone, int new_state, int new_variant, int old_variant,
                       br_model* old_model) {
    PipeEvent(
        kPipe_ped_bone_models, H(pedestrian),
        {PipeValue(2, 0, (uint32_t)bone), PipeValue(2, 2, (uint32_t)new_state), PipeValue(2, 4, (uint32_t)new_variant),
         PipeValue(2, 6, (uint32_t)old_variant), PipeValue(4, 8, H(old_model))});
}

void PipePhysicsBodyTransform(tCollision_object* body) {
    if (body == nullptr || body->actor == nullptr) {
        return;
    }
    PipeEvent(kPipe_physics_body_transform, H(body), {Mat(0, &body->actor->t.t.mat)});
}

void PipePedBloodSpray(uint32_t debris_id, int first_entry, uint32_t seed, uint32_t time, float energy,
                       const br_vector3* position, const br_vector3* contact, const br_vector3* velocity) {
    PipeEvent(kPipe_ped_blood_spray, debris_id,
              {PipeValue(4, 0, (uint32_t)first_entry), PipeValue(4, 4, seed), PipeValue(4, 8, time), F(12, energy),
               Vec(16, position), Vec(28, contact), Vec(40, velocity)});
}

void PipePedBleed(uint32_t debris_id, uint32_t seed, uint32_t time, const br_vector3* position,
                  const br_vector3* direction, const br_vector3* velocity) {
    PipeEvent(kPipe_ped_bleed, debris_id,
              {PipeValue(4, 0, seed), PipeValue(4, 4, time), Vec(8, position), Vec(20, direction), Vec(32, velocity)});
}

void PipeGrooveFlags(br_actor* actor, int cleared, uint32_t flags) {
    PipeEvent(kPipe_groove_flags, H(actor), {PipeValue(4, 0, cleared ? 1u : 0u), PipeValue(4, 4, flags)});
}

// The power-up's number and the car's replay id.
void PipeLosePowerup(int powerup, tCar_spec* car) {
    PipeEvent(kPipe_lose_powerup, (uint32_t)powerup, {PipeValue(4, 0, car != nullptr ? car->car_ID : 0xffffu)});
}
void PipePowerupEffect(int powerup, tCar_spec* car) {
    PipeEvent(kPipe_powerup_effect, (uint32_t)powerup, {PipeValue(4, 0, car != nullptr ? car->car_ID : 0xffffu)});
}

void PipeGrooveOnOff(int groove, int value) {
    PipeEvent(kPipe_groove_on_off, (uint32_t)groove, {PipeValue(2, 0, (uint32_t)value)});
}
void PipeFunkChange(int funk, int on) { PipeGrooveOnOff(funk, on); }

void PipePedAnimValue(const void* pedestrian, uint32_t before, uint32_t after) {
    PipeEvent(kPipe_ped_anim_value, H(pedestrian), {PipeValue(4, 0, before), PipeValue(4, 4, after)});
}

void PipeCarModelFlags(const void* object, int value) {
    PipeEvent(kPipe_car_model_flags, H(object), {PipeValue(2, 0, (uint32_t)value)});
}

void PipePointOffset(const float* point, const br_vector3* offset) {
    PipeEvent(kPipe_point_offset, H(point), {Vec(0, offset)});
}

void AddPipedImmersedBody(tCollision_object* body, br_actor* actor) {
    if (body == nullptr) {
        return;
    }
    const br_bounds3& box = body->bounds;
    Add(kPipe_immersed_body, H(body),
        {PipeValue(1, 0, body->immersion != 0.0f ? 255u : body->owner_kind), F(4, body->surface_level),
         Vec(8, &body->surface_normal), Vec(20, &box.min), Vec(32, &box.max)});
    (void)actor;
}

void PipeDroneRendering(int drone, int shown) {
    PipeEvent(kPipe_drone_rendering, (uint32_t)drone, {PipeValue(2, 0, shown ? 1u : 0u)});
}

void PipeDronePhysicsMove(int drone, int speed, int value_a, int value_b, const uint16_t packed[12]) {
    PipeEvent(kPipe_drone_physics_move, (uint32_t)drone,
              {PipeValue(2, 0, (uint32_t)std::clamp(speed, -32768, 32767)), PipeValue(2, 2, (uint32_t)value_a),
               PipeValue(2, 4, (uint32_t)value_b), PipeCopy(packed != nullptr ? 24 : 0, 6, packed)});
}

void PipeDroneControlledMove(int drone, int32_t section, int value_a, int value_b) {
    PipeEvent(
        kPipe_drone_controlled_move, (uint32_t)drone,
        {PipeValue(4, 0, (uint32_t)section), PipeValue(2, 4, (uint32_t)value_a), PipeValue(2, 6, (uint32_t)value_b)});
}

void AddPipedGiblets(const void* flame_set, const void* owner, int count, const br_vector3* positions) {
    tPipe_field fields[8];
    fields[0] = PipeValue(4, 0, H(owner));
    count = std::clamp(count, 0, 7);
    for (int i = 0; i < count; i++) {
        fields[1 + i] = Vec(4 + 12 * i, &positions[i]);
    }
    if (gPipe.depth > 0 && gPipe.staging_type == kPipe_giblets) {
        AddPipedEvent(kPipe_giblets, H(flame_set), 1 + count, fields);
    } else {
        PipeEvent(kPipe_giblets, H(flame_set), 1 + count, fields);
    }
}

void PipePowerupObjectShown(const void* object) { PipeEvent(kPipe_powerup_object_shown, H(object), {}); }

void PipeMinePosition(br_actor* mine) {
    if (mine != nullptr) {
        PipeEvent(kPipe_mine_position, H(mine), {Mat(0, &mine->t.t.mat)});
    }
}

void PipeMineRemoved(br_actor* mine) {
    if (mine != nullptr) {
        PipeEvent(kPipe_mine_removed, H(mine), {Mat(0, &mine->t.t.mat)});
    }
}

void PipeActorTransformType(br_actor* actor, int old_kind, int new_kind) {
    PipeEvent(kPipe_actor_transform_type, H(actor),
              {PipeValue(1, 0, (uint32_t)old_kind), PipeValue(1, 1, (uint32_t)new_kind)});
}

void PipeOpponentMaterialised(tCar_spec* car, int materialised) {
    PipeEvent(kPipe_opponent_materialised, H(car), {PipeValue(2, 0, materialised ? 1u : 0u)});
}
