// Track resources: models, materials and lighting.
#include "world/track_resources.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "kit/actor.h"
#include "kit/datafile.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/registry.h"
#include "platform/actor_utilities.h"
#include "platform/errors.h"
#include "platform/packed_file.h"
#include "platform/pd_services.h"
#include "platform/storage.h"
#include "platform/utility.h"

namespace {

// The parts of a material that BrMaterialUpdate is told have changed after a lighting change;
// textures are not among them.
enum { kLighting_update = BR_MATU_RENDERING | BR_MATU_LIGHTING };
enum { kModel_keeps_geometry = BR_MODF_UPDATEABLE, kModel_flag_2 = 0x02, kModel_flag_200 = 0x0200 };

// Running count for one LoadTrackDirModels call. LoadModelFile is handed nothing but a path, so
// its count and its target space travel through globals.
int gModels_added = 0;

bool SixteenBitScreen() { return gScreen_depth == 16; }

// Looks at the part after the last slash or backslash, so a folder called "OLD.DAT" does not make
// its files match. The extension is found in either case and anywhere in the name.
bool IsModelFile(const char* path) {
    char upper[kPath_capacity];
    const char* name = path;
    for (const char* p = path; *p; p++) {
        if (*p == '\\' || *p == '/') {
            name = p + 1;
        }
    }
    CopyUpperCase(upper, name);
    return std::strstr(upper, ".DAT") != nullptr;
}

void LoadModelFile(const char* path) {
    if (!IsModelFile(path)) {
        return;
    }
    std::vector<br_model*> models(kMax_track_dir_models);
    int n = (int)BrModelLoadMany(path, models.data(), kMax_track_dir_models);
    // A ".DAT" file that yields no model ends the load, with the path in the error.
    if (n == 0) {
        FatalError(82, path);
    }
    SetModelVertexColoursWhite(models.data(), n);
    for (int i = 0; i < n; i++) {
        switch (StoreModel(gStorage_target, models[i])) {
        // There is no break here: if FatalError returned, control would run on into the duplicate
        // case and free the model.
        case kStorage_full: FatalError(70);
        // The space already has a model it takes for the same one, so this copy is freed, neither
        // registered nor counted.
        case kStorage_duplicate: BrModelFree(models[i]); break;
        default:
            // The bit set here lets FinishTrackModels find the model later. The casts to int make
            // the complement cover the whole promoted value before it is cut back to 16 bits.
            models[i]->flags = (br_uint16)((models[i]->flags | kModel_keeps_geometry) &
                                           ~(int{BR_MODF_DONT_WELD} | int{kModel_flag_200}));
            BrModelAdd(models[i]);
            gModels_added++;
            break;
        }
    }
}

// Edge k runs from corner k to corner (k + 1) % 3, so edges 0, 1 and 2 give bits 1, 2 and 4.
br_uint8 EdgeBit(int edge) { return (br_uint8)(1 << edge); }

br_vector3 Sub(const br_vector3& a, const br_vector3& b) {
    return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2]}};
}

// A face without a material counts as one-sided.
bool TwoSided(const br_material* material) { return material != nullptr && (material->flags & BR_MATF_TWO_SIDED); }

}  // namespace

// Both globals must be set before the folder walk, because LoadModelFile reads them for each file.
// Duplicates are not in the result.
int LoadTrackDirModels(tStorage_space* space, const char* folder) {
    gStorage_target = space;
    gModels_added = 0;
    PackedFile_ForEveryFile(folder, LoadModelFile);
    return gModels_added;
}

void LoadTrackDirMaterials(tStorage_space* space, const char* folder) {
    LoadDirMaterials(space, folder, 1);
    // Goes over the whole space, so materials stored before this folder are relit too.
    for (int i = 0; i < space->materials_count; i++) {
        ApplyWorldMaterialLighting(space->materials[i]);
    }
}

