// The kit's maths types: scalars, vectors, matrices, angles, Euler angles,
// quaternions and bounds. Matrices are rows applied to row vectors; a 3x4
// matrix's last row is the translation.
#ifndef KIT_MATHS_H
#define KIT_MATHS_H

#include <cstdint>

#include "kit/kit_types.h"

typedef float br_scalar;
typedef uint16_t br_angle;   // 65536 per turn
typedef uint32_t br_colour;  // 0x00RRGGBB

struct br_vector2 {
    br_scalar v[2];
};
struct br_vector3 {
    br_scalar v[3];
};
struct br_vector4 {
    br_scalar v[4];
};
struct br_matrix23 {
    br_scalar m[3][2];
};
struct br_matrix34 {
    br_scalar m[4][3];
};
struct br_matrix4 {
    br_scalar m[4][4];
};
struct br_euler {
    br_angle a, b, c;
    uint8_t order;
};
struct br_quat {
    br_scalar x, y, z, w;
};
struct br_bounds3 {
    br_vector3 min, max;
};

// Euler orders: only static X, then Y, then Z is used.
enum { BR_EULER_XYZ_S = 0 };

#define BR_PI 3.14159265358979323846f
#define BR_ANGLE_DEG(d) ((br_angle)(int32_t)((d)*182.04444444f))
#define BR_ANGLE_RAD(r) ((br_angle)(int32_t)((r) * (32768.0f / BR_PI)))

#define BR_COLOUR_RGB(r, g, b) \
    ((br_colour)(((uint32_t)(uint8_t)(r) << 16) | ((uint32_t)(uint8_t)(g) << 8) | (uint32_t)(uint8_t)(b)))
#define BR_RED(c) ((uint8_t)((c) >> 16))
#define BR_GRN(c) ((uint8_t)((c) >> 8))
#define BR_BLU(c) ((uint8_t)(c))

// Angles
br_scalar BrAngleToRadian(br_angle a);
br_angle BrRadianToAngle(br_scalar r);
br_scalar BrAngleToDegree(br_angle a);
br_angle BrDegreeToAngle(br_scalar d);
br_scalar BrAngleSin(br_angle a);
br_scalar BrAngleCos(br_angle a);

// Vectors (results may alias inputs)
void BrVector2Set(br_vector2* v, br_scalar x, br_scalar y);
void BrVector2Copy(br_vector2* out, const br_vector2* a);
void BrVector2Add(br_vector2* out, const br_vector2* a, const br_vector2* b);
void BrVector2Sub(br_vector2* out, const br_vector2* a, const br_vector2* b);
void BrVector2Scale(br_vector2* out, const br_vector2* a, br_scalar s);
br_scalar BrVector2Dot(const br_vector2* a, const br_vector2* b);
br_scalar BrVector2Length(const br_vector2* a);

void BrVector3Set(br_vector3* v, br_scalar x, br_scalar y, br_scalar z);
void BrVector3Copy(br_vector3* out, const br_vector3* a);
void BrVector3SetZero(br_vector3* v);
void BrVector3Negate(br_vector3* out, const br_vector3* a);
void BrVector3Add(br_vector3* out, const br_vector3* a, const br_vector3* b);
void BrVector3Sub(br_vector3* out, const br_vector3* a, const br_vector3* b);
void BrVector3Accumulate(br_vector3* acc, const br_vector3* a);
void BrVector3Scale(br_vector3* out, const br_vector3* a, br_scalar s);
void BrVector3InvScale(br_vector3* out, const br_vector3* a, br_scalar s);
void BrVector3Mul(br_vector3* out, const br_vector3* a, const br_vector3* b);
br_scalar BrVector3Dot(const br_vector3* a, const br_vector3* b);
void BrVector3Cross(br_vector3* out, const br_vector3* a, const br_vector3* b);
br_scalar BrVector3Length(const br_vector3* a);
br_scalar BrVector3LengthSquared(const br_vector3* a);
// Unit vector; a vector too short to normalise gives (1, 0, 0).
void BrVector3Normalise(br_vector3* out, const br_vector3* a);
void BrVector3Lerp(br_vector3* out, const br_vector3* a, const br_vector3* b, br_scalar t);

void BrVector4Set(br_vector4* v, br_scalar x, br_scalar y, br_scalar z, br_scalar w);
br_scalar BrVector4Dot(const br_vector4* a, const br_vector4* b);

// 3x4 matrices. Mul(A, B, C) sets A = B x C (the results may alias).
// Pre ops: M = op x M (op applied first); Post ops: M = M x op.
void BrMatrix34Identity(br_matrix34* m);
void BrMatrix34Copy(br_matrix34* out, const br_matrix34* a);
void BrMatrix34Mul(br_matrix34* out, const br_matrix34* a, const br_matrix34* b);
void BrMatrix34Pre(br_matrix34* m, const br_matrix34* a);
void BrMatrix34Post(br_matrix34* m, const br_matrix34* a);
br_boolean BrMatrix34IsIdentity(const br_matrix34* m);

