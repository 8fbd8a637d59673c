// Smashable data readers shared by tracks, cars and GENERAL.TXT.
#include "world/smash_specs.h"

#include <cstdio>
#include <cstring>

#include "kit/actor.h"
#include "kit/kit_memory.h"
#include "kit/material.h"
#include "kit/registry.h"
#include "platform/actor_utilities.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/text_fields.h"
#include "platform/utility.h"
#include "platform/whole_numbers.h"
#include "platform/win32_main.h"

tSmashable_spec gBuilt_in_smash_specs[kBuilt_in_smash_spec_count];
int gExplosion_first_value;
int gWasted_explosion_sound;
tDebris_list gWasted_explosions;
// Non-car pieces gathered while shrapnel is read, shared by all entries: an entry whose piece has
// the identifier of one listed here uses the listed actor.
br_actor* gShrapnel_non_cars[kShrapnel_non_car_capacity];
int gShrapnel_non_car_count;
// Null unless somebody wants the names collected. The used names come first, and a name that
// starts with 0 marks the first free place, so the array has to be cleared before reading starts.
char (*gNon_car_file_names)[kNon_car_file_name_capacity];
// The first gSmash_material_count places are in use. A place may hold null after
// ForgetSmashMaterial, and a material added twice appears twice.
br_material* gSmash_material_list[kSmash_material_list_capacity];
int gSmash_material_count;

namespace {

// The position of a word in these tables is the value that gets stored, so the order must stay in
// step with the matching enum. The counts passed to ReadLineKeyword have to follow when a word is
// added.
const char* const kShrapnel_types[] = {"abstract", "shards", "ghostparts", "noncars"};
const char* const kClump_kinds[] = {"sphereclumped", "boxclumped", "actorbased"};
const char* const kClump_centres[] = {"impact", "model"};
const char* const kRotate_kinds[] = {"norotate", "randomrotate"};
const char* const kPlace_kinds[] = {"relative", "absolute"};
const char* const kChain_directions[] = {"parallel", "toward", "away"};
const char* const kAward_modes[] = {"none", "singleshot", "repeated", "doitregardless"};

}  // namespace

// Reads a count and ends the program if it lies outside 0 to capacity, both ends allowed: with a
// capacity of 5, 5 passes and 6 stops with a message that names what was counted. Callers can then
// index fixed arrays or allocate without checking again.
int ReadSmashCount(tFile_handle file, int capacity, const char* what) {
    int count = ReadLineInt(file);
    if (count < 0 || count > capacity) {
        char message[160];
        std::snprintf(message, sizeof(message), "Smash data: %d %s where 0 to %d are allowed", count, what, capacity);
        PDShowFatalErrorAndExit(message);
    }
    return count;
}

