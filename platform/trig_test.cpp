/*
 * Checks the table trigonometry against literal values, the C library's functions and hand-worked
 * matrices. Exact or near-exact comparison is used where the code reads a table entry directly,
 * and wider tolerances where it searches or approximates. The matrix tests use angles that
 * truncate to a known whole degree, so the expected cells follow from the table. They also pin the
 * multiplication order, which shows in what happens to the translation row.
 */
#include "platform/trig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Trig, SineAndCosineOfWholeDegrees) {
    // The rows cover the four quadrants, negative angles and angles beyond a turn. -360 and -720
    // reduce to 360 rather than 0, and their sine of minus zero still equals 0.
    struct tCase {
        int degrees;
        float sine;
        float cosine;
    } cases[] = {
        {30, 0.5f, 0.866025f},
        {-30, -0.5f, 0.866025f},
        {390, 0.5f, 0.866025f},
        {-360, 0.0f, 1.0f},
        {0, 0.0f, 1.0f},
        {180, 0.0f, -1.0f},
        {-90, -1.0f, 0.0f},
        {90, 1.0f, 0.0f},
        {135, 0.707107f, -0.707107f},
        {225, -0.707107f, -0.707107f},
        {300, -0.866025f, 0.5f},
        {-720, 0.0f, 1.0f},
        {359, -0.017452f, 0.999848f},
        {2147483647, 0.0f, 0.0f},
    };
    for (const tCase& c : cases) {
        // This row's sine and cosine fields are not used. The extreme integers are compared with
        // the angles they reduce to.
        if (c.degrees == 2147483647) {
            // 2147483647 mod 360 = 127; -2147483648 reduces to 360 - 128.
            EXPECT_EQ(SinWholeDegrees(c.degrees), SinWholeDegrees(127));
            EXPECT_EQ(SinWholeDegrees(-2147483647 - 1), SinWholeDegrees(232));
            continue;
        }
        EXPECT_FLOAT_EQ(SinWholeDegrees(c.degrees), c.sine) << c.degrees;
        EXPECT_FLOAT_EQ(CosWholeDegrees(c.degrees), c.cosine) << c.degrees;
    }
    // Both lookups read entry 45, so the quotient is exactly 1 in magnitude.
    EXPECT_FLOAT_EQ(TanWholeDegrees(45), 1.0f);
    EXPECT_FLOAT_EQ(TanWholeDegrees(-45), -1.0f);
    // An infinity from dividing by zero would fail here; the function returns the largest float
    // instead.
    EXPECT_TRUE(std::isfinite(TanWholeDegrees(90)));
    EXPECT_GT(TanWholeDegrees(90), 1e30f);
    EXPECT_LT(TanWholeDegrees(270), -1e30f);
}

TEST(Trig, TableMatchesTheSine) {
    for (int i = 0; i <= 90; i++) {
        // Rounding to six decimals allows an error of 5e-7, and the extra 0.1e-7 leaves room for
        // float storage.
        EXPECT_NEAR(gSin_degrees[i], std::sin(i * 3.14159265358979 / 180.0), 5.1e-7) << i;
    }
}

TEST(Trig, SixteenBitAngles) {
    // One unit below a quarter turn is 89.99 degrees, which truncates to 89 and does not round to
    // 90.
    EXPECT_EQ(Angle16ToWholeDegrees(16383), 89);
    EXPECT_EQ(Angle16ToWholeDegrees(16384), 90);
    EXPECT_EQ(Angle16ToWholeDegrees(65535), 359);
    EXPECT_FLOAT_EQ(SinAngle16(16383), 0.999848f);
    EXPECT_FLOAT_EQ(SinAngle16(16384), 1.0f);
    EXPECT_FLOAT_EQ(CosAngle16(32768), -1.0f);
    EXPECT_FLOAT_EQ(TanAngle16(8192), 1.0f);
}

