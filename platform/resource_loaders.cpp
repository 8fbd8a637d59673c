// Resource loaders: single resources from the kit folders, whole files,
// list files and folders into storage spaces, and the REG registries.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kit/kit.h"
#include "platform/actor_utilities.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/game_hooks.h"
#include "platform/palettes.h"
#include "platform/pixelmap_loading.h"
#include "platform/shared_records.h"
#include "platform/storage.h"
#include "platform/utility.h"

tTrack_lighting gTrack_lighting = {255, 255, 255, {{0.2f, 0.8f}, {0.2f, 0.8f}, {0.2f, 0.8f}}};
br_actor* gLights[kLight_capacity];
int gLight_count = 0;
br_actor* gRegistry_actors[kRegistry_actor_capacity];
int gNumber_of_registry_actors = 0;

namespace {

// The limits on items taken from one file. The pointer arrays are sized with the same constants
// the load calls receive, so the two must stay in step.
enum {
    kMax_file_pixelmaps = 500,
    kMax_file_shade_tables = 50,
    kMax_file_materials = 500,
    kMax_file_models = 2000,
    kMax_registry_items = 100,
};

// The lighting kind the folder walk's material callback passes on (-1: 1).
int gStorage_lighting_kind = -1;

// The second join reads dest while writing it, so JoinPath has to accept its output buffer as its
// first input. The folder is always taken below gApplication_path.
void DataPath(char* dest, const char* folder, const char* name) {
    JoinPath(dest, gApplication_path, folder);
    JoinPath(dest, dest, name);
}

// The first token of a data line (tab, space, comma, slash), or "" at the end.
void ReadListName(tFile_handle file, char* name) {
    char line[kText_line_capacity];
    // Emptied before the read, so the end of the file leaves an empty name and not old buffer
    // contents.
    name[0] = 0;
    if (GetNextTextLine(file, line) == nullptr) {
        return;
    }
    // A line holding a tab, CAR.PIX, a comma and 2 gives start 1 and length 7, so CAR.PIX is
    // copied; a line of separators alone gives an empty name. The name buffer must be as large as
    // a text line.
    size_t start = std::strspn(line, "\t ,/");
    size_t length = std::strcspn(line + start, "\t ,/");
    std::memcpy(name, line + start, length);
    name[length] = 0;
}

int ReadListCount(tFile_handle file) {
    char name[kText_line_capacity];
    ReadListName(file, name);
    // Text that does not begin with a number, or the end of the file, gives 0, so the list loops
    // run no times.
    return std::atoi(name);
}

// Whether the file name (after the last separator), upper-cased, holds the extension.
bool NameHolds(const char* path, const char* extension) {
    // Both kinds of separator end a folder part, so OLD.DAT/a.mat is judged by a.mat alone. The
    // extension must be passed in upper case and matches anywhere in that name.
    const char* name = path;
    for (const char* p = path; *p; p++) {
        if (*p == '\\' || *p == '/') {
            name = p + 1;
        }
    }
    char upper[kPath_capacity];
    std::snprintf(upper, sizeof(upper), "%s", name);
    UpperCaseInPlace(upper);
    return std::strstr(upper, extension) != nullptr;
}

int StoreTableFile(tStorage_space* space, const char* path) {
    std::vector<br_pixelmap*> tables(kMax_file_shade_tables);
    int n = (int)BrPixelmapLoadMany(path, tables.data(), kMax_file_shade_tables);
    if (n == 0) {
        FatalError(80, path);
    }
    return StoreLoadedShadeTables(space, tables.data(), n);
}

// path is what gets opened and reported is what fatal error 81 names: the list loader passes the
// bare listed name, LoadAndStoreMaterialFile the whole path. The lighting is set before the
// materials are stored.
int StoreMaterialFile(tStorage_space* space, const char* path, int kind, const char* reported) {
    std::vector<br_material*> materials(kMax_file_materials);
    int n = (int)BrMaterialLoadMany(path, materials.data(), kMax_file_materials);
    if (n == 0) {
        FatalError(81, reported);
    }
    SetMaterialsLighting(materials.data(), n, kind);
    return StoreLoadedMaterials(space, materials.data(), n);
}

// Handed to StoreLoadedModels as a callback for models from single files and folders. It clears
// BR_MODF_DONT_WELD, while the variant for listed models leaves that flag as loaded.
void MarkUpdateable(br_model* model) {
    model->flags = (br_uint16)((model->flags | BR_MODF_UPDATEABLE) & ~BR_MODF_DONT_WELD);
}

void MarkUpdateableAndSwapMaterials(br_model* model) {
    model->flags |= BR_MODF_UPDATEABLE;
    // Only road level 0 swaps road materials; wall level 1 takes the pwall variant, level 0 the
    // wall variant, and other levels keep the materials as loaded.
    if (gGame_hooks.road_texturing_level() == 0) {
        gGame_hooks.apply_to_model_face_materials(model, gGame_hooks.road_variant_material);
    }
    if (gGame_hooks.wall_texturing_level() == 1) {
        gGame_hooks.apply_to_model_face_materials(model, gGame_hooks.pwall_variant_material);
    } else if (gGame_hooks.wall_texturing_level() == 0) {
        gGame_hooks.apply_to_model_face_materials(model, gGame_hooks.wall_variant_material);
    }
}

// The folder walk hands its callback a path and nothing else, so the target space travels in
// gStorage_target, which the LoadDir functions set before the walk. Files with other extensions
// are passed over.
void DirShadeTable(const char* path) {
    if (NameHolds(path, ".TAB")) {
        StoreTableFile(gStorage_target, path);
    }
}
void DirPixelmapFile(const char* path) {
    if (NameHolds(path, ".PIX")) {
        LoadAndStorePixelmapFile(gStorage_target, path);
    }
}
void DirMaterial(const char* path) {
    if (NameHolds(path, ".MAT")) {
        LoadAndStoreMaterialFile(gStorage_target, path, gStorage_lighting_kind == -1 ? 1 : gStorage_lighting_kind);
    }
}
void DirModel(const char* path) {
    if (NameHolds(path, ".DAT")) {
        LoadAndStoreModelFile(gStorage_target, path);
    }
}

// ---- the registry folders
void RegTables(const char* path) {
    br_pixelmap* tables[kMax_registry_items];
    int n = (int)BrPixelmapLoadMany(path, tables, kMax_registry_items);
    // A row of 10 bytes becomes 12: 10 + 3 = 13, with the two low bits cleared; a row of 12 stays
    // 12.
    for (int i = 0; i < n; i++) {
        // Loaded rows sit in a block with room for rows of 4-byte multiples.
        tables[i]->row_bytes = (tables[i]->row_bytes + 3) & ~3;
        tables[i]->origin_x = tables[i]->origin_y = 0;
    }
    BrTableAddMany(tables, n);
}

void RegMaterials(const char* path) {
    br_material* materials[kMax_registry_items];
    int n = (int)BrMaterialLoadMany(path, materials, kMax_registry_items);
    for (int i = 0; i < n; i++) {
        // Every registry material is made unlit, whatever its file says; other flags stay.
        materials[i]->flags &= ~(br_uint32)BR_MATF_LIGHT;
    }
    BrMaterialAddMany(materials, n);
}

void RegModels(const char* path) {
    br_model* models[kMax_registry_items];
    int n = (int)BrModelLoadMany(path, models, kMax_registry_items);
    SetModelVertexColoursWhite(models, n);
    for (int i = 0; i < n; i++) {
        // The flags are replaced, not merged, so whatever the file set is dropped. MarkUpdateable,
        // by contrast, keeps the other flags.
        models[i]->flags = BR_MODF_UPDATEABLE;
    }
    BrModelAddMany(models, n);
}

void RegActors(const char* path) {
    br_actor* actors[kMax_registry_items];
    int n = (int)BrActorLoadMany(path, actors, kMax_registry_items);
    for (int i = 0; i < n; i++) {
        if (gNumber_of_registry_actors < kRegistry_actor_capacity) {
            gRegistry_actors[gNumber_of_registry_actors++] = actors[i];
        } else {
            DebugPrintf("Registry actor list full: %s", path);
            BrActorFree(actors[i]);
        }
    }
}

void RegLight(const char* path) {
    // The path serves only the message: the file is not opened here, and each file in the folder
    // just stands for one more light.
    if (gLight_count >= kLight_capacity) {
        DebugPrintf("Light list full: %s", path);
        return;
    }
    br_actor* actor = BrActorAllocate(BR_ACTOR_LIGHT, nullptr);
    if (actor == nullptr) {
        return;
    }
    br_light* light = static_cast<br_light*>(actor->type_data);
    light->type = BR_LIGHT_DIRECT;
    // Each channel is cut to 8 bits before packing, so it cannot spill into its neighbour: 255,
    // 128, 0 becomes 0xFF8000.
    light->colour = (br_colour)((gTrack_lighting.red & 0xFF) << 16 | (gTrack_lighting.green & 0xFF) << 8 |
                                (gTrack_lighting.blue & 0xFF));
    light->attenuation_c = 1.0f;
    actor->t.type = BR_TRANSFORM_MATRIX34;
    // RotateX sets the whole matrix and PostRotateY multiplies onto it, so swapping the calls
    // would lose the Y turn.
    BrMatrix34RotateX(&actor->t.t.mat, 54616);
    BrMatrix34PostRotateY(&actor->t.t.mat, 5460);
    gLights[gLight_count++] = actor;
    EnableAllLights();
}

void RegDir(char* dest, const char* sub) {
    JoinPath(dest, gApplication_path, "REG");
    JoinPath(dest, dest, sub);
}

}  // namespace

