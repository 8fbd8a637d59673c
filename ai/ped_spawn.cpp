// The pedestrian records: the track's spawn materials, spawning on their
// triangles, trimming, the accessors and the disposal.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "ai/ped_files.h"
#include "ai/pedestrians.h"
#include "kit/kit_memory.h"
#include "kit/registry.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/utility.h"
#include "platform/win32_main.h"
#include "race/race_options.h"
#include "world/track.h"

// Entries of gPedestrian_array in use. It is also the index the next spawned record will take.
int gPedestrian_count = 0;
// Holds kMax_pedestrians entries while spawning, then exactly gPedestrian_count once
// TrimPedestrianArray has moved it.
tPedestrian* gPedestrian_array = nullptr;
// Pedestrians point into these records for their rules, so the two are disposed of together.
tPed_spawn_material* gPed_spawn_materials = nullptr;
int gPed_spawn_material_count = 0;

namespace {

// A list count of the section: 0 to 255.
int ReadRulesCount(tFile_handle file, const char* what) {
    int count = ReadLineInt(file);
    // The callers narrow the result to uint8_t, so this range is what keeps the cast from losing
    // anything: 256 would become 0.
    if (count < 0 || count > 255) {
        char message[kPath_capacity + 120];
        const char* name = TrackFileBeingLoaded();
        std::snprintf(message, sizeof(message), "%s (line %d): %d pedestrian %s where 0 to 255 are allowed",
                      name != nullptr && *name != 0 ? name : "the track file", LineOfLastRead(file), count, what);
        PDShowFatalErrorAndExit(message);
    }
    return count;
}

br_material* ReadSpawnMaterial(tFile_handle file) {
    char name[kText_line_capacity];
    ReadLineString(file, name);
    // The lookup goes by the name in the file, so it has to happen before MarkPedSpawnMaterial
    // renames anything.
    br_material* material = BrMaterialFind(name);
    if (material == nullptr) {
        FatalError(164, name);
    }
    return material;
}

bool IsAnimal(const char* name) {
    for (int i = 0; i < gPed_settings.animal_count; i++) {
        // Case is ignored, so an animal listed as "fido" matches a group's "FIDO".
        if ((CompareNoCase(gPed_settings.animals[i], name) == 0)) {
            return true;
        }
    }
    return false;
}

tPed_spawn_material* SpawnMaterialOf(const br_material* material) {
    // The first match wins, so if a section lists one material twice, only the earlier record
    // spawns.
    for (int i = 0; i < gPed_spawn_material_count; i++) {
        if (gPed_spawn_materials[i].material == material) {
            return &gPed_spawn_materials[i];
        }
    }
    return nullptr;
}

// Makes one pedestrian at a random point of the triangle and fills the next free record. The
// caller must have checked that there is room. Nothing is made for an empty group, or for an
// animal drawn while animals are off.
void SpawnOne(tPed_spawn_material* spawn, const br_vector3* corners) {
    tPed_group* group = spawn->group;
    if (group->count <= 0) {
        return;
    }
    // Both ends of the range can be drawn, hence count - 1.
    const char* name = group->names[RandomIntInRange(0, group->count - 1)];
    // The name is not drawn again, so a mixed group yields fewer pedestrians when animals are off.
    if (!gAnimals_on && IsAnimal(name)) {
        return;
    }
    float u = RandomFloatInRange(0.1f, 0.9f);
    float v = RandomFloatInRange(0.1f, 0.9f);
    // Folds a point beyond the far edge back into the triangle. With u = 0.8 and v = 0.7 the first
    // corner would weigh -0.5; folded to 0.2 and 0.3 it weighs 0.5.
    if (u + v > 1.0f) {
        u = 1.0f - u;
        v = 1.0f - v;
    }
    br_matrix34 place;
    BrMatrix34Identity(&place);
    br_vector3 point;
    for (int a = 0; a < 3; a++) {
        point.v[a] = (1.0f - u - v) * corners[0].v[a] + u * corners[1].v[a] + v * corners[2].v[a];
        place.m[3][a] = point.v[a];
    }
    tBoner_actor* actor = CreateBonedActor(name, &place);
    HookPedLimbModels(actor);
    char texture_name[kText_line_capacity];
    // For BOB the texture is BOBB, which must exist, and the material is BOB1.MAT, which may be
    // absent.
    std::snprintf(texture_name, sizeof(texture_name), "%sB", name);
    br_pixelmap* texture = BrMapFind(texture_name);
    if (texture == nullptr) {
        FatalError(168, texture_name);
    }
    char material_name[kText_line_capacity];
    std::snprintf(material_name, sizeof(material_name), "%s%d.MAT", name, 1);
    if (br_material* material = BrMaterialFind(material_name)) {
        material->colour_map = texture;
        // BRender has to be told of the new colour map before it takes effect.
        BrMaterialUpdate(material, BR_MATU_ALL);
    }
    tPedestrian* pedestrian = &gPedestrian_array[gPedestrian_count];
    *pedestrian = {};
    pedestrian->boned_actor = actor;
    // The way back from actor to record, which PedOfActor reads. TrimPedestrianArray has to renew
    // it when the records move.
    actor->owner = pedestrian;
    pedestrian->health = 100;
    pedestrian->move_set = spawn->move_set;
    pedestrian->rules = &spawn->rules;
    pedestrian->speed_factor = 1.0f;
    pedestrian->position = point;
    const tPed_move_set* set = spawn->move_set;
    if (set->highest_rate != 0) {
        // The rates are put in order because the one called lowest is usually the larger number:
        // speeds of 1 and 2 are held as 33 and 16, and the draw must run from 16 to 33.
        int low = set->lowest_rate < set->highest_rate ? set->lowest_rate : set->highest_rate;
        int high = set->lowest_rate < set->highest_rate ? set->highest_rate : set->lowest_rate;
        StartPedMove(pedestrian, 30, RandomIntInRange(low, high), 0, 0, 0, ePed_walking);
    } else {
        StartPedMove(pedestrian, 0, -1, 0, 0, 0, ePed_walking);
    }
    pedestrian->action = ePed_walking;
    br_vector3 facing = {{RandomFloatSymmetric(1.0f), 0.0f, RandomFloatSymmetric(1.0f)}};
    float length = std::sqrt(facing.v[0] * facing.v[0] + facing.v[2] * facing.v[2]);
    // Two draws close to zero give no usable direction and would divide by almost nothing, so a
    // fixed one is taken.
    if (length < 2.38e-7f) {
        facing = {{1.0f, 0.0f, 0.0f}};
    } else {
        facing.v[0] /= length;
        facing.v[2] /= length;
    }
    const br_vector3 up = {{0.0f, 1.0f, 0.0f}};
    SetPedDirection(actor, &facing, &up);
    // Standing on the point: its root its clearance above it.
    if (actor->move >= 0) {
        SetBonedActorPosition(actor, &point, 1);
        // From here the position is that of the actor's root, no longer the point on the ground.
        pedestrian->position = BonedActorPosition(actor);
    }
    // Called once the position is final, because a map mark is placed there at once, and before
    // the count goes up, because the count is still this record's index. The pointer difference
    // gives the group's number in the settings.
    MarkPedRaceTarget(pedestrian, (int)(group - gPed_settings.groups), gPedestrian_count);
    gPedestrian_count++;
}

}  // namespace

