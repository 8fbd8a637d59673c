// Moving one body or one body tree: turning by the angular velocity over a
// time, moving on by the velocities, putting trial placements back, making
// placements follow the joints, per-step velocity increments and torques.
#include <cmath>
#include <cstdint>

#include "physics/physics_internal.h"
#include "physics/physics_services.h"
#include "platform/shared_records.h"
#include "platform/vectors.h"

namespace {

// Radians to the kit's 16-bit angle: whole units, less than a full turn.
br_angle TurnUnits(br_scalar radians) {
    // Truncated towards zero, then wrapped modulo 65536: 7 radians is 73012 units and leaves 7476,
    // while -0.5 radians is -5215 and becomes 60321, the same turn the other way round.
    br_scalar units = radians * 10430.378350470453f;
    // Written as a negated less-than so that a NaN also lands here, along with infinities and
    // values too large to convert to a 64-bit integer.
    if (!(std::fabs(units) < 4.0e18f)) {
        return 0;
    }
    return (br_angle)(uint16_t)(int64_t)units;
}

// The rotation by angle about the unit axis, about the point c: p -> (p - c) R + c.
void RotationAboutPoint(br_matrix34* out, br_angle angle, const br_vector3* axis, const br_vector3* c) {
    br_matrix34 rotation;
    BrMatrix34Rotate(&rotation, angle, axis);
    BrMatrix34Translate(out, -c->v[0], -c->v[1], -c->v[2]);
    BrMatrix34Post(out, &rotation);
    BrMatrix34PostTranslate(out, c->v[0], c->v[1], c->v[2]);
}

// The length is passed in because callers already have it. It must not be zero, so callers leave
// on a tiny turn or a non-positive speed before they get here.
void UnitAxis(br_vector3* axis, const br_vector3* w, br_scalar length) {
    BrVector3Set(axis, w->v[0] / length, w->v[1] / length, w->v[2] / length);
}

// out = (v carried back through the rotation part of m) / inertia, per axis.
void CarryBackAndDivide(br_vector3* out, const br_vector3* v, const br_matrix34* m, const br_vector3* inertia) {
    br_vector3 back;
    // Applying the transpose undoes m only when m is a pure rotation, so callers build one without
    // the translation about the centre of mass.
    BrMatrix34TApplyV(&back, v, m);
    for (int a = 0; a < 3; a++) {
        out->v[a] = back.v[a] / inertia->v[a];
    }
}

// Inertia is held as three values along the body's own axes, so the product is per axis and the
// result is in body axes too.
void Momentum(br_vector3* out, const br_vector3* inertia, const br_vector3* w) {
    for (int a = 0; a < 3; a++) {
        out->v[a] = inertia->v[a] * w->v[a];
    }
}

// Passes the trial orientation through its packed form of four 16-bit values and back, so that a
// network game carries on from the rounded orientation. The translation is set aside and written
// back, which keeps the position unrounded.
void RoundOrientationForNetwork(tCollision_object* body) {
    br_matrix34* trial = BodyActorMatrix(body);
    uint16_t orientation[4] = {};
    gPhysics_services.pack_orientation(orientation, trial);
    br_vector3 translation;
    BrVector3Set(&translation, trial->m[3][0], trial->m[3][1], trial->m[3][2]);
    gPhysics_services.unpack_orientation(trial, orientation);
    BrVector3Set((br_vector3*)trial->m[3], translation.v[0], translation.v[1], translation.v[2]);
}

// Shifts the placement `child` so that the child's joint point meets its
// point in `parent`.
void ShiftToJoint(br_matrix34* child, const br_matrix34* parent, const tPhysics_joint* joint) {
    // Only the translation row changes; the child keeps its own orientation. With the child at the
    // origin, body point (0, 1, 0), and parent point (2, 0, 0) under a parent at (10, 0, 0), the
    // points lie at (0, 1, 0) and (12, 0, 0), so the child moves to (12, -1, 0).
    br_vector3 on_child, on_parent;
    BrMatrix34ApplyP(&on_child, &joint->body_point, child);
    BrMatrix34ApplyP(&on_parent, &joint->parent_point, parent);
    for (int a = 0; a < 3; a++) {
        child->m[3][a] += on_parent.v[a] - on_child.v[a];
    }
}

// Picks which of a body's matrices a walk reads and writes: the committed one or the actor's trial
// one. One walk must use the same choice throughout, since children are placed from their parents.
typedef br_matrix34* (*tPlacement_of)(tCollision_object* body);

br_matrix34* CommittedPlacement(tCollision_object* body) { return &body->matrix; }

// Walks the children of body making each follow its joint, or its rigid
// root when it is rigidly attached.
void FollowJoints(tCollision_object* body, tCollision_object* rigid_root, tPlacement_of placement) {
    // A parent is placed before its children are visited, because their placement is worked out
    // from it. The starting body itself is never moved.
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        tCollision_object* child_root = child;
        if (child->flags & kBody_rigid_child) {
            // The joint frame is relative to the rigid root and not to the direct parent, so a
            // chain of rigid children is placed from one matrix without adding up rounding.
            BrMatrix34Mul(placement(child), &child->joint_frame, placement(rigid_root));
            child_root = rigid_root;
        } else if (child->joint != nullptr) {
            ShiftToJoint(placement(child), placement(body), child->joint);
        }
        // A child that is not rigid becomes the rigid root for its own subtree. One with neither
        // the flag nor a joint stays put, but its children are still walked.
        FollowJoints(child, child_root, placement);
    }
}

