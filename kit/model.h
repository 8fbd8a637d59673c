// Models: vertices and faces, and the prepared form the renderer and the
// game's face queries use.
#ifndef KIT_MODEL_H
#define KIT_MODEL_H

#include "kit/material.h"
#include "kit/maths.h"

struct br_actor;
struct br_model;
struct br_render_context;

struct br_vertex {
    br_vector3 p;    // position
    br_vector2 map;  // texture coordinates u, v
    br_uint8 index;  // palette index (8-bit prelit colour)
    br_uint8 red, green, blue;
    br_vector3 n;  // normal as loaded (the prepared form computes its own)
};

// Face flags: the edge from corner k to corner k + 1 (mod 3) is shared
// with a coplanar neighbour (an inner edge).
enum {
    BR_FACEF_COPLANAR_0 = 0x01,
    BR_FACEF_COPLANAR_1 = 0x02,
    BR_FACEF_COPLANAR_2 = 0x04,
};

struct br_face {
    br_uint16 vertices[3];
    br_uint16 smoothing;    // smoothing group mask; faces sharing a bit share vertex normals
    br_material* material;  // null: the actor's (or inherited) material
    br_uint8 index;         // palette index of the face colour
    br_uint8 flags;
    br_colour colour;  // face colour 0xAARRGGBB
    br_vector3 n;      // plane normal, set by BrModelUpdate
    br_scalar d;       // plane distance n . p
};

// The prepared form, made by BrModelUpdate. It holds its own copies of
// everything it needs, so the model's vertex and face arrays may be freed
// afterwards (unless the model is updateable and will be prepared again).
//
// Faces are grouped by material; every group has its own run of prepared
// vertices (a model vertex used by faces of two groups, or by faces with
// no smoothing group in common, appears once per use).
struct br_prep_vertex {
    br_vector3 p;
    br_vector2 map;
    br_vector3 n;      // unit normal (smoothed over the smoothing groups)
    br_uint32 colour;  // 0xIIRRGGBB: the index byte, then red, green, blue
    br_uint16 source;  // index of the model vertex
};

struct br_prep_face {
    br_uint16 vertices[3];  // indices into the group's vertices
    br_uint16 edges[3];     // edge k (corner k to k + 1): 0 = inner edge, else edge number (from 1)
    br_vector3 n;           // unit plane normal
    br_scalar d;            // plane distance
    br_uint16 source;       // index of the model face
    br_uint16 smoothing;
    br_uint8 flags;  // the model face's flags
    br_uint8 index;
    br_colour colour;  // face colour
};

struct br_prep_group {
    br_material* material;  // the group's material (may be changed by the application)
    br_prep_face* faces;    // points into the prepared face array
    br_uint32 nfaces;
    br_prep_vertex* vertices;  // points into the prepared vertex array
    br_uint32 nvertices;
    br_uint32 face_base;  // index of the first face in the prepared face array
    br_uint32 vertex_base;
};

struct br_prepared_model {
    br_prep_group* groups;
    br_uint32 ngroups;
    br_prep_face* faces;
    br_uint32 nfaces;
    br_prep_vertex* vertices;
    br_uint32 nvertices;
    br_uint32 nedges;  // highest edge number
    br_uint32 queued;  // the renderer's queue that may read it (KitRenderReads)
};

// Model flags. Other bits are the application's and are kept as given.
enum {
    BR_MODF_DONT_WELD = 0x0001,
    BR_MODF_CUSTOM_BOUNDS = 0x0008,  // BrModelUpdate keeps bounds and radius
    BR_MODF_CUSTOM = 0x0020,         // the custom hook is called while this is set
    BR_MODF_UPDATEABLE = 0x0080,     // the vertex and face arrays stay and are edited
};

// Update kinds for BrModelUpdate. Any non-zero kind rebuilds the prepared
// form; positions also recompute bounds, radius and face planes.
enum {
    BR_MODU_VERTEX_POSITIONS = 0x0001,
    BR_MODU_VERTEX_COLOURS = 0x0002,
    BR_MODU_VERTEX_MAPPING = 0x0004,
    BR_MODU_VERTEX_NORMALS = 0x0008,
    BR_MODU_FACE_MATERIALS = 0x0010,
    BR_MODU_FACE_COLOURS = 0x0020,
    BR_MODU_VERTICES = 0x0040,
    BR_MODU_FACES = 0x0080,
    BR_MODU_PIVOT = 0x0100,
    BR_MODU_PREPARED = 0x0200,
    BR_MODU_GEOMETRY = 0x00FF,
    BR_MODU_ALL = 0x7FFF,
};

// A model's custom drawing hook: called by the renderer instead of drawing
// the model while the model's flags carry BR_MODF_CUSTOM (a hook may clear
// the flag to be called only once); it may call the renderer's default model
// drawing with the same arguments. on_screen: 0 wholly off, 1 partly, 2
// wholly on screen.
typedef void br_model_custom_cbfn(br_actor* actor, br_model* model, br_material* material, br_render_context* context,
                                  br_uint8 style, int on_screen);

struct br_model {
    char* identifier;
    br_vertex* vertices;
    br_face* faces;
    br_uint16 nvertices;
    br_uint16 nfaces;
    br_uint16 vertex_room;  // elements allocated at vertices (>= nvertices when owned)
    br_uint16 face_room;
    br_vector3 pivot;
    br_uint16 flags;
    br_angle crease_angle;
    br_model_custom_cbfn* custom;
    void* user;
    br_scalar radius;  // of the sphere about the model origin holding every vertex
    br_bounds3 bounds;
    br_prepared_model* prepared;
    void* render_data;       // the renderer's
    br_uint32 update_stamp;  // changed by every BrModelUpdate
};

// A new model with room for the given numbers of vertices and faces (zeroed;
// the counts are set to them). The arrays are resource children of the
// model: the application may replace either pointer by an array of its own
// (shared with another model, say), which BrModelFree then leaves alone.
br_model* BrModelAllocate(const char* name, int nvertices, int nfaces);
// The same with spare room: counts nvertices / nfaces, room for the larger numbers.
br_model* BrModelAllocateRoom(const char* name, int nvertices, int nfaces, int vertex_room, int face_room);
void BrModelFree(br_model* model);
// Builds (again) the prepared form, face planes, bounds and radius. Faces
// with a vertex index outside the vertex count are left out (with a warning).
void BrModelUpdate(br_model* model, br_uint16 flags);
// Frees the prepared form.
void BrModelClearPrepared(br_model* model);
// Frees the model's own vertex and face arrays and sets both counts to 0.
void BrModelFreeGeometry(br_model* model);

#endif
