/*
 * Checks how CacheBodyWorldFaces fills and reuses a body's range of world faces. A fake query
 * stands in for the world, counting its calls and saving its last request, so a test can tell a
 * reused range from a fresh one. SetUp empties the face store and resets the fake but leaves the
 * generation stamp running, so each test gives its bodies stamps relative to gFace_cache_stamp.
 */
#include <gtest/gtest.h>

#include "physics/collision.h"
#include "physics/collision_test_support.h"

namespace {

int gQueries = 0;
int gAnswer = 0;  // faces each query gives
// Added to the returned count but not to the faces written, so the fake can claim more faces than
// it stored.
int gOver_answer = 0;
tCollision_face* gWater_seen = nullptr;
int gFetched = 0;
tFace_query gLast_query;

int CountingQuery(tFace_query* query, tCollision_face* faces, int room, tPhysics_callbacks*) {
    gQueries++;
    gLast_query = *query;
    // Writing stops at the room given, because the faces go straight into the caller's array.
    int n = gAnswer < room ? gAnswer : room;
    for (int i = 0; i < n; i++) {
        faces[i] = Face(Vec(-5, 0, -5), Vec(-5, 0, 5), Vec(5, 0, 0));
    }
    return n + gOver_answer;
}

class FaceCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gCached_face_count = 0;
        gQueries = 0;
        gAnswer = 10;
        gOver_answer = 0;
        gFetched = 0;
        table_ = {};
        table_.find_faces = CountingQuery;
        table_.faces_fetched = [](tCollision_object*, tCollision_face* water) {
            gFetched++;
            gWater_seen = water;
        };
    }
    tPhysics_callbacks table_;
};

const br_bounds3 kCube = Box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);

TEST_F(FaceCacheTest, ABodyInsideItsLastQueryKeepsItsFaces) {
    tShape_body body(BoxShape(kCube));
    body->rest_bounds = body->bounds;
    body.Place(Vec(0, 1, 0), Vec(0, 1.01f, 0));
    // Two generations back is neither the current nor the last one, so the body starts without
    // valid faces and must query. The cast keeps the difference in 16 bits when the stamp wraps.
    body->faces_stamp = (uint16_t)(gFace_cache_stamp - 2);
    CacheBodyWorldFaces(body.get(), &table_);
    EXPECT_EQ(gQueries, 1);
    EXPECT_EQ(gFetched, 1);
    EXPECT_EQ(body->faces_start, 0);
    EXPECT_EQ(body->faces_end, 10);
    EXPECT_EQ(body->faces_stamp, gFace_cache_stamp);
    EXPECT_EQ(gLast_query.matrix, BodyActorMatrix(body.get()));
    // The box takes the move back and three moves ahead, grown.
    EXPECT_NEAR(body->face_query_box.min.v[1], -0.5f - 0.01f - 0.0225f, 1e-5f);
    // The body moved up by 0.01, so the top is 0.5 + 3 * 0.01 + 0.02 = 0.55 in the frame of the
    // query.
    EXPECT_NEAR(body->face_query_box.max.v[1], 0.5f + 0.03f + 0.02f, 1e-5f);
    // A small move within the box: no new query.
    body->matrix = body.trial();
    // The top is now 0.51 in the frame of the first query, still under 0.55.
    BrMatrix34Translate(&body.trial(), 0, 1.02f, 0);
    CacheBodyWorldFaces(body.get(), &table_);
    EXPECT_EQ(gQueries, 1);
    // Out of it: a new range behind the first.
    body->matrix = body.trial();
    // This puts the top at 0.69 in that frame, past the stored 0.55.
    BrMatrix34Translate(&body.trial(), 0, 1.2f, 0);
    CacheBodyWorldFaces(body.get(), &table_);
    EXPECT_EQ(gQueries, 2);
    EXPECT_EQ(body->faces_start, 10);
    EXPECT_EQ(body->faces_end, 20);
}

