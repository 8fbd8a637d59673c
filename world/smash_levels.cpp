// Texture levels: a smashed texture's next level put on its material, and
// the smashable parts of cars (lights, windows) that step through theirs
// when the crush asks and step back when the car is repaired.
#include <cstring>

#include "cars/car.h"
#include "cars/crush.h"
#include "kit/actor.h"
#include "kit/kit_memory.h"
#include "kit/material.h"
#include "kit/model.h"
#include "platform/actor_utilities.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "platform/text_fields.h"
#include "platform/vectors.h"
#include "race/race_events.h"
#include "replay/replay.h"
#include "sound/sound.h"
#include "world/funks.h"
#include "world/smash.h"
#include "world/smash_internal.h"
#include "world/world.h"

using namespace vector_ops;

namespace {

// One step-back timer: a texture change, the car it belongs to and the time of its last step. An
// all-zero entry counts as free, which lets the table be emptied with a plain memset.
struct tTexture_restore {
    tTexture_change* texture_change;  // null: free
    // Game clock in milliseconds, set anew after each step, so it measures the time since the last
    // step and not since the repair began.
    uint32_t start_time;
    tCar_spec* car;
};
// Shared by all cars. A change holds at most one slot, because StepBackCarTextureChanges looks for
// its existing slot before it takes a free one.
tTexture_restore gTexture_restores[kMax_texture_restores];

// Caps the faces gathered for a part and, separately, its distinct vertices; whatever comes after
// the first 50 of either is left out.
const int kMax_part_faces = 50;

// Picks one of the level's variants with equal chance; a count of 3 draws an index from 0 to 2.
// With one choice or none no random number is drawn, so the random sequence stays where it was.
br_pixelmap* RandomLevelPixelmap(const tSmash_level* level) {
    if (level->pixelmap_count <= 1) {
        return level->pixelmaps[0];  // level 0 holds its one pixelmap with a count of 0
    }
    return level->pixelmaps[RandomIntInRange(0, level->pixelmap_count - 1)];
}

tCar_smashable* PartsOf(tCrush_entry* entry) { return static_cast<tCar_smashable*>(entry->smashables); }

// Calls fn for each part of the car's first 64 crush entries. A null car, a car without crush data
// and null entries are passed over, so callers need no checks of their own. fn gets the part by
// pointer and may change it in place.
template <typename Fn>
void ForEachCarPart(tCar_spec* car, Fn fn) {
    if (car == nullptr || car->crush_data == nullptr) {
        return;
    }
    for (int e = 0; e < car->crush_data->entry_count && e < 64; e++) {
        tCrush_entry* entry = car->crush_data->entries[e];
        for (int i = 0; entry != nullptr && i < entry->smashable_count; i++) {
            fn(entry, &PartsOf(entry)[i]);
        }
    }
}

// Cancels the timed step-back of a change. It has to run before the change is freed, or
// ProcessTextureRestores would follow a dangling pointer.
void ForgetRestore(tTexture_change* change) {
    for (tTexture_restore& restore : gTexture_restores) {
        if (restore.texture_change == change) restore.texture_change = nullptr;
    }
}

}  // namespace

// Puts the same pixelmap in both slots of the material, so the two can't disagree; null clears
// both. It records nothing for the replay, which is why the replay can call it too. The update
// covers the colour map alone: a caller that also alters the map transform must update the
// material again.
void SetSmashMaterialMap(tCar_spec* owner, br_material* material, br_pixelmap* pixelmap) {
    (void)owner;
    material->screendoor = pixelmap;
    material->colour_map = pixelmap;
    BrMaterialUpdate(material, BR_MATU_COLOURMAP);
}

