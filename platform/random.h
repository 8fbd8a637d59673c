// The game's one pseudo-random generator, its range and chance helpers, and
// a few scalar helpers.
#ifndef PLATFORM_RANDOM_H
#define PLATFORM_RANDOM_H

#include <cstdint>

#include "kit/maths.h"

// The classic runtime-library linear congruential generator: a 32-bit state,
// state = state * 214013 + 2531011, output (state >> 16) & 0x7FFF. Every
// random draw of the game goes through NextRandom. The state starts at 1.
void SeedRandom(uint32_t seed);
int NextRandom();           // 0..32767
uint32_t GetRandomState();  // the raw state (tests, repeatable sequences)
// A generator of its own with the same rule, for draws that must not move
// the game's sequence.
struct tRandom_stream {
    uint32_t state = 1;
};
int NextRandomOf(tRandom_stream* stream);  // 0..32767

// Each draws exactly one value, except ChanceInPercent(0) which draws none.
int RandomIntInRange(int low, int high);           // low..high inclusive (low <= high)
int RandomIntSymmetric(int extent);                // -extent..extent
int ChanceInPercent(int percent);                  // 1 with probability percent %
int ChanceOverTime(int milliseconds, float rate);  // 1 with probability ms * rate / 1000
float RandomFloatInRange(float low, float high);   // low up to (not reaching) high
float RandomFloatInRangeCopy(float low, float high);
float RandomFloatSymmetric(float extent);  // -extent up to (not reaching) extent
float RandomFloatSymmetricCopy(float extent);

// Scalar helpers.
double Squared(double x);
int IsNonNull(const void* pointer);
int SignOf(int n);
float FloatSignOf(float x);
float FractionalPart(float x);  // x minus its integer part: -1.25 gives -0.25
float TanDegrees(float degrees);

// 1 when the pointer is not null and a float's exponent bits are all ones
// (infinity or not-a-number); a null pointer gives 0.
int IsFloatInvalid(const float* value);
int IsPairInvalid(const br_vector2* pair);
int IsVectorInvalid(const br_vector3* vector);
int IsQuadInvalid(const br_vector4* quad);

#endif
