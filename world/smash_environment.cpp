// The track's smashables: the smash section, the smash names that tie
// materials and actors to their records, the race's set-up of smash
// materials, and disposal with the track.
#include <cstdio>
#include <cstring>

#include "kit/actor.h"
#include "kit/kit_memory.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/registry.h"
#include "platform/actor_utilities.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/storage.h"
#include "platform/text_fields.h"
#include "platform/utility.h"
#include "platform/win32_main.h"
#include "race/race_events.h"
#include "world/smash_internal.h"
#include "world/world.h"

// The block is sized once at load and doesn't move afterwards, because gNon_car_smash_specs and
// the results of SmashableOfName point straight into it.
tSmashable_spec* gSmashable_specs = nullptr;
int gSmashable_count = 0;
int gSmashable_capacity = 0;
tSmashable_spec* gNon_car_smash_specs[kNon_car_smash_capacity];

namespace {

// Both keyword lists must keep the order of the kSmash_ and kCollision_ enums, because the
// position of the matched word is stored as the value: "remove" is entry 3, which is
// kSmash_remove.
const char* const kSmash_modes[] = {"nochange", "decal", "texturechange", "remove", "replacemodel", "crush"};
const char* const kCollision_kinds[] = {"solid", "passthrough", "edges"};

char gSmash_track_path[kPath_capacity];
// Off at start. While it is off, FlushSmashMaterialsIfOn leaves the listed materials waiting; a
// direct FlushSmashMaterials call ignores it.
int gSmash_material_flush = 0;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The extension is matched anywhere in the name, but only in all upper or all lower case. A name
// that fails every test is taken by ReadTarget as a material.
bool NamesModel(const char* name) {
    return name[0] == '&' || std::strstr(name, ".DAT") != nullptr || std::strstr(name, ".dat") != nullptr ||
           std::strstr(name, ".ACT") != nullptr || std::strstr(name, ".act") != nullptr;
}

// Sets kind and, with it, what target points at: 0 a br_material, 1 a br_model, 2 a non-car number
// with target left null. Code that casts target has to check kind first.
void ReadTarget(tFile_handle file, tSmashable_spec* spec) {
    char name[kText_line_capacity];
    ReadLineString(file, name);
    // This exact match must come before NamesModel, which accepts any leading ampersand. "&07"
    // becomes non-car 7, while "&07x" falls through and is looked up as a model.
    if (name[0] == '&' && IsDigit(name[1]) && IsDigit(name[2]) && name[3] == 0) {
        spec->kind = 2;
        spec->noncar_index = (uint8_t)((name[1] - '0') * 10 + name[2] - '0');
        // Only non-car targets carry this extra line, so reading it for another kind would shift
        // the rest of the record.
        spec->noncar_flags = (uint8_t)ReadLineInt(file);
        // Two digits give 0 to 99, which just fits the table's 100 slots. If two records name the
        // same number, the later one takes the slot.
        gNon_car_smash_specs[spec->noncar_index] = spec;
        return;
    }
    if (NamesModel(name)) {
        spec->kind = 1;
        spec->target = BrModelFind(name);
        if (spec->target == nullptr) {
            FatalError(121, name);
        }
        return;
    }
    spec->kind = 0;
    br_material* material = BrMaterialFind(name);
    if (material == nullptr) {
        FatalError(120, name);
    }
    // The listed material waits for a flush, which gives it its lighting and depth effect.
    AddSmashMaterial(material);
    spec->target = material;
    CopyTextField(spec->texture_change.name, sizeof(spec->texture_change.name), name);
}

// Reads one record in strict line order; each optional line depends on a value read before it, so
// a step that is moved or skipped misreads everything after it.
void ReadSmashable(tFile_handle file, tSmashable_spec* spec, bool with_collision) {
    std::memset(spec, 0, sizeof(*spec));
    spec->flags = ReadLineInt(file);
    ReadTarget(file, spec);
    spec->mode = ReadLineKeyword(file, kSmash_modes, 6);
    // These two modes keep a threshold and an effects block in each further level; the other modes
    // have a single threshold and block in the record itself.
    if (spec->mode == kSmash_decal || spec->mode == kSmash_texturechange) {
        tTexture_change* change = &spec->texture_change;
        change->funk_index = -1;
        // Only kind 0 has a material behind target; for a model the cast would give a pointer of
        // the wrong type.
        change->material = spec->kind == 0 ? static_cast<br_material*>(spec->target) : nullptr;
        // A decal section has no collision keyword, so the flag is passed on for texture changes
        // alone.
        ReadSmashLevels(file, change, with_collision && spec->mode == kSmash_texturechange, &gTrack_storage_space);
    } else {
        spec->threshold = ReadLineFloat(file);
        ReadSmashEffects(file, &spec->effects, &gTrack_storage_space);
    }
    if (spec->mode == kSmash_replacemodel) {
        char name[kText_line_capacity];
        ReadLineString(file, name);
        spec->replacement_model = BrModelFind(name);
        if (spec->replacement_model == nullptr) {
            FatalError(129, name);
        }
        spec->smoke_chance = ReadLineInt(file);
        // With a chance of 0 the count and range lines are absent, and the next line is already
        // the first of the four trailing ones.
        if (spec->smoke_chance != 0) {
            spec->smoke_count = ReadLineInt(file);
            ReadLineTwoInts(file, &spec->smoke_range[0], &spec->smoke_range[1]);
        }
    }
    // The four values are dropped but must still be consumed, or the next record would start
    // inside this one.
    for (int i = 0; i < 4; i++) {
        ReadLineInt(file);  // not used
    }
}

// A clone shares the blocks behind its effects with the record it was copied from, so for a clone
// nothing is freed and only the counts are cleared.
void FreeSmashEffects(tSmash_effects* effects, bool is_clone) {
    for (int i = 0; i < effects->shrapnel_count && !is_clone; i++) {
        tShrapnel_spec* shrapnel = &effects->shrapnel[i];
        if (shrapnel->type != kShrapnel_ghostparts && shrapnel->type != kShrapnel_noncars) {
            continue;
        }
        for (int a = 0; a < shrapnel->actor_count; a++) {
            br_actor* actor = shrapnel->actors[a];
            // Ghost parts are freed whatever their parent; a non-car piece is freed only while it
            // hangs under no other actor.
            if (actor != nullptr && (shrapnel->type == kShrapnel_ghostparts || actor->parent == nullptr)) {
                // a non-car piece shared by two entries is freed once
                for (int b = a + 1; b < shrapnel->actor_count; b++) {
                    if (shrapnel->actors[b] == actor) shrapnel->actors[b] = nullptr;
                }
                // The shared non-car table may hold the same actor, and its slot must not outlive
                // it.
                for (int k = 0; k < kShrapnel_non_car_capacity; k++) {
                    if (gShrapnel_non_cars[k] == actor) gShrapnel_non_cars[k] = nullptr;
                }
                BrActorFree(actor);
            }
        }
        FreeSmashBlock(shrapnel->actors);
        shrapnel->actor_count = 0;
    }
    if (!is_clone) {
        // The frames go first, since their pointers are stored inside the specs block freed after
        // the loop.
        for (int i = 0; i < effects->explosions.count; i++) {
            FreeSmashBlock(effects->explosions.specs[i].frames);
        }
        FreeSmashBlock(effects->explosions.specs);
        FreeSmashBlock(effects->launches);
        FreeSmashBlock(effects->chains);
    }
    effects->explosions.count = 0;
    effects->launch_count = 0;
    effects->chain_count = 0;
    effects->shrapnel_count = 0;
}

// Releases what a record owns and marks it spare. Kind -1 makes a second call do nothing.
void FreeSmashableSpec(tSmashable_spec* spec) {
    if (spec->kind == -1) {
        return;
    }
    bool is_clone = spec->is_clone != 0;
    tTexture_change* change = &spec->texture_change;
    if ((spec->mode != kSmash_decal && spec->mode != kSmash_texturechange) || change->levels == nullptr) {
        FreeSmashEffects(&spec->effects, is_clone);
    } else {
        FreeSmashBlock(spec->clone_faces);
        FreeSmashBlock(spec->clone_vertices);
        // Level 0 is the undamaged state and has no effects read for it. The level array itself is
        // freed for clones too; only the blocks its effects point at are left to the source
        // record.
        for (int l = 1; l < change->level_count; l++) {
            FreeSmashEffects(&change->levels[l].effects, is_clone);
        }
        FreeSmashBlock(change->levels);
    }
    // The top flag bit marks a record that owns its material. The material leaves the waiting list
    // before it is freed, so that a later flush can't reach it.
    if ((spec->flags & (int32_t)0x80000000u) && change->material != nullptr) {
        ForgetSmashMaterial(change->material);
        BrMaterialRemove(change->material);
        BrMaterialFree(change->material);
        change->material = nullptr;
    }
    if (spec->clone_decal != nullptr) {
        spec->clone_decal = nullptr;  // a decal pool actor: the pool keeps it
    }
    spec->kind = -1;
}

// Only an identifier that is a resource block is freed, as a name may also be plain storage. The
// old text goes before the copy is made, so name must not point into it; the callers pass a local
// buffer.
void SetIdentifier(char** identifier, void* owner, const char* name) {
    if (*identifier != nullptr && BrResIsBlock(*identifier)) {
        BrResFree(*identifier);
    }
    *identifier = BrResStrDup(owner, name);
}

}  // namespace

