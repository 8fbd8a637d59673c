/*
 * Drives FindBodyBodyContacts with pairs of simple bodies, each given a start and an end placement
 * for one step, and compares the contacts written to the buffer with values worked out by hand.
 * The cases go from no touch through corner, sphere and sphere-on-box hits to bodies that overlap
 * already. Contact normals push body_a away from body_b, which explains the expected signs. The
 * last test calls AddBodyContact directly to check its sorting.
 */
#include <gtest/gtest.h>

#include "physics/collision.h"
#include "physics/collision_test_support.h"

namespace {

const br_bounds3 kCube = Box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);

class BodyContactsTest : public ::testing::Test {
  protected:
    void SetUp() override { PRAXSetErrorHandler(ThrowingPhysicsHandler); }
    tContact buffer_[kMax_iteration_contacts] = {};
};

TEST_F(BodyContactsTest, SeparatedBoxesGiveNothing) {
    tShape_body a(BoxShape(kCube)), b(BoxShape(kCube));
    a.Place(Vec(0, 0, 0), Vec(0, 0, 0));
    // The lower face of b goes from 0.506 to 0.5051, both above the grown top of a at 0.505, so
    // the outcodes reject the pair.
    b.Place(Vec(0, 1.006f, 0), Vec(0, 1.0051f, 0));
    buffer_[0].time = -7.0f;
    EXPECT_EQ(FindBodyBodyContacts(a.get(), b.get(), buffer_, 0), 0);
    EXPECT_EQ(buffer_[0].time, -7.0f);  // nothing swept, nothing written
    EXPECT_EQ(FindBodyBodyContacts(a.get(), b.get(), buffer_, 37), 0);
}

TEST_F(BodyContactsTest, ACornerEndingInsideTheMarginTouches) {
    // A small box comes down onto a big one and stops 0.003 above it.
    tShape_body a(BoxShape(kCube)), b(BoxShape(Box(-0.25f, -0.25f, -0.25f, 0.25f, 0.25f, 0.25f)));
    a.Place(Vec(0, 0, 0), Vec(0, 0, 0));
    // The lower corners go from 0.51 to 0.503: they never reach 0.5 but end within the 0.005
    // margin, which gives the time of 1.05.
    b.Place(Vec(0, 0.76f, 0), Vec(0, 0.753f, 0));
    int n = FindBodyBodyContacts(a.get(), b.get(), buffer_, 0);
    ASSERT_EQ(n, 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(buffer_[i].kind, kContact_body_point);
        EXPECT_FLOAT_EQ(buffer_[i].time, 1.05f);
        // The body that owns the touching points comes first, although it was passed second.
        EXPECT_EQ(buffer_[i].body_a, b.get());
        EXPECT_EQ(buffer_[i].body_b, a.get());
        EXPECT_NEAR(buffer_[i].normal_a.v[1], 1.0f, 1e-5f);  // b pushed up
        EXPECT_NEAR(buffer_[i].point_a.v[1], -0.25f, 1e-5f);
        EXPECT_NEAR(buffer_[i].point_b.v[1], 0.5f, 1e-5f);
    }
}

TEST_F(BodyContactsTest, ABoxLandingOnAnotherCountsAllFourCorners) {
    tShape_body a(BoxShape(kCube)), b(BoxShape(Box(-0.25f, -0.25f, -0.25f, 0.25f, 0.25f, 0.25f)));
    a.Place(Vec(0, 0, 0), Vec(0, 0, 0));
    b.Place(Vec(0, 0.751f, 0), Vec(0, 0.748f, 0));
    // The placements contain no turn; this value only shows that a contact copies the step's
    // angular velocity into the body.
    b->step_angular_velocity = Vec(0.5f, 0, 0);
    int n = FindBodyBodyContacts(a.get(), b.get(), buffer_, 0);
    ASSERT_EQ(n, 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(buffer_[i].kind, kContact_body_point);
        // The corners fall from 0.501 to 0.498 and meet 0.5 after 0.001 of 0.003.
        EXPECT_NEAR(buffer_[i].time, 1.0f / 3.0f, 1e-3f);
    }
    EXPECT_FLOAT_EQ(b->angular_velocity.v[0], 0.5f);
}

TEST_F(BodyContactsTest, ACornerInsideAtTheStartMarksBoth) {
    tShape_body a(BoxShape(kCube)), b(BoxShape(kCube));
    a.Place(Vec(0, 0, 0), Vec(0, 0, 0));
    // A corner of b sits at 0.4 on each axis, inside a. Nothing moves, so both bodies are flagged
    // and no contact results.
    b.Place(Vec(0.9f, 0.9f, 0.9f), Vec(0.9f, 0.9f, 0.9f));
    EXPECT_EQ(FindBodyBodyContacts(a.get(), b.get(), buffer_, 0), 0);
    EXPECT_NE(a->flags & kBody_penetrating, 0u);
    EXPECT_NE(b->flags & kBody_penetrating, 0u);
}

