// The skeleton module's tables of definitions: start, look-up by name,
// freeing and disposal.
#include <cmath>
#include <cstring>

#include "ai/ped_files.h"
#include "ai/skeleton_internal.h"
#include "kit/kit_memory.h"
#include "kit/registry.h"
#include "physics/physics_interface.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/errors.h"
#include "platform/memory.h"

// Keeps the loaded remaps, moves, forms and personalities in fixed tables of pointers, where a
// null slot is free. A look-up compares names and falls back on the loader when nothing matches;
// the Enter functions fill a free slot, and the Free functions empty it again before releasing the
// memory. InitBoner wipes the tables without freeing what they point to, so DisposeBoner has to
// run before a second start. Personalities lean on their forms even while being freed, so forms
// must go after them.
tBoner_callbacks gBoner_callbacks = {};
tBoner_remap* gBoner_remaps[kBoner_remap_slots] = {};
tBoner_move* gBoner_moves[kBoner_move_slots] = {};
tBoner_form* gBoner_forms[kBoner_form_slots] = {};
tBoner_personality* gBoner_personalities[kBoner_personality_slots] = {};
// Held by value, unlike the tables above, so clearing the array is enough to drop the transitions.
tBoner_transition gBoner_transitions[kBoner_transition_slots] = {};
// These materials belong to the table: DisposeBoner unregisters and frees those still in it.
br_material* gBoner_clones[kBoner_clone_slots] = {};
int gBoner_clone_count = 0;
int gBoner_root_motion_off = 0;
int gBoner_keep_placement = 0;
br_scalar gBoner_sin[256];
br_scalar gBoner_cos[256];

namespace skeleton {

void* Allocate(size_t size, uint8_t memory_class) {
    // A size of 0 is raised to 1, so a null result means that memory ran out and not that nothing
    // was asked for. The block comes back zeroed.
    void* block = BrMemCalloc(1, size != 0 ? size : 1, memory_class);
    if (block == nullptr) {
        FatalError(135);
    }
    return block;
}

void CopyName(char* dest, const char* name) {
    std::strncpy(dest, name, kBoner_name_size);
    // strncpy writes no terminator when the name has kBoner_name_size characters or more, so it is
    // set here. dest therefore needs room for kBoner_name_size + 1 characters; longer names are
    // cut.
    dest[kBoner_name_size] = '\0';
}

namespace {

template <typename T, size_t N>
void Enter(T* (&table)[N], T* item, int full_error) {
    // The first null slot is taken, so gaps left by Clear are used again. Neither the pointer nor
    // its name is checked against the entries already there.
    for (T*& slot : table) {
        if (slot == nullptr) {
            slot = item;
            return;
        }
    }
    FatalErrorWithArguments(full_error, {});
}

template <typename T, size_t N>
T* Find(T* (&table)[N], const char* name) {
    for (T* item : table) {
        // Slots emptied by Clear can lie between used ones, so the search skips nulls rather than
        // stopping at the first. The comparison is case-sensitive.
        if (item != nullptr && std::strcmp(item->name, name) == 0) {
            return item;
        }
    }
    return nullptr;
}

template <typename T, size_t N>
void Clear(T* (&table)[N], const T* item) {
    // Runs through the whole table, so an item entered twice leaves no stale pointer behind. An
    // item that was never entered changes nothing, and the item itself is not freed here.
    for (T*& slot : table) {
        if (slot == item) {
            slot = nullptr;
        }
    }
}

}  // namespace

void EnterRemap(tBoner_remap* remap) { Enter(gBoner_remaps, remap, 142); }
void EnterMove(tBoner_move* move) { Enter(gBoner_moves, move, 141); }
void EnterForm(tBoner_form* form) { Enter(gBoner_forms, form, 139); }
void EnterPersonality(tBoner_personality* personality) { Enter(gBoner_personalities, personality, 140); }

void FreeBody(tCollision_object* body) {
    if (body == nullptr) {
        return;
    }
    // A body still on a physics list has to leave it before its memory goes, or the list would
    // keep a pointer to a freed block.
    if (body->list_state != 0) {
        PRAXRemoveActiveObject(body);
    }
    PRAXFreeShapeList(body->shapes);
    BrMemFree(body);
}

}  // namespace skeleton