TEST_F(FaceCacheTest, APredictedBoxLeadsTheVelocity) {
    tShape_body body(BoxShape(kCube));
    body->flags |= kBody_predicted_faces;
    body->tree_box = Box(0, 0, 0, 1, 1, 1);
    body->velocity = Vec(10, -5, 0);
    body->faces_stamp = (uint16_t)(gFace_cache_stamp - 2);
    CacheBodyWorldFaces(body.get(), &table_);
    // The tree box grows by 0.15 on each side, then by 0.12 times the velocity on the leading
    // side: 10 gives 1.2 in x and -5 gives 0.6 downwards.
    EXPECT_NEAR(gLast_query.box.max.v[0], 1.15f + 1.2f, 1e-5f);
    EXPECT_NEAR(gLast_query.box.min.v[0], -0.15f, 1e-5f);
    EXPECT_NEAR(gLast_query.box.min.v[1], -0.15f - 0.6f, 1e-5f);
    // The stored box is 0.005 smaller than the queried one.
    EXPECT_NEAR(body->face_query_box.max.v[0], 1.15f + 1.2f - 0.005f, 1e-5f);
    CacheBodyWorldFaces(body.get(), &table_);
    EXPECT_EQ(gQueries, 1);
}

TEST_F(FaceCacheTest, AFullCacheStartsAgainWithANewStamp) {
    tShape_body first(BoxShape(kCube)), second(BoxShape(kCube));
    first->rest_bounds = first->bounds;
    second->rest_bounds = second->bounds;
    first->faces_stamp = second->faces_stamp = (uint16_t)(gFace_cache_stamp - 2);
    gCached_face_count = 250;
    uint16_t stamp = gFace_cache_stamp;
    // Sixty faces do not fit behind the 250 held, so the first query is given up and a second one
    // fills from 0 under the next stamp.
    gAnswer = 60;
    CacheBodyWorldFaces(first.get(), &table_);
    EXPECT_EQ(gQueries, 2);
    EXPECT_EQ(first->faces_start, 0);
    EXPECT_EQ(first->faces_end, 60);
    EXPECT_EQ(gFace_cache_stamp, (uint16_t)(stamp + 1));
    EXPECT_TRUE(BodyFacesValid(first.get()));
    // A range of the last generation stays valid until the fill passes its start.
    second->faces_stamp = stamp;
    second->faces_start = 100;
    second->faces_end = 120;
    EXPECT_TRUE(BodyFacesValid(second.get()));
    // The fill now covers face 100, the first of the old range, so that range is partly
    // overwritten.
    gCached_face_count = 101;
    EXPECT_FALSE(BodyFacesValid(second.get()));
}

TEST_F(FaceCacheTest, AQueryCountPastTheRoomIsCapped) {
    tShape_body body(BoxShape(kCube));
    body->rest_bounds = body->bounds;
    body->faces_stamp = (uint16_t)(gFace_cache_stamp - 2);
    gCached_face_count = 295;
    gAnswer = 5;
    gOver_answer = 1000;
    CacheBodyWorldFaces(body.get(), &table_);
    EXPECT_LE(gCached_face_count, kMax_cached_faces);
    EXPECT_LE(body->faces_end, kMax_cached_faces);
}

TEST_F(FaceCacheTest, FlagsThatKeepNoFaces) {
    tShape_body body(BoxShape(kCube));
    body->rest_bounds = body->bounds;
    body->faces_stamp = (uint16_t)(gFace_cache_stamp - 2);
    body->flags = kBody_no_world_faces;
    // A leftover end shows that the call itself empties the range, even though no query runs.
    body->faces_end = 7;
    CacheBodyWorldFaces(body.get(), &table_);
    EXPECT_EQ(gQueries, 0);
    EXPECT_EQ(body->faces_start, body->faces_end);
    // Queried for the side effects, then emptied; the model switch is back on.
    body->flags = kBody_drop_faces;
    // Static, so that the lambda can write it without a capture; -1 would mean that the query did
    // not run.
    static int gSwitch_during = -1;
    table_.find_faces = [](tFace_query*, tCollision_face*, int, tPhysics_callbacks*) {
        gSwitch_during = gCollect_model_faces;
        return 3;
    };
    CacheBodyWorldFaces(body.get(), &table_);
    EXPECT_EQ(gSwitch_during, 0);
    EXPECT_EQ(gCollect_model_faces, 1);
    EXPECT_EQ(body->faces_start, body->faces_end);
    // A child sharing its parent's faces takes its range.
    tTest_body parent;
    parent->faces_start = 4;
    parent->faces_end = 9;
    parent->faces_stamp = 77;
    body->flags = kBody_shares_parent_faces;
    body->parent = parent.get();
    CacheBodyWorldFaces(body.get(), &table_);
    EXPECT_EQ(body->faces_start, 4);
    EXPECT_EQ(body->faces_end, 9);
    EXPECT_EQ(body->faces_stamp, 77);
    // The parent is declared later and so destroyed first; the link is cut before it can dangle.
    body->parent = nullptr;
}

}  // namespace