// The body itself, or its nearest ancestor that is not rigidly attached.
tCollision_object* RigidRoot(tCollision_object* body) {
    while ((body->flags & kBody_rigid_child) && body->parent != nullptr) {
        body = body->parent;
    }
    return body;
}

}  // namespace

void RotateBodyOnce(tCollision_object* body, br_scalar time) {
    br_vector3* w = &body->angular_velocity;
    br_scalar speed = BrVector3Length(w);
    br_scalar theta = speed * time;
    // Also catches a zero speed, which would otherwise divide by zero in UnitAxis, and a negative
    // time, which makes theta negative.
    if (theta < 0.0001f) {
        return;
    }
    br_vector3 axis, momentum;
    UnitAxis(&axis, w, speed);
    // Taken before w is overwritten. With no torque the momentum is fixed in the world, so in body
    // axes it turns backwards by the body's own turn; dividing that by the inertia gives the new
    // angular velocity.
    Momentum(&momentum, &body->inertia, w);
    br_matrix34 turn, rotation;
    RotationAboutPoint(&turn, TurnUnits(theta), &axis, &body->centre_of_mass);
    // Multiplied in front, so the turn acts in the body's own frame, where the axis and the centre
    // of mass are given.
    BrMatrix34Pre(BodyActorMatrix(body), &turn);
    BrMatrix34Rotate(&rotation, TurnUnits(theta), &axis);
    CarryBackAndDivide(w, &momentum, &rotation, &body->inertia);
}

