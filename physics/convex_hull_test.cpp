/*
 * Builds hulls from small hand-made shapes and seeded random clouds, then checks result codes,
 * counts, edges and planes. Input goes into the same record the builder writes its result to, so a
 * test that needs the input afterwards keeps its own copy. The reduction tests start from a model
 * instead and get the chosen vertex indices back in an array the test supplies. Random input
 * always follows a fixed seed, which makes a failing round repeatable, but the model helper seeds
 * the generator too, so the order of drawing and constructing matters.
 */
#include "physics/convex_hull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "kit/kit_memory.h"
#include "platform/random.h"

namespace {

// Owns one hull for the length of a test. n is the room allocated, and Set does not check it, so
// no more than n points may be passed. Copying a holder would free the same block twice; keep it a
// local.
struct tHull_holder {
    tConvex_hull* hull;
    explicit tHull_holder(int n) : hull(NewConvexHull(n)) {}
    ~tHull_holder() { BrMemFree(hull); }
    void Set(const std::vector<br_vector3>& points) {
        for (size_t i = 0; i < points.size(); i++) {
            hull->points[i] = points[i];
        }
        hull->point_count = (int)points.size();
    }
};

br_vector3 V(float x, float y, float z) {
    br_vector3 v;
    BrVector3Set(&v, x, y, z);
    return v;
}

float PlaneValue(const br_vector4& plane, const br_vector3& p) {
    return plane.v[0] * p.v[0] + plane.v[1] * p.v[1] + plane.v[2] * p.v[2] + plane.v[3];
}

// Every edge joins two distinct vertices and appears once.
void ExpectSoundEdges(const tConvex_hull* hull) {
    // Pairs are stored smaller index first, so 3-1 and 1-3 count as the same edge. A failed ASSERT
    // leaves only this helper; the calling test carries on.
    std::set<std::pair<int, int>> seen;
    for (int e = 0; e < hull->edge_count; e++) {
        int a = hull->edges[e].v[0], b = hull->edges[e].v[1];
        ASSERT_LT(a, hull->point_count);
        ASSERT_LT(b, hull->point_count);
        ASSERT_NE(a, b);
        EXPECT_TRUE(seen.insert({std::min(a, b), std::max(a, b)}).second) << "edge " << a << "-" << b;
    }
}

TEST(ConvexHull, FivePointsGiveATriangularBipyramid) {
    tHull_holder h(5);
    h.Set({V(0, 0, 1), V(0, 0, -1), V(1, 0, 0), V(-0.5f, 0.866f, 0), V(-0.5f, -0.866f, 0)});
    ASSERT_EQ(BuildConvexHull(h.hull), kHull_built);
    EXPECT_EQ(h.hull->point_count, 5);
    // Three edges run round the middle triangle and three go to each tip: 3 + 6 = 9. Each tip has
    // three faces, giving 6.
    EXPECT_EQ(h.hull->edge_count, 9);
    EXPECT_EQ(h.hull->face_count, 6);
    ExpectSoundEdges(h.hull);
    // The origin lies strictly inside this shape, so a positive value on every face means the
    // normals point inward.
    br_vector3 origin = V(0, 0, 0);
    for (int f = 0; f < h.hull->face_count; f++) {
        EXPECT_GT(PlaneValue(h.hull->faces[f], origin), 0.0f) << "face " << f;
        br_vector3 n = V(h.hull->faces[f].v[0], h.hull->faces[f].v[1], h.hull->faces[f].v[2]);
        EXPECT_NEAR(BrVector3Length(&n), 1.0f, 1e-5f);
    }
}

TEST(ConvexHull, ASquareIsFlatWithFourEdgesClosingTheLoop) {
    tHull_holder h(4);
    h.Set({V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0)});
    ASSERT_EQ(BuildConvexHull(h.hull), kHull_flat);
    EXPECT_EQ(h.hull->point_count, 4);
    EXPECT_EQ(h.hull->edge_count, 4);
    EXPECT_EQ(h.hull->face_count, 1);
    // The edges must be 0-1, 1-2, 2-3 and 3-0; the modulo closes the last one.
    for (int e = 0; e < 4; e++) {
        EXPECT_EQ(h.hull->edges[e].v[0], e);
        EXPECT_EQ(h.hull->edges[e].v[1], (e + 1) % 4);
    }
    // The plane holds the polygon: distance = normal . first vertex.
    const br_vector4& plane = h.hull->faces[0];
    // Either direction of the normal is accepted. The distance is 0 because the square's plane
    // passes through the origin.
    EXPECT_FLOAT_EQ(std::fabs(plane.v[2]), 1.0f);
    EXPECT_FLOAT_EQ(plane.v[3], 0.0f);
}

