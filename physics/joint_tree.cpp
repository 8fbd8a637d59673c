// Body trees held by joints: the joint rows of a tree, their impulses and
// the integration that moves a tree together.
#include <cmath>

#include "physics/collision_internal.h"
#include "physics/collision_pass.h"
#include "physics/pass_internal.h"

using namespace collision;

namespace {

// Directions of the three point rows, in the body's own frame; together they stop the joint point
// from moving in any direction.
const br_vector3 kAxes[3] = {{{1.0f, 0.0f, 0.0f}}, {{0.0f, 1.0f, 0.0f}}, {{0.0f, 0.0f, 1.0f}}};

// Rows a parent joint gives (a paired hinge is solved as a full hinge).
int ParentJointRows(const tPhysics_joint* joint) {
    if (joint == nullptr) {
        return 0;
    }
    // These counts must agree with what BuildRowsOfJoint writes, since they size the row array:
    // three point rows, plus two axis rows for a hinge or one for the four-row type.
    switch (joint->type) {
    case kJoint_none: return 0;
    case kJoint_hinge:
    case kJoint_paired_hinge: return 5;
    case kJoint_four_rows: return 4;
    case kJoint_ball: return 3;
    default: PRAXFatalError(kPhysics_error_joint_type);
    }
}

int WorldJointRows(const tPhysics_joint* joint) {
    if (joint == nullptr) {
        return 0;
    }
    // A world hinge gives no rows, and BuildRowsOfJoint skips it in the same way. A translation
    // joint is allowed here, while as a parent joint it is a fatal error.
    switch (joint->type) {
    case kJoint_none:
    case kJoint_hinge: return 0;
    case kJoint_four_rows: return 4;
    case kJoint_ball: return 3;
    case kJoint_translation: return 2;
    default: PRAXFatalError(kPhysics_error_joint_type);
    }
}

// A rigid child has no rows of its own; with an attachment, it is placed from joint_frame.
bool Rigid(const tCollision_object* body) { return (body->flags & kBody_rigid_child) != 0; }

// The point and axis rows of one joint; attachment null for the world.
int BuildRowsOfJoint(tCollision_object* body, tCollision_object* attachment, const tPhysics_joint* joint, bool world,
                     tContact* rows) {
    int n = 0;
    int type = joint->type;
    // Two point rows block motion along axis_1 and axis_2, which leaves sliding along axis_3 free.
    // Turning is not held by these rows.
    if (world && type == kJoint_translation) {
        PRAXMakePointRow(body, nullptr, &rows[n++], &joint->axis_1);
        PRAXMakePointRow(body, nullptr, &rows[n++], &joint->axis_2);
        return n;
    }
    if (type == kJoint_none || (world && type == kJoint_hinge)) {
        return 0;
    }
    if (type < kJoint_hinge || type > kJoint_paired_hinge) {
        PRAXFatalError(kPhysics_error_hinge_type);
    }
    for (int a = 0; a < 3; a++) {
        PRAXMakePointRow(body, attachment, &rows[n++], &kAxes[a]);
    }
    // A hinge blocks relative turning about axis_1 and axis_2, so only the turn about axis_3 is
    // left. The four-row type blocks axis_1 alone.
    if (type == kJoint_hinge || type == kJoint_paired_hinge) {
        PRAXMakeAxisRow(body, attachment, &rows[n++], &joint->axis_1);
        PRAXMakeAxisRow(body, attachment, &rows[n++], &joint->axis_2);
    } else if (type == kJoint_four_rows) {
        PRAXMakeAxisRow(body, attachment, &rows[n++], &joint->axis_1);
    }
    return n;
}

// The direction is given in the body's frame. The row stores it once per side, each in that side's
// own frame, so that velocities can be projected without converting them first. With no attachment
// the second side is the world.
void FillRow(tCollision_object* body, tCollision_object* attachment, tContact* row, const br_vector3* direction,
             int kind) {
    *row = tContact{};
    row->kind = kind;
    row->body_a = body;
    row->body_b = attachment;
    // The attachment also selects the joint: null means the row belongs to the world joint.
    const tPhysics_joint* joint = attachment != nullptr ? body->joint : body->world_joint;
    if (joint != nullptr) {
        // Points are kept as offsets from the centre of mass, ready for PointVelocity in
        // PRAXRowVelocities. For a world joint point_b stays zero.
        row->point_a = Sub(joint->body_point, body->centre_of_mass);
        if (attachment != nullptr) {
            row->point_b = Sub(joint->parent_point, attachment->centre_of_mass);
        }
    }
    row->normal_a = *direction;
    br_vector3 world = VectorFromFrame(*direction, *BodyActorMatrix(body));
    row->normal_b = attachment != nullptr ? VectorToFrame(world, *BodyActorMatrix(attachment)) : world;
}

void ShiftBy(br_matrix34* m, const br_vector3& d) {
    for (int a = 0; a < 3; a++) {
        m->m[3][a] += d.v[a];
    }
}

// Shifts the body's actor so that its joint point meets the attachment's.
void MeetJoint(tCollision_object* body) {
    br_vector3 on_body = PointFromFrame(body->joint->body_point, *BodyActorMatrix(body));
    br_vector3 on_parent = PointFromFrame(body->joint->parent_point, *BodyActorMatrix(body->attachment));
    ShiftBy(BodyActorMatrix(body), Sub(on_parent, on_body));
}

const br_matrix34& StartPlacement(const tCollision_object* body) {
    return body->rest_state == 1 ? body->saved_matrix : body->matrix;
}

// Turns a hinged body about its hinge line by its rate relative to its
// attachment, keeping its placement relative to the attachment's.
void TurnAboutHinge(tCollision_object* body, br_scalar time) {
    tCollision_object* attachment = body->attachment;
    const tPhysics_joint* joint = body->joint;
    // Each angular velocity is held in its body's own frame, so the attachment's goes through the
    // world into this body's frame before the two are compared about axis_3.
    br_vector3 other =
        VectorToFrame(VectorFromFrame(attachment->angular_velocity, StartPlacement(attachment)), StartPlacement(body));
    br_scalar rate = Dot(body->angular_velocity, joint->axis_3) - Dot(other, joint->axis_3);
    body->step_angular_velocity = body->angular_velocity;
    // Taken from the start placements of both bodies, before this step's motion, so the hinge turn
    // is added to the old relative placement.
    br_matrix34 relative = MulRigidInverse(StartPlacement(body), StartPlacement(attachment));
    // The factor is 65536 / (2 * pi), turning radians into 16-bit angle units: a rate of 1.5 over
    // 0.04 is 0.06 radians, or 625 units.
    br_scalar units = rate * time * 10430.378350470453f;
    // The limit keeps the cast to int64_t in range, and a NaN fails the comparison and gives no
    // turn. Going through uint16_t wraps whole turns and negative angles: -625 becomes 64911.
    br_angle angle = std::fabs(units) < 4.0e9f ? (br_angle)(uint16_t)(int64_t)units : 0;
    br_matrix34 turn;
    const br_vector3& c = joint->body_point;
    // Moves the hinge point to the origin, turns there and moves back, so the hinge point itself
    // stays where it is in the body.
    BrMatrix34Translate(&turn, -c.v[0], -c.v[1], -c.v[2]);
    br_matrix34 rotation;
    BrMatrix34Rotate(&rotation, angle, &joint->axis_3);
    BrMatrix34Post(&turn, &rotation);
    BrMatrix34PostTranslate(&turn, c.v[0], c.v[1], c.v[2]);
    br_matrix34 placed;
    BrMatrix34Mul(&placed, &turn, &relative);
    // Uses the attachment's new actor placement, which is why a parent has to be moved before its
    // children.
    BrMatrix34Mul(BodyActorMatrix(body), &placed, BodyActorMatrix(attachment));
}

}  // namespace

