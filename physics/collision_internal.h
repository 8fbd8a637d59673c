// Small vector helpers the collision geometry files share.
#ifndef PHYSICS_COLLISION_INTERNAL_H
#define PHYSICS_COLLISION_INTERNAL_H

#include <cmath>

#include "kit/maths.h"
#include "physics/prax.h"
#include "platform/vectors.h"

namespace collision {

// Shorter than this counts as no direction.
constexpr br_scalar kTiny_length = 2.3841858e-7f;

using namespace vector_ops;
inline br_vector3 V(br_scalar x, br_scalar y, br_scalar z) { return V3(x, y, z); }
// a + s b
inline br_vector3 AddScaled(const br_vector3& a, const br_vector3& b, br_scalar s) {
    return V(a.v[0] + b.v[0] * s, a.v[1] + b.v[1] * s, a.v[2] + b.v[2] * s);
}
inline br_vector3 Neg(const br_vector3& a) { return V(-a.v[0], -a.v[1], -a.v[2]); }
// The unit vector along a, or (1, 0, 0) when a is not longer than kTiny_length.
inline br_vector3 UnitOr(const br_vector3& a) {
    br_scalar length = std::sqrt(LengthSquared(a));
    if (!(length > kTiny_length)) {
        return V(1.0f, 0.0f, 0.0f);
    }
    br_scalar inverse = 1.0f / length;
    return Scale(a, inverse);
}
// (1 - t) a + t b
inline br_vector3 Blend(const br_vector3& a, const br_vector3& b, br_scalar t) {
    br_scalar u = 1.0f - t;
    return V(a.v[0] * u + b.v[0] * t, a.v[1] * u + b.v[1] * t, a.v[2] * u + b.v[2] * t);
}
inline br_vector3 ApplyP(const br_vector3& p, const br_matrix34& m) {
    br_vector3 out;
    BrMatrix34ApplyP(&out, &p, &m);
    return out;
}
inline br_vector3 ApplyV(const br_vector3& v, const br_matrix34& m) {
    br_vector3 out;
    BrMatrix34ApplyV(&out, &v, &m);
    return out;
}
inline br_vector3 TApplyV(const br_vector3& v, const br_matrix34& m) {
    br_vector3 out;
    BrMatrix34TApplyV(&out, &v, &m);
    return out;
}
inline br_vector3 Row(const br_matrix34& m, int row) { return V(m.m[row][0], m.m[row][1], m.m[row][2]); }
// a times the rigid inverse of b.
inline br_matrix34 MulRigidInverse(const br_matrix34& a, const br_matrix34& b) {
    br_matrix34 inverse, out;
    BrMatrix34LPInverse(&inverse, &b);
    BrMatrix34Mul(&out, &a, &inverse);
    return out;
}

// The inside test of a point on a face's plane: the two ratios of the point
// along the triangle's sides, worked on the two axes away from the normal's
// largest. bound limits the ratios' magnitudes, low each ratio, high their sum.
// Makes room in a sorted slice of at most four contacts for one of the
// sort value (a new place takes 2.0 first, the last drops out when full):
// the place to fill, or null when the value sorts behind all four.
tContact* TakeSortedPlace(tContact* slice, int* n, br_scalar sort_value);

bool PointInFace(const br_vector3& normal, const br_vector3 corners[3], const br_vector3& point, br_scalar bound,
                 br_scalar low, br_scalar high);

}  // namespace collision

#endif
