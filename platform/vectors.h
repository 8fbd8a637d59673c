// Small vector and plane helpers, and the 16-bit packing of floats, vectors
// and transform matrices used by network messages and replay records.
#ifndef PLATFORM_VECTORS_H
#define PLATFORM_VECTORS_H

#include <cmath>
#include <cstdint>

#include "kit/maths.h"

// A plane is stored as (normal x, y, z, distance): p lies on it when
// p . normal = distance.

// A transform packed into 18 bytes: rotation rows 0 and 1 (x, y, z each),
// then the translation. The packer hands back a separate shift flag (1 when
// 1000 was taken off the translation) that the caller's record carries.
struct tPacked_matrix {
    uint16_t rotation[6];
    uint16_t translation[3];
};
static_assert(sizeof(tPacked_matrix) == 18, "packed matrix layout");

// out = the point in the matrix's own frame (inverse of an orthonormal transform).
void PointToMatrixFrame(br_vector3* out, const br_vector3* point, const br_matrix34* matrix);
br_scalar SignedPlaneDistance(const br_vector3* point, const br_vector3* normal, br_scalar distance);
br_scalar DistanceToPlane(const br_vector3* point, const br_vector4* plane);
int PointInFrontOfPlane(const br_vector3* point, const br_vector3* normal, br_scalar distance);
void MakePlane(br_vector4* plane, const br_vector3* normal, const br_vector3* point);
void NegatePlane(br_vector4* out, const br_vector4* plane);
void SetPlane(br_vector4* plane, br_scalar a, br_scalar b, br_scalar c, br_scalar d);
void CopyBounds(br_bounds3* dst, const br_bounds3* src);
int IsVectorNonZero(const br_vector3* v);
// v -= d; each component that changed sign, reached 0 or was 0 becomes 0.
void ReduceTowardsZero(br_vector3* v, const br_vector3* d);
// out = a x b; when a and b are nearly parallel (or one is zero) a vector
// perpendicular to a instead. out may alias a or b.
void CrossOrPerpendicular(br_vector3* out, const br_vector3* a, const br_vector3* b);

uint16_t PackFloatInRange(br_scalar value, br_scalar min, br_scalar max);
br_scalar UnpackFloatInRange(uint16_t packed, br_scalar min, br_scalar max);
void PackVectorInRange(uint16_t out[3], const br_vector3* v, br_scalar min, br_scalar max);
void UnpackVectorInRange(br_vector3* out, const uint16_t packed[3], br_scalar min, br_scalar max);
void PackMatrix(tPacked_matrix* out, int* flag, const br_matrix34* matrix);
void UnpackMatrix(br_matrix34* matrix, const tPacked_matrix* packed, int flag);

// Vector arithmetic by value, for the geometry code of several modules.
namespace vector_ops {

inline br_vector3 V3(br_scalar x, br_scalar y, br_scalar z) { return br_vector3{{x, y, z}}; }
inline br_vector3 Add(const br_vector3& a, const br_vector3& b) {
    return V3(a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2]);
}
inline br_vector3 Sub(const br_vector3& a, const br_vector3& b) {
    return V3(a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2]);
}
inline br_vector3 Scale(const br_vector3& a, br_scalar s) { return V3(a.v[0] * s, a.v[1] * s, a.v[2] * s); }
inline br_scalar Dot(const br_vector3& a, const br_vector3& b) {
    return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2];
}
inline br_vector3 Cross(const br_vector3& a, const br_vector3& b) {
    return V3(a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2], a.v[0] * b.v[1] - a.v[1] * b.v[0]);
}
inline br_scalar LengthSquared(const br_vector3& a) { return Dot(a, a); }
inline br_scalar Length(const br_vector3& a) { return std::sqrt(Dot(a, a)); }
// a + s b
inline br_vector3 AddScaled(const br_vector3& a, const br_vector3& b, br_scalar s) {
    return V3(a.v[0] + b.v[0] * s, a.v[1] + b.v[1] * s, a.v[2] + b.v[2] * s);
}
inline br_vector3 Neg(const br_vector3& a) { return V3(-a.v[0], -a.v[1], -a.v[2]); }
// The unit vector along a, or (1, 0, 0) when a is not longer than 2^-22.
inline br_vector3 UnitOr(const br_vector3& a) {
    const br_scalar tiny_length = 2.3841858e-7f;
    br_scalar length = std::sqrt(LengthSquared(a));
    if (!(length > tiny_length)) {
        return V3(1.0f, 0.0f, 0.0f);
    }
    br_scalar inverse = 1.0f / length;
    return Scale(a, inverse);
}
// (1 - t) a + t b
inline br_vector3 Blend(const br_vector3& a, const br_vector3& b, br_scalar t) {
    br_scalar u = 1.0f - t;
    return V3(a.v[0] * u + b.v[0] * t, a.v[1] * u + b.v[1] * t, a.v[2] * u + b.v[2] * t);
}

// Points and vectors between a matrix's frame and the frame it is placed
// in: "from" applies the matrix, "to" its rigid inverse.
inline br_vector3 PointFromFrame(const br_vector3& p, const br_matrix34& m) {
    br_vector3 out;
    BrMatrix34ApplyP(&out, &p, &m);
    return out;
}
inline br_vector3 PointToFrame(const br_vector3& p, const br_matrix34& m) {
    br_vector3 d = Sub(p, V3(m.m[3][0], m.m[3][1], m.m[3][2]));
    br_vector3 out;
    BrMatrix34TApplyV(&out, &d, &m);
    return out;
}
inline br_vector3 VectorFromFrame(const br_vector3& v, const br_matrix34& m) {
    br_vector3 out;
    BrMatrix34ApplyV(&out, &v, &m);
    return out;
}
inline br_vector3 VectorToFrame(const br_vector3& v, const br_matrix34& m) {
    br_vector3 out;
    BrMatrix34TApplyV(&out, &v, &m);
    return out;
}
inline br_vector3 Row(const br_matrix34& m, int row) { return V3(m.m[row][0], m.m[row][1], m.m[row][2]); }
// a times the rigid inverse of b.
inline br_matrix34 MulRigidInverse(const br_matrix34& a, const br_matrix34& b) {
    br_matrix34 inverse, out;
    BrMatrix34LPInverse(&inverse, &b);
    BrMatrix34Mul(&out, &a, &inverse);
    return out;
}

}  // namespace vector_ops

#endif