// Reads the track's spawn section, then marks its materials and allocates the full pedestrian
// array. The settings must be loaded first: move set and group numbers are checked against them,
// and the records keep pointers into them. Leftovers of an earlier track are disposed of first.
void LoadPedSpawnMaterials(tFile_handle file) {
    if (gPedestrian_array != nullptr || gPed_spawn_materials != nullptr) {
        DisposePedestrians();
    }
    int count = ReadLineInt(file);
    if (count < 0) {
        count = 0;
    }
    gPed_spawn_materials = AllocateClearedEntries<tPed_spawn_material>(count, kMem_misc_poly_ped);
    // The count is set while the records are still cleared, so DisposePedestrians can walk a
    // section that was only partly read and skip the null lists.
    gPed_spawn_material_count = count;
    for (int i = 0; i < count; i++) {
        tPed_spawn_material* spawn = &gPed_spawn_materials[i];
        char name[kText_line_capacity];
        ReadLineString(file, name);
        spawn->material = BrMaterialFind(name);
        if (spawn->material == nullptr) {
            FatalError(164, name);
        }
        int move_set = ReadLineInt(file);
        if (move_set < 0 || move_set >= gPed_settings.move_set_count) {
            FatalError(165, name);
        }
        int group = ReadLineInt(file);
        if (group < 0 || group >= gPed_settings.group_count) {
            FatalError(166, name);
        }
        spawn->move_set = &gPed_settings.move_sets[move_set];
        spawn->group = &gPed_settings.groups[group];
        spawn->density = ReadLineFloat(file);
        spawn->carry = 0.0f;
        tPed_walking_rules* rules = &spawn->rules;
        rules->barrier_count = (uint8_t)ReadRulesCount(file, "barriers");
        rules->barriers = AllocateClearedEntries<tPed_barrier>(rules->barrier_count, kMem_misc_poly_ped);
        // Stays 1 for an empty barrier list. Numbers 1 and 3 keep it, while a single even number
        // clears it.
        rules->all_odd = 1;
        for (int b = 0; b < rules->barrier_count; b++) {
            rules->barriers[b].number = ReadLineInt(file);
            rules->barriers[b].material = ReadSpawnMaterial(file);
            if ((rules->barriers[b].number & 1) == 0) {
                rules->all_odd = 0;
            }
        }
        rules->pass_count = (uint8_t)ReadRulesCount(file, "pass-through materials");
        rules->passes = AllocateClearedEntries<br_material*>(rules->pass_count, kMem_misc_poly_ped);
        for (int p = 0; p < rules->pass_count; p++) {
            rules->passes[p] = ReadSpawnMaterial(file);
        }
    }
    // Marking changes the names, so it waits until the whole section is read. Otherwise a later
    // record that names the same material as a barrier would no longer find it.
    for (int i = 0; i < count; i++) {
        MarkPedSpawnMaterial(gPed_spawn_materials[i].material);
    }
    gPedestrian_array = AllocateClearedEntries<tPedestrian>(kMax_pedestrians, kMem_ped_array);
}

