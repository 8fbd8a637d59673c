/*
 * Tests the search for contacts between a moving body and nearby faces, the touch checks between
 * bodies, and the helpers behind them. Most cases place a body with a start and an end position,
 * copy faces into the global face cache as that body's range, run the search, then read the
 * contacts from the fixture's buffer. Others call the helpers directly with hand-made edges,
 * points or shapes. The face cache, the probe flag and the marked-material switch are globals
 * shared by the tests, so the setup resets them before a body is given its faces.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics/collision.h"
#include "physics/collision_test_support.h"

namespace {

class WorldContactsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PRAXSetErrorHandler(ThrowingPhysicsHandler);
        gCached_face_count = 0;
        gStatic_probe = 0;
        // The switch is global and outlives a test, so a test that needs marked faces heeded turns
        // that on itself and turns it off again afterwards.
        IgnoreMarkedMaterialFaces();
    }
    // Puts faces into the cache as the body's range.
    void GiveFaces(tCollision_object* body, const tCollision_face* faces, int count) {
        // Copies to the front of the shared cache, so a second call overwrites the faces an
        // earlier body's range points at. Give a body its faces just before its search. The count
        // is not checked here: it must fit both the cache and an int16_t. A count of 0 leaves an
        // empty range.
        for (int i = 0; i < count; i++) {
            gCached_faces[i] = faces[i];
        }
        gCached_face_count = count;
        body->faces_start = 0;
        body->faces_end = (int16_t)count;
        // Matching the cache's present stamp ties the range to the faces just written.
        body->faces_stamp = gFace_cache_stamp;
    }
    tContact buffer_[kMax_iteration_contacts] = {};
};

// Half a unit each way, so a box centred at height y has its underside at y - 0.5. A start at
// 0.501 leaves a gap of 0.001 above ground at height 0.
const br_bounds3 kCube = Box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);

TEST_F(WorldContactsTest, ABoxSettlingOnGroundGivesFourCornerContacts) {
    tShape_body box(BoxShape(kCube));
    // The first position is the start of the step, the second its end: the underside goes from
    // 0.001 above the ground to 0.005 below it.
    box.Place(Vec(0, 0.501f, 0), Vec(0, 0.495f, 0));
    tCollision_face ground[2];
    GroundFaces(ground, 5, 0);
    GiveFaces(box.get(), ground, 2);
    box->step_angular_velocity = Vec(0, 0.25f, 0);
    int n = FindBodyWorldContacts(box.get(), buffer_, 0);
    ASSERT_EQ(n, 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(buffer_[i].kind, kContact_point_face);
        EXPECT_EQ(buffer_[i].body_b, nullptr);
        EXPECT_NEAR(buffer_[i].normal_a.v[1], 1.0f, 1e-6f);
        EXPECT_NEAR(buffer_[i].point_a.v[1], -0.5f, 1e-6f);
        // The divisor is the fall of 0.006 plus a small addition, which gives about 0.142. The
        // plain ratio 0.001 / 0.006 is about 0.167 and would fail the tolerance, so this line pins
        // the addition too.
        EXPECT_NEAR(buffer_[i].time, 0.001f / (0.006f + 0.0010434783f), 1e-3f);
    }
    EXPECT_EQ(box->edge_mode, 0);
    // The value was put into step_angular_velocity after Place, so finding it here shows that the
    // search carries it over to angular_velocity.
    EXPECT_FLOAT_EQ(box->angular_velocity.v[1], 0.25f);
}

TEST_F(WorldContactsTest, ALooseBoxJustAboveTheGroundKeepsItsCornerContacts) {
    // Its upright edges end within the segment test's reach of the face: the
    // corners they mark still get contacts while the box sinks towards it.
    for (float above : {0.0005f, 0.002f}) {
        tShape_body box(BoxShape(kCube));
        // Both heights sink by 0.0023, enough to cross the ground: from 0.0005 to -0.0018, and
        // from 0.002 to -0.0003.
        box.Place(Vec(0, 0.5f + above, 0), Vec(0, 0.5f + above - 0.0023f, 0));
        // Set before the search because the check at the end of the loop expects it to come back
        // unchanged, four contacts or not.
        box->edge_mode = 1;
        tCollision_face ground[2];
        GroundFaces(ground, 5, 0);
        GiveFaces(box.get(), ground, 2);
        int n = FindBodyWorldContacts(box.get(), buffer_, 0);
        ASSERT_EQ(n, 4) << above;
        for (int i = 0; i < n; i++) {
            EXPECT_NEAR(buffer_[i].normal_a.v[1], 1.0f, 1e-6f);
            EXPECT_NEAR(buffer_[i].point_a.v[1], -0.5f, 0.003f);
        }
        EXPECT_EQ(box->edge_mode, 1);
    }
}

TEST_F(WorldContactsTest, AWedgedBoxCountsTheContactsThatAgree) {
    // Ground and a wall at x = 0.5 met at once: the run stops at the first
    // contact whose normal turns away from the first one's.
    tShape_body box(BoxShape(kCube));
    // The lower right corners start at x = 0.5, y = 0.001, where the wall stands at about 0.50051.
    // Moving 0.004 right and 0.006 down, they reach it after roughly 0.126 of the step, before the
    // ground at about 0.167. The upper right corners end at x = 0.504, short of the wall, which is
    // near 0.5105 at their height.
    box.Place(Vec(0, 0.501f, 0), Vec(0.004f, 0.495f, 0));
    tCollision_face faces[4];
    GroundFaces(faces, 5, 0);
    // A wall just right of the box, leaning away at the top: the two lower
    // right corners meet it first, the two lower left ones the ground after.
    const br_vector3 a = Vec(0.4505f, -5, -5), b = Vec(0.4505f, -5, 5), c = Vec(0.5505f, 5, 5), d = Vec(0.5505f, 5, -5);
    // The flag bits fall on the diagonal a-c that the two triangles share: it is the third edge of
    // the first face (bit 2) and the first edge of the second (bit 0).
    faces[2] = Face(a, b, c, 0x4);
    faces[3] = Face(a, c, d, 0x1);
    GiveFaces(box.get(), faces, 4);
    int n = FindBodyWorldContacts(box.get(), buffer_, 0);
    ASSERT_GE(n, 1);
    EXPECT_NEAR(buffer_[0].normal_a.v[0], -1.0f, 1e-3f);
    for (int i = 1; i < n; i++) {
        EXPECT_GT(BrVector3Dot(&buffer_[i].normal_a, &buffer_[0].normal_a), 0.95f);
    }
    // Fewer than four must be counted, or there would be no leftover contact at index n to look
    // at.
    ASSERT_LT(n, 4);
    EXPECT_EQ(buffer_[n].body_a, box.get());  // kept behind the run, uncounted
    // The ground normal against the wall normal gives a dot product of about 0.01, far under the
    // 0.95 asked of the run, which is why counting ended here.
    EXPECT_NEAR(buffer_[n].normal_a.v[1], 1.0f, 1e-5f);
}

TEST_F(WorldContactsTest, NoFacesOrAFullBufferGiveNothing) {
    tShape_body box(BoxShape(kCube));
    box.Place(Vec(0, 0.501f, 0), Vec(0, 0.495f, 0));
    tCollision_face ground[2];
    GroundFaces(ground, 5, 0);
    GiveFaces(box.get(), ground, 0);
    EXPECT_EQ(FindBodyWorldContacts(box.get(), buffer_, 0), 0);
    GiveFaces(box.get(), ground, 2);
    // The last argument is how many contacts are already held. With a limit of 40, 37 leaves three
    // places and the box gets nothing rather than a part of its four; 36 leaves just enough. The
    // result is the number found, not the new total.
    EXPECT_EQ(FindBodyWorldContacts(box.get(), buffer_, 37), 0);
    EXPECT_EQ(FindBodyWorldContacts(box.get(), buffer_, 36), 4);
}

TEST_F(WorldContactsTest, WaterAndHiddenFacesGiveNoContact) {
    char water_name[] = "!WATER", hidden_name[] = ">GHOST";
    br_material water{}, hidden{};
    water.identifier = water_name;
    hidden.identifier = hidden_name;
    for (br_material* material : {&water, &hidden}) {
        tShape_body box(BoxShape(kCube));
        box.Place(Vec(0, 0.501f, 0), Vec(0, 0.495f, 0));
        tCollision_face ground[2];
        GroundFaces(ground, 5, 0);
        // The material has to be set before GiveFaces, which copies the faces; a later change to
        // this array would not reach the cache.
        ground[0].material = ground[1].material = material;
        GiveFaces(box.get(), ground, 2);
        EXPECT_EQ(FindBodyWorldContacts(box.get(), buffer_, 0), 0) << material->identifier;
        // The search writes its mark on the cached copy, so the local array would not show it.
        EXPECT_NE(gCached_faces[0].flags & kFace_skip_mark, 0u);
    }
}

TEST_F(WorldContactsTest, QueryMarkedFacesKeepOnlyTheirEdges) {
    // "?" faces: no point contact while the switch is on, none for a sphere
    // ever; their edges still meet the shape's edges.
    char name[] = "?FENCE";
    br_material fence{};
    fence.identifier = name;
    tCollision_face ground[2];
    GroundFaces(ground, 5, 0);
    ground[0].material = ground[1].material = &fence;
    {
        tShape_body box(BoxShape(kCube));
        box.Place(Vec(0, 0.501f, 0), Vec(0, 0.495f, 0));
        GiveFaces(box.get(), ground, 2);
        EXPECT_EQ(FindBodyWorldContacts(box.get(), buffer_, 0), 0);
        // The same cached faces serve both searches, so the ignoring pass must leave nothing on
        // them that would stop the heeding pass from finding all four corners.
        HeedMarkedMaterialFaces();
        EXPECT_EQ(FindBodyWorldContacts(box.get(), buffer_, 0), 4);
        IgnoreMarkedMaterialFaces();
    }
    {
        tShape_body ball(SphereShape(Vec(0, 0, 0), 0.5f));
        // The ball's lowest point goes from 0.1 above the ground to 0.2 below it, so the result of
        // 0 comes from the material and not from a miss.
        ball.Place(Vec(0, 0.6f, 0), Vec(0, 0.3f, 0));
        GiveFaces(ball.get(), ground, 2);
        HeedMarkedMaterialFaces();
        EXPECT_EQ(FindBodyWorldContacts(ball.get(), buffer_, 0), 0);
        IgnoreMarkedMaterialFaces();
    }
    {
        // A box edge coming down across the face's outer edge at x = 0.
        tCollision_face strip = Face(Vec(0, 0, -5), Vec(0, 0, 5), Vec(5, 0, 0), 0, &fence);
        tShape_body box(BoxShape(kCube));
        box.Place(Vec(0, 0.501f, 0), Vec(0, 0.495f, 0));
        GiveFaces(box.get(), &strip, 1);
        int n = FindBodyWorldContacts(box.get(), buffer_, 0);
        ASSERT_GE(n, 1);
        // Corners of the box also come down on the strip, but marked faces are being ignored, so
        // the first contact has to come from the edges.
        EXPECT_EQ(buffer_[0].kind, kContact_edge_edge);
    }
}

TEST_F(WorldContactsTest, EveryShapePairIsTriedForATouch) {
    // Two shapes each: only the second of each overlaps.
    tCollision_shape* a_first = BoxShape(Box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    a_first->next = BoxShape(Box(1.5f, -0.5f, -0.5f, 2.5f, 0.5f, 0.5f));
    tCollision_shape* b_first = BoxShape(Box(-10.5f, -0.5f, -0.5f, -9.5f, 0.5f, 0.5f));
    b_first->next = BoxShape(Box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    tShape_body a(a_first), b(b_first);
    a.Place(Vec(0, 0, 0), Vec(0, 0, 0));
    // The second shape of b now spans x from 2.4 to 3.4 and overlaps the second of a, which ends
    // at 2.5, by 0.1. At 3.1 it starts at 2.6 and the same pair is 0.1 apart.
    b.Place(Vec(2.9f, 0, 0), Vec(2.9f, 0, 0));
    TransformBoundingBox(&a->swept_box, &a->bounds, &a->matrix);
    TransformBoundingBox(&b->swept_box, &b->bounds, &b->matrix);
    EXPECT_EQ(BodiesTouch(a.get(), b.get()), 1);
    b.Place(Vec(3.1f, 0, 0), Vec(3.1f, 0, 0));
    // The swept box is worked out from the matrix, so it has to be redone after each move or it
    // would still describe the old place.
    TransformBoundingBox(&b->swept_box, &b->bounds, &b->matrix);
    EXPECT_EQ(BodiesTouch(a.get(), b.get()), 0);
    // A tree: the touching body found below another's children.
    tTest_body holder;
    holder->first_child = b.get();
    b.Place(Vec(2.9f, 0, 0), Vec(2.9f, 0, 0));
    TransformBoundingBox(&b->swept_box, &b->bounds, &b->matrix);
    EXPECT_EQ(BodyTreeTouches(a.get(), holder.get()), 1);
    // Both bodies live on the stack with their own wrappers, so the link is cleared before either
    // is destroyed.
    holder->first_child = nullptr;
}

TEST_F(WorldContactsTest, ASphereCountsOneContact) {
    // Falling onto a face beside one of its outer edges: face and edge
    // both touch, the one with the smaller fraction is counted.
    tShape_body ball(SphereShape(Vec(0, 0, 0), 0.5f));
    // The face is met after falling 0.1 of 0.3, a fraction of 0.333. The outer edge at x = 5 is
    // 0.1 to the side, so it is touched when the centre is at sqrt(0.25 - 0.01) = 0.49, a fraction
    // of about 0.367. The face wins.
    ball.Place(Vec(4.9f, 0.6f, 0), Vec(4.9f, 0.3f, 0));
    tCollision_face ground[2];
    GroundFaces(ground, 5, 0);
    GiveFaces(ball.get(), ground, 2);
    int n = FindBodyWorldContacts(ball.get(), buffer_, 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(buffer_[0].kind, kContact_sphere_face);
    EXPECT_NEAR(buffer_[0].time, 0.1f / 0.3f, 1e-4f);
    EXPECT_NEAR(buffer_[0].normal_a.v[1], 1.0f, 1e-6f);
    EXPECT_NEAR(buffer_[0].point_a.v[1], -0.5f, 1e-6f);
}

TEST_F(WorldContactsTest, NearDuplicatesAreDropped) {
    tTest_body body;
    // AddWorldContact is given no size and fills up to four entries, so the array needs at least
    // that many. The caller carries the count from one call to the next.
    tContact slice[4] = {};
    br_vector3 up = Vec(0, 1, 0), down = Vec(0, -1, 0), side = Vec(1, 0, 0);
    br_vector3 p = Vec(0, 0, 0), close = Vec(0.02f, 0, 0), near = Vec(0.06f, 0, 0);
    int n = AddWorldContact(slice, &p, 0.5f, &up, 0, body.get(), kContact_point_face, nullptr, nullptr);
    EXPECT_EQ(n, 1);
    // The trailing numbers are squared distances to the first point. The newcomer is dropped
    // although its sort value is smaller: a duplicate does not replace the contact already there.
    EXPECT_EQ(AddWorldContact(slice, &close, 0.4f, &up, n, body.get(), 1, nullptr, nullptr), 1);   // 0.0004
    EXPECT_EQ(AddWorldContact(slice, &near, 0.4f, &down, n, body.get(), 1, nullptr, nullptr), 1);  // 0.0036, opposed
    // The same point that was dropped with an opposed normal is kept with an equal one: 0.0036 is
    // far enough apart for normals that agree.
    n = AddWorldContact(slice, &near, 0.4f, &up, n, body.get(), 1, nullptr, nullptr);
    EXPECT_EQ(n, 2);
    // Only 0.0004 from the first point, yet kept, because its normal is at right angles to the
    // others.
    n = AddWorldContact(slice, &close, 0.3f, &side, n, body.get(), 1, nullptr, nullptr);
    EXPECT_EQ(n, 3);
    // Sorted by sort value; a full slice drops the largest.
    EXPECT_FLOAT_EQ(slice[0].time, 0.3f);
    EXPECT_FLOAT_EQ(slice[1].time, 0.4f);
    EXPECT_FLOAT_EQ(slice[2].time, 0.5f);
    br_vector3 far1 = Vec(5, 0, 0), far2 = Vec(9, 0, 0);
    n = AddWorldContact(slice, &far1, 0.9f, &up, n, body.get(), 1, nullptr, nullptr);
    // The slice holds 0.3, 0.4, 0.5 and 0.9 by now. The 0.1 goes in at the front and pushes the
    // 0.9 out, so the count stays at 4.
    n = AddWorldContact(slice, &far2, 0.1f, &up, n, body.get(), 1, nullptr, nullptr);
    EXPECT_EQ(n, 4);
    EXPECT_FLOAT_EQ(slice[0].time, 0.1f);
    EXPECT_FLOAT_EQ(slice[3].time, 0.5f);
    br_vector3 far3 = Vec(-9, 0, 0);
    // Larger than the last entry of a full slice, so it is turned away and the 0.5 stays.
    EXPECT_EQ(AddWorldContact(slice, &far3, 0.95f, &up, n, body.get(), 1, nullptr, nullptr), 4);
    EXPECT_FLOAT_EQ(slice[3].time, 0.5f);
}

TEST_F(WorldContactsTest, AContactAtAHingeToTheWorldIsDropped) {
    tShape_body door(BoxShape(Box(0, 0, 0, 1, 2, 0.1f)));
    tPhysics_joint* hinge = PRAXNewJoint(0, kMem_collision_shape);
    hinge->type = kJoint_hinge;
    hinge->body_point = Vec(0, 0, 0.05f);
    door->world_joint = hinge;
    tContact slice[4] = {};
    br_vector3 up = Vec(0, 1, 0);
    // The first point is 0.02 from the hinge, the second a full unit away along the door.
    br_vector3 at_hinge = Vec(0.02f, 0, 0.05f), far_end = Vec(1, 0, 0.05f);
    EXPECT_EQ(AddWorldContact(slice, &at_hinge, 0.5f, &up, 0, door.get(), 1, nullptr, nullptr), 0);
    EXPECT_EQ(AddWorldContact(slice, &far_end, 0.5f, &up, 0, door.get(), 1, nullptr, nullptr), 1);
    // The joint is still attached, so this shows that its type decides, not merely that a joint is
    // there.
    hinge->type = kJoint_none;
    EXPECT_EQ(AddWorldContact(slice, &at_hinge, 0.5f, &up, 0, door.get(), 1, nullptr, nullptr), 1);
    // Detached before it is freed, so the door is not left pointing at released memory.
    door->world_joint = nullptr;
    PRAXFreeJoint(hinge);
}

TEST_F(WorldContactsTest, EdgesMeetingAtTheEndOfTheStep) {
    // A moving edge along z passing over a fixed edge along x without their
    // lines meeting: a touch at the end decides by the gap left.
    tTest_body body;
    struct {
        float gap;
        // The expected sort value; 0 stands for no hit and is not a time.
        float value;  // 0: none
    } cases[] = {{0.0015f, 1.0f}, {0.0005f, 1.1f}, {0.002f, 0.0f}};
    for (const auto& c : cases) {
        br_vector3 p0 = Vec(-1, 0, 0), e = Vec(2, 0, 0);
        br_vector3 a0 = Vec(0, 0.5f, -1), b0 = Vec(0, 0, 2);
        // Brings the moving edge down from 0.5 to exactly the gap above the fixed one. The zero db
        // keeps its direction, so the two stay apart for the whole step.
        br_vector3 da = Vec(0, c.gap - 0.5f, 0), db = Vec(0, 0, 0);
        tContact record{};
        // Starts above every value a hit can give here, 1.1 included, since a hit is recorded only
        // when it beats what the record holds.
        record.time = 2.0f;
        int hit = SweptEdgeEdgeHit(&p0, &e, &a0, &b0, &da, &db, &record, body.get(), nullptr);
        if (c.value == 0.0f) {
            EXPECT_EQ(hit, 0) << c.gap;
            EXPECT_EQ(record.time, 2.0f);
        } else {
            EXPECT_EQ(hit, 1) << c.gap;
            EXPECT_FLOAT_EQ(record.time, c.value) << c.gap;
            EXPECT_GT(record.normal_b.v[1], 0.99f);  // from the fixed edge towards the moving one
            EXPECT_NEAR(record.point_b.v[0], 0.0f, 1e-6f);
        }
    }
}

TEST_F(WorldContactsTest, EdgesCrossingDuringTheStep) {
    tTest_body body;
    br_vector3 p0 = Vec(-1, 0, 0), e = Vec(2, 0, 0);
    br_vector3 a0 = Vec(0.25f, 0.5f, -1), b0 = Vec(0, 0, 2);
    br_vector3 da = Vec(0, -1, 0), db = Vec(0, 0, 0);
    tContact record{};
    record.time = 2.0f;
    ASSERT_EQ(SweptEdgeEdgeHit(&p0, &e, &a0, &b0, &da, &db, &record, body.get(), nullptr), 1);
    // The edge falls from 0.5 by 1 over the step, so it crosses at half time, above x = 0.25 on
    // the fixed edge and at the middle of its own length, z = 0.
    EXPECT_NEAR(record.time, 0.5f, 1e-5f);
    EXPECT_NEAR(record.point_b.v[0], 0.25f, 1e-5f);
    EXPECT_NEAR(record.point_a.v[2], 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(record.normal_b.v[1]), 1.0f, 1e-5f);
    // A better hit is needed to replace it.
    EXPECT_EQ(SweptEdgeEdgeHit(&p0, &e, &a0, &b0, &da, &db, &record, body.get(), nullptr), 0);
}

TEST_F(WorldContactsTest, CollideBodyWithOthers) {
    tCollision_face ground[2];
    GroundFaces(ground, 5, 0);
    tPhysics_callbacks table{};
    static tCollision_face* gGround;
    // The callback is a lambda without captures, so it reaches the faces through a static pointer.
    // That pointer is assigned apart from its declaration because an initializer would run only
    // once, while the array is new on each run.
    gGround = ground;
    table.find_faces = [](tFace_query*, tCollision_face* faces, int room, tPhysics_callbacks*) {
        int n = room < 2 ? room : 2;
        for (int i = 0; i < n; i++) {
            faces[i] = gGround[i];
        }
        return n;
    };
    // Sunk into the ground: pushed up, the other bodies not looked at.
    tShape_body sunk(BoxShape(kCube));
    // The underside is at -0.2, so the box overlaps the ground without moving. A result of 0 means
    // something was hit, -1 that the place is free.
    sunk.Place(Vec(0, 0.3f, 0), Vec(0, 0.3f, 0));
    sunk->rest_bounds = sunk->bounds;
    br_vector3 direction;
    EXPECT_EQ(CollideBodyWithOthers(sunk.get(), nullptr, &direction, &table), 0);
    EXPECT_NEAR(direction.v[1], 1.0f, 1e-5f);
    EXPECT_EQ(gLast_touched_body, nullptr);
    EXPECT_EQ(gStatic_probe, 0);
    // Free above the ground and clear of the other body.
    tShape_body free_box(BoxShape(kCube));
    free_box.Place(Vec(0, 2, 0), Vec(0, 2, 0));
    free_box->rest_bounds = free_box->bounds;
    tShape_body other(BoxShape(kCube));
    other.Place(Vec(3, 2, 0), Vec(3, 2, 0));
    TransformBoundingBox(&other->swept_box, &other->bounds, &other->matrix);
    EXPECT_EQ(CollideBodyWithOthers(free_box.get(), other.get(), &direction, &table), -1);
    EXPECT_EQ(gLast_touched_body, nullptr);
    // Overlapping the other body: the direction joins their tree boxes.
    other.Place(Vec(0.9f, 2, 0), Vec(0.9f, 2, 0));
    TransformBoundingBox(&other->swept_box, &other->bounds, &other->matrix);
    // The direction comes from the tree boxes, so both must be current. The other body is at x =
    // 0.9 and overlaps by 0.1, which gives a push towards -x, away from it.
    other->tree_box = other->swept_box;
    TransformBoundingBox(&free_box->tree_box, &free_box->bounds, &free_box->matrix);
    EXPECT_EQ(CollideBodyWithOthers(free_box.get(), other.get(), &direction, &table), 0);
    EXPECT_EQ(gLast_touched_body, other.get());
    EXPECT_NEAR(direction.v[0], -1.0f, 1e-5f);
    // Masked pairs never touch.
    other->collision_ignore = 0x1;
    EXPECT_EQ(BodiesTouch(free_box.get(), other.get()), 0);
}

TEST_F(WorldContactsTest, AppendPreviousContactsSkipsZeroImpulses) {
    tContact previous[5] = {};
    for (int i = 0; i < 5; i++) {
        // The time serves as a tag that tells which entry was copied where.
        previous[i].time = (float)i;
        previous[i].kind = i == 1 ? kContact_zero_impulse : kContact_point_face;
    }
    EXPECT_EQ(AppendPreviousContacts(buffer_, 10, previous, 5), 14);
    EXPECT_FLOAT_EQ(buffer_[10].time, 0.0f);
    EXPECT_FLOAT_EQ(buffer_[11].time, 2.0f);
    // Two places are left of 40. They take entries 0 and 2, since the skipped entry 1 uses up no
    // place. Unlike the face search, this returns the new total.
    EXPECT_EQ(AppendPreviousContacts(buffer_, 38, previous, 5), 40);
    EXPECT_FLOAT_EQ(buffer_[39].time, 2.0f);
    EXPECT_EQ(AppendPreviousContacts(buffer_, 40, previous, 5), 40);
}

TEST_F(WorldContactsTest, ShapesWithTooManyPointsAreRefused) {
    tCollision_shape* shape = PRAXNewWireFrameShape(65, 1, kMem_collision_shape);
    // Both pointers name the same object, so changes made through wire are seen by the calls that
    // take shape.
    tCollision_shape_wire_frame* wire = (tCollision_shape_wire_frame*)shape;
    wire->point_count = 65;
    wire->edge_count = 1;
    for (int i = 0; i < 65; i++) {
        wire->points[i] = Vec((float)i, 0, 0);
    }
    wire->edges[0] = tHull_edge{{0, 1}};
    tShape_points points;
    EXPECT_EQ(PhysicsErrorOf([&] { BuildShapePoints(shape, &points); }), kPhysics_error_shape_points);
    wire->point_count = 2;
    // Two points are few enough, but the edge names point 5, which is outside them; this is
    // refused with the same error.
    wire->edges[0] = tHull_edge{{0, 5}};
    EXPECT_EQ(PhysicsErrorOf([&] { BuildShapePoints(shape, &points); }), kPhysics_error_shape_points);
    wire->edges[0] = tHull_edge{{0, 1}};
    BuildShapePoints(shape, &points);
    EXPECT_EQ(points.count, 2);
    char text[32];
    EXPECT_STREQ(PhysicsErrorText(kPhysics_error_shape_points, text, sizeof(text)),
                 "Shape has more points than collisions can test");
    shape->type = 9;
    EXPECT_EQ(PhysicsErrorOf([&] { BuildShapePoints(shape, &points); }), kPhysics_error_shape_type);
    PRAXFreeShape(shape);
}

}  // namespace
