// Render detail: texture parking on car materials, the track's road and
// wall material variants and the material walkers.
#include "game/render_detail.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "cars/car_dynamics.h"
#include "game/game_main.h"
#include "kit/actor.h"
#include "kit/registry.h"
#include "platform/memory.h"
#include "platform/mouse_pointer.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "race/race_options.h"
#include "world/track.h"
#include "world/track_columns.h"
#include "world/world.h"

namespace {

// The endings that mark a material as a copy. FreeVariants looks up just these, so a new kind of
// variant must be added here, and in OriginalMaterial, or its copies stay registered.
const char* const kVariant_suffixes[3] = {".road", ".pwall", ".lwall"};

// Compares pointers, not contents. Textures a material borrows from outside the space are not
// found here, and ApplyCarTexturingLevel therefore leaves them on.
bool IsSpacePixelmap(const tStorage_space* space, const br_pixelmap* map) {
    for (int i = 0; i < space->pixelmaps_count; i++) {
        if (space->pixelmaps[i] == map) {
            return true;
        }
    }
    return false;
}

// Slot i of saved_colour_maps belongs to material i, and a non-null slot means "parked". Call it
// only while the material has a texture: parking twice would store null over the saved pointer and
// lose it.
void ParkTexture(tStorage_space* space, int i) {
    br_material* m = space->materials[i];
    space->saved_colour_maps[i] = m->colour_map;
    m->colour_map = nullptr;
    m->flags &= ~static_cast<br_uint32>(kCar_material_textured_flag);
    BrMaterialUpdate(m, BR_MATU_ALL);
}

// Needs a filled slot, since an empty one would wipe the material's current texture. The slot is
// emptied afterwards so that the texture no longer counts as parked.
void PutTextureBack(tStorage_space* space, int i) {
    br_material* m = space->materials[i];
    m->colour_map = space->saved_colour_maps[i];
    m->flags |= kCar_material_textured_flag;
    space->saved_colour_maps[i] = nullptr;
    BrMaterialUpdate(m, BR_MATU_ALL);
}

// The material named base name + suffix: found, or copied from base and
// registered; the copy's texture cleared when asked.
br_material* VariantMaterial(br_material* base, const char* suffix, bool clear_texture, bool clear_perspective) {
    const char* name = base->identifier != nullptr ? base->identifier : "";
    // The extra 1 is for the terminator: "BASE" and ".road" need 4 + 5 + 1 = 10 bytes.
    size_t length = std::strlen(name) + std::strlen(suffix) + 1;
    char* variant_name = static_cast<char*>(MemAllocate(static_cast<uint32_t>(length), kMem_new_mat_id));
    std::snprintf(variant_name, length, "%s%s", name, suffix);
    br_material* found = BrMaterialFind(variant_name);
    // A registered copy is returned as it stands; the two clear options act only on a new one. As
    // ".pwall" is used both with and without a texture, old copies must be freed before the wall
    // level changes from one use to the other.
    if (found != nullptr) {
        MemFree(variant_name);
        return found;
    }
    br_material* copy = BrMaterialAllocate(variant_name);
    MemFree(variant_name);
    // The struct assignment below would replace the copy's own name with the base's pointer, so
    // the name is kept aside and put back. The pointers cleared after it refer to data attached to
    // the base, which the copy must not share.
    char* identifier = copy->identifier;
    *copy = *base;
    copy->identifier = identifier;
    copy->render_data = nullptr;
    copy->custom = nullptr;
    copy->custom_data = nullptr;
    copy->extra_prim = nullptr;
    if (clear_texture) {
        copy->colour_map = nullptr;
    }
    if (clear_perspective) {
        copy->flags &= ~static_cast<br_uint32>(kMaterial_perspective_flag);
    }
    BrMaterialUpdate(copy, BR_MATU_ALL);
    // Registering the copy is what lets the next face with the same base find it by name instead
    // of making another.
    BrMaterialAdd(copy);
    return copy;
}

br_material* FaceMaterial(br_model* model, int face) { return model->faces[face].material; }

// The length test must come first, or a name shorter than the suffix would be read from before its
// start.
bool EndsWith(const char* name, const char* suffix) {
    size_t n = std::strlen(name), s = std::strlen(suffix);
    return n >= s && std::strcmp(name + n - s, suffix) == 0;
}

// The original material of a variant's face, or null to leave it.
br_material* OriginalMaterial(br_model* model, int face) {
    br_material* m = FaceMaterial(model, face);
    if (m == nullptr || m->identifier == nullptr) {
        return nullptr;
    }
    // Only the variants that the current levels call for are undone, so the levels must still hold
    // the values under which the faces were changed. Wall level 1 undoes ".pwall", wall level 0
    // both wall endings, road level 0 ".road".
    bool undo = false;
    if (gWall_texturing_level == 1 && EndsWith(m->identifier, ".pwall")) {
        undo = true;
    } else if (gWall_texturing_level == 0 && (EndsWith(m->identifier, ".pwall") || EndsWith(m->identifier, ".lwall"))) {
        undo = true;
    } else if (gRoad_texturing_level == 0 && EndsWith(m->identifier, ".road")) {
        undo = true;
    }
    if (!undo) {
        return nullptr;
    }
    // Cutting at the last dot takes off just the variant ending: "BASE.pwall" becomes "BASE", and
    // dots earlier in the name stay.
    char base[256];
    std::snprintf(base, sizeof(base), "%s", m->identifier);
    *std::strrchr(base, '.') = 0;
    return BrMaterialFind(base);
}

// Frees the registered copies of a face's material.
br_material* FreeVariants(br_model* model, int face) {
    // Copies are looked up by the name of the face's material, so the face must already have its
    // original back. Faces that share a material find nothing after the first one. The null result
    // leaves the face unchanged.
    br_material* m = FaceMaterial(model, face);
    if (m == nullptr || m->identifier == nullptr) {
        return nullptr;
    }
    for (const char* suffix : kVariant_suffixes) {
        char name[256];
        std::snprintf(name, sizeof(name), "%s%s", m->identifier, suffix);
        if (br_material* copy = BrMaterialFind(name)) {
            // Taken out of the registry before it is freed, so that no later lookup can return a
            // dead pointer.
            BrMaterialRemove(copy);
            BrMaterialFree(copy);
        }
    }
    return nullptr;
}

typedef br_material* tFace_fn(br_model* model, int face);

// Goes depth first through the tree. An actor whose name begins with '&' is skipped with its whole
// subtree, so accessories keep their materials.
void WalkTrackModels(br_actor* actor, tFace_fn* fn) {
    if (actor->identifier != nullptr && actor->identifier[0] == '&') {
        return;
    }
    if (actor->type == BR_ACTOR_MODEL && actor->model != nullptr) {
        ApplyToModelFaceMaterials(actor->model, fn);
    }
    for (br_actor* child = actor->children; child != nullptr; child = child->next) {
        WalkTrackModels(child, fn);
    }
}

// Callback for BrActorWalk; the style arrives as a pointer to int. Returning 0 lets the walk go on
// to the next actor.
br_uint32 SetAccessoryStyle(br_actor* actor, void* style) {
    if (actor->identifier != nullptr && actor->identifier[0] == '&') {
        actor->render_style = static_cast<br_uint8>(*static_cast<int*>(style));
    }
    return 0;
}

}  // namespace

