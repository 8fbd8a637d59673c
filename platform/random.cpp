// The game's pseudo-random generator and scalar helpers.
#include "platform/random.h"

#include <cmath>
#include <cstring>

namespace {

uint32_t gRandom_state = 1;

const double kInverse_32768 = 3.0517578125e-05;

// Tests the stored bits, not the value: the mask drops sign and fraction, so either infinity and
// any NaN match, while the largest finite float, 0x7F7FFFFF, does not.
int FloatBitsInvalid(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) == 0x7F800000u;
}

}  // namespace

void SeedRandom(uint32_t seed) { gRandom_state = seed; }

int NextRandom() {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. From state 1 the new
    // state is 2745024, and shifted right by 16 bits it gives 41.
    gRandom_state = gRandom_state * 214013u + 2531011u;
    return (int)((gRandom_state >> 16) & 0x7FFFu);
}

int NextRandomOf(tRandom_stream* stream) {
    stream->state = stream->state * 214013u + 2531011u;
    return (int)((stream->state >> 16) & 0x7FFFu);
}

uint32_t GetRandomState() { return gRandom_state; }

// The products are taken in 64 bits so that wide ranges cannot overflow;
// for ranges that fit, the results are the 32-bit ones.
int RandomIntInRange(int low, int high) {
    int64_t r = NextRandom();
    int64_t span = (int64_t)high - (int64_t)low + 1;
    // A draw below 32768 keeps the quotient below span, so high is the top result: for 1..6 the
    // draw 32767 gives 196602 / 32768 = 5, then 6.
    return (int)((int64_t)low + (r * span) / 32768);
}

int RandomIntSymmetric(int extent) {
    int64_t r = NextRandom();
    int64_t span = 2 * (int64_t)extent + 1;
    return (int)(-(int64_t)extent + (r * span) / 32768);
}

int ChanceInPercent(int percent) {
    if (percent == 0) {
        return 0;
    }
    // The scaled draw is 0..99, so 100 always succeeds; 1 percent succeeds for draws 0 to 327, as
    // 328 * 100 / 32768 is already 1.
    return (NextRandom() * 100) / 32768 < percent;
}

int ChanceOverTime(int milliseconds, float rate) {
    float r = (float)NextRandom() / 32768.0f;
    // Equality counts, so a draw of 0 succeeds even when the threshold is 0. With 20 ms and rate
    // 0.5 the threshold is 0.01.
    return r <= (float)milliseconds * rate * 0.001f;
}

float RandomFloatInRange(float low, float high) {
    double r = NextRandom();
    // A low above high simply runs downwards: from 2 to 1 the largest draw gives about 1.00003.
    return (float)((double)low + ((double)high - (double)low) * r * kInverse_32768);
}

float RandomFloatInRangeCopy(float low, float high) { return RandomFloatInRange(low, high); }

float RandomFloatSymmetric(float extent) {
    double r = NextRandom();
    return (float)(-(double)extent + 2.0 * (double)extent * r * kInverse_32768);
}

float RandomFloatSymmetricCopy(float extent) { return RandomFloatSymmetric(extent); }

double Squared(double x) { return x * x; }

int IsNonNull(const void* pointer) { return pointer != nullptr; }

int SignOf(int n) { return n > 0 ? 1 : (n < 0 ? -1 : 0); }

float FloatSignOf(float x) {
    if (x > 0.0f) {
        return 1.0f;
    }
    // Negative zero also compares equal here and comes back as plain zero.
    if (x == 0.0f) {
        return 0.0f;
    }
    return -1.0f;
}

float FractionalPart(float x) { return x - std::trunc(x); }

float TanDegrees(float degrees) {
    double radians = (double)degrees * 0.017453292519943295;
    return (float)(std::sin(radians) / std::cos(radians));
}

int IsFloatInvalid(const float* value) { return value != nullptr && FloatBitsInvalid(*value); }

int IsPairInvalid(const br_vector2* pair) {
    return pair != nullptr && (FloatBitsInvalid(pair->v[0]) || FloatBitsInvalid(pair->v[1]));
}

int IsVectorInvalid(const br_vector3* vector) {
    return vector != nullptr &&
           (FloatBitsInvalid(vector->v[0]) || FloatBitsInvalid(vector->v[1]) || FloatBitsInvalid(vector->v[2]));
}

int IsQuadInvalid(const br_vector4* quad) {
    return quad != nullptr && (FloatBitsInvalid(quad->v[0]) || FloatBitsInvalid(quad->v[1]) ||
                               FloatBitsInvalid(quad->v[2]) || FloatBitsInvalid(quad->v[3]));
}
