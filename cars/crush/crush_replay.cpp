// The crush's payloads for the action replay and their playback both ways:
// dents, vertex offsets of bends and repairs, flap turns and splits. A
// payload names its model by its replay handle; a payload whose model is
// gone or has another vertex count is skipped.
#include <algorithm>
#include <cstring>

#include "cars/crush/crush_internal.h"
#include "cars/crush/crush_net_reader.h"
#include "kit/kit.h"
#include "replay/replay.h"
#include "replay/replay_handles.h"

using namespace crush;

namespace {

// Recording and playback must pack with the same range, or the dents would come back at another
// size.
constexpr float kPush_max = 10.0f;
// Four bytes of handle and six of packed direction, followed by two bytes for each vertex: a model
// of 100 vertices takes 210 bytes.
constexpr size_t kDent_header = 10;
// Just the handle; six bytes follow for each vertex, so 100 vertices take 604 bytes.
constexpr size_t kOffsets_header = 4;

br_model* FromHandle(uint32_t handle) { return static_cast<br_model*>(ReplayObjectOf(handle)); }

// The model a payload names, when it still has the payload's vertex count.
br_model* PayloadModel(tCrush_reader& in, size_t header, size_t per_vertex) {
    uint32_t handle = in.U32();
    br_model* model = FromHandle(handle);
    size_t size = in.bytes.end;
    // The test for a short payload has to come before the subtractions, which are unsigned and
    // would wrap to a huge number. The rest must divide evenly and match the vertex count exactly.
    // The reader is left just behind the handle.
    if (in.Fault() || model == nullptr || size < header || (size - header) % per_vertex != 0 ||
        (size - header) / per_vertex != (size_t)model->nvertices) {
        return nullptr;
    }
    return model;
}

// Moves the vertices along the one recorded direction by their own amounts, forwards with a sign
// of 1 and back with -1.
void PlayDent(const uint8_t* payload, size_t size, float sign) {
    tCrush_reader in(payload, size);
    br_model* model = PayloadModel(in, kDent_header, 2);
    if (model == nullptr) {
        return;
    }
    br_vector3 direction = in.PackedVector(-1.0f, 1.0f);
    for (int i = 0; i < model->nvertices; i++) {
        uint16_t packed = in.U16();
        // A packed 0 means the vertex was not pushed, and skipping it leaves its position
        // untouched.
        if (packed != 0) {
            float amount = sign * UnpackFloatInRange(packed, 0.0f, kPush_max);
            model->vertices[i].p = Add(model->vertices[i].p, Scale(direction, amount));
        }
    }
    MarkModelChanged(model);
}

// Like PlayDent, but with a full offset for each vertex, as bends and repairs do not move along
// one direction.
void PlayOffsets(const uint8_t* payload, size_t size, float sign) {
    tCrush_reader in(payload, size);
    br_model* model = PayloadModel(in, kOffsets_header, 6);
    if (model == nullptr) {
        return;
    }
    for (int i = 0; i < model->nvertices; i++) {
        br_vector3 offset = in.PackedVector(-kPack_range, kPack_range);
        model->vertices[i].p = Add(model->vertices[i].p, Scale(offset, sign));
    }
    MarkModelChanged(model);
}

// Drops the model's replay handle before freeing it, so that no payload can find a freed model.
// The caller's pointer is cleared, and a null one is accepted.
void FreeReplayModel(br_model*& model) {
    if (model != nullptr) {
        ForgetReplayModel(model);
        BrModelRemove(model);
        BrModelFree(model);
        model = nullptr;
    }
}

}  // namespace

void crush::CopyModelVertices(const br_model* model, br_vector3* out) {
    // Stops at the size of the fixed buffers the callers pass, whatever the model's vertex count.
    for (int i = 0; i < model->nvertices && i < kMax_crush_vertices; i++) {
        out[i] = model->vertices[i].p;
    }
}

void crush::PipeModelMoves(br_model* model, const br_vector3* before) {
    // A larger model would overrun the offsets, and CopyModelVertices would have filled in only
    // part of its old positions.
    if (model == nullptr || model->nvertices > kMax_crush_vertices) {
        return;
    }
    br_vector3 offsets[kMax_crush_vertices];
    for (int i = 0; i < model->nvertices; i++) {
        offsets[i] = Sub(model->vertices[i].p, before[i]);
    }
    AddPipedSplitModel(model, offsets);
}

uint32_t ReplayModelHandle(br_model* model) { return ReplayHandleOf(model); }

br_model* ReplayModelFromHandle(uint32_t handle) { return FromHandle(handle); }

void ForgetReplayModel(const br_model* model) { ForgetReplayHandle(model); }

size_t RecordCrushForReplay(uint8_t* out, size_t capacity, br_model* model, const br_vector3* direction,
                            const float* pushes) {
    size_t size = model != nullptr ? kDent_header + 2 * (size_t)model->nvertices : 0;
    uint32_t handle = ReplayModelHandle(model);
    // Returns 0 with nothing written when there is no model, too little room or no handle.
    if (size == 0 || size > capacity || handle == 0) {
        return 0;
    }
    float length = Length(*direction);
    // The direction is stored at length 1 to fit its packed range, and its length goes into the
    // amounts instead. A direction of (0, 0, 2) with a push of 0.5 is stored as (0, 0, 1) with
    // 1.0, which is the same move.
    br_vector3 unit = length > kTiny_length ? Scale(*direction, 1.0f / length) : V3(1.0f, 0.0f, 0.0f);
    tCrush_writer w(out, capacity);
    w.U32(handle);
    w.PackedVector(unit, -1.0f, 1.0f);
    for (int i = 0; i < model->nvertices; i++) {
        w.Packed(length * pushes[i], 0.0f, kPush_max);
    }
    return size;
}

