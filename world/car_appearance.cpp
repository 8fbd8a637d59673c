// Changes of a car's look over all of its materials and models.
#include "world/car_appearance.h"

#include <cstring>

#include "cars/car.h"
#include "cars/cars.h"
#include "kit/actor.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/registry.h"
#include "kit/render.h"
#include "physics/collision.h"
#include "physics/physics_interface.h"
#include "platform/actor_utilities.h"
#include "platform/game_clock.h"
#include "platform/shared_records.h"
#include "platform/win32_main.h"
#include "replay/replay.h"
#include "world/funks.h"

namespace {

// Upper bounds of the fixed arrays below. Code that adds an entry compares its count with the
// bound first, so a surplus entry is dropped and the array is never overrun.
enum { kMax_car_materials = 200, kMax_car_models = 100, kMax_saved_maps = 400, kMax_piped_tints = 600 };
enum { kModel_tinted_a = 0x80, kModel_tinted_b = 0x02, kMaterial_vertex_colours = 2, kFlash_model = 0x20 };
enum { kTranslucent = 25, kOpaque = 100 };

// Entries 0 to gCloaked_count - 1 are in use, without duplicates and in no lasting order, since a
// removal moves the last entry. The cars are not owned, so a car must leave the list before it is
// destroyed.
tCar_spec* gCloaked_cars[kMax_cloaked_cars];
int gCloaked_count = 0;

// The colour map each changed material had first.
struct tSaved_map {
    // The search key; a material has at most one entry.
    br_material* material;
    br_pixelmap* map;
};
// One table for all cars. An entry lives from the first GiveMap on a material until RestoreMap on
// it.
tSaved_map gSaved_maps[kMax_saved_maps];
int gSaved_map_count = 0;

// The appearance set of one car, gathered once per walk.
struct tAppearance {
    // Slots from the counts onwards are uninitialised; loops must stop at material_count and
    // model_count.
    br_material* materials[kMax_car_materials];
    int material_count = 0;
    br_model* models[kMax_car_models];
    int model_count = 0;
};

// Adds a material once, however many faces share it, so a callback runs once per material. Null is
// ignored.
void AddMaterial(tAppearance* set, br_material* material) {
    if (material == nullptr) return;
    for (int i = 0; i < set->material_count; i++) {
        if (set->materials[i] == material) return;
    }
    if (set->material_count < kMax_car_materials) set->materials[set->material_count++] = material;
}

// A model that is already listed returns early, because its materials were collected with it the
// first time. Materials are read from the faces and from the prepared groups, so one that appears
// in just one of the two is still found.
void AddModel(tAppearance* set, br_model* model) {
    if (model == nullptr) return;
    for (int i = 0; i < set->model_count; i++) {
        if (set->models[i] == model) return;
    }
    if (set->model_count < kMax_car_models) set->models[set->model_count++] = model;
    for (int f = 0; f < model->nfaces; f++) {
        AddMaterial(set, model->faces[f].material);
    }
    if (model->prepared != nullptr) {
        for (br_uint32 g = 0; g < model->prepared->ngroups; g++) {
            AddMaterial(set, model->prepared->groups[g].material);
        }
    }
}

// Siblings are walked by the loop and children by recursion, so the stack depth follows the depth
// of the tree, not its width.
void AddTree(tAppearance* set, br_actor* actor) {
    for (; actor != nullptr; actor = actor->next) {
        if (actor->type == BR_ACTOR_MODEL && actor->model != nullptr) {
            AddModel(set, actor->model);
            AddMaterial(set, actor->material);
        }
        AddTree(set, actor->children);
    }
}

// Fills the set from the car's whole actor tree. A null car or one without a master actor leaves
// the set empty, which is why callers may pass null and simply loop over nothing.
void Gather(tCar_spec* car, tAppearance* set) {
    if (car == nullptr || car->car_master_actor == nullptr) return;
    br_actor* root = car->car_master_actor;
    AddMaterial(set, root->material);
    if (root->model != nullptr) AddModel(set, root->model);
    // Starts at the children: AddTree follows next, so handing it the root itself would also
    // collect the root's siblings, which are not part of the car.
    AddTree(set, root->children);
}

// Looks in the same two places as AddModel, so a material gathered from a model is also found in
// it here.
bool ModelUses(const br_model* model, const br_material* material) {
    for (int f = 0; f < model->nfaces; f++) {
        if (model->faces[f].material == material) return true;
    }
    if (model->prepared != nullptr) {
        for (br_uint32 g = 0; g < model->prepared->ngroups; g++) {
            if (model->prepared->groups[g].material == material) return true;
        }
    }
    return false;
}

// Keeps only the first map seen. When a camouflaged car moves from one ground texture to another,
// the second call finds the entry and leaves it, so the map from before the first change stays on
// record.
void SaveMap(br_material* material) {
    for (int i = 0; i < gSaved_map_count; i++) {
        if (gSaved_maps[i].material == material) return;
    }
    if (gSaved_map_count < kMax_saved_maps) gSaved_maps[gSaved_map_count++] = {material, material->colour_map};
}

// The argument of GiveMap, whose callback type has room for a material only. Set it just before
// the ForEachMaterialOfCar call that uses GiveMap.
br_pixelmap* gMap_to_give = nullptr;
int GiveMap(br_material* material) {
    if (material->colour_map == gMap_to_give) return 0;
    // Must come before the assignment, or the new map would be recorded as the one to restore.
    SaveMap(material);
    material->colour_map = gMap_to_give;
    BrMaterialUpdate(material, BR_MATU_ALL);
    return 1;
}

// Puts the recorded map back and drops the entry, so a later change records afresh. A material
// without an entry is left alone and reports 0.
int RestoreMap(br_material* material) {
    for (int i = 0; i < gSaved_map_count; i++) {
        if (gSaved_maps[i].material == material) {
            // Compared before the overwrite; an equal map needs no rebuild, though its entry is
            // still removed.
            bool changed = material->colour_map != gSaved_maps[i].map;
            material->colour_map = gSaved_maps[i].map;
            // The last entry fills the hole: with three entries, removing index 0 moves entry 2
            // there and leaves a count of 2.
            gSaved_maps[i] = gSaved_maps[--gSaved_map_count];
            if (changed) BrMaterialUpdate(material, BR_MATU_ALL);
            return changed ? 1 : 0;
        }
    }
    return 0;
}

int Translucent(br_material* material) {
    // Reporting 0 for a material already at this percentage spares its models a rebuild.
    if (GetMaterialBlendPercent(material) == kTranslucent) return 0;
    SetMaterialBlendPercent(material, kTranslucent);
    BrMaterialUpdate(material, BR_MATU_ALL);
    return 1;
}

int Opaque(br_material* material) {
    if (GetMaterialBlendPercent(material) == kOpaque) return 0;
    SetMaterialBlendPercent(material, kOpaque);
    BrMaterialUpdate(material, BR_MATU_ALL);
    return 1;
}

// Reports a change even if the flag was set already, so every model using the material is updated
// on each call.
int VertexColoured(br_material* material) {
    material->flags |= kMaterial_vertex_colours;
    BrMaterialUpdate(material, BR_MATU_ALL);
    return 1;
}

int NotVertexColoured(br_material* material) {
    material->flags &= ~(br_uint32)kMaterial_vertex_colours;
    BrMaterialUpdate(material, BR_MATU_ALL);
    return 1;
}

// Links funks to the car through their materials: a funk in use is switched when its material is
// in the car's gathered set.
void SetFunksFrozen(tCar_spec* car, int frozen) {
    tAppearance set;
    Gather(car, &set);
    for (int f = 0; f < gFunk_count; f++) {
        if (gFunks[f].owner == kFunk_free || gFunks[f].material == nullptr) continue;
        for (int m = 0; m < set.material_count; m++) {
            if (set.materials[m] == gFunks[f].material) {
                if (frozen) {
                    FreezeFunk(f);
                } else {
                    UnfreezeFunk(f);
                }
                // Materials in the set are unique, so the funk cannot match again.
                break;
            }
        }
    }
}

// "solidgrn"'s texture, or null.
br_pixelmap* SolidGreen() {
    br_material* material = BrMaterialFind("solidgrn");
    return material != nullptr ? material->colour_map : nullptr;
}

// Draw callback that SetCarSolidGreen installs in model->custom. On a tick it recolours the
// prepared vertices; in other frames they keep the last colour.
void Flash(br_actor* actor, br_model* model, br_material* material, br_render_context* context, br_uint8 style,
           int on_screen) {
    if (gFlash_tick == 1 && model->prepared != nullptr) {
        // Halving the clock makes one full cycle of 1024 steps last 2048 ms.
        uint32_t t = GameClockMs() / 2;
        // The phases shift the channels against each other: at t = 0 they give 0, 255 and 255, so
        // the colour is 0x00ffff.
        uint32_t colour =
            (uint32_t)FlashChannel(t, 0) << 16 | (uint32_t)FlashChannel(t, 256) << 8 | (uint32_t)FlashChannel(t, -512);
        br_prepared_model* prepared = model->prepared;
        for (br_uint32 v = 0; v < prepared->nvertices; v++) {
            // The top byte is kept, as ClearCarBodyTints reads it as the tint amount.
            prepared->vertices[v].colour = (prepared->vertices[v].colour & 0xff000000u) | colour;
        }
        if (model->flags & kModel_tinted_a) {
            BrModelUpdate(model, BR_MODU_VERTEX_COLOURS);
        }
    }
    // A custom callback takes the place of the normal draw, so without this call the model would
    // not appear.
    BrModelDrawDefault(actor, model, material, context, style, on_screen);
}

}  // namespace