// Builds level 0 from the first pixelmap and then the further levels from the file: a count of 1
// gives level_count 2. Without with_collision no keyword line is read and collision_after stays
// -1.
void ReadSmashLevels(tFile_handle file, tTexture_change* change, bool with_collision, tStorage_space* space) {
    br_pixelmap* first = ReadSmashPixelmap(file);
    int further = ReadSmashCount(file, 10000, "smash levels");
    change->level_count = further + 1;
    change->current_level = 0;
    change->levels = static_cast<tSmash_level*>(
        MemAllocate((uint32_t)(sizeof(tSmash_level) * (size_t)change->level_count), kMem_smash_levels));
    // Level 0 sets few fields of its own and relies on the zeros, for instance for a
    // pixelmap_count of 0.
    std::memset(static_cast<void*>(change->levels), 0, sizeof(tSmash_level) * (size_t)change->level_count);
    change->levels[0].pixelmaps[0] = first;
    change->levels[0].collision_after = -1;
    change->clone_values[3] = 1.0f;
    for (int l = 1; l < change->level_count; l++) {
        tSmash_level* level = &change->levels[l];
        level->threshold = ReadLineFloat(file);
        level->map_flags = ReadLineInt(file);
        level->collision_after = with_collision ? ReadLineKeyword(file, kCollision_kinds, 3) : -1;
        ReadSmashEffects(file, &level->effects, space);
        level->pixelmap_count = ReadSmashCount(file, kSmash_level_pixelmap_capacity, "level pixelmaps");
        for (int p = 0; p < level->pixelmap_count; p++) {
            level->pixelmaps[p] = ReadSmashPixelmap(file);
        }
    }
}

