/*
 * Checks the maths kit against results worked out by hand or reached by a second route, such as
 * the general inverse against the rigid one. Helpers build two fixed sample matrices, one with
 * scale and shear and one with rotation and translation alone, and compare 3x4 matrices element by
 * element. The tests share no state, so they can run in any order. Tolerances allow for float
 * rounding and for the step of a 16-bit angle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kit/maths.h"

namespace {

void ExpectMatrixNear(const br_matrix34& a, const br_matrix34& b, float tol) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 3; j++) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << "row " << i << " col " << j;
}

// The uneven scale and the shear mean a transposed rotation would not invert this matrix. Its
// determinant is 2 x 0.5 x 3 = 3, since rotation and shear leave volume unchanged.
br_matrix34 SomeMatrix() {
    br_matrix34 m;
    BrMatrix34RotateX(&m, 5000);
    BrMatrix34PostRotateY(&m, 12000);
    BrMatrix34PostScale(&m, 2.0f, 0.5f, 3.0f);
    BrMatrix34PostShearX(&m, 0.3f, -0.2f);
    BrMatrix34PostTranslate(&m, 1.5f, -2.0f, 7.0f);
    return m;
}

br_matrix34 SomeRigid() {
    br_matrix34 m;
    br_vector3 axis;
    // (1, 2, -2) has length 3 and BrMatrix34Rotate needs a unit axis, so it is normalised in place
    // to (1/3, 2/3, -2/3).
    BrVector3Set(&axis, 1, 2, -2);
    BrVector3Normalise(&axis, &axis);
    BrMatrix34Rotate(&m, 9000, &axis);
    BrMatrix34PostTranslate(&m, -3.0f, 4.0f, 0.25f);
    return m;
}

TEST(KitMaths, InverseTimesMatrixIsIdentity) {
    br_matrix34 m = SomeMatrix(), inv, prod, id;
    // ASSERT stops the test on 0, since inv would then be unwritten and the products below would
    // read it.
    ASSERT_NE(BrMatrix34Inverse(&inv, &m), 0.0f);
    BrMatrix34Identity(&id);
    BrMatrix34Mul(&prod, &m, &inv);
    ExpectMatrixNear(prod, id, 1e-5f);
    BrMatrix34Mul(&prod, &inv, &m);
    ExpectMatrixNear(prod, id, 1e-5f);
}

TEST(KitMaths, SingularMatrixIsRefused) {
    br_matrix34 m, out;
    BrMatrix34Scale(&m, 1, 0, 1);
    // The zero scale makes the determinant 0. Starting out as the identity lets the last check
    // tell that it was left untouched.
    BrMatrix34Identity(&out);
    EXPECT_EQ(BrMatrix34Inverse(&out, &m), 0.0f);
    EXPECT_TRUE(BrMatrix34IsIdentity(&out));
}

TEST(KitMaths, RigidInverseMatchesGeneralInverse) {
    br_matrix34 m = SomeRigid(), lp, general;
    BrMatrix34LPInverse(&lp, &m);
    ASSERT_NE(BrMatrix34Inverse(&general, &m), 0.0f);
    ExpectMatrixNear(lp, general, 1e-5f);
    br_vector3 p, q, back;
    BrVector3Set(&p, 0.5f, -1.0f, 2.0f);
    BrMatrix34ApplyP(&q, &p, &m);
    BrMatrix34ApplyP(&back, &q, &lp);
    for (int j = 0; j < 3; j++) EXPECT_NEAR(back.v[j], p.v[j], 1e-5f);
}

TEST(KitMaths, RotationsTurnKnownVectors) {
    // A quarter turn about each axis, row vectors: p' = p x M.
    struct Case {
        void (*rotate)(br_matrix34*, br_angle);
        br_vector3 in, out;
    };
    const Case cases[] = {
        {BrMatrix34RotateX, {{0, 1, 0}}, {{0, 0, 1}}},
        {BrMatrix34RotateY, {{0, 0, 1}}, {{1, 0, 0}}},
        {BrMatrix34RotateZ, {{1, 0, 0}}, {{0, 1, 0}}},
    };
    for (const Case& c : cases) {
        br_matrix34 m;
        c.rotate(&m, 16384);
        br_vector3 r;
        BrMatrix34ApplyV(&r, &c.in, &m);
        for (int j = 0; j < 3; j++) EXPECT_NEAR(r.v[j], c.out.v[j], 1e-6f);
    }
    // Any axis: a third of a turn about (1, 1, 1) cycles x -> y -> z.
    br_vector3 axis, x, r;
    BrVector3Set(&axis, 1, 1, 1);
    BrVector3Normalise(&axis, &axis);
    br_matrix34 m;
    // 120 degrees is 21845.33 angle units, which no br_angle holds exactly, so the checks below
    // allow 1e-3 where the quarter turns allow 1e-6.
    BrMatrix34Rotate(&m, BrDegreeToAngle(120), &axis);
    BrVector3Set(&x, 1, 0, 0);
    BrMatrix34ApplyV(&r, &x, &m);
    EXPECT_NEAR(r.v[0], 0, 1e-3f);
    EXPECT_NEAR(r.v[1], 1, 1e-3f);
    EXPECT_NEAR(r.v[2], 0, 1e-3f);
}

TEST(KitMaths, PreAndPostOrder) {
    // Pre applies first: translate then rotate moves the translation too.
    br_matrix34 m;
    BrMatrix34RotateZ(&m, 16384);
    // The origin moves to (1, 0, 0) first and the quarter turn then carries it to (0, 1, 0). In
    // the Post case below, the turn leaves the origin alone and the move comes last.
    BrMatrix34PreTranslate(&m, 1, 0, 0);
    br_vector3 o = {{0, 0, 0}}, r;
    BrMatrix34ApplyP(&r, &o, &m);
    EXPECT_NEAR(r.v[0], 0, 1e-6f);
    EXPECT_NEAR(r.v[1], 1, 1e-6f);
    BrMatrix34RotateZ(&m, 16384);
    BrMatrix34PostTranslate(&m, 1, 0, 0);
    BrMatrix34ApplyP(&r, &o, &m);
    EXPECT_NEAR(r.v[0], 1, 1e-6f);
    EXPECT_NEAR(r.v[1], 0, 1e-6f);
}

TEST(KitMaths, EulerRoundTrips) {
    const br_euler cases[] = {{1000, 2000, 3000, 0}, {60000, 10000, 40000, 0}, {0, 0, 0, 0}, {32768, 5000, 100, 0}};
    for (const br_euler& e : cases) {
        br_matrix34 m, m2;
        BrEulerToMatrix34(&m, &e);
        br_euler back;
        BrMatrix34ToEuler(&back, &m);
        BrEulerToMatrix34(&m2, &back);
        // Matrices are compared, not angles, because different Euler triples can name one
        // rotation. One angle unit is about 1e-4 radian, hence the wider tolerance.
        ExpectMatrixNear(m, m2, 2e-4f);
    }
    // Static XYZ: x first, then y, then z.
    br_euler e = {4000, 9000, 20000, 0};
    br_matrix34 m, built;
    BrEulerToMatrix34(&m, &e);
    BrMatrix34RotateX(&built, e.a);
    BrMatrix34PostRotateY(&built, e.b);
    BrMatrix34PostRotateZ(&built, e.c);
    ExpectMatrixNear(m, built, 1e-6f);
}

TEST(KitMaths, QuaternionRoundTripsAndProducts) {
    br_matrix34 m = SomeRigid(), back;
    // A quaternion holds rotation only, so the translation is cleared before the whole matrices
    // are compared.
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0;
    br_quat q;
    BrMatrix34ToQuat(&q, &m);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    BrQuatToMatrix34(&back, &q);
    ExpectMatrixNear(m, back, 1e-5f);

    // a then b as quaternions equals the matrix product Ma x Mb.
    br_matrix34 ma, mb, mab, mq;
    BrMatrix34RotateX(&ma, 7000);
    BrMatrix34RotateY(&mb, 13000);
    BrMatrix34Mul(&mab, &ma, &mb);
    br_quat qa, qb, qab;
    BrMatrix34ToQuat(&qa, &ma);
    BrMatrix34ToQuat(&qb, &mb);
    BrQuatMul(&qab, &qa, &qb);
    BrQuatToMatrix34(&mq, &qab);
    ExpectMatrixNear(mab, mq, 1e-5f);

    // Euler -> quaternion -> Euler gives the same rotation.
    br_euler e = {12345, 2345, 54321, 0}, e2;
    BrEulerToQuat(&q, &e);
    BrQuatToEuler(&e2, &q);
    BrEulerToMatrix34(&ma, &e);
    BrEulerToMatrix34(&mb, &e2);
    ExpectMatrixNear(ma, mb, 2e-4f);

    // Slerp half way between identity and a half turn is a quarter turn.
    br_quat id = {0, 0, 0, 1}, half, mid;
    BrMatrix34RotateZ(&ma, 32768);
    BrMatrix34ToQuat(&half, &ma);
    // The half turn has w near 0, where z = 1 and z = -1 name the same rotation but lead to
    // opposite quarter turns. The expected +16384 therefore also depends on the sign
    // BrMatrix34ToQuat picks.
    BrQuatSlerp(&mid, &id, &half, 0.5f);
    BrQuatToMatrix34(&mq, &mid);
    BrMatrix34RotateZ(&mb, 16384);
    ExpectMatrixNear(mq, mb, 1e-5f);
}

TEST(KitMaths, LookUpAndNormalise) {
    // Neither look nor up is a unit vector. Looking along -z puts the z axis at (0, 0, 1), y
    // follows up and x completes the set, so the rotation is the identity.
    br_vector3 look = {{0, 0, -5}}, up = {{0, 3, 0}}, t = {{1, 2, 3}};
    br_matrix34 m, id;
    BrMatrix34LookUp(&m, &look, &up, &t);
    BrMatrix34Identity(&id);
    id.m[3][0] = 1;
    id.m[3][1] = 2;
    id.m[3][2] = 3;
    ExpectMatrixNear(m, id, 1e-6f);

    // A drifted rotation comes back orthonormal, z direction kept.
    br_matrix34 d = SomeRigid(), n;
    d.m[0][0] += 0.05f;
    d.m[1][2] -= 0.03f;
    BrMatrix34LPNormalise(&n, &d);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            float dot = n.m[i][0] * n.m[j][0] + n.m[i][1] * n.m[j][1] + n.m[i][2] * n.m[j][2];
            EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-5f);
        }
    br_vector3 z0 = {{d.m[2][0], d.m[2][1], d.m[2][2]}};
    BrVector3Normalise(&z0, &z0);
    for (int j = 0; j < 3; j++) EXPECT_NEAR(n.m[2][j], z0.v[j], 1e-6f);
    for (int j = 0; j < 3; j++) EXPECT_EQ(n.m[3][j], d.m[3][j]);
}

TEST(KitMaths, MapTransforms) {
    br_matrix23 m, inv, prod;
    BrMatrix23Rotate(&m, 3000);
    BrMatrix23PostScale(&m, 2, 4);
    BrMatrix23PostTranslate(&m, 0.25f, -0.5f);
    ASSERT_NE(BrMatrix23Inverse(&inv, &m), 0.0f);
    BrMatrix23Mul(&prod, &m, &inv);
    br_matrix23 id;
    BrMatrix23Identity(&id);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 2; j++) EXPECT_NEAR(prod.m[i][j], id.m[i][j], 1e-5f);
    br_vector2 uv = {{1, 0}}, out;
    BrMatrix23Translate(&m, 0.02f, 0.02f);
    BrMatrix23ApplyP(&out, &uv, &m);
    EXPECT_FLOAT_EQ(out.v[0], 1.02f);
    EXPECT_FLOAT_EQ(out.v[1], 0.02f);
}

TEST(KitMaths, AnglesWrap) {
    EXPECT_EQ(BrDegreeToAngle(90), 16384);
    // Angles wrap at 16 bits: -90 degrees is -16384, which becomes 65536 - 16384 = 49152, and a
    // full 65536 becomes 0.
    EXPECT_EQ(BrDegreeToAngle(-90), 49152);
    EXPECT_EQ(BrDegreeToAngle(360), 0);
    EXPECT_NEAR(BrAngleToDegree(16384), 90.0f, 1e-4f);
    EXPECT_EQ(BrRadianToAngle(BR_PI), 32768);
}

TEST(KitMaths, TransformsGiveTheSameMatrix) {
    // The target must be rigid, since the quaternion, Euler and look-up forms have no room for
    // scale or shear.
    br_matrix34 target = SomeRigid();
    const br_uint16 types[] = {BR_TRANSFORM_MATRIX34, BR_TRANSFORM_MATRIX34_LP, BR_TRANSFORM_QUAT, BR_TRANSFORM_EULER,
                               BR_TRANSFORM_LOOK_UP};
    for (br_uint16 type : types) {
        br_transform t;
        t.type = type;
        BrMatrix34ToTransform(&t, &target);
        br_matrix34 back;
        BrTransformToMatrix34(&back, &t);
        ExpectMatrixNear(back, target, 2e-4f);
    }
    br_transform tr;
    tr.type = BR_TRANSFORM_TRANSLATION;
    BrMatrix34ToTransform(&tr, &target);
    // The nine padding scalars put the translation at the offset of m[3][0], so it can be read
    // through the matrix member.
    EXPECT_EQ(tr.t.mat.m[3][0], target.m[3][0]);
}

TEST(KitMaths, BoundsThroughMatrix) {
    br_bounds3 b = {{{-1, -2, -3}}, {{1, 2, 3}}}, out;
    br_matrix34 m;
    // The turn sends z to x and x to -z, so the half sizes 1, 2, 3 become 3, 2, 1. Moving x by 10
    // then gives 7 to 13, while z runs from -1 to 1.
    BrMatrix34RotateY(&m, 16384);
    BrMatrix34PostTranslate(&m, 10, 0, 0);
    BrBoundsTransform(&out, &b, &m);
    EXPECT_NEAR(out.min.v[0], 7, 1e-5f);
    EXPECT_NEAR(out.max.v[0], 13, 1e-5f);
    EXPECT_NEAR(out.min.v[2], -1, 1e-5f);
    EXPECT_NEAR(out.max.v[2], 1, 1e-5f);
}

}  // namespace
