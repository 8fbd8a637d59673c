/*
 * Checks the generator and the scalar helpers against fixed values and at the ends of their
 * ranges. The generator's state is global, so the tests that draw numbers seed it before they
 * depend on a result. SeedForMaximum and SeedForZero search for a seed whose next draw is 32767 or
 * 0, and a test calls them again before each draw it wants at that extreme, since a draw moves the
 * state on. Float classification is tested with infinity, NaN and the largest finite float.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(Random, ClassicSequenceFromSeedOne) {
    SeedRandom(1);
    EXPECT_EQ(NextRandom(), 41);
    EXPECT_EQ(NextRandom(), 18467);
    EXPECT_EQ(NextRandom(), 6334);
    EXPECT_EQ(NextRandom(), 26500);
}

TEST(Random, SameSeedSameSequence) {
    std::vector<int> first, second;
    SeedRandom(987654321u);
    for (int i = 0; i < 50; i++) first.push_back(NextRandom());
    SeedRandom(987654321u);
    for (int i = 0; i < 50; i++) second.push_back(NextRandom());
    EXPECT_EQ(first, second);
}

// The state after one step that gives the largest output, 32767.
void SeedForMaximum() {
    // (state * 214013 + 2531011) >> 16 & 0x7fff == 0x7fff: search a seed.
    for (uint32_t seed = 0;; seed++) {
        SeedRandom(seed);
        if (NextRandom() == 32767) {
            // The trial draw moved the state, so the seed is set again and the caller's next draw
            // is the 32767 just found.
            SeedRandom(seed);
            return;
        }
    }
}

void SeedForZero() {
    for (uint32_t seed = 0;; seed++) {
        SeedRandom(seed);
        if (NextRandom() == 0) {
            SeedRandom(seed);
            return;
        }
    }
}

TEST(Random, IntRangesAtTheExtremes) {
    SeedForMaximum();
    EXPECT_EQ(RandomIntInRange(1, 6), 6);
    SeedForMaximum();
    EXPECT_EQ(RandomIntInRange(0, 0), 0);
    SeedForMaximum();
    EXPECT_EQ(RandomIntSymmetric(0), 0);
    SeedForMaximum();
    EXPECT_EQ(RandomIntSymmetric(3), 3);
    SeedForZero();
    EXPECT_EQ(RandomIntSymmetric(3), -3);
    SeedForZero();
    EXPECT_EQ(RandomIntInRange(-5, 5), -5);
    // Wide ranges do not overflow.
    SeedForMaximum();
    // The span is 4000000001 and its product with the draw needs 64 bits; the draw 32767 gives
    // 1999877930, one step of about 122070 short of the top.
    int wide = RandomIntInRange(-2000000000, 2000000000);
    EXPECT_GT(wide, 1999800000);
    EXPECT_LE(wide, 2000000000);
    SeedForMaximum();
    EXPECT_GT(RandomIntSymmetric(2000000000), 1999800000);
    SeedRandom(7);
    for (int i = 0; i < 2000; i++) {
        int r = RandomIntInRange(1, 6);
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 6);
    }
}

TEST(Random, ChanceInPercent) {
    SeedRandom(3);
    for (int i = 0; i < 500; i++) ASSERT_EQ(ChanceInPercent(100), 1);
    uint32_t before = GetRandomState();
    EXPECT_EQ(ChanceInPercent(0), 0);
    EXPECT_EQ(GetRandomState(), before);  // no draw
    SeedForMaximum();
    // The largest draw scales to 99, which is not below 99.
    EXPECT_EQ(ChanceInPercent(99), 0);
    SeedForZero();
    EXPECT_EQ(ChanceInPercent(1), 1);
}

TEST(Random, FloatRanges) {
    SeedForZero();
    EXPECT_EQ(RandomFloatInRange(2.0f, 1.0f), 2.0f);
    SeedForMaximum();
    // 2 - 32767 / 32768 is about 1.00003, just above the end that is not reached.
    float down = RandomFloatInRange(2.0f, 1.0f);
    EXPECT_GT(down, 1.0f);
    EXPECT_LT(down, 1.0001f);
    SeedForMaximum();
    EXPECT_LT(RandomFloatInRangeCopy(0.0f, 1.0f), 1.0f);
    SeedForZero();
    EXPECT_EQ(RandomFloatSymmetric(4.0f), -4.0f);
    SeedForMaximum();
    // -4 + 8 * 32767 / 32768 is about 3.99976.
    float top = RandomFloatSymmetricCopy(4.0f);
    EXPECT_LT(top, 4.0f);
    EXPECT_GT(top, 3.999f);
    SeedRandom(1);  // R = 41
    EXPECT_FLOAT_EQ(RandomFloatInRange(10.0f, 20.0f), 10.0f + 10.0f * 41.0f / 32768.0f);
}

TEST(Random, ChanceOverTime) {
    SeedForZero();
    EXPECT_EQ(ChanceOverTime(0, 1.0f), 1);  // R / 32768 = 0 <= 0
    SeedForMaximum();
    // 32767 / 32768 is about 0.99997, above the threshold 0.99 but below the 1.0 of the next case.
    EXPECT_EQ(ChanceOverTime(1000, 0.99f), 0);
    SeedForMaximum();
    EXPECT_EQ(ChanceOverTime(1000, 1.0f), 1);
}

TEST(ScalarHelpers, Values) {
    EXPECT_DOUBLE_EQ(Squared(-3.0), 9.0);
    EXPECT_EQ(SignOf(-7), -1);
    EXPECT_EQ(SignOf(0), 0);
    EXPECT_EQ(SignOf(12), 1);
    EXPECT_EQ(FloatSignOf(2.5f), 1.0f);
    EXPECT_EQ(FloatSignOf(0.0f), 0.0f);
    EXPECT_EQ(FloatSignOf(-0.1f), -1.0f);
    EXPECT_FLOAT_EQ(FractionalPart(-1.25f), -0.25f);
    EXPECT_FLOAT_EQ(FractionalPart(3.75f), 0.75f);
    // A float this large has no fractional bits, so x equals its own integer part.
    EXPECT_EQ(FractionalPart(1e20f), 0.0f);
    EXPECT_NEAR(TanDegrees(45.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(TanDegrees(-30.0f), -0.57735f, 1e-5f);
    int x = 0;
    EXPECT_EQ(IsNonNull(&x), 1);
    EXPECT_EQ(IsNonNull(nullptr), 0);
}

TEST(ScalarHelpers, InvalidFloats) {
    float inf = std::numeric_limits<float>::infinity();
    float nan = std::numeric_limits<float>::quiet_NaN();
    float big = std::numeric_limits<float>::max();
    EXPECT_EQ(IsFloatInvalid(nullptr), 0);
    EXPECT_EQ(IsFloatInvalid(&inf), 1);
    EXPECT_EQ(IsFloatInvalid(&nan), 1);
    EXPECT_EQ(IsFloatInvalid(&big), 0);
    br_vector3 fine = {{1.0f, -2.0f, big}};
    // The infinity is negative and last, so the sign must be ignored and the third component
    // looked at.
    br_vector3 bad = {{1.0f, 2.0f, -inf}};
    EXPECT_EQ(IsVectorInvalid(&fine), 0);
    EXPECT_EQ(IsVectorInvalid(&bad), 1);
    EXPECT_EQ(IsVectorInvalid(nullptr), 0);
    br_vector2 pair = {{nan, 0.0f}};
    br_vector4 quad = {{0.0f, 0.0f, 0.0f, 1.0f}};
    EXPECT_EQ(IsPairInvalid(&pair), 1);
    EXPECT_EQ(IsQuadInvalid(&quad), 0);
    // Changing the last component alone shows that the fourth one is tested too.
    quad.v[3] = inf;
    EXPECT_EQ(IsQuadInvalid(&quad), 1);
}

}  // namespace