int GetCarTexturingLevel() { return gCar_texturing_level; }

// Moves a space's textures from one level to another. Both levels matter, because entering level 1
// from 0 puts see-through textures back, while entering it from 2 parks the solid ones. A space
// without saved_colour_maps has nowhere to park and is left alone.
void ApplyCarTexturingLevel(tStorage_space* space, int new_level, int old_level) {
    if (space == nullptr || space->saved_colour_maps == nullptr) {
        return;
    }
    for (int i = 0; i < space->materials_count; i++) {
        br_material* m = space->materials[i];
        if (m == nullptr) {
            continue;
        }
        br_pixelmap* parked = space->saved_colour_maps[i];
        // A material already parked has a null colour_map, so it isn't the space's own here and
        // can't be parked a second time.
        bool own = m->colour_map != nullptr && IsSpacePixelmap(space, m->colour_map);
        if (new_level == 0) {
            if (own) {
                ParkTexture(space, i);
            }
        } else if (new_level == 2) {
            if (parked != nullptr) {
                PutTextureBack(space, i);
            }
        } else if (old_level == 0) {
            if (parked != nullptr && TextureIsSeeThrough(parked)) {
                PutTextureBack(space, i);
            }
        } else if (old_level == 2 && own && !TextureIsSeeThrough(m->colour_map)) {
            ParkTexture(space, i);
        }
    }
}

// The global changes last, since the old level is needed to know which textures are parked. Spaces
// without pixelmaps are passed over.
void SetCarTexturingLevel(int level) {
    int old_level = gCar_texturing_level;
    if (level != old_level) {
        for (tStorage_space* space : {&gOur_car_storage_space, &gTheir_cars_storage_space, &gCar_storage_space}) {
            if (space->pixelmaps_count > 0) {
                ApplyCarTexturingLevel(space, level, old_level);
            }
        }
    }
    gCar_texturing_level = level;
}

int GetRoadTexturingLevel() { return gRoad_texturing_level; }
// Stores the level only; faces already changed keep their materials until they are restored or
// walked again.
void SetRoadTexturingLevel(int level) { gRoad_texturing_level = level; }
int GetWallTexturingLevel() { return gWall_texturing_level; }
void SetWallTexturingLevel(int level) { gWall_texturing_level = level; }