// Moves a change to a damaged level, for a car part or, with a null owner, for other scenery.
// Level 0 is refused here because going back to the intact texture is SetCarTextureLevel's work.
// Levels outside the table and changes without a material are ignored.
void ApplySmashLevel(tCar_spec* owner, tTexture_change* change, int level) {
    if (level <= 0 || level >= change->level_count || change->material == nullptr) {
        return;
    }
    // A fresh hit on a car part cancels its running repair; otherwise the timer would soon step
    // the new damage back.
    if (owner != nullptr) {
        ForgetRestore(change);
    }
    const tSmash_level* target = &change->levels[level];
    br_material* material = change->material;
    // At a damaged level a count of 0 means no pixelmap at all, so the picker, which would return
    // entry 0, is not asked.
    br_pixelmap* pixelmap = target->pixelmap_count > 0 ? RandomLevelPixelmap(target) : nullptr;
    // Must come before the map is replaced: the old map is read from the material here, and
    // playing the event backwards needs it.
    PipeSmashMaterial(material, owner, material->colour_map, pixelmap);
    SetSmashMaterialMap(owner, material, pixelmap);
    change->current_level = level;
    // 0x1c is 4 + 8 + 16, the three flags handled below. Both branches start from the identity, so
    // mirrors and turns of an earlier level don't pile up.
    if (owner == nullptr || (target->map_flags & 0x1c)) {
        br_matrix23* m = &material->map_transform;
        BrMatrix23Identity(m);
        // Flag 4 mirrors the first row of the transform and flag 8 the second, each on the toss of
        // a coin, so equal smashes don't all look alike.
        if ((target->map_flags & 4) && RandomIntInRange(0, 1)) {
            m->m[0][0] = -m->m[0][0];
            m->m[0][1] = -m->m[0][1];
        }
        if ((target->map_flags & 8) && RandomIntInRange(0, 1)) {
            m->m[1][0] = -m->m[1][0];
            m->m[1][1] = -m->m[1][1];
        }
        // Flag 16 turns the map by 0, 90, 180 or 270 degrees, after the mirroring. Each row of the
        // table is a 2x2 matrix multiplied from the left. Row 1, {0, 1, -1, 0}, applied to the
        // identity gives the rows (0, 1) and (-1, 0).
        if (target->map_flags & 16) {
            const float turns[4][4] = {{1, 0, 0, 1}, {0, 1, -1, 0}, {-1, 0, 0, -1}, {0, -1, 1, 0}};
            const float* t = turns[RandomIntInRange(0, 3)];
            // Worked out in a copy because both new rows are made from both old ones. The copy
            // also carries over the translation row, which the loop leaves alone.
            br_matrix23 turned = *m;
            for (int r = 0; r < 2; r++) {
                turned.m[r][0] = t[2 * r] * m->m[0][0] + t[2 * r + 1] * m->m[1][0];
                turned.m[r][1] = t[2 * r] * m->m[0][1] + t[2 * r + 1] * m->m[1][1];
            }
            *m = turned;
        }
    } else {
        BrMatrix23Identity(&material->map_transform);
    }
    BrMaterialUpdate(material, BR_MATU_ALL);
    gRace_events.refresh_in_car_view();
    // A negative index means the change has no funk. The suspension lasts until SetCarTextureLevel
    // brings the change back to level 0.
    if (change->funk_index >= 0) {
        SuspendFunk(change->funk_index);
    }
}

// Sets a car part's texture to a given level, 0 included, and records the switch for the replay.
// It leaves the restore table alone: callers clear or restart the timer themselves.
void SetCarTextureLevel(tCar_spec* car, tTexture_change* change, int level) {
    if (level < 0 || level >= change->level_count || change->material == nullptr) {
        return;
    }
    change->current_level = level;
    br_material* material = change->material;
    br_pixelmap* pixelmap = RandomLevelPixelmap(&change->levels[level]);
    PipeSmashMaterial(material, car, material->colour_map, pixelmap);
    SetSmashMaterialMap(car, material, pixelmap);
    gRace_events.refresh_in_car_view();
    // Intermediate levels still show damage, so the funk resumes on the intact texture alone.
    if (level == 0 && change->funk_index >= 0) {
        ResumeFunk(change->funk_index);
    }
    if (car != nullptr && car->driver == eDriver_local_human && gSound_enabled) {
        StartSound(gEffects_outlet, 4550);
    }
}

void ResetTextureRestores() { std::memset(static_cast<void*>(gTexture_restores), 0, sizeof(gTexture_restores)); }

// Steps each waiting change down one level whenever its period has run out, and frees the slot
// once level 0 is reached.
void ProcessTextureRestores() {
    uint32_t now = GameClockMs();
    for (tTexture_restore& restore : gTexture_restores) {
        // The unsigned subtraction stays right when the clock wraps: a start of 0xFFFFFF00 and a
        // now of 0x00000100 give 0x200, or 512 ms.
        if (restore.texture_change == nullptr || now - restore.start_time < kTexture_restore_period) continue;
        // Restarting from now and not from the missed deadline gives one step per call, however
        // long the gap was.
        restore.start_time = now;
        tTexture_change* change = restore.texture_change;
        if (change->current_level > 0) {
            SetCarTextureLevel(restore.car, change, change->current_level - 1);
        }
        // Reads the level again after the step, so a change that has just gone from 1 to 0 gives
        // up its slot in this same pass.
        if (change->current_level <= 0) {
            restore.texture_change = nullptr;
        }
    }
}

