// Actor-tree, model and material utilities: walks over actor trees,
// finding and cloning, model preparation and the settings every loaded
// material receives.
#ifndef PLATFORM_ACTOR_UTILITIES_H
#define PLATFORM_ACTOR_UTILITIES_H

#include "kit/maths.h"

struct br_actor;
struct br_material;
struct br_model;

// The root of everything that is not the track (set by the game's start-up).
extern br_actor* gNon_track_actor;

// Rendering switches set by the screen set-up.
extern int gMap_filtering;
extern int gMap_antialiasing;
extern int gPerspective_mapping;

// Depth-first walks, the actor before its children; each stops at the
// first non-zero (non-null) callback result and returns it.
typedef void* tActor_walk_fn(br_actor* actor, void* data);
typedef int tActor_model_walk_fn(br_actor* actor, br_model* model, void* data);
typedef int tActor_matrix_walk_fn(br_actor* actor, br_matrix34* matrix, void* data);
void* WalkActorTree(br_actor* actor, tActor_walk_fn* fn, void* data);
// model: the actor's own, else the one passed down from its parent.
int WalkActorTreeWithModel(br_actor* actor, br_model* model, tActor_model_walk_fn* fn, void* data);
// M(root) = matrix x T(root) (T(root) without a matrix); M(child) = M(parent) x T(child).
int WalkActorTreeTransformed(br_actor* actor, const br_matrix34* matrix, tActor_matrix_walk_fn* fn, void* data);
// M(root) = T(root) x matrix (identity without a matrix); M(child) = T(child) x M(parent).
int WalkActorTreeTransformedRev(br_actor* actor, const br_matrix34* matrix, tActor_matrix_walk_fn* fn, void* data);
// The first actor whose identifier is name (case-sensitive).
br_actor* FindActorByName(br_actor* actor, const char* name);
// The actor's origin in the frame of gNon_track_actor.
void ActorPositionInWorld(br_vector3* out, br_actor* actor);
br_actor* CloneActorTreeFromRecord(br_actor* actor);
// The first face material named name of the actor's model (and, with
// recurse, of its descendants').
br_material* FindMaterialInActorTree(const char* name, br_actor* actor, int recurse);

// ---- models
void UpdateModelGroupMaterials(br_model* model, int flags);
// 0 (the actor made a dummy) when the model has no vertices or faces.
int PrepareActorModel(br_actor* actor, br_model* model, int flags);
void ScaleModel(br_model* model, float factor);
void SetModelVertexColoursWhite(br_model** models, int count);
br_actor* MakeBoundsActor(br_actor* parent, const br_bounds3* box);
void FreeBoundsActor(br_actor* actor);

// ---- materials
void CopyMaterialProperties(br_material* dest, const br_material* src);
br_material* CloneMaterial(br_material* material, int named);
// Filtering flags from the settings, then ka, kd, ks by kind (1 to 4).
void SetMaterialsLighting(br_material** materials, int count, int kind);
// Translucency 25, 50 or 75 percent; 0 or 100 opaque; others change nothing.
void SetMaterialBlendPercent(br_material* material, int percent);
int GetMaterialBlendPercent(br_material* material);
int MaterialIsTranslucent(br_material* material);
// "BLEND%d.TAB" of 100 - percent; dest holds 16 bytes.
void BlendTableName(int percent, char* dest);

// Calls fn on every material of an actor tree.
void ApplyToActorMaterials(br_actor* actor, void (*fn)(br_material* material));

#endif