TEST(ConvexHull, PointsOnALineGiveResultOne) {
    tHull_holder h(4);
    h.Set({V(0, 0, 0), V(1, 1, 1), V(2, 2, 2), V(3, 3, 3)});
    EXPECT_EQ(BuildConvexHull(h.hull), kHull_collinear);
    // The build works in place, so the points and their count are set again before the second
    // call.
    h.Set({V(0, 0, 0), V(1, 1, 1), V(2, 2, 2), V(3, 3, 3)});
    EXPECT_EQ(BuildFlatHull(h.hull), kHull_collinear);
}

TEST(ConvexHull, InnerAndFacePointsAreNotVertices) {
    tHull_holder h(7);
    // A tetrahedron, its centre, and a point on the middle of one face.
    h.Set({V(0, 0, 0), V(2, 0, 0), V(0, 2, 0), V(0, 0, 2), V(0.3f, 0.3f, 0.3f), V(0.5f, 0.5f, 0), V(0, 0, 2)});
    ASSERT_EQ(BuildConvexHull(h.hull), kHull_built);
    // Seven points go in and four stay: the centre, the point on the z = 0 face and the repeated
    // corner (0, 0, 2) all drop out.
    EXPECT_EQ(h.hull->point_count, 4);
    EXPECT_EQ(h.hull->edge_count, 6);
    EXPECT_EQ(h.hull->face_count, 4);
}

TEST(ConvexHull, FlatHullOrdersAPolygonAndDropsInnerPoints) {
    tHull_holder h(6);
    // A hexagon's corners out of order and a point in the middle, in z = 2.
    h.Set({V(1, 0, 2), V(-1, 0, 2), V(0.5f, 0.866f, 2), V(0, 0, 2), V(-0.5f, -0.866f, 2), V(0.5f, -0.866f, 2)});
    // A polygon is plain success (0) here, whereas BuildConvexHull reports the flat case as 2.
    ASSERT_EQ(BuildFlatHull(h.hull), kHull_built);
    // Six points go in: five corners, since (-0.5, 0.866) is not among them, and the centre, which
    // is dropped.
    EXPECT_EQ(h.hull->point_count, 5);
    // Every kept vertex turns the same way: a convex polygon.
    const br_vector4& plane = h.hull->faces[0];
    br_vector3 n = V(plane.v[0], plane.v[1], plane.v[2]);
    // A flat hull stores normal . point in v[3], the opposite sign to the faces of a solid hull.
    // At z = 2 a normal of (0, 0, 1) goes with 2, not -2, so PlaneValue would not give 0 on this
    // polygon.
    EXPECT_NEAR(plane.v[3], BrVector3Dot(&n, &h.hull->points[0]), 1e-6f);
    int count = h.hull->point_count;
    for (int i = 0; i < count; i++) {
        br_vector3 a = h.hull->points[i], b = h.hull->points[(i + 1) % count], c = h.hull->points[(i + 2) % count];
        br_vector3 e1, e2, x;
        BrVector3Sub(&e1, &b, &a);
        BrVector3Sub(&e2, &c, &b);
        BrVector3Cross(&x, &e1, &e2);
        // The corners run counter-clockwise about the stored normal. The strict test also rejects
        // three neighbouring corners on one line.
        EXPECT_GT(BrVector3Dot(&x, &n), 0.0f);
    }
    // The lowest point comes first.
    EXPECT_FLOAT_EQ(h.hull->points[0].v[0], -1.0f);
}

