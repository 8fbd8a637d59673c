// The kit's maths: row-vector matrices (p' = p x M), angles of 65536 per turn.
#include "kit/maths.h"

#include <cmath>
#include <cstddef>

// Supplies the vector, matrix, quaternion, bounds and transform arithmetic of the kit. Points are
// rows multiplied from the left, so in a product a x b the effect of a comes first, and the last
// row of a 3x4 or 2x3 matrix is its translation. Angles are turned into sines and cosines by two
// local helpers, and rounded back into one turn by a third. The 3x4 matrix is the common form:
// Euler angles, quaternions and the transform variants are converted to and from it. Products are
// built in a local before being stored, which lets the Pre and Post functions update a matrix in
// place.
static_assert(offsetof(br_transform, t.euler.t) == offsetof(br_transform, t.mat.m[3]), "euler translation");
// With the offsets equal, the translation of each of these variants lies exactly where the fourth
// row of the matrix variant does, whatever the type.
static_assert(offsetof(br_transform, t.quat.t) == offsetof(br_transform, t.mat.m[3]), "quat translation");
static_assert(offsetof(br_transform, t.look_up.t) == offsetof(br_transform, t.mat.m[3]), "look-up translation");
static_assert(offsetof(br_transform, t.translate.t) == offsetof(br_transform, t.mat.m[3]), "translation");

namespace {

const float kTwoPi = 6.28318530717958647692f;
// Compared with plain lengths in the normalise functions, but with squared lengths in the cross
// product tests and BrQuatInvert, where it stands for a length of about 1e-6.
const float kTiny = 1e-12f;

// The conversion to radians is done in double and narrowed only at the end. 16384 units are a
// quarter turn and give 1 here, though Cos of the same angle may be a tiny non-zero number.
float Sin(br_angle a) { return (float)std::sin((double)a * (6.283185307179586 / 65536.0)); }
float Cos(br_angle a) { return (float)std::cos((double)a * (6.283185307179586 / 65536.0)); }

// Rounds to the nearest unit and wraps into 0..65535. For example -16384 becomes 49152, and
// 65535.7 rounds to 65536 and wraps to 0.
br_angle WrapAngle(double units) {
    double r = std::floor(units + 0.5);
    r = std::fmod(r, 65536.0);
    // fmod keeps the sign of its first argument, so negative angles need one turn added before the
    // unsigned cast.
    if (r < 0) r += 65536.0;
    return (br_angle)(uint32_t)r;
}

// Full 3x4 product, translation included, as if both matrices had a fourth column of 0, 0, 0, 1.
// The local result allows out to be a or b, which the Pre and Post functions depend on.
void Mul33(br_matrix34& out, const br_matrix34& a, const br_matrix34& b) {
    br_matrix34 r;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    // The translation of a is carried through b before b's own is added: moving by (1, 0, 0) and
    // then scaling by 2 leaves a translation of (2, 0, 0).
    for (int j = 0; j < 3; j++)
        r.m[3][j] = a.m[3][0] * b.m[0][j] + a.m[3][1] * b.m[1][j] + a.m[3][2] * b.m[2][j] + b.m[3][j];
    out = r;
}

}  // namespace

// ---------------------------------------------------------------- angles

br_scalar BrAngleToRadian(br_angle a) { return (br_scalar)((double)a * (6.283185307179586 / 65536.0)); }
br_angle BrRadianToAngle(br_scalar r) { return WrapAngle((double)r * (65536.0 / 6.283185307179586)); }
br_scalar BrAngleToDegree(br_angle a) { return (br_scalar)((double)a * (360.0 / 65536.0)); }
// 90 degrees become 16384, -90 become 49152 and 360 become 0, so whole turns are lost.
br_angle BrDegreeToAngle(br_scalar d) { return WrapAngle((double)d * (65536.0 / 360.0)); }
br_scalar BrAngleSin(br_angle a) { return Sin(a); }
br_scalar BrAngleCos(br_angle a) { return Cos(a); }

// ---------------------------------------------------------------- vectors

void BrVector2Set(br_vector2* v, br_scalar x, br_scalar y) {
    v->v[0] = x;
    v->v[1] = y;
}
void BrVector2Copy(br_vector2* out, const br_vector2* a) { *out = *a; }
// Both sums are evaluated as arguments before BrVector2Set stores anything, so out may be a or b.
// The three-component functions built on BrVector3Set work the same way.
void BrVector2Add(br_vector2* out, const br_vector2* a, const br_vector2* b) {
    BrVector2Set(out, a->v[0] + b->v[0], a->v[1] + b->v[1]);
}
void BrVector2Sub(br_vector2* out, const br_vector2* a, const br_vector2* b) {
    BrVector2Set(out, a->v[0] - b->v[0], a->v[1] - b->v[1]);
}
void BrVector2Scale(br_vector2* out, const br_vector2* a, br_scalar s) { BrVector2Set(out, a->v[0] * s, a->v[1] * s); }
br_scalar BrVector2Dot(const br_vector2* a, const br_vector2* b) { return a->v[0] * b->v[0] + a->v[1] * b->v[1]; }
br_scalar BrVector2Length(const br_vector2* a) { return std::sqrt(BrVector2Dot(a, a)); }