void PRAXMakePointRow(tCollision_object* body, tCollision_object* attachment, tContact* row,
                      const br_vector3* direction) {
    FillRow(body, attachment, row, direction, kContact_joint_point);
}

void PRAXMakeAxisRow(tCollision_object* body, tCollision_object* attachment, tContact* row,
                     const br_vector3* direction) {
    FillRow(body, attachment, row, direction, kContact_joint_axis);
}

// Besides counting, this sets the attachment of each body in the tree, which PRAXBuildJointRows
// and the move functions read. It therefore has to run before them whenever the tree changes.
int PRAXCountJointRows(tCollision_object* body, tCollision_object* attachment) {
    body->attachment = attachment;
    body->constraint_row = nullptr;
    int rows = 0;
    if (!Rigid(body)) {
        if (attachment != nullptr) {
            rows += ParentJointRows(body->joint);
        }
        rows += WorldJointRows(body->world_joint);
    }
    // A rigid child hands on its own attachment, so joints below it are held against the nearest
    // ancestor that is not rigid.
    tCollision_object* passed = Rigid(body) ? attachment : body;
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        rows += PRAXCountJointRows(child, passed);
    }
    return rows;
}

// Walks the tree in the same order and with the same rigid test as PRAXCountJointRows. The array
// needs room for the count that function returned; no bound is checked here.
int PRAXBuildJointRows(tCollision_object* body, tContact* rows) {
    int n = 0;
    if (!Rigid(body)) {
        if (body->attachment != nullptr && body->joint != nullptr) {
            n += BuildRowsOfJoint(body, body->attachment, body->joint, false, &rows[n]);
        }
        if (body->world_joint != nullptr) {
            n += BuildRowsOfJoint(body, nullptr, body->world_joint, true, &rows[n]);
        }
    }
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        n += PRAXBuildJointRows(child, &rows[n]);
    }
    return n;
}