namespace {

int ReadCount(tFile_handle file, int capacity, const char* what) { return ReadSmashCount(file, capacity, what); }

// A count of entries held in an allocated array: refused when negative or
// beyond any file's reach.
int ReadListCount(tFile_handle file, const char* what) { return ReadCount(file, 10000, what); }

// A registered material, put on the smash material list.
br_material* FindSmashMaterial(const char* name) {
    br_material* material = BrMaterialFind(name);
    if (material == nullptr) {
        FatalError(120, name);
    }
    AddSmashMaterial(material);
    return material;
}

br_material* ReadMaterial(tFile_handle file) {
    char name[kText_line_capacity];
    ReadLineString(file, name);
    return FindSmashMaterial(name);
}

br_pixelmap* ReadPixelmap(tFile_handle file) { return ReadSmashPixelmap(file); }

// Loads an actor file and puts the materials used in it on the smash material list, so materials
// that come with a model are listed just like those named in the data.
br_actor* LoadShrapnelActor(const char* name) {
    br_actor* actor = LoadActor(name);
    if (actor == nullptr) {
        FatalError(129, name);
    }
    ApplyToActorMaterials(actor, AddSmashMaterial);
    return actor;
}

void SetActorIdentifier(br_actor* actor, const char* name) {
    // An identifier may be a plain string that didn't come from BRender's resource memory, so it
    // is freed only if it is such a block. The new copy is attached to the actor and goes when the
    // actor does.
    if (actor->identifier != nullptr && BrResIsBlock(actor->identifier)) {
        BrResFree(actor->identifier);
    }
    actor->identifier = BrResStrDup(actor, name);
}

// Looks through direct children only, not deeper, and compares exactly, upper and lower case
// included. Children without an identifier are passed over.
br_actor* FindChildActor(br_actor* parent, const char* name) {
    for (br_actor* child = parent->children; child != nullptr; child = child->next) {
        if (child->identifier != nullptr && std::strcmp(child->identifier, name) == 0) {
            return child;
        }
    }
    return nullptr;
}

// Keeps one copy of each name, whatever its case. The scan meets the used names first, so reaching
// an empty place proves the name is new, and it is stored there. Falling out of the loop means
// every place holds some other name.
void NoteNonCarFileName(const char* name) {
    if (gNon_car_file_names == nullptr) {
        return;  // only the track's smash section keeps the names
    }
    for (int i = 0; i < kShrapnel_non_car_capacity; i++) {
        if (gNon_car_file_names[i][0] == 0) {
            CopyTextField(gNon_car_file_names[i], kNon_car_file_name_capacity, name);
            return;
        }
        if (CompareNoCase(gNon_car_file_names[i], name) == 0) {
            return;
        }
    }
    PDShowFatalErrorAndExit("Smash data: more than 100 non-car spec files");
}

// The data comes in two forms. A positive count is followed by that many actor files, one part
// each. A count of 0 is followed by one file whose children become the parts, and only then are
// width and height set, which the fitting of "actorbased" parts to a contact relies on.
void ReadGhostParts(tFile_handle file, tShrapnel_spec* spec) {
    ReadLineTwoInts(file, &spec->count_range[0], &spec->count_range[1]);
    int count = ReadListCount(file, "ghost part actors");
    char name[kText_line_capacity];
    if (count > 0) {
        spec->actors = AllocateClearedEntries<br_actor*>(count, kMem_smashable_env_info);
        for (int i = 0; i < count; i++) {
            ReadLineString(file, name);
            spec->actors[i] = LoadShrapnelActor(name);
        }
        spec->actor_count = count;
        return;
    }
    ReadLineString(file, name);
    br_actor* parent = LoadShrapnelActor(name);
    br_bounds3 bounds;
    // Measured while the children are still attached, since the size wanted is that of the whole
    // actor with its parts.
    BrActorToBounds(&bounds, parent);
    spec->width = bounds.max.v[0] - bounds.min.v[0];
    spec->height = bounds.max.v[1] - bounds.min.v[1];
    int children = 0;
    for (br_actor* child = parent->children; child != nullptr; child = child->next) {
        children++;
    }
    spec->actor_count = children;
    spec->actors = AllocateClearedEntries<br_actor*>(children, kMem_smashable_env_info);
    for (int i = 0; i < children; i++) {
        // Removing the first child makes the next one first, so taking the head every time empties
        // the list in order. The count was taken beforehand because the list shrinks as this runs.
        spec->actors[i] = BrActorRemove(parent->children);
    }
    // Freeing an actor frees its descendants too, which is why the parts had to be detached above.
    BrActorFree(parent);
}

// Reads one actor file and then pairs of lines, a child's name and its non-car spec file. Pieces
// are shared between entries through gShrapnel_non_cars, so spec->actors may point at an actor
// that an earlier entry loaded.
void ReadNonCarPieces(tFile_handle file, tShrapnel_spec* spec) {
    ReadLineTwoInts(file, &spec->count_range[0], &spec->count_range[1]);
    spec->smoke_chance = ReadLineInt(file);
    // The smoke count and range are in the file only when the chance isn't 0. Reading them
    // regardless would take the lines that follow for smoke values.
    if (spec->smoke_chance != 0) {
        spec->smoke_count = ReadLineInt(file);
        ReadLineTwoInts(file, &spec->smoke_range[0], &spec->smoke_range[1]);
    }
    char name[kText_line_capacity];
    ReadLineString(file, name);
    br_actor* parent = LoadShrapnelActor(name);
    int count = ReadListCount(file, "non-car pieces");
    spec->actor_count = count;
    spec->actors = AllocateClearedEntries<br_actor*>(count, kMem_smashable_env_info);
    // Remembers that the loaded actor itself became a piece, in which case it must outlive this
    // function.
    bool parent_used = false;
    for (int i = 0; i < count; i++) {
        char child_name[kText_line_capacity];
        char spec_name[kText_line_capacity];
        ReadLineString(file, child_name);
        ReadLineString(file, spec_name);
        // A child of that name is preferred. Failing that, the name may be the loaded actor's own,
        // for a file that holds a single piece with nothing around it.
        br_actor* child = FindChildActor(parent, child_name);
        if (child == nullptr) {
            if (parent->identifier != nullptr && std::strcmp(parent->identifier, child_name) == 0) {
                child = parent;  // the loaded actor is itself the piece
                parent_used = true;
            } else {
                FatalError(129, child_name);
            }
        }
        br_actor* known = nullptr;
        for (int k = 0; k < gShrapnel_non_car_count; k++) {
            if (gShrapnel_non_cars[k]->identifier != nullptr && child->identifier != nullptr &&
                std::strcmp(gShrapnel_non_cars[k]->identifier, child->identifier) == 0) {
                known = gShrapnel_non_cars[k];
            }
        }
        if (known == nullptr) {
            if (gShrapnel_non_car_count < kShrapnel_non_car_capacity) {
                gShrapnel_non_cars[gShrapnel_non_car_count++] = child;
            }
            // Taken out of the parent so that freeing the parent at the end doesn't take the piece
            // with it.
            if (child != parent) {
                BrActorRemove(child);
            }
            char identifier[16];
            // The first two characters of the spec file's name become the number in the
            // identifier: a name starting with 04 gives "&04!bbbb.ACT". That is 12 characters and
            // a terminator, which fits in the 16.
            std::snprintf(identifier, sizeof(identifier), "&%.2s!bbbb.ACT", spec_name);
            SetActorIdentifier(child, identifier);
            known = child;
        }
        NoteNonCarFileName(spec_name);
        spec->actors[i] = known;
    }
    // Children that weren't picked, or for which a known piece was used instead, go with the
    // parent here.
    if (!parent_used) {
        BrActorFree(parent);
    }
}

// The type read first decides which lines follow. Abstract entries have just a material list. All
// others have launch data; ghost parts and non-cars add clumping, and everything but non-cars has
// a lifetime. Each block has to be read in this order, or the reader loses step with the file.
void ReadOneShrapnel(tFile_handle file, tShrapnel_spec* spec) {
    // Clears the entry so that fields its type doesn't read stay 0.
    std::memset(spec, 0, sizeof(*spec));
    spec->type = ReadLineKeyword(file, kShrapnel_types, 4);
    if (spec->type == kShrapnel_abstract) {
        spec->material_count = ReadCount(file, kShrapnel_material_capacity, "abstract shrapnel materials");
        for (int i = 0; i < spec->material_count; i++) {
            spec->materials[i] = ReadMaterial(file);
        }
        return;
    }
    ReadLaunchSpec(file, &spec->launch);
    if (spec->type == kShrapnel_ghostparts || spec->type == kShrapnel_noncars) {
        ReadClumpSpec(file, &spec->clump);
    }
    if (spec->type != kShrapnel_noncars) {
        ReadTimeRangeMs(file, spec->lifetime_ms);
    }
    if (spec->type == kShrapnel_shards) {
        spec->min_size = ReadLineFloat(file);
        spec->diz_pieces = ReadLineInt(file);
        spec->material = ReadMaterial(file);
        // This replaces all the material's flags, not just one bit. The material comes from the
        // registry by name, so whatever else uses it changes too.
        spec->material->flags = 0x1000;  // two-sided
        BrMatrix23Identity(&spec->material->map_transform);
        // BRender keeps prepared data for a registered material, so the new flags and transform
        // take effect only once it is told of them.
        BrMaterialUpdate(spec->material, BR_MATU_ALL);
    } else if (spec->type == kShrapnel_ghostparts) {
        ReadGhostParts(file, spec);
    } else if (spec->type == kShrapnel_noncars) {
        ReadNonCarPieces(file, spec);
    }
}

}  // namespace