void BrVector3Set(br_vector3* v, br_scalar x, br_scalar y, br_scalar z) {
    v->v[0] = x;
    v->v[1] = y;
    v->v[2] = z;
}
void BrVector3Copy(br_vector3* out, const br_vector3* a) { *out = *a; }
void BrVector3SetZero(br_vector3* v) { BrVector3Set(v, 0, 0, 0); }
void BrVector3Negate(br_vector3* out, const br_vector3* a) { BrVector3Set(out, -a->v[0], -a->v[1], -a->v[2]); }
void BrVector3Add(br_vector3* out, const br_vector3* a, const br_vector3* b) {
    BrVector3Set(out, a->v[0] + b->v[0], a->v[1] + b->v[1], a->v[2] + b->v[2]);
}
void BrVector3Sub(br_vector3* out, const br_vector3* a, const br_vector3* b) {
    BrVector3Set(out, a->v[0] - b->v[0], a->v[1] - b->v[1], a->v[2] - b->v[2]);
}
void BrVector3Accumulate(br_vector3* acc, const br_vector3* a) { BrVector3Add(acc, acc, a); }
void BrVector3Scale(br_vector3* out, const br_vector3* a, br_scalar s) {
    BrVector3Set(out, a->v[0] * s, a->v[1] * s, a->v[2] * s);
}
void BrVector3InvScale(br_vector3* out, const br_vector3* a, br_scalar s) {
    BrVector3Set(out, a->v[0] / s, a->v[1] / s, a->v[2] / s);
}
void BrVector3Mul(br_vector3* out, const br_vector3* a, const br_vector3* b) {
    BrVector3Set(out, a->v[0] * b->v[0], a->v[1] * b->v[1], a->v[2] * b->v[2]);
}
br_scalar BrVector3Dot(const br_vector3* a, const br_vector3* b) {
    return a->v[0] * b->v[0] + a->v[1] * b->v[1] + a->v[2] * b->v[2];
}
void BrVector3Cross(br_vector3* out, const br_vector3* a, const br_vector3* b) {
    // Each component needs two others of both inputs, so all three are computed before out is
    // written and out may be an input.
    br_scalar x = a->v[1] * b->v[2] - a->v[2] * b->v[1];
    br_scalar y = a->v[2] * b->v[0] - a->v[0] * b->v[2];
    br_scalar z = a->v[0] * b->v[1] - a->v[1] * b->v[0];
    BrVector3Set(out, x, y, z);
}
br_scalar BrVector3LengthSquared(const br_vector3* a) { return BrVector3Dot(a, a); }
br_scalar BrVector3Length(const br_vector3* a) { return std::sqrt(BrVector3Dot(a, a)); }
// Always yields a usable direction: a vector without a measurable length becomes (1, 0, 0), so
// callers that care must test the length themselves.
void BrVector3Normalise(br_vector3* out, const br_vector3* a) {
    br_scalar l = BrVector3Length(a);
    // Written as a negated comparison so that NaN also lands here. The finite test catches lengths
    // whose squares overflow, as with components near 1e20.
    if (!(l > kTiny) || !std::isfinite(l)) {
        BrVector3Set(out, 1, 0, 0);
        return;
    }
    BrVector3Scale(out, a, 1.0f / l);
}
// t is not clamped: 0 gives a, 1 gives b up to rounding, and values outside 0..1 extrapolate along
// the line.
void BrVector3Lerp(br_vector3* out, const br_vector3* a, const br_vector3* b, br_scalar t) {
    BrVector3Set(out, a->v[0] + (b->v[0] - a->v[0]) * t, a->v[1] + (b->v[1] - a->v[1]) * t,
                 a->v[2] + (b->v[2] - a->v[2]) * t);
}

void BrVector4Set(br_vector4* v, br_scalar x, br_scalar y, br_scalar z, br_scalar w) {
    v->v[0] = x;
    v->v[1] = y;
    v->v[2] = z;
    v->v[3] = w;
}
br_scalar BrVector4Dot(const br_vector4* a, const br_vector4* b) {
    return a->v[0] * b->v[0] + a->v[1] * b->v[1] + a->v[2] * b->v[2] + a->v[3] * b->v[3];
}

// ---------------------------------------------------------------- 3x4 matrices

void BrMatrix34Identity(br_matrix34* m) {
    // Rows 0 to 2 are the images of the x, y and z axes. Row 3 never meets i == j, so the
    // translation is zero.
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 3; j++) m->m[i][j] = (i == j) ? 1.0f : 0.0f;
}
void BrMatrix34Copy(br_matrix34* out, const br_matrix34* a) { *out = *a; }
void BrMatrix34Mul(br_matrix34* out, const br_matrix34* a, const br_matrix34* b) { Mul33(*out, *a, *b); }
void BrMatrix34Pre(br_matrix34* m, const br_matrix34* a) { Mul33(*m, *a, *m); }
void BrMatrix34Post(br_matrix34* m, const br_matrix34* a) { Mul33(*m, *m, *a); }

br_boolean BrMatrix34IsIdentity(const br_matrix34* m) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 3; j++)
            if (m->m[i][j] != ((i == j) ? 1.0f : 0.0f)) return 0;
    return 1;
}