int FlashChannel(uint32_t clock_ms, int phase) {
    // The 64-bit sum keeps a negative phase from wrapping as unsigned. The remainder can still be
    // negative: clock 0 with phase -512 gives -512, which the next line turns into 512.
    int s = (int)(((int64_t)clock_ms + phase) % 1024);
    if (s < 0) s += 1024;
    // Rises from 0 to 255, is capped at 255 through step 768, then falls: step 1000 gives 23.
    int value = s < 256 ? s : 1023 - s;
    return value > 255 ? 255 : value;
}

// Runs fn over all materials first and updates models afterwards, so a model with several changed
// materials is rebuilt once, with all of them in their final state.
void ForEachMaterialOfCar(tCar_spec* car, tCar_material_fn* fn, int all_models) {
    (void)all_models;
    tAppearance set;
    Gather(car, &set);
    bool changed[kMax_car_materials] = {};
    bool any = false;
    for (int m = 0; m < set.material_count; m++) {
        changed[m] = fn(set.materials[m]) != 0;
        any = any || changed[m];
    }
    if (!any) return;
    for (int i = 0; i < set.model_count; i++) {
        for (int m = 0; m < set.material_count; m++) {
            if (changed[m] && ModelUses(set.models[i], set.materials[m])) {
                BrModelUpdate(set.models[i], BR_MODU_ALL);
                break;
            }
        }
    }
}

