/*
 * Checks turning, moving, restoring and joint-following on small hand-built bodies and trees. The
 * turning tests lean on what a torque-free body must keep: its momentum in world axes, its centre
 * of mass and an orthonormal matrix. Their speeds and times are picked so that the untouched,
 * single-turn and substep branches of RotateBodyByTime are all run. The tree tests link bodies
 * with PRAXAddChild, set different values in the committed, saved and trial matrices, and look at
 * which one each call reads or writes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "physics/physics_test_support.h"
#include "physics/prax.h"
#include "platform/memory.h"

namespace {

br_vector3 V(float x, float y, float z) {
    br_vector3 v;
    BrVector3Set(&v, x, y, z);
    return v;
}

br_vector3 Momentum(tCollision_object* b) {
    return V(b->inertia.v[0] * b->angular_velocity.v[0], b->inertia.v[1] * b->angular_velocity.v[1],
             b->inertia.v[2] * b->angular_velocity.v[2]);
}

// The momentum in world axes: constant for a freely turning body.
br_vector3 WorldMomentum(tTest_body& b) {
    br_vector3 l = Momentum(b.get()), out;
    // The trial matrix carries body axes to world axes, so this combines the two results of a
    // turn, the new velocity and the new placement. An error in either one, or a mismatch between
    // them, shows up as drift.
    BrMatrix34ApplyV(&out, &l, &b.trial());
    return out;
}

void ExpectOrthonormal(const br_matrix34& m) {
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            float dot = m.m[i][0] * m.m[j][0] + m.m[i][1] * m.m[j][1] + m.m[i][2] * m.m[j][2];
            EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-4f);
        }
    }
}

// The momentum starts as (3, 0.4, -6). The first call turns about 0.134 radians, enough for the
// midpoint branch with one substep; twenty calls let any error add up.
TEST(BodyMotion, UnequalInertiaKeepsTheLengthOfTheMomentum) {
    tTest_body b;
    b->inertia = V(1, 2, 4);
    b->angular_velocity = V(3, 0.2f, -1.5f);
    br_vector3 before = Momentum(b.get());
    br_vector3 world_before = WorldMomentum(b);
    br_vector3 w_before = b->angular_velocity;
    for (int i = 0; i < 20; i++) {
        RotateBodyByTime(b.get(), 0.04f);
    }
    br_vector3 after = Momentum(b.get());
    EXPECT_NEAR(BrVector3Length(&after), BrVector3Length(&before), 1e-3f * BrVector3Length(&before));
    br_vector3 world_after = WorldMomentum(b);
    for (int a = 0; a < 3; a++) {
        EXPECT_NEAR(world_after.v[a], world_before.v[a], 0.05f);
    }
    // The angular velocity itself has changed direction.
    br_vector3 diff;
    BrVector3Sub(&diff, &b->angular_velocity, &w_before);
    // Guards against an empty pass: a velocity that was never updated would keep its momentum
    // length as well.
    EXPECT_GT(BrVector3Length(&diff), 0.1f);
    ExpectOrthonormal(b.trial());
}

// With equal inertias the momentum is parallel to the angular velocity, so turning about that axis
// must leave both alone. The first call needs 1 substep and the second, about 2.29 radians, needs
// 13.
TEST(BodyMotion, EqualInertiaKeepsTheAngularVelocity) {
    tTest_body b;
    b->inertia = V(2, 2, 2);
    b->angular_velocity = V(1, -2, 0.5f);
    br_vector3 w = b->angular_velocity;
    RotateBodyByTime(b.get(), 0.04f);
    RotateBodyByTime(b.get(), 1.0f);
    for (int a = 0; a < 3; a++) {
        EXPECT_NEAR(b->angular_velocity.v[a], w.v[a], 1e-4f);
    }
    for (int a = 0; a < 3; a++) {
        // Holds the velocity from the start of the second call, which overwrote the record of the
        // first.
        EXPECT_NEAR(b->step_angular_velocity.v[a], w.v[a], 1e-4f);
    }
}

// The turn is about 42500 radians, which would ask for over 200000 substeps without the cap. At
// 400 each one still covers about 106 radians, which TurnUnits wraps to less than a full turn, so
// the momentum's length and the matrix hold while accuracy is not expected.
TEST(BodyMotion, AWildSpinRunsAtMost400SubstepsAndStaysARotation) {
    tTest_body b;
    b->inertia = V(1, 3, 7);
    b->angular_velocity = V(1.0e6f, -3.0e5f, 2.0e5f);
    br_vector3 before = Momentum(b.get());
    RotateBodyByTime(b.get(), 0.04f);
    br_vector3 after = Momentum(b.get());
    EXPECT_NEAR(BrVector3Length(&after), BrVector3Length(&before), 1e-3f * BrVector3Length(&before));
    ExpectOrthonormal(b.trial());
}

TEST(BodyMotion, ATinyTurnChangesNothing) {
    tTest_body b;
    b->inertia = V(1, 2, 3);
    // The squared turn is 9e-8, just below the 1e-7 limit. RotateBodyOnce alone would have turned
    // the body, since 0.0003 is above its own limit of 0.0001.
    b->angular_velocity = V(0.0003f, 0, 0);
    br_matrix34 before = b.trial();
    RotateBodyByTime(b.get(), 1.0f);
    // Compared byte for byte, as the placement must not even be multiplied by an identity.
    EXPECT_EQ(std::memcmp(&before, &b.trial(), sizeof(before)), 0);
    EXPECT_EQ(b->angular_velocity.v[0], 0.0003f);
    // The step velocity is recorded even when nothing turns.
    EXPECT_EQ(b->step_angular_velocity.v[0], 0.0003f);
}

TEST(BodyMotion, ATurnIsAboutTheCentreOfMass) {
    // Over 0.04 the three rates turn 0.02, 0.4 and 40 radians: a single turn, 3 substeps and 224
    // substeps.
    for (float rate : {0.5f, 10.0f, 1000.0f}) {
        tTest_body b;
        b->centre_of_mass = V(1, 2, 3);
        BrMatrix34Translate(&b.trial(), 5, 0, 0);
        b->angular_velocity = V(0, rate, 0);
        RotateBodyByTime(b.get(), 0.04f);
        br_vector3 centre;
        BrMatrix34ApplyP(&centre, &b->centre_of_mass, &b.trial());
        // The centre (1, 2, 3) starts at (6, 2, 3) in the world because of the shift by 5, and
        // must stay there although the body's origin swings round it.
        EXPECT_NEAR(centre.v[0], 6.0f, 1e-3f) << rate;
        EXPECT_NEAR(centre.v[1], 2.0f, 1e-3f) << rate;
        EXPECT_NEAR(centre.v[2], 3.0f, 1e-3f) << rate;
        ExpectOrthonormal(b.trial());
    }
}

TEST(BodyMotion, ASingleTurnMatchesItsAngle) {
    tTest_body b;
    b->angular_velocity = V(0, 0, 0.05f);
    RotateBodyOnce(b.get(), 1.0f);
    // 0.05 radians in whole 16-bit units.
    float angle = (float)(int)(0.05f * 10430.378350470453f) / 10430.378350470453f;
    // 0.05 radians is 521.5 units, cut to 521, or about 0.04995 radians. The absolute value leaves
    // the sign convention of the matrix out of the test.
    EXPECT_NEAR(std::fabs(b.trial().m[0][1]), std::sin(angle), 1e-5f);
    tTest_body still;
    still->angular_velocity = V(0, 0, 0.00005f);
    RotateBodyOnce(still.get(), 1.0f);
    EXPECT_EQ(still.trial().m[0][1], 0.0f);
}

TEST(BodyMotion, MovingByTimeCarriesTheTreeAndGoesBackwards) {
    tTest_body root, child;
    PRAXAddChild(root.get(), child.get());
    root->velocity = V(1, 0, 0);
    child->velocity = V(0, 2, 0);
    root->step_angular_velocity = V(0, 0, 1);
    MoveBodyByTime(root.get(), 0.5f);
    EXPECT_FLOAT_EQ(root.trial().m[3][0], 0.5f);
    // The child goes 2 * 0.5 along its own velocity and takes nothing from the root, since
    // MoveBodyByTime does not apply joints.
    EXPECT_FLOAT_EQ(child.trial().m[3][1], 1.0f);
    // Half a radian has a sine of about 0.479.
    EXPECT_GT(std::fabs(root.trial().m[0][1]), 0.4f);
    // Going back works because the step velocity is only read. The turns are 5215 units and 60321
    // units, which add up to exactly one full turn.
    MoveBodyByTime(root.get(), -0.5f);
    EXPECT_NEAR(root.trial().m[3][0], 0.0f, 1e-6f);
    EXPECT_NEAR(root.trial().m[0][1], 0.0f, 1e-3f);
}

TEST(BodyMotion, ABodyAtRestMovesButDoesNotTurn) {
    tTest_body b;
    // Resting bodies skip the turn in spite of a step velocity of 5, but still move 3 * 0.1.
    b->at_rest = 1;
    b->velocity = V(0, 0, 3);
    b->step_angular_velocity = V(5, 0, 0);
    MoveBodyByTime(b.get(), 0.1f);
    EXPECT_FLOAT_EQ(b.trial().m[3][2], 0.3f);
    EXPECT_EQ(b.trial().m[1][1], 1.0f);
}

TEST(BodyMotion, RestoringPlacementsUsesTheSavedOrCommittedMatrix) {
    tTest_body root, child;
    PRAXAddChild(root.get(), child.get());
    BrMatrix34Translate(&root->matrix, 1, 1, 1);
    BrMatrix34Translate(&child->saved_matrix, 2, 2, 2);
    child->rest_state = 1;
    // The trial placements get a value found in neither source matrix, so the results show where
    // each was restored from: the committed matrix for the root and the saved one for the child in
    // state 1.
    BrMatrix34Translate(&root.trial(), 9, 9, 9);
    BrMatrix34Translate(&child.trial(), 9, 9, 9);
    RestoreListPlacements(root.get());
    EXPECT_FLOAT_EQ(root.trial().m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(child.trial().m[3][0], 2.0f);
}

TEST(BodyMotion, AngularImpulsesBrakeWithoutReversing) {
    tTest_body b;
    b->inertia = V(1, 2, 0.5f);
    b->angular_velocity = V(1, -1, 0);
    // The losses come to about (21, -0.0105, 0.21) against a spin of (1, -1, 0): one larger than
    // the spin, one smaller, and one on an axis that is not turning and must stay still.
    br_vector3 torque = V(1000, -1, 5);
    PRAXApplyAngularImpulse(b.get(), &torque);
    EXPECT_EQ(b->angular_velocity.v[0], 0.0f);
    EXPECT_FLOAT_EQ(b->angular_velocity.v[1], -1.0f - (-1.0f * 0.021003991f / 2.0f));
    EXPECT_EQ(b->angular_velocity.v[2], 0.0f);
    PRAXApplyAngularImpulseInverse(b.get(), &torque);
    // The x spin was braked to exactly zero, so the whole of the added amount remains.
    EXPECT_FLOAT_EQ(b->angular_velocity.v[0], 1000.0f * 0.021003991f);
    EXPECT_FLOAT_EQ(b->angular_velocity.v[2], 5.0f * 0.021003991f / 0.5f);
}

TEST(BodyMotion, VelocityStepsReachEveryBodyNotAtRest) {
    tTest_body a, b, c;
    PRAXAddChild(a.get(), b.get());
    c->at_rest = 1;
    // Links c as a sibling, not a child. PRAXIntegrateVelocities follows that link, but
    // SetTreeVelocityStep goes down through children only, so c needs a call of its own.
    a->next = c.get();
    br_vector3 step = V(0, -1, 0);
    SetTreeVelocityStep(a.get(), &step);
    SetTreeVelocityStep(c.get(), &step);
    PRAXIntegrateVelocities(a.get());
    EXPECT_EQ(a->velocity.v[1], -1.0f);
    EXPECT_EQ(b->velocity.v[1], -1.0f);
    EXPECT_EQ(c->velocity.v[1], 0.0f);
    a->step_angular_velocity = V(1, 2, 3);
    RestoreTreeAngularVelocity(a.get());
    EXPECT_EQ(a->angular_velocity.v[2], 3.0f);
}

TEST(BodyMotion, TreesFollowTheirJointsAndRigidChildrenTheirFrames) {
    tTest_body root, hinged, rigid;
    PRAXAddChild(root.get(), hinged.get());
    PRAXAddChild(hinged.get(), rigid.get());
    tPhysics_joint* joint = PRAXNewJoint(0, kMem_physics_joint);
    joint->type = kJoint_ball;
    joint->body_point = V(0, 1, 0);
    joint->parent_point = V(2, 0, 0);
    hinged->joint = joint;
    // Its parent is hinged, which is not rigid itself, so hinged is the rigid root that the joint
    // frame is measured from. The frame's 4 along z is added to hinged's (12, -1, 0).
    rigid->flags = kBody_rigid_child;
    BrMatrix34Translate(&rigid->joint_frame, 0, 0, 4);
    BrMatrix34Translate(&root->matrix, 10, 0, 0);
    PRAXUpdateObjectTree(root.get());
    // The hinged body's point (0, 1, 0) lies on the root's (2, 0, 0).
    EXPECT_FLOAT_EQ(hinged->matrix.m[3][0], 12.0f);
    EXPECT_FLOAT_EQ(hinged->matrix.m[3][1], -1.0f);
    EXPECT_FLOAT_EQ(rigid->matrix.m[3][0], 12.0f);
    EXPECT_FLOAT_EQ(rigid->matrix.m[3][2], 4.0f);
    // Only the trial placement moves to height 5. The hinged body must hang 1 below it at 4, with
    // the rigid one at the same height, which shows that MoveTreeActors works from the trial
    // matrices.
    BrMatrix34Translate(&root.trial(), 0, 5, 0);
    MoveTreeActors(root.get());
    EXPECT_FLOAT_EQ(hinged.trial().m[3][1], 4.0f);
    EXPECT_FLOAT_EQ(rigid.trial().m[3][1], 4.0f);
    // Freed only after the last walk, since hinged still points to it and FollowJoints reads it.
    PRAXFreeJoint(joint);
}

TEST(BodyMotion, InvertingAThreeByThreeMatrix) {
    br_matrix34 m = {{{2, 0, 1}, {1, 3, 0}, {0, 1, 4}, {7, 7, 7}}};
    br_matrix34 inverse;
    // A mark in the translation row, to show that the inversion writes the three rotation rows and
    // nothing else.
    inverse.m[3][0] = 5;
    InvertMatrix3(&inverse, &m);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            float sum = 0;
            for (int k = 0; k < 3; k++) {
                sum += m.m[i][k] * inverse.m[k][j];
            }
            EXPECT_NEAR(sum, i == j ? 1.0f : 0.0f, 1e-6f);
        }
    }
    EXPECT_EQ(inverse.m[3][0], 5.0f);
}

TEST(BodyMotion, MotionStatesReachTheWholeTree) {
    tTest_body a, b;
    PRAXAddChild(a.get(), b.get());
    // Set on the parent alone; the child must receive it through the recursion.
    SetTreeMotionState(a.get(), 2);
    EXPECT_EQ(b->rest_state, 2);
}

}  // namespace
