// Picking: rays cast through the actor tree, for the world under a screen
// point and for the surfaces straight above and below a point.
#ifndef GAME_PICKING_H
#define GAME_PICKING_H

#include "kit/actor.h"
#include "kit/maths.h"

// From the current actor's space into the pick view (the ray runs along
// its -z axis through its origin).
extern br_matrix34 gPick_matrix;

// A model met by the walk: the ray's origin and direction in the model's
// space and its entry and exit distances in the model's box.
typedef int tPick_model_callback(br_actor* actor, br_model* model, br_material* material, const br_vector3* origin,
                                 const br_vector3* direction, float entry, float exit, void* user);
// A face hit: the distance, the face, its nearest edge and vertex (0..2),
// the hit point and the texture coordinates there.
typedef int tPick_face_callback(br_model* model, br_material* material, const br_vector3* origin,
                                const br_vector3* direction, float t, int face, int edge, int vertex,
                                const br_vector3* point, const br_vector2* map, void* user);

// The ray origin - t direction against a box: 1 and the entry and exit
// distances when it passes through, else 0.
int RayHitsBox(const br_vector3* origin, const br_vector3* direction, const br_bounds3* box, float* entry, float* exit);
// Walks the tree under actor (its model and material passing down).
int PickActorTree(br_actor* actor, br_model* model, br_material* material, tPick_model_callback* callback, void* user);
// The first non-zero callback result of the walk under root along the ray
// through (x, y) of view (pixels from its origin, y down), or 0.
int PickWorldAtScreenPoint(br_actor* root, br_actor* camera, const br_pixelmap* view, int x, int y,
                           tPick_model_callback* callback, void* user);
// Each face of the model's prepared form the ray hits within the
// (widened) interval, to the face callback until it returns non-zero.
int PickModelFaces(br_model* model, br_material* material, const br_vector3* origin, const br_vector3* direction,
                   float entry, float exit, tPick_face_callback* callback, void* user);

struct tGround_faces {
    float above;  // 30000 when none
    float below;  // -30000 when none
    br_model* above_model;
    br_model* below_model;
    int above_face;
    int below_face;
};
// The nearest surfaces above and below the point under root, searched from
// offset above it.
void FindGroundFace(const br_vector3* point, br_actor* root, float offset, tGround_faces* out);
// The height of the highest surface straight below the point in its track
// column and the eight around it (models named "!..." or ">..." left
// out); -3.4028235e38 when nothing is hit. The model and the face's
// material found are noted (null when nothing is hit).
float FindGroundHeight(const br_vector3* point);
// FindGroundHeight, tried up to ten more times 0.2 higher each while the
// result is below -100.
float FindGroundHeightNear(const br_vector3* point);
extern br_model* gGround_model;
extern br_material* gGround_material;
// Turns the actor about its own axis (0 x, 1 y, 2 z) to face the camera.
void FaceActorToCamera(br_actor* actor, const br_matrix34* camera_to_world, int axis);

// A vertical ray through the point, down the track from range above it:
// the heights of the nearest faces above (30000 when none) and below
// (-30000 when none); 0 when no track is loaded.
int FindGroundFace(const br_vector3* point, br_scalar range, br_scalar* above, br_scalar* below);

#endif