br_pixelmap* ReadSmashPixelmap(tFile_handle file) {
    char name[kText_line_capacity];
    ReadLineString(file, name);
    br_pixelmap* map = BrMapFind(name);
    if (map == nullptr) {
        FatalError(119, name);
    }
    return map;
}

// Sets the count alone. The old pointers stay in the array, but everything that walks it stops at
// the count.
void ResetSmashMaterialList() { gSmash_material_count = 0; }

// Adds without looking for duplicates. Once the list is full, further materials are silently left
// off and loading goes on.
void AddSmashMaterial(br_material* material) {
    if (gSmash_material_count < kSmash_material_list_capacity) {
        gSmash_material_list[gSmash_material_count++] = material;
    }
}

// Blanks every place that holds the material instead of closing the gap, so the others keep their
// positions. Code that walks the list must therefore expect nulls.
void ForgetSmashMaterial(br_material* material) {
    for (int i = 0; i < gSmash_material_count; i++) {
        if (gSmash_material_list[i] == material) {
            gSmash_material_list[i] = nullptr;
        }
    }
}

// The file gives seconds and the result is whole milliseconds: 0.5 and 2 become 500 and 2000.
void ReadTimeRangeMs(tFile_handle file, int* range) {
    float low, high;
    ReadLineTwoFloats(file, &low, &high);
    range[0] = WholeNumber(low * 1000.0);
    range[1] = WholeNumber(high * 1000.0);
}

