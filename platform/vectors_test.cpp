/*
 * Checks the plane and vector helpers and the 16-bit packing against values worked out by hand.
 * The vector tests lean on the edges: points exactly on a plane, zero and not-a-number input,
 * parallel vectors, and output written over input. The packing tests either compare the packed
 * integers themselves or pack, unpack and compare within about one packed step. The matrix tests
 * carry the shift flag from PackMatrix to UnpackMatrix as a real caller must, apart from one that
 * fills the packed record by hand.
 */
#include "platform/vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Clears everything first, so the translation is zero and tests set just the elements they need.
br_matrix34 Identity() {
    br_matrix34 m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
    return m;
}

TEST(Vectors, PointToMatrixFrameInvertsARotationAndTranslation) {
    // Rotation by 90 degrees about y: x axis -> -z.
    br_matrix34 m = {};
    m.m[0][2] = -1.0f;
    m.m[1][1] = 1.0f;
    m.m[2][0] = 1.0f;
    m.m[3][0] = 10.0f;
    m.m[3][1] = 20.0f;
    m.m[3][2] = 30.0f;
    // The world point of local (1, 2, 3): p x R + T = (3, 2, -1) + T.
    br_vector3 world = {{13.0f, 22.0f, 29.0f}};
    br_vector3 local;
    PointToMatrixFrame(&local, &world, &m);
    EXPECT_FLOAT_EQ(local.v[0], 1.0f);
    EXPECT_FLOAT_EQ(local.v[1], 2.0f);
    EXPECT_FLOAT_EQ(local.v[2], 3.0f);
    // Local z comes from world x here (13 - 10 = 3), so this fails if the new x is written before
    // the old one has been used.
    PointToMatrixFrame(&world, &world, &m);  // in place
    EXPECT_FLOAT_EQ(world.v[2], 3.0f);
}

TEST(Vectors, Planes) {
    // A normal of length 2 shows that distances are not divided by the normal's length; the
    // results below are twice the geometric ones.
    br_vector3 normal = {{0.0f, 2.0f, 0.0f}};
    br_vector3 point = {{5.0f, 3.0f, -1.0f}};
    EXPECT_FLOAT_EQ(SignedPlaneDistance(&point, &normal, 4.0f), 2.0f);
    br_vector4 plane;
    br_vector3 on = {{0.0f, 1.0f, 0.0f}};
    MakePlane(&plane, &normal, &on);
    EXPECT_FLOAT_EQ(plane.v[3], 2.0f);
    // The plane's distance is 2 * 1 = 2, and the point gives 2 * 3 - 2 = 4.
    EXPECT_FLOAT_EQ(DistanceToPlane(&point, &plane), 4.0f);
    br_vector4 negated;
    NegatePlane(&negated, &plane);
    EXPECT_FLOAT_EQ(DistanceToPlane(&point, &negated), -4.0f);
    SetPlane(&plane, 1.0f, 0.0f, 0.0f, 5.0f);
    EXPECT_FLOAT_EQ(DistanceToPlane(&point, &plane), 0.0f);

    // 2 * 3 - 6 is exactly 0, so the point lies on the plane and counts as in front. With 7 it is
    // behind.
    EXPECT_EQ(PointInFrontOfPlane(&point, &normal, 6.0f), 1);
    EXPECT_EQ(PointInFrontOfPlane(&point, &normal, 7.0f), 0);
    br_vector3 zero = {{0.0f, 0.0f, 0.0f}};
    // The zero normal turns the product into a zero, whatever the distance.
    EXPECT_EQ(PointInFrontOfPlane(&point, &zero, 1000.0f), 1);
}

TEST(Vectors, BoundsAndNonZero) {
    br_bounds3 src = {{{-1.0f, -2.0f, -3.0f}}, {{1.0f, 2.0f, 3.0f}}};
    br_bounds3 dst = {};
    CopyBounds(&dst, &src);
    EXPECT_EQ(dst.max.v[2], 3.0f);
    EXPECT_EQ(dst.min.v[1], -2.0f);
    // Negative zero must count as zero, and so must not-a-number, while 1e-30 counts as non-zero
    // because there is no tolerance.
    br_vector3 zero = {{0.0f, -0.0f, 0.0f}};
    br_vector3 nan = {{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f}};
    br_vector3 small = {{0.0f, 0.0f, 1e-30f}};
    EXPECT_EQ(IsVectorNonZero(&zero), 0);
    EXPECT_EQ(IsVectorNonZero(&nan), 0);
    EXPECT_EQ(IsVectorNonZero(&small), 1);
}

