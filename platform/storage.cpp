// Storage spaces: bounded groups of resources registered with the kit and
// freed together.
#include "platform/storage.h"

#include <cstring>

#include "kit/kit.h"
#include "platform/errors.h"
#include "platform/game_hooks.h"
#include "platform/memory.h"
#include "platform/shared_records.h"
#include "platform/win32_main.h"

tStorage_space gGeneral_storage;
tStorage_space gTrack_storage_space;
tStorage_space gCar_storage_space;
tStorage_space* gStorage_target = nullptr;

namespace {

// A null name equals nothing, not even another null, so unnamed items are never taken for
// duplicates.
bool SameName(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// 0 full, 1 a held item has the name, 2 appended.
template <typename T>
int StoreNamed(T** items, int32_t* count, int32_t capacity, T* item, bool check_names) {
    // Fullness is tested before names, so a duplicate offered to a full space reports
    // kStorage_full, not kStorage_duplicate. This test also keeps a space of capacity 0 from
    // touching its null array.
    if (*count >= capacity) {
        return kStorage_full;
    }
    if (check_names) {
        for (int32_t i = 0; i < *count; i++) {
            if (items[i] != nullptr && SameName(items[i]->identifier, item->identifier)) {
                return kStorage_duplicate;
            }
        }
    }
    items[(*count)++] = item;
    return kStorage_added;
}

template <typename T>
T** NewArray(int32_t capacity) {
    // The slots start as null. A capacity of zero or less allocates nothing and gives null, which
    // the stores cope with because they compare count and capacity first.
    return capacity > 0 ? static_cast<T**>(BrMemCalloc((br_size_t)capacity, sizeof(T*), kMem_stor_space_table))
                        : nullptr;
}

// Stores each loaded item: full is fatal error full_error, a duplicate is
// freed, an added one registered. Returns the number added.
template <typename T, typename Register>
int StoreLoaded(tStorage_space* space, T** items, int count, int (*store)(tStorage_space*, T*),
                tFatal_error_number<> full_error, void (*free_item)(T*), Register register_item) {
    int added = 0;
    for (int i = 0; i < count; i++) {
        if (items[i] == nullptr) {
            continue;
        }
        switch (store(space, items[i])) {
        // There is no break, so this relies on FatalError not returning; otherwise control would
        // run on and free the item.
        case kStorage_full: FatalError(full_error);
        // The space keeps the item it already holds and the new one is freed. The caller's array
        // still has the freed pointer, so only items found in the space may be used afterwards.
        case kStorage_duplicate: free_item(items[i]); break;
        default:
            register_item(items[i]);
            added++;
            break;
        }
    }
    return added;
}

void RegisterMap(br_pixelmap* pm) { BrMapAdd(pm); }
void RegisterTable(br_pixelmap* pm) { BrTableAdd(pm); }
void RegisterMaterial(br_material* m) { BrMaterialAdd(m); }

}  // namespace

// Old arrays are overwritten, not freed, so a space in use must first go through EmptyStorageSpace
// and FreeStorageSpaceArrays.
void CreateStorageSpace(uint32_t flags, tStorage_space* space, int pixelmaps, int shade_tables, int materials,
                        int models, int sounds) {
    space->flags = flags;
    space->max_pixelmaps = pixelmaps;
    space->max_shade_tables = shade_tables;
    space->max_materials = materials;
    space->max_models = models;
    space->max_sounds = sounds;
    space->models_count = space->materials_count = space->shade_tables_count = space->pixelmaps_count = 0;
    space->sounds_count = 0;
    space->models = NewArray<br_model>(models);
    space->pixelmaps = NewArray<br_pixelmap>(pixelmaps);
    space->shade_tables = NewArray<br_pixelmap>(shade_tables);
    space->materials = NewArray<br_material>(materials);
    space->sound_ids =
        sounds > 0 ? static_cast<int32_t*>(BrMemCalloc((br_size_t)sounds, sizeof(int32_t), kMem_stor_space_table))
                   : nullptr;
    // Sized by materials, because entry i belongs to materials[i]; the two arrays must be kept in
    // step.
    space->saved_colour_maps = NewArray<br_pixelmap>(materials);
}

// Frees the arrays but not the items they point to. EmptyStorageSpace has to run before it, or the
// items stay allocated and registered with nothing left to find them by.
void FreeStorageSpaceArrays(tStorage_space* space) {
    BrMemFree(space->models);
    BrMemFree(space->pixelmaps);
    BrMemFree(space->shade_tables);
    BrMemFree(space->materials);
    BrMemFree(space->sound_ids);
    BrMemFree(space->saved_colour_maps);
    space->models = nullptr;
    space->pixelmaps = space->shade_tables = nullptr;
    space->materials = nullptr;
    space->sound_ids = nullptr;
    space->saved_colour_maps = nullptr;
    // Nothing can be stored into freed arrays.
    space->max_models = space->max_pixelmaps = space->max_shade_tables = space->max_materials = 0;
    space->max_sounds = 0;
    space->models_count = space->materials_count = space->shade_tables_count = space->pixelmaps_count = 0;
    space->sounds_count = 0;
}

// Each item is taken out of the kit's registry before it is freed, so the registry never holds a
// dangling pointer. The arrays and capacities remain, so the space can be filled again without
// being created anew.
void EmptyStorageSpace(tStorage_space* space) {
    gGame_hooks.stop_all_sounds();
    for (int32_t i = 0; i < space->pixelmaps_count; i++) {
        BrMapRemove(space->pixelmaps[i]);
        BrPixelmapFree(space->pixelmaps[i]);
        space->pixelmaps[i] = nullptr;
    }
    space->pixelmaps_count = 0;
    for (int32_t i = 0; i < space->shade_tables_count; i++) {
        BrTableRemove(space->shade_tables[i]);
        BrPixelmapFree(space->shade_tables[i]);
        space->shade_tables[i] = nullptr;
    }
    space->shade_tables_count = 0;
    for (int32_t i = 0; i < space->materials_count; i++) {
        BrMaterialRemove(space->materials[i]);
        BrMaterialFree(space->materials[i]);
        space->materials[i] = nullptr;
    }
    space->materials_count = 0;
    for (int32_t i = 0; i < space->models_count; i++) {
        BrModelRemove(space->models[i]);
        BrModelFree(space->models[i]);
        space->models[i] = nullptr;
    }
    space->models_count = 0;
}

// Closes the gap left by materials start..end-1 in ranges that index the same array. Removing
// 10..13 (start 10, end 14) moves a range 20..25 to 16..21. Ranges that begin below end keep their
// values, and null entries are skipped.
void ShiftCarMaterialRanges(tCar_material_range* const* ranges, int count, int start, int end) {
    int by = end - start;
    for (int i = 0; i < count; i++) {
        if (ranges[i] != nullptr && ranges[i]->first >= end) {
            ranges[i]->first = (uint16_t)(ranges[i]->first - by);
            ranges[i]->end = (uint16_t)(ranges[i]->end - by);
        }
    }
}

// Out-of-range bounds are clamped and an empty span does nothing. With ten materials, removing
// start 3, end 5 frees items 3 and 4, moves 5..9 down to 3..7, sets the count to 8 and nulls slots
// 8 and 9. Indices held elsewhere above the gap go stale unless they are shifted too.
void RemoveStoredMaterials(tStorage_space* space, int start, int end) {
    if (start < 0) {
        start = 0;
    }
    if (end > space->materials_count) {
        end = space->materials_count;
    }
    if (start >= end) {
        return;
    }
    for (int i = start; i < end; i++) {
        BrMaterialRemove(space->materials[i]);
        // Called while the material still exists, so that the smash code can drop its reference
        // before the pointer goes bad.
        gGame_hooks.forget_smash_material(space->materials[i]);
        BrMaterialFree(space->materials[i]);
    }
    int removed = end - start;
    // Copying upwards from end is right for the overlap: each target lies below its source and has
    // already been moved or freed. The saved colour maps move along to stay paired with their
    // materials.
    for (int i = end; i < space->materials_count; i++) {
        space->materials[i - removed] = space->materials[i];
        space->saved_colour_maps[i - removed] = space->saved_colour_maps[i];
    }
    space->materials_count -= removed;
    for (int i = space->materials_count; i < space->materials_count + removed; i++) {
        space->materials[i] = nullptr;
        space->saved_colour_maps[i] = nullptr;
    }
    // The net cars' ranges index the car space, so removals from other spaces must not shift them.
    // The hook hands out pointers, so the shift changes the cars' own records, and it uses the
    // clamped bounds.
    if (space == &gCar_storage_space) {
        enum { kMax_ranges = 64 };
        tCar_material_range* ranges[kMax_ranges];
        int n = gGame_hooks.net_car_material_ranges(ranges, kMax_ranges);
        ShiftCarMaterialRanges(ranges, n, start, end);
    }
}

int StorePixelmap(tStorage_space* space, br_pixelmap* pixelmap) {
    return StoreNamed(space->pixelmaps, &space->pixelmaps_count, space->max_pixelmaps, pixelmap, true);
}

int StoreShadeTable(tStorage_space* space, br_pixelmap* table) {
    return StoreNamed(space->shade_tables, &space->shade_tables_count, space->max_shade_tables, table, true);
}

int StoreMaterial(tStorage_space* space, br_material* material) {
    int result = StoreNamed(space->materials, &space->materials_count, space->max_materials, material, true);
    if (result == kStorage_added) {
        // The slot may still hold a map saved for an earlier material, since EmptyStorageSpace
        // leaves this array alone. Clearing it keeps the new material from inheriting that map.
        space->saved_colour_maps[space->materials_count - 1] = nullptr;
    }
    return result;
}

// Model names are compared only when the space has kStorage_check_model_names; without the flag,
// several models of one name can be held side by side.
int StoreModel(tStorage_space* space, br_model* model) {
    return StoreNamed(space->models, &space->models_count, space->max_models, model,
                      (space->flags & kStorage_check_model_names) != 0);
}

int StoreSoundId(tStorage_space* space, int id) {
    if (space->sounds_count >= space->max_sounds) {
        return kStorage_full;
    }
    for (int32_t i = 0; i < space->sounds_count; i++) {
        // Id 0 never counts as a duplicate, so it takes a new slot each time it is stored.
        if (id != 0 && space->sound_ids[i] == id) {
            return kStorage_duplicate;
        }
    }
    space->sound_ids[space->sounds_count++] = id;
    return kStorage_added;
}

int StoreSound(tStorage_space* space, int id) {
    // A sound that already has a header is neither loaded again nor recorded in this space.
    if (gGame_hooks.sonk_get_sound_header(id) != nullptr) {
        return id;
    }
    switch (StoreSoundId(space, id)) {
    // Relies on FatalError not returning, as there is no break before the load.
    case kStorage_full: FatalError(133);
    case kStorage_added: gGame_hooks.sonk_load_sample(id); break;
    default: break;
    }
    return id;
}

// The old pixelmap is found by pointer, not by name, and is freed here, so the caller must hold no
// further use of it. The new one takes over its slot, so the count stays the same and neither
// capacity nor duplicate names are checked. An old pixelmap that is not in the space is fatal.
br_pixelmap* SwapPixelmapInStorage(br_pixelmap* new_pixelmap, br_pixelmap* old_pixelmap, tStorage_space* space) {
    for (int32_t i = 0; i < space->pixelmaps_count; i++) {
        if (space->pixelmaps[i] == old_pixelmap) {
            BrMapRemove(old_pixelmap);
            BrPixelmapFree(old_pixelmap);
            space->pixelmaps[i] = new_pixelmap;
            BrMapAdd(new_pixelmap);
            return new_pixelmap;
        }
    }
    PDShowFatalErrorAndExit("Can't swap in pixelmap");
}

int StoreLoadedPixelmaps(tStorage_space* space, br_pixelmap** pixelmaps, int count) {
    // The number is the fatal error raised when the space is full; each kind of resource has its
    // own, 67 to 70.
    return StoreLoaded(space, pixelmaps, count, StorePixelmap, 67, BrPixelmapFree, RegisterMap);
}

int StoreLoadedShadeTables(tStorage_space* space, br_pixelmap** tables, int count) {
    return StoreLoaded(space, tables, count, StoreShadeTable, 68, BrPixelmapFree, RegisterTable);
}

int StoreLoadedMaterials(tStorage_space* space, br_material** materials, int count) {
    return StoreLoaded(space, materials, count, StoreMaterial, 69, BrMaterialFree, RegisterMaterial);
}

int StoreLoadedModels(tStorage_space* space, br_model** models, int count, void (*before_register)(br_model*)) {
    // The callback runs once the model is in the space but before BrModelAdd, so its changes are
    // in place when the kit registers the model. Duplicates are freed without reaching it, and it
    // may be null.
    return StoreLoaded(space, models, count, StoreModel, 70, BrModelFree, [before_register](br_model* model) {
        if (before_register != nullptr) {
            before_register(model);
        }
        BrModelAdd(model);
    });
}