void BrMatrix34RotateX(br_matrix34* m, br_angle a) { BrMatrix34RotateXCosSin(m, Cos(a), Sin(a)); }
void BrMatrix34RotateY(br_matrix34* m, br_angle a) { BrMatrix34RotateYCosSin(m, Cos(a), Sin(a)); }
void BrMatrix34RotateZ(br_matrix34* m, br_angle a) { BrMatrix34RotateZCosSin(m, Cos(a), Sin(a)); }
void BrMatrix34Rotate(br_matrix34* m, br_angle a, const br_vector3* axis) {
    BrMatrix34RotateCosSin(m, Cos(a), Sin(a), axis);
}
// Row 1 becomes (0, c, s), so a positive angle turns +y towards +z. c and s are used as given and
// must be the cosine and sine of one angle for a pure rotation.
void BrMatrix34RotateXCosSin(br_matrix34* m, br_scalar c, br_scalar s) {
    BrMatrix34Identity(m);
    m->m[1][1] = c;
    m->m[1][2] = s;
    m->m[2][1] = -s;
    m->m[2][2] = c;
}
// The signs are swapped relative to X and Z because a positive turn about y takes +z towards +x:
// row 2 becomes (s, 0, c).
void BrMatrix34RotateYCosSin(br_matrix34* m, br_scalar c, br_scalar s) {
    BrMatrix34Identity(m);
    m->m[0][0] = c;
    m->m[0][2] = -s;
    m->m[2][0] = s;
    m->m[2][2] = c;
}
// Row 0 becomes (c, s, 0), so a positive angle turns +x towards +y.
void BrMatrix34RotateZCosSin(br_matrix34* m, br_scalar c, br_scalar s) {
    BrMatrix34Identity(m);
    m->m[0][0] = c;
    m->m[0][1] = s;
    m->m[1][0] = -s;
    m->m[1][1] = c;
}
// Axis-angle rotation. The axis must have unit length, as it is not normalised here, and other
// lengths distort the result. With axis (0, 0, 1) the terms reduce to the matrix of
// BrMatrix34RotateZCosSin.
void BrMatrix34RotateCosSin(br_matrix34* m, br_scalar k, br_scalar s, const br_vector3* axis) {
    br_scalar t = 1.0f - k;
    br_scalar u = axis->v[0], v = axis->v[1], w = axis->v[2];
    m->m[0][0] = t * u * u + k;
    m->m[0][1] = t * u * v + s * w;
    m->m[0][2] = t * u * w - s * v;
    m->m[1][0] = t * u * v - s * w;
    m->m[1][1] = t * v * v + k;
    m->m[1][2] = t * v * w + s * u;
    m->m[2][0] = t * u * w + s * v;
    m->m[2][1] = t * v * w - s * u;
    m->m[2][2] = t * w * w + k;
    m->m[3][0] = m->m[3][1] = m->m[3][2] = 0;
}
void BrMatrix34Translate(br_matrix34* m, br_scalar x, br_scalar y, br_scalar z) {
    BrMatrix34Identity(m);
    m->m[3][0] = x;
    m->m[3][1] = y;
    m->m[3][2] = z;
}
void BrMatrix34Scale(br_matrix34* m, br_scalar x, br_scalar y, br_scalar z) {
    BrMatrix34Identity(m);
    m->m[0][0] = x;
    m->m[1][1] = y;
    m->m[2][2] = z;
}
// Adds sy times x to y and sz times x to z. The letter in the name is the source axis, which
// itself stays unchanged; the Y and Z versions follow the same pattern.
void BrMatrix34ShearX(br_matrix34* m, br_scalar sy, br_scalar sz) {
    BrMatrix34Identity(m);
    m->m[0][1] = sy;
    m->m[0][2] = sz;
}
void BrMatrix34ShearY(br_matrix34* m, br_scalar sx, br_scalar sz) {
    BrMatrix34Identity(m);
    m->m[1][0] = sx;
    m->m[1][2] = sz;
}
void BrMatrix34ShearZ(br_matrix34* m, br_scalar sx, br_scalar sy) {
    BrMatrix34Identity(m);
    m->m[2][0] = sx;
    m->m[2][1] = sy;
}

// Defines a Pre and a Post function for one operation. Pre stores op x m, so the operation acts
// before what m already does, and Post stores m x op, so it acts afterwards. Args is expanded
// inside the bodies and refers to the local op, so no parameter may have that name, and the matrix
// parameter must be called m.
#define KIT_PRE_POST(Name, Params, Args) \
    void BrMatrix34Pre##Name Params {    \
        br_matrix34 op;                  \
        BrMatrix34##Name Args;           \
        Mul33(*m, op, *m);               \
    }                                    \
    void BrMatrix34Post##Name Params {   \
        br_matrix34 op;                  \
        BrMatrix34##Name Args;           \
        Mul33(*m, *m, op);               \
    }

// Gives BrMatrix34PreRotateX and BrMatrix34PostRotateX, both building op through
// BrMatrix34RotateX(&op, a).
KIT_PRE_POST(RotateX, (br_matrix34 * m, br_angle a), (&op, a))
KIT_PRE_POST(RotateY, (br_matrix34 * m, br_angle a), (&op, a))
KIT_PRE_POST(RotateZ, (br_matrix34 * m, br_angle a), (&op, a))
KIT_PRE_POST(Rotate, (br_matrix34 * m, br_angle a, const br_vector3* axis), (&op, a, axis))
KIT_PRE_POST(Translate, (br_matrix34 * m, br_scalar x, br_scalar y, br_scalar z), (&op, x, y, z))
KIT_PRE_POST(Scale, (br_matrix34 * m, br_scalar x, br_scalar y, br_scalar z), (&op, x, y, z))
KIT_PRE_POST(ShearX, (br_matrix34 * m, br_scalar a, br_scalar b), (&op, a, b))
KIT_PRE_POST(ShearY, (br_matrix34 * m, br_scalar a, br_scalar b), (&op, a, b))
KIT_PRE_POST(ShearZ, (br_matrix34 * m, br_scalar a, br_scalar b), (&op, a, b))

#undef KIT_PRE_POST

br_scalar BrMatrix34Inverse(br_matrix34* out, const br_matrix34* a) {
    // Rows are read through this pointer until the result in r is complete, so out may be the same
    // matrix as a.
    const br_scalar(*m)[3] = a->m;
    // The cofactors of row 0 serve twice: for the determinant and, once divided by it, as the
    // first column of the inverse.
    br_scalar c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    br_scalar c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    br_scalar c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    br_scalar det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    // A singular, NaN or infinite determinant returns 0 and leaves out untouched. The limit is on
    // the volume, so a uniform scale of 1e-7, with a determinant of about 1e-21, is refused.
    if (!(std::fabs(det) > 1e-20f) || !std::isfinite(det)) return 0;
    br_scalar id = 1.0f / det;
    br_matrix34 r;
    r.m[0][0] = c00 * id;
    r.m[1][0] = c01 * id;
    r.m[2][0] = c02 * id;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * id;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * id;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * id;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * id;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * id;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * id;
    // The old translation is carried through the inverted 3x3 part and negated, so this must
    // follow the nine assignments above. A scale of 2 with translation (4, 0, 0) gives a scale of
    // 0.5 with (-2, 0, 0), and 8 is returned.
    for (int j = 0; j < 3; j++) r.m[3][j] = -(m[3][0] * r.m[0][j] + m[3][1] * r.m[1][j] + m[3][2] * r.m[2][j]);
    *out = r;
    return det;
}

