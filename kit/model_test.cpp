/*
 * Builds small models by hand, runs BrModelUpdate on them and compares the prepared form with what
 * the geometry implies. The square made by MakeModel serves the tests of grouping, editing in
 * place, shared arrays and bad indices, while the fold and the empty model are made on the spot.
 * Each test follows the same path: fill the vertex and face arrays, update, then read the groups,
 * normals, edge numbers or bounds. The models are freed within the test that made them, and one
 * test counts memory blocks to prove it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "kit/kit_memory.h"
#include "kit/kit_test_support.h"
#include "kit/model.h"

namespace {

// A unit square in the z = 0 plane (two faces, shared diagonal) and one
// face standing up along its x = 1 edge.
br_model* MakeModel(br_material* a, br_material* b) {
    br_model* m = BrModelAllocate("square", 6, 3);
    const float pos[6][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}};
    for (int i = 0; i < 6; i++) {
        BrVector3Set(&m->vertices[i].p, pos[i][0], pos[i][1], pos[i][2]);
        BrVector2Set(&m->vertices[i].map, pos[i][0], pos[i][1]);
        // A different red for each vertex (vertex 5 gets 50) lets a test tell which vertex a
        // prepared one came from.
        m->vertices[i].red = (br_uint8)(10 * i);
    }
    // The winding of the first two faces gives a normal of +z: (1,0,0) x (1,1,0) = (0,0,1).
    const br_uint16 f[3][3] = {{0, 1, 2}, {0, 2, 3}, {1, 4, 5}};
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 3; k++) m->faces[i].vertices[k] = f[i][k];
    m->faces[0].material = a;
    m->faces[1].material = a;
    m->faces[2].material = b;
    m->faces[0].smoothing = m->faces[1].smoothing = 1;
    m->faces[2].smoothing = 2;
    m->faces[0].flags = BR_FACEF_COPLANAR_2;  // edge 2->0 (the diagonal) is inner
    m->faces[1].flags = BR_FACEF_COPLANAR_0;  // edge 0->2
    return m;
}

TEST(KitModel, PreparedFormGroupsFacesByMaterial) {
    br_material *a = BrMaterialAllocate("a"), *b = BrMaterialAllocate("b");
    br_model* m = MakeModel(a, b);
    BrModelUpdate(m, BR_MODU_ALL);
    ASSERT_NE(m->prepared, nullptr);
    const br_prepared_model* p = m->prepared;
    ASSERT_EQ(p->ngroups, 2u);
    EXPECT_EQ(p->groups[0].material, a);
    EXPECT_EQ(p->groups[0].nfaces, 2u);
    EXPECT_EQ(p->groups[1].material, b);
    EXPECT_EQ(p->groups[1].nfaces, 1u);
    EXPECT_EQ(p->nfaces, 3u);
    // Group runs lie back to back in one array, so b's run starts after a's two faces.
    EXPECT_EQ(p->groups[1].faces, p->faces + 2);
    // Group a uses vertices 0..3 once each (same smoothing group, same plane).
    EXPECT_EQ(p->groups[0].nvertices, 4u);
    // Vertex 1 belongs to both materials' faces and is held once in each group.
    EXPECT_EQ(p->groups[1].nvertices, 3u);
    for (br_uint32 g = 0; g < p->ngroups; g++)
        for (br_uint32 i = 0; i < p->groups[g].nfaces; i++) {
            // A prepared face indexes its own group's vertices; source leads back to the model's
            // arrays.
            const br_prep_face& f = p->groups[g].faces[i];
            const br_face& src = m->faces[f.source];
            for (int k = 0; k < 3; k++) {
                ASSERT_LT(f.vertices[k], p->groups[g].nvertices);
                const br_prep_vertex& v = p->groups[g].vertices[f.vertices[k]];
                EXPECT_EQ(v.source, src.vertices[k]);
                EXPECT_EQ(v.p.v[0], m->vertices[v.source].p.v[0]);
                EXPECT_EQ(v.colour >> 16 & 0xFF, m->vertices[v.source].red);
            }
        }
    // Planes: the square faces +z, the standing face -x or +x with d = n.p.
    const br_prep_face& f0 = p->faces[0];
    EXPECT_NEAR(f0.n.v[2], 1.0f, 1e-6f);
    EXPECT_NEAR(f0.d, 0.0f, 1e-6f);
    const br_prep_face& f2 = p->faces[2];
    EXPECT_NEAR(std::fabs(f2.n.v[0]), 1.0f, 1e-6f);
    // With p = (1,0,0), d equals the x of the normal, whichever way the face points.
    EXPECT_NEAR(f2.d, f2.n.v[0] * 1.0f, 1e-6f);
    EXPECT_EQ(m->faces[2].n.v[0], f2.n.v[0]);
    // Inner edges are 0; the others carry numbers, shared edges the same one.
    EXPECT_EQ(f0.edges[2], 0);
    EXPECT_EQ(p->faces[1].edges[0], 0);
    EXPECT_NE(f0.edges[0], 0);  // 0-1, also an edge of nothing else
    EXPECT_NE(f0.edges[1], 0);  // 1-2: shared with the standing face? no (1-4, 4-5, 5-1)
    std::set<int> numbers;
    for (br_uint32 i = 0; i < p->nfaces; i++)
        for (int k = 0; k < 3; k++)
            if (p->faces[i].edges[k]) numbers.insert(p->faces[i].edges[k]);
    // Numbers start at 1 and nedges is the highest, so equal counts mean that no number was
    // skipped.
    EXPECT_EQ(numbers.size(), p->nedges);
    // Two outer edges from each half of the square and three from the standing face: 2 + 2 + 3 =
    // 7.
    EXPECT_EQ(p->nedges, 7u);
    // Bounds and radius.
    EXPECT_EQ(m->bounds.max.v[2], 1.0f);
    EXPECT_NEAR(m->radius, std::sqrt(3.0f), 1e-6f);
    BrModelFree(m);
    BrMaterialFree(a);
    BrMaterialFree(b);
}

TEST(KitModel, SmoothingGroupsSplitVertexNormals) {
    // Two faces meeting at a right angle along the edge 1-2.
    br_model* m = BrModelAllocate("fold", 4, 2);
    // Both faces use vertices 1 and 2, one with normal +z and the other with +x.
    const float pos[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, -1}};
    for (int i = 0; i < 4; i++) BrVector3Set(&m->vertices[i].p, pos[i][0], pos[i][1], pos[i][2]);
    m->faces[0].vertices[0] = 0;
    m->faces[0].vertices[1] = 1;
    m->faces[0].vertices[2] = 2;
    m->faces[1].vertices[0] = 1;
    m->faces[1].vertices[1] = 3;
    m->faces[1].vertices[2] = 2;
    struct Case {
        br_uint16 s0, s1;
        br_uint32 vertices;
    };
    // Six corners become 4 vertices when the two on the fold are shared. Masks 1 and 2 have no bit
    // in common, and mask 0 joins nothing, not even another 0, so both give 6.
    for (const Case c : {Case{1, 1, 4}, Case{1, 2, 6}, Case{0, 0, 6}}) {
        m->faces[0].smoothing = c.s0;
        m->faces[1].smoothing = c.s1;
        BrModelUpdate(m, BR_MODU_ALL);
        ASSERT_EQ(m->prepared->ngroups, 1u);
        EXPECT_EQ(m->prepared->nvertices, c.vertices) << c.s0 << " " << c.s1;
        for (br_uint32 i = 0; i < m->prepared->nvertices; i++)
            EXPECT_NEAR(BrVector3Length(&m->prepared->vertices[i].n), 1.0f, 1e-5f);
    }
    BrModelFree(m);
}

TEST(KitModel, EditedInPlaceAndPreparedAgain) {
    br_model* m = MakeModel(nullptr, nullptr);
    m->flags |= BR_MODF_UPDATEABLE;
    BrModelUpdate(m, BR_MODU_ALL);
    EXPECT_EQ(m->prepared->ngroups, 1u);
    br_uint32 stamp = m->update_stamp;
    // Move a vertex, close up the face array (as a smash removes faces).
    m->vertices[5].p.v[2] = 3.0f;
    // The standing face keeps its vertex indices but becomes face 0, which is what source must
    // report afterwards.
    m->faces[0] = m->faces[2];
    m->nfaces = 1;
    // Positions alone are named although a face went too: any non-zero kind rebuilds the whole
    // prepared form.
    BrModelUpdate(m, BR_MODU_VERTEX_POSITIONS);
    EXPECT_NE(m->update_stamp, stamp);
    EXPECT_EQ(m->prepared->nfaces, 1u);
    EXPECT_EQ(m->bounds.max.v[2], 3.0f);
    EXPECT_EQ(m->prepared->faces[0].source, 0);
    // Freed geometry keeps the prepared form through later updates.
    br_prepared_model* prep = m->prepared;
    BrModelFreeGeometry(m);
    EXPECT_EQ(m->vertices, nullptr);
    EXPECT_EQ(m->nfaces, 0);
    // With the arrays gone there is nothing to build from, so the same prepared form must survive.
    BrModelUpdate(m, BR_MODU_ALL);
    EXPECT_EQ(m->prepared, prep);
    BrModelFree(m);
}

TEST(KitModel, SharedArraysAreNotFreedWithTheModel) {
    br_uint32 before = BrMemBlockCount();
    br_model* owner = MakeModel(nullptr, nullptr);
    // No face room is asked for, since the face pointer is replaced by the owner's array below.
    br_model* copy = BrModelAllocateRoom("copy", 6, 0, 8, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->vertex_room, 8);
    EXPECT_EQ(copy->nvertices, 6);
    copy->faces = owner->faces;  // shared faces, own vertices
    copy->nfaces = owner->nfaces;
    for (int i = 0; i < 6; i++) copy->vertices[i] = owner->vertices[i];
    BrModelUpdate(copy, BR_MODU_ALL);
    EXPECT_EQ(copy->prepared->nfaces, 3u);
    // The copy goes first, so that the owner's faces can be read afterwards.
    BrModelFree(copy);
    EXPECT_EQ(owner->faces[2].vertices[1], 4);  // still there
    BrModelFree(owner);
    EXPECT_EQ(BrMemBlockCount(), before);
}

TEST(KitModel, BadFaceIndicesAreLeftOutWithAWarning) {
    kit_test::DiagCapture diag;
    br_model* m = MakeModel(nullptr, nullptr);
    // The value fits a 16-bit index but the model has 6 vertices; the whole face is dropped, not
    // just the corner.
    m->faces[1].vertices[2] = 60000;
    BrModelUpdate(m, BR_MODU_ALL);
    EXPECT_EQ(m->prepared->nfaces, 2u);
    EXPECT_TRUE(diag.Warned("beyond"));
    // Custom bounds are kept.
    m->flags |= BR_MODF_CUSTOM_BOUNDS;
    // No vertex has an x above 1, so 99 can survive only if the update leaves the bounds alone.
    m->bounds.max.v[0] = 99;
    BrModelUpdate(m, BR_MODU_ALL);
    EXPECT_EQ(m->bounds.max.v[0], 99);
    BrModelFree(m);
    // Counts are held in 16 bits, so 70000 is refused outright and there is nothing to free.
    EXPECT_EQ(BrModelAllocate("x", 70000, 1), nullptr);
}

TEST(KitModel, EmptyModelPreparesToNothing) {
    br_model* m = BrModelAllocate(nullptr, 0, 0);
    BrModelUpdate(m, BR_MODU_ALL);
    // Even with no faces an update leaves a prepared form, with zero groups, rather than null.
    ASSERT_NE(m->prepared, nullptr);
    EXPECT_EQ(m->prepared->ngroups, 0u);
    EXPECT_EQ(m->radius, 0.0f);
    BrModelFree(m);
}

}  // namespace