// Renames a material so that its eighth character is '?', the sign CreatePedestrian looks for.
// ROAD.MAT becomes ROADxxx?xxxx.MAT, while ABCDEFGHIJ.MAT is long enough and becomes
// ABCDEFG?IJ.MAT. Marking twice changes nothing more, since the first marking leaves at least 12
// characters.
void MarkPedSpawnMaterial(br_material* material) {
    const char* old = material->identifier != nullptr ? material->identifier : "";
    size_t length = std::strlen(old);
    char name[kText_line_capacity + 16];
    if (length < 12) {
        // The extension gives way; a name too short to have one keeps all of it.
        size_t keep = length >= 4 ? length - 4 : length;
        std::snprintf(name, sizeof(name), "%.*sxxxxxxxx.MAT", (int)keep, old);
    } else {
        std::snprintf(name, sizeof(name), "%s", old);
    }
    // The index exists even for an empty name, which was padded to the 12 characters of
    // xxxxxxxx.MAT.
    name[7] = '?';
    char* fresh = BrResStrDup(material, name);
    if (material->identifier != nullptr) {
        BrResFree(material->identifier);
    }
    material->identifier = fresh;
}

// Offers one triangle for spawning. It is passed over in a network game, before
// LoadPedSpawnMaterials has run, when it is too steep, or when its material is unmarked. The carry
// belongs to the material, so the result depends on the triangles offered before.
void CreatePedestrian(br_face* face, br_model* model) {
    // The normal's y is the cosine of the slope: 1 on flat ground, smaller as it steepens, and
    // negative when the face looks down.
    if (gNet_mode != 0 || gPedestrian_array == nullptr || face->n.v[1] <= gPed_settings.max_slope_cos) {
        return;
    }
    br_material* material = face->material;
    // The length is tested before the eighth character is read. The mark also spares ordinary
    // materials the search through the records.
    if (material == nullptr || material->identifier == nullptr || std::strlen(material->identifier) < 12 ||
        material->identifier[7] != '?' || gPedestrian_count >= kMax_pedestrians) {
        return;
    }
    tPed_spawn_material* spawn = SpawnMaterialOf(material);
    if (spawn == nullptr) {
        return;
    }
    tPed_draws draws;
    br_vector3 corners[3];
    for (int k = 0; k < 3; k++) {
        corners[k] = model->vertices[face->vertices[k]].p;
    }
    float ax = corners[1].v[0] - corners[0].v[0], az = corners[1].v[2] - corners[0].v[2];
    float bx = corners[2].v[0] - corners[0].v[0], bz = corners[2].v[2] - corners[0].v[2];
    // Only x and z enter, so this is the area seen from above and a slope counts for less than its
    // true surface.
    float area = 0.5f * std::fabs(ax * bz - az * bx) * 47.61f;
    int number;
    if (spawn->density >= 0.0f) {
        // A density of 1 on triangles of area 400 adds 0.4 each time: 0.4, 0.8, then 1.2, which
        // spawns one and carries 0.2 on.
        float wanted = spawn->carry + spawn->density * area / 1000.0f;
        number = (int)wanted;
        spawn->carry = wanted - (float)number;
    } else {
        // A negative density is a fixed number for each triangle, whatever its area; -3 asks for
        // three.
        number = (int)-spawn->density;
    }
    // The number counts attempts, and SpawnOne may decline one. The limit is tested each time
    // because SpawnOne raises the count.
    for (int i = 0; i < number && gPedestrian_count < kMax_pedestrians; i++) {
        SpawnOne(spawn, corners);
    }
}