// Inverts by transposing, which is right only when rows 0 to 2 are orthonormal. A uniform scale of
// 2 would stay 2 instead of becoming 0.5; BrMatrix34Inverse handles such matrices.
void BrMatrix34LPInverse(br_matrix34* out, const br_matrix34* a) {
    br_matrix34 r;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) r.m[i][j] = a->m[j][i];
    // Uses the transposed rows just built in r, again taking the translation backwards through the
    // inverse rotation.
    for (int j = 0; j < 3; j++) r.m[3][j] = -(a->m[3][0] * r.m[0][j] + a->m[3][1] * r.m[1][j] + a->m[3][2] * r.m[2][j]);
    *out = r;
}

// Rebuilds an orthonormal, right-handed set of axes. Row 2 keeps its direction, row 1 is only a
// hint for the plane, and row 0 is read only as a fallback, so scale, shear and mirroring are
// dropped. The translation is kept.
void BrMatrix34LPNormalise(br_matrix34* out, const br_matrix34* a) {
    br_vector3 x, y, z;
    BrVector3Set(&y, a->m[1][0], a->m[1][1], a->m[1][2]);
    BrVector3Set(&z, a->m[2][0], a->m[2][1], a->m[2][2]);
    BrVector3Normalise(&z, &z);
    BrVector3Cross(&x, &y, &z);
    // The cross product also vanishes when row 1 itself is nearly zero, so that case takes the
    // fallback too.
    if (BrVector3LengthSquared(&x) <= kTiny) {
        // y parallel to z: take the old x for the cross instead.
        br_vector3 ox;
        BrVector3Set(&ox, a->m[0][0], a->m[0][1], a->m[0][2]);
        BrVector3Cross(&y, &z, &ox);
        BrVector3Cross(&x, &y, &z);
    }
    BrVector3Normalise(&x, &x);
    // y is derived afresh because the old one need not be perpendicular to z. With z and x
    // perpendicular and of unit length, it needs no normalising.
    BrVector3Cross(&y, &z, &x);
    br_matrix34 r;
    for (int j = 0; j < 3; j++) {
        r.m[0][j] = x.v[j];
        r.m[1][j] = y.v[j];
        r.m[2][j] = z.v[j];
        r.m[3][j] = a->m[3][j];
    }
    *out = r;
}

// Builds axes whose -z direction is look, with y as near to up as perpendicularity allows. Neither
// look nor up needs unit length, and a null t means no translation.
void BrMatrix34LookUp(br_matrix34* m, const br_vector3* look, const br_vector3* up, const br_vector3* t) {
    br_vector3 x, y, z;
    BrVector3Negate(&z, look);
    BrVector3Normalise(&z, &z);
    // Only the part of up perpendicular to z matters here. A zero up, or one along the view, gives
    // no x axis and needs the substitute below.
    BrVector3Cross(&x, up, &z);
    if (BrVector3LengthSquared(&x) <= kTiny) {
        br_vector3 other;
        // Picks the y axis as substitute unless z is itself close to it, and then the x axis.
        // Looking along (0, -1, 0) with up (0, 1, 0) gives z = (0, 1, 0), so other is (1, 0, 0)
        // and x becomes (0, 0, 1).
        BrVector3Set(&other, std::fabs(z.v[1]) < 0.9f ? 0.0f : 1.0f, std::fabs(z.v[1]) < 0.9f ? 1.0f : 0.0f, 0);
        BrVector3Cross(&x, &other, &z);
    }
    BrVector3Normalise(&x, &x);
    BrVector3Cross(&y, &z, &x);
    for (int j = 0; j < 3; j++) {
        m->m[0][j] = x.v[j];
        m->m[1][j] = y.v[j];
        m->m[2][j] = z.v[j];
        m->m[3][j] = t ? t->v[j] : 0.0f;
    }
}

void BrMatrix34ApplyP(br_vector3* out, const br_vector3* p, const br_matrix34* m) {
    // The components are copied first because out may be p, and each pass of the loop needs all
    // three.
    br_scalar x = p->v[0], y = p->v[1], z = p->v[2];
    for (int j = 0; j < 3; j++) out->v[j] = x * m->m[0][j] + y * m->m[1][j] + z * m->m[2][j] + m->m[3][j];
}
// For directions: row 3 is left out, so translation has no effect.
void BrMatrix34ApplyV(br_vector3* out, const br_vector3* v, const br_matrix34* m) {
    br_scalar x = v->v[0], y = v->v[1], z = v->v[2];
    for (int j = 0; j < 3; j++) out->v[j] = x * m->m[0][j] + y * m->m[1][j] + z * m->m[2][j];
}
// Multiplies by the transpose, taking the dot product of v with each row. For an orthonormal
// matrix this undoes BrMatrix34ApplyV.
void BrMatrix34TApplyV(br_vector3* out, const br_vector3* v, const br_matrix34* m) {
    br_scalar x = v->v[0], y = v->v[1], z = v->v[2];
    for (int i = 0; i < 3; i++) out->v[i] = x * m->m[i][0] + y * m->m[i][1] + z * m->m[i][2];
}
// w weights the translation: 1 matches BrMatrix34ApplyP and 0 matches BrMatrix34ApplyV.
void BrMatrix34Apply(br_vector3* out, const br_vector4* p, const br_matrix34* m) {
    br_scalar x = p->v[0], y = p->v[1], z = p->v[2], w = p->v[3];
    for (int j = 0; j < 3; j++) out->v[j] = x * m->m[0][j] + y * m->m[1][j] + z * m->m[2][j] + w * m->m[3][j];
}