// For a texture change outside the track's table; its effects are freed as owned, never as a
// clone's.
void FreeSmashLevels(tTexture_change* change) {
    if (change->levels == nullptr) {
        return;
    }
    for (int l = 1; l < change->level_count; l++) {
        FreeSmashEffects(&change->levels[l].effects, false);
    }
    FreeSmashBlock(change->levels);
    change->level_count = 0;
}

void LoadSmashableEnvironment(tFile_handle file, const char* track_path) {
    CopyTextField(gSmash_track_path, sizeof(gSmash_track_path), track_path != nullptr ? track_path : "");
    int count = ReadSmashCount(file, 10000, "smashables");
    // Spare records leave room for clones, as the block never grows: 6 smashables give 180
    // records.
    gSmashable_capacity = 5 * count + 150;
    size_t size = sizeof(tSmashable_spec) * (size_t)gSmashable_capacity;
    gSmashable_specs = static_cast<tSmashable_spec*>(MemAllocate((uint32_t)size, kMem_smashable_env_info));
    std::memset(static_cast<void*>(gSmashable_specs), 0, size);
    gNon_car_file_names = static_cast<char(*)[kNon_car_file_name_capacity]>(
        MemAllocate(kShrapnel_non_car_capacity * kNon_car_file_name_capacity, kMem_smashable_env_info));
    std::memset(gNon_car_file_names, 0, kShrapnel_non_car_capacity * kNon_car_file_name_capacity);
    std::memset(gNon_car_smash_specs, 0, sizeof(gNon_car_smash_specs));
    gShrapnel_non_car_count = 0;
    gSmashable_count = 0;
    for (int i = 0; i < count; i++) {
        ReadSmashable(file, &gSmashable_specs[i], true);
        // Raised only after the record is complete, so the count never covers one that is half
        // read.
        gSmashable_count = i + 1;
    }
    for (int i = count; i < gSmashable_capacity; i++) {
        // The zero fill left kind 0, which means a material, so spare records have to be marked.
        gSmashable_specs[i].kind = -1;
    }
}

