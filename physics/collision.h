// Collision geometry of the physics library: world face collection and
// segment casts, segment and swept-sphere tests against shapes, the
// world-contact and body-body shape tests, and the world-face cache.
#ifndef PHYSICS_COLLISION_H
#define PHYSICS_COLLISION_H

#include <cstdint>

#include "kit/actor.h"
#include "kit/maths.h"
#include "physics/physics_interface.h"
#include "physics/prax.h"

// ---------------------------------------------------------------- world faces
enum {
    kFace_inner_edges = 0x7,
    kFace_skip_mark = 0x80,
};

// Material flags that make a face visible from both sides.
enum {
    kMaterial_two_sided_either = 0x1800,
    kMaterial_two_sided = 0x1000,
};

// While set, the segment casts skip faces of materials named "!...", ">...", "?...".
extern int32_t gMarked_material_skip;
// While clear, the face collection walks the tree but takes no model faces.
extern int32_t gCollect_model_faces;
// The last collected face whose material is named "!..." (water).
extern tCollision_face* gLast_water_face;

// The world axis-aligned box holding box carried through matrix.
void TransformBoundingBox(br_bounds3* out, const br_bounds3* box, const br_matrix34* matrix);
// Fills centre, radius and world_box from matrix and box.
void TransformFacesToBox(tFace_query* query);
// Both return the room left after writing faces at output.
int CollectActorFacesInBox(const tFace_query* query, br_actor* actor, br_model* model, br_material* material,
                           tCollision_face* output, int room, const br_matrix34* matrix, tPhysics_callbacks* table);
int CollectModelFacesInBox(br_actor* actor, const tFace_query* query, br_model* model, br_material* material,
                           tCollision_face* output, int room, const br_matrix34* matrix);
void IgnoreMarkedMaterialFaces();
void HeedMarkedMaterialFaces();
// 1 when the material's name begins with one of the marks.
int MaterialNameMarked(const br_material* material, const char* marks);

// t is 100 when there is no hit; a hit writes t, the point and the normal
// (turned towards the segment's start).
void LineFaceIntersect(const tCollision_face* face, const br_vector3* start, const br_vector3* vector,
                       br_vector3* normal, br_scalar* t, br_vector3* point);
// Parallel segments from count starts (the wheels' rays); every t starts at 100.
void RaysAgainstFace(int count, const tCollision_face* face, const br_vector3* starts, const br_vector3* vector,
                     br_vector3* normal, br_scalar* t);
// The face of the nearest hit, or null.
tCollision_face* NearestLineFaceHit(const br_vector3* start, const br_vector3* vector, br_vector3* normal, br_scalar* t,
                                    br_vector3* point, tCollision_face* faces, int count);
// The same, passing over faces with the skip mark.
tCollision_face* NearestLineFaceHitUnmarked(const br_vector3* start, const br_vector3* vector, br_vector3* normal,
                                            br_scalar* t, br_vector3* point, tCollision_face* faces, int count);
// The face one unit below the point (retried from raise above it when non-zero), or null.
tCollision_face* FindNearestFaceWithRetry(const br_vector3* point, tCollision_face* faces, int count, br_scalar raise,
                                          br_vector3* out_point);
// A segment against an actor tree; t is 100 when nothing is hit (the
// outputs are then left alone). The normal is in the hit model's frame.
void LineActorIntersect(const br_vector3* start, const br_vector3* vector, br_actor* root, br_vector3* normal,
                        br_scalar* t, br_material** material, br_actor** actor);

typedef int (*tPick_model_callback)(br_actor* actor, br_model* model, br_material* material, const br_vector3* start,
                                    const br_vector3* vector, br_scalar near, br_scalar far);
typedef int (*tPick_face_callback)(br_model* model, br_actor* actor, br_material* material, const br_vector3* start,
                                   const br_vector3* vector, br_scalar t, int group, int face);
int PickActorTreeFaces(br_actor* actor, const br_vector3* start, const br_vector3* vector, br_model* model,
                       br_material* material, tPick_model_callback callback);
int SegmentBoxSlabTest(const br_bounds3* box, const br_vector3* start, const br_vector3* vector, br_scalar near,
                       br_scalar far, br_scalar* out_near, br_scalar* out_far);
int PickModelFacesNear(br_model* model, br_material* material, br_actor* actor, const br_vector3* start,
                       const br_vector3* vector, br_scalar near, br_scalar far, tPick_face_callback callback);
int PickModelCallback(br_actor* actor, br_model* model, br_material* material, const br_vector3* start,
                      const br_vector3* vector, br_scalar near, br_scalar far);