// ---------------------------------------------------------------- Euler and quaternions

void BrEulerToMatrix34(br_matrix34* m, const br_euler* e) {
    br_scalar sx = Sin(e->a), cx = Cos(e->a);
    br_scalar sy = Sin(e->b), cy = Cos(e->b);
    br_scalar sz = Sin(e->c), cz = Cos(e->c);
    // Rx x Ry x Rz
    m->m[0][0] = cy * cz;
    m->m[0][1] = cy * sz;
    m->m[0][2] = -sy;
    m->m[1][0] = sx * sy * cz - cx * sz;
    m->m[1][1] = sx * sy * sz + cx * cz;
    m->m[1][2] = sx * cy;
    m->m[2][0] = cx * sy * cz + sx * sz;
    m->m[2][1] = cx * sy * sz - sx * cz;
    m->m[2][2] = cx * cy;
    m->m[3][0] = m->m[3][1] = m->m[3][2] = 0;
}

void BrMatrix34ToEuler(br_euler* e, const br_matrix34* m) {
    // The length of the first two entries of row 0 is the absolute cosine of b, so b comes back
    // within a quarter turn of zero. An original b of 100 degrees returns as 80, with a and c each
    // half a turn away, for the same rotation. Rows are expected to be free of scale.
    double cy = std::sqrt((double)m->m[0][0] * m->m[0][0] + (double)m->m[0][1] * m->m[0][1]);
    double a, b, c;
    b = std::atan2(-(double)m->m[0][2], cy);
    if (cy > 1e-6) {
        a = std::atan2((double)m->m[1][2], (double)m->m[2][2]);
        c = std::atan2((double)m->m[0][1], (double)m->m[0][0]);
    } else {
        // With b at a quarter turn, a and c turn about the same line and cannot be told apart. c
        // is fixed at 0 and a takes the whole turn, read from entries that do not vanish.
        a = std::atan2(-(double)m->m[2][1], (double)m->m[1][1]);
        c = 0;
    }
    e->a = WrapAngle(a * (65536.0 / 6.283185307179586));
    e->b = WrapAngle(b * (65536.0 / 6.283185307179586));
    e->c = WrapAngle(c * (65536.0 / 6.283185307179586));
    e->order = BR_EULER_XYZ_S;
}

// Expects a unit quaternion, since nothing here divides by its length. With z and w both about
// 0.7071, m[0][0] is 0 and m[0][1] is 1, a quarter turn from +x to +y.
void BrQuatToMatrix34(br_matrix34* m, const br_quat* q) {
    br_scalar x = q->x, y = q->y, z = q->z, w = q->w;
    br_scalar xx = x * x, yy = y * y, zz = z * z;
    br_scalar xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
    m->m[0][0] = 1 - 2 * (yy + zz);
    m->m[0][1] = 2 * (xy + wz);
    m->m[0][2] = 2 * (xz - wy);
    m->m[1][0] = 2 * (xy - wz);
    m->m[1][1] = 1 - 2 * (xx + zz);
    m->m[1][2] = 2 * (yz + wx);
    m->m[2][0] = 2 * (xz + wy);
    m->m[2][1] = 2 * (yz - wx);
    m->m[2][2] = 1 - 2 * (xx + yy);
    m->m[3][0] = m->m[3][1] = m->m[3][2] = 0;
}

// Takes the root for a component that is not small and gets the others by dividing by s, which
// keeps the divisor away from zero. The 3x3 part must be a pure rotation.
void BrMatrix34ToQuat(br_quat* q, const br_matrix34* mat) {
    // R = transpose of the row-vector matrix
    auto R = [mat](int i, int j) { return (double)mat->m[j][i]; };
    double tr = R(0, 0) + R(1, 1) + R(2, 2);
    double x, y, z, w;
    // For a rotation the trace plus 1 is four times w squared, so a positive trace means w is
    // above one half and s equals 4w.
    if (tr > 0) {
        double s = std::sqrt(tr + 1.0) * 2;
        w = 0.25 * s;
        x = (R(2, 1) - R(1, 2)) / s;
        y = (R(0, 2) - R(2, 0)) / s;
        z = (R(1, 0) - R(0, 1)) / s;
    } else if (R(0, 0) > R(1, 1) && R(0, 0) > R(2, 2)) {
        // Here x is the largest component. A half turn about x has the diagonal 1, -1, -1, so s is
        // 4, x is 1 and w is 0, where the first branch would have divided by zero.
        double s = std::sqrt(1.0 + R(0, 0) - R(1, 1) - R(2, 2)) * 2;
        w = (R(2, 1) - R(1, 2)) / s;
        x = 0.25 * s;
        y = (R(0, 1) + R(1, 0)) / s;
        z = (R(0, 2) + R(2, 0)) / s;
    } else if (R(1, 1) > R(2, 2)) {
        double s = std::sqrt(1.0 + R(1, 1) - R(0, 0) - R(2, 2)) * 2;
        w = (R(0, 2) - R(2, 0)) / s;
        x = (R(0, 1) + R(1, 0)) / s;
        y = 0.25 * s;
        z = (R(1, 2) + R(2, 1)) / s;
    } else {
        double s = std::sqrt(1.0 + R(2, 2) - R(0, 0) - R(1, 1)) * 2;
        w = (R(1, 0) - R(0, 1)) / s;
        x = (R(0, 2) + R(2, 0)) / s;
        y = (R(1, 2) + R(2, 1)) / s;
        z = 0.25 * s;
    }
    q->x = (br_scalar)x;
    q->y = (br_scalar)y;
    q->z = (br_scalar)z;
    q->w = (br_scalar)w;
}

