// Render detail: the texturing options and the track material variants.
#ifndef GAME_RENDER_DETAIL_H
#define GAME_RENDER_DETAIL_H

struct br_material;
struct br_model;
struct br_actor;

// 0 untextured road faces, 1 textured.
int GetRoadTexturingLevel();
// 0 untextured walls, 1 without perspective correction, 2 full.
int GetWallTexturingLevel();
// Per-face variants: the replacement material of face index, or null.
br_material* GetRoadVariantMaterial(br_model* model, int face);
br_material* GetPwallVariantMaterial(br_model* model, int face);
br_material* GetWallVariantMaterial(br_model* model, int face);
// Calls fn on each face's material; a returned material replaces the face's.
void ApplyToModelFaceMaterials(br_model* model, br_material* (*fn)(br_model* model, int face));
// Calls fn on every material of an actor tree.
void ApplyToActorMaterials(br_actor* actor, void (*fn)(br_material* material));

#endif