// Moves the records into an array of just their number. Spawning must be over by then, since no
// spare entries remain, and pointers to records taken earlier go stale. Indices stay the same.
void TrimPedestrianArray() {
    if (gPedestrian_array == nullptr) {
        return;
    }
    tPedestrian* trimmed = AllocateClearedEntries<tPedestrian>(gPedestrian_count, kMem_ped_array);
    if (gPedestrian_count > 0) {
        std::memcpy(static_cast<void*>(trimmed), gPedestrian_array, sizeof(tPedestrian) * (size_t)gPedestrian_count);
    }
    MemFree(gPedestrian_array);
    gPedestrian_array = trimmed;
    for (int i = 0; i < gPedestrian_count; i++) {
        // The back pointers still lead into the freed array, so the actor and the process are both
        // pointed at the new record.
        gPedestrian_array[i].boned_actor->owner = &gPedestrian_array[i];
        gPedestrian_array[i].next_active = nullptr;
        if (gPedestrian_array[i].process != nullptr) {
            gPedestrian_array[i].process->owner = &gPedestrian_array[i];
        }
    }
    DebugPrintf("%d pedestrians, %d bytes each, total = %d bytes", gPedestrian_count, (int)sizeof(tPedestrian),
                gPedestrian_count * (int)sizeof(tPedestrian));
}

// Takes down all that spawning built, but not the settings. The counts are cleared last because
// the loops above rely on them. With nothing loaded the loops over records do nothing.
void DisposePedestrians() {
    DetachPedFlames();
    for (int i = 0; i < gPedestrian_count; i++) {
        if (gPedestrian_array[i].process != nullptr) {
            // Released while the process still has its owner, and before the actor it moves is
            // freed.
            ReleasePedCacheNode(gPedestrian_array[i].process);
            gPedestrian_array[i].process->owner = nullptr;
        }
        FreeBonedActor(gPedestrian_array[i].boned_actor);
    }
    FreePedMapMarks();
    // Covers the whole pool, including processes that no pedestrian holds.
    for (tPed_process& process : gPed_processes) {
        process.owner = nullptr;
        process.node = nullptr;
    }
    // The personalities' models and pictures live in the storage, and the
    // cloned materials point into it: the skeleton's definitions go with
    // it, and the next track loads them again.
    DisposeBoner();
    if (gPed_storage != nullptr) {
        EmptyStorageSpace(gPed_storage);
    }
    if (gPedestrian_array != nullptr) {
        MemFree(gPedestrian_array);
        gPedestrian_array = nullptr;
    }
    for (int i = 0; i < gPed_spawn_material_count; i++) {
        if (gPed_spawn_materials[i].rules.barriers != nullptr) {
            MemFree(gPed_spawn_materials[i].rules.barriers);
        }
        if (gPed_spawn_materials[i].rules.passes != nullptr) {
            MemFree(gPed_spawn_materials[i].rules.passes);
        }
    }
    if (gPed_spawn_materials != nullptr) {
        MemFree(gPed_spawn_materials);
        gPed_spawn_materials = nullptr;
    }
    gPed_spawn_material_count = 0;
    gPedestrian_count = 0;
    ResetWatchedPed();
    gPed_active_list = nullptr;
    gPed_active_count = 0;
}

int GetPedCount() { return gPedestrian_count; }

// Returns 0 and leaves the position untouched for a bad index, a dead pedestrian, or an inactive
// one unless the map mode is 2.
int GetPedMapPosition(int index, br_vector3* position) {
    if (index < 0 || index >= gPedestrian_count) {
        return 0;
    }
    const tPedestrian* pedestrian = &gPedestrian_array[index];
    if (pedestrian->health <= 0 || (!(pedestrian->flags & kPed_active) && gMap_mode != 2)) {
        return 0;
    }
    *position = pedestrian->position;
    return 1;
}

// Packs the index into the low 16 bits and the sequence above it: index 5 with sequence 3 gives
// 0x00030005. The index fits, as there are at most kMax_pedestrians records.
uint32_t PedReplayId(const tPedestrian* pedestrian) {
    return (uint32_t)(pedestrian - gPedestrian_array) | ((uint32_t)pedestrian->sequence << 16);
}

tPedestrian* PedOfActor(const tBoner_actor* actor) {
    // The owner is an untyped pointer, so this holds only for actors whose owner was set by
    // SpawnOne or TrimPedestrianArray.
    return actor != nullptr ? static_cast<tPedestrian*>(actor->owner) : nullptr;
}