// ---- loading into a space

br_pixelmap* LoadAndStorePixelmap(tStorage_space* space, const char* name) {
    br_pixelmap* pm = LoadPixelmap(name);
    // Only a store count of exactly 1 hands back the new pixelmap. Otherwise the name is looked up
    // among the registered maps, which may give one registered earlier, or null. The shade table
    // and material versions below follow the same pattern.
    if (pm != nullptr && StoreLoadedPixelmaps(space, &pm, 1) == 1) {
        return pm;
    }
    return BrMapFind(name);
}

br_pixelmap* LoadAndStoreShadeTable(tStorage_space* space, const char* name) {
    br_pixelmap* table = LoadShadeTable(name);
    if (table != nullptr && StoreLoadedShadeTables(space, &table, 1) == 1) {
        return table;
    }
    return BrTableFind(name);
}

br_material* LoadAndStoreMaterial(tStorage_space* space, const char* name) {
    br_material* material = LoadMaterial(name);
    if (material != nullptr && StoreLoadedMaterials(space, &material, 1) == 1) {
        return material;
    }
    return BrMaterialFind(name);
}

int LoadAndStorePixelmapFile(tStorage_space* space, const char* path) {
    std::vector<br_pixelmap*> pixelmaps(kMax_file_pixelmaps);
    int n = 0;
    // In packed mode one path may yield many pixelmaps, looked up by folder and base name;
    // otherwise it yields one at most.
    if (gPacked_data_mode) {
        char folder[kPath_capacity], base[kPath_capacity];
        SplitPath(path, folder, base);
        n = LoadPixelmapFiles(folder, base, pixelmaps.data(), kMax_file_pixelmaps);
    } else {
        n = LoadPixelmapFromPath(path, &pixelmaps[0]) ? 1 : 0;
        // A failed load may still have left a pixelmap in the slot, and it is freed here. The test
        // works because the vector starts with null pointers.
        if (n == 0 && pixelmaps[0] != nullptr) {
            BrPixelmapFree(pixelmaps[0]);
        }
    }
    if (n == 0) {
        FatalError(79, path);
    }
    return StoreLoadedPixelmaps(space, pixelmaps.data(), n);
}