void BrEulerToQuat(br_quat* q, const br_euler* e) {
    br_matrix34 m;
    BrEulerToMatrix34(&m, e);
    BrMatrix34ToQuat(q, &m);
}

void BrQuatToEuler(br_euler* e, const br_quat* q) {
    br_matrix34 m;
    BrQuatToMatrix34(&m, q);
    BrMatrix34ToEuler(e, &m);
}

// Matches BrMatrix34Mul: for unit quaternions, the matrix of the result is the matrix of a times
// that of b. The local r lets out be either input.
void BrQuatMul(br_quat* out, const br_quat* a, const br_quat* b) {
    // a then b: the Hamilton product b a
    br_quat r;
    r.w = b->w * a->w - b->x * a->x - b->y * a->y - b->z * a->z;
    r.x = b->w * a->x + b->x * a->w + b->y * a->z - b->z * a->y;
    r.y = b->w * a->y - b->x * a->z + b->y * a->w + b->z * a->x;
    r.z = b->w * a->z + b->x * a->y - b->y * a->x + b->z * a->w;
    *out = r;
}

void BrQuatNormalise(br_quat* out, const br_quat* a) {
    br_scalar l = std::sqrt(a->x * a->x + a->y * a->y + a->z * a->z + a->w * a->w);
    // A zero or NaN length yields the identity rotation instead of a division by zero.
    if (!(l > kTiny)) {
        out->x = out->y = out->z = 0;
        out->w = 1;
        return;
    }
    br_scalar i = 1.0f / l;
    out->x = a->x * i;
    out->y = a->y * i;
    out->z = a->z * i;
    out->w = a->w * i;
}

void BrQuatInvert(br_quat* out, const br_quat* a) {
    // Dividing the conjugate by the squared length gives the true inverse even when a is not of
    // unit length. Near-zero input yields the identity.
    br_scalar n = a->x * a->x + a->y * a->y + a->z * a->z + a->w * a->w;
    if (!(n > kTiny)) {
        out->x = out->y = out->z = 0;
        out->w = 1;
        return;
    }
    out->x = -a->x / n;
    out->y = -a->y / n;
    out->z = -a->z / n;
    out->w = a->w / n;
}

// Expects unit quaternions and moves at constant angular speed from a at t = 0 to b at t = 1. The
// result is not normalised afterwards.
void BrQuatSlerp(br_quat* out, const br_quat* a, const br_quat* b, br_scalar t) {
    double cosom = (double)a->x * b->x + (double)a->y * b->y + (double)a->z * b->z + (double)a->w * b->w;
    double sign = 1;
    // q and -q are the same rotation, so a negative dot product is flipped to go the shorter way
    // round. At t = 1 the result may then be -b.
    if (cosom < 0) {
        cosom = -cosom;
        sign = -1;
    }
    double s0, s1;
    // Near-equal inputs use linear weights, because sinom would be close to zero. This also keeps
    // a cosine rounded above 1 away from acos. At om of a quarter turn and t = 0.5, both weights
    // are about 0.7071.
    if (1.0 - cosom > 1e-6) {
        double om = std::acos(cosom), sinom = std::sin(om);
        s0 = std::sin((1.0 - t) * om) / sinom;
        s1 = std::sin(t * om) / sinom;
    } else {
        s0 = 1.0 - t;
        s1 = t;
    }
    s1 *= sign;
    out->x = (br_scalar)(s0 * a->x + s1 * b->x);
    out->y = (br_scalar)(s0 * a->y + s1 * b->y);
    out->z = (br_scalar)(s0 * a->z + s1 * b->z);
    out->w = (br_scalar)(s0 * a->w + s1 * b->w);
}

// ---------------------------------------------------------------- 2x3 matrices

void BrMatrix23Identity(br_matrix23* m) {
    m->m[0][0] = 1;
    m->m[0][1] = 0;
    m->m[1][0] = 0;
    m->m[1][1] = 1;
    m->m[2][0] = 0;
    m->m[2][1] = 0;
}
void BrMatrix23Copy(br_matrix23* out, const br_matrix23* a) { *out = *a; }
// The 2D counterpart of the 3x4 product, with an implied third column of 0, 0, 1. The Pre and Post
// functions below pass m as both input and output, which the local r makes possible.
void BrMatrix23Mul(br_matrix23* out, const br_matrix23* a, const br_matrix23* b) {
    br_matrix23 r;
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++) r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j];
    for (int j = 0; j < 2; j++) r.m[2][j] = a->m[2][0] * b->m[0][j] + a->m[2][1] * b->m[1][j] + b->m[2][j];
    *out = r;
}
void BrMatrix23Rotate(br_matrix23* m, br_angle a) { BrMatrix23RotateCosSin(m, Cos(a), Sin(a)); }
void BrMatrix23RotateCosSin(br_matrix23* m, br_scalar c, br_scalar s) {
    m->m[0][0] = c;
    m->m[0][1] = s;
    m->m[1][0] = -s;
    m->m[1][1] = c;
    m->m[2][0] = 0;
    m->m[2][1] = 0;
}
void BrMatrix23Translate(br_matrix23* m, br_scalar x, br_scalar y) {
    BrMatrix23Identity(m);
    m->m[2][0] = x;
    m->m[2][1] = y;
}
void BrMatrix23Scale(br_matrix23* m, br_scalar x, br_scalar y) {
    BrMatrix23Identity(m);
    m->m[0][0] = x;
    m->m[1][1] = y;
}
void BrMatrix23PreRotate(br_matrix23* m, br_angle a) {
    br_matrix23 op;
    BrMatrix23Rotate(&op, a);
    BrMatrix23Mul(m, &op, m);
}
void BrMatrix23PreTranslate(br_matrix23* m, br_scalar x, br_scalar y) {
    br_matrix23 op;
    BrMatrix23Translate(&op, x, y);
    BrMatrix23Mul(m, &op, m);
}
void BrMatrix23PreScale(br_matrix23* m, br_scalar x, br_scalar y) {
    br_matrix23 op;
    BrMatrix23Scale(&op, x, y);
    BrMatrix23Mul(m, &op, m);
}
void BrMatrix23PostRotate(br_matrix23* m, br_angle a) {
    br_matrix23 op;
    BrMatrix23Rotate(&op, a);
    BrMatrix23Mul(m, m, &op);
}
void BrMatrix23PostTranslate(br_matrix23* m, br_scalar x, br_scalar y) {
    br_matrix23 op;
    BrMatrix23Translate(&op, x, y);
    BrMatrix23Mul(m, m, &op);
}
void BrMatrix23PostScale(br_matrix23* m, br_scalar x, br_scalar y) {
    br_matrix23 op;
    BrMatrix23Scale(&op, x, y);
    BrMatrix23Mul(m, m, &op);
}

