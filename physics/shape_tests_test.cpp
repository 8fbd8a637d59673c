/*
 * Checks the segment tests and the swept sphere tests against boxes, convex polyhedra, spheres,
 * edges and faces. Fixed cases pin down codes, fractions, normals and small contact tolerances
 * with numbers that can be worked out by hand; seeded random cases compare hit fractions with a
 * plain walk along the segment. The segment tests answer with a code: 0 for a miss, -1 for a start
 * inside, above 0 for a hit. The swept tests answer through the fraction t, where 100 stands for
 * no hit. BoxPlanes turns a box into planes, so one box can go through both the box and the
 * polyhedron routines.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics/collision.h"
#include "physics/collision_test_support.h"
#include "platform/random.h"

namespace {

const br_bounds3 kUnit = Box(-1, -1, -1, 1, 1, 1);

br_vector3 Along(const br_vector3& s, const br_vector3& e, float t) {
    return Vec(s.v[0] + (e.v[0] - s.v[0]) * t, s.v[1] + (e.v[1] - s.v[1]) * t, s.v[2] + (e.v[2] - s.v[2]) * t);
}

// Points on the surface count as inside when shrink is 0. A positive shrink pulls each face in and
// a negative one pushes it out: for kUnit, -0.0001 accepts x = 1.00005.
bool InsideBox(const br_bounds3& b, const br_vector3& p, float shrink = 0.0f) {
    for (int a = 0; a < 3; a++) {
        if (p.v[a] < b.min.v[a] + shrink || p.v[a] > b.max.v[a] - shrink) {
            return false;
        }
    }
    return true;
}

// The six inward planes of a box.
void BoxPlanes(const br_bounds3& b, br_vector4 planes[6]) {
    // Each plane is (normal, w) with normal . p + w >= 0 inside the box. For kUnit, axis x gives
    // (1, 0, 0, 1), that is x >= -1, and (-1, 0, 0, 1), that is x <= 1. The low face goes to index
    // 2a and the high one to 2a + 1, an order the polyhedron codes below depend on.
    for (int a = 0; a < 3; a++) {
        planes[a * 2] = br_vector4{{0, 0, 0, -b.min.v[a]}};
        planes[a * 2].v[a] = 1.0f;
        planes[a * 2 + 1] = br_vector4{{0, 0, 0, b.max.v[a]}};
        planes[a * 2 + 1].v[a] = -1.0f;
    }
}

TEST(LineBoxIntersect, StartsInsideOrOnTheSurface) {
    br_vector3 point;
    float t = -5.0f;
    br_vector3 s = Vec(0.5f, 0, 0), e = Vec(3, 0, 0);
    EXPECT_EQ(LineBoxIntersect(&s, &e, &kUnit, &point, &t), -1);
    EXPECT_FLOAT_EQ(point.v[0], 0.5f);
    EXPECT_EQ(t, -5.0f);  // not written
    s = Vec(1, 0, 0);     // on the surface, moving out
    EXPECT_EQ(LineBoxIntersect(&s, &e, &kUnit, &point, &t), -1);
}

// A code is 1, 2 or 3 for the high x, y or z face and 4 more for the low one. The normals point
// into the box. In the last case x reaches 1 at 2/4 = 0.5 and y at 3/4 = 0.75; the segment is
// inside only after the later of the two, so y decides.
TEST(LineBoxIntersect, FaceCodesAndInwardNormals) {
    struct {
        br_vector3 s, e;
        int code;
        br_vector3 normal;
    } cases[] = {
        {Vec(3, 0, 0), Vec(0, 0, 0), 1, Vec(-1, 0, 0)},  {Vec(0, 3, 0), Vec(0, 0, 0), 2, Vec(0, -1, 0)},
        {Vec(0, 0, 3), Vec(0, 0, 0), 3, Vec(0, 0, -1)},  {Vec(-3, 0, 0), Vec(0, 0, 0), 5, Vec(1, 0, 0)},
        {Vec(0, -3, 0), Vec(0, 0, 0), 6, Vec(0, 1, 0)},  {Vec(0, 0, -3), Vec(0, 0, 0), 7, Vec(0, 0, 1)},
        {Vec(3, 3, 0), Vec(0, 0, 0), 1, Vec(-1, 0, 0)},   // 45 degrees through the edge: x first on a tie
        {Vec(3, 4, 0), Vec(-1, 0, 0), 2, Vec(0, -1, 0)},  // the larger fraction wins
    };
    for (const auto& c : cases) {
        br_vector3 point, normal;
        float t;
        int code = LineBoxIntersect(&c.s, &c.e, &kUnit, &point, &t);
        EXPECT_EQ(code, c.code);
        BoxCodeNormal(code, &normal);
        for (int a = 0; a < 3; a++) {
            EXPECT_EQ(normal.v[a], c.normal.v[a]);
        }
    }
}

// Neither segment reaches the box: they stop 0.004 and 0.006 above the face y = 1, either side of
// the tolerance. The nearer one reports a touch with t = 1, and its point is put on the face at y
// = 1, not left at 1.004.
TEST(LineBoxTouch, AnEndShortOfAFace) {
    struct {
        float gap;
        int code;
    } cases[] = {{0.004f, kTouch_at_end}, {0.006f, 0}};
    for (const auto& c : cases) {
        br_vector3 s = Vec(0, 3, 0), e = Vec(0.2f, 1.0f + c.gap, 0.3f), point, normal;
        float t = 0;
        EXPECT_EQ(LineBoxTouch(&s, &e, &kUnit, &point, &normal, &t), c.code) << c.gap;
        if (c.code != 0) {
            EXPECT_EQ(t, 1.0f);
            EXPECT_FLOAT_EQ(normal.v[1], -1.0f);  // into the box
            EXPECT_FLOAT_EQ(point.v[1], 1.0f);
        }
    }
}

TEST(LinePolyhedronIntersect, ParallelOutsideAndMargins) {
    br_vector4 planes[6];
    BoxPlanes(kUnit, planes);
    br_vector3 point;
    float t;
    // Along the x = 1 face plane but outside it.
    br_vector3 s = Vec(1.5f, -3, 0), e = Vec(1.5f, 3, 0);
    EXPECT_EQ(LinePolyhedronIntersect(&s, &e, 6, planes, &point, 0.0f, &t), 0);
    // Parallel to x but inside that slab: the y planes decide.
    s = Vec(0.5f, -3, 0);
    e = Vec(0.5f, 3, 0);
    // The code is the index of the entered plane plus one: the low y plane has index 2, and the
    // high one, hit further down, index 3. From y = -3 to 3, y = -1 is reached after 2 of 6 units.
    EXPECT_EQ(LinePolyhedronIntersect(&s, &e, 6, planes, &point, 0.0f, &t), 3);  // enters at y >= -1
    EXPECT_FLOAT_EQ(t, 2.0f / 6.0f);
    // Ends 0.004 outside a face: a hit only with the margin.
    s = Vec(0, 3, 0);
    e = Vec(0, 1.004f, 0);
    EXPECT_EQ(LinePolyhedronIntersect(&s, &e, 6, planes, &point, 0.0f, &t), 0);
    EXPECT_EQ(LinePolyhedronIntersect(&s, &e, 6, planes, &point, 0.005f, &t), 4);
}

TEST(LinePolyhedronTouch, NormalsAreNeverZero) {
    tCollision_shape* cube = CubePolyhedron(kUnit);
    const tConvex_hull* hull = &((tCollision_shape_polyhedron*)cube)->hull;
    br_vector3 point, normal;
    float t;
    // Starting inside.
    br_vector3 s = Vec(0, 0, 0), e = Vec(0, 0, 0.1f);
    EXPECT_EQ(LinePolyhedronTouch(&s, &e, hull, &point, &normal, &t), -1);
    EXPECT_EQ(normal.v[0], 1.0f);
    // Ending 0.004 beyond an edge of two faces: the two normals summed.
    s = Vec(3, 3, 0);
    e = Vec(1.003f, 1.003f, 0);
    // The end is 0.003 outside both x = 1 and y = 1. The inward normals (-1, 0, 0) and (0, -1, 0)
    // add up to length 1.414, so the sum has to be scaled back, giving -0.7071 on each axis.
    EXPECT_EQ(LinePolyhedronTouch(&s, &e, hull, &point, &normal, &t), kTouch_at_end);
    EXPECT_NEAR(BrVector3Length(&normal), 1.0f, 1e-6f);
    EXPECT_NEAR(normal.v[0], -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(normal.v[1], -std::sqrt(0.5f), 1e-5f);
    PRAXFreeShape(cube);
}

// The shell reaches about 0.002 past the radius: 1.0019 touches and 1.0021 does not. A touch gives
// code 2 and t = 1, and its point is moved onto the surface at y = 1.
TEST(LineSphere, TheThinShellOutside) {
    tCollision_shape* shape = SphereShape(Vec(0, 0, 0), 1.0f);
    const tCollision_shape_sphere* sphere = (const tCollision_shape_sphere*)shape;
    struct {
        float end;  // distance of the end from the centre
        int code;
    } cases[] = {{1.001f, 2}, {1.0019f, 2}, {1.0021f, 0}, {1.5f, 0}};
    for (const auto& c : cases) {
        br_vector3 s = Vec(0, 3, 0), e = Vec(0, c.end, 0), point, normal;
        float t;
        EXPECT_EQ(LineSphereTouch(&s, &e, sphere, &point, &normal, &t), c.code) << c.end;
        if (c.code == 2) {
            EXPECT_EQ(t, 1.0f);
            EXPECT_FLOAT_EQ(normal.v[1], -1.0f);
            EXPECT_FLOAT_EQ(point.v[1], 1.0f);
        }
    }
    br_vector3 s = Vec(0, 0.5f, 0), e = Vec(0, 3, 0), point;
    float t;
    EXPECT_EQ(LineSphereIntersect(&s, &e, sphere, &point, nullptr, &t), -1);
    PRAXFreeShape(shape);
}

// An unknown type must raise an error in both the intersect and the touch test, while a wire frame
// is a known type and answers 0 without one.
TEST(LineShape, UnknownTypesAreErrorOne) {
    tCollision_shape shape{};
    shape.type = 7;
    br_vector3 s = Vec(0, 0, 0), e = Vec(1, 0, 0), point, normal;
    float t;
    EXPECT_EQ(PhysicsErrorOf([&] { LineShapeIntersect(&s, &e, &shape, &point, &t, nullptr); }),
              kPhysics_error_shape_type);
    EXPECT_EQ(PhysicsErrorOf([&] { LineShapeTouch(&s, &e, &shape, &point, &normal, &t); }), kPhysics_error_shape_type);
    shape.type = kShape_wire_frame;
    EXPECT_EQ(LineShapeIntersect(&s, &e, &shape, &point, &t, nullptr), 0);
}

// Random segments against random boxes: the hit fraction against the first
// of many samples along the segment that lies in the box, and the
// polyhedron test of the box's planes against the box test.
TEST(SegmentTests, BoxesAgreeWithSampling) {
    SeedRandom(20261231);
    const int samples = 1000;
    int hits = 0;
    for (int n = 0; n < 1000; n++) {
        br_bounds3 box;
        for (int a = 0; a < 3; a++) {
            float c = RandomFloatInRange(-2, 2), h = RandomFloatInRange(0.2f, 1.5f);
            box.min.v[a] = c - h;
            box.max.v[a] = c + h;
        }
        br_vector3 s, e;
        for (int a = 0; a < 3; a++) {
            s.v[a] = RandomFloatInRange(-5, 5);
            e.v[a] = RandomFloatInRange(-5, 5);
        }
        br_vector3 point;
        float t = 0;
        int code = LineBoxIntersect(&s, &e, &box, &point, &t);
        int first = -1;
        for (int i = 0; i <= samples && first < 0; i++) {
            if (InsideBox(box, Along(s, e, (float)i / samples))) {
                first = i;
            }
        }
        if (code == -1) {
            EXPECT_EQ(first, 0);
            continue;
        }
        if (code == 0) {
            // After a miss no sample may be deeper than 0.001 inside. The slack leaves room for a
            // segment that grazes a face or corner, where rounding could decide either way.
            for (int i = 0; i <= samples; i++) {
                EXPECT_FALSE(InsideBox(box, Along(s, e, (float)i / samples), 1e-3f)) << n;
            }
            continue;
        }
        hits++;
        ASSERT_GE(first, 0) << n;
        // The first inside sample lies at most one step after the true entry: an entry at 0.4503
        // is first seen by sample 451, at 0.451. The bound is therefore one step of 0.001 plus a
        // little for rounding.
        EXPECT_NEAR(t, (float)first / samples, 1.0f / samples + 1e-4f) << n;
        EXPECT_TRUE(InsideBox(box, point, -1e-4f)) << n;
        br_vector4 planes[6];
        BoxPlanes(box, planes);
        br_vector3 point2;
        float t2;
        EXPECT_GT(LinePolyhedronIntersect(&s, &e, 6, planes, &point2, 0.0f, &t2), 0) << n;
        EXPECT_NEAR(t2, t, 1e-4f) << n;
    }
    // Guards against a run in which nearly all segments miss and the checks above prove little.
    EXPECT_GT(hits, 40);
}

TEST(SegmentTests, SpheresAgreeWithSampling) {
    SeedRandom(77);
    const int samples = 1000;
    int hits = 0;
    for (int n = 0; n < 400; n++) {
        tCollision_shape_sphere sphere{};
        sphere.centre = Vec(RandomFloatInRange(-2, 2), RandomFloatInRange(-2, 2), RandomFloatInRange(-2, 2));
        sphere.radius = RandomFloatInRange(0.2f, 2.0f);
        // The sphere is filled by hand, so the squared radius has to be kept in step with the
        // radius.
        sphere.radius_squared = sphere.radius * sphere.radius;
        br_vector3 s, e;
        for (int a = 0; a < 3; a++) {
            s.v[a] = RandomFloatInRange(-5, 5);
            e.v[a] = RandomFloatInRange(-5, 5);
        }
        auto inside = [&](const br_vector3& p, float shrink) {
            br_vector3 d;
            BrVector3Sub(&d, &p, &sphere.centre);
            return BrVector3Length(&d) < sphere.radius - shrink;
        };
        br_vector3 point, normal;
        float t = 0;
        int code = LineSphereIntersect(&s, &e, &sphere, &point, &normal, &t);
        int first = -1;
        for (int i = 0; i <= samples && first < 0; i++) {
            if (inside(Along(s, e, (float)i / samples), 0.0f)) {
                first = i;
            }
        }
        if (code == -1) {
            EXPECT_EQ(first, 0);
        } else if (code == 0) {
            for (int i = 0; i <= samples; i++) {
                EXPECT_FALSE(inside(Along(s, e, (float)i / samples), 1e-3f)) << n;
            }
        } else {
            hits++;
            ASSERT_GE(first, 0) << n;
            EXPECT_NEAR(t, (float)first / samples, 1.0f / samples + 1e-4f) << n;
            EXPECT_NEAR(BrVector3Length(&normal), 1.0f, 1e-5f);
        }
    }
    EXPECT_GT(hits, 30);
}

// Whatever the segment, a touch or a hit of a polyhedron comes with a unit normal.
TEST(SegmentTests, PolyhedronTouchNormalsAreUnit) {
    SeedRandom(4242);
    tCollision_shape* cube = CubePolyhedron(Box(-1, -0.5f, -2, 1, 0.5f, 2));
    const tConvex_hull* hull = &((tCollision_shape_polyhedron*)cube)->hull;
    int touches = 0;
    for (int n = 0; n < 2000; n++) {
        br_vector3 s, e, point, normal;
        for (int a = 0; a < 3; a++) {
            s.v[a] = RandomFloatInRange(-3, 3);
            e.v[a] = RandomFloatInRange(-3, 3);
        }
        // Random ends would seldom land in the thin touch zone, so every second segment ends 0 to
        // 0.006 outside a face plane. For even n, n % 3 goes 0, 2, 1 and so covers all three axes.
        if (n % 2 == 0) {
            // Ends near a face, an edge or a corner.
            int a = n % 3;
            e.v[a] = RandomIntInRange(0, 1) ? cube->box.max.v[a] + RandomFloatInRange(0, 0.006f)
                                            : cube->box.min.v[a] - RandomFloatInRange(0, 0.006f);
        }
        float t;
        int code = LinePolyhedronTouch(&s, &e, hull, &point, &normal, &t);
        if (code != 0) {
            EXPECT_NEAR(BrVector3Length(&normal), 1.0f, 1e-5f) << n;
            touches += code == kTouch_at_end;
        }
    }
    EXPECT_GT(touches, 10);
    PRAXFreeShape(cube);
}

TEST(SweptSphereSphere, TheShellOutsideTheCombinedRadius) {
    // The fixed sphere sits at the origin with radius 1 and the moving one has radius 1, so they
    // meet when the centres are 2 apart. From x = 4 to 0 that is after 2 of 4 units.
    tCollision_shape_sphere a{};
    a.radius = 1.0f;
    a.radius_squared = 1.0f;
    br_vector3 normal = Vec(9, 9, 9);
    float t;
    // Meets head on at t = 0.5.
    br_vector3 s = Vec(4, 0, 0), e = Vec(0, 0, 0);
    SweptSphereSphereHit(&a, 1.0f, &s, &e, &normal, &t);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(normal.v[0], -1.0f);
    // Passing 0.001 outside the combined radius: no swept hit; the end lies
    // far away, so no touch either.
    s = Vec(-3, 2.001f, 0);
    e = Vec(3, 2.001f, 0);
    SweptSphereSphereHit(&a, 1.0f, &s, &e, &normal, &t);
    EXPECT_EQ(t, 100.0f);
    // Stopping beside it within the shell: a touch at the end.
    e = Vec(0, 2.001f, 0);
    // The end is 2.001 from the fixed centre, within the shell; 2.0025 below is past it.
    SweptSphereSphereHit(&a, 1.0f, &s, &e, &normal, &t);
    EXPECT_EQ(t, 1.0f);
    EXPECT_NEAR(normal.v[1], -1.0f, 1e-6f);
    e = Vec(0, 2.0025f, 0);
    SweptSphereSphereHit(&a, 1.0f, &s, &e, &normal, &t);
    EXPECT_EQ(t, 100.0f);
}

TEST(SweptSphere, BoxPolyhedronAndEdge) {
    br_vector3 point, normal;
    float t;
    br_vector3 s = Vec(0, 3, 0), e = Vec(0, 0, 0);
    SweptSphereBoxHit(0.5f, &kUnit, &s, &e, &point, &normal, &t);
    EXPECT_FLOAT_EQ(t, 1.5f / 3.0f);
    EXPECT_FLOAT_EQ(normal.v[1], -1.0f);
    EXPECT_FLOAT_EQ(point.v[1], 1.0f);
    br_vector4 planes[6];
    BoxPlanes(kUnit, planes);
    SweptSpherePolyhedronHit(0.5f, 6, planes, &s, &e, &point, &normal, &t);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(normal.v[1], -1.0f);
    // Across an edge along z at height 0: reached when the centre is 0.5 above it.
    tCollision_shape_sphere sphere{};
    sphere.radius = 0.5f;
    sphere.radius_squared = 0.25f;
    br_vector3 p = Vec(0, 0, -1), q = Vec(0, 0, 1);
    SweptSphereEdgeHit(&p, &q, &s, &e, &sphere, &point, &normal, &t, 0, 0);
    EXPECT_FLOAT_EQ(t, 2.5f / 3.0f);
    EXPECT_FLOAT_EQ(normal.v[1], -1.0f);  // from the centre towards the edge
    // Beyond the edge's end: its end point is met when asked for, else nothing.
    p = Vec(0, 0, 1);
    q = Vec(0, 0, 3);
    br_vector3 s2 = Vec(0, 3, 0.9f), e2 = Vec(0, 0, 0.9f);
    // The path runs at z = 0.9, which is 0.1 before the edge starts, so the nearest point is the
    // end at z = 1. With 0, 0 that end can be hit; with -1, -1 below it is left out.
    SweptSphereEdgeHit(&p, &q, &s2, &e2, &sphere, &point, &normal, &t, 0, 0);
    EXPECT_LT(t, 1.0f);
    EXPECT_FLOAT_EQ(point.v[2], 1.0f);
    SweptSphereEdgeHit(&p, &q, &s2, &e2, &sphere, &point, &normal, &t, -1, -1);
    EXPECT_EQ(t, 100.0f);
}

TEST(SweptSphereFace, SidesAndMarkedMaterials) {
    tCollision_face ground[2];
    GroundFaces(ground, 5, 0);
    br_vector3 normal;
    float t;
    br_vector3 s = Vec(1, 2, 1), e = Vec(1, 0, 1);
    SweptSphereFaceHit(&ground[0], &s, &e, 0.5f, &normal, &t);
    EXPECT_FLOAT_EQ(t, 0.75f);
    EXPECT_FLOAT_EQ(normal.v[1], 1.0f);
    // From behind: only a two-sided material is hit, with the normal turned.
    br_vector3 s2 = Vec(1, -2, 1), e2 = Vec(1, 0, 1);
    SweptSphereFaceHit(&ground[0], &s2, &e2, 0.5f, &normal, &t);
    EXPECT_EQ(t, 100.0f);
    br_material two_sided{};
    two_sided.flags = kMaterial_two_sided;
    // The face holds a bare pointer to this local material, so the material has to outlive each
    // use of the face.
    ground[0].material = &two_sided;
    SweptSphereFaceHit(&ground[0], &s2, &e2, 0.5f, &normal, &t);
    EXPECT_FLOAT_EQ(t, 0.75f);
    EXPECT_FLOAT_EQ(normal.v[1], -1.0f);
    // Marked names are never hit, whatever the switch.
    char water[] = "!WATER";
    br_material marked{};
    marked.identifier = water;
    ground[0].material = &marked;
    HeedMarkedMaterialFaces();
    SweptSphereFaceHit(&ground[0], &s, &e, 0.5f, &normal, &t);
    EXPECT_EQ(t, 100.0f);
    IgnoreMarkedMaterialFaces();
    // Already touching: no hit.
    ground[0].material = nullptr;
    br_vector3 s3 = Vec(1, 0.4f, 1);
    // The centre starts at height 0.4, closer than the radius 0.5, so the sweep has no moment of
    // first contact.
    SweptSphereFaceHit(&ground[0], &s3, &e, 0.5f, &normal, &t);
    EXPECT_EQ(t, 100.0f);
}

}  // namespace