void BrMatrix34RotateX(br_matrix34* m, br_angle a);
void BrMatrix34RotateY(br_matrix34* m, br_angle a);
void BrMatrix34RotateZ(br_matrix34* m, br_angle a);
void BrMatrix34Rotate(br_matrix34* m, br_angle a, const br_vector3* axis);  // about a unit axis
// The same rotations from the angle's cosine and sine, for callers with
// trigonometry of their own.
void BrMatrix34RotateXCosSin(br_matrix34* m, br_scalar c, br_scalar s);
void BrMatrix34RotateYCosSin(br_matrix34* m, br_scalar c, br_scalar s);
void BrMatrix34RotateZCosSin(br_matrix34* m, br_scalar c, br_scalar s);
void BrMatrix34RotateCosSin(br_matrix34* m, br_scalar c, br_scalar s, const br_vector3* axis);
void BrMatrix34Translate(br_matrix34* m, br_scalar x, br_scalar y, br_scalar z);
void BrMatrix34Scale(br_matrix34* m, br_scalar x, br_scalar y, br_scalar z);
void BrMatrix34ShearX(br_matrix34* m, br_scalar sy, br_scalar sz);  // x adds to y and z
void BrMatrix34ShearY(br_matrix34* m, br_scalar sx, br_scalar sz);
void BrMatrix34ShearZ(br_matrix34* m, br_scalar sx, br_scalar sy);

void BrMatrix34PreRotateX(br_matrix34* m, br_angle a);
void BrMatrix34PreRotateY(br_matrix34* m, br_angle a);
void BrMatrix34PreRotateZ(br_matrix34* m, br_angle a);
void BrMatrix34PreRotate(br_matrix34* m, br_angle a, const br_vector3* axis);
void BrMatrix34PreTranslate(br_matrix34* m, br_scalar x, br_scalar y, br_scalar z);
void BrMatrix34PreScale(br_matrix34* m, br_scalar x, br_scalar y, br_scalar z);
void BrMatrix34PreShearX(br_matrix34* m, br_scalar sy, br_scalar sz);
void BrMatrix34PreShearY(br_matrix34* m, br_scalar sx, br_scalar sz);
void BrMatrix34PreShearZ(br_matrix34* m, br_scalar sx, br_scalar sy);
void BrMatrix34PostRotateX(br_matrix34* m, br_angle a);
void BrMatrix34PostRotateY(br_matrix34* m, br_angle a);
void BrMatrix34PostRotateZ(br_matrix34* m, br_angle a);
void BrMatrix34PostRotate(br_matrix34* m, br_angle a, const br_vector3* axis);
void BrMatrix34PostTranslate(br_matrix34* m, br_scalar x, br_scalar y, br_scalar z);
void BrMatrix34PostScale(br_matrix34* m, br_scalar x, br_scalar y, br_scalar z);
void BrMatrix34PostShearX(br_matrix34* m, br_scalar sy, br_scalar sz);
void BrMatrix34PostShearY(br_matrix34* m, br_scalar sx, br_scalar sz);
void BrMatrix34PostShearZ(br_matrix34* m, br_scalar sx, br_scalar sy);

// General inverse; returns the determinant of the rotation part, 0 (out
// untouched) when the matrix cannot be inverted.
br_scalar BrMatrix34Inverse(br_matrix34* out, const br_matrix34* a);
// Inverse of a rotation + translation matrix (transposed rotation).
void BrMatrix34LPInverse(br_matrix34* out, const br_matrix34* a);
// Re-orthonormalises the rotation rows (z kept, then y, x rebuilt).
void BrMatrix34LPNormalise(br_matrix34* out, const br_matrix34* a);
// Rotation whose z axis points away from look (the view looks along -z), y as near up as it can.
void BrMatrix34LookUp(br_matrix34* m, const br_vector3* look, const br_vector3* up, const br_vector3* t);

void BrMatrix34ApplyP(br_vector3* out, const br_vector3* p, const br_matrix34* m);   // point: p x R + T
void BrMatrix34ApplyV(br_vector3* out, const br_vector3* v, const br_matrix34* m);   // vector: v x R
void BrMatrix34TApplyV(br_vector3* out, const br_vector3* v, const br_matrix34* m);  // v x transpose(R)
void BrMatrix34Apply(br_vector3* out, const br_vector4* p, const br_matrix34* m);    // (x, y, z, w)