// Accepts any two opposite corners and sorts each axis by itself, lows into box[0..2] and highs
// into box[3..5]. Corners (1, 0, 5) and (-1, 2, 3) give -1, 0, 3 and 1, 2, 5.
void ReadBoxFromCorners(tFile_handle file, float* box) {
    float a[3], b[3];
    ReadLineThreeFloats(file, &a[0], &a[1], &a[2]);
    ReadLineThreeFloats(file, &b[0], &b[1], &b[2]);
    for (int i = 0; i < 3; i++) {
        box[i] = a[i] < b[i] ? a[i] : b[i];
        box[i + 3] = a[i] < b[i] ? b[i] : a[i];
    }
}

void ReadLaunchSpec(tFile_handle file, tLaunch_spec* spec) {
    ReadLineTwoFloats(file, &spec->reference_speed[0], &spec->reference_speed[1]);
    spec->velocity_factor = ReadLineFloat(file);
    spec->random_speed = ReadLineFloat(file);
    spec->up_speed = ReadLineFloat(file);
    spec->normal_speed = ReadLineFloat(file);
    // The spin is stored at a tenth of the number in the file, so 3 becomes 0.3; the other launch
    // values are kept as read.
    spec->spin = ReadLineFloat(file) * 0.1f;
}

// The lines after the keyword depend on it: a sphere has a radius and a centre, a box has three
// extents, and "actorbased" has nothing more. Fields that aren't read are left as they were, so
// the caller clears the structure first.
void ReadClumpSpec(tFile_handle file, tClump_spec* spec) {
    spec->clumping = ReadLineKeyword(file, kClump_kinds, 3);
    if (spec->clumping == kClump_sphere) {
        spec->radius = ReadLineFloat(file);
        spec->centre = ReadLineKeyword(file, kClump_centres, 2);
    } else if (spec->clumping == kClump_box) {
        ReadLineThreeFloats(file, &spec->extents[0], &spec->extents[1], &spec->extents[2]);
    }
}

// Reads a list of explosions, each with its own allocated frames. The pixelmaps named by the
// frames are looked up in the registry, so they must be loaded before this is called.
void ReadDebrisSpecs(tFile_handle file, tDebris_list* list) {
    list->count = ReadListCount(file, "explosions");
    list->specs = AllocateClearedEntries<tDebris_spec>(list->count, kMem_explosion_data);
    for (int i = 0; i < list->count; i++) {
        tDebris_spec* spec = &list->specs[i];
        ReadLineTwoInts(file, &spec->count_range[0], &spec->count_range[1]);
        ReadTimeRangeMs(file, spec->delay_ms);
        ReadLineThreeFloats(file, &spec->offset.v[0], &spec->offset.v[1], &spec->offset.v[2]);
        for (int axis = 0; axis < 3; axis++) {
            ReadLineTwoFloats(file, &spec->spread[axis][0], &spec->spread[axis][1]);
        }
        float rates[2];
        ReadLineTwoFloats(file, &rates[0], &rates[1]);
        // Frame rates turn into frame periods, so 25 frames a second become 40 ms. The test is
        // written as "not above 0" so that a NaN, for which every comparison is false, is refused
        // along with 0 and negative rates.
        for (int k = 0; k < 2; k++) {
            // A rate of 0 would give an endless frame.
            if (!(rates[k] > 0.0f)) {
                PDShowFatalErrorAndExit("Smash data: an explosion's frame rate must be above 0");
            }
            spec->frame_period_ms[k] = WholeNumber(1000.0 / rates[k]);
        }
        ReadLineTwoFloats(file, &spec->scale[0], &spec->scale[1]);
        spec->random_rotate = ReadLineKeyword(file, kRotate_kinds, 2) == 1;
        spec->frame_count = ReadCount(file, kDebris_frame_capacity, "explosion frames");
        spec->frames = AllocateClearedEntries<tDebris_frame>(spec->frame_count, kMem_explosion_data);
        for (int f = 0; f < spec->frame_count; f++) {
            // The value is thrown away, but its line has to be read to reach the pixelmap's name;
            // each frame gets 100 instead.
            ReadLineInt(file);  // not used
            spec->frames[f].value = 100;
            spec->frames[f].pixelmap = ReadPixelmap(file);
        }
    }
}

