/*
 * Checks the actor tree through its public calls: default type data, child order, relinking,
 * matrices between actors, tree bounds and the enabled lists. Small helpers build named and placed
 * actors and read positions back in the world, so placement can be compared by points. Each case
 * frees the actors it makes, which matters because the enabled lists and the environment are
 * shared by the whole process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/actor.h"
#include "kit/kit_memory.h"

namespace {

// Turns about y first and then moves, so x, y and z are the position in the parent's frame. A
// y_turn of 16384 is a quarter turn.
void Place(br_actor* a, br_angle y_turn, float x, float y, float z) {
    a->t.type = BR_TRANSFORM_MATRIX34;
    BrMatrix34RotateY(&a->t.t.mat, y_turn);
    BrMatrix34PostTranslate(&a->t.t.mat, x, y, z);
}

// The name is allocated with the actor as its resource parent, so the cases do not free it
// themselves.
br_actor* Named(br_uint8 type, const char* name) {
    br_actor* a = BrActorAllocate(type, nullptr);
    a->identifier = BrResStrDup(a, name);
    return a;
}

// A null target makes the matrix include the root's own transform.
br_vector3 WorldOf(const br_actor* a, br_vector3 p) {
    br_matrix34 m;
    BrActorToActorMatrix34(&m, a, nullptr);
    br_vector3 r;
    BrMatrix34ApplyP(&r, &p, &m);
    return r;
}

TEST(KitActor, TypesGetTheirData) {
    br_actor* cam = BrActorAllocate(BR_ACTOR_CAMERA, nullptr);
    ASSERT_NE(cam->type_data, nullptr);
    const br_camera* c = static_cast<const br_camera*>(cam->type_data);
    EXPECT_EQ(c->type, BR_CAMERA_PERSPECTIVE);
    EXPECT_GT(c->yon_z, c->hither_z);
    br_actor* light = BrActorAllocate(BR_ACTOR_LIGHT, nullptr);
    EXPECT_EQ(static_cast<br_light*>(light->type_data)->attenuation_c, 1.0f);
    br_actor* plane = BrActorAllocate(BR_ACTOR_CLIP_PLANE, nullptr);
    EXPECT_EQ(static_cast<br_vector4*>(plane->type_data)->v[2], 1.0f);
    br_actor* model = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    EXPECT_EQ(model->type_data, nullptr);
    EXPECT_EQ(model->render_style, BR_RSTYLE_DEFAULT);
    EXPECT_TRUE(BrMatrix34IsIdentity(&model->t.t.mat));
    // The reserved type is within the range and is allocated like the others.
    br_actor* reserved = BrActorAllocate(4, nullptr);
    EXPECT_EQ(reserved->type, 4);
    BrActorFree(reserved);
    // One past BR_ACTOR_MAX, the first type refused.
    EXPECT_EQ(BrActorAllocate(8, nullptr), nullptr);
    for (br_actor* a : {cam, light, plane, model}) BrActorFree(a);
}

TEST(KitActor, ChildrenGoAtTheHeadAndWalkInOrder) {
    br_actor* root = Named(BR_ACTOR_NONE, "root");
    br_actor *a = Named(BR_ACTOR_NONE, "a"), *b = Named(BR_ACTOR_NONE, "b"), *c = Named(BR_ACTOR_NONE, "c");
    br_actor* a1 = Named(BR_ACTOR_MODEL, "a1");
    BrActorAdd(root, a);
    BrActorAdd(root, b);
    BrActorAdd(root, c);
    BrActorAdd(a, a1);
    // Added last, so it is at the head of the list.
    EXPECT_EQ(root->children, c);
    EXPECT_EQ(a1->depth, 2);
    EXPECT_EQ(a1->parent, a);
    std::vector<std::string> order;
    BrActorWalk(
        root,
        [](br_actor* x, void* arg) -> br_uint32 {
            static_cast<std::vector<std::string>*>(arg)->push_back(x->identifier);
            return 0;
        },
        &order);
    // The list reads c, b, a because of head insertion, and a1 follows its parent at once.
    EXPECT_EQ(order, (std::vector<std::string>{"root", "c", "b", "a", "a1"}));
    order.clear();
    br_uint32 r = BrActorEnum(
        root,
        [](br_actor* x, void* arg) -> br_uint32 {
            static_cast<std::vector<std::string>*>(arg)->push_back(x->identifier);
            // Stopping at b must hand back the 5 and leave a unvisited.
            return x->identifier[0] == 'b' ? 5 : 0;
        },
        &order);
    EXPECT_EQ(r, 5u);
    EXPECT_EQ(order, (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(BrActorCount(root), 5u);
    // Matches although the case differs, and is found two levels down because the pattern has no
    // leading slash.
    EXPECT_EQ(BrActorSearch(root, "A1"), a1);
    EXPECT_EQ(BrActorSearch(root, "a/a1"), a1);
    // Anchored: a1 is a grandchild of root, not a child.
    EXPECT_EQ(BrActorSearch(root, "/a1"), nullptr);
    // No loops: an actor cannot go under its own descendant.
    EXPECT_EQ(BrActorAdd(a1, root), nullptr);
    EXPECT_EQ(BrActorAdd(a, a), nullptr);
    // Remove from the middle keeps the list whole.
    BrActorRemove(b);
    EXPECT_EQ(root->children, c);
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(b->parent, nullptr);
    BrActorFree(b);
    br_uint32 before = BrMemBlockCount();
    BrActorFree(root);
    // Asks only for fewer blocks, so the case does not depend on how many an actor takes.
    EXPECT_LT(BrMemBlockCount(), before);
}

TEST(KitActor, RelinkKeepsTheWorldPlacement) {
    br_actor* root = Named(BR_ACTOR_NONE, "root");
    br_actor *p1 = Named(BR_ACTOR_NONE, "p1"), *p2 = Named(BR_ACTOR_NONE, "p2");
    br_actor* child = Named(BR_ACTOR_MODEL, "child");
    BrActorAdd(root, p1);
    BrActorAdd(root, p2);
    BrActorAdd(p1, child);
    Place(p1, 16384, 10, 0, 0);
    Place(p2, 5000, -3, 2, 1);
    // An Euler transform on the new parent makes the relinking go through a placement that is not
    // stored as a matrix.
    p2->t.type = BR_TRANSFORM_EULER;
    p2->t.t.euler.e = {1000, 2000, 3000, 0};
    Place(child, 1000, 0, 0, 5);
    br_vector3 probe = {{1, 2, 3}};
    // Measured before the move, to compare the same point of the child afterwards.
    br_vector3 before = WorldOf(child, probe);
    ASSERT_EQ(BrActorRelink(p2, child), child);
    EXPECT_EQ(child->parent, p2);
    br_vector3 after = WorldOf(child, probe);
    for (int j = 0; j < 3; j++) EXPECT_NEAR(after.v[j], before.v[j], 1e-4f);
    // Place marked the matrices as plain MATRIX34, but the result is rigid in its numbers, and
    // those decide the type.
    EXPECT_EQ(child->t.type, BR_TRANSFORM_MATRIX34_LP);
    BrActorFree(root);
}

TEST(KitActor, ActorToActorMatrix) {
    br_actor* root = Named(BR_ACTOR_NONE, "root");
    br_actor *a = Named(BR_ACTOR_NONE, "a"), *b = Named(BR_ACTOR_NONE, "b");
    BrActorAdd(root, a);
    BrActorAdd(root, b);
    Place(a, 0, 5, 0, 0);
    Place(b, 16384, 0, 0, 2);
    br_matrix34 m;
    EXPECT_EQ(BrActorToActorMatrix34(&m, a, a), BR_TRANSFORM_IDENTITY);
    EXPECT_TRUE(BrMatrix34IsIdentity(&m));
    // a's origin seen from b: world (5, 0, 0) minus b's (0, 0, 2), turned back by b's rotation.
    BrActorToActorMatrix34(&m, a, b);
    br_vector3 o = {{0, 0, 0}}, r;
    BrMatrix34ApplyP(&r, &o, &m);
    br_matrix34 bm = b->t.t.mat, inv;
    BrMatrix34LPInverse(&inv, &bm);
    br_vector3 w = {{5, 0, 0}}, expect;
    BrMatrix34ApplyP(&expect, &w, &inv);
    for (int j = 0; j < 3; j++) EXPECT_NEAR(r.v[j], expect.v[j], 1e-5f);
    // Parent to child and back are inverses.
    br_actor* c = Named(BR_ACTOR_NONE, "c");
    BrActorAdd(a, c);
    Place(c, 3000, 1, 2, 3);
    // Has to follow Place, which rewrites the whole matrix. The stretch forces the general inverse
    // on the way down.
    c->t.t.mat.m[0][0] *= 2;  // not rigid
    br_matrix34 up, down, prod;
    EXPECT_EQ(BrActorToActorMatrix34(&up, c, root), BR_TRANSFORM_MATRIX34);
    BrActorToActorMatrix34(&down, root, c);
    // Going up and then down must give identity within rounding.
    BrMatrix34Mul(&prod, &up, &down);
    br_matrix34 id;
    BrMatrix34Identity(&id);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 3; j++) EXPECT_NEAR(prod.m[i][j], id.m[i][j], 1e-4f);
    BrActorFree(root);
}

TEST(KitActor, TreeBounds) {
    br_model* model = BrModelAllocate("box", 2, 0);
    BrVector3Set(&model->vertices[0].p, -1, -1, -1);
    BrVector3Set(&model->vertices[1].p, 1, 1, 1);
    BrModelUpdate(model, BR_MODU_ALL);
    br_actor* root = Named(BR_ACTOR_NONE, "root");
    br_actor* m1 = Named(BR_ACTOR_MODEL, "m1");
    br_actor* bounds = Named(BR_ACTOR_BOUNDS, "bounds");
    m1->model = model;
    BrActorAdd(root, m1);
    BrActorAdd(root, bounds);
    // Moves the model's box, which runs from -1 to 1, to 9 to 11 in x.
    Place(m1, 0, 10, 0, 0);
    *static_cast<br_bounds3*>(bounds->type_data) = {{{-2, 0, 0}}, {{0, 4, 0}}};
    br_bounds3 b;
    ASSERT_EQ(BrActorToBounds(&b, root), &b);
    // The low x comes from the bounds actor and the high x from the model, 10 + 1 = 11, so both
    // kinds of actor must have been added.
    EXPECT_FLOAT_EQ(b.min.v[0], -2);
    EXPECT_FLOAT_EQ(b.max.v[0], 11);
    EXPECT_FLOAT_EQ(b.max.v[1], 4);
    // From the model, as the bounds actor has no extent in z.
    EXPECT_FLOAT_EQ(b.min.v[2], -1);
    br_actor* empty = Named(BR_ACTOR_NONE, "empty");
    // A plain actor without children has nothing with extent.
    EXPECT_EQ(BrActorToBounds(&b, empty), nullptr);
    BrActorFree(empty);
    BrActorFree(root);
    // Freed on its own, since freeing the actors leaves models alone.
    BrModelFree(model);
}

TEST(KitActor, EnabledListsForgetFreedActors) {
    br_actor *l1 = BrActorAllocate(BR_ACTOR_LIGHT, nullptr), *l2 = BrActorAllocate(BR_ACTOR_LIGHT, nullptr);
    br_actor* plane = BrActorAllocate(BR_ACTOR_CLIP_PLANE, nullptr);
    br_actor* dummy = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    BrLightEnable(l1);
    BrLightEnable(l2);
    // Enabling twice must not list it twice, so the count below is 2.
    BrLightEnable(l1);
    BrLightEnable(dummy);  // not a light
    EXPECT_EQ(BrLightEnabledCount(), 2u);
    BrClipPlaneEnable(plane);
    EXPECT_EQ(BrClipPlaneEnabled(0), plane);
    // Puts the light in the subtree that is freed next.
    BrActorAdd(dummy, l1);
    BrActorFree(dummy);  // frees l1 too
    EXPECT_EQ(BrLightEnabledCount(), 1u);
    // The remaining light moves down to index 0.
    EXPECT_EQ(BrLightEnabled(0), l2);
    BrLightDisable(l2);
    EXPECT_EQ(BrLightEnabledCount(), 0u);
    EXPECT_EQ(BrLightEnabled(0), nullptr);
    BrActorFree(plane);
    EXPECT_EQ(BrClipPlaneEnabledCount(), 0u);
    BrActorFree(l2);
    br_actor* env = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    EXPECT_EQ(BrEnvironmentSet(env), nullptr);
    EXPECT_EQ(BrEnvironmentGet(), env);
    BrActorFree(env);
    // Freeing the actor must also clear the environment that pointed at it.
    EXPECT_EQ(BrEnvironmentGet(), nullptr);
}

}  // namespace