// Takes one step back at once on each damaged part and leaves the rest to the timer. A part at
// level 3 shows level 2 now, then 1 and 0 after one more period each.
void StepBackCarTextureChanges(tCar_spec* car) {
    uint32_t now = GameClockMs();
    ForEachCarPart(car, [&](tCrush_entry*, tCar_smashable* part) {
        tTexture_change* change = &part->texture_change;
        if (change->current_level <= 0) return;
        SetCarTextureLevel(car, change, change->current_level - 1);
        tTexture_restore* slot = nullptr;
        for (tTexture_restore& restore : gTexture_restores) {
            if (restore.texture_change == change) slot = &restore;
        }
        // A second pass, because a free slot may lie before the one the change already holds;
        // taking it in the first pass would give the change two timers.
        for (tTexture_restore& restore : gTexture_restores) {
            if (slot == nullptr && restore.texture_change == nullptr) slot = &restore;
        }
        // With the table full the part keeps the step just made, but no timed steps follow.
        if (slot != nullptr) {
            *slot = {change, now, car};
        }
    });
}

// Repairs the parts in one go, whatever their level. The timers are dropped as well, since nothing
// is left for them to step back.
void RestoreCarSmashTextures(tCar_spec* car) {
    ForEachCarPart(car, [&](tCrush_entry*, tCar_smashable* part) {
        ForgetRestore(&part->texture_change);
        SetCarTextureLevel(car, &part->texture_change, 0);
    });
}

void ClearCarTextureChanges(tCar_spec* car) { RestoreCarSmashTextures(car); }

// Queues a smash of one part and does not change the texture itself; that happens when the pending
// smashes are processed. An index outside the entry's parts is ignored.
void SmashCarPart(tCar_spec* car, tCrush_entry* entry, int index, float force) {
    if (car == nullptr || entry == nullptr || index < 0 || index >= entry->smashable_count) {
        return;
    }
    tCar_smashable* part = &PartsOf(entry)[index];
    br_actor* actor = car->car_model_actor != nullptr ? car->car_model_actor : car->car_master_actor;
    QueuePendingSmash(car, car->body, &part->centre, nullptr, actor, nullptr, &part->texture_change, force, 0, 0);
}

void SmashCarSmashables(tCar_spec* car) {
    ForEachCarPart(car, [&](tCrush_entry* entry, tCar_smashable* part) {
        SmashCarPart(car, entry, (int)(part - PartsOf(entry)), 1000.0f);
    });
}

// Reads an entry's parts: a count, then for each part a name and its levels. The names are matched
// to materials later, by PrepareCarSmashables.
void ReadCarSmashables(tFile_handle file, tCrush_entry* entry, tStorage_space* storage) {
    int count = ReadSmashCount(file, 0xffff, "car smashable parts");
    // Cleared before the early return, so an entry without parts has a null array and a count of
    // 0, which the loops over parts accept.
    entry->smashable_count = 0;
    entry->smashables = nullptr;
    if (count == 0) {
        return;
    }
    size_t size = sizeof(tCar_smashable) * (size_t)count;
    tCar_smashable* parts = static_cast<tCar_smashable*>(MemAllocate((uint32_t)size, kMem_smashable_info));
    // Leaves the material, faces and vertices null until PrepareCarSmashables fills them in; a
    // part for which no faces are found keeps its null arrays.
    std::memset(static_cast<void*>(parts), 0, size);
    entry->smashables = parts;
    for (int i = 0; i < count; i++) {
        tTexture_change* change = &parts[i].texture_change;
        char name[kText_line_capacity];
        ReadLineString(file, name);
        CopyTextField(change->name, sizeof(change->name), name);
        // The zero left by the memset would be a valid funk index, so "none" has to be set by
        // hand.
        change->funk_index = -1;
        ReadSmashLevels(file, change, false, storage);
        // Raised after each finished part, so the entry doesn't claim parts that are still unread.
        // The limit of 0xffff given above keeps the number within 16 bits.
        entry->smashable_count = (uint16_t)(i + 1);
    }
}