void RotateBodyByTime(tCollision_object* body, br_scalar time) {
    br_vector3* w = &body->angular_velocity;
    // Recorded before any early return: TurnActorAboutCentre turns by this value and
    // RestoreTreeAngularVelocity puts it back.
    body->step_angular_velocity = *w;
    br_scalar turn = BrVector3Length(w) * time;
    br_scalar x = turn * turn;
    // Compares the squared angle, so turns below about 0.0003 radians leave the placement and
    // velocity as they are and skip the network rounding as well.
    if (x < 1e-7f) {
        return;
    }
    if (x > 0.008f) {
        // Keeps a substep below about 0.18 radians until the cap. A turn of 0.4 gives x = 0.16, a
        // root of about 2.24 and so 3 substeps; the cap of 400 is reached at about 71 radians.
        int n = (int)std::sqrt(x * 31.249998f) + 1;
        if (n > 400) {
            n = 400;
        }
        br_scalar h = time / (br_scalar)n;
        for (int i = 0; i < n; i++) {
            br_vector3 momentum, axis, middle;
            Momentum(&momentum, &body->inertia, w);
            br_scalar speed = BrVector3Length(w);
            if (!(speed > 0.0f)) {
                break;
            }
            UnitAxis(&axis, w, speed);
            br_matrix34 half;
            // Midpoint step: half a turn about the current axis gives the velocity halfway
            // through, and the whole turn is then made about that middle axis. This follows an
            // axis that wanders when the inertias differ.
            BrMatrix34Rotate(&half, (br_angle)(TurnUnits(speed * h) / 2), &axis);
            CarryBackAndDivide(&middle, &momentum, &half, &body->inertia);
            br_scalar middle_speed = BrVector3Length(&middle);
            if (!(middle_speed > 0.0f)) {
                break;
            }
            UnitAxis(&axis, &middle, middle_speed);
            br_angle angle = TurnUnits(middle_speed * h);
            br_matrix34 step, rotation;
            RotationAboutPoint(&step, angle, &axis, &body->centre_of_mass);
            BrMatrix34Pre(BodyActorMatrix(body), &step);
            BrMatrix34Rotate(&rotation, angle, &axis);
            // Uses the momentum from the start of the substep and the same whole-unit angle as the
            // placement, so the velocity and the matrix stay in step. A rotation keeps the
            // momentum's length.
            CarryBackAndDivide(w, &momentum, &rotation, &body->inertia);
        }
    } else {
        RotateBodyOnce(body, time);
    }
    if (gNet_mode != 0) {
        RoundOrientationForNetwork(body);
    }
}

void RestoreTreePlacement(tCollision_object* body) {
    // State 1 takes the saved matrix as it is; any other state rebuilds the trial placement from
    // the committed one, with its axes made orthonormal again.
    if (body->rest_state == 1) {
        *BodyActorMatrix(body) = body->saved_matrix;
    } else {
        BrMatrix34LPNormalise(BodyActorMatrix(body), &body->matrix);
    }
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        RestoreTreePlacement(child);
    }
}

void RestoreListPlacements(tCollision_object* list) {
    for (tCollision_object* body = list; body != nullptr; body = body->next) {
        RestoreTreePlacement(body);
    }
}

void TurnActorAboutCentre(tCollision_object* body, br_scalar time) {
    if (body->at_rest) {
        return;
    }
    // Reads the velocity recorded at the start of the step and changes no velocity, so the same
    // call with the time negated turns the body back.
    const br_vector3* w = &body->step_angular_velocity;
    br_scalar speed = BrVector3Length(w);
    br_scalar angle = speed * time;
    if (std::fabs(angle) < 0.0001f) {
        return;
    }
    br_vector3 axis;
    UnitAxis(&axis, w, speed);
    br_matrix34* trial = BodyActorMatrix(body);
    br_vector3 centre;
    // Applied as a vector, this is the centre's offset from the origin in world axes. Adding it
    // before the turn and taking off the turned offset afterwards leaves the centre of mass where
    // it was.
    BrMatrix34ApplyV(&centre, &body->centre_of_mass, trial);
    for (int a = 0; a < 3; a++) {
        trial->m[3][a] += centre.v[a];
    }
    BrMatrix34PreRotate(trial, TurnUnits(angle), &axis);
    BrMatrix34ApplyV(&centre, &body->centre_of_mass, trial);
    for (int a = 0; a < 3; a++) {
        trial->m[3][a] -= centre.v[a];
    }
}