using namespace skeleton;

void InitBoner(const tBoner_callbacks* callbacks) {
    // Without callbacks the struct is zeroed, which the null tests in FreeBonerForm and
    // FreeBonerPersonality rely on.
    gBoner_callbacks = callbacks != nullptr ? *callbacks : tBoner_callbacks{};
    std::memset(gBoner_remaps, 0, sizeof(gBoner_remaps));
    std::memset(gBoner_moves, 0, sizeof(gBoner_moves));
    std::memset(gBoner_forms, 0, sizeof(gBoner_forms));
    std::memset(gBoner_personalities, 0, sizeof(gBoner_personalities));
    std::memset(gBoner_transitions, 0, sizeof(gBoner_transitions));
    std::memset(gBoner_clones, 0, sizeof(gBoner_clones));
    for (int i = 0; i < 256; i++) {
        // One full turn is split into 256 steps: entry 64 is a quarter turn (sine 1, cosine about
        // 0) and entry 128 a half turn (sine about 0, cosine -1).
        double a = i * 6.283185307179586 / 256.0;
        gBoner_sin[i] = (br_scalar)std::sin(a);
        gBoner_cos[i] = (br_scalar)std::cos(a);
    }
    gBoner_clone_count = 0;
    gBoner_root_motion_off = 0;
    gBoner_keep_placement = 0;
}

void DisposeBoner() {
    DisposeAllBonerRemaps();
    DisposeAllBonerPersonalities();
    DisposeAllBonerMoves();
    DisposeAllBonerForms();
    std::memset(gBoner_transitions, 0, sizeof(gBoner_transitions));
    // Taken by reference so that the slot itself is nulled. The material leaves the registry
    // before it is freed, so that no look-up can reach a dead one.
    for (br_material*& clone : gBoner_clones) {
        if (clone != nullptr) {
            BrMaterialRemove(clone);
            BrMaterialFree(clone);
            clone = nullptr;
        }
    }
    gBoner_clone_count = 0;
    gBoner_root_motion_off = 0;
}

tBoner_remap* GetBonerRemap(const char* name) {
    // "NONE" asks for no remap, so callers must accept null as a valid answer. It is tested first
    // to keep the loader from being called for that name.
    if (std::strcmp(name, "NONE") == 0) {
        return nullptr;
    }
    tBoner_remap* remap = Find(gBoner_remaps, name);
    return remap != nullptr ? remap : LoadBonerRemap(name);
}

tBoner_move* GetBonerMove(const char* file_name, tBoner_form* form, const char* loop_letters, const br_vector3* facing,
                          int move_flags) {
    // The file name alone decides a match. The form, loop letters, facing and flags count only
    // when the move is loaded; a move already in the table is returned as it stands.
    tBoner_move* move = Find(gBoner_moves, file_name);
    return move != nullptr ? move : LoadBonerMove(file_name, form, loop_letters, facing, move_flags);
}

tBoner_form* GetBonerForm(const char* name) {
    tBoner_form* form = Find(gBoner_forms, name);
    return form != nullptr ? form : LoadBonerForm(name);
}

tBoner_personality* GetBonerPersonality(const char* name) {
    tBoner_personality* personality = Find(gBoner_personalities, name);
    return personality != nullptr ? personality : LoadBonerPersonality(name);
}

void FreeBonerRemap(tBoner_remap* remap) {
    if (remap == nullptr) {
        return;
    }
    Clear(gBoner_remaps, remap);
    BrMemFree(remap->entries);
    BrMemFree(remap);
}

void FreeBonerMove(tBoner_move* move) {
    if (move == nullptr) {
        return;
    }
    Clear(gBoner_moves, move);
    if (move->frames != nullptr) {
        // The angles of each frame are a block of their own, reached through the frames array, so
        // they are freed before it.
        for (int f = 0; f < move->frame_count; f++) {
            BrMemFree(move->frames[f].angles);
        }
        BrMemFree(move->frames);
    }
    BrMemFree(move);
}