void DisposeSmashables() {
    // Records must be released before their array, because the pointers to their blocks live in
    // it. The count includes clones.
    for (int i = 0; i < gSmashable_count; i++) {
        FreeSmashableSpec(&gSmashable_specs[i]);
    }
    FreeSmashBlock(gSmashable_specs);
    gSmashable_count = 0;
    gSmashable_capacity = 0;
    // These entries pointed into the array just freed.
    std::memset(gNon_car_smash_specs, 0, sizeof(gNon_car_smash_specs));
    std::memset(gShrapnel_non_cars, 0, sizeof(gShrapnel_non_cars));
    gShrapnel_non_car_count = 0;
    FreeNonCarNameList();
    DisposeStoredSmashes();
}

// Can be called ahead of DisposeSmashables, as the pointer is cleared and a second call finds
// nothing to free.
void FreeNonCarNameList() { FreeSmashBlock(gNon_car_file_names); }

// The result is 12 characters: five of stem, a bar, two digits and the last four of the name. The
// length test runs first, so a short name is fatal even with an index above 99.
bool MakeSmashName(char* out, const char* name, int index) {
    size_t length = std::strlen(name);
    if (length < 4) {
        char message[160];
        std::snprintf(message, sizeof(message), "Smash material %s has a name that is less than 4 characters long",
                      name);
        PDShowFatalErrorAndExit(message);
    }
    if (index < 0 || index > 99) {
        return false;
    }
    // AB.MAT keeps 2 characters and is padded to 5, giving "AB   |03.MAT" for index 3. A name
    // already in this form keeps its stem, so renaming it only changes the digits.
    size_t keep = length - 4 < 5 ? length - 4 : 5;
    std::snprintf(out, 13, "%-5.*s|%02d%s", (int)keep, name, index, name + length - 4);
    return true;
}

tSmashable_spec* SmashableOfName(const char* name) {
    if (name == nullptr || std::strlen(name) != 12 || name[5] != '|' || !IsDigit(name[6]) || !IsDigit(name[7])) {
        return nullptr;
    }
    int index = (name[6] - '0') * 10 + name[7] - '0';
    // The digits may name a spare or freed record, so both the count and the kind are checked.
    if (index >= gSmashable_count || gSmashable_specs[index].kind == -1) {
        return nullptr;
    }
    return &gSmashable_specs[index];
}

// Characters after the digits are ignored: "&07x" gives 7 here, although ReadTarget treats that
// name as a model.
int NonCarNumberOfName(const char* name) {
    if (name == nullptr || name[0] != '&' || !IsDigit(name[1]) || !IsDigit(name[2])) {
        return -1;
    }
    return (name[1] - '0') * 10 + name[2] - '0';
}

