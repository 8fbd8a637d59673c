// Shared helpers of the collision geometry tests: vectors, world faces,
// shapes and bodies with a box.
#ifndef PHYSICS_COLLISION_TEST_SUPPORT_H
#define PHYSICS_COLLISION_TEST_SUPPORT_H

#include <cmath>
#include <vector>

#include "physics/collision.h"
#include "physics/physics_test_support.h"
#include "platform/memory.h"

inline br_vector3 Vec(float x, float y, float z) {
    br_vector3 v;
    BrVector3Set(&v, x, y, z);
    return v;
}

inline br_bounds3 Box(float x0, float y0, float z0, float x1, float y1, float z1) {
    br_bounds3 b;
    b.min = Vec(x0, y0, z0);
    b.max = Vec(x1, y1, z1);
    return b;
}

// A world face with its normal from the winding (a to b, a to c).
inline tCollision_face Face(br_vector3 a, br_vector3 b, br_vector3 c, uint32_t flags = 0,
                            br_material* material = nullptr) {
    tCollision_face face{};
    face.vertices[0] = a;
    face.vertices[1] = b;
    face.vertices[2] = c;
    br_vector3 ab, ac, n;
    BrVector3Sub(&ab, &b, &a);
    BrVector3Sub(&ac, &c, &a);
    BrVector3Cross(&n, &ab, &ac);
    BrVector3Normalise(&face.normal, &n);
    face.d = BrVector3Dot(&face.normal, &a);
    face.flags = flags;
    face.material = material;
    return face;
}

// A square of ground at height y facing up, as two faces sharing an inner diagonal.
inline void GroundFaces(tCollision_face* out, float half, float y) {
    out[0] = Face(Vec(-half, y, -half), Vec(-half, y, half), Vec(half, y, half), 0x4);
    out[1] = Face(Vec(-half, y, -half), Vec(half, y, half), Vec(half, y, -half), 0x1);
}

// A box shape of the given extent (owned by the test).
inline tCollision_shape* BoxShape(const br_bounds3& box) {
    tCollision_shape* shape = PRAXNewBoxShape(kMem_collision_shape);
    shape->box = box;
    PRAXPrepareShape(shape);
    return shape;
}

inline tCollision_shape* SphereShape(br_vector3 centre, float radius) {
    tCollision_shape* shape = PRAXNewSphereShape(kMem_collision_shape);
    tCollision_shape_sphere* sphere = (tCollision_shape_sphere*)shape;
    sphere->centre = centre;
    sphere->radius = radius;
    shape->box = Box(centre.v[0] - radius, centre.v[1] - radius, centre.v[2] - radius, centre.v[0] + radius,
                     centre.v[1] + radius, centre.v[2] + radius);
    PRAXPrepareShape(shape);
    sphere->radius_squared = radius * radius;
    return shape;
}

// A cube polyhedron with its hull built.
inline tCollision_shape* CubePolyhedron(const br_bounds3& box) {
    tCollision_shape* shape = PRAXNewPolyhedronShape(8, kMem_collision_shape);
    tConvex_hull* hull = &((tCollision_shape_polyhedron*)shape)->hull;
    for (int k = 0; k < 8; k++) {
        BoxCorner(&box, k, &hull->points[k]);
    }
    hull->point_count = 8;
    PRAXPrepareShape(shape);
    return shape;
}

// A body with one shape, its start placement translated by from and its
// trial placement by to.
struct tShape_body : tTest_body {
    explicit tShape_body(tCollision_shape* shape) {
        body.shapes = shape;
        PRAXCalcObjectBounds(&body);
        body.collision_category = 0xffff;
    }
    ~tShape_body() { PRAXFreeShapeList(body.shapes); }
    void Place(br_vector3 from, br_vector3 to) {
        BrMatrix34Translate(&body.matrix, from.v[0], from.v[1], from.v[2]);
        BrMatrix34Translate(&trial(), to.v[0], to.v[1], to.v[2]);
    }
};

#endif