int LoadAndStoreMaterialFile(tStorage_space* space, const char* path, int kind) {
    return StoreMaterialFile(space, path, kind, path);
}

int LoadAndStoreModelFile(tStorage_space* space, const char* path) {
    std::vector<br_model*> models(kMax_file_models);
    int n = (int)BrModelLoadMany(path, models.data(), kMax_file_models);
    if (n == 0) {
        FatalError(82, path);
    }
    SetModelVertexColoursWhite(models.data(), n);
    return StoreLoadedModels(space, models.data(), n, MarkUpdateable);
}

// ---- list files

int LoadListedPixelmaps(tStorage_space* space, tFile_handle file, int n) {
    int added = 0;
    std::vector<br_pixelmap*> pixelmaps(kMax_file_pixelmaps);
    for (int i = 0; i < n; i++) {
        char name[kText_line_capacity];
        ReadListName(file, name);
        // One name can bring in several pixelmaps, so the total returned can exceed n. Only the
        // first count slots are passed on, so leftovers from an earlier name are ignored.
        int count = LoadPixelmapsForScreenMode(name, pixelmaps.data(), kMax_file_pixelmaps);
        if (count == 0) {
            FatalError(79, name);
        }
        added += StoreLoadedPixelmaps(space, pixelmaps.data(), count);
    }
    return added;
}