TEST(Vectors, ReduceTowardsZero) {
    br_vector3 v = {{1.0f, -1.0f, 0.0f}};
    // The first component would overshoot to -1 and is stopped at 0; the second goes from -1 to
    // -0.5 and keeps its sign.
    br_vector3 d = {{2.0f, -0.5f, 0.0f}};
    ReduceTowardsZero(&v, &d);
    EXPECT_EQ(v.v[0], 0.0f);
    EXPECT_EQ(v.v[1], -0.5f);
    EXPECT_EQ(v.v[2], 0.0f);
    br_vector3 w = {{3.0f, 0.0f, -2.0f}};
    br_vector3 e = {{1.0f, -1.0f, -3.0f}};
    ReduceTowardsZero(&w, &e);
    EXPECT_EQ(w.v[0], 2.0f);
    EXPECT_EQ(w.v[1], 0.0f);  // it was 0
    EXPECT_EQ(w.v[2], 0.0f);  // changed sign
}

TEST(Vectors, CrossOrPerpendicular) {
    br_vector3 x = {{1.0f, 0.0f, 0.0f}};
    br_vector3 y = {{0.0f, 2.0f, 0.0f}};
    br_vector3 out;
    CrossOrPerpendicular(&out, &x, &y);
    EXPECT_FLOAT_EQ(out.v[2], 2.0f);
    EXPECT_FLOAT_EQ(out.v[0], 0.0f);

    // Opposite, scaled, almost equal and zero second vectors: each must take the fallback, since
    // its cross product is zero or too small to give a direction.
    br_vector3 cases[][2] = {
        {{{0.0f, 3.0f, 0.0f}}, {{0.0f, -1.0f, 0.0f}}},
        {{{1.0f, 2.0f, 3.0f}}, {{2.0f, 4.0f, 6.0f}}},
        {{{0.3f, -0.7f, 0.1f}}, {{0.3f, -0.7f, 0.1000001f}}},
        {{{5.0f, 0.0f, 1.0f}}, {{0.0f, 0.0f, 0.0f}}},
    };
    for (auto& c : cases) {
        CrossOrPerpendicular(&out, &c[0], &c[1]);
        float length = std::sqrt(out.v[0] * out.v[0] + out.v[1] * out.v[1] + out.v[2] * out.v[2]);
        float a_length = std::sqrt(c[0].v[0] * c[0].v[0] + c[0].v[1] * c[0].v[1] + c[0].v[2] * c[0].v[2]);
        // A raw cross product of these pairs would be close to zero length and fail here; the
        // fallback is at least 0.81 times a's length.
        EXPECT_GT(length, 0.5f * a_length);
        float dot = out.v[0] * c[0].v[0] + out.v[1] * c[0].v[1] + out.v[2] * c[0].v[2];
        // Divided by both lengths, the dot product is the cosine of the angle, so the limit does
        // not depend on the size of a.
        EXPECT_NEAR(dot / (length * a_length), 0.0f, 1e-6f);
    }
    CrossOrPerpendicular(&x, &x, &y);  // aliasing
    EXPECT_FLOAT_EQ(x.v[2], 2.0f);
}

TEST(Packing, FloatsInRange) {
    EXPECT_EQ(PackFloatInRange(-5.0f, 0.0f, 10.0f), 0);
    EXPECT_EQ(PackFloatInRange(10.0f, 0.0f, 10.0f), 65535);
    EXPECT_EQ(PackFloatInRange(20.0f, 0.0f, 10.0f), 65535);
    EXPECT_EQ(PackFloatInRange(5.0f, 0.0f, 10.0f), 32768);
    EXPECT_EQ(PackFloatInRange(std::numeric_limits<float>::quiet_NaN(), 0.0f, 10.0f), 0);
    // An empty range packs as 0 instead of dividing by zero.
    EXPECT_EQ(PackFloatInRange(1.0f, 3.0f, 3.0f), 0);
    EXPECT_FLOAT_EQ(UnpackFloatInRange(65535, -2.0f, 2.0f), 2.0f);
    EXPECT_FLOAT_EQ(UnpackFloatInRange(0, -2.0f, 2.0f), -2.0f);
    br_vector3 v = {{-1.0f, 0.25f, 1.0f}};
    uint16_t packed[3];
    PackVectorInRange(packed, &v, -1.0f, 1.0f);
    br_vector3 back;
    UnpackVectorInRange(&back, packed, -1.0f, 1.0f);
    for (int i = 0; i < 3; i++) {
        // The range is 2 wide, so this tolerance is one packed step.
        EXPECT_NEAR(back.v[i], v.v[i], 2.0f / 65535.0f);
    }
}