void MakeCarTranslucent(tCar_spec* car) { ForEachMaterialOfCar(car, Translucent, 1); }
void MakeCarOpaque(tCar_spec* car) { ForEachMaterialOfCar(car, Opaque, 1); }
void FreezeCarFunks(tCar_spec* car) { SetFunksFrozen(car, 1); }
void UnfreezeCarFunks(tCar_spec* car) { SetFunksFrozen(car, 0); }

void CamouflageCar(tCar_spec* car) {
    if (gNet_mode == 0 || car == nullptr || car->body == nullptr) return;
    tCollision_face* faces = nullptr;
    // The ground is looked for among the faces cached for this car; with none, the present look
    // stays.
    int count = GetCarCachedFaces(car, &faces);
    if (faces == nullptr || count <= 0) return;
    const br_matrix34& m = car->body->actor->t.t.mat;
    // Row 3 of the actor's matrix is its translation, so the line starts at the body's position.
    br_vector3 centre = {{m.m[3][0], m.m[3][1], m.m[3][2]}};
    br_vector3 down = {{0.0f, -0.5f * 10.0f, 0.0f}};
    br_vector3 normal, point;
    float t = 100.0f;
    tCollision_face* face = NearestLineFaceHit(&centre, &down, &normal, &t, &point, faces, count);
    // The comparison with camouflage_texture makes standing on the same ground free: no material
    // or model is touched until the texture differs.
    if (face == nullptr || face->material == nullptr || face->material->colour_map == nullptr ||
        face->material->colour_map == car->camouflage_texture) {
        return;
    }
    car->camouflage_texture = face->material->colour_map;
    gMap_to_give = car->camouflage_texture;
    ForEachMaterialOfCar(car, GiveMap, 1);
}

void RestoreCarTextures(tCar_spec* car) {
    UnfreezeCarFunks(car);
    ForEachMaterialOfCar(car, RestoreMap, 1);
    // With the field cleared, the next CamouflageCar applies even the same ground again, and
    // UncloakCar no longer takes the car for a painted one.
    if (car != nullptr) car->camouflage_texture = nullptr;
}

