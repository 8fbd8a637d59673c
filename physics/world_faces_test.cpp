/*
 * Builds small triangle models and checks which faces a box query collects from an actor, and what
 * a moving point meets on faces, actor trees and boxes. Corners go through TriangleModel and
 * ModelActor into an actor, and a tQuery carries the box. CollectActorFacesInBox returns the
 * number of output slots still free, so a smaller result means more faces taken. The line tests
 * give a hit as the fraction t of the direction vector, with 100 for no hit. Marked materials and
 * gCollect_model_faces are switched globally, so a test that changes them must leave them
 * restored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kit/kit_memory.h"
#include "physics/collision.h"
#include "physics/collision_test_support.h"

namespace {

// A model of triangles given corner by corner (one prepared group of the
// given material).
br_model* TriangleModel(const std::vector<std::vector<br_vector3>>& triangles, br_material* material = nullptr) {
    // Triangles share no corners: triangle f owns vertices 3f to 3f+2, so corner 2 of triangle 1
    // is vertex 5.
    br_model* model = BrModelAllocate("faces", (int)triangles.size() * 3, (int)triangles.size());
    for (size_t f = 0; f < triangles.size(); f++) {
        for (int k = 0; k < 3; k++) {
            model->vertices[f * 3 + k].p = triangles[f][k];
            model->faces[f].vertices[k] = (br_uint16)(f * 3 + k);
        }
        model->faces[f].material = material;
        model->faces[f].smoothing = 1;
    }
    // Set before the update so that coincident corners are not merged. BrModelUpdate comes last
    // because it prepares the model from the vertices, faces and flags as they stand.
    model->flags |= BR_MODF_DONT_WELD;
    BrModelUpdate(model, BR_MODU_ALL);
    return model;
}

// The name is duplicated as a resource of the actor and goes away with it. The model is merely
// pointed to, so freeing the actor leaves it allocated.
br_actor* ModelActor(br_model* model, const char* name = "piece") {
    br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    actor->identifier = BrResStrDup(actor, name);
    actor->model = model;
    return actor;
}

// query.matrix points at the identity member of the same object, so a copied tQuery would still
// refer to the first one's matrix; the tests construct it in place. Matrix and box must both be
// set before TransformFacesToBox runs.
struct tQuery {
    br_matrix34 identity;
    tFace_query query;
    explicit tQuery(const br_bounds3& box) {
        BrMatrix34Identity(&identity);
        query.matrix = &identity;
        query.box = box;
        TransformFacesToBox(&query);
    }
};

class WorldFacesTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // Actors go before the models they point at. BrActorFree takes an actor's children with
        // it, so for a tree just the root belongs in the list.
        for (br_actor* a : actors_) {
            BrActorFree(a);
        }
        for (br_model* m : models_) {
            BrModelFree(m);
        }
        IgnoreMarkedMaterialFaces();
        gCollect_model_faces = 1;
    }
    // Takes over the actor's model too. Keeping two actors that share a model would free it twice
    // in TearDown.
    br_actor* Keep(br_actor* a) {
        actors_.push_back(a);
        models_.push_back(a->model);
        return a;
    }
    std::vector<br_actor*> actors_;
    std::vector<br_model*> models_;
};

TEST(TransformBoundingBox, HoldsTheCarriedBox) {
    // The turn carries x onto -z and z onto x, and the shift follows it. The x range 0 to 2
    // becomes z from -2 to 0, and the z range 0 to 1 becomes x from 10 to 11.
    br_matrix34 m;
    BrMatrix34RotateY(&m, BrDegreeToAngle(90));
    BrMatrix34PostTranslate(&m, 10, 0, 0);
    br_bounds3 box = Box(0, 0, 0, 2, 1, 1), out;
    TransformBoundingBox(&out, &box, &m);
    EXPECT_NEAR(out.min.v[0], 10.0f, 1e-5f);
    EXPECT_NEAR(out.max.v[0], 11.0f, 1e-5f);
    EXPECT_NEAR(out.min.v[2], -2.0f, 1e-5f);
    EXPECT_NEAR(out.max.v[2], 0.0f, 1e-5f);
}

TEST(BoxesOverlap, TouchingOverlapsAndNonFiniteNever) {
    br_bounds3 a = Box(0, 0, 0, 1, 1, 1), b = Box(1, 0, 0, 2, 1, 1), c = Box(1.01f, 0, 0, 2, 1, 1);
    EXPECT_EQ(BoxesOverlap(&a, &b), 1);
    EXPECT_EQ(BoxesOverlap(&a, &c), 0);
    b.max.v[2] = NAN;
    EXPECT_EQ(BoxesOverlap(&a, &b), 0);
    // An infinite maximum would pass plain interval comparisons, so the expected 0 requires
    // non-finite bounds to be rejected as such.
    b.max.v[2] = INFINITY;
    EXPECT_EQ(BoxesOverlap(&a, &b), 0);
}

TEST_F(WorldFacesTest, ACornerOnTheBoxPlaneIsCollected) {
    // One triangle whose lowest corner lies exactly on the box's top plane.
    br_actor* actor = Keep(ModelActor(TriangleModel({{Vec(0, 1, 0), Vec(0, 2, 1), Vec(1, 2, 0)}})));
    tQuery q(Box(-1, -1, -1, 1, 1, 1));
    tCollision_face faces[4];
    EXPECT_EQ(CollectActorFacesInBox(&q.query, actor, nullptr, nullptr, faces, 4, nullptr, nullptr), 3);
    EXPECT_EQ(faces[0].actor, actor);
    EXPECT_EQ(faces[0].group, 0);
    // Lifted the least bit, it is not.
    br_actor* above = Keep(ModelActor(TriangleModel({{Vec(0, 1.001f, 0), Vec(0, 2, 1), Vec(1, 2, 0)}})));
    EXPECT_EQ(CollectActorFacesInBox(&q.query, above, nullptr, nullptr, faces, 4, nullptr, nullptr), 4);
}

TEST_F(WorldFacesTest, OnlyFacesWhollyBeyondAWorldBoxPlaneAreTurnedAway) {
    // The world box inside the query's box: only its test turns the faces away.
    tQuery q(Box(-1, -1, -1, 1, 1, 1));
    q.query.world_box = Box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    for (int axis = 0; axis < 3; axis++) {
        for (float side : {-1.0f, 1.0f}) {
            // Corners beyond the plane, then one of them back across it.
            for (float back : {0.7f, -0.2f}) {
                br_vector3 c[3] = {Vec(0, 0, 0), Vec(0.1f, 0.05f, 0), Vec(0, 0.1f, 0.05f)};
                // The first two corners lie at 0.6 and 0.7 along the axis, past the 0.5 plane. The
                // third is at 0.7, leaving the triangle wholly outside, or at -0.2, back across.
                // The other coordinates stay within 0.1, so no other plane can turn it away.
                for (int k = 0; k < 3; k++) c[k].v[axis] = side * (k == 2 ? back : 0.6f + 0.1f * k);
                // With a face inside, so that the model's bounds meet the box.
                br_actor* actor = Keep(
                    ModelActor(TriangleModel({{c[0], c[1], c[2]}, {Vec(0, 0, 0), Vec(0.1f, 0, 0), Vec(0, 0.1f, 0)}})));
                tCollision_face faces[2];
                const int left = CollectActorFacesInBox(&q.query, actor, nullptr, nullptr, faces, 2, nullptr, nullptr);
                // The small inner face uses one of the two slots; the other stays free just when
                // the tested triangle is turned away.
                EXPECT_EQ(left, back > 0.5f ? 1 : 0) << axis << " " << side << " " << back;
            }
        }
    }
}

TEST_F(WorldFacesTest, APlaneAtTheRadiusIsCollected) {
    // A big horizontal face; the box is a cube of half size 1 (radius sqrt 3).
    float r = std::sqrt(3.0f);
    for (float y : {r, r * 1.001f}) {
        br_actor* actor = Keep(ModelActor(TriangleModel({{Vec(-100, y, -100), Vec(-100, y, 100), Vec(100, y, 0)}})));
        tQuery q(Box(-1, -1, -1, 1, 1, 1));
        // Taken only as far as the plane test: a box covering the plane's height.
        q.query.world_box = Box(-1, -1, -1, 1, 2, 1);
        // The heights tried, about 1.7321 and 1.7338, are both under the new top of 2, so the box
        // test cannot decide. The boxes are widened after the constructor ran, and the expected
        // limit is still the cube's radius.
        q.query.box = Box(-1, -1, -1, 1, 2, 1);
        tCollision_face faces[1];
        int left = CollectActorFacesInBox(&q.query, actor, nullptr, nullptr, faces, 1, nullptr, nullptr);
        EXPECT_EQ(left, y == r ? 0 : 1) << y;
    }
}

TEST_F(WorldFacesTest, AFullOutputStopsTheCollection) {
    std::vector<std::vector<br_vector3>> five;
    for (int i = 0; i < 5; i++) {
        // The triangles start at x from -0.8 to 0.4 and are 0.2 wide, so all five lie inside the
        // box and just the capacity limits the result.
        float x = -0.8f + 0.3f * i;
        five.push_back({Vec(x, 0, -0.5f), Vec(x, 0, 0.5f), Vec(x + 0.2f, 0, 0)});
    }
    br_actor* actor = Keep(ModelActor(TriangleModel(five)));
    tQuery q(Box(-1, -1, -1, 1, 1, 1));
    tCollision_face faces[4];
    faces[3].actor = nullptr;
    // The array has four elements but a capacity of 3 is passed; the last element is a sentinel
    // that would show a write past the limit.
    EXPECT_EQ(CollectActorFacesInBox(&q.query, actor, nullptr, nullptr, faces, 3, nullptr, nullptr), 0);
    EXPECT_EQ(faces[3].actor, nullptr);  // never written
    EXPECT_EQ(faces[2].face, 2);
}

TEST_F(WorldFacesTest, HiddenActorsAndTheModelSwitch) {
    br_actor* actor = Keep(ModelActor(TriangleModel({{Vec(0, 0, 0), Vec(0, 0, 0.5f), Vec(0.5f, 0, 0)}})));
    tQuery q(Box(-1, -1, -1, 1, 1, 1));
    tCollision_face faces[2];
    actor->render_style = BR_RSTYLE_NONE;
    EXPECT_EQ(CollectActorFacesInBox(&q.query, actor, nullptr, nullptr, faces, 2, nullptr, nullptr), 2);
    // The style is restored before the model switch is turned off, so each is tested by itself.
    // The last call shows that the face is taken once neither stands in the way.
    actor->render_style = BR_RSTYLE_DEFAULT;
    gCollect_model_faces = 0;
    EXPECT_EQ(CollectActorFacesInBox(&q.query, actor, nullptr, nullptr, faces, 2, nullptr, nullptr), 2);
    gCollect_model_faces = 1;
    EXPECT_EQ(CollectActorFacesInBox(&q.query, actor, nullptr, nullptr, faces, 2, nullptr, nullptr), 1);
}

int gMet = 0;
int gTaken = 0;

TEST_F(WorldFacesTest, AccessoriesAreCarriedIntoTheWorld) {
    // A non-car object ("&0...") placed at x = 10: its face is met by a
    // query there, offered to the game first, and carried into the world.
    br_material water{};
    char name[] = "!POOL";
    water.identifier = name;
    br_actor* actor = Keep(
        ModelActor(TriangleModel({{Vec(-0.5f, 0, -0.5f), Vec(-0.5f, 0, 0.5f), Vec(0.5f, 0, 0)}}, &water), "&01tub"));
    BrMatrix34Translate(&actor->t.t.mat, 10, 0, 0);
    tQuery q(Box(9, -1, -1, 11, 1, 1));
    tPhysics_callbacks table{};
    gMet = gTaken = 0;
    table.actor_met = [](br_actor*) {
        gMet++;
        return 0;
    };
    table.faces_taken = [](br_actor*) { gTaken++; };
    tCollision_face faces[2];
    // Cleared first so that a pointer left by an earlier collection cannot satisfy the check
    // below.
    gLast_water_face = nullptr;
    EXPECT_EQ(CollectActorFacesInBox(&q.query, actor, nullptr, nullptr, faces, 2, nullptr, &table), 1);
    EXPECT_EQ(gMet, 1);
    EXPECT_EQ(gTaken, 1);
    EXPECT_FLOAT_EQ(faces[0].vertices[0].v[0], 9.5f);
    EXPECT_FLOAT_EQ(faces[0].d, BrVector3Dot(&faces[0].normal, &faces[0].vertices[0]));
    EXPECT_EQ(gLast_water_face, &faces[0]);
    // The game turning it into a body of its own: skipped.
    table.actor_met = [](br_actor*) { return 1; };
    EXPECT_EQ(CollectActorFacesInBox(&q.query, actor, nullptr, nullptr, faces, 2, nullptr, &table), 2);
    // A query elsewhere does not meet it.
    tQuery far(Box(-1, -1, -1, 1, 1, 1));
    EXPECT_EQ(CollectActorFacesInBox(&far.query, actor, nullptr, nullptr, faces, 2, nullptr, &table), 2);
}

TEST(LineFaceIntersect, StartsAndEndsNearThePlane) {
    tCollision_face ground[2];
    GroundFaces(ground, 5, 0);
    struct {
        float start, end;  // heights
        float t;           // 100: no hit
    } cases[] = {
        {0.0f, -1.0f, 0.0f},     // on the plane moving in
        {0.005f, 0.002f, 1.0f},  // stops short, within 0.003: limited to 1
        {0.006f, 0.004f, 100.0f}, {1.0f, -1.0f, 0.5f}, {-0.001f, -1.0f, 100.0f},  // starts behind
    };
    // From 1 to -1 the plane is met after 1 of 2 units, so t is 0.5. From 0.005 to 0.002 it would
    // be met at 0.005 / 0.003, about 1.67, but the end is within 0.003 of the plane and the hit is
    // reported at 1. An end at 0.004 is too far off.
    for (const auto& c : cases) {
        br_vector3 s = Vec(-1, c.start, 1), v = Vec(0, c.end - c.start, 0), normal, point;
        float t;
        LineFaceIntersect(&ground[0], &s, &v, &normal, &t, &point);
        EXPECT_FLOAT_EQ(t, c.t) << c.start << " " << c.end;
        if (c.t != 100.0f) {
            EXPECT_FLOAT_EQ(normal.v[1], 1.0f);
        }
    }
}

TEST(LineFaceIntersect, BackSidesAndMarkedMaterials) {
    tCollision_face ground[2];
    GroundFaces(ground, 5, 0);
    br_vector3 s = Vec(-1, -1, 1), v = Vec(0, 2, 0), normal, point;
    float t;
    br_material one_sided{};
    // The point climbs from -1 to 1 and meets the ground from behind. Without the two-sided flag
    // that is no hit; with it the same path hits halfway, and the normal is turned over.
    ground[0].material = &one_sided;
    LineFaceIntersect(&ground[0], &s, &v, &normal, &t, &point);
    EXPECT_EQ(t, 100.0f);
    br_material two_sided{};
    two_sided.flags = kMaterial_two_sided;
    ground[0].material = &two_sided;
    LineFaceIntersect(&ground[0], &s, &v, &normal, &t, &point);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(normal.v[1], -1.0f);  // towards the start
    char name[] = "!LAKE";
    br_material water{};
    water.identifier = name;
    ground[0].material = &water;
    br_vector3 down_s = Vec(-1, 1, 1), down = Vec(0, -2, 0);
    IgnoreMarkedMaterialFaces();
    LineFaceIntersect(&ground[0], &down_s, &down, &normal, &t, &point);
    EXPECT_EQ(t, 100.0f);
    br_vector3 starts[2] = {down_s, Vec(-1, 1, -3)};
    float ts[2];
    // One direction serves both starts, and each start gets its own entry in ts.
    RaysAgainstFace(2, &ground[0], starts, &down, &normal, ts);
    EXPECT_EQ(ts[0], 100.0f);
    HeedMarkedMaterialFaces();
    LineFaceIntersect(&ground[0], &down_s, &down, &normal, &t, &point);
    EXPECT_FLOAT_EQ(t, 0.5f);
    RaysAgainstFace(2, &ground[0], starts, &down, &normal, ts);
    EXPECT_FLOAT_EQ(ts[0], 0.5f);
    EXPECT_EQ(ts[1], 100.0f);  // outside this triangle
    // This test does not use the fixture, so it has to put the switch back itself.
    IgnoreMarkedMaterialFaces();
}

TEST(NearestLineFaceHit, TheNearestUnmarkedFace) {
    tCollision_face faces[2] = {Face(Vec(-5, 0, -5), Vec(-5, 0, 5), Vec(5, 0, 0)),
                                Face(Vec(-5, 1, -5), Vec(-5, 1, 5), Vec(5, 1, 0))};
    // Falling by 3 from height 2 meets the face at 1 at t = 1/3 and the face at 0 at 2/3, so the
    // second array entry has to win.
    br_vector3 s = Vec(0, 2, 0), v = Vec(0, -3, 0), normal, point;
    float t;
    EXPECT_EQ(NearestLineFaceHit(&s, &v, &normal, &t, &point, faces, 2), &faces[1]);
    faces[1].flags |= kFace_skip_mark;
    EXPECT_EQ(NearestLineFaceHitUnmarked(&s, &v, &normal, &t, &point, faces, 2), &faces[0]);
    EXPECT_FLOAT_EQ(point.v[1], 0.0f);
    // Below the point by more than a unit: found only by the raised retry.
    br_vector3 low = Vec(0, -0.5f, 0), out;
    // The face at 0 is above the point at -0.5. A raise of 1 starts the search from 0.5, over that
    // face but still under the one at 1.
    EXPECT_EQ(FindNearestFaceWithRetry(&low, faces, 2, 0.0f, &out), nullptr);
    EXPECT_EQ(FindNearestFaceWithRetry(&low, faces, 2, 1.0f, &out), &faces[0]);
    br_vector3 high = Vec(0, 3, 0);
    EXPECT_EQ(FindNearestFaceWithRetry(&high, faces, 2, 0.0f, &out), nullptr);
}

TEST_F(WorldFacesTest, LineActorIntersectFindsTheNearestFace) {
    br_material tarmac{};
    br_actor* root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    br_actor* near_piece = ModelActor(TriangleModel({{Vec(-5, 1, -5), Vec(-5, 1, 5), Vec(5, 1, 0)}}, &tarmac));
    br_actor* far_piece = ModelActor(TriangleModel({{Vec(-5, 0, -5), Vec(-5, 0, 5), Vec(5, 0, 0)}}));
    BrActorAdd(root, far_piece);
    BrActorAdd(root, near_piece);
    models_.push_back(near_piece->model);
    models_.push_back(far_piece->model);
    // Freeing the root frees both pieces, so it alone is listed, while the models are listed one
    // by one. Keep would not do here, as the root has no model.
    actors_.push_back(root);
    br_vector3 s = Vec(0, 2, 0), v = Vec(0, -3, 0), normal = Vec(7, 7, 7);
    float t;
    br_material* material = nullptr;
    br_actor* hit = nullptr;
    LineActorIntersect(&s, &v, root, &normal, &t, &material, &hit);
    EXPECT_FLOAT_EQ(t, 1.0f / 3.0f);
    EXPECT_EQ(hit, near_piece);
    EXPECT_EQ(material, &tarmac);
    EXPECT_FLOAT_EQ(normal.v[1], 1.0f);
    // Into empty space: 100, outputs left alone.
    br_vector3 away = Vec(0, 3, 0);
    // Recognisable values are set again because the first call overwrote them; a miss must write
    // nothing but t.
    normal = Vec(7, 7, 7);
    material = &tarmac;
    hit = nullptr;
    LineActorIntersect(&s, &away, root, &normal, &t, &material, &hit);
    EXPECT_EQ(t, 100.0f);
    EXPECT_EQ(normal.v[0], 7.0f);
    EXPECT_EQ(material, &tarmac);
    EXPECT_EQ(hit, nullptr);
}

TEST(SegmentBoxSlabTest, EntryAndExit) {
    br_bounds3 box = Box(0, 0, 0, 1, 1, 1);
    // Moving 4 along x, the point reaches x = 0 after 1/4 and x = 1 after 2/4. The direction has
    // no y or z part, so on those axes the start itself must lie within the box.
    br_vector3 s = Vec(-1, 0.5f, 0.5f), v = Vec(4, 0, 0);
    float near, far;
    EXPECT_EQ(SegmentBoxSlabTest(&box, &s, &v, 0, 1, &near, &far), 1);
    EXPECT_FLOAT_EQ(near, 0.25f);
    EXPECT_FLOAT_EQ(far, 0.5f);
    s = Vec(-1, 1.5f, 0.5f);
    EXPECT_EQ(SegmentBoxSlabTest(&box, &s, &v, 0, 1, &near, &far), 0);
    // Moving away, the box would be crossed at -0.25 and -0.5, outside the range 0 to 1 asked for.
    v = Vec(-4, 0, 0);
    s = Vec(-1, 0.5f, 0.5f);
    EXPECT_EQ(SegmentBoxSlabTest(&box, &s, &v, 0, 1, &near, &far), 0);
}

}  // namespace