// Gives the velocity of side b minus that of side a along each row, which is the relative change
// the impulses must bring about. If a moves at 1 along the direction and b rests, the result is
// -1. A missing b counts as standing still.
void PRAXRowVelocities(const tContact* const* rows, int count, br_scalar* velocities) {
    for (int i = 0; i < count; i++) {
        const tContact* row = rows[i];
        const tCollision_object* a = row->body_a;
        const tCollision_object* b = RowBodyB(row);
        br_scalar v;
        if (row->kind == kContact_joint_axis) {
            v = -Dot(a->angular_velocity, row->normal_a);
            if (b != nullptr) {
                v += Dot(b->angular_velocity, row->normal_b);
            }
        } else {
            v = -Dot(PointVelocity(a, row->point_a), row->normal_a);
            if (b != nullptr) {
                v += Dot(PointVelocity(b, row->point_b), row->normal_b);
            }
        }
        velocities[i] = v;
    }
}

void PRAXApplyRowImpulse(const tContact* row, br_scalar impulse) {
    tRow_response responses[2];
    int n = RowResponses(row, responses);
    for (int k = 0; k < n; k++) {
        tCollision_object* body = responses[k].body;
        body->angular_velocity = AddScaled(body->angular_velocity, responses[k].angular, impulse);
        // An axis row only turns the bodies, so the linear response is skipped.
        if (row->kind == kContact_joint_axis) {
            continue;
        }
        br_vector3 change = Scale(responses[k].linear, impulse);
        // The response is in the body's frame. Both copies of the velocity are updated, the world
        // one after a turn by the body's matrix, so that they keep agreeing.
        body->body_velocity = Add(body->body_velocity, change);
        body->velocity = Add(body->velocity, VectorFromFrame(change, body->matrix));
    }
}

// Solves the rows again with the factors left in the workspace by PRAXMoveObjectTree, so
// velocities changed since then can be corrected without factoring again.
void SolveTreeJointRows(tTree_workspace* workspace) {
    int r = workspace->row_count;
    // Zero rows is also what a tree too large for the pointer arrays stores, so such a tree is
    // left alone here.
    if (r <= 0 || r > kMax_tree_rows) {
        return;
    }
    const tContact* pointers[kMax_tree_rows];
    for (int i = 0; i < r; i++) {
        pointers[i] = &workspace->rows[i];
    }
    br_scalar targets[kMax_tree_rows], impulses[kMax_tree_rows];
    PRAXRowVelocities(pointers, r, targets);
    // The targets are read once and all impulses are solved together before any is applied. On
    // failure the velocities stay as they were.
    if (SolveFactoredSystem(workspace->factor_l, workspace->factor_q, targets, impulses, r) != 0) {
        return;
    }
    for (int i = 0; i < r; i++) {
        PRAXApplyRowImpulse(pointers[i], impulses[i]);
    }
}

