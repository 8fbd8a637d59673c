// Small helpers the collision pass files share.
#ifndef PHYSICS_PASS_INTERNAL_H
#define PHYSICS_PASS_INTERNAL_H

#include "physics/collision_internal.h"
#include "physics/prax.h"

namespace collision {

// The velocity of a point (from the centre of mass) of a body, in its axes.
inline br_vector3 PointVelocity(const tCollision_object* body, const br_vector3& point) {
    return Add(body->body_velocity, Cross(body->angular_velocity, point));
}

// A row's body B as the solver sees it: a breakable link's body counts as immovable.
inline tCollision_object* RowBodyB(const tContact* row) {
    return row->kind == kContact_breakable ? nullptr : row->body_b;
}

// A point carried from one placement's frame into another's.
inline br_vector3 CarryPoint(const br_vector3& p, const br_matrix34& from, const br_matrix34& to) {
    br_matrix34 inverse;
    BrMatrix34LPInverse(&inverse, &to);
    return PointFromFrame(PointFromFrame(p, from), inverse);
}

inline void GrowBox(br_bounds3* box, br_scalar amount) {
    for (int axis = 0; axis < 3; axis++) {
        box->min.v[axis] -= amount;
        box->max.v[axis] += amount;
    }
}

inline void JoinBox(br_bounds3* box, const br_bounds3& other) {
    for (int axis = 0; axis < 3; axis++) {
        if (other.min.v[axis] < box->min.v[axis]) {
            box->min.v[axis] = other.min.v[axis];
        }
        if (other.max.v[axis] > box->max.v[axis]) {
            box->max.v[axis] = other.max.v[axis];
        }
    }
}

}  // namespace collision

#endif