void MoveBodyByTime(tCollision_object* body, br_scalar time) {
    br_matrix34* trial = BodyActorMatrix(body);
    for (int a = 0; a < 3; a++) {
        // Runs for bodies at rest too; only the turn is skipped for them. Each child moves by its
        // own velocity, and joints are not enforced here, which is the work of MoveTreeActors.
        trial->m[3][a] += body->velocity.v[a] * time;
    }
    TurnActorAboutCentre(body, time);
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        MoveBodyByTime(child, time);
    }
}

void SetTreeVelocityStep(tCollision_object* body, const br_vector3* increment) {
    body->gravity_step = *increment;
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        SetTreeVelocityStep(child, increment);
    }
}

void AddTreeVelocityStep(tCollision_object* body) {
    // The increment is stored on resting bodies as well but added only to moving ones. A resting
    // parent does not stop the walk to its children.
    if (!body->at_rest) {
        BrVector3Accumulate(&body->velocity, &body->gravity_step);
    }
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        AddTreeVelocityStep(child);
    }
}

void PRAXIntegrateVelocities(tCollision_object* list) {
    for (tCollision_object* body = list; body != nullptr; body = body->next) {
        AddTreeVelocityStep(body);
    }
}

void SetTreeMotionState(tCollision_object* body, int state) {
    body->rest_state = state;
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        SetTreeMotionState(child, state);
    }
}

// The body may itself be rigidly attached, so its root is looked up first; its rigid children need
// that root's matrix.
void PRAXUpdateObjectTree(tCollision_object* body) { FollowJoints(body, RigidRoot(body), CommittedPlacement); }

void MoveTreeActors(tCollision_object* body) { FollowJoints(body, RigidRoot(body), BodyActorMatrix); }

void PRAXApplyAngularImpulse(tCollision_object* body, const br_vector3* torque) {
    br_vector3 loss;
    for (int a = 0; a < 3; a++) {
        // Each axis of the inertia must be non-zero. The loss only brakes: a spin of 1 with a loss
        // of 21 ends at 0 and not at -20.
        loss.v[a] = torque->v[a] * 0.021003991f / body->inertia.v[a];
    }
    ReduceTowardsZero(&body->angular_velocity, &loss);
}

void PRAXApplyAngularImpulseInverse(tCollision_object* body, const br_vector3* torque) {
    for (int a = 0; a < 3; a++) {
        // Added without a limit, so unlike the braking form it can start a spin from zero or
        // reverse one.
        body->angular_velocity.v[a] += torque->v[a] * 0.021003991f / body->inertia.v[a];
    }
}

void RestoreTreeAngularVelocity(tCollision_object* list) {
    for (tCollision_object* body = list; body != nullptr; body = body->next) {
        body->angular_velocity = body->step_angular_velocity;
        // The children are passed as a list of their own, so one function covers siblings and
        // descendants; a null first child ends the recursion.
        RestoreTreeAngularVelocity(body->first_child);
    }
}

void InvertMatrix3(br_matrix34* out, const br_matrix34* in) {
    const br_scalar(*m)[3] = in->m;
    br_scalar c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    br_scalar c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    br_scalar c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    // Expansion along the first row. For rows (2, 0, 1), (1, 3, 0), (0, 1, 4) the cofactors are
    // 12, -4 and 1, so det is 24 + 0 + 1 = 25. It must not be zero, as every entry is divided by
    // it.
    br_scalar det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    // The whole result is built here before out is written, so out and in may be the same matrix.
    // Row 3 of out is left alone.
    br_scalar r[3][3] = {
        {c00, m[0][2] * m[2][1] - m[0][1] * m[2][2], m[0][1] * m[1][2] - m[0][2] * m[1][1]},
        {c01, m[0][0] * m[2][2] - m[0][2] * m[2][0], m[0][2] * m[1][0] - m[0][0] * m[1][2]},
        {c02, m[0][1] * m[2][0] - m[0][0] * m[2][1], m[0][0] * m[1][1] - m[0][1] * m[1][0]},
    };
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            out->m[i][j] = r[i][j] / det;
        }
    }
}