int LoadListedShadeTables(tStorage_space* space, tFile_handle file, int n) {
    int added = 0;
    for (int i = 0; i < n; i++) {
        char name[kText_line_capacity], path[kPath_capacity];
        ReadListName(file, name);
        DataPath(path, "SHADETAB", name);
        added += StoreTableFile(space, path);
    }
    return added;
}

int LoadListedMaterials(tStorage_space* space, tFile_handle file, int n, int kind) {
    int added = 0;
    for (int i = 0; i < n; i++) {
        char name[kText_line_capacity], path[kPath_capacity];
        ReadListName(file, name);
        DataPath(path, "MATERIAL", name);
        added += StoreMaterialFile(space, path, kind, name);
    }
    return added;
}

int LoadListedModels(tStorage_space* space, tFile_handle file, int n) {
    int added = 0;
    std::vector<br_model*> models(kMax_file_models);
    for (int i = 0; i < n; i++) {
        char name[kText_line_capacity], path[kPath_capacity];
        ReadListName(file, name);
        DataPath(path, "MODELS", name);
        int count = (int)BrModelLoadMany(path, models.data(), kMax_file_models);
        if (count == 0) {
            FatalError(82, name);
        }
        added += StoreLoadedModels(space, models.data(), count, MarkUpdateableAndSwapMaterials);
    }
    return added;
}

int LoadModelFromListLine(tStorage_space* space, tFile_handle file) {
    char name[kText_line_capacity], path[kPath_capacity];
    ReadListName(file, name);
    DataPath(path, "MODELS", name);
    // Goes through the single-file loader, so the road and wall swap of LoadListedModels is not
    // applied and an error names the whole path.
    return LoadAndStoreModelFile(space, path);
}

int LoadMaterialFromListLine(tStorage_space* space, tFile_handle file, int kind) {
    char name[kText_line_capacity], path[kPath_capacity];
    ReadListName(file, name);
    DataPath(path, "MATERIAL", name);
    return LoadAndStoreMaterialFile(space, path, kind);
}

int ReadLineIntAndLoad(tStorage_space* space, tFile_handle file) {
    // The count is an argument, so its line is read before the loader starts on the names that
    // follow it.
    return LoadListedPixelmaps(space, file, ReadListCount(file));
}

int ReadLineIntAndLoadShadeTables(tStorage_space* space, tFile_handle file) {
    return LoadListedShadeTables(space, file, ReadListCount(file));
}

int ReadLineIntAndLoadModels(tStorage_space* space, tFile_handle file) {
    return LoadListedModels(space, file, ReadListCount(file));
}

// ---- folders

void LoadDirShadeTables(tStorage_space* space, const char* dir) {
    gStorage_target = space;
    PackedFile_ForEveryFile(dir, DirShadeTable);
}

void LoadDirPixelmapFiles(tStorage_space* space, const char* dir) {
    gStorage_target = space;
    PackedFile_ForEveryFile(dir, DirPixelmapFile);
}

void LoadDirPixelmaps(tStorage_space* space, const char* dir) {
    auto* list = new tPixelmap_name_list();
    CollectPixelmapFolderNames(list, dir);
    for (int i = 0; i < list->count; i++) {
        char path[kPath_capacity];
        JoinPath(path, dir, list->names[i]);
        LoadAndStorePixelmapFile(space, path);
    }
    delete list;
}

void LoadDirMaterials(tStorage_space* space, const char* dir, int kind) {
    gStorage_target = space;
    gStorage_lighting_kind = kind;
    PackedFile_ForEveryFile(dir, DirMaterial);
    // Put back to the unset value once the walk is over, so the kind applies to this folder alone.
    gStorage_lighting_kind = -1;
}

void LoadDirModels(tStorage_space* space, const char* dir) {
    gStorage_target = space;
    PackedFile_ForEveryFile(dir, DirModel);
}

// The order follows the references: BRender materials name their pixelmaps and shade tables, and
// models name their materials, so what is named gets loaded first.
void LoadDirEverything(tStorage_space* space, const char* dir, int kind) {
    LoadDirShadeTables(space, dir);
    LoadDirPixelmapFiles(space, dir);
    LoadDirPixelmaps(space, dir);
    LoadDirMaterials(space, dir, kind);
    LoadDirModels(space, dir);
}