TEST(Trig, ArcSineAndCosine) {
    float one = ArcSinDegrees(1.0f);
    // The search returns the lower end of its last bracket, 89.40625 for an input of 1, so 90
    // itself is not reached.
    EXPECT_GE(one, 89.0f);
    EXPECT_LT(one, 90.0f);
    // Both ends of the bracket are 0 here, so the search loop does not run and the result is
    // exact.
    EXPECT_EQ(ArcSinDegrees(0.0f), 0.0f);
    EXPECT_NEAR(ArcSinDegrees(0.5f), 30.0f, 1.0f);
    EXPECT_NEAR(ArcSinDegrees(-0.5f), -30.0f, 1.0f);
    EXPECT_NEAR(ArcCosDegrees(0.5f), 60.0f, 1.0f);
    EXPECT_NEAR(ArcCosDegrees(-0.5f), 120.0f, 1.0f);
    EXPECT_NEAR(ArcCosDegrees(1.0f), 0.0f, 1.0f);
    EXPECT_NEAR(ArcCosDegrees(-1.0f), 180.0f, 1.0f);
    // Out of range and not-a-number inputs stay within the table.
    EXPECT_EQ(ArcSinDegrees(7.0f), one);
    // Clamping happens before the sign is split off, so an out-of-range input matches the limit
    // exactly.
    EXPECT_EQ(ArcSinDegrees(-7.0f), -one);
    EXPECT_EQ(ArcSinDegrees(std::nanf("")), 0.0f);
    for (int i = -100; i <= 100; i++) {
        float x = i / 100.0f;
        float expected = (float)(std::asin(x) * 180.0 / 3.14159265358979);
        // The final bracket is under a degree wide, which gives the tolerance of 1 across the
        // range.
        EXPECT_NEAR(ArcSinDegrees(x), expected, 1.0f) << x;
    }
}

TEST(Trig, ApproxAtan2) {
    EXPECT_FLOAT_EQ(ApproxAtan2Degrees(1.0f, 1.0f), 45.0f);
    EXPECT_FLOAT_EQ(ApproxAtan2Degrees(1.0f, 0.0f), 90.0f);
    EXPECT_FLOAT_EQ(ApproxAtan2Degrees(-1.0f, 0.0f), 270.0f);
    EXPECT_FLOAT_EQ(ApproxAtan2Degrees(0.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(ApproxAtan2Degrees(0.0f, -1.0f), 180.0f);
    EXPECT_FLOAT_EQ(ApproxAtan2Degrees(-1.0f, 1.0f), 315.0f);
    EXPECT_FLOAT_EQ(ApproxAtan2Degrees(-1.0f, -1.0f), 225.0f);
    EXPECT_FLOAT_EQ(ApproxAtan2Degrees(1.0f, -1.0f), 135.0f);
    EXPECT_FLOAT_EQ(ApproxAtan2Degrees(2.0f, 1.0f), 67.5f);  // 45 x (2 - 1/2)
    // The octant formula rounds to a full 360 for this input, and the wrap brings it to 0.
    EXPECT_LT(ApproxAtan2Degrees(-1e-30f, 1.0f), 360.0f);
    EXPECT_EQ(ApproxAtan2Angle16(1.0f, 0.0f), 16380);
    EXPECT_EQ(ApproxAtan2Angle16(-1.0f, 0.0f), 49140);
    EXPECT_EQ(ApproxAtan2Angle16(0.0f, 0.0f), 0);
    // 8192 * (2 - 0.0001) is 16383.18, which truncates to 16383. That lies above the fixed 16380
    // returned on the axis itself.
    br_angle near_quarter = ApproxAtan2Angle16(1.0f, 0.0001f);
    EXPECT_LT(near_quarter, 16384);
    EXPECT_GT(near_quarter, 16380);
    EXPECT_EQ(ApproxAtan2Angle16(1.0f, 1.0f), 8192);
    EXPECT_EQ(ApproxAtan2Angle16(-1e-30f, 1.0f), 0);  // a whole turn wraps to 0
    // A NaN fails the comparisons in the octant formula and comes out as NaN, which the function
    // turns into 0.
    EXPECT_EQ(ApproxAtan2Angle16(std::nanf(""), 1.0f), 0);
    // Within each octant the result stays within about 4 degrees of the truth.
    for (int a = 0; a < 360; a += 7) {
        double r = a * 3.14159265358979 / 180.0;
        float got = ApproxAtan2Degrees((float)std::sin(r), (float)std::cos(r));
        double diff = std::fabs(got - a);
        // Takes the short way round: 359 against 1 is 2 degrees apart, not 358.
        if (diff > 180.0) diff = 360.0 - diff;
        // The gap between 45t and the arctangent of t peaks at about 4.07 degrees near t = 0.52,
        // just inside this limit.
        EXPECT_LT(diff, 4.2) << a;
    }
}

// The reference to an array of fixed size makes the compiler reject a table that is not 4 by 3.
// The tolerance is absolute because many expected cells are 0.
void ExpectRows(const br_matrix34& m, const float (&rows)[4][3]) {
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 3; c++) {
            EXPECT_NEAR(m.m[r][c], rows[r][c], 1e-6f) << r << "," << c;
        }
    }
}