void ReplayCrush(const uint8_t* payload, size_t size) { PlayDent(payload, size, 1.0f); }

void UnreplayCrush(const uint8_t* payload, size_t size) { PlayDent(payload, size, -1.0f); }

// Writes the payload PlayOffsets reads: the handle, then one packed offset per vertex. As with
// dents, 0 means nothing was written.
size_t PackVerticesForReplay(uint8_t* out, size_t capacity, br_model* model, const br_vector3* offsets) {
    size_t size = model != nullptr ? kOffsets_header + 6 * (size_t)model->nvertices : 0;
    uint32_t handle = ReplayModelHandle(model);
    if (size == 0 || size > capacity || handle == 0) {
        return 0;
    }
    tCrush_writer w(out, capacity);
    w.U32(handle);
    for (int i = 0; i < model->nvertices; i++) {
        w.PackedVector(offsets[i], -kPack_range, kPack_range);
    }
    return size;
}

void ReplayVertexOffsets(const uint8_t* payload, size_t size) { PlayOffsets(payload, size, 1.0f); }

void UnreplayVertexOffsets(const uint8_t* payload, size_t size) { PlayOffsets(payload, size, -1.0f); }

void ReplayFlapAngle(br_actor* actor, int change) {
    tCrush_entry* entry = EntryOf(actor);
    tFlapping_bit* flap = entry != nullptr ? entry->flapping_bit : nullptr;
    if (flap == nullptr) {
        return;
    }
    // The recorded turn stands as it was made, past the limits or not.
    flap->hinge_angle = (uint16_t)(flap->hinge_angle + change);
    SetFlapTransform(actor);
}

// Cuts the car's models at the plane in two passes: first the cuts, then the swap into the detail
// list. A cut that fails halfway therefore leaves the car as it was. A car whose first unsplit
// model is already kept counts as split and is left alone.
void ReplaySplit(tCar_spec* car, const br_vector4* plane) {
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    tCar_detail_list* list = data != nullptr ? DetailList(car->car_model_actor) : nullptr;
    if (list == nullptr || plane == nullptr || data->unsplit_models[0] != nullptr || list->models[0] == nullptr) {
        return;
    }
    br_vector4 p = *plane;
    // Into the model's frame.
    br_vector3 t = OffsetFrom(car->car_model_actor, car->car_master_actor);
    p.v[3] -= p.v[0] * t.v[0] + p.v[1] * t.v[1] + p.v[2] * t.v[2];
    int levels = std::clamp(car->detail_level_count, 1, (int)kDetail_list_slots - 1);
    br_model* kept[kDetail_list_slots - 1] = {};
    br_model* half = nullptr;
    for (int level = 0; level < levels; level++) {
        br_model* cut = nullptr;
        if (list->models[level] != nullptr && !SplitModel(list->models[level], &kept[level], &cut, p, level != 0)) {
            // Frees the pieces made so far; nothing on the car points to them yet.
            for (br_model*& m : kept) {
                FreeReplayModel(m);
            }
            FreeReplayModel(half);
            return;
        }
        // The split-off half is shown from the detailed level's cut alone.
        if (level == 0) {
            half = cut;
        }
    }
    for (int level = 0; level < levels; level++) {
        if (kept[level] != nullptr) {
            // The whole model is kept here so that RestoreCarOriginalModels can put it back.
            data->unsplit_models[level] = list->models[level];
            list->models[level] = kept[level];
        }
    }
    car->car_model_actor->model = list->models[0];
    // The half actor may still hold a model from an earlier split, which would be lost if it were
    // overwritten.
    FreeReplayModel(data->split_half_model_actor->model);
    data->split_half_model_actor->model = half;
    if (half != nullptr) {
        for (int f = 0; f < half->nfaces; f++) {
            br_material* material = half->faces[f].material;
            // Faces can share a material; once its flag is set, it is not updated again for the
            // next face.
            if (material != nullptr && (material->flags & kTwo_sided) == 0) {
                material->flags |= kTwo_sided;
                BrMaterialUpdate(material, BR_MATU_ALL);
            }
        }
    }
}

// Undoes ReplaySplit: frees the cut models and the half, and puts the kept ones back in their
// levels. Clearing the slots is what lets the car be split again.
void RestoreCarOriginalModels(tCar_spec* car) {
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    tCar_detail_list* list = data != nullptr ? DetailList(car->car_model_actor) : nullptr;
    if (list == nullptr || data->unsplit_models[0] == nullptr) {
        return;
    }
    for (int level = 0; level < kDetail_list_slots - 1; level++) {
        // A level that had no cut has no kept model, and its entry in the list stays.
        if (data->unsplit_models[level] == nullptr) {
            continue;
        }
        FreeReplayModel(list->models[level]);
        list->models[level] = data->unsplit_models[level];
        data->unsplit_models[level] = nullptr;
    }
    car->car_model_actor->model = list->models[0];
    FreeReplayModel(data->split_half_model_actor->model);
    // Runs after the swap, so that it is the whole models whose vertices go back to rest.
    RestoreCarModels(car);
}

void ReplayPartTwoSided(br_actor* actor) {
    if (actor != nullptr) {
        MakeModelsTwoSided(actor);
    }
}