br_scalar BrMatrix23Inverse(br_matrix23* out, const br_matrix23* a) {
    br_scalar det = a->m[0][0] * a->m[1][1] - a->m[0][1] * a->m[1][0];
    // As in the 3x4 version, out keeps its old contents when 0 is returned.
    if (!(std::fabs(det) > 1e-20f) || !std::isfinite(det)) return 0;
    br_scalar id = 1.0f / det;
    br_matrix23 r;
    r.m[0][0] = a->m[1][1] * id;
    r.m[0][1] = -a->m[0][1] * id;
    r.m[1][0] = -a->m[1][0] * id;
    r.m[1][1] = a->m[0][0] * id;
    // Needs the finished 2x2 part of r. A scale of (2, 4) with translation (6, 8) has determinant
    // 8 and inverts to (0.5, 0.25) with translation (-3, -2).
    for (int j = 0; j < 2; j++) r.m[2][j] = -(a->m[2][0] * r.m[0][j] + a->m[2][1] * r.m[1][j]);
    *out = r;
    return det;
}
void BrMatrix23ApplyP(br_vector2* out, const br_vector2* p, const br_matrix23* m) {
    br_scalar x = p->v[0], y = p->v[1];
    for (int j = 0; j < 2; j++) out->v[j] = x * m->m[0][j] + y * m->m[1][j] + m->m[2][j];
}
void BrMatrix23ApplyV(br_vector2* out, const br_vector2* v, const br_matrix23* m) {
    br_scalar x = v->v[0], y = v->v[1];
    for (int j = 0; j < 2; j++) out->v[j] = x * m->m[0][j] + y * m->m[1][j];
}

// ---------------------------------------------------------------- 4x4 matrices

void BrMatrix4Identity(br_matrix4* m) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) m->m[i][j] = (i == j) ? 1.0f : 0.0f;
}
void BrMatrix4Mul(br_matrix4* out, const br_matrix4* a, const br_matrix4* b) {
    br_matrix4 r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r.m[i][j] =
                a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
    *out = r;
}
void BrMatrix4Copy34(br_matrix4* out, const br_matrix34* a) {
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 3; j++) out->m[i][j] = a->m[i][j];
        // Supplies the column that the 3x4 form leaves implied, so w passes through unchanged.
        out->m[i][3] = (i == 3) ? 1.0f : 0.0f;
    }
}
void BrMatrix4Mul34(br_matrix4* out, const br_matrix34* a, const br_matrix4* b) {
    br_matrix4 a4;
    BrMatrix4Copy34(&a4, a);
    BrMatrix4Mul(out, &a4, b);
}
// Treats p as having w = 1 and leaves the resulting w in out, so any perspective division is up to
// the caller.
void BrMatrix4ApplyP(br_vector4* out, const br_vector3* p, const br_matrix4* m) {
    br_scalar x = p->v[0], y = p->v[1], z = p->v[2];
    for (int j = 0; j < 4; j++) out->v[j] = x * m->m[0][j] + y * m->m[1][j] + z * m->m[2][j] + m->m[3][j];
}
void BrMatrix4Apply(br_vector4* out, const br_vector4* p, const br_matrix4* m) {
    br_scalar x = p->v[0], y = p->v[1], z = p->v[2], w = p->v[3];
    for (int j = 0; j < 4; j++) out->v[j] = x * m->m[0][j] + y * m->m[1][j] + z * m->m[2][j] + w * m->m[3][j];
}
br_scalar BrMatrix4Inverse(br_matrix4* out, const br_matrix4* a) {
    // Gauss-Jordan with partial pivoting, in double.
    double m[4][8];
    // The right half starts as the identity. The row operations that reduce the left half to the
    // identity turn the right half into the inverse.
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 8; j++) m[i][j] = j < 4 ? a->m[i][j] : (j - 4 == i ? 1.0 : 0.0);
    double det = 1;
    for (int c = 0; c < 4; c++) {
        int p = c;
        for (int r = c + 1; r < 4; r++)
            if (std::fabs(m[r][c]) > std::fabs(m[p][c])) p = r;
        // p is the row with the largest entry left in this column. If even that is nearly zero the
        // matrix is singular, and the function returns before writing out.
        if (std::fabs(m[p][c]) < 1e-30) return 0;
        if (p != c) {
            for (int j = 0; j < 8; j++) std::swap(m[p][j], m[c][j]);
            // Each row swap changes the sign of the determinant, whose size is the product of the
            // pivots.
            det = -det;
        }
        double piv = m[c][c];
        det *= piv;
        for (int j = 0; j < 8; j++) m[c][j] /= piv;
        for (int r = 0; r < 4; r++) {
            if (r == c) continue;
            // Saved first, because the loop below overwrites m[r][c] when j reaches c while later
            // columns still need the factor.
            double f = m[r][c];
            if (f != 0)
                for (int j = 0; j < 8; j++) m[r][j] -= f * m[c][j];
        }
    }
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) out->m[i][j] = (br_scalar)m[i][j + 4];
    return (br_scalar)det;
}

