// Actor-tree, model and material utilities.
#include "platform/actor_utilities.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "kit/kit.h"
#include "platform/pd_services.h"
#include "platform/shared_records.h"
#include "platform/storage.h"

// Walks, searches and clones BRender actor trees, prepares models for drawing, and sets the
// lighting, map and translucency state of materials. The tree functions recurse from an actor to
// its children and hand a callback's result or a match straight back up. The two matrix walks
// differ in the order of multiplication and share WalkTransformed below the root. Translucency is
// kept in a different material field depending on gBack_screen_type, so it has to be set and read
// under the same kind of screen. The screen type, map switches and material settings are globals
// that must be in place before the material functions run.
br_actor* gNon_track_actor = nullptr;

int gMap_filtering = 0;
int gMap_antialiasing = 0;
int gPerspective_mapping = 0;

namespace {

// Shared by all named clones and not reset here, so two clones of one material get different
// names.
int gMaterial_clone_count = 0;

// The fixed token lists of the three translucencies (16.16 opacity out of 256).
br_token_value gBlend_tokens[3][3] = {
    {{BRT_BLEND_B, 1}, {BRT_OPACITY_X, 0x400000}, {BRT_NONE, 0}},
    {{BRT_BLEND_B, 1}, {BRT_OPACITY_X, 0x800000}, {BRT_NONE, 0}},
    {{BRT_BLEND_B, 1}, {BRT_OPACITY_X, 0xC00000}, {BRT_NONE, 0}},
};
// Runs parallel to gBlend_tokens: index 0 is 25 percent opacity there, while the table name
// carries the remaining 75.
const char* const kBlend_table_names[3] = {"BLEND75.TAB", "BLEND50.TAB", "BLEND25.TAB"};

bool EightBitScreen() { return gBack_screen_type == BR_PMT_INDEX_8; }

br_matrix34 TransformOf(const br_actor* actor) {
    br_matrix34 m;
    BrTransformToMatrix34(&m, &actor->t);
    return m;
}

// The list is stepped with child->next after the callbacks have run, so fn must not free or unlink
// the actor it is given.
int WalkTransformed(br_actor* actor, const br_matrix34* m, bool reverse, tActor_matrix_walk_fn* fn, void* data) {
    // fn gets its own copy of the matrix. It may change it without moving the children, whose
    // matrices are built from m.
    br_matrix34 own = *m;
    if (int result = fn(actor, &own, data)) {
        return result;
    }
    for (br_actor* child = actor->children; child != nullptr; child = child->next) {
        br_matrix34 t = TransformOf(child), mc;
        if (reverse) {
            BrMatrix34Mul(&mc, &t, m);
        } else {
            BrMatrix34Mul(&mc, m, &t);
        }
        if (int result = WalkTransformed(child, &mc, reverse, fn, data)) {
            return result;
        }
    }
    return 0;
}

// Returns the first match in face order. A model without a face array gives null even if its
// prepared groups carry materials.
br_material* FindFaceMaterial(const char* name, const br_model* model) {
    if (model == nullptr || model->faces == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < model->nfaces; i++) {
        br_material* m = model->faces[i].material;
        if (m != nullptr && m->identifier != nullptr && std::strcmp(m->identifier, name) == 0) {
            return m;
        }
    }
    return nullptr;
}

// A copy of an actor's type data owned by the copy, so that freeing either
// actor leaves the other's intact.
void* CopyTypeData(br_actor* to, const br_actor* from) {
    size_t size = 0;
    switch (from->type) {
    case BR_ACTOR_LIGHT: size = sizeof(br_light); break;
    case BR_ACTOR_CAMERA: size = sizeof(br_camera); break;
    case BR_ACTOR_BOUNDS:
    case BR_ACTOR_BOUNDS_CORRECT: size = sizeof(br_bounds3); break;
    case BR_ACTOR_CLIP_PLANE: size = sizeof(br_vector4); break;
    default: return nullptr;
    }
    if (from->type_data == nullptr) {
        return nullptr;
    }
    void* copy = BrResAllocate(to, size, BR_MEMORY_ACTOR);
    if (copy != nullptr) {
        std::memcpy(copy, from->type_data, size);
        // The memcpy also brought over the source's identifier pointer. Lights and cameras get a
        // string of their own, allocated under the copied block so that it goes when the block
        // does.
        char** identifier = from->type == BR_ACTOR_LIGHT    ? &static_cast<br_light*>(copy)->identifier
                            : from->type == BR_ACTOR_CAMERA ? &static_cast<br_camera*>(copy)->identifier
                                                            : nullptr;
        if (identifier != nullptr && *identifier != nullptr) {
            *identifier = BrResStrDup(copy, *identifier);
        }
    }
    return copy;
}

}  // namespace