TEST_F(BodyContactsTest, SpheresMeetingHalfWay) {
    tShape_body a(SphereShape(Vec(0, 0, 0), 1.0f)), b(SphereShape(Vec(0, 0, 0), 1.0f));
    a.Place(Vec(0, 0, 0), Vec(0, 0, 0));
    // The centres close from 3 to 1 and the radii add up to 2, so the spheres touch half way.
    b.Place(Vec(3, 0, 0), Vec(1, 0, 0));
    int n = FindBodyBodyContacts(a.get(), b.get(), buffer_, 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(buffer_[0].kind, kContact_body_spheres);
    EXPECT_FLOAT_EQ(buffer_[0].time, 0.5f);
    EXPECT_NEAR(buffer_[0].normal_a.v[0], -1.0f, 1e-6f);  // a pushed away from b
    EXPECT_NEAR(buffer_[0].point_a.v[0], 1.0f, 1e-6f);
    EXPECT_NEAR(buffer_[0].point_b.v[0], -1.0f, 1e-6f);
}

TEST_F(BodyContactsTest, ASphereOnABox) {
    tShape_body box(BoxShape(kCube)), ball(SphereShape(Vec(0, 0, 0), 0.5f));
    box.Place(Vec(0, 0, 0), Vec(0, 0, 0));
    ball.Place(Vec(0, 1.2f, 0), Vec(0, 0.9f, 0));
    int n = FindBodyBodyContacts(box.get(), ball.get(), buffer_, 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(buffer_[0].kind, kContact_body_sphere_shape);
    EXPECT_EQ(buffer_[0].body_a, box.get());
    EXPECT_EQ(buffer_[0].body_b, ball.get());
    // The gap is 1.2 - 0.5 - 0.5 = 0.2 and the ball travels 0.3.
    EXPECT_NEAR(buffer_[0].time, 0.2f / 0.3f, 1e-4f);
    EXPECT_NEAR(buffer_[0].normal_a.v[1], -1.0f, 1e-5f);  // into the box
    EXPECT_NEAR(buffer_[0].point_b.v[1], -0.5f, 1e-5f);
    EXPECT_NEAR(buffer_[0].aux, 0.3f, 1e-5f);  // the closing movement along the normal
}

TEST_F(BodyContactsTest, InterpenetratingSiblingsAreMarkedAndDropped) {
    tTest_body parent;
    tShape_body a(BoxShape(kCube)), b(BoxShape(kCube));
    a.Place(Vec(0, 0, 0), Vec(0, 0, 0));
    b.Place(Vec(0.8f, 0, 0), Vec(0.8f, 0, 0));
    a->parent = parent.get();
    b->parent = parent.get();
    // The mark on one of the two bodies is enough to choose the push-apart path.
    a->flags |= kBody_was_penetrating;
    // Push-apart contacts need closing bodies, so b has to move towards a.
    b->body_velocity = Vec(-1, 0, 0);
    EXPECT_EQ(FindBodyBodyContacts(a.get(), b.get(), buffer_, 0), 0);
    EXPECT_NE(a->flags & kBody_penetrating, 0u);
    EXPECT_NE(b->flags & kBody_penetrating, 0u);
    // Not siblings: the push-apart contacts stay, pushing a away along -x.
    b->parent = nullptr;
    int n = FindBodyBodyContacts(a.get(), b.get(), buffer_, 0);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(buffer_[i].kind, kContact_body_edge);
        EXPECT_EQ(buffer_[i].time, 0.0f);
    }
    const tContact& first = buffer_[0];
    // A contact led by b holds the push on b; its normal in a's frame is normal_b, and the sign is
    // flipped below to get the push on a.
    const br_vector3& push_on_a = first.body_a == a.get() ? first.normal_a : first.normal_b;
    EXPECT_LT(push_on_a.v[0] * (first.body_a == a.get() ? 1.0f : -1.0f), -0.5f);
}

TEST_F(BodyContactsTest, AddBodyContactSortsAndKeepsFour) {
    tTest_body a, b;
    tContact slice[4] = {};
    br_vector3 p = Vec(0, 0, 0), up = Vec(0, 1, 0);
    int n = 0;
    // After four values the slice holds 0.1, 0.2, 0.5, 0.9. Then 0.3 drives out 0.9, and 1.05
    // finds no place.
    for (float t : {0.5f, 0.2f, 0.9f, 0.1f, 0.3f, 1.05f}) {
        n = AddBodyContact(slice, &p, t, &p, &up, n, a.get(), b.get(), kContact_body_point, 0.0f);
    }
    EXPECT_EQ(n, 4);
    EXPECT_FLOAT_EQ(slice[0].time, 0.1f);
    EXPECT_FLOAT_EQ(slice[1].time, 0.2f);
    EXPECT_FLOAT_EQ(slice[2].time, 0.3f);
    EXPECT_FLOAT_EQ(slice[3].time, 0.5f);
}

}  // namespace