// A time of 0 prepares rows and factors without changing velocities or placements. Otherwise the
// joint impulses are applied first, and the tree then moves with the corrected velocities.
void PRAXMoveObjectTree(tCollision_object* body, br_scalar time) {
    int r = PRAXCountJointRows(body, nullptr);
    if (r == 0) {
        if (time == 0.0f) {
            return;
        }
        // A tree can have children and still no rows, for instance when they are all rigid; they
        // must follow the root through the tree walk.
        if (body->first_child != nullptr) {
            PRAXMoveJointedTree(body, time);
            return;
        }
        ShiftBy(BodyActorMatrix(body), Scale(body->velocity, time));
        RotateBodyByTime(body, time);
        return;
    }
    // A tree with more rows than the row pointers hold gets no joint
    // impulses (its rows are left out); its joint points are still pulled together.
    int built = r <= kMax_tree_rows ? r : 0;
    // One block holds the header, the rows and two square matrices, rounded up to a multiple of
    // 16. A single hinge needs 5 contacts and 2 * 25 scalars.
    size_t size = (sizeof(tTree_workspace) + (size_t)built * sizeof(tContact) +
                   2 * (size_t)built * (size_t)built * sizeof(br_scalar) + 15) &
                  ~(size_t)15;
    tTree_workspace* workspace = (tTree_workspace*)PeekWorkspaceMemory(size);
    TakeWorkspaceMemory(size);
    workspace->row_count = built;
    workspace->rows = (tContact*)(workspace + 1);
    workspace->factor_l = (br_scalar*)(workspace->rows + built);
    workspace->factor_q = workspace->factor_l + built * built;
    // With no rows there is nothing factored, so the workspace is marked singular from the start.
    workspace->singular = built == 0;
    body->tree_workspace = workspace;
    if (built > 0) {
        PRAXBuildJointRows(body, workspace->rows);
        const tContact* pointers[kMax_tree_rows];
        for (int i = 0; i < built; i++) {
            pointers[i] = &workspace->rows[i];
        }
        // The matrix is built in the storage of factor_l, which the factoring then takes as its
        // input.
        SetUpContactMatrix(workspace->factor_l, built, pointers, built);
        // One hinge with 5 rows takes the plain routine, two hinges with 10 rows the sparse one.
        int singular = built >= 10 ? FactorSparseJointMatrix(workspace->factor_l, workspace->factor_q, built)
                                   : FactorJointMatrix(workspace->factor_l, workspace->factor_q, built);
        workspace->singular = singular;
        if (time == 0.0f) {
            return;
        }
        // A singular joint matrix gives no joint impulses rather than a division by zero.
        br_scalar targets[kMax_tree_rows], impulses[kMax_tree_rows];
        PRAXRowVelocities(pointers, built, targets);
        if (SolveFactoredSystem(workspace->factor_l, workspace->factor_q, targets, impulses, built) == 0) {
            for (int i = 0; i < built; i++) {
                PRAXApplyRowImpulse(pointers[i], impulses[i]);
            }
        }
    } else if (time == 0.0f) {
        return;
    }
    if (time > 0.0f) {
        PRAXMoveJointedTree(body, time);
    }
}

void PRAXMoveJointedTree(tCollision_object* body, br_scalar time) {
    tCollision_object* world_jointed = nullptr;
    PRAXMoveJointedBody(body, &world_jointed, time);
    // A root held to the world has already been fixed in PRAXMoveJointedBody. For a body further
    // down, the chain above it still has to follow.
    if (world_jointed != nullptr && world_jointed->attachment != nullptr) {
        PRAXFixWorldJoint(world_jointed, time);
        // Climbs from the fixed body to the root and shifts each attachment onto the body below
        // it, the reverse of MeetJoint, so the world joint keeps its place.
        for (tCollision_object* b = world_jointed; b->attachment != nullptr && b->joint != nullptr; b = b->attachment) {
            br_vector3 on_body = PointFromFrame(b->joint->body_point, *BodyActorMatrix(b));
            br_vector3 on_parent = PointFromFrame(b->joint->parent_point, *BodyActorMatrix(b->attachment));
            ShiftBy(BodyActorMatrix(b->attachment), Sub(on_body, on_parent));
        }
    }
    MoveTreeActors(body);
}