// Over random clouds: every input point lies on or inside every face and
// the surface is a closed polyhedron (V - E + F = 2).
TEST(ConvexHull, RandomCloudsGiveClosedHullsHoldingEveryPoint) {
    SeedRandom(1234);
    for (int round = 0; round < 60; round++) {
        // At most 125 points, so the cut at 255 never comes into play here.
        int n = 5 + (int)(RandomIntInRange(0, 120));
        std::vector<br_vector3> points;
        for (int i = 0; i < n; i++) {
            points.push_back(V(RandomFloatInRange(-3, 3), RandomFloatInRange(-2, 2), RandomFloatInRange(-1, 5)));
        }
        tHull_holder h(n);
        h.Set(points);
        ASSERT_EQ(BuildConvexHull(h.hull), kHull_built) << "round " << round;
        const tConvex_hull* hull = h.hull;
        EXPECT_EQ(hull->point_count - hull->edge_count + hull->face_count, 2) << "round " << round;
        // Holds only when every face is a triangle: each face has three edges and each edge
        // borders two faces. With V - E + F = 2 it fixes the counts, so V = 5 gives E = 9 and F =
        // 6.
        EXPECT_EQ(2 * hull->edge_count, 3 * hull->face_count) << "round " << round;
        ExpectSoundEdges(hull);
        for (int f = 0; f < hull->face_count; f++) {
            // Tests the test's own list, because after the build the hull holds only its vertices.
            // The small negative limit allows for float rounding.
            for (const br_vector3& p : points) {
                ASSERT_GE(PlaneValue(hull->faces[f], p), -1e-4f) << "round " << round << " face " << f;
            }
        }
    }
}

TEST(ConvexHull, MoreThan255PointsAreCutTo255) {
    int n = 300;
    tHull_holder h(n);
    SeedRandom(99);
    std::vector<br_vector3> points;
    for (int i = 0; i < n; i++) {
        // Points on a sphere: every one is a hull vertex.
        br_vector3 p = V(RandomFloatInRange(-1, 1), RandomFloatInRange(-1, 1), RandomFloatInRange(-1, 1));
        BrVector3Normalise(&p, &p);
        points.push_back(p);
    }
    h.Set(points);
    ASSERT_EQ(BuildConvexHull(h.hull), kHull_built);
    EXPECT_LE(h.hull->point_count, 255);
    EXPECT_GT(h.hull->point_count, 200);
    EXPECT_EQ(h.hull->point_count - h.hull->edge_count + h.hull->face_count, 2);
    ExpectSoundEdges(h.hull);
}

// Owns a zeroed model whose vertex pointer leads into the vector beside it, so a copy would still
// point at the first holder's storage. Its constructor reseeds the generator with 7; draw any
// random values of your own before making one.
struct tModel_holder {
    br_model model;
    std::vector<br_vertex> vertices;
    explicit tModel_holder(int n) : vertices(n) {
        std::memset((void*)&model, 0, sizeof(model));
        SeedRandom(7);
        for (auto& v : vertices) {
            std::memset((void*)&v, 0, sizeof(v));
            BrVector3Set(&v.p, RandomFloatInRange(-1, 1), RandomFloatInRange(-1, 1), RandomFloatInRange(-1, 1));
        }
        model.vertices = vertices.data();
        model.nvertices = (br_uint16)n;
    }
};

TEST(ConvexHull, ReductionRefusesToKeepAsManyPointsAsThereAre) {
    tModel_holder m(600);
    std::vector<int> indices(600);
    // First 512 wanted out of 600, where 512 is also kHull_max_reduce_vertices; then 10 wanted out
    // of 10.
    EXPECT_EQ(ReduceHullPoints(&m.model, 512, indices.data()), kHull_reduce_too_many);
    tModel_holder small(10);
    EXPECT_EQ(ReduceHullPoints(&small.model, 10, indices.data()), kHull_reduce_too_many);
}

TEST(ConvexHull, ReductionMergesTheClosestPairFirst) {
    tModel_holder m(5);
    // A square with one corner doubled nearly in place: the pair merges first.
    m.vertices[0].p = V(0, 0, 0);
    m.vertices[1].p = V(4, 0, 0);
    m.vertices[2].p = V(4, 4, 0);
    m.vertices[3].p = V(0, 4, 0);
    // This vertex is 0.01 from vertex 2, while the other pairs are about 4 or more apart.
    m.vertices[4].p = V(4.01f, 4.0f, 0);
    int indices[5] = {};
    ASSERT_EQ(ReduceHullPoints(&m.model, 4, indices), kHull_built);
    // Of 2 and 4 the one nearer to the rest goes: vertex 2.
    EXPECT_EQ(std::vector<int>(indices, indices + 4), (std::vector<int>{0, 1, 3, 4}));
}