void ReadSpillSpec(tFile_handle file, tSpill_spec* spec) {
    // "none" returns early, so this clearing is what such a spill consists of: a null material and
    // zeros throughout.
    std::memset(spec, 0, sizeof(*spec));
    char name[kText_line_capacity];
    ReadLineString(file, name);
    if (CompareNoCase(name, "none") == 0) {
        return;
    }
    spec->material = FindSmashMaterial(name);
    float delay;
    ReadLineFloatTriple(file, &delay, &spec->growth[0], &spec->growth[1]);
    // Only rounded, not multiplied: unlike the ranges read by ReadTimeRangeMs, this delay is
    // already in milliseconds.
    spec->delay_ms = WholeNumber(delay);
    ReadLineFloatTriple(file, &spec->initial_size, &spec->full_size[0], &spec->full_size[1]);
    ReadLineTwoFloats(file, &spec->skid[0], &spec->skid[1]);
    // The grip values and the second material are in the file only when the second skid value
    // isn't 0; otherwise they stay cleared.
    if (spec->skid[1] != 0.0f) {
        ReadLineTwoFloats(file, &spec->grip[0], &spec->grip[1]);
        spec->second_material = ReadMaterial(file);
    }
}

void ReadShrapnelSpecs(tFile_handle file, tSmash_effects* effects) {
    effects->shrapnel_count = ReadCount(file, kSmash_shrapnel_capacity, "shrapnel entries");
    for (int i = 0; i < effects->shrapnel_count; i++) {
        ReadOneShrapnel(file, &effects->shrapnel[i]);
    }
}

void ReadNonCarLaunches(tFile_handle file, tSmash_effects* effects) {
    effects->launch_count = ReadListCount(file, "non-car launches");
    effects->launches = AllocateClearedEntries<tNon_car_launch>(effects->launch_count, kMem_smash_side_effects);
    for (int i = 0; i < effects->launch_count; i++) {
        tNon_car_launch* launch = &effects->launches[i];
        ReadTimeRangeMs(file, launch->delay_ms);
        // Keeps the word's position, so 0 stands for "relative" and 1 for "absolute".
        launch->absolute = ReadLineKeyword(file, kPlace_kinds, 2);
        launch->noncar = ReadLineInt(file);
        ReadBoxFromCorners(file, launch->box);
        ReadLaunchSpec(file, &launch->launch);
    }
}

// Sorts a target name into kinds by its first characters and its ending, ignoring case in the
// ending. "*A.MAT" gives 1, "*A.ACT" 2, "&*" 3, "A.MAT" 4, "A.DAT" 5 and "&04" 6; a name that fits
// nothing gives 0. The order of the tests matters: "&04A.ACT" ends like a model, so it is 5 and
// never reaches the digit test.
int ChainSmashNameKind(const char* name) {
    size_t length = std::strlen(name);
    auto ends_with = [&](const char* ending) {
        size_t n = std::strlen(ending);
        // The length is checked first, since a name shorter than the ending would put the start of
        // the comparison before the string.
        return length >= n && CompareNoCase(name + length - n, ending) == 0;
    };
    bool model = ends_with(".DAT") || ends_with(".ACT");
    if (name[0] == '*') {
        if (ends_with(".MAT")) return 1;
        if (model) return 2;
        return 0;
    }
    if (name[0] == '&' && name[1] == '*') return 3;
    if (ends_with(".MAT")) return 4;
    if (model) return 5;
    if (name[0] == '&' && name[1] >= '0' && name[1] <= '9') return 6;
    return 0;
}

