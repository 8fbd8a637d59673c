/*
 * Tests the collision pass, mostly by dropping boxes into a small world and running PRAXStep in 40
 * ms steps, and in a few cases by calling a single pass function. The world is a list of triangles
 * that the fixture's callbacks serve to the physics code, and a test may clear it to work in empty
 * space. The fixture resets the physics state, the face cache stamp and the clock around each
 * test. Most checks then read the committed matrix, the velocities and the rest state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "physics/collision.h"
#include "physics/collision_pass.h"
#include "physics/collision_test_support.h"
#include "physics/physics_services.h"

namespace {

std::vector<tCollision_face> gWorld;

// Hands out copies of the faces whose boxes overlap the query's world box, and stops when room is
// used up.
int WorldFaces(tFace_query* query, tCollision_face* faces, int room, tPhysics_callbacks*) {
    TransformFacesToBox(query);
    int n = 0;
    for (const tCollision_face& face : gWorld) {
        if (n >= room) {
            break;
        }
        br_bounds3 box;
        CalcPointsBounds(face.vertices, 3, &box);
        if (BoxesOverlap(&box, &query->world_box)) {
            faces[n++] = face;
        }
    }
    return n;
}

// Read at each call, so a test can change the friction of the whole world between steps.
br_scalar gFriction = 1.0f;
br_scalar FaceFriction(const tCollision_face*) { return gFriction; }

// A loose box body with its own inertia.
struct tBox : tShape_body {
    // Takes half extents. The inertia is that of a solid block, mass x (b² + c²) / 12 about the
    // first axis: a unit cube of mass 1 gets 1/6 on each.
    tBox(br_vector3 half, br_scalar mass)
        : tShape_body(BoxShape(Box(-half.v[0], -half.v[1], -half.v[2], half.v[0], half.v[1], half.v[2]))) {
        body.mass = mass;
        br_scalar a = 2 * half.v[0], b = 2 * half.v[1], c = 2 * half.v[2];
        BrVector3Set(&body.inertia, mass * (b * b + c * c) / 12, mass * (a * a + c * c) / 12,
                     mass * (a * a + b * b) / 12);
        body.edge_mode = 1;
    }
    // Sets the start matrix and the trial one alike, so a test that turns the matrix afterwards
    // must copy it to the trial again. A failed ASSERT_EQ leaves only this helper, not the test
    // that called it.
    void Drop(br_vector3 at, br_vector3 velocity = Vec(0, 0, 0)) {
        BrMatrix34Translate(&body.matrix, at.v[0], at.v[1], at.v[2]);
        trial() = body.matrix;
        ASSERT_EQ(PRAXAddMovingObject(&body, nullptr, &velocity, nullptr), 0);
        PRAXSetObjectMoving(&body, nullptr, nullptr, 1);
        PRAXSetObjectParameter(&body, 0, 1.0);
    }
    br_scalar Y() { return body.matrix.m[3][1]; }
};

class CollisionPassTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PRAXReset();
        PRAXSetErrorHandler(ThrowingPhysicsHandler);
        PRAXSetWorkspace(gPhysics_workspace, kPhysics_workspace_size);
        gGravity_multiplier = 1.0f;
        gCached_face_count = 0;
        // Moving the stamp on keeps faces cached under an earlier test's stamp from passing as
        // current.
        gFace_cache_stamp += 10;
        gWorld.clear();
        tCollision_face ground[2];
        GroundFaces(ground, 50, 0);
        gWorld.assign(ground, ground + 2);
        gFriction = 1.0f;
        table_ = {};
        table_.find_faces = WorldFaces;
        table_.face_friction = FaceFriction;
        record_ = {};
        record_.table = &table_;
        clock_ = 0;
    }
    void TearDown() override { PRAXReset(); }
    void Steps(int n) {
        for (int i = 0; i < n; i++) {
            PRAXStep(&record_, clock_, 40);
            clock_ += 40;
        }
    }
    // Steps until the body rests (the number of steps), at most limit.
    int StepsToRest(tCollision_object* body, int limit) {
        for (int i = 1; i <= limit; i++) {
            Steps(1);
            if (PRAXGetObjectState(body) == kSlot_resting) {
                return i;
            }
        }
        // One more than the limit tells a body that did not come to rest from one that rested in
        // the last step.
        return limit + 1;
    }

    tPhysics_callbacks table_;
    tPhysics_step_callbacks record_;
    uint32_t clock_ = 0;
};

TEST_F(CollisionPassTest, ADroppedBoxComesToRestAtHalfItsHeight) {
    tBox box(Vec(0.5f, 0.25f, 0.5f), 1.0f);
    box.Drop(Vec(0.3f, 1.5f, -0.2f));
    int steps = StepsToRest(box.get(), 150);
    // 100 steps are four seconds. The search runs on to 150, so a slow run still reports its real
    // count.
    EXPECT_LE(steps, 100);
    EXPECT_NEAR(box.Y(), 0.25f, 0.01f);
    EXPECT_TRUE(box->at_rest);
    EXPECT_NEAR(box->matrix.m[1][1], 1.0f, 1e-4f);
    // Resting stays put.
    br_scalar y = box.Y();
    // Equality is exact here, because a resting body's trial placement is copied from its matrix
    // and committed back unchanged.
    Steps(10);
    EXPECT_EQ(box.Y(), y);
}

TEST_F(CollisionPassTest, ATiltedBoxSettlesFlat) {
    tBox box(Vec(0.4f, 0.4f, 0.4f), 2.0f);
    box.Drop(Vec(0, 1.2f, 0));
    br_matrix34 turn;
    BrMatrix34RotateX(&turn, BR_ANGLE_DEG(20));
    BrMatrix34Pre(&box->matrix, &turn);
    box.trial() = box->matrix;
    int steps = StepsToRest(box.get(), 300);
    EXPECT_LE(steps, 300);
    // Height shows that it lies flat: still leaning at 20 degrees on an edge, the cube's centre
    // would be at 0.4 x (0.94 + 0.34), about 0.51.
    EXPECT_NEAR(box.Y(), 0.4f, 0.01f);
    EXPECT_GT(std::fabs(box->matrix.m[1][1]) + std::fabs(box->matrix.m[1][2]), 0.999f);
}

TEST_F(CollisionPassTest, AStackOfThreeBoxesStaysStanding) {
    // The boxes start with gaps of 0.01 under the first and 0.02 between the others, so each has
    // to land before the stack can settle. Centres are then expected at 0.5, 1.5 and 2.5.
    tBox a(Vec(0.5f, 0.5f, 0.5f), 1.0f), b(Vec(0.5f, 0.5f, 0.5f), 1.0f), c(Vec(0.5f, 0.5f, 0.5f), 1.0f);
    a.Drop(Vec(0, 0.51f, 0));
    b.Drop(Vec(0, 1.53f, 0));
    c.Drop(Vec(0, 2.55f, 0));
    Steps(150);
    tBox* boxes[3] = {&a, &b, &c};
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(boxes[i]->Y(), 0.5f + i, 0.03f) << i;
        EXPECT_TRUE(boxes[i]->get()->at_rest) << i;
        EXPECT_NEAR(boxes[i]->get()->matrix.m[3][0], 0.0f, 0.02f) << i;
        EXPECT_NEAR(boxes[i]->get()->matrix.m[1][1], 1.0f, 1e-3f) << i;
    }
}

TEST_F(CollisionPassTest, ASlidingBoxSlowsAtItsFrictionRate) {
    // Resting on the face, then pushed along x.
    tBox box(Vec(0.5f, 0.5f, 0.5f), 1.0f);
    box.Drop(Vec(0, 0.505f, 0));
    StepsToRest(box.get(), 100);
    br_vector3 push = Vec(1.5f, 0, 0);
    // Wakes the box and clears its contact_bits, so the next trial position does not multiply its
    // inertia by 50.
    PRAXSetTreeAtRest(box.get(), 0);
    PRAXSetObjectMoving(box.get(), &push, nullptr, 1);
    // The first steps after the push are left out of the measurement.
    Steps(3);
    br_scalar v0 = box->velocity.v[0];
    Steps(10);
    br_scalar v1 = box->velocity.v[0];
    // 0.35 x the face's friction x gravity.
    br_scalar expected = 0.35f * gFriction * 9.8f / 6.9f * 0.4f;
    EXPECT_NEAR(v0 - v1, expected, 0.1f * expected);
    EXPECT_NEAR(box->velocity.v[2], 0.0f, 1e-3f);
}

TEST_F(CollisionPassTest, AFacelessFrictionLetsTheBoxSlide) {
    gFriction = 0.0f;
    tBox box(Vec(0.5f, 0.5f, 0.5f), 1.0f);
    box.Drop(Vec(0, 0.505f, 0));
    Steps(5);
    br_vector3 push = Vec(1.0f, 0, 0);
    PRAXSetObjectMoving(box.get(), &push, nullptr, 1);
    // With a friction of 1 the same ten steps would cost about 0.2 of the speed.
    Steps(10);
    EXPECT_NEAR(box->velocity.v[0], 1.0f, 1e-3f);
}

TEST_F(CollisionPassTest, AMassZeroBodyIsSimulatedWithATinyMass) {
    tBox box(Vec(0.5f, 0.5f, 0.5f), 0.0f);
    box->mass = 0.0f;
    box.Drop(Vec(0, 3.0f, 0));
    PRAXSetObjectParameter(box.get(), 2, 1.0);
    Steps(3);
    // PRAXTrialPosition puts 0.01 in place of a zero mass and sets the inertia with it; the commit
    // leaves both in the body.
    EXPECT_EQ(box->mass, 0.01f);
    EXPECT_EQ(box->inertia.v[1], 0.01f);
    EXPECT_TRUE(std::isfinite(box->velocity.v[1]));
    EXPECT_LT(box.Y(), 3.0f);
}

TEST_F(CollisionPassTest, TheListIsSortedAlongX) {
    tBox a(Vec(0.2f, 0.2f, 0.2f), 1.0f), b(Vec(0.2f, 0.2f, 0.2f), 1.0f), c(Vec(0.2f, 0.2f, 0.2f), 1.0f);
    a.Drop(Vec(5, 3, 0));
    b.Drop(Vec(1, 3, 0));
    c.Drop(Vec(3, 3, 0));
    // One step is enough, since the pass sorts the whole list. Added at 5, 1 and 3, the bodies
    // must come out as b, c, a, with gActive_objects moved to the new head and the back links in
    // step.
    Steps(1);
    ASSERT_EQ(gActive_objects, b.get());
    EXPECT_EQ(b->next, c.get());
    EXPECT_EQ(c->next, a.get());
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(a->previous, c.get());
}

TEST_F(CollisionPassTest, BodiesWhoseCategoriesMeetDoNotCollide) {
    tBox a(Vec(0.5f, 0.5f, 0.5f), 1.0f), b(Vec(0.5f, 0.5f, 0.5f), 1.0f);
    a->collision_category = 0x1;
    b->collision_category = 0x2;
    // Only b ignores a, yet both argument orders must refuse the pair.
    b->collision_ignore = 0x1;
    EXPECT_EQ(PRAXObjectsMayCollide(a.get(), b.get()), 0);
    EXPECT_EQ(PRAXObjectsMayCollide(b.get(), a.get()), 0);
    b->collision_ignore = 0;
    EXPECT_EQ(PRAXObjectsMayCollide(a.get(), b.get()), 1);
    a->flags |= kBody_no_body_contacts;
    EXPECT_EQ(PRAXObjectsMayCollide(a.get(), b.get()), 0);
    // Falling through each other.
    a->flags &= ~(uint32_t)kBody_no_body_contacts;
    b->collision_ignore = 0x1;
    // Without ground both fall alike. The boxes overlap by half their height, so a contact between
    // them would change the distance of 0.5.
    gWorld.clear();
    a.Drop(Vec(0, 0, 0));
    b.Drop(Vec(0, 0.5f, 0));
    Steps(5);
    EXPECT_NEAR(a.Y() + 0.5f, b.Y(), 1e-4f);
}

TEST_F(CollisionPassTest, TwoBoxesMeetingHeadOnPushApart) {
    gWorld.clear();
    tBox a(Vec(0.5f, 0.5f, 0.5f), 1.0f), b(Vec(0.5f, 0.5f, 0.5f), 1.0f);
    a.Drop(Vec(-1.0f, 0, 0), Vec(1, 0, 0));
    b.Drop(Vec(1.0f, 0, 0), Vec(-1, 0, 0));
    PRAXSetObjectParameter(a.get(), 0, 0.0);
    PRAXSetObjectParameter(b.get(), 0, 0.0);
    // The faces start 1.0 apart and close at 2.0 a second, so they meet after about 13 steps; 40
    // leave time for the contact to be resolved.
    Steps(40);
    // Two half widths make 1.0; the 0.01 allows for a slight overlap.
    EXPECT_GE(b->matrix.m[3][0] - a->matrix.m[3][0], 1.0f - 0.01f);
    // Momentum is kept.
    EXPECT_NEAR(a->velocity.v[0] + b->velocity.v[0], 0.0f, 1e-3f);
    EXPECT_LE(a->velocity.v[0], 0.05f);
}

TEST_F(CollisionPassTest, TwoRunsGiveBitIdenticalPlacements) {
    // Each run starts from the same state: the lists are reset, the stamp is moved past the cached
    // faces and the clock returns to zero. Anything left over from the first run would show up as
    // a difference in the second.
    auto run = [this](std::vector<float>* out) {
        PRAXReset();
        gCached_face_count = 0;
        gFace_cache_stamp += 10;
        clock_ = 0;
        std::vector<std::unique_ptr<tBox>> boxes;
        for (int i = 0; i < 6; i++) {
            boxes.push_back(std::make_unique<tBox>(Vec(0.4f, 0.3f, 0.5f), 1.0f + i));
            boxes.back()->Drop(Vec(0.3f * (i % 2), 0.8f + 0.9f * i, 0.2f * (i % 3)), Vec(0.1f * i, 0, -0.05f * i));
            br_vector3 spin = Vec(0.3f * i, 0.1f, -0.2f);
            PRAXSetObjectMoving(boxes.back()->get(), nullptr, &spin, 1);
        }
        Steps(120);
        for (auto& b : boxes) {
            for (int i = 0; i < 4; i++) {
                for (int j = 0; j < 3; j++) {
                    out->push_back(b->get()->matrix.m[i][j]);
                }
            }
        }
        // Comes before the vector goes out of scope, so that the physics lists hold no pointers to
        // freed boxes.
        PRAXReset();
    };
    std::vector<float> first, second;
    run(&first);
    run(&second);
    ASSERT_EQ(first.size(), second.size());
    // Compares the bits and not the values, so even 0 and -0 would differ. Two equal NaNs would
    // pass, which is why the loop below checks that each number is finite.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    for (float x : first) {
        EXPECT_TRUE(std::isfinite(x));
    }
}

TEST_F(CollisionPassTest, ARestingBodyHitByAnotherWakes) {
    tBox a(Vec(0.5f, 0.5f, 0.5f), 1.0f);
    a.Drop(Vec(0, 0.505f, 0));
    StepsToRest(a.get(), 100);
    ASSERT_EQ(PRAXGetObjectState(a.get()), kSlot_resting);
    tBox b(Vec(0.5f, 0.5f, 0.5f), 1.0f);
    b.Drop(Vec(0, 2.0f, 0));
    // Box b starts 0.5 above the top of the resting one. After the blow, a must still stand on the
    // ground and b on top of it, neither sunk into the other.
    Steps(60);
    EXPECT_NEAR(a.Y(), 0.5f, 0.02f);
    EXPECT_NEAR(b.Y(), 1.5f, 0.03f);
}

TEST_F(CollisionPassTest, LimitContactImpulsesScalesTheChosenToTheLimit) {
    tContact contacts[3] = {};
    contacts[1].kind = kContact_point_face | 0x100;
    contacts[1].friction_a = Vec(2, 0, 0);
    br_scalar impulses[3] = {1.0f, 3.0f, 1.0f};
    int chosen[2] = {1, 2};
    gImpulses_limited = 0;
    // The chosen 3 and 1 add up to 4 against a limit of 2, so both are halved, and the friction
    // vector of the contact with bit 0x100 goes from 2 to 1 with them. The contact not chosen
    // loses its impulse, and each kind changes, chosen or not.
    EXPECT_EQ(PRAXLimitContactImpulses(contacts, impulses, 3, chosen, 2, 2.0f), 1);
    EXPECT_EQ(gImpulses_limited, 1);
    EXPECT_FLOAT_EQ(impulses[0], 0.0f);
    EXPECT_FLOAT_EQ(impulses[1], 1.5f);
    EXPECT_FLOAT_EQ(impulses[2], 0.5f);
    EXPECT_FLOAT_EQ(contacts[1].friction_a.v[0], 1.0f);
    for (const tContact& c : contacts) {
        EXPECT_EQ(c.kind, kContact_zero_impulse);
    }
    // A sum of 1 is within the limit, so the impulse must come back untouched.
    br_scalar small[1] = {1.0f};
    int one = 0;
    EXPECT_EQ(PRAXLimitContactImpulses(contacts, small, 1, &one, 1, 2.0f), 0);
    EXPECT_EQ(small[0], 1.0f);
}

int gMoved_calls = 0;
// Puts the trial placement 0.1 below the start on each call. From a height of 0.52 the underside
// ends up at -0.08, so each iteration finds the ground again.
int PushBackIntoTheGround(tCollision_object* body) {
    gMoved_calls++;
    BodyActorMatrix(body)->m[3][1] = body->matrix.m[3][1] - 0.1f;
    return 1;
}

TEST_F(CollisionPassTest, IterationsThatKeepAskingStopAfterThirty) {
    tBox box(Vec(0.5f, 0.5f, 0.5f), 1.0f);
    box.Drop(Vec(0, 0.52f, 0), Vec(0, -1.0f, 0));
    box->moved_callback = PushBackIntoTheGround;
    gMoved_calls = 0;
    Steps(1);
    // The first iteration and 29 repeats make 30 calls.
    EXPECT_EQ(gMoved_calls, kMax_group_iterations);
}

TEST_F(CollisionPassTest, AnOwnerPlacedBodyMovedTooFarIsSnappedBack) {
    struct {
        float shift;
        bool snapped, resting;
    } cases[] = {{2.0f, true, true}, {0.5f, false, false}, {0.0f, false, true}};
    for (const auto& c : cases) {
        tBox box(Vec(0.5f, 0.5f, 0.5f), 1.0f);
        BrMatrix34Translate(&box->matrix, 1, 2, 3);
        box.trial() = box->matrix;
        box.trial().m[3][0] += c.shift;
        box->rest_state = 2;
        box->at_rest = 1;
        PRAXTrialPosition(box.get());
        EXPECT_EQ(box.trial().m[3][0], c.snapped || c.shift == 0.0f ? 1.0f : 1.0f + c.shift) << c.shift;
        EXPECT_EQ(box->at_rest != 0, c.resting) << c.shift;
    }
}

TEST_F(CollisionPassTest, TheRestTestOfAWorldJointedBodyWantsItUpright) {
    struct {
        int tilt_degrees;
        bool jointed;
        int bits;
    } cases[] = {{0, true, 3}, {5, true, 0}, {5, false, 3}};
    tPhysics_joint* joint = PRAXNewJoint(0, kMem_physics_joint);
    joint->type = kJoint_ball;
    for (const auto& c : cases) {
        tBox box(Vec(0.5f, 0.5f, 0.5f), 1.0f);
        BrMatrix34RotateX(&box->matrix, BR_ANGLE_DEG(c.tilt_degrees));
        box.trial() = box->matrix;
        box->world_joint = c.jointed ? joint : nullptr;
        // Stands in for what PRAXTrialPosition would have saved. The velocity at the start equals
        // one gravity step and nothing of it is left, so the whole step counts as taken away and
        // the body passes as held up.
        box->gravity_step = Vec(0, -0.0568f, 0);
        box->pass_velocity = box->gravity_step;
        box->mass_scale = 1.0f;
        box->pass_mass_scale = 1.0f;
        // A ring of one makes the commit judge the box as a body without contacts.
        box->group_next = box.get();
        EXPECT_EQ(PRAXCommitPass(box.get()), c.bits == 3 ? 1 : 0);
        EXPECT_EQ(box->contact_bits, c.bits) << c.tilt_degrees;
    }
    PRAXFreeJoint(joint);
}

tBox* gLate_box = nullptr;
// Adds the late box while the pass is fetching world faces, and so in the middle of a group's
// work. The pointer is cleared before the add, so that a further face query does not add the box
// twice.
int FacesAndALateBody(tFace_query* query, tCollision_face* faces, int room, tPhysics_callbacks* table) {
    if (gLate_box != nullptr) {
        tBox* late = gLate_box;
        gLate_box = nullptr;
        br_vector3 v = Vec(0, 0, 1.0f);
        PRAXAddMovingObjectNow(late->get(), nullptr, &v, nullptr);
    }
    return WorldFaces(query, faces, room, table);
}

TEST_F(CollisionPassTest, ABodyAddedDuringThePassIsSortedInAndMoved) {
    tBox first(Vec(0.5f, 0.5f, 0.5f), 1.0f), late(Vec(0.5f, 0.5f, 0.5f), 1.0f);
    first.Drop(Vec(0, 3, 0));
    BrMatrix34Translate(&late->matrix, -5, 3, 0);
    late.trial() = late->matrix;
    gLate_box = &late;
    table_.find_faces = FacesAndALateBody;
    Steps(1);
    // At x = -5 the newcomer belongs before the first box, so it must become the new head of the
    // active list.
    EXPECT_EQ(gActive_objects, late.get());
    EXPECT_EQ(late->next, first.get());
    // Its velocity was given after it joined: it moves from the next step.
    EXPECT_EQ(late->matrix.m[3][2], 0.0f);
    // The first box took place 0 when the pass began; the joining body gets the next one.
    EXPECT_EQ(late->pass_order, 1);
    EXPECT_EQ(PRAXGetObjectState(late.get()), kSlot_moving);
    Steps(1);
    EXPECT_NEAR(late->matrix.m[3][2], 0.04f, 1e-6f);
}

TEST_F(CollisionPassTest, ABreakableLinkHoldsUntilItsTorqueLimit) {
    struct {
        float limit;
        bool holds;
    } cases[] = {{1e6f, true}, {0.0f, false}};
    // A squared torque limit of a million outlasts the blow, while a limit of zero gives way to
    // any torque.
    for (const auto& c : cases) {
        // Each case needs a fresh world, because both run inside one test.
        SetUp();
        gWorld.clear();
        tPhysics_joint* link = PRAXNewJoint(1, kMem_physics_joint);
        link->type = kJoint_none;
        link->body_point = Vec(0, -0.5f, 0);
        link->entry_count = 1;
        link->entries[0].kind = kJoint_limit_breakable;
        link->entries[0].limit = c.limit;
        tBox post(Vec(0.5f, 0.5f, 0.5f), 1.0f), falling(Vec(0.5f, 0.5f, 0.5f), 1.0f);
        post->world_joint = link;
        BrMatrix34Translate(&post->matrix, 0, 0, 0);
        post.trial() = post->matrix;
        ASSERT_EQ(PRAXAddActiveObject(post.get()), 0);
        post->at_rest = 1;
        // Off centre, so that the blow turns the post about its anchor.
        falling.Drop(Vec(0.3f, 1.1f, 0), Vec(0, -2.0f, 0));
        bool moved = false;
        for (int i = 0; i < 10; i++) {
            Steps(1);
            // Gathered over all the steps, so that a brief movement counts even if the post is
            // still again at the end.
            moved = moved || post->velocity.v[1] != 0.0f || post->angular_velocity.v[2] != 0.0f;
        }
        EXPECT_EQ(!moved, c.holds) << c.limit;
        EXPECT_EQ(post->matrix.m[3][1] == 0.0f, c.holds) << c.limit;
        if (c.holds) {
            // Resting on the unmoved post, the box has its centre near 0.5 + 0.5 = 1.0; lower than
            // 0.95 would mean it sank in or slid off.
            EXPECT_GT(falling.Y(), 0.95f);
            EXPECT_LT(falling->velocity.v[1], 0.05f);
        }
        // The lists are emptied before the joint is freed, since the post still points to it.
        PRAXReset();
        PRAXFreeJoint(link);
    }
}

TEST_F(CollisionPassTest, ALoneStillBodyOnTheGroundRestsAfterOnePass) {
    tBox box(Vec(0.5f, 0.5f, 0.5f), 1.0f);
    // The gap of 0.0005 is less than the 0.0023 that one gravity step of 0.0568 covers in 0.04 s,
    // so the box reaches the ground in the very first pass. The ground takes the gravity step away
    // again, which is what the rest test asks of a body that touches no other.
    box.Drop(Vec(0, 0.5005f, 0));
    Steps(1);
    EXPECT_TRUE(box->at_rest);
    EXPECT_EQ(PRAXGetObjectState(box.get()), kSlot_resting);
    EXPECT_NEAR(box.Y(), 0.5f, 0.002f);
}

}  // namespace
