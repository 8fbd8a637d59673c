// Registries by name: texture maps, shade tables (palettes too),
// materials and models. The newest item comes first; names match
// case-insensitively, patterns take '*' (any run) and '?' (any one).
#ifndef KIT_REGISTRY_H
#define KIT_REGISTRY_H

#include "kit/material.h"
#include "kit/model.h"
#include "kit/pixelmap.h"

// Whether a name matches a pattern ('*', '?', case-insensitive). A null
// pattern matches everything; a null name matches only "*" or null.
br_boolean BrNamePatternMatch(const char* pattern, const char* name);

typedef br_uint32 br_map_enum_cbfn(br_pixelmap* map, void* arg);
typedef br_uint32 br_table_enum_cbfn(br_pixelmap* table, void* arg);
typedef br_uint32 br_material_enum_cbfn(br_material* material, void* arg);
typedef br_uint32 br_model_enum_cbfn(br_model* model, void* arg);

// Add returns the item (null for null). Adding an item already held moves
// it to the front. AddMany returns the number added. Remove returns the
// item, or null when it was not held. Find returns the newest match or
// null. FindMany fills out (up to max, newest first) and returns the count.
// Enum calls fn in order until it returns non-zero and returns that value.
br_pixelmap* BrMapAdd(br_pixelmap* map);
br_uint32 BrMapAddMany(br_pixelmap* const* maps, int n);
br_pixelmap* BrMapRemove(br_pixelmap* map);
br_uint32 BrMapRemoveMany(br_pixelmap* const* maps, int n);
br_pixelmap* BrMapFind(const char* pattern);
br_uint32 BrMapFindMany(const char* pattern, br_pixelmap** out, int max);
br_uint32 BrMapCount(const char* pattern);
br_uint32 BrMapEnum(const char* pattern, br_map_enum_cbfn* fn, void* arg);

br_pixelmap* BrTableAdd(br_pixelmap* table);
br_uint32 BrTableAddMany(br_pixelmap* const* tables, int n);
br_pixelmap* BrTableRemove(br_pixelmap* table);
br_uint32 BrTableRemoveMany(br_pixelmap* const* tables, int n);
br_pixelmap* BrTableFind(const char* pattern);
br_uint32 BrTableFindMany(const char* pattern, br_pixelmap** out, int max);
br_uint32 BrTableCount(const char* pattern);
br_uint32 BrTableEnum(const char* pattern, br_table_enum_cbfn* fn, void* arg);

br_material* BrMaterialAdd(br_material* material);
br_uint32 BrMaterialAddMany(br_material* const* materials, int n);
br_material* BrMaterialRemove(br_material* material);
br_uint32 BrMaterialRemoveMany(br_material* const* materials, int n);
br_material* BrMaterialFind(const char* pattern);
br_uint32 BrMaterialFindMany(const char* pattern, br_material** out, int max);
br_uint32 BrMaterialCount(const char* pattern);
br_uint32 BrMaterialEnum(const char* pattern, br_material_enum_cbfn* fn, void* arg);

// Adding a model prepares it when it has no prepared form yet.
br_model* BrModelAdd(br_model* model);
br_uint32 BrModelAddMany(br_model* const* models, int n);
br_model* BrModelRemove(br_model* model);
br_uint32 BrModelRemoveMany(br_model* const* models, int n);
br_model* BrModelFind(const char* pattern);
br_uint32 BrModelFindMany(const char* pattern, br_model** out, int max);
br_uint32 BrModelCount(const char* pattern);
br_uint32 BrModelEnum(const char* pattern, br_model_enum_cbfn* fn, void* arg);

// Hooks called when a find by name matches nothing; what a hook returns
// (null: nothing) is the find's result. Each Set returns the previous hook.
typedef br_pixelmap* br_map_find_cbfn(const char* name);
typedef br_pixelmap* br_table_find_cbfn(const char* name);
typedef br_material* br_material_find_cbfn(const char* name);
typedef br_model* br_model_find_cbfn(const char* name);
br_map_find_cbfn* BrMapFindHook(br_map_find_cbfn* hook);
br_table_find_cbfn* BrTableFindHook(br_table_find_cbfn* hook);
br_material_find_cbfn* BrMaterialFindHook(br_material_find_cbfn* hook);
br_model_find_cbfn* BrModelFindHook(br_model_find_cbfn* hook);

// Empties all four registries (the items are not freed).
void BrRegistriesClear(void);

#endif