TEST(Trig, RotationMatrices) {
    // One unit less, 5461, would be 29.998 degrees and truncate to 29.
    const br_angle a30 = 5462;  // 30.003 degrees: whole degrees 30
    const float k = 0.866025f, s = 0.5f;
    br_matrix34 m;
    SetMatrixRotationX(&m, a30);
    ExpectRows(m, {{1, 0, 0}, {0, k, s}, {0, -s, k}, {0, 0, 0}});
    SetMatrixRotationY(&m, a30);
    ExpectRows(m, {{k, 0, -s}, {0, 1, 0}, {s, 0, k}, {0, 0, 0}});
    SetMatrixRotationZ(&m, a30);
    ExpectRows(m, {{k, s, 0}, {-s, k, 0}, {0, 0, 1}, {0, 0, 0}});
    br_vector3 z_axis = {{0.0f, 0.0f, 1.0f}};
    br_matrix34 about_axis;
    // m still holds the z rotation from above, so the general axis form must reproduce it.
    SetMatrixRotationAxis(&about_axis, a30, &z_axis);
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 3; c++) {
            EXPECT_NEAR(about_axis.m[r][c], m.m[r][c], 1e-6f);
        }
    }
}

TEST(Trig, PreAndPostRotation) {
    const br_angle quarter = 16384;
    // A translation row shows the order: pre-rotation keeps it, post rotates it.
    br_matrix34 m = {};
    // An identity rotation with translation (1, 0, 0).
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
    m.m[3][0] = 1.0f;
    br_matrix34 pre = m;
    PreRotateMatrixZ(&pre, quarter);
    ExpectRows(pre, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 0, 0}});
    br_matrix34 post = m;
    PostRotateMatrixZ(&post, quarter);
    ExpectRows(post, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}});

    // Successive post-rotations apply in call order, x first and then y.
    br_matrix34 x_then = m;
    PostRotateMatrixX(&x_then, quarter);
    PostRotateMatrixY(&x_then, quarter);
    // (1, 0, 0) -> x rotation keeps it -> y rotation (k, 0, -s) gives (0, 0, -1).
    EXPECT_NEAR(x_then.m[3][2], -1.0f, 1e-6f);

    br_vector3 y_axis = {{0.0f, 1.0f, 0.0f}};
    br_matrix34 by_axis = m, by_y = m;
    PreRotateMatrixAxis(&by_axis, 5462, &y_axis);
    PreRotateMatrixY(&by_y, 5462);
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 3; c++) {
            EXPECT_NEAR(by_axis.m[r][c], by_y.m[r][c], 1e-6f);
        }
    }
    // Both matrices are reset, so the post-rotations start from the same input as the
    // pre-rotations did.
    by_axis = m;
    by_y = m;
    PostRotateMatrixAxis(&by_axis, 5462, &y_axis);
    PostRotateMatrixY(&by_y, 5462);
    // The translation (1, 0, 0) turned 30 degrees about y has z = -0.5, so this cell depends on
    // the rotation.
    EXPECT_NEAR(by_axis.m[3][2], by_y.m[3][2], 1e-6f);
    br_matrix34 with_x = m;
    PreRotateMatrixX(&with_x, quarter);
    // Row 1 of an x rotation is (0, cos, sin), which a quarter turn makes (0, 0, 1).
    EXPECT_NEAR(with_x.m[1][2], 1.0f, 1e-6f);
}

TEST(Trig, TwoDimensionalRotation) {
    br_matrix23 m;
    SetMatrixRotation2D(&m, 16384);
    EXPECT_FLOAT_EQ(m.m[0][0], 0.0f);
    EXPECT_FLOAT_EQ(m.m[0][1], 1.0f);
    EXPECT_FLOAT_EQ(m.m[1][0], -1.0f);
    EXPECT_FLOAT_EQ(m.m[2][0], 0.0f);
    // Row 2 is the translation. Setting it to (2, 0) lets the two multiplication orders be told
    // apart.
    m.m[2][0] = 2.0f;
    br_matrix23 pre = m;
    PreRotateMatrix2D(&pre, 16384);
    EXPECT_FLOAT_EQ(pre.m[0][0], -1.0f);  // two quarter turns
    EXPECT_FLOAT_EQ(pre.m[2][0], 2.0f);
    br_matrix23 post = m;
    PostRotateMatrix2D(&post, 16384);
    EXPECT_FLOAT_EQ(post.m[0][0], -1.0f);
    EXPECT_FLOAT_EQ(post.m[2][1], 2.0f);  // the translation turned too
}

}  // namespace