int KeepNearestPick(br_model* model, br_actor* actor, br_material* material, const br_vector3* start,
                    const br_vector3* vector, br_scalar t, int group, int face);

// ---------------------------------------------------------------- shape tests
// Segment results: -1 the start is inside, 0 no hit, positive a hit, 64 a
// touch at the end. Normals point into the shape.
enum { kTouch_at_end = 64 };

int LineBoxIntersect(const br_vector3* s, const br_vector3* e, const br_bounds3* box, br_vector3* point, br_scalar* t);
// The inward unit normal of a box face code.
void BoxCodeNormal(int code, br_vector3* normal);
int PointNearBox(const br_bounds3* box, const br_vector3* point, br_scalar tolerance_squared, br_vector3* closest);
int LineBoxTouch(const br_vector3* s, const br_vector3* e, const br_bounds3* box, br_vector3* point, br_vector3* normal,
                 br_scalar* t);
// normal may be null.
int LineSphereIntersect(const br_vector3* s, const br_vector3* e, const tCollision_shape_sphere* sphere,
                        br_vector3* point, br_vector3* normal, br_scalar* t);
// As LineSphereIntersect, else 2 for an end in the thin shell outside.
int LineSphereTouch(const br_vector3* s, const br_vector3* e, const tCollision_shape_sphere* sphere, br_vector3* point,
                    br_vector3* normal, br_scalar* t);
// Planes with inward normals; returns the entry plane's index + 1 on a hit.
int LinePolyhedronIntersect(const br_vector3* s, const br_vector3* e, int plane_count, const br_vector4* planes,
                            br_vector3* point, br_scalar margin, br_scalar* t);
int LinePolyhedronTouch(const br_vector3* s, const br_vector3* e, const tConvex_hull* hull, br_vector3* point,
                        br_vector3* normal, br_scalar* t);
// By the shape's type; normal may be null. A type above 4 is physics error 1.
int LineShapeIntersect(const br_vector3* s, const br_vector3* e, const tCollision_shape* shape, br_vector3* point,
                       br_scalar* t, br_vector3* normal);
int LineShapeTouch(const br_vector3* s, const br_vector3* e, const tCollision_shape* shape, br_vector3* point,
                   br_vector3* normal, br_scalar* t);

// Swept spheres: a sphere whose centre moves from s to e; t is 100 when nothing is hit.
void SweptSphereSphereHit(const tCollision_shape_sphere* a, br_scalar radius_b, const br_vector3* s,
                          const br_vector3* e, br_vector3* normal, br_scalar* t);
void SphereSphereEndTouch(const br_vector3* centre, const br_vector3* e, br_scalar radius, br_vector3* normal,
                          br_scalar* t);
// Against the edge p to q; its ends are tested as points when test_p / test_q are not negative.
void SweptSphereEdgeHit(const br_vector3* p, const br_vector3* q, const br_vector3* s, const br_vector3* e,
                        const tCollision_shape_sphere* sphere, br_vector3* point, br_vector3* normal, br_scalar* t,
                        int test_p, int test_q);
void SphereEdgeEndTouch(const br_vector3* p, const br_vector3* q, const br_vector3* edge, br_scalar edge_squared,
                        const br_vector3* e, const tCollision_shape_sphere* sphere, br_vector3* point,
                        br_vector3* normal, br_scalar* t);
void SweptSpherePointHit(const br_vector3* x, const br_vector3* s, const br_vector3* d,
                         const tCollision_shape_sphere* sphere, br_vector3* point, br_vector3* normal, br_scalar* t);
void SweptSphereBoxHit(br_scalar radius, const br_bounds3* box, const br_vector3* s, const br_vector3* e,
                       br_vector3* point, br_vector3* normal, br_scalar* t);
void SweptSpherePolyhedronHit(br_scalar radius, int plane_count, const br_vector4* planes, const br_vector3* s,
                              const br_vector3* e, br_vector3* point, br_vector3* normal, br_scalar* t);
void SweptSphereFaceHit(const tCollision_face* face, const br_vector3* s, const br_vector3* e, br_scalar radius,
                        br_vector3* normal, br_scalar* t);

// ---------------------------------------------------------------- shape point sets
enum { kMax_shape_points = 64 };

// The points and edges of a shape, each point at the start and the end of
// the movement tested, with a mark.
struct tShape_points {
    int count;
    int edge_count;
    const tHull_edge* edges;
    br_vector3 local[kMax_shape_points];
    br_vector3 start[kMax_shape_points];
    br_vector3 end[kMax_shape_points];
    uint8_t mark[kMax_shape_points];
};