void MakeMaterialFullyLit(br_material* material) {
    // Worked out before the fields are overwritten. A material that is already fully lit gives
    // false, so repeated calls cost no BrMaterialUpdate.
    bool changed = material->ka <= 0.9999f || !(material->flags & BR_MATF_SMOOTH) ||
                   !(material->flags & BR_MATF_LIGHT) || (material->flags & BR_MATF_PRELIT);
    // The marker makes a later ApplyWorldMaterialLighting keep this material at full light.
    material->user = reinterpret_cast<void*>((intptr_t)kFully_lit_marker);
    material->ka = 1.0f;
    material->kd = 1.0f;
    material->flags = (material->flags | BR_MATF_SMOOTH | BR_MATF_LIGHT) & ~BR_MATF_PRELIT;
    if (changed) {
        BrMaterialUpdate(material, kLighting_update);
    }
}

void ApplyWorldMaterialLighting(br_material* material) {
    if (material == nullptr || !SixteenBitScreen()) {
        return;
    }
    // Must be tested before the user word is cleared below, or the material would fall back to the
    // track's lighting.
    if (material->user == reinterpret_cast<void*>((intptr_t)kFully_lit_marker)) {
        MakeMaterialFullyLit(material);
        return;
    }
    // The third lighting line is stored first.
    material->user = nullptr;
    material->ka = gTrack_lighting.pairs[0][0];
    material->kd = gTrack_lighting.pairs[0][1];
    material->ks = 0.0f;
    material->flags = (material->flags & ~BR_MATF_PRELIT) | BR_MATF_LIGHT | BR_MATF_SMOOTH;
    BrMaterialUpdate(material, kLighting_update);
}

// An actor without a model is left alone, even if it has a material of its own.
void MakeAccessoryFullyLit(br_actor* actor) {
    if (!SixteenBitScreen() || actor->model == nullptr) {
        return;
    }
    if (actor->material != nullptr) {
        MakeMaterialFullyLit(actor->material);
    }
    br_model* model = actor->model;
    for (int f = 0; f < model->nfaces && model->faces != nullptr; f++) {
        if (model->faces[f].material != nullptr) {
            MakeMaterialFullyLit(model->faces[f].material);
        }
    }
}