void PaintCarSolidGreen(tCar_spec* car) {
    FreezeCarFunks(car);
    br_pixelmap* green = SolidGreen();
    if (green == nullptr || car == nullptr) return;
    car->camouflage_texture = green;
    gMap_to_give = green;
    ForEachMaterialOfCar(car, GiveMap, 1);
}

void SetCarSolidGreen(tCar_spec* car) {
    if (!gAfe_mode || car == nullptr) return;
    FreezeCarFunks(car);
    br_pixelmap* green = SolidGreen();
    if (green == nullptr) return;
    car->camouflage_texture = green;
    // The flash lives in the vertex colours, so the materials must use them.
    ForEachMaterialOfCar(car, VertexColoured, 0);
    tAppearance set;
    Gather(car, &set);
    for (int i = 0; i < set.model_count; i++) {
        set.models[i]->custom = Flash;
        set.models[i]->flags |= kFlash_model;
    }
}

void RestoreCarBodyMaterials(tCar_spec* car) {
    if (!gAfe_mode || car == nullptr) return;
    tAppearance set;
    Gather(car, &set);
    for (int i = 0; i < set.model_count; i++) {
        // Only models carrying this callback are reset; another custom callback and its flag
        // survive.
        if (set.models[i]->custom == Flash) {
            set.models[i]->custom = nullptr;
            set.models[i]->flags &= (br_uint16)~kFlash_model;
        }
    }
    ForEachMaterialOfCar(car, NotVertexColoured, 0);
}

void ClearCarBodyTints(tCar_spec* car) {
    if (gAction_replay_playing || car == nullptr || car->car_main_model_actor == nullptr) return;
    br_model* model = car->car_main_model_actor->model;
    if (model == nullptr || model->prepared == nullptr || !(model->flags & (kModel_tinted_a | kModel_tinted_b))) {
        return;
    }
    tPiped_vertex_shade entries[kMax_piped_tints];
    int count = 0;
    br_prepared_model* prepared = model->prepared;
    for (br_uint32 g = 0; g < prepared->ngroups; g++) {
        br_prep_group* group = &prepared->groups[g];
        for (br_uint32 v = 0; v < group->nvertices; v++) {
            uint32_t top = group->vertices[v].colour >> 24;
            if (top == 0) continue;
            if (count < kMax_piped_tints) {
                // Stored as the negated tint: a top byte of 0x40 becomes -64.
                entries[count++] = {(uint16_t)g, (int8_t)(-(int)top)};
            }
            group->vertices[v].colour = 0;
        }
        if (model->flags & kModel_tinted_a) {
            for (br_uint32 f = 0; f < group->nfaces; f++) {
                if (group->faces[f].colour >> 24) group->faces[f].colour = 0;
            }
        }
    }
    if (count > 0) AddPipedCarVertexShade(car, 0, count, entries);
}

// ---- the cloaked cars

int IsCarCloaked(const tCar_spec* car) {
    for (int i = 0; i < gCloaked_count; i++) {
        if (gCloaked_cars[i] == car) return 1;
    }
    return 0;
}

// Returns 0 and changes nothing for null, a listed car or a full list.
int CloakCar(tCar_spec* car) {
    if (car == nullptr || IsCarCloaked(car) || gCloaked_count >= kMax_cloaked_cars) return 0;
    gCloaked_cars[gCloaked_count++] = car;
    MakeCarTranslucent(car);
    FreezeCarFunks(car);
    return 1;
}

// Only drops the list entry; the car's look stays as it is. An unlisted car is ignored.
void ForgetCloakedCar(tCar_spec* car) {
    for (int i = 0; i < gCloaked_count; i++) {
        if (gCloaked_cars[i] == car) {
            gCloaked_cars[i] = gCloaked_cars[--gCloaked_count];
            return;
        }
    }
}

void UncloakCar(tCar_spec* car) {
    // a cloaked or painted car
    if (car == nullptr || (!IsCarCloaked(car) && car->camouflage_texture == nullptr)) return;
    ForgetCloakedCar(car);
    MakeCarOpaque(car);
    UnfreezeCarFunks(car);
    RestoreCarTextures(car);
}

void RefreshCloakedCars() {
    for (int i = 0; i < gCloaked_count; i++) CamouflageCar(gCloaked_cars[i]);
}

// The cars keep their current look; use UncloakCar to restore one.
void ClearCloakedCars() { gCloaked_count = 0; }

int CloakedCarCount() { return gCloaked_count; }