// The twelve edges of a box's corners.
extern const tHull_edge kBox_edges[12];
// Corner k of a box.
void BoxCorner(const br_bounds3* box, int k, br_vector3* out);
// Fills count, edges and local points (marks cleared). A type above 4 is
// physics error 1; more points than the set holds, or an edge naming a
// point it does not have, is physics error 14.
void BuildShapePoints(const tCollision_shape* shape, tShape_points* points);
// Corner or point k of a shape in its own frame.
void ShapePointInOwnFrame(br_vector3* out, const tCollision_shape* shape, int k);

// ---------------------------------------------------------------- world contacts
// While set, the world test works at the start placement alone.
extern int32_t gStatic_probe;
// The body CollideBodyWithOthers last found touching, or null.
extern tCollision_object* gLast_touched_body;

void WorldToLocalPoint(br_vector3* out, const br_vector3* point, const br_matrix34* matrix);
// Touching boxes overlap; a non-finite coordinate overlaps nothing.
int BoxesOverlap(const br_bounds3* a, const br_bounds3* b);

// The body against its cached world faces: the contacts added behind count.
int FindBodyWorldContacts(tCollision_object* body, tContact* buffer, int count);
int AddWorldContact(tContact* slice, const br_vector3* point, br_scalar sort_value, const br_vector3* normal, int n,
                    tCollision_object* body, int kind, tCollision_face* face, const br_vector3* second_point);
int CullShapeFaces(tCollision_object* body, tCollision_shape* shape, const br_matrix34* move);
int AddSphereEdgeContacts(tCollision_object* body, const tCollision_shape_sphere* sphere, tContact* slice, int n,
                          const tShape_points* points);
int AddEdgePenetrationContacts(tCollision_object* body, tContact* slice, int n, tShape_points* points, int* reported);
int AddPointSweepContacts(tCollision_object* body, tContact* slice, int n, const tShape_points* points);
int AddFaceEdgeContacts(tCollision_object* body, tCollision_shape* shape, tContact* slice, int n,
                        const tShape_points* points);
int AddWorldEdgeContacts(tCollision_object* body, const tCollision_shape* shape, tContact* slice, int n,
                         const tShape_points* points, tCollision_face* face, const br_vector3* p, const br_vector3* q);
// A moving edge (a0 + t da, b0 + t db) against a fixed edge p0 + r e; 1 when
// a better hit went into the record. With body_b the fixed edge is b's (in
// b's frame) and the record's normal_b holds the world normal.
int SweptEdgeEdgeHit(const br_vector3* p0, const br_vector3* e, const br_vector3* a0, const br_vector3* b0,
                     const br_vector3* da, const br_vector3* db, tContact* record, tCollision_object* body_a,
                     tCollision_object* body_b);
int EndEdgeEdgeTouch(const br_vector3* p0, const br_vector3* e, const br_vector3* a0, const br_vector3* b0,
                     const br_vector3* da, const br_vector3* db, tContact* record, tCollision_object* body_a,
                     tCollision_object* body_b);
int ShapeEdgesTouchShape(tCollision_object* a, tCollision_object* b, const tCollision_shape* shape_a,
                         const tCollision_shape* shape_b);
int BodiesTouch(tCollision_object* a, tCollision_object* b);
int BodyTreeTouches(tCollision_object* body, tCollision_object* other);
// 0 when the body overlaps the world or a body of the list (direction set), -1 when free.
int CollideBodyWithOthers(tCollision_object* body, tCollision_object* list, br_vector3* direction,
                          tPhysics_callbacks* table);
// Copies the previous iteration's contacts that are not of kind 9 behind
// count while fewer than 40 are held; returns the new count.
int AppendPreviousContacts(tContact* buffer, int count, const tContact* previous, int previous_count);

// ---------------------------------------------------------------- body contacts
int FindBodyBodyContacts(tCollision_object* a, tCollision_object* b, tContact* buffer, int count);
int AddBodyContact(tContact* slice, const br_vector3* point_a, br_scalar sort_value, const br_vector3* point_b,
                   const br_vector3* world_normal, int n, tCollision_object* a, tCollision_object* b, int kind,
                   br_scalar aux);

// ---------------------------------------------------------------- world-face cache
enum { kMax_cached_faces = 300 };

extern tCollision_face gCached_faces[kMax_cached_faces];
extern int gCached_face_count;

// 1 while the body's range of cached faces is still whole.
int BodyFacesValid(const tCollision_object* body);
// Refreshes the body's range of cached world faces.
void CacheBodyWorldFaces(tCollision_object* body, tPhysics_callbacks* table);

#endif