void FreeBonerForm(tBoner_form* form) {
    if (form == nullptr) {
        return;
    }
    // The callback comes before anything is released, so it can still read the form's name, bones
    // and sets.
    if (gBoner_callbacks.form_freed != nullptr) {
        gBoner_callbacks.form_freed(form);
    }
    Clear(gBoner_forms, form);
    // The null test in the loop condition lets a form without this array, such as one filled only
    // in part, pass through. bone_count is the length of each set's bodies and, further down, of
    // each set's actors.
    for (int s = 0; form->boned_sets != nullptr && s < form->boned_set_count; s++) {
        for (int b = 0; form->boned_sets[s].bodies != nullptr && b < form->bone_count; b++) {
            FreeBody(form->boned_sets[s].bodies[b]);
        }
        BrMemFree(form->boned_sets[s].bodies);
    }
    BrMemFree(form->boned_sets);
    for (int s = 0; form->simple_bodies != nullptr && s < form->simple_body_count; s++) {
        FreeBody(form->simple_bodies[s].body);
    }
    BrMemFree(form->simple_bodies);
    for (int s = 0; form->actor_sets != nullptr && s < form->actor_set_count; s++) {
        for (int b = 0; form->actor_sets[s].actors != nullptr && b < form->bone_count; b++) {
            if (form->actor_sets[s].actors[b] != nullptr) {
                BrActorFree(form->actor_sets[s].actors[b]);
            }
        }
        BrMemFree(form->actor_sets[s].actors);
    }
    BrMemFree(form->actor_sets);
    for (int b = 0; form->bones != nullptr && b < form->bone_count; b++) {
        if (form->bones[b].joint != nullptr) {
            PRAXFreeJoint(form->bones[b].joint);
        }
    }
    BrMemFree(form->bones);
    // Only the form's own array goes here. The moves themselves are freed through gBoner_moves.
    BrMemFree(form->moves);
    for (int p = 0; form->stored_poses != nullptr && p < form->stored_pose_count; p++) {
        BrMemFree(form->stored_poses[p]);
    }
    BrMemFree(form->stored_poses);
    BrMemFree(form);
}

void FreeBonerPersonality(tBoner_personality* personality) {
    if (personality == nullptr) {
        return;
    }
    if (gBoner_callbacks.personality_freed != nullptr) {
        gBoner_callbacks.personality_freed(personality);
    }
    Clear(gBoner_personalities, personality);
    // The length of parts is stored in the form, so the form must still be alive here; this is why
    // DisposeBoner frees personalities first. With no form the count is 0 and the loop over the
    // parts is skipped.
    int bones = personality->form != nullptr ? personality->form->bone_count : 0;
    for (int b = 0; personality->parts != nullptr && b < bones; b++) {
        tBoner_part* part = &personality->parts[b];
        for (int s = 0; s < 4; s++) {
            // The eight models form four pairs, a first model at 2 * s and its alternate at 2 * s
            // + 1; s = 3 gives entries 6 and 7. An alternate equal to its first model is no
            // separate model and is left alone, as the first models are, since they are not freed
            // here.
            br_model* alternate = part->models[2 * s + 1];
            if (alternate != nullptr && alternate != part->models[2 * s]) {
                BrModelRemove(alternate);
                BrModelFree(alternate);
            }
        }
        if (part->joint != nullptr) {
            PRAXFreeJoint(part->joint);
        }
    }
    BrMemFree(personality->parts);
    BrMemFree(personality->move_settings);
    BrMemFree(personality);
}

void DisposeAllBonerRemaps() {
    // The pointer is copied out of the slot before the call, so it does no harm that
    // FreeBonerRemap nulls the slot during the loop. Empty slots pass null, which it ignores. The
    // three functions below work the same way.
    for (tBoner_remap* remap : gBoner_remaps) {
        FreeBonerRemap(remap);
    }
}

void DisposeAllBonerMoves() {
    for (tBoner_move* move : gBoner_moves) {
        FreeBonerMove(move);
    }
}

void DisposeAllBonerForms() {
    for (tBoner_form* form : gBoner_forms) {
        FreeBonerForm(form);
    }
}

void DisposeAllBonerPersonalities() {
    for (tBoner_personality* personality : gBoner_personalities) {
        FreeBonerPersonality(personality);
    }
}

void ScaleModelUniformly(br_model* model, float factor) { ScaleModel(model, factor); }