void PRAXMoveJointedBody(tCollision_object* body, tCollision_object** world_jointed, br_scalar time) {
    bool jointed = body->joint != nullptr && body->joint->type != kJoint_none;
    // A rigid child ignores time and its own motion: its placement is joint_frame carried along by
    // the attachment.
    if (Rigid(body) && body->attachment != nullptr) {
        tCollision_object* attachment = body->attachment;
        const br_matrix34& parent = *BodyActorMatrix(attachment);
        BrMatrix34Mul(BodyActorMatrix(body), &body->joint_frame, &parent);
        br_vector3 world_rate = VectorFromFrame(attachment->angular_velocity, parent);
        body->angular_velocity = VectorToFrame(world_rate, *BodyActorMatrix(body));
        br_vector3 centre = PointFromFrame(body->centre_of_mass, *BodyActorMatrix(body));
        br_vector3 parent_centre = PointFromFrame(attachment->centre_of_mass, parent);
        // The centre also moves with the attachment's turn. A rate of 2 about y and an offset of 1
        // along x add a velocity of -2 along z.
        body->velocity = Add(attachment->velocity, Cross(world_rate, Sub(centre, parent_centre)));
    } else if (!jointed || Rigid(body)) {
        if (body->world_joint == nullptr) {
            ShiftBy(BodyActorMatrix(body), Scale(body->velocity, time));
            RotateBodyByTime(body, time);
        } else {
            // The turn moves the joint point away from its world place, so the fix has to come
            // after it.
            RotateBodyByTime(body, time);
            PRAXFixWorldJoint(body, time);
        }
    } else {
        if (body->attachment == nullptr) {
            PRAXFatalError(kPhysics_error_no_attachment);
        }
        switch (body->joint->type) {
        case kJoint_hinge:
        case kJoint_paired_hinge: TurnAboutHinge(body, time); break;
        case kJoint_four_rows:
        case kJoint_ball: RotateBodyByTime(body, time); break;
        default: PRAXFatalError(kPhysics_error_hinge_type);
        }
        // A jointed body is not moved by its own linear velocity; after the turn, its position
        // follows from the joint point alone.
        MeetJoint(body);
    }
    // Children come after their parent because they are placed from its new actor matrix.
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        PRAXMoveJointedBody(child, world_jointed, time);
    }
    // Set after the children, so a body replaces any descendant noted before it, and a later
    // sibling replaces an earlier one.
    if (body->world_joint != nullptr) {
        *world_jointed = body;
    }
}

void PRAXFixWorldJoint(tCollision_object* body, br_scalar time) {
    const tPhysics_joint* joint = body->world_joint;
    br_matrix34* actor = BodyActorMatrix(body);
    br_vector3 point = PointFromFrame(joint->body_point, *actor);
    if (joint->type == kJoint_translation) {
        br_vector3 line = VectorFromFrame(joint->axis_3, body->matrix);
        // The joint point is first dropped onto the line through the world point joint_point. Then
        // the velocity loses its sideways part and the body slides along. Both projections need
        // axis_3 to have unit length.
        br_scalar along = Dot(Sub(point, body->joint_point), line);
        br_vector3 on_line = AddScaled(body->joint_point, line, along);
        ShiftBy(actor, Sub(on_line, point));
        body->velocity = Scale(line, Dot(body->velocity, line));
        ShiftBy(actor, Scale(body->velocity, time));
        return;
    }
    // Other joint types pin the point to one place in the world, by a shift without any turn.
    ShiftBy(actor, Sub(body->joint_point, point));
}

void PRAXUpdateRigidChildren(tCollision_object* chain, const br_matrix34* ancestor) {
    for (tCollision_object* body = chain; body != nullptr; body = body->next) {
        const br_matrix34* passed = &body->matrix;
        if (Rigid(body)) {
            // Stores the placement relative to the nearest ancestor that is not rigid, since that
            // body becomes the attachment.
            body->joint_frame = MulRigidInverse(body->matrix, *ancestor);
            passed = ancestor;
        }
        for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
            // A movable child of a rigid body is attached to the ancestor, so its parent_point is
            // carried from the rigid body's frame through the world into the ancestor's.
            if (!Rigid(child) && child->joint != nullptr && Rigid(body)) {
                br_vector3 world = PointFromFrame(child->joint->parent_point, body->matrix);
                br_matrix34 inverse;
                BrMatrix34LPInverse(&inverse, ancestor);
                child->joint->parent_point = PointFromFrame(world, inverse);
            }
        }
        PRAXUpdateRigidChildren(body->first_child, passed);
    }
}

void PRAXFreezeToParent(tCollision_object* body) {
    tCollision_object* ancestor = body->parent;
    // Rigid ancestors are passed over because they do not move by themselves. A body with no other
    // ancestor is left unchanged.
    while (ancestor != nullptr && Rigid(ancestor)) {
        ancestor = ancestor->parent;
    }
    if (ancestor == nullptr) {
        return;
    }
    body->flags |= kBody_rigid_child;
    // Taken from the current matrices, so the body keeps the relative placement it has at this
    // moment.
    body->joint_frame = MulRigidInverse(body->matrix, ancestor->matrix);
    PRAXUpdateRigidChildren(body->first_child, &ancestor->matrix);
}
