/*
 * Tests trees of jointed bodies at two levels. Some tests call PRAXMoveObjectTree directly and
 * read the trial placement and the workspace it leaves; others run whole steps through PRAXStep
 * and read the committed matrix. The fixture owns the joints, which NewJoint records and TearDown
 * frees after a reset. Further tests cover the spin limits and the error codes for bad joints.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "physics/collision.h"
#include "physics/collision_pass.h"
#include "physics/collision_test_support.h"
#include "physics/physics_services.h"
#include "platform/vectors.h"

namespace {

using vector_ops::PointFromFrame;
using vector_ops::Sub;

// Half sizes are 0.5, 1 and 0.05, so x = -0.5 is the edge on which the door tests put their hinge.
const br_bounds3 kPlank = Box(-0.5f, -1.0f, -0.05f, 0.5f, 1.0f, 0.05f);

class JointTreeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PRAXReset();
        PRAXSetErrorHandler(ThrowingPhysicsHandler);
        PRAXSetWorkspace(gPhysics_workspace, kPhysics_workspace_size);
        gGravity_multiplier = 1.0f;
        table_ = {};
        record_ = {};
        record_.table = &table_;
    }
    void TearDown() override {
        PRAXReset();
        for (tPhysics_joint* joint : joints_) {
            PRAXFreeJoint(joint);
        }
    }
    tPhysics_joint* NewJoint(int type, int entries) {
        tPhysics_joint* joint = PRAXNewJoint(entries, kMem_physics_joint);
        joint->type = type;
        joint->friction = 0.0f;
        // The default hinge line is y, with axis_1 and axis_2 across it, as the two axis rows of a
        // hinge need.
        joint->axis_1 = Vec(1, 0, 0);
        joint->axis_2 = Vec(0, 0, 1);
        joint->axis_3 = Vec(0, 1, 0);
        joint->parent_axis = Vec(0, 1, 0);
        joint->entry_count = entries;
        joints_.push_back(joint);
        return joint;
    }
    void Steps(int n) {
        for (int i = 0; i < n; i++) {
            PRAXStep(&record_, clock_, 40);
            clock_ += 40;
        }
    }
    // The door's angle about y from the frame, in radians (0: along the frame's x).
    static float DoorAngle(const tCollision_object* door) {
        // Row 0 is the door's x axis in the world, (cos, 0, -sin) for a turn about y, hence the
        // minus sign.
        return std::atan2(-door->matrix.m[0][2], door->matrix.m[0][0]);
    }

    std::vector<tPhysics_joint*> joints_;
    tPhysics_callbacks table_;
    tPhysics_step_callbacks record_;
    uint32_t clock_ = 0;
};

TEST_F(JointTreeTest, ALoneBodyMovesByItsVelocity) {
    tShape_body body(BoxShape(kPlank));
    body->velocity = Vec(1.0f, -2.0f, 0.5f);
    PRAXMoveObjectTree(body.get(), 0.04f);
    EXPECT_FLOAT_EQ(body.trial().m[3][0], 0.04f);
    EXPECT_FLOAT_EQ(body.trial().m[3][1], -0.08f);
    EXPECT_FLOAT_EQ(body.trial().m[3][2], 0.02f);
    // A lone body has no joint rows, so it is moved before any workspace is taken.
    EXPECT_EQ(body->tree_workspace, nullptr);
}

TEST_F(JointTreeTest, TimeZeroPreparesTheRowsAndMovesNothing) {
    tShape_body frame(BoxShape(kPlank)), door(BoxShape(kPlank));
    door->joint = NewJoint(kJoint_hinge, 0);
    door->joint->body_point = Vec(-0.5f, 0, 0);
    door->joint->parent_point = Vec(0.5f, 0, 0);
    // Puts the door's hinge point at x = 1 - 0.5 = 0.5, exactly on the frame's, so the joint
    // starts closed.
    BrMatrix34Translate(&door->matrix, 1.0f, 0, 0);
    door.trial() = door->matrix;
    PRAXAddChild(frame.get(), door.get());
    // Gives the door a motion that a real step would show, so the unchanged placement below comes
    // from the zero time.
    door->angular_velocity = Vec(0, 1, 0);
    br_matrix34 before = door.trial();
    PRAXMoveObjectTree(frame.get(), 0.0f);
    ASSERT_NE(frame->tree_workspace, nullptr);
    tTree_workspace* ws = (tTree_workspace*)frame->tree_workspace;
    // Three point rows and two axis rows.
    EXPECT_EQ(ws->row_count, 5);
    EXPECT_EQ(ws->singular, 0);
    EXPECT_EQ(door->attachment, frame.get());
    EXPECT_EQ(std::memcmp(&before, &door.trial(), sizeof(before)), 0);
    EXPECT_FLOAT_EQ(door->angular_velocity.v[1], 1.0f);
}

TEST_F(JointTreeTest, AHingedDoorSwingsAndStopsAtItsLimit) {
    tShape_body frame(BoxShape(Box(-0.1f, -1, -0.1f, 0.1f, 1, 0.1f))), door(BoxShape(kPlank));
    // The frame is far heavier than the door, so it hardly gives way when the limit stops the
    // swing.
    frame->mass = 1000.0f;
    frame->inertia = Vec(1000, 1000, 1000);
    frame->flags |= kBody_no_world_faces;
    door->flags |= kBody_no_world_faces;
    door->mass = 5.0f;
    // Solid box of 1 by 2 by 0.1: about x the squares add to 4 + 0.01, about y to 1 + 0.01 and
    // about z to 4 + 1.
    door->inertia = Vec(5 * 4.01f / 12, 5 * 1.01f / 12, 5 * 5.0f / 12);
    // The door's x must keep a component of at least 0 along the frame's -z.
    tPhysics_joint* hinge = NewJoint(kJoint_hinge, 1);
    hinge->body_point = Vec(-0.5f, 0, 0);
    hinge->parent_point = Vec(0, 0, 0);
    hinge->entries[0].kind = kJoint_limit_angle;
    hinge->entries[0].direction = Vec(1, 0, 0);
    // The door's x axis has the component sin(angle) along -z, so the limit is reached at angle 0.
    hinge->entries[0].axis = Vec(0, 0, -1);
    door->joint = hinge;
    // Open by 30 degrees, closing at 1.5 radians a second.
    BrMatrix34RotateY(&door->matrix, BR_ANGLE_DEG(30));
    // The rotation was about the door's origin and carried the hinge point away; the shift brings
    // it back to the frame's origin, where parent_point lies.
    br_vector3 hinge_at = PointFromFrame(hinge->body_point, door->matrix);
    for (int a = 0; a < 3; a++) {
        door->matrix.m[3][a] -= hinge_at.v[a];
    }
    door.trial() = door->matrix;
    door->angular_velocity = Vec(0, -1.5f, 0);
    br_vector3 lever =
        Sub(PointFromFrame(door->centre_of_mass, door->matrix), PointFromFrame(hinge->body_point, door->matrix));
    // The centre has to move as the turn about the hinge demands, otherwise the joint rows would
    // start with an error to correct.
    door->velocity = vector_ops::Cross(Vec(0, -1.5f, 0), lever);
    PRAXAddChild(frame.get(), door.get());
    ASSERT_EQ(PRAXAddMovingObject(frame.get(), nullptr, nullptr, nullptr), 0);
    EXPECT_NEAR(DoorAngle(door.get()), 0.5236f, 1e-3f);
    // Five steps of 0.04 at a rate of 1.5 turn the door by 0.3, from 0.5236 to about 0.22, which
    // is still short of the limit.
    Steps(5);
    float swinging = DoorAngle(door.get());
    EXPECT_LT(swinging, 0.4f);
    EXPECT_GT(swinging, 0.1f);
    // The limit holds it just short of closing, step after step.
    float lowest = swinging;
    // The lowest angle is kept over all steps, so a brief swing through the limit would show even
    // if the door came back.
    for (int i = 0; i < 60; i++) {
        Steps(1);
        lowest = std::min(lowest, DoorAngle(door.get()));
    }
    float angle = DoorAngle(door.get());
    EXPECT_GT(lowest, -0.01f);
    EXPECT_LT(angle, 0.08f);
    // Stopped, and still on its hinge.
    EXPECT_LT(std::fabs(door->angular_velocity.v[1] - frame->angular_velocity.v[1]), 0.1f);
    br_vector3 on_door = PointFromFrame(hinge->body_point, door->matrix);
    br_vector3 on_frame = PointFromFrame(hinge->parent_point, frame->matrix);
    for (int a = 0; a < 3; a++) {
        EXPECT_NEAR(on_door.v[a], on_frame.v[a], 1e-3f);
    }
    // The hinge keeps it upright.
    EXPECT_NEAR(door->matrix.m[1][1], 1.0f, 1e-3f);
}

TEST_F(JointTreeTest, AWorldTranslationJointKeepsTheBodyOnItsLine) {
    tShape_body body(BoxShape(kPlank));
    tPhysics_joint* slide = NewJoint(kJoint_translation, 0);
    slide->axis_3 = Vec(1, 0, 0);
    slide->axis_1 = Vec(0, 1, 0);
    slide->axis_2 = Vec(0, 0, 1);
    body->world_joint = slide;
    body->joint_point = Vec(0, 0, 0);
    body->velocity = Vec(2.0f, 1.0f, -1.0f);
    body->body_velocity = body->velocity;
    PRAXMoveObjectTree(body.get(), 0.04f);
    // Only the speed of 2 along x remains, and 2 * 0.04 = 0.08; the parts along y and z are
    // removed from both placement and velocity.
    EXPECT_NEAR(body.trial().m[3][0], 0.08f, 1e-5f);
    EXPECT_NEAR(body.trial().m[3][1], 0.0f, 1e-5f);
    EXPECT_NEAR(body.trial().m[3][2], 0.0f, 1e-5f);
    EXPECT_NEAR(body->velocity.v[1], 0.0f, 1e-5f);
    EXPECT_NEAR(body->velocity.v[2], 0.0f, 1e-5f);
}

TEST_F(JointTreeTest, ATreeWithMoreRowsThanThePointersHoldGetsNoJointImpulses) {
    tShape_body root(BoxShape(kPlank));
    std::vector<std::unique_ptr<tShape_body>> children;
    // Fourteen ball joints of three rows give 42, more than the row pointers hold.
    for (int i = 0; i < 14; i++) {
        children.push_back(std::make_unique<tShape_body>(BoxShape(kPlank)));
        tCollision_object* child = children.back()->get();
        child->joint = NewJoint(kJoint_ball, 0);
        child->joint->body_point = Vec(0, 1, 0);
        child->joint->parent_point = Vec(0, -1, 0);
        child->velocity = Vec(0, 0, 1.0f);
        child->body_velocity = child->velocity;
        PRAXAddChild(root.get(), child);
    }
    EXPECT_EQ(PRAXCountJointRows(root.get(), nullptr), 42);
    PRAXMoveObjectTree(root.get(), 0.04f);
    tTree_workspace* ws = (tTree_workspace*)root->tree_workspace;
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(ws->row_count, 0);
    // Impulses would have passed some of the children's motion to the root, so its zero velocity
    // shows that none were applied.
    EXPECT_FLOAT_EQ(root->velocity.v[2], 0.0f);
    for (auto& child : children) {
        EXPECT_FLOAT_EQ(child->get()->velocity.v[2], 1.0f);
        // Still held at its joint point.
        br_vector3 on_child = PointFromFrame(child->get()->joint->body_point, child->trial());
        br_vector3 on_root = PointFromFrame(child->get()->joint->parent_point, root.trial());
        EXPECT_NEAR(on_child.v[1], on_root.v[1], 1e-5f);
    }
}

TEST_F(JointTreeTest, ASingularJointMatrixGivesNoImpulsesAndNoNaN) {
    tShape_body frame(BoxShape(kPlank)), door(BoxShape(kPlank));
    tPhysics_joint* hinge = NewJoint(kJoint_hinge, 0);
    hinge->axis_1 = Vec(0, 0, 0);  // a row of zeros
    hinge->body_point = Vec(-0.5f, 0, 0);
    door->joint = hinge;
    // Motion across the joint gives the solve a target other than zero, so a division by the zero
    // row would show up as a value that is not finite.
    door->velocity = Vec(0, 0, 1);
    door->body_velocity = door->velocity;
    PRAXAddChild(frame.get(), door.get());
    PRAXMoveObjectTree(frame.get(), 0.04f);
    tTree_workspace* ws = (tTree_workspace*)frame->tree_workspace;
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(ws->singular, 1);
    for (tCollision_object* b : {frame.get(), door.get()}) {
        for (int a = 0; a < 3; a++) {
            EXPECT_TRUE(std::isfinite(b->velocity.v[a]));
            EXPECT_TRUE(std::isfinite(b->angular_velocity.v[a]));
            EXPECT_TRUE(std::isfinite(b->actor->t.t.mat.m[3][a]));
        }
    }
    EXPECT_FLOAT_EQ(frame->velocity.v[2], 0.0f);
}

TEST_F(JointTreeTest, AJointRowSolvePullsTheChildAlong) {
    tShape_body root(BoxShape(kPlank)), child(BoxShape(kPlank));
    child->joint = NewJoint(kJoint_ball, 0);
    child->joint->body_point = Vec(0, 1, 0);
    child->joint->parent_point = Vec(0, -1, 0);
    // The child's top and the root's bottom both lie at y = -1, so the joint points meet before
    // the move.
    BrMatrix34Translate(&child->matrix, 0, -2, 0);
    child.trial() = child->matrix;
    root->velocity = Vec(1, 0, 0);
    root->body_velocity = root->velocity;
    PRAXAddChild(root.get(), child.get());
    PRAXMoveObjectTree(root.get(), 0.04f);
    // Equal masses: the joint shares the momentum.
    float total = root->velocity.v[0] + child->velocity.v[0];
    EXPECT_NEAR(total, 1.0f, 1e-4f);
    EXPECT_GT(child->velocity.v[0], 0.1f);
}

TEST_F(JointTreeTest, AMassScaledBySpinLimitComesBackAtTheCommit) {
    tShape_body body(BoxShape(kPlank));
    body->mass = 2.0f;
    body->inertia = Vec(0.5f, 0.5f, 0.5f);
    PRAXTrialPosition(body.get());
    body->angular_velocity = Vec(0, 80.0f, 0);
    EXPECT_EQ(LimitBodySpin(body.get()), 1);
    // A turn of 80 * 0.04 = 3.2 per step gives k of about 4.08. The rate drops to about 9.81 and
    // the mass rises by k squared to about 33.2.
    float k = 80.0f * 0.04f * 1.2738852f;
    EXPECT_NEAR(body->angular_velocity.v[1], 80.0f / (2 * k), 1e-3f);
    EXPECT_NEAR(body->mass, 2.0f * k * k, 1e-3f);
    // At 9.81 the turn per step is about 0.39, below the 0.785 that the pair limit allows, so
    // nothing more is cut.
    EXPECT_EQ(LimitPairBodySpin(body.get()), 0);
    PRAXCommitPass(body.get());
    // The commit has to undo the scaling exactly, or the body would grow heavier with each limited
    // step.
    EXPECT_EQ(body->mass, 2.0f);
    EXPECT_FLOAT_EQ(body->inertia.v[0], 0.5f);
    EXPECT_EQ(body->mass_scale, 1.0f);
}

TEST_F(JointTreeTest, PairSpinLimitHalvesTheTurnPerStep) {
    tShape_body body(BoxShape(kPlank));
    body->angular_velocity = Vec(100.0f, 0, 0);
    EXPECT_EQ(LimitPairBodySpin(body.get()), 1);
    // A turn of 4 per step is cut to 0.785, a rate of about 19.6. Unlike LimitBodySpin, this
    // leaves the mass alone.
    EXPECT_NEAR(body->angular_velocity.v[0] * 0.04f, 0.785f, 1e-3f);
    EXPECT_EQ(body->mass, 1.0f);
}

TEST_F(JointTreeTest, AJointWithoutAttachmentIsError11) {
    tShape_body body(BoxShape(kPlank));
    body->joint = NewJoint(kJoint_ball, 0);
    tContact buffer[kMax_iteration_contacts];
    // The body has a parent joint but was never added to a parent or counted, so its attachment is
    // still null.
    EXPECT_EQ(PhysicsErrorOf([&] { AddJointContacts(body.get(), buffer, 0, kMax_iteration_contacts); }), 11);
    body->joint->type = 9;
    // The joint type is looked at only when the body has an attachment, so a parent is needed to
    // reach the error for the unknown type.
    tShape_body parent(BoxShape(kPlank));
    PRAXAddChild(parent.get(), body.get());
    EXPECT_EQ(PhysicsErrorOf([&] { PRAXCountJointRows(parent.get(), nullptr); }), 8);
}

TEST_F(JointTreeTest, ABodyOnAWorldBallJointSwingsAboutItsAnchor) {
    tShape_body bob(BoxShape(Box(-0.2f, -0.2f, -0.2f, 0.2f, 0.2f, 0.2f)));
    bob->flags |= kBody_no_world_faces;
    bob->inertia = Vec(0.03f, 0.03f, 0.03f);
    tPhysics_joint* ball = NewJoint(kJoint_ball, 0);
    ball->body_point = Vec(0, 1.0f, 0);
    bob->world_joint = ball;
    bob->joint_point = Vec(0, 2.0f, 0);
    // Hanging 30 degrees out to the side.
    BrMatrix34RotateZ(&bob->matrix, BR_ANGLE_DEG(30));
    // Places the body so that its joint point lies on the anchor at y = 2. The centre then starts
    // at x = sin 30 = 0.5 and y = 2 - cos 30, about 1.13.
    br_vector3 top = PointFromFrame(ball->body_point, bob->matrix);
    for (int a = 0; a < 3; a++) {
        bob->matrix.m[3][a] += bob->joint_point.v[a] - top.v[a];
    }
    bob.trial() = bob->matrix;
    ASSERT_EQ(PRAXAddMovingObject(bob.get(), nullptr, nullptr, nullptr), 0);
    PRAXSetObjectParameter(bob.get(), 0, 1.0);
    float start_x = bob->matrix.m[3][0];
    float lowest = bob->matrix.m[3][1];
    for (int i = 0; i < 30; i++) {
        Steps(1);
        lowest = std::min(lowest, bob->matrix.m[3][1]);
        br_vector3 anchor = PointFromFrame(ball->body_point, bob->matrix);
        // Checked in every step, because a drift from the anchor could cancel out by the end.
        ASSERT_NEAR(anchor.v[0], 0.0f, 1e-4f);
        ASSERT_NEAR(anchor.v[1], 2.0f, 1e-4f);
    }
    // It swung down towards the bottom.
    EXPECT_GT(start_x, 0.4f);
    // The centre hangs 1 below the anchor, so the bottom of the swing is at y = 1.
    EXPECT_LT(lowest, 1.0f + 0.05f);
    EXPECT_LT(bob->matrix.m[3][0], start_x - 0.2f);
}

}  // namespace
