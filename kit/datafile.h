// Reading and writing the kit's binary datafiles (pixelmaps, shade tables
// and palettes, materials, models, actors). Every file goes through the
// installed file system. A file that is malformed (truncated, counts or
// indices that do not fit, unbalanced structure) gives a warning through
// BrWarning and loads as nothing: Load returns null, LoadMany 0 (items read
// whole before the fault are freed). LoadMany stops at the count asked for,
// so a fault after that point is never met.
//
// Loaded pixelmaps own their pixels, in packed rows (row_bytes = width x
// pixel size) held in a block with room for rows padded to a multiple of 4
// bytes, so rounding row_bytes up to 4 bytes never reaches outside the block.
// Loaded actors start with an identity MATRIX34 transform.
#ifndef KIT_DATAFILE_H
#define KIT_DATAFILE_H

#include "kit/actor.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/pixelmap.h"

// Loading. Names inside files are looked up in the registries: materials
// find colour maps among the texture maps and tables among the shade
// tables; models find materials; actors find models and materials.
br_pixelmap* BrPixelmapLoad(const char* name);
br_uint32 BrPixelmapLoadMany(const char* name, br_pixelmap** out, br_uint32 max);
br_material* BrMaterialLoad(const char* name);
br_uint32 BrMaterialLoadMany(const char* name, br_material** out, br_uint32 max);
br_model* BrModelLoad(const char* name);
br_uint32 BrModelLoadMany(const char* name, br_model** out, br_uint32 max);
br_actor* BrActorLoad(const char* name);
br_uint32 BrActorLoadMany(const char* name, br_actor** out, br_uint32 max);

// Shade tables and palettes are pixelmaps: the same reader.
#define BrTableLoad BrPixelmapLoad
#define BrTableLoadMany BrPixelmapLoadMany

// Saving (one variant of each kind: PIXELMAP, MATERIAL, MODEL, ACTOR with
// matrix transforms). Returns the number of items written (0 on failure).
br_uint32 BrPixelmapSave(const char* name, const br_pixelmap* pm);
br_uint32 BrPixelmapSaveMany(const char* name, br_pixelmap* const* pms, br_uint32 n);
br_uint32 BrMaterialSave(const char* name, const br_material* material);
br_uint32 BrMaterialSaveMany(const char* name, br_material* const* materials, br_uint32 n);
br_uint32 BrModelSave(const char* name, const br_model* model);
br_uint32 BrModelSaveMany(const char* name, br_model* const* models, br_uint32 n);
br_uint32 BrActorSave(const char* name, const br_actor* actor);
br_uint32 BrActorSaveMany(const char* name, br_actor* const* actors, br_uint32 n);

// File types of FILE_INFO.
enum {
    BR_DATAFILE_ACTORS = 1,
    BR_DATAFILE_PIXELMAPS = 2,
    BR_DATAFILE_MATERIALS_OLD = 5,
    BR_DATAFILE_MATERIALS = 6,
    BR_DATAFILE_MODELS = 0xFACE,
};

#endif