void RenameSmashMaterial(br_material* material, int index) {
    char name[13];
    if (material->identifier != nullptr && MakeSmashName(name, material->identifier, index)) {
        SetIdentifier(&material->identifier, material, name);
    }
}

// Where two records share a material, the later index ends up in its name; RenameSmashActor stops
// at the first match instead.
void RenameSmashMaterials() {
    for (int i = 0; i < gSmashable_count; i++) {
        if (gSmashable_specs[i].kind == 0 && gSmashable_specs[i].target != nullptr) {
            RenameSmashMaterial(static_cast<br_material*>(gSmashable_specs[i].target), i);
        }
    }
}

void RenameSmashActor(br_actor* actor) {
    if (actor == nullptr || actor->model == nullptr || actor->identifier == nullptr) {
        return;
    }
    for (int i = 0; i < gSmashable_count; i++) {
        if (gSmashable_specs[i].kind == 1 && gSmashable_specs[i].target == actor->model) {
            char name[13];
            if (MakeSmashName(name, actor->identifier, i)) {
                SetIdentifier(&actor->identifier, actor, name);
            }
            return;
        }
    }
}

// True if a smash can remove the material, replace it or move it to a further texture level. A
// decal doesn't count, and the search goes on past such a record because another may name the same
// material.
int IsSmashChangedMaterial(br_material* material) {
    for (int i = 0; i < gSmashable_count; i++) {
        const tSmashable_spec* spec = &gSmashable_specs[i];
        if (spec->kind != 0 || spec->target != material) {
            continue;
        }
        if (spec->mode == kSmash_remove || spec->mode == kSmash_replacemodel ||
            (spec->mode == kSmash_texturechange && spec->texture_change.level_count > 1)) {
            return 1;
        }
    }
    return 0;
}

// Adds up each face's spread in texture space, plus 50, up to 250. A spread of 1 by 1 counts 1.9 x
// 1.9 = 3.61, cut to 3; a face with no spread counts 0.
void EstimateSmashSplitRoom(br_model* model, int* extra_vertices, int* extra_faces) {
    int sum = 0;
    for (int f = 0; model->vertices != nullptr && f < model->nfaces; f++) {
        const br_face* face = &model->faces[f];
        float low[2] = {1e30f, 1e30f}, high[2] = {-1e30f, -1e30f};
        bool fits = true;
        for (int k = 0; k < 3; k++) {
            // A face with an index outside the vertex array adds nothing to the sum.
            if (face->vertices[k] >= model->nvertices) {
                fits = false;
                break;
            }
            const br_vector2& map = model->vertices[face->vertices[k]].map;
            for (int a = 0; a < 2; a++) {
                low[a] = map.v[a] < low[a] ? map.v[a] : low[a];
                high[a] = map.v[a] > high[a] ? map.v[a] : high[a];
            }
        }
        if (fits) {
            sum += (int)((high[0] - low[0] + 0.9f) * (high[1] - low[1] + 0.9f));
        }
    }
    int room = sum + 50 > 250 ? 250 : sum + 50;
    *extra_vertices = room;
    *extra_faces = room;
}

// Handles one entry at a time and skips empty slots; a material listed twice is set up twice. The
// list is empty afterwards.
void FlushSmashMaterials(int kind) {
    for (int i = 0; i < gSmash_material_count; i++) {
        br_material* material = gSmash_material_list[i];
        if (material != nullptr) {
            SetMaterialsLighting(&material, 1, kind);
            gRace_events.apply_depth_effect_to_material(material);
        }
    }
    gSmash_material_count = 0;
}

void FlushSmashMaterialsIfOn() {
    if (gSmash_material_flush) {
        FlushSmashMaterials(2);
    }
}

void EnableSmashMaterialFlush() { gSmash_material_flush = 1; }
void DisableSmashMaterialFlush() { gSmash_material_flush = 0; }
