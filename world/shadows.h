// Car shadows: the track faces under a car drawn again, clipped to the
// prism its box casts straight down and darkened by its height.
#ifndef WORLD_SHADOWS_H
#define WORLD_SHADOWS_H

#include "kit/actor.h"

struct tCar_spec;

enum { kShadow_clip_planes = 6, kShadow_max_faces = 16, kShadow_darkness_rows = 8 };

// 1 translucent (the faces darkened), 0 solid (drawn with "SHADOW.MAT").
extern int gTranslucent_shadows;
// The share of its colour a face keeps under a shadow of each row (row 7:
// touching the ground, row 2: 2.2 or more above it).
extern const float gShadow_darkness_keep[kShadow_darkness_rows];
extern br_actor* gShadow_clip_planes[kShadow_clip_planes];
extern br_actor* gShadow_actor;
extern br_material* gShadow_material;

int GetShadowLevel();
void SetShadowLevel(int level);
// The edit keys: the next shadow level (0..3, round), and solid or
// translucent shadows, named on the head-up display.
void CycleShadowLevel();
void ToggleShadowTranslucency();
// The darkness row of a height above the ground (clamped to 0..2.2).
int ShadowRowForHeight(float height);
// One car's shadow into the view.
void DrawCarShadow(tCar_spec* car, br_pixelmap* colour, br_pixelmap* depth, br_actor* camera);

#endif