// A null result means carry on. A non-null one skips the remaining siblings at each level on its
// way up, so a search callback can simply return what it found.
void* WalkActorTree(br_actor* actor, tActor_walk_fn* fn, void* data) {
    if (actor == nullptr) {
        return nullptr;
    }
    if (void* result = fn(actor, data)) {
        return result;
    }
    for (br_actor* child = actor->children; child != nullptr; child = child->next) {
        if (void* result = WalkActorTree(child, fn, data)) {
            return result;
        }
    }
    return nullptr;
}

int WalkActorTreeWithModel(br_actor* actor, br_model* model, tActor_model_walk_fn* fn, void* data) {
    if (actor == nullptr) {
        return 0;
    }
    // An actor without a model inherits the nearest one above it. If a root and its grandchild
    // have models, the child between them is reported with the root's.
    br_model* own = actor->model != nullptr ? actor->model : model;
    if (int result = fn(actor, own, data)) {
        return result;
    }
    for (br_actor* child = actor->children; child != nullptr; child = child->next) {
        if (int result = WalkActorTreeWithModel(child, own, fn, data)) {
            return result;
        }
    }
    return 0;
}

int WalkActorTreeTransformed(br_actor* actor, const br_matrix34* matrix, tActor_matrix_walk_fn* fn, void* data) {
    if (actor == nullptr) {
        return 0;
    }
    br_matrix34 m = TransformOf(actor);
    if (matrix != nullptr) {
        // The copy keeps the output of the multiplication apart from its operands.
        br_matrix34 t = m;
        BrMatrix34Mul(&m, matrix, &t);
    }
    return WalkTransformed(actor, &m, false, fn, data);
}

int WalkActorTreeTransformedRev(br_actor* actor, const br_matrix34* matrix, tActor_matrix_walk_fn* fn, void* data) {
    if (actor == nullptr) {
        return 0;
    }
    br_matrix34 m;
    if (matrix != nullptr) {
        br_matrix34 t = TransformOf(actor);
        BrMatrix34Mul(&m, &t, matrix);
    } else {
        // Without a matrix the root's own transform is left out: a root at x = 1 with a child at x
        // = 10 reports 0 and 10, not 1 and 11.
        BrMatrix34Identity(&m);
    }
    return WalkTransformed(actor, &m, true, fn, data);
}

