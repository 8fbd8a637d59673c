// Track resources: the models and materials of a track folder, the world
// lighting of materials on 16-bit screens, and the two passes over the
// track's models (shared edges after loading, materials and source
// geometry once the world animations are set up).
#ifndef WORLD_TRACK_RESOURCES_H
#define WORLD_TRACK_RESOURCES_H

struct br_actor;
struct br_material;
struct br_model;
struct tStorage_space;

enum {
    kMax_track_dir_models = 2000,
    kFully_lit_marker = 23456  // a material's user word once made fully lit
};

// Loads the models of every ".DAT" file of the folder into the space and
// registers them; the number added.
int LoadTrackDirModels(tStorage_space* space, const char* folder);
// Loads every ".MAT" file of the folder (lighting kind 1), then gives every
// material of the space the world lighting.
void LoadTrackDirMaterials(tStorage_space* space, const char* folder);
// 16-bit screens: the track lighting's ambient and diffuse pair (a fully
// lit material is made fully lit again).
void ApplyWorldMaterialLighting(br_material* material);
void MakeMaterialFullyLit(br_material* material);
// 16-bit screens: the actor's material and its model's face materials.
void MakeAccessoryFullyLit(br_actor* actor);
// Marks the edges neighbouring faces share, for every model of the space.
void PrepareTrackModelEdges(tStorage_space* space);
void MarkSharedEdges(br_model* model);
// Refreshes the face groups' materials; models whose name does not begin
// with '-' keep only their prepared form.
void FinishTrackModels(tStorage_space* space);

#endif
