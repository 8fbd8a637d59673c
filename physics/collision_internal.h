// What the collision geometry files share: the sorted contact slices and
// the inside test of a face.
#ifndef PHYSICS_COLLISION_INTERNAL_H
#define PHYSICS_COLLISION_INTERNAL_H

#include "kit/maths.h"
#include "physics/prax.h"
#include "platform/vectors.h"

namespace collision {

using namespace vector_ops;

// Makes room in a sorted slice of at most four contacts for one of the
// sort value (a new place takes 2.0 first, the last drops out when full):
// the place to fill, or null when the value sorts behind all four.
tContact* TakeSortedPlace(tContact* slice, int* n, br_scalar sort_value);

// The inside test of a point on a face's plane: the two ratios of the point
// along the triangle's sides, worked on the two axes away from the normal's
// largest. bound limits the ratios' magnitudes, low each ratio, high their sum.
bool PointInFace(const br_vector3& normal, const br_vector3 corners[3], const br_vector3& point, br_scalar bound,
                 br_scalar low, br_scalar high);

}  // namespace collision

#endif