// Tests the actor itself, then each child's whole subtree in list order, so with duplicate names
// the first in that order wins. Actors without an identifier are passed over but their children
// are still searched.
br_actor* FindActorByName(br_actor* actor, const char* name) {
    if (actor == nullptr || name == nullptr) {
        return nullptr;
    }
    if (actor->identifier != nullptr && std::strcmp(actor->identifier, name) == 0) {
        return actor;
    }
    for (br_actor* child = actor->children; child != nullptr; child = child->next) {
        if (br_actor* found = FindActorByName(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Starts at the actor's own origin and carries the point up one parent frame at a time, stopping
// before gNon_track_actor. If that is null or not an ancestor, the climb runs to the topmost
// parent. A child at x = 10 under a root at x = 1 gives 10 when the root is gNon_track_actor and
// 11 when it is null.
void ActorPositionInWorld(br_vector3* out, br_actor* actor) {
    out->v[0] = out->v[1] = out->v[2] = 0.0f;
    for (br_actor* a = actor; a != nullptr && a != gNon_track_actor; a = a->parent) {
        br_matrix34 m = TransformOf(a);
        if (m.m[0][0] == 1.0f) {
            for (int i = 0; i < 3; i++) {
                out->v[i] += m.m[3][i];
            }
        } else {
            // The point is copied because out is both the source and the target of the transform.
            br_vector3 p = *out;
            BrMatrix34ApplyP(out, &p, &m);
        }
    }
}

br_actor* CloneActorTreeFromRecord(br_actor* actor) {
    if (actor == nullptr) {
        return nullptr;
    }
    br_actor* copy = BrActorAllocate(actor->type, nullptr);
    if (copy == nullptr) {
        return nullptr;
    }
    // With nothing to copy, the new actor keeps whatever type data BrActorAllocate gave it.
    if (void* type_data = CopyTypeData(copy, actor)) {
        copy->type_data = type_data;
    }
    // Model and material are shared with the source, not cloned, so they must outlive both trees.
    copy->model = actor->model;
    copy->material = actor->material;
    if (actor->identifier != nullptr) {
        copy->identifier = BrResStrDup(copy, actor->identifier);
    }
    copy->t = actor->t;
    // Added in reverse so that the children keep their order.
    std::vector<br_actor*> children;
    for (br_actor* child = actor->children; child != nullptr; child = child->next) {
        children.push_back(child);
    }
    // BrActorAdd puts a new child at the head of the list: children a, b are added as b, then a,
    // and end up as a, b again.
    for (size_t i = children.size(); i-- > 0;) {
        BrActorAdd(copy, CloneActorTreeFromRecord(children[i]));
    }
    return copy;
}

// Looks at face materials alone; a material set on the actor itself is not considered.
br_material* FindMaterialInActorTree(const char* name, br_actor* actor, int recurse) {
    if (actor == nullptr || name == nullptr) {
        return nullptr;
    }
    if (br_material* found = FindFaceMaterial(name, actor->model)) {
        return found;
    }
    if (recurse) {
        for (br_actor* child = actor->children; child != nullptr; child = child->next) {
            if (br_material* found = FindMaterialInActorTree(name, child, 1)) {
                return found;
            }
        }
    }
    return nullptr;
}

// The group materials are assigned after BrModelUpdate because the update rebuilds the prepared
// data they live in. Each group with faces takes the material of the model face that its first
// prepared face came from.
void UpdateModelGroupMaterials(br_model* model, int flags) {
    if (model == nullptr || model->nvertices == 0 || model->nfaces == 0) {
        return;
    }
    BrModelUpdate(model, (br_uint16)flags);
    br_prepared_model* prepared = model->prepared;
    if (prepared == nullptr) {
        return;
    }
    for (br_uint32 g = 0; g < prepared->ngroups; g++) {
        br_prep_group* group = &prepared->groups[g];
        // source is an index into model->faces, so it is checked against nfaces before use.
        if (group->nfaces > 0 && group->faces[0].source < model->nfaces) {
            group->material = model->faces[group->faces[0].source].material;
        }
    }
}

// An empty model turns the actor into a plain node, which draws nothing itself but keeps its
// children. On success the actor is left untouched, so setting its model is up to the caller.
int PrepareActorModel(br_actor* actor, br_model* model, int flags) {
    if (model == nullptr || model->nvertices == 0 || model->nfaces == 0) {
        actor->type = BR_ACTOR_NONE;
        actor->model = nullptr;
        return 0;
    }
    UpdateModelGroupMaterials(model, flags);
    return 1;
}

// Scales about the model's origin and changes the vertices in place, so calls add up: 0.5 applied
// twice leaves a quarter of the size.
void ScaleModel(br_model* model, float factor) {
    if (model == nullptr || model->nvertices == 0 || model->vertices == nullptr) {
        return;
    }
    for (int i = 0; i < model->nvertices; i++) {
        for (int k = 0; k < 3; k++) {
            model->vertices[i].p.v[k] *= factor;
        }
    }
    // Bounds and prepared data still describe the old positions until this update. A model
    // reaching x = 2, scaled by 0.5, then has bounds reaching 1.
    BrModelUpdate(model, BR_MODU_ALL);
}

void SetModelVertexColoursWhite(br_model** models, int count) {
    if (gBack_screen == nullptr || EightBitScreen()) {
        return;
    }
    for (int m = 0; m < count; m++) {
        br_model* model = models[m];
        if (model == nullptr || model->vertices == nullptr) {
            continue;
        }
        for (int i = 0; i < model->nvertices; i++) {
            model->vertices[i].red = model->vertices[i].green = model->vertices[i].blue = 255;
        }
    }
}

// What shows is the box, drawn from the model's bounds by the render style; the single triangle
// gives the model geometry to carry it. For a box from (-1, -1, -1) to (1, 2, 3) its corners are
// the minimum, the maximum and (-1, 2, -1). The actor joins parent, and FreeBoundsActor releases
// it together with its model.
br_actor* MakeBoundsActor(br_actor* parent, const br_bounds3* box) {
    br_model* model = BrModelAllocate("Bounds", 3, 1);
    br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    if (model == nullptr || actor == nullptr) {
        BrModelFree(model);
        BrActorFree(actor);
        return nullptr;
    }
    for (int i = 0; i < 3; i++) {
        model->faces[0].vertices[i] = (br_uint16)i;
    }
    model->vertices[0].p = box->min;
    model->vertices[1].p = box->max;
    model->vertices[2].p = box->min;
    model->vertices[2].p.v[1] = box->max.v[1];
    // Set before BrModelAdd, so that adding the model keeps the given box instead of computing one
    // from the vertices.
    model->flags |= BR_MODF_CUSTOM_BOUNDS;
    model->bounds = *box;
    BrModelAdd(model);
    actor->model = model;
    actor->render_style = BR_RSTYLE_BOUNDING_EDGES;
    BrActorAdd(parent, actor);
    return actor;
}

void FreeBoundsActor(br_actor* actor) {
    if (actor == nullptr) {
        return;
    }
    // Read first, because the actor can no longer be used after BrActorFree.
    br_model* model = actor->model;
    BrActorFree(actor);
    BrModelFree(model);
}

// The identifier pointer is shared, not duplicated, so dest must not use it after src is freed.
// index_blend, extra_prim and opacity keep dest's values.
void CopyMaterialProperties(br_material* dest, const br_material* src) {
    dest->flags = src->flags;
    dest->ka = src->ka;
    dest->kd = src->kd;
    dest->ks = src->ks;
    dest->power = src->power;
    dest->colour = src->colour;
    dest->index_base = src->index_base;
    dest->index_range = src->index_range;
    dest->index_shade = src->index_shade;
    dest->colour_map = src->colour_map;
    dest->map_transform = src->map_transform;
    dest->identifier = src->identifier;
}

br_material* CloneMaterial(br_material* material, int named) {
    if (material == nullptr) {
        return nullptr;
    }
    br_material* copy = BrMaterialAllocate(nullptr);
    if (copy == nullptr) {
        return nullptr;
    }
    CopyMaterialProperties(copy, material);
    copy->index_blend = material->index_blend;
    // Drops the pointer shared with the source, so the clone is either unnamed or gets a string of
    // its own below. For a source named base the names run base(0), base(1) and so on.
    copy->identifier = nullptr;
    if (named) {
        char name[256];
        std::snprintf(name, sizeof(name), "%s(%d)", material->identifier != nullptr ? material->identifier : "",
                      gMaterial_clone_count);
        gMaterial_clone_count++;
        copy->identifier = BrResStrDup(copy, name);
    }
    // Added after naming, so that BrMaterialFind can find a named clone.
    BrMaterialAdd(copy);
    return copy;
}

void SetMaterialsLighting(br_material** materials, int count, int kind) {
    for (int i = 0; i < count; i++) {
        br_material* m = materials[i];
        if (m == nullptr) {
            continue;
        }
        // The map switches matter to textured materials alone. They only add flags: a material
        // that already has one keeps it when the switch is off.
        if (m->colour_map != nullptr) {
            const tMaterial_setting* setting = nullptr;
            if (m->colour_map->identifier != nullptr) {
                // The cast relies on the list record being the first member of tMaterial_setting.
                setting = reinterpret_cast<const tMaterial_setting*>(
                    FindNamedRecord(m->colour_map->identifier, gMaterial_settings));
            }
            int setting_flags = setting != nullptr ? setting->flags : 0;
            if (gMap_filtering) {
                if (!(setting_flags & kMaterial_setting_no_filtering)) {
                    m->flags |= BR_MATF_MAP_INTERPOLATION;
                }
                if (setting_flags & kMaterial_setting_offset_map) {
                    // Row 2 of the map transform is its translation. It is assigned, not added to,
                    // so repeated calls do not push the map further.
                    m->map_transform.m[2][0] = 0.02f;
                    m->map_transform.m[2][1] = 0.02f;
                }
            }
            if (gMap_antialiasing) {
                m->flags |= BR_MATF_MAP_ANTIALIASING;
            }
            if (gPerspective_mapping) {
                m->flags |= BR_MATF_PERSPECTIVE;
            }
        }
        static const float kCoefficients[5][3] = {
            {1.0f, 0.0f, 0.0f}, {0.2f, 0.8f, 0.0f}, {0.6f, 0.2f, 0.8f}, {0.4f, 0.8f, 0.0f}, {1.0f, 0.0f, 0.0f}};
        // Kinds outside 1 to 4 fall back on row 0, which leaves the flags as they are. Kind 4 has
        // the same coefficients as row 0 but does switch on lighting and smooth shading.
        int row = kind >= 1 && kind <= 4 ? kind : 0;
        m->ka = kCoefficients[row][0];
        m->kd = kCoefficients[row][1];
        m->ks = kCoefficients[row][2];
        if (row != 0) {
            m->flags = (m->flags | BR_MATF_LIGHT | BR_MATF_SMOOTH) & ~(br_uint32)BR_MATF_PRELIT;
        }
    }
}

void SetMaterialBlendPercent(br_material* material, int percent) {
    if (material == nullptr) {
        return;
    }
    int which = percent == 25 ? 0 : percent == 50 ? 1 : percent == 75 ? 2 : -1;
    // At this point -1 stands for both opaque and unsupported. 30 returns here with the material
    // unchanged, while 0 and 100 go on to clear the blend.
    if (percent != 0 && percent != 100 && which < 0) {
        return;
    }
    if (EightBitScreen()) {
        if (which < 0) {
            material->index_blend = nullptr;
            return;
        }
        // Looking the table up by name first lets materials share one that is already registered.
        // If loading gives null, the material ends up opaque.
        br_pixelmap* table = BrTableFind(kBlend_table_names[which]);
        if (table == nullptr) {
            table = LoadAndStoreShadeTable(&gTrack_storage_space, kBlend_table_names[which]);
        }
        material->index_blend = table;
    } else {
        // Points at a list shared by all materials of that percentage: there is nothing to free,
        // and writing through the pointer would change them all.
        material->extra_prim = which < 0 ? nullptr : gBlend_tokens[which];
    }
}

int GetMaterialBlendPercent(br_material* material) {
    if (material == nullptr) {
        return 100;
    }
    if (EightBitScreen()) {
        for (int i = 0; i < 3; i++) {
            // The null test must come first: BrTableFind gives null for a table that is not
            // registered, which would otherwise match a material without a blend.
            if (material->index_blend != nullptr && material->index_blend == BrTableFind(kBlend_table_names[i])) {
                return 25 * (i + 1);
            }
        }
        return 100;
    }
    const br_token_value* tokens = material->extra_prim;
    if (tokens != nullptr && tokens[0].t == BRT_BLEND_B && tokens[0].v == 1 && tokens[1].t == BRT_OPACITY_X) {
        // The opacity is in 16.16 form out of 256: 0x800000 shifts down to 128, and 128 * 100 /
        // 256 is 50.
        return (int)((tokens[1].v >> 16) * 100 / 256);
    }
    return 100;
}

// Looks at both fields whatever the screen type, so a blend set for the other kind of screen still
// counts.
int MaterialIsTranslucent(br_material* material) {
    if (material == nullptr) {
        return 0;
    }
    if (material->index_blend != nullptr) {
        return 1;
    }
    for (const br_token_value* t = material->extra_prim; t != nullptr && t->t != BRT_NONE; t++) {
        // The presence of an opacity token is enough; its value is not looked at. The list must
        // end with BRT_NONE.
        if (t->t == BRT_OPACITY_X) {
            return 1;
        }
    }
    return 0;
}

void BlendTableName(int percent, char* dest) {
    // The name fits 16 bytes for any percentage the game uses; a wider one
    // is cut as snprintf would cut it.
    char name[32];
    std::snprintf(name, sizeof name, "BLEND%d.TAB", 100 - percent);
    std::size_t length = std::strlen(name);
    // 15 characters and the terminator fill the 16 bytes of dest. 25 percent gives BLEND75.TAB,
    // which needs 12.
    length = length < 15 ? length : 15;
    std::memcpy(dest, name, length);
    dest[length] = '\0';
}

// Goes through faces, not distinct materials: ten faces sharing one material call fn ten times
// with it. fn must therefore give the same outcome when repeated on a material.
void ApplyToActorMaterials(br_actor* actor, void (*fn)(br_material* material)) {
    if (actor == nullptr) {
        return;
    }
    if (actor->material != nullptr) {
        fn(actor->material);
    }
    if (actor->type == BR_ACTOR_MODEL && actor->model != nullptr) {
        br_model* model = actor->model;
        // The prepared groups are used when the model has no face array, so materials are still
        // reached there.
        if (model->faces != nullptr) {
            for (int i = 0; i < model->nfaces; i++) {
                if (model->faces[i].material != nullptr) {
                    fn(model->faces[i].material);
                }
            }
        } else if (model->prepared != nullptr) {
            for (br_uint32 g = 0; g < model->prepared->ngroups; g++) {
                if (model->prepared->groups[g].material != nullptr) {
                    fn(model->prepared->groups[g].material);
                }
            }
        }
    }
    for (br_actor* child = actor->children; child != nullptr; child = child->next) {
        ApplyToActorMaterials(child, fn);
    }
}
