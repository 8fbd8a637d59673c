// Storage spaces and resource loaders: bounded groups of pixelmaps, shade
// tables, materials, models and sound ids that are loaded together,
// registered with the kit, and removed and freed together; the loaders
// that fill them and the start-up loader of the REG registries.
#ifndef PLATFORM_STORAGE_H
#define PLATFORM_STORAGE_H

#include <cstdint>

#include "platform/packed_file.h"

struct br_actor;
struct br_material;
struct br_model;
struct br_pixelmap;

enum { kStorage_check_model_names = 0x1 };

struct tStorage_space {
    uint32_t flags;
    int32_t models_count;
    int32_t materials_count;
    int32_t shade_tables_count;
    int32_t pixelmaps_count;
    int32_t sounds_count;
    int32_t max_pixelmaps;
    int32_t max_shade_tables;
    int32_t max_materials;
    int32_t max_models;
    int32_t max_sounds;
    br_model** models;
    br_pixelmap** pixelmaps;
    br_pixelmap** shade_tables;
    br_material** materials;
    int32_t* sound_ids;
    br_pixelmap** saved_colour_maps;  // one per material slot
};

// Results of the Store calls.
enum { kStorage_full = 0, kStorage_duplicate = 1, kStorage_added = 2 };

extern tStorage_space gGeneral_storage;
extern tStorage_space gTrack_storage_space;
extern tStorage_space gCar_storage_space;
// The space the folder walks add to.
extern tStorage_space* gStorage_target;

// The track's lighting: colour and three coefficient pairs.
struct tTrack_lighting {
    int red, green, blue;
    float pairs[3][2];
};
extern tTrack_lighting gTrack_lighting;

// Light actors made from the LIGHTS registry folder (for EnableAllLights).
enum { kLight_capacity = 16 };
extern br_actor* gLights[kLight_capacity];
extern int gLight_count;
// Switches every light of gLights on (the 2D drawing module).
void EnableAllLights();
// Actors of the ACTORS registry folder.
enum { kRegistry_actor_capacity = 500 };
extern br_actor* gRegistry_actors[kRegistry_actor_capacity];
extern int gNumber_of_registry_actors;

// ---- spaces
void CreateStorageSpace(uint32_t flags, tStorage_space* space, int pixelmaps, int shade_tables, int materials,
                        int models, int sounds);
void FreeStorageSpaceArrays(tStorage_space* space);
// Removes from the kit and frees every pixelmap, shade table, material and
// model (sound ids stay recorded).
void EmptyStorageSpace(tStorage_space* space);
// Frees materials start .. end - 1 and closes the gap; in gCar_storage_space
// the later cars' material ranges follow.
void RemoveStoredMaterials(tStorage_space* space, int start, int end);
// A car's material range: first index and one past the last.
struct tCar_material_range {
    uint16_t first;
    uint16_t end;
};
// Lowers by end - start every range that begins at end or later.
void ShiftCarMaterialRanges(tCar_material_range* const* ranges, int count, int start, int end);

int StorePixelmap(tStorage_space* space, br_pixelmap* pixelmap);
int StoreShadeTable(tStorage_space* space, br_pixelmap* table);
int StoreMaterial(tStorage_space* space, br_material* material);
int StoreModel(tStorage_space* space, br_model* model);
int StoreSoundId(tStorage_space* space, int id);
// Records the id and loads its sample (fatal error 133 when full); the id.
int StoreSound(tStorage_space* space, int id);
br_pixelmap* SwapPixelmapInStorage(br_pixelmap* new_pixelmap, br_pixelmap* old_pixelmap, tStorage_space* space);

// Stores a loaded set (fatal error 67..70 when full), freeing duplicates
// and registering the rest; returns how many were added.
int StoreLoadedPixelmaps(tStorage_space* space, br_pixelmap** pixelmaps, int count);
int StoreLoadedShadeTables(tStorage_space* space, br_pixelmap** tables, int count);
int StoreLoadedMaterials(tStorage_space* space, br_material** materials, int count);
// before_register (may be null) sees each added model before the kit does.
int StoreLoadedModels(tStorage_space* space, br_model** models, int count, void (*before_register)(br_model*));

// ---- loading into a space
br_pixelmap* LoadAndStorePixelmap(tStorage_space* space, const char* name);
br_pixelmap* LoadAndStoreShadeTable(tStorage_space* space, const char* name);
br_material* LoadAndStoreMaterial(tStorage_space* space, const char* name);
int LoadAndStorePixelmapFile(tStorage_space* space, const char* path);
int LoadAndStoreMaterialFile(tStorage_space* space, const char* path, int kind);
int LoadAndStoreModelFile(tStorage_space* space, const char* path);

// List files: n data lines, each naming what to load by its first token.
int LoadListedPixelmaps(tStorage_space* space, tFile_handle file, int n);
int LoadListedShadeTables(tStorage_space* space, tFile_handle file, int n);
int LoadListedMaterials(tStorage_space* space, tFile_handle file, int n, int kind);
int LoadListedModels(tStorage_space* space, tFile_handle file, int n);
int LoadModelFromListLine(tStorage_space* space, tFile_handle file);
int LoadMaterialFromListLine(tStorage_space* space, tFile_handle file, int kind);
// A count from a data line, then the listed loader over that many lines.
int ReadLineIntAndLoad(tStorage_space* space, tFile_handle file);
int ReadLineIntAndLoadShadeTables(tStorage_space* space, tFile_handle file);
int ReadLineIntAndLoadModels(tStorage_space* space, tFile_handle file);

// Folders (a loaded archive of the folder is walked instead of the disk).
void LoadDirShadeTables(tStorage_space* space, const char* dir);
void LoadDirPixelmapFiles(tStorage_space* space, const char* dir);
void LoadDirPixelmaps(tStorage_space* space, const char* dir);
void LoadDirMaterials(tStorage_space* space, const char* dir, int kind);
void LoadDirModels(tStorage_space* space, const char* dir);
void LoadDirEverything(tStorage_space* space, const char* dir, int kind);

// ---- single resources from the data folder's kit folders
br_pixelmap* LoadShadeTable(const char* name);
br_material* LoadMaterial(const char* name);
br_model* LoadModel(const char* name);
br_actor* LoadActor(const char* name);
void FreeModelSourceGeometry(br_model* model);
void ReadLightingParameters(tFile_handle file);

// ---- start-up registries under data\REG
void LoadInRegistries();
// Walks data\REG\sub (its archive when there is one).
void ForEveryFileInRegDir(const char* folder, const char* sub, void (*callback)(const char* path));

// Tests: frees the registry actors and lights and forgets them.
void ResetRegistriesForTests();

#endif