// ---- single resources

br_pixelmap* LoadShadeTable(const char* name) {
    char path[kPath_capacity];
    DataPath(path, "SHADETAB", name);
    return BrPixelmapLoad(path);
}

br_material* LoadMaterial(const char* name) {
    ServiceGameWhileLoading();
    char path[kPath_capacity];
    DataPath(path, "MATERIAL", name);
    return BrMaterialLoad(path);
}

br_model* LoadModel(const char* name) {
    ServiceGameWhileLoading();
    char path[kPath_capacity];
    DataPath(path, "MODELS", name);
    return BrModelLoad(path);
}

br_actor* LoadActor(const char* name) {
    ServiceGameWhileLoading();
    char path[kPath_capacity];
    DataPath(path, "ACTORS", name);
    // The ACTORS folder is probed; the track's folder is the last place.
    int allowed = gAllow_open_to_fail;
    gAllow_open_to_fail = 1;
    br_actor* actor = BrActorLoad(path);
    // Restored before the second try, so a miss in the track folder is treated as the caller had
    // set it.
    gAllow_open_to_fail = allowed;
    if (actor == nullptr && gTrack_load_folder[0] != 0) {
        JoinPath(path, gTrack_load_folder, name);
        actor = BrActorLoad(path);
    }
    return actor;
}

void FreeModelSourceGeometry(br_model* model) { BrModelFreeGeometry(model); }

void ReadLightingParameters(tFile_handle file) {
    ReadLineThreeInts(file, &gTrack_lighting.red, &gTrack_lighting.green, &gTrack_lighting.blue);
    // The pairs fill from the back: the first line after the colour goes to pairs[2] and the last
    // to pairs[0].
    for (int i = 2; i >= 0; i--) {
        ReadLineFloatPair(file, &gTrack_lighting.pairs[i][0], &gTrack_lighting.pairs[i][1]);
    }
}

// ---- registries

void ForEveryFileInRegDir(const char* folder, const char* sub, void (*callback)(const char* path)) {
    char path[kPath_capacity];
    JoinPath(path, folder, sub);
    // The archive stays open throughout the walk, so the loads made by the callback run with it
    // open; slot tells which one to close.
    int slot = PackedFile_OpenArchive(path);
    PackedFile_ForEveryFile(path, callback);
    PackedFile_CloseArchive(slot);
}

void LoadInRegistries() {
    char reg[kPath_capacity];
    JoinPath(reg, gApplication_path, "REG");
    // Palettes and shade tables are registered before InitPalettes runs, and pixelmaps before the
    // materials that can refer to them, with models and actors after.
    ForEveryFileInRegDir(reg, "PALETTES", RegTables);
    ForEveryFileInRegDir(reg, "SHADETAB", RegTables);
    InitPalettes();
    char pixelmaps[kPath_capacity];
    RegDir(pixelmaps, "PIXELMAP");
    int slot = PackedFile_OpenArchive(pixelmaps);
    // Pixelmaps go to general storage through a collected name list, which does not fit the
    // callback of ForEveryFileInRegDir, so the archive is opened and closed by hand.
    LoadDirPixelmaps(&gGeneral_storage, pixelmaps);
    PackedFile_CloseArchive(slot);
    ForEveryFileInRegDir(reg, "MATERIAL", RegMaterials);
    ForEveryFileInRegDir(reg, "MODELS", RegModels);
    ForEveryFileInRegDir(reg, "ACTORS", RegActors);
    ForEveryFileInRegDir(reg, "LIGHTS", RegLight);
}

// Undoes the actor list, the lights and the lighting values alone; the tables, materials and
// models added by the registry walks stay. Slots are nulled and counts zeroed so that a second
// call frees nothing twice.
void ResetRegistriesForTests() {
    for (int i = 0; i < gNumber_of_registry_actors; i++) {
        BrActorFree(gRegistry_actors[i]);
        gRegistry_actors[i] = nullptr;
    }
    gNumber_of_registry_actors = 0;
    for (int i = 0; i < gLight_count; i++) {
        BrActorFree(gLights[i]);
        gLights[i] = nullptr;
    }
    gLight_count = 0;
    gTrack_lighting = {255, 255, 255, {{0.2f, 0.8f}, {0.2f, 0.8f}, {0.2f, 0.8f}}};
}