// Welds nearly equal vertices, then compares each pair of faces for a common edge. The time grows
// with the square of the face count.
void MarkSharedEdges(br_model* model) {
    int nv = model->nvertices;
    int nf = model->nfaces;
    if (model->vertices == nullptr || model->faces == nullptr) {
        return;
    }
    // Weld map, numbered from 1: vertices closer than 1e-4 share a number.
    std::vector<int> weld((size_t)nv + 1, 0);
    // Distance is measured to the first vertex of a group, so closeness does not chain: at x = 0,
    // 0.00008 and 0.00016 the second joins the first, but the third, 0.00016 away, keeps its own
    // number.
    for (int v = 1; v <= nv; v++) {
        if (weld[v] != 0) {
            continue;
        }
        weld[v] = v;
        const br_vector3& p = model->vertices[v - 1].p;
        for (int w = v + 1; w <= nv; w++) {
            br_vector3 d = Sub(model->vertices[w - 1].p, p);
            if (BrVector3LengthSquared(&d) < 1e-8f) {
                weld[w] = v;
            }
        }
    }
    // Each face's welded corners; a corner outside the model welds to none.
    std::vector<int> corners((size_t)nf * 3);
    for (int f = 0; f < nf; f++) {
        for (int k = 0; k < 3; k++) {
            int index = model->faces[f].vertices[k];
            // Outside corners get distinct negative numbers (face 2, corner 1: -1 - 6 - 1 = -8),
            // and the pair loop skips their faces.
            corners[(size_t)f * 3 + k] = index < nv ? weld[index + 1] : -1 - f * 3 - k;
        }
    }
    // Reads the position of the weld group's first vertex, so both faces see one point for a
    // shared corner. Call it just for faces whose corners are all inside the model.
    auto position = [&](int f, int k) -> const br_vector3& {
        return model->vertices[weld[model->faces[f].vertices[k] + 1] - 1].p;
    };
    for (int i = 0; i < nf; i++) {
        const int* ci = &corners[(size_t)i * 3];
        if (ci[0] < 0 || ci[1] < 0 || ci[2] < 0) {
            continue;
        }
        for (int j = i + 1; j < nf; j++) {
            const int* cj = &corners[(size_t)j * 3];
            if (cj[0] < 0 || cj[1] < 0 || cj[2] < 0) {
                continue;
            }
            for (int a = 0; a < 3; a++) {
                int a0 = ci[a], a1 = ci[(a + 1) % 3];
                for (int b = 0; b < 3; b++) {
                    int b0 = cj[b], b1 = cj[(b + 1) % 3];
                    // Either direction matches, so faces with opposite winding still count as
                    // neighbours.
                    if (!((a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0))) {
                        continue;
                    }
                    br_face* fi = &model->faces[i];
                    br_face* fj = &model->faces[j];
                    fj->flags |= EdgeBit(b);
                    br_vector3 e1 = Sub(position(j, (b + 1) % 3), position(j, b));
                    br_vector3 e2 = Sub(position(j, (b + 2) % 3), position(j, b));
                    br_vector3 n;
                    BrVector3Cross(&n, &e1, &e2);
                    br_vector3 to_i = Sub(position(i, (a + 2) % 3), position(j, (b + 2) % 3));
                    float d = BrVector3Dot(&n, &to_i);
                    bool two_sided = TwoSided(fi->material) || TwoSided(fj->material);
                    // d is the height of face i's far corner over face j's plane, scaled by the
                    // length of n. One-sided pairs mark face i when that corner is level or behind
                    // (d = 0 or -0.5); with a two-sided material just the level case does. Face j
                    // is marked in every case.
                    if (d < 0.0001f && (!two_sided || d >= -0.0001f)) {
                        fi->flags |= EdgeBit(a);
                    }
                }
            }
        }
    }
    model->flags |= kModel_keeps_geometry;
    BrModelUpdate(model, BR_MODU_FACES);
}

// Must run before FinishTrackModels, which frees the faces this pass needs.
void PrepareTrackModelEdges(tStorage_space* space) {
    for (int m = 0; m < space->models_count; m++) {
        if (space->models[m] != nullptr) {
            MarkSharedEdges(space->models[m]);
        }
    }
}

void FinishTrackModels(tStorage_space* space) {
    br_pixelmap* shade_table = BrTableFind("WRRENDER.TAB");
    for (int m = 0; m < space->models_count; m++) {
        br_model* model = space->models[m];
        // A model stripped by an earlier pass has neither bit left, so it is not finished twice.
        if (model == nullptr || !(model->flags & (kModel_keeps_geometry | kModel_flag_2))) {
            continue;
        }
        bool keeps = model->identifier != nullptr && model->identifier[0] == '-';
        if (!keeps) {
            model->flags &= (br_uint16) ~(kModel_keeps_geometry | kModel_flag_2);
        }
        br_prepared_model* prepared = model->prepared;
        for (br_uint32 g = 0; prepared != nullptr && g < prepared->ngroups; g++) {
            br_prep_group* group = &prepared->groups[g];
            // The group's material comes from the source face behind its first prepared face, so
            // this has to happen before the source geometry is freed below.
            if (group->nfaces == 0 || model->faces == nullptr || group->faces[0].source >= model->nfaces) {
                continue;
            }
            br_material* material = model->faces[group->faces[0].source].material;
            group->material = material;
            if (material == nullptr) {
                continue;
            }
            ApplyWorldMaterialLighting(material);
            // Fills in a missing shade table and keeps one already set; a material shared by
            // several groups is updated for it once.
            if (material->index_shade == nullptr && shade_table != nullptr) {
                material->index_shade = shade_table;
                BrMaterialUpdate(material, BR_MATU_ALL);
            }
        }
        if (model->flags & kModel_keeps_geometry) {
            BrModelUpdate(model, BR_MODU_ALL);
        } else {
            FreeModelSourceGeometry(model);
        }
    }
}