void ReadChainSmashes(tFile_handle file, tSmash_effects* effects) {
    effects->chain_count = ReadListCount(file, "chain smashes");
    effects->chains = AllocateClearedEntries<tChain_smash>(effects->chain_count, kMem_smash_side_effects);
    for (int i = 0; i < effects->chain_count; i++) {
        tChain_smash* chain = &effects->chains[i];
        ReadTimeRangeMs(file, chain->delay_ms);
        ReadLineString(file, chain->name);
        // Worked out once here, so the kind is stored next to the name and the text needn't be
        // taken apart again when the smash happens.
        chain->name_kind = ChainSmashNameKind(chain->name);
        chain->absolute = ReadLineKeyword(file, kPlace_kinds, 2);
        ReadBoxFromCorners(file, chain->box);
        chain->direction = ReadLineKeyword(file, kChain_directions, 3);
        chain->force = ReadLineFloat(file);
    }
}

// Reads the whole block of side effects in file order. The calls can't be rearranged, as each one
// leaves the reader at the line where the next begins. Sounds go into the storage space given by
// the caller, so the same reader serves data with different lifetimes.
void ReadSmashEffects(tFile_handle file, tSmash_effects* effects, tStorage_space* space) {
    std::memset(effects, 0, sizeof(*effects));
    effects->sound_count = ReadCount(file, kSmash_sound_capacity, "sounds");
    for (int i = 0; i < effects->sound_count; i++) {
        effects->sounds[i] = StoreSound(space, ReadLineInt(file));
    }
    ReadShrapnelSpecs(file, effects);
    ReadDebrisSpecs(file, &effects->explosions);
    ReadSpillSpec(file, &effects->spill);
    ReadNonCarLaunches(file, effects);
    ReadChainSmashes(file, effects);
    effects->reserved_bits = ReadLineInt(file);
    // The lowest bit announces one more line; without it the next line is already the powerup.
    if (effects->reserved_bits & 1) {
        effects->reserved_value = ReadLineInt(file);
    }
    effects->powerup = ReadLineInt(file);
    effects->award_mode = ReadLineKeyword(file, kAward_modes, 4);
    // With "none" the file has no credits, time or messages, and those fields keep the 0 from the
    // clearing above.
    if (effects->award_mode != kAward_none) {
        effects->credits = ReadLineFloat(file);
        effects->time = ReadLineFloat(file);
        effects->message = ReadLineInt(file);
        effects->big_message = ReadLineInt(file);
    }
    // The count is checked against the array's capacity before it is narrowed to a byte and used
    // to fill the array.
    effects->variable_count = (uint8_t)ReadCount(file, kSmash_variable_capacity, "race variable changes");
    for (int i = 0; i < effects->variable_count; i++) {
        int variable, amount;
        ReadLineTwoInts(file, &variable, &amount);
        effects->variables[i].variable = (int16_t)variable;
        effects->variables[i].amount = (int16_t)amount;
    }
}

void ReadExplosionSection(tFile_handle file, int* first_value, int* sound, tDebris_list* explosions) {
    *first_value = ReadLineInt(file);
    *sound = StoreSound(&gGeneral_storage, ReadLineInt(file));
    char name[kText_line_capacity];
    ReadLineString(file, name);
    size_t length = std::strlen(name);
    // Cuts the last four characters, the extension, off the name to get the folder's: "FIRE.TXT"
    // becomes "FIRE". A name of four characters or fewer becomes empty.
    name[length > 4 ? length - 4 : 0] = 0;
    char folder[kPath_capacity];
    JoinPath(folder, gApplication_path, "COMMON");
    JoinPath(folder, folder, name);
    // Must come before the explosions are read: their frames ask for pixelmaps by name, and one
    // that isn't registered is a fatal error.
    LoadDirPixelmaps(&gGeneral_storage, folder);
    ReadDebrisSpecs(file, explosions);
}

// Fills the built-in specs in index order, which is therefore the order of their blocks in the
// file. The special pickup has no block: it keeps its cleared effects and nothing is read for it,
// but it gets the same kind and mode as the others.
void ReadDefaultSmashSpec(tFile_handle file) {
    for (int i = 0; i < kBuilt_in_smash_spec_count; i++) {
        tSmashable_spec* spec = &gBuilt_in_smash_specs[i];
        std::memset(spec, 0, sizeof(*spec));
        if (i != kSmash_spec_special_pickup) {
            ReadSmashEffects(file, &spec->effects, &gGeneral_storage);
        }
        spec->kind = 3;
        spec->mode = 3;
    }
}
