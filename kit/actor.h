// Actors: the scene tree. Also cameras, lights and clip planes, which
// actors of those types carry as their type data.
#ifndef KIT_ACTOR_H
#define KIT_ACTOR_H

#include "kit/material.h"
#include "kit/maths.h"
#include "kit/model.h"

enum {
    BR_ACTOR_NONE = 0,  // a dummy: placement only
    BR_ACTOR_MODEL = 1,
    BR_ACTOR_LIGHT = 2,
    BR_ACTOR_CAMERA = 3,
    BR_ACTOR_RESERVED = 4,
    BR_ACTOR_BOUNDS = 5,          // children are drawn only when the box is in view
    BR_ACTOR_BOUNDS_CORRECT = 6,  // the same, the box known to hold every child
    BR_ACTOR_CLIP_PLANE = 7,
    BR_ACTOR_MAX = 7,
};

enum {
    BR_RSTYLE_DEFAULT = 0,  // as the parent (faces at the root)
    BR_RSTYLE_NONE = 1,     // not drawn, nor its children
    BR_RSTYLE_POINTS = 2,
    BR_RSTYLE_EDGES = 3,
    BR_RSTYLE_FACES = 4,
    BR_RSTYLE_BOUNDING_POINTS = 5,
    BR_RSTYLE_BOUNDING_EDGES = 6,
    BR_RSTYLE_BOUNDING_FACES = 7,
    BR_RSTYLE_MAX = 7,
};

enum {
    BR_CAMERA_PARALLEL = 0,
    BR_CAMERA_PERSPECTIVE = 1,
};

// Cameras look along their actor's -z axis, y up.
struct br_camera {
    char* identifier;
    br_uint8 type;
    br_angle field_of_view;   // perspective: full vertical angle
    br_scalar hither_z;       // near distance (> 0)
    br_scalar yon_z;          // far distance
    br_scalar aspect;         // width / height
    br_scalar width, height;  // parallel: the view's size in view units
    br_scalar distance;
    void* user;
};

// Light types: bits 0-1 the kind, plus the modifiers.
enum {
    BR_LIGHT_POINT = 0,
    BR_LIGHT_DIRECT = 1,
    BR_LIGHT_SPOT = 2,
    BR_LIGHT_AMBIENT = 3,
    BR_LIGHT_TYPE = 3,
    BR_LIGHT_VIEW = 4,  // in view space
    BR_LIGHT_LINEAR_FALLOFF = 8,
};

// Direct lights shine along their actor's -z axis; spots likewise, within
// the cone; point lights from their actor's origin.
struct br_light {
    char* identifier;
    br_uint8 type;
    br_colour colour;
    br_scalar attenuation_c, attenuation_l, attenuation_q;
    br_angle cone_outer, cone_inner;
    br_scalar radius_outer, radius_inner;
    br_scalar falloff;
    void* user;
};

// A clip plane actor's type data is a br_vector4 (a, b, c, d): points
// with a x + b y + c z + d >= 0 (in the actor's frame) are kept.

struct br_actor {
    br_actor* next;      // next sibling
    br_actor** prev;     // the pointer that points at this actor
    br_actor* children;  // first child
    br_actor* parent;
    br_uint16 depth;  // 0 at a root
    br_uint8 type;
    char* identifier;
    br_model* model;
    br_material* material;
    br_uint8 render_style;
    br_transform t;
    void* type_data;  // br_camera, br_light, br_bounds3 or br_vector4 by type
    void* user;
    void* render_data;  // the renderer's
};

// A new actor of a type, with identity transform, default render style and
// type data of its kind (camera: perspective, 45 degrees, hither 1, yon 10,
// aspect 1; light: direct, white, constant attenuation 1; bounds: empty;
// clip plane: (0, 0, 1, 0)). Null for an unknown type.
br_actor* BrActorAllocate(br_uint8 type, void* type_data);
// Frees an actor and its subtree (removed from its parent first). Models
// and materials are not freed; lights and clip planes are disabled first.
void BrActorFree(br_actor* actor);
// Adds child at the head of parent's children (removing it from any
// previous parent); returns the child.
br_actor* BrActorAdd(br_actor* parent, br_actor* child);
// Takes an actor out of its parent; returns it.
br_actor* BrActorRemove(br_actor* actor);
// Moves an actor under a new parent keeping its placement in the world:
// its transform becomes a matrix (LP when rigid).
br_actor* BrActorRelink(br_actor* parent, br_actor* actor);

// Matrix from a's frame into b's (either may be null for the root of its
// tree). Returns the transform type of the result (identity when a == b).
br_uint16 BrActorToActorMatrix34(br_matrix34* m, const br_actor* a, const br_actor* b);
// Bounds of an actor tree in the actor's frame (models and bounds actors).
// Returns b, or null when the tree has nothing with extent.
br_bounds3* BrActorToBounds(br_bounds3* b, const br_actor* actor);

typedef br_uint32 br_actor_enum_cbfn(br_actor* actor, void* arg);
// Calls fn on every child in list order until one returns non-zero.
br_uint32 BrActorEnum(br_actor* parent, br_actor_enum_cbfn* fn, void* arg);
// Depth first, the actor before its children.
br_uint32 BrActorWalk(br_actor* actor, br_actor_enum_cbfn* fn, void* arg);
// Actors whose identifier matches a path pattern ("a/b/c", each part a name
// pattern; "*" any, a leading "/" anchors at the given actor's children).
br_actor* BrActorSearch(br_actor* root, const char* pattern);
br_uint32 BrActorSearchMany(br_actor* root, const char* pattern, br_actor** out, br_uint32 max);
br_uint32 BrActorCount(const br_actor* actor);  // the actor and its subtree

// Cameras and lights on their own.
br_camera* BrCameraAllocate(void);
br_light* BrLightAllocate(void);

// Enabled lights and clip planes: the renderer uses these lists.
enum { BR_MAX_LIGHTS = 16, BR_MAX_CLIP_PLANES = 6 };
void BrLightEnable(br_actor* light);
void BrLightDisable(br_actor* light);
br_uint32 BrLightEnabledCount(void);
br_actor* BrLightEnabled(br_uint32 i);
void BrClipPlaneEnable(br_actor* plane);
void BrClipPlaneDisable(br_actor* plane);
br_uint32 BrClipPlaneEnabledCount(void);
br_actor* BrClipPlaneEnabled(br_uint32 i);

// The world root lights and clip planes are placed in (null: each tree's root).
br_actor* BrEnvironmentSet(br_actor* root);
br_actor* BrEnvironmentGet(void);

#endif