void FreeCarSmashables(tCrush_entry* entry) {
    tCar_smashable* parts = PartsOf(entry);
    for (int i = 0; parts != nullptr && i < entry->smashable_count; i++) {
        // nothing queued may reach the freed part
        ForgetRestore(&parts[i].texture_change);
        ForgetPendingSmashesOf(&parts[i].texture_change);
        FreeSmashLevels(&parts[i].texture_change);
        FreeSmashBlock(parts[i].faces);
        FreeSmashBlock(parts[i].vertices);
    }
    // The array goes last, since the blocks freed in the loop are reached through it.
    FreeSmashBlock(entry->smashables);
    entry->smashable_count = 0;
}

namespace {

// What CollectPartFaces gathers while it is walked over the actors. The face and vertex numbers
// are indices into one model, and sum adds up the positions of the listed vertices for the part's
// centre.
struct tPart_faces {
    br_material* material;
    uint16_t faces[kMax_part_faces];
    int face_count;
    uint16_t vertices[kMax_part_faces];
    int vertex_count;
    br_vector3 sum;
    br_model* model;
};

void* CollectPartFaces(br_actor* actor, void* data) {
    tPart_faces* found = static_cast<tPart_faces*>(data);
    br_model* model = actor->model;
    // The first model with a matching face claims the part. Other models are skipped from then on,
    // because the stored indices mean nothing outside their own model.
    if (model == nullptr || model->faces == nullptr || (found->model != nullptr && found->model != model)) {
        return nullptr;
    }
    for (int f = 0; f < model->nfaces && found->face_count < kMax_part_faces; f++) {
        const br_face* face = &model->faces[f];
        if (face->material != found->material) continue;
        found->model = model;
        found->faces[found->face_count++] = (uint16_t)f;
        for (int k = 0; k < 3 && face->vertices[k] < model->nvertices; k++) {
            bool known = false;
            // Vertices shared between faces count once, or they would pull the centre towards
            // them. Two triangles 0, 1, 2 and 0, 2, 3 give four vertices, not six.
            for (int v = 0; v < found->vertex_count && !known; v++) known = found->vertices[v] == face->vertices[k];
            if (!known && found->vertex_count < kMax_part_faces) {
                found->vertices[found->vertex_count++] = face->vertices[k];
                found->sum = Add(found->sum, model->vertices[face->vertices[k]].p);
            }
        }
    }
    return nullptr;
}

}  // namespace

// Ties the parts read from the file to the car's model: finds each material by name, gathers the
// faces that use it and shows the intact texture. It runs after ReadCarSmashables and once per
// entry, because it takes away the names it searches by.
void PrepareCarSmashables(br_actor* actor, tCrush_entry* entry) {
    tCar_smashable* parts = PartsOf(entry);
    for (int i = 0; parts != nullptr && i < entry->smashable_count; i++) {
        tCar_smashable* part = &parts[i];
        tTexture_change* change = &part->texture_change;
        br_material* material = FindMaterialInActorTree(change->name, actor, 1);
        if (material == nullptr) {
            FatalError(120, change->name);
        }
        tPart_faces found = {};
        found.material = material;
        WalkActorTree(actor, CollectPartFaces, &found);
        if (found.face_count > 0) {
            part->centre = Scale(found.sum, 1.0f / (float)found.vertex_count);
            part->face_count = found.face_count;
            part->faces = static_cast<uint16_t*>(
                MemAllocate((uint32_t)(sizeof(uint16_t) * found.face_count), kMem_smash_poly_array));
            std::memcpy(part->faces, found.faces, sizeof(uint16_t) * found.face_count);
            part->vertex_count = found.vertex_count;
            part->vertices = static_cast<uint16_t*>(
                MemAllocate((uint32_t)(sizeof(uint16_t) * found.vertex_count), kMem_smash_vertex_array));
            std::memcpy(part->vertices, found.vertices, sizeof(uint16_t) * found.vertex_count);
        }
        // Later look-ups by name must not find the part's material.
        if (material->identifier != nullptr && BrResIsBlock(material->identifier)) {
            BrResFree(material->identifier);
        }
        material->identifier = nullptr;
        change->material = material;
        change->current_level = 0;
        // Set directly and not through SetCarTextureLevel, so preparing a car leaves no replay
        // event and plays no sound.
        SetSmashMaterialMap(nullptr, material, change->levels[0].pixelmaps[0]);
    }
}