// ---------------------------------------------------------------- bounds

void BrBoundsEmpty(br_bounds3* b) {
    // Inverted extremes, so that the first finite point added replaces both min and max.
    BrVector3Set(&b->min, 3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
    BrVector3Set(&b->max, -3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
}
void BrBoundsAddPoint(br_bounds3* b, const br_vector3* p) {
    for (int j = 0; j < 3; j++) {
        if (p->v[j] < b->min.v[j]) b->min.v[j] = p->v[j];
        // A separate test and not an else, since the first point must set both sides.
        if (p->v[j] > b->max.v[j]) b->max.v[j] = p->v[j];
    }
}
br_boolean BrBoundsIsEmpty(const br_bounds3* b) {
    // One inverted axis is enough to be empty. A box around a single point has min equal to max
    // and is not empty.
    return b->min.v[0] > b->max.v[0] || b->min.v[1] > b->max.v[1] || b->min.v[2] > b->max.v[2];
}
// Finds the axis-aligned box of the transformed box without visiting its eight corners. b should
// not be empty, because sorting the products would turn inverted limits the right way round.
void BrBoundsTransform(br_bounds3* out, const br_bounds3* b, const br_matrix34* m) {
    br_bounds3 r;
    for (int j = 0; j < 3; j++) {
        r.min.v[j] = r.max.v[j] = m->m[3][j];
        for (int i = 0; i < 3; i++) {
            br_scalar e = m->m[i][j] * b->min.v[i], f = m->m[i][j] * b->max.v[i];
            // A negative entry swaps the roles of min and max: with m[i][j] = -2 and a range of 1
            // to 3, the products are -2 and -6, so -6 goes to min and -2 to max.
            if (e < f) {
                r.min.v[j] += e;
                r.max.v[j] += f;
            } else {
                r.min.v[j] += f;
                r.max.v[j] += e;
            }
        }
    }
    *out = r;
}

// ---------------------------------------------------------------- transforms

void BrTransformToMatrix34(br_matrix34* m, const br_transform* t) {
    switch (t->type) {
    case BR_TRANSFORM_MATRIX34:
    case BR_TRANSFORM_MATRIX34_LP: *m = t->t.mat; break;
    case BR_TRANSFORM_QUAT:
        BrQuatToMatrix34(m, &t->t.quat.q);
        // Must follow the conversion, which sets row 3 to zero. The Euler case has the same order.
        for (int j = 0; j < 3; j++) m->m[3][j] = t->t.quat.t.v[j];
        break;
    case BR_TRANSFORM_EULER:
        BrEulerToMatrix34(m, &t->t.euler.e);
        for (int j = 0; j < 3; j++) m->m[3][j] = t->t.euler.t.v[j];
        break;
    case BR_TRANSFORM_LOOK_UP: BrMatrix34LookUp(m, &t->t.look_up.look, &t->t.look_up.up, &t->t.look_up.t); break;
    case BR_TRANSFORM_TRANSLATION:
        BrMatrix34Translate(m, t->t.translate.t.v[0], t->t.translate.t.v[1], t->t.translate.t.v[2]);
        break;
    default: BrMatrix34Identity(m); break;
    }
}

// t->type is an input: the caller sets it to choose the form to be stored. What that form cannot
// hold is lost, for instance the rotation when only a translation is kept. An unlisted type leaves
// t unchanged.
void BrMatrix34ToTransform(br_transform* t, const br_matrix34* m) {
    switch (t->type) {
    case BR_TRANSFORM_MATRIX34:
    case BR_TRANSFORM_MATRIX34_LP: t->t.mat = *m; break;
    case BR_TRANSFORM_QUAT:
        BrMatrix34ToQuat(&t->t.quat.q, m);
        BrVector3Set(&t->t.quat.t, m->m[3][0], m->m[3][1], m->m[3][2]);
        break;
    case BR_TRANSFORM_EULER:
        BrMatrix34ToEuler(&t->t.euler.e, m);
        BrVector3Set(&t->t.euler.t, m->m[3][0], m->m[3][1], m->m[3][2]);
        break;
    case BR_TRANSFORM_LOOK_UP:
        // Row 2 points against the view, so it is negated here to reverse what BrMatrix34LookUp
        // does.
        BrVector3Set(&t->t.look_up.look, -m->m[2][0], -m->m[2][1], -m->m[2][2]);
        BrVector3Set(&t->t.look_up.up, m->m[1][0], m->m[1][1], m->m[1][2]);
        BrVector3Set(&t->t.look_up.t, m->m[3][0], m->m[3][1], m->m[3][2]);
        break;
    case BR_TRANSFORM_TRANSLATION: BrVector3Set(&t->t.translate.t, m->m[3][0], m->m[3][1], m->m[3][2]); break;
    default: break;
    }
}

// out->type must be set beforehand. Equal types are copied whole without rounding, while others go
// through a matrix and out keeps its own type.
void BrTransformToTransform(br_transform* out, const br_transform* in) {
    if (out->type == in->type) {
        *out = *in;
        return;
    }
    br_matrix34 m;
    BrTransformToMatrix34(&m, in);
    BrMatrix34ToTransform(out, &m);
}

// Stores t x m, so t acts before what m already does. BrMatrix34PostTransform stores m x t, with t
// acting last.
void BrMatrix34PreTransform(br_matrix34* m, const br_transform* t) {
    br_matrix34 op;
    BrTransformToMatrix34(&op, t);
    Mul33(*m, op, *m);
}

void BrMatrix34PostTransform(br_matrix34* m, const br_transform* t) {
    br_matrix34 op;
    BrTransformToMatrix34(&op, t);
    Mul33(*m, *m, op);
}
