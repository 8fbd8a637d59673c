// Render detail: the texturing options, car texture parking, the track
// material variants and the walkers over the materials of trees and models.
#ifndef GAME_RENDER_DETAIL_H
#define GAME_RENDER_DETAIL_H

struct br_material;
struct br_model;
struct br_actor;
struct br_pixelmap;
struct tStorage_space;

enum { kCar_material_textured_flag = 0x2, kMaterial_perspective_flag = 0x20 };

// 0 none, 1 partial (see-through textures only), 2 full.
int GetCarTexturingLevel();
void SetCarTexturingLevel(int level);
// Parks or puts back the textures of one space's materials.
void ApplyCarTexturingLevel(tStorage_space* space, int new_level, int old_level);
// 0 untextured road faces, 1 textured.
int GetRoadTexturingLevel();
void SetRoadTexturingLevel(int level);
// 0 untextured walls, 1 without perspective correction, 2 full.
int GetWallTexturingLevel();
void SetWallTexturingLevel(int level);
// Every track actor named with '&' shown (render style 4) or hidden (1).
void SetAccessoryRendering(int on);

// A texture with transparent pixels: the kit's flag bit 0 or a texel 0.
int TextureIsSeeThrough(const br_pixelmap* map);
// Within about 35 degrees of straight up.
int FaceIsRoadLike(const br_model* model, int face);
// Per-face variants: the replacement material of face index, or null.
br_material* GetRoadVariantMaterial(br_model* model, int face);
br_material* GetPwallVariantMaterial(br_model* model, int face);
br_material* GetWallVariantMaterial(br_model* model, int face);
// The originals back on the track's faces and the copies freed.
void RestoreTrackMaterials(br_actor* track);
// Calls fn on each face's material; a returned material replaces the face's.
void ApplyToModelFaceMaterials(br_model* model, br_material* (*fn)(br_model* model, int face));

#endif
