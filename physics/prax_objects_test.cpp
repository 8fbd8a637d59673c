/*
 * Checks the physics library from outside: shapes are allocated, filled in and handed to
 * PRAXPrepareShape, which derives bounds, edges and faces, and the results are compared with
 * values worked out by hand. Body trees come from the tTree fixture and are walked, relinked,
 * saved, restored and moved. Fatal errors are observed through PhysicsErrorOf, which yields the
 * error number, or ExitCodeOf, which yields the exit code, so a test goes on after a failure.
 * Shapes and joints are released by hand, while bodies live in tTest_body objects on the stack.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kit/kit_memory.h"
#include "physics/physics_test_support.h"
#include "physics/prax.h"
#include "platform/memory.h"
#include "platform/platform_test_support.h"

namespace {

// Fills in the vertices only; edges, faces and box are left for PRAXPrepareShape. The caller owns
// the result and releases it with PRAXFreeShape.
tCollision_shape* Polyhedron(const std::vector<br_vector3>& points) {
    tCollision_shape* shape = PRAXNewPolyhedronShape((int)points.size(), kMem_collision_shape);
    tConvex_hull* hull = &((tCollision_shape_polyhedron*)shape)->hull;
    for (size_t i = 0; i < points.size(); i++) {
        hull->points[i] = points[i];
    }
    hull->point_count = (int)points.size();
    return shape;
}

br_vector3 V(float x, float y, float z) {
    br_vector3 v;
    BrVector3Set(&v, x, y, z);
    return v;
}

// All four points have y = 0, so they span a plane and no volume. Preparation changes the type tag
// but the shape keeps the polyhedron layout, which is why the cast to tCollision_shape_polyhedron
// still holds afterwards.
TEST(PhysicsShapes, ASquarePolyhedronBecomesAFlatPolygon) {
    tCollision_shape* shape = Polyhedron({V(0, 0, 0), V(2, 0, 0), V(2, 0, 3), V(0, 0, 3)});
    PRAXPrepareShape(shape);
    EXPECT_EQ(shape->type, kShape_polygon);
    tConvex_hull* hull = &((tCollision_shape_polyhedron*)shape)->hull;
    EXPECT_EQ(hull->point_count, 4);
    EXPECT_EQ(hull->edge_count, 4);
    EXPECT_EQ(hull->face_count, 1);
    EXPECT_FLOAT_EQ(shape->box.max.v[0], 2.0f);
    EXPECT_FLOAT_EQ(shape->box.max.v[2], 3.0f);
    PRAXFreeShape(shape);
}

TEST(PhysicsShapes, APolyhedronGetsTheBoundsOfItsVertices) {
    // The point at 0.1 lies inside the hull and cannot affect the box. The last point supplies the
    // minimum on all three axes, and the fourth supplies the z maximum of 1.
    tCollision_shape* shape =
        Polyhedron({V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), V(0.1f, 0.1f, 0.1f), V(-1, -2, -3)});
    PRAXPrepareShape(shape);
    EXPECT_EQ(shape->type, kShape_polyhedron);
    EXPECT_FLOAT_EQ(shape->box.min.v[1], -2.0f);
    EXPECT_FLOAT_EQ(shape->box.max.v[2], 1.0f);
    PRAXFreeShape(shape);
}

// Each row makes a shape that PRAXPrepareShape must reject with the given error. The lambdas
// capture nothing, so they convert to the plain function pointer in the table.
TEST(PhysicsShapes, TooFewPointsAndUnknownTypesAreErrors) {
    struct {
        const char* name;
        int error;
        tCollision_shape* (*make)();
    } cases[] = {
        {"polyhedron of 3", kPhysics_error_polyhedron_points,
         [] {
             // One point fewer than the flat square above, which is accepted with four.
             return Polyhedron({V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)});
         }},
        {"polygon of 2", kPhysics_error_polygon_points,
         [] {
             tCollision_shape* s = PRAXNewPolygonShape(2, kMem_collision_shape);
             return s;
         }},
        {"wire of 0", kPhysics_error_wire_no_points, [] { return PRAXNewWireFrameShape(0, 0, kMem_collision_shape); }},
        {"type 7", kPhysics_error_shape_type,
         [] {
             tCollision_shape* s = PRAXNewBoxShape(kMem_collision_shape);
             // Overwrites the tag of a valid box, so the type is the only thing wrong with it.
             s->type = 7;
             return s;
         }},
    };
    for (const auto& c : cases) {
        tCollision_shape* shape = c.make();
        EXPECT_EQ(PhysicsErrorOf([&] { PRAXPrepareShape(shape); }), c.error) << c.name;
        // Runs after the failed preparation, so freeing must cope with a type of 7 and with a hull
        // whose preparation was broken off.
        PRAXFreeShape(shape);
    }
}

TEST(PhysicsShapes, SpheresAndWiresGetTheirBoxes) {
    tCollision_shape_sphere* sphere = (tCollision_shape_sphere*)PRAXNewSphereShape(kMem_collision_shape);
    sphere->radius = 0.5f;
    sphere->centre = V(1, 2, 3);
    // Preparation derives radius_squared as well as the box, so it has to follow any change of
    // radius or centre. Here x starts at 1 - 0.5 = 0.5, z ends at 3 + 0.5 = 3.5, and the square is
    // 0.25.
    PRAXPrepareShape(&sphere->head);
    EXPECT_FLOAT_EQ(sphere->head.box.min.v[0], 0.5f);
    EXPECT_FLOAT_EQ(sphere->head.box.max.v[2], 3.5f);
    EXPECT_FLOAT_EQ(sphere->radius_squared, 0.25f);
    PRAXFreeShape(&sphere->head);

    tCollision_shape_wire_frame* wire = (tCollision_shape_wire_frame*)PRAXNewWireFrameShape(3, 2, kMem_collision_shape);
    EXPECT_EQ(wire->point_count, 3);
    EXPECT_EQ(wire->edge_count, 2);
    wire->points[0] = V(-1, 0, 0);
    wire->points[1] = V(0, 5, 0);
    wire->points[2] = V(0, 0, -2);
    PRAXPrepareShape(&wire->head);
    EXPECT_FLOAT_EQ(wire->head.box.min.v[2], -2.0f);
    EXPECT_FLOAT_EQ(wire->head.box.max.v[1], 5.0f);
    PRAXFreeShape(&wire->head);
}

TEST(PhysicsShapes, ArraysLieInsideTheShapesBlock) {
    // Odd counts are included because the arrays in front of the faces then have sizes that could
    // leave the faces misaligned.
    for (int n : {4, 5, 7, 32}) {
        tCollision_shape* shape = PRAXNewPolyhedronShape(n, kMem_collision_shape);
        tConvex_hull* hull = &((tCollision_shape_polyhedron*)shape)->hull;
        uint8_t* start = (uint8_t*)shape;
        uint8_t* end = start + BrResSize(shape);
        EXPECT_GE((uint8_t*)hull->points, start);
        // A convex hull of n points has at most 2 * (n - 2) faces, reached when all are triangles:
        // 4 for n = 4, 60 for n = 32. The end of that largest face array must still fall within
        // the block.
        EXPECT_LE((uint8_t*)(hull->faces + 2 * (n - 2)), end) << n;
        EXPECT_EQ((uintptr_t)hull->faces % alignof(br_vector4), 0u) << n;
        PRAXFreeShape(shape);
    }
}

TEST(PhysicsShapes, FreeingAListFreesEveryShape) {
    tCollision_shape* a = PRAXNewBoxShape(kMem_collision_shape);
    tCollision_shape* b = PRAXNewSphereShape(kMem_collision_shape);
    tCollision_shape* c = PRAXNewBoxShape(kMem_collision_shape);
    a->next = b;
    b->next = c;
    // Frees the whole chain from its head, so b and c must not be freed again by themselves.
    PRAXFreeShapeList(a);
    EXPECT_FALSE(BrResIsBlock(a));
    EXPECT_FALSE(BrResIsBlock(b));
    EXPECT_FALSE(BrResIsBlock(c));
}

TEST(PhysicsJoints, ACopyHoldsEveryEntry) {
    tPhysics_joint* joint = PRAXNewJoint(3, kMem_physics_joint);
    joint->type = kJoint_hinge;
    joint->entry_count = 3;
    // Uses the last entry, so a copy that stopped early would show up here.
    joint->entries[2].kind = 11;
    joint->entries[2].limit = 0.75f;
    tPhysics_joint* copy = PRAXCopyJoint(joint, kMem_physics_joint);
    EXPECT_EQ(copy->type, kJoint_hinge);
    EXPECT_EQ(copy->entries[2].kind, 11);
    EXPECT_FLOAT_EQ(copy->entries[2].limit, 0.75f);
    // The copy's own block has to hold the joint and its three entries together. Original and copy
    // are then freed separately.
    EXPECT_GE(BrResSize(copy), sizeof(tPhysics_joint) + 3 * sizeof(tPhysics_joint_entry));
    PRAXFreeJoint(joint);
    PRAXFreeJoint(copy);
}

TEST(PhysicsBodies, BoundsAndRadiusComeFromTheShapes) {
    tTest_body body;
    tCollision_shape* box = PRAXNewBoxShape(kMem_collision_shape);
    body->shapes = box;
    box->box.min = V(-1, -2, -3);
    box->box.max = V(4, 1, 2);
    PRAXCalcObjectBounds(body.get());
    // The radius reaches the farthest corner from the origin. The largest distances per axis are
    // 4, 2 and 3, and 16 + 4 + 9 = 29.
    EXPECT_FLOAT_EQ(body->bounding_radius, std::sqrt(29.0f));
    EXPECT_FLOAT_EQ(body->bounding_radius_squared, 29.0f);
    EXPECT_FLOAT_EQ(body->rest_bounds.min.v[2], -3.0f);
    tCollision_shape* second = PRAXNewBoxShape(kMem_collision_shape);
    second->box.min = V(0, 0, 0);
    second->box.max = V(0.5f, 6, 0.5f);
    box->next = second;
    // Bounds do not follow the shape list by themselves and are calculated again after linking a
    // shape. The union takes y = 6 from the second box and keeps x = -1 from the first.
    PRAXCalcObjectBounds(body.get());
    EXPECT_FLOAT_EQ(body->bounds.max.v[1], 6.0f);
    EXPECT_FLOAT_EQ(body->bounds.min.v[0], -1.0f);
    PRAXFreeShapeList(box);

    tTest_body bare;
    bare->bounding_radius = 7.0f;
    // A body without shapes keeps the radius it had.
    PRAXCalcObjectBounds(bare.get());
    EXPECT_FLOAT_EQ(bare->bounding_radius, 7.0f);
}

// Fixture of four linked bodies, shared by the tree tests.
struct tTree {
    tTest_body root, a, b, c;
    // root -> a -> c, root -> b; children in order a, b.
    tTree() {
        // PRAXAddChild puts the new child in front, so b is added before a to get the order a, b.
        PRAXAddChild(root.get(), b.get());
        PRAXAddChild(root.get(), a.get());
        PRAXAddChild(a.get(), c.get());
    }
};

// Records each body in the vector passed as argument and returns 5 at the second one, which must
// end the walk.
int Visit(tCollision_object* body, void* argument) {
    auto* seen = (std::vector<tCollision_object*>*)argument;
    seen->push_back(body);
    return seen->size() == 2 ? 5 : 0;
}

TEST(PhysicsTrees, AWalkStopsAtTheFirstNonZeroResult) {
    tTree t;
    std::vector<tCollision_object*> seen;
    EXPECT_EQ(PRAXWalkObjectTree(t.root.get(), Visit, &seen), 5);
    EXPECT_EQ(seen, (std::vector<tCollision_object*>{t.root.get(), t.a.get()}));
    seen.clear();
    auto all = [](tCollision_object* body, void* argument) {
        ((std::vector<tCollision_object*>*)argument)->push_back(body);
        return 0;
    };
    EXPECT_EQ(PRAXWalkObjectTree(t.root.get(), all, &seen), 0);
    // A body comes before its children, and its children before its next sibling, so c is seen
    // ahead of b.
    EXPECT_EQ(seen, (std::vector<tCollision_object*>{t.root.get(), t.a.get(), t.c.get(), t.b.get()}));
    seen.clear();
    // The starting body itself is left out, which leaves a, c and b.
    PRAXWalkChildren(t.root.get(), all, &seen);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(PhysicsTrees, ChildrenAreLinkedAndUnlinked) {
    tTree t;
    EXPECT_EQ(t.c->parent, t.a.get());
    // Takes a out together with its subtree; both its parent and its sibling link are cleared.
    PRAXUnlinkObject(t.a.get());
    EXPECT_EQ(t.root->first_child, t.b.get());
    EXPECT_EQ(t.a->parent, nullptr);
    EXPECT_EQ(t.a->next, nullptr);
    tTest_body x, y;
    x->next = y.get();
    // Takes a whole sibling list, not one body, and puts it in front of the existing children: x,
    // y, b. The parent is set beyond the head of the list too.
    PRAXAppendChildren(t.root.get(), x.get());
    EXPECT_EQ(t.root->first_child, x.get());
    EXPECT_EQ(y->next, t.b.get());
    EXPECT_EQ(y->parent, t.root.get());
}

TEST(PhysicsTrees, SavingStopsWhenTheRoomIsUsed) {
    tTree t;
    t.root->mass = 10.0f;
    t.a->mass = 20.0f;
    tCollision_object records[4];
    // The result is the number of unused records. Zero therefore means either an exact fit or, as
    // here with two records for four bodies, that the room ran out. Records are filled in walk
    // order, root first and then a.
    EXPECT_EQ(PRAXSaveObjectTree(t.root.get(), records, 2), 0);
    EXPECT_FLOAT_EQ(records[0].mass, 10.0f);
    EXPECT_FLOAT_EQ(records[1].mass, 20.0f);
    EXPECT_EQ(PRAXSaveObjectTree(t.root.get(), records, 4), 0);
    // Changed after the full save, so restoring must bring back the mass of 1 and the zero
    // velocity held in records.
    t.c->mass = 99.0f;
    t.b->velocity = V(1, 2, 3);
    tCollision_object more[6];
    EXPECT_EQ(PRAXSaveObjectTree(t.root.get(), more, 6), 2);
    EXPECT_EQ(PRAXRestoreObjectTree(t.root.get(), records, 4), 0);
    EXPECT_FLOAT_EQ(t.c->mass, 1.0f);
    EXPECT_FLOAT_EQ(t.b->velocity.v[0], 0.0f);
}

TEST(PhysicsTrees, MovingATreeCarriesEveryBody) {
    tTree t;
    br_matrix34 change;
    BrMatrix34Translate(&change, 1, 2, 3);
    // The change is applied to both the body matrix and the trial matrix. Row 3 of a br_matrix34
    // is the translation.
    PRAXSetParentTransforms(t.root.get(), &change);
    EXPECT_FLOAT_EQ(t.c->matrix.m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(t.c.trial().m[3][2], 3.0f);
    // Without a change: the move the owner made to the root's actor.
    BrMatrix34Translate(&t.root.trial(), 1, 2, 8);
    // With no change given, the move is the step from the root's matrix to its trial matrix. That
    // is z from 3 to 8, and the same 5 takes b and c from 3 to 8.
    PRAXSetParentTransforms(t.root.get(), nullptr);
    EXPECT_FLOAT_EQ(t.root->matrix.m[3][2], 8.0f);
    EXPECT_NEAR(t.b->matrix.m[3][2], 8.0f, 1e-5f);
    EXPECT_NEAR(t.c.trial().m[3][2], 8.0f, 1e-5f);
}

TEST(PhysicsErrors, TheHandlerGetsTheNumberAndTheProcessEndsWithIt) {
    std::string text;
    EXPECT_EQ(PhysicsErrorOf([] { PRAXFatalError(10, "Corrupt group"); }, &text), 10);
    EXPECT_EQ(text, "Corrupt group");
    ResetPlatformForTest();
    // A handler that returns must not let the caller carry on: the process still ends with the
    // error number.
    auto returns = [](int, const char*) {};
    PRAXSetErrorHandler(returns);
    EXPECT_EQ(ExitCodeOf([] { PRAXFatalError(9); }), 9);
    PRAXSetErrorHandler(nullptr);
    EXPECT_EQ(ExitCodeOf([] { PRAXFatalError(4); }), 4);
    EndPlatformTest();
}

TEST(PhysicsErrors, AWeirdPolyhedronIsFatal) {
    // The message box text read below belongs to the platform state, which is reset before the
    // test and ended after it.
    ResetPlatformForTest();
    // Four points on a line after the first triple: too weird to build.
    tCollision_shape* shape = Polyhedron({V(0, 0, 0), V(1, 0, 0), V(2, 0, 0), V(3, 0, 0), V(4, 0, 0)});
    EXPECT_EQ(ExitCodeOf([&] { PRAXPrepareShape(shape); }), 700);
    // The text must match the message letter for letter, so a change to either needs the other.
    EXPECT_NE(std::string(HostLastMessageBoxText()).find("This polyhedron is too wierd for me"), std::string::npos);
    PRAXFreeShape(shape);
    EndPlatformTest();
}

}  // namespace