TEST(ConvexHull, AimingAtAVertexCountStaysWithinTheUpperBound) {
    tModel_holder m(40);
    // Room for the upper bound is enough; the model's 40 vertices are never all copied in.
    tConvex_hull* hull = NewConvexHull(16);
    std::vector<int> indices(40);
    int result = ReduceHullToCount(hull, &m.model, 8, 16, indices.data());
    EXPECT_TRUE(result == kHull_built || result == kHull_flat);
    EXPECT_LE(hull->point_count, 16);
    // The lower bound is an aim, not a promise: chosen points can fall inside the hull, so fewer
    // than 8 vertices may remain.
    EXPECT_GE(hull->point_count, 4);
    BrMemFree(hull);
    int last = 0;
    result = ReduceHullToCountScratch(&last, indices.data(), &m.model, 8, 16);
    EXPECT_TRUE(result == kHull_built || result == kHull_flat);
    // This is the number of input points last tried, not the hull's vertex count, so it does stay
    // between both bounds.
    EXPECT_LE(last, 16);
    EXPECT_GE(last, 8);
}

TEST(ConvexHull, AimingRefusesNoModelAndTooSmallBounds) {
    tModel_holder m(10);
    int indices[10];
    tConvex_hull* hull = NewConvexHull(10);
    EXPECT_EQ(ReduceHullToCount(hull, nullptr, 3, 8, indices), kHull_no_points);
    EXPECT_EQ(ReduceHullToCount(hull, &m.model, 3, 2, indices), kHull_bound_too_small);
    BrMemFree(hull);
}

TEST(ConvexHull, BuildingFromAllOfAModelNumbersItsVertices) {
    tModel_holder m(12);
    tConvex_hull* hull = NewConvexHull(12);
    int indices[12] = {};
    EXPECT_EQ(BuildHullFromModel(hull, indices, &m.model, 12), kHull_built);
    for (int i = 0; i < 12; i++) {
        // With the whole model asked for, indices is an output: it starts as zeros and must come
        // back as 0 to 11.
        EXPECT_EQ(indices[i], i);
    }
    BrMemFree(hull);
}

}  // namespace

// Aiming at a vertex count can step between counts that never give the one
// aimed at (this cloud aims at 15, 12, 14, then 12 again); every cloud ends,
// within its bounds.
TEST(ConvexHull, AimingEndsForEveryCloud) {
    auto aim = [](int n, int lower, bool shell) {
        // The points are drawn before tModel_holder is made, since its constructor reseeds with 7
        // and would otherwise give every run of the same size the same cloud.
        std::vector<br_vector3> points(n);
        for (auto& p : points) {
            // One factor scales all three coordinates, pulling the point towards the origin along
            // its own direction. Without shell no factor is drawn.
            float r = shell ? RandomFloatInRange(0.2f, 1) : 1.0f;
            BrVector3Set(&p, r * RandomFloatInRange(-1, 1), r * RandomFloatInRange(-1, 1),
                         r * RandomFloatInRange(-1, 1));
        }
        tModel_holder m(n);
        for (int i = 0; i < n; i++) {
            m.vertices[i].p = points[i];
        }
        tConvex_hull* hull = NewConvexHull(16);
        std::vector<int> indices(n);
        // The result code is not looked at. The test is that the call returns at all and keeps to
        // 16 vertices.
        ReduceHullToCount(hull, &m.model, lower, 16, indices.data());
        EXPECT_LE(hull->point_count, 16) << n << " " << lower;
        BrMemFree(hull);
    };
    SeedRandom(168484);
    int n = RandomIntInRange(9, 16);
    int lower = RandomIntInRange(4, 8);
    // These two asserts confirm that the generator still yields the known case. The size, the
    // lower bound and then the cloud come from one sequence, so their order must not change.
    ASSERT_EQ(n, 15);
    ASSERT_EQ(lower, 6);
    aim(n, lower, true);
    for (n = 9; n <= 40; n++) {
        for (lower = 4; lower <= 8; lower++) {
            for (uint32_t seed = 1; seed <= 20; seed++) {
                // The seed leaves out lower, so each cloud is tried with all five lower bounds: 32
                // sizes x 5 bounds x 20 seeds = 3200 runs.
                SeedRandom(seed * 977 + n);
                aim(n, lower, seed % 2 == 0);
            }
        }
    }
}