// With no track loaded only the setting is stored.
void SetAccessoryRendering(int on) {
    int style = on ? BR_RSTYLE_FACES : BR_RSTYLE_NONE;
    if (gTrack_actor != nullptr) {
        BrActorWalk(gTrack_actor, SetAccessoryStyle, &style);
    }
    gAccessory_rendering = on;
}

int TextureIsSeeThrough(const br_pixelmap* map) {
    if (map == nullptr) {
        return 0;
    }
    if (map->flags & 0x01) {
        return 1;
    }
    if (map->pixels == nullptr) {
        return 0;
    }
    br_uint32 size = BrPixelmapPixelSize(map->type);
    for (int y = 0; y < map->height; y++) {
        const unsigned char* row = static_cast<const unsigned char*>(BrPixelmapPixelAddress(map, 0, y));
        for (int x = 0; x < map->width; x++) {
            // A texel is transparent only if its bytes are all zero: the 16-bit value 0x1200 has
            // one zero byte but doesn't count.
            bool zero = true;
            for (br_uint32 b = 0; b < size; b++) {
                zero = zero && row[x * size + b] == 0;
            }
            if (zero) {
                return 1;
            }
        }
    }
    return 0;
}

// Uses the cross product of two edges, whose direction depends on the vertex order. Its length
// need not be normalised, since both sides of the final comparison scale alike; 0.7 is about the
// tangent of 35 degrees. Upright, downward and degenerate faces have ny <= 0 and drop out early.
int FaceIsRoadLike(const br_model* model, int face) {
    const br_face* f = &model->faces[face];
    const br_vector3& a = model->vertices[f->vertices[0]].p;
    const br_vector3& b = model->vertices[f->vertices[1]].p;
    const br_vector3& c = model->vertices[f->vertices[2]].p;
    float e1[3], e2[3];
    for (int i = 0; i < 3; i++) {
        e1[i] = b.v[i] - a.v[i];
        e2[i] = c.v[i] - a.v[i];
    }
    float nx = e1[1] * e2[2] - e1[2] * e2[1];
    float ny = e1[2] * e2[0] - e1[0] * e2[2];
    float nz = e1[0] * e2[1] - e1[1] * e2[0];
    if (ny <= 0.0f) {
        return 0;
    }
    return std::sqrt(nx * nx + nz * nz) < 0.7f * ny;
}

// The copy has no texture, so a second pass over the same face stops at the colour_map test and no
// copy of a copy is made.
br_material* GetRoadVariantMaterial(br_model* model, int face) {
    br_material* base = FaceMaterial(model, face);
    if (base == nullptr || base->colour_map == nullptr || !FaceIsRoadLike(model, face)) {
        return nullptr;
    }
    return VariantMaterial(base, ".road", true, false);
}

// Keeps the texture and drops the perspective flag. That flag is also the condition for a copy, so
// a face already changed is left alone the next time.
br_material* GetPwallVariantMaterial(br_model* model, int face) {
    br_material* base = FaceMaterial(model, face);
    if (base == nullptr || base->colour_map == nullptr || FaceIsRoadLike(model, face) ||
        !(base->flags & kMaterial_perspective_flag)) {
        return nullptr;
    }
    return VariantMaterial(base, ".pwall", false, true);
}

// The ending records whether the base had the perspective flag; either way the copy loses its
// texture and keeps its flags.
br_material* GetWallVariantMaterial(br_model* model, int face) {
    br_material* base = FaceMaterial(model, face);
    if (base == nullptr || base->colour_map == nullptr || FaceIsRoadLike(model, face)) {
        return nullptr;
    }
    const char* suffix = (base->flags & kMaterial_perspective_flag) ? ".pwall" : ".lwall";
    return VariantMaterial(base, suffix, true, false);
}

// The originals must be back on the faces before the copies are freed, or faces would point at
// freed materials. At full wall and road levels no copies are called for, and the second walk is
// skipped.
void RestoreTrackMaterials(br_actor* track) {
    if (track == nullptr) {
        return;
    }
    WalkTrackModels(track, OriginalMaterial);
    if (!(gWall_texturing_level == 2 && gRoad_texturing_level == 1)) {
        WalkTrackModels(track, FreeVariants);
    }
}

void ApplyToModelFaceMaterials(br_model* model, br_material* (*fn)(br_model* model, int face)) {
    if (model == nullptr || model->faces == nullptr) {
        return;
    }
    bool changed = false;
    for (int i = 0; i < model->nfaces; i++) {
        if (br_material* replacement = fn(model, i)) {
            model->faces[i].material = replacement;
            changed = true;
        }
    }
    // One update after the loop covers all replaced faces, and an unchanged model isn't rebuilt.
    if (changed) {
        BrModelUpdate(model, BR_MODU_ALL);
    }
}