TEST(Packing, IdentityMatrix) {
    br_matrix34 m = Identity();
    tPacked_matrix packed;
    // Starts at a value PackMatrix never stores, so the check below proves that the flag was
    // written.
    int flag = -1;
    PackMatrix(&packed, &flag, &m);
    EXPECT_EQ(flag, 0);
    // (1 + 1.1) * 65535 / 2.2 is about 62556.1. A zero element falls on 32767.5 and rounds up to
    // 32768.
    EXPECT_EQ(packed.rotation[0], 62556);
    EXPECT_EQ(packed.rotation[1], 32768);
    EXPECT_EQ(packed.rotation[2], 32768);
    EXPECT_EQ(packed.translation[0], 32768);
    br_matrix34 back;
    UnpackMatrix(&back, &packed, flag);
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 3; c++) {
            // Both tolerances are just over one step: 600 / 65535 for the translation and 2.2 /
            // 65535 for the rotation.
            EXPECT_NEAR(back.m[r][c], m.m[r][c], r == 3 ? 0.01f : 0.00004f) << r << "," << c;
        }
    }
}

TEST(Packing, TranslationShiftAndClamp) {
    struct tCase {
        float x;
        int flag;
        float unpacked_x;
        // The first case allows for rounding; the other three land on an end of the packed range,
        // which unpacks almost exactly.
        float tolerance;
    } cases[] = {{1200.0f, 1, 1200.0f, 0.0092f},
                 {400.0f, 0, 300.0f, 0.0001f},
                 {500.0f, 1, 700.0f, 0.0001f},
                 {-1000.0f, 0, -300.0f, 0.0001f}};
    for (const tCase& c : cases) {
        br_matrix34 m = Identity();
        m.m[3][0] = c.x;
        tPacked_matrix packed;
        int flag;
        PackMatrix(&packed, &flag, &m);
        EXPECT_EQ(flag, c.flag) << c.x;
        br_matrix34 back;
        UnpackMatrix(&back, &packed, flag);
        EXPECT_NEAR(back.m[3][0], c.unpacked_x, c.tolerance) << c.x;
    }
}

TEST(Packing, ParallelRowsGiveTheXAxisForTheThird) {
    tPacked_matrix packed;
    // 62556 unpacks to about 1, so both rows are (1, 1, 1) before they are scaled to 1 / sqrt(3) =
    // 0.57735.
    for (uint16_t& value : packed.rotation) value = 62556;  // rows 0 and 1 alike
    for (uint16_t& value : packed.translation) value = 0;
    br_matrix34 back;
    UnpackMatrix(&back, &packed, 0);
    EXPECT_NEAR(back.m[0][0], 0.57735f, 1e-5f);
    EXPECT_NEAR(back.m[1][2], 0.57735f, 1e-5f);
    EXPECT_EQ(back.m[2][0], 1.0f);  // their cross product is 0
    EXPECT_EQ(back.m[2][1], 0.0f);
    EXPECT_NEAR(back.m[3][1], -300.0f, 1e-4f);
}

TEST(Packing, RotatedMatrixRoundTrips) {
    float c = std::cos(0.6f), s = std::sin(0.6f);
    br_matrix34 m = Identity();
    m.m[0][0] = c;
    m.m[0][1] = s;
    m.m[1][0] = -s;
    m.m[1][1] = c;
    m.m[3][0] = -12.5f;
    // Close to the limit of 300, but still inside it, so it must come back without being clamped.
    m.m[3][2] = 299.0f;
    tPacked_matrix packed;
    int flag;
    PackMatrix(&packed, &flag, &m);
    br_matrix34 back;
    UnpackMatrix(&back, &packed, flag);
    for (int r = 0; r < 4; r++) {
        for (int col = 0; col < 3; col++) {
            // Row 2 is not packed, so its check covers the cross product in UnpackMatrix. 0.005 is
            // a little over half a translation step.
            EXPECT_NEAR(back.m[r][col], m.m[r][col], r == 3 ? 0.005f : 0.0001f);
        }
    }
}

}  // namespace