// Euler (static XYZ: rotate about x, then y, then z) and quaternions.
void BrEulerToMatrix34(br_matrix34* m, const br_euler* e);
void BrMatrix34ToEuler(br_euler* e, const br_matrix34* m);
void BrQuatToMatrix34(br_matrix34* m, const br_quat* q);
void BrMatrix34ToQuat(br_quat* q, const br_matrix34* m);
void BrEulerToQuat(br_quat* q, const br_euler* e);
void BrQuatToEuler(br_euler* e, const br_quat* q);
void BrQuatMul(br_quat* out, const br_quat* a, const br_quat* b);  // a then b
void BrQuatNormalise(br_quat* out, const br_quat* a);
void BrQuatInvert(br_quat* out, const br_quat* a);
void BrQuatSlerp(br_quat* out, const br_quat* a, const br_quat* b, br_scalar t);

// 2x3 map transforms (two rows, then the translation row)
void BrMatrix23Identity(br_matrix23* m);
void BrMatrix23Copy(br_matrix23* out, const br_matrix23* a);
void BrMatrix23Mul(br_matrix23* out, const br_matrix23* a, const br_matrix23* b);
void BrMatrix23Rotate(br_matrix23* m, br_angle a);
void BrMatrix23RotateCosSin(br_matrix23* m, br_scalar c, br_scalar s);  // from the cosine and sine
void BrMatrix23Translate(br_matrix23* m, br_scalar x, br_scalar y);
void BrMatrix23Scale(br_matrix23* m, br_scalar x, br_scalar y);
void BrMatrix23PreRotate(br_matrix23* m, br_angle a);
void BrMatrix23PreTranslate(br_matrix23* m, br_scalar x, br_scalar y);
void BrMatrix23PreScale(br_matrix23* m, br_scalar x, br_scalar y);
void BrMatrix23PostRotate(br_matrix23* m, br_angle a);
void BrMatrix23PostTranslate(br_matrix23* m, br_scalar x, br_scalar y);
void BrMatrix23PostScale(br_matrix23* m, br_scalar x, br_scalar y);
br_scalar BrMatrix23Inverse(br_matrix23* out, const br_matrix23* a);
void BrMatrix23ApplyP(br_vector2* out, const br_vector2* p, const br_matrix23* m);
void BrMatrix23ApplyV(br_vector2* out, const br_vector2* v, const br_matrix23* m);

// 4x4 matrices (for projection)
void BrMatrix4Identity(br_matrix4* m);
void BrMatrix4Mul(br_matrix4* out, const br_matrix4* a, const br_matrix4* b);
void BrMatrix4Copy34(br_matrix4* out, const br_matrix34* a);
void BrMatrix4Mul34(br_matrix4* out, const br_matrix34* a, const br_matrix4* b);
void BrMatrix4ApplyP(br_vector4* out, const br_vector3* p, const br_matrix4* m);
void BrMatrix4Apply(br_vector4* out, const br_vector4* p, const br_matrix4* m);
br_scalar BrMatrix4Inverse(br_matrix4* out, const br_matrix4* a);

// Bounds
void BrBoundsEmpty(br_bounds3* b);
void BrBoundsAddPoint(br_bounds3* b, const br_vector3* p);
br_boolean BrBoundsIsEmpty(const br_bounds3* b);
// Axis-aligned box holding the box carried through m.
void BrBoundsTransform(br_bounds3* out, const br_bounds3* b, const br_matrix34* m);

// Transforms: a typed placement of an actor.
enum {
    BR_TRANSFORM_MATRIX34 = 0,
    BR_TRANSFORM_MATRIX34_LP = 1,  // rotation + translation only
    BR_TRANSFORM_QUAT = 2,
    BR_TRANSFORM_EULER = 3,
    BR_TRANSFORM_LOOK_UP = 4,
    BR_TRANSFORM_TRANSLATION = 5,
    BR_TRANSFORM_IDENTITY = 6,
    BR_TRANSFORM_MAX = 6,
};
struct br_transform {
    br_uint16 type;
    union {
        br_matrix34 mat;
        struct {
            br_euler e;
            br_scalar _pad[7];
            br_vector3 t;
        } euler;
        struct {
            br_quat q;
            br_scalar _pad[5];
            br_vector3 t;
        } quat;
        struct {
            br_vector3 look;
            br_vector3 up;
            br_scalar _pad[3];
            br_vector3 t;
        } look_up;
        struct {
            br_scalar _pad[9];
            br_vector3 t;
        } translate;
    } t;
};
// In every form the translation lies where the matrix's translation row does.

void BrTransformToMatrix34(br_matrix34* m, const br_transform* t);
void BrMatrix34ToTransform(br_transform* t, const br_matrix34* m);       // keeps t's type
void BrTransformToTransform(br_transform* out, const br_transform* in);  // into out's type
void BrMatrix34PreTransform(br_matrix34* m, const br_transform* t);
void BrMatrix34PostTransform(br_matrix34* m, const br_transform* t);

#endif
