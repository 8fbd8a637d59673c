// Vector and plane helpers and the 16-bit packing rules.
#include "platform/vectors.h"

#include <cmath>

namespace {

br_scalar Dot3(const br_scalar* a, const br_scalar* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Works in locals first, so out may be the same array as a or b. CrossOrPerpendicular relies on
// this when its out is its a.
void Cross3(br_scalar* out, const br_scalar* a, const br_scalar* b) {
    br_scalar x = a[1] * b[2] - a[2] * b[1];
    br_scalar y = a[2] * b[0] - a[0] * b[2];
    br_scalar z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Not-a-number fails both tests and comes back unchanged, so RoundToU16 has to deal with it.
br_scalar Clamp(br_scalar value, br_scalar low, br_scalar high) {
    if (value < low) {
        return low;
    }
    if (value > high) {
        return high;
    }
    return value;
}

// Adds 0.5 and truncates; anything outside 0..65535 (or not a number) is
// held to the range.
uint16_t RoundToU16(br_scalar scaled) {
    br_scalar rounded = scaled + 0.5f;
    // Negated so that not-a-number, which fails any ordered comparison, returns here and never
    // reaches the integer conversion.
    if (!(rounded >= 0.0f)) {
        return 0;
    }
    if (rounded >= 65535.0f) {
        return 65535;
    }
    return (uint16_t)(int32_t)rounded;
}

// Rotation elements are packed over -1.1..1.1, a margin of 0.1 beyond a unit row's own range. One
// packed step is about 0.0000336.
const br_scalar kRow_scale = 29788.637f;              // 65535 / 2.2
const br_scalar kRow_unscale = 0.00003356985f;        // 2.2 / 65535
// Translations are packed over -300..300, so one step is about 0.0092. Each scale must stay the
// reciprocal of its unscale.
const br_scalar kTranslation_scale = 109.225f;        // 65535 / 600
const br_scalar kTranslation_unscale = 0.009155413f;  // 600 / 65535
const br_scalar kShortest_row = 2.3841858e-07f;       // 2^-22

// A row too short to have a direction, or one whose length is not a number, becomes the x axis
// instead of being divided by almost nothing.
void NormaliseRow(br_scalar* row) {
    br_scalar length = std::sqrt(Dot3(row, row));
    if (length > kShortest_row) {
        row[0] /= length;
        row[1] /= length;
        row[2] /= length;
    } else {
        row[0] = 1.0f;
        row[1] = 0.0f;
        row[2] = 0.0f;
    }
}

}  // namespace

// Points are row vectors (p x R + T), so the dot products with the rows apply the transpose of R.
// That equals the inverse only while the rows are orthonormal. The difference is copied to d
// first, so out may be point.
void PointToMatrixFrame(br_vector3* out, const br_vector3* point, const br_matrix34* matrix) {
    br_scalar d[3] = {point->v[0] - matrix->m[3][0], point->v[1] - matrix->m[3][1], point->v[2] - matrix->m[3][2]};
    br_scalar x = Dot3(d, matrix->m[0]);
    br_scalar y = Dot3(d, matrix->m[1]);
    br_scalar z = Dot3(d, matrix->m[2]);
    out->v[0] = x;
    out->v[1] = y;
    out->v[2] = z;
}

// The result is in units of the normal's length: with normal (0, 2, 0), distance 4 and a point at
// y = 3 it is 2 * 3 - 4 = 2, though the point is 1 away.
br_scalar SignedPlaneDistance(const br_vector3* point, const br_vector3* normal, br_scalar distance) {
    return Dot3(point->v, normal->v) - distance;
}

br_scalar DistanceToPlane(const br_vector3* point, const br_vector4* plane) {
    return Dot3(point->v, plane->v) - plane->v[3];
}

// A point on the plane counts as in front. The squared length of the normal never changes the
// sign, but makes the product zero for a zero normal, which then has every finite point in front.
int PointInFrontOfPlane(const br_vector3* point, const br_vector3* normal, br_scalar distance) {
    return (Dot3(point->v, normal->v) - distance) * Dot3(normal->v, normal->v) >= 0.0f;
}

void MakePlane(br_vector4* plane, const br_vector3* normal, const br_vector3* point) {
    br_scalar d = Dot3(normal->v, point->v);
    plane->v[0] = normal->v[0];
    plane->v[1] = normal->v[1];
    plane->v[2] = normal->v[2];
    plane->v[3] = d;
}

// The distance flips along with the normal, so the plane holds the same points and only its front
// side changes.
void NegatePlane(br_vector4* out, const br_vector4* plane) {
    for (int i = 0; i < 4; i++) {
        out->v[i] = -plane->v[i];
    }
}

// d is the distance in p . normal = d, not the constant of a form that sums to zero: (1, 0, 0, 5)
// is the plane x = 5.
void SetPlane(br_vector4* plane, br_scalar a, br_scalar b, br_scalar c, br_scalar d) {
    plane->v[0] = a;
    plane->v[1] = b;
    plane->v[2] = c;
    plane->v[3] = d;
}

void CopyBounds(br_bounds3* dst, const br_bounds3* src) { *dst = *src; }

int IsVectorNonZero(const br_vector3* v) {
    // A not-a-number component compares unequal but does not count.
    for (int i = 0; i < 3; i++) {
        if (v->v[i] < 0.0f || v->v[i] > 0.0f) {
            return 1;
        }
    }
    return 0;
}

// Each component is judged alone by the sign of new times old: 3 less 1 gives 2, while -2 less -3
// would give 1 and is held at 0.
void ReduceTowardsZero(br_vector3* v, const br_vector3* d) {
    for (int i = 0; i < 3; i++) {
        br_scalar old = v->v[i];
        br_scalar reduced = old - d->v[i];
        v->v[i] = (reduced * old > 0.0f) ? reduced : 0.0f;
    }
}

void CrossOrPerpendicular(br_vector3* out, const br_vector3* a, const br_vector3* b) {
    // Kept apart from out because a and b are read again below and out may be either of them.
    br_scalar cross[3];
    Cross3(cross, a->v, b->v);
    br_scalar aa = Dot3(a->v, a->v);
    br_scalar bb = Dot3(b->v, b->v);
    // Nearly parallel: the sine of the angle between them is below 1e-4.
    if (Dot3(cross, cross) > 1e-8f * aa * bb) {
        out->v[0] = cross[0];
        out->v[1] = cross[1];
        out->v[2] = cross[2];
        return;
    }
    // a crossed with the axis a leans on least.
    br_scalar axis[3] = {0.0f, 0.0f, 0.0f};
    // The least component holds at most a third of a's squared length, so the result is at least
    // 0.81 times as long as a. For a = (0, 3, 0) the x axis is chosen and gives (0, 0, -3).
    br_scalar ax = std::fabs(a->v[0]), ay = std::fabs(a->v[1]), az = std::fabs(a->v[2]);
    if (ax <= ay && ax <= az) {
        axis[0] = 1.0f;
    } else if (ay <= az) {
        axis[1] = 1.0f;
    } else {
        axis[2] = 1.0f;
    }
    Cross3(out->v, a->v, axis);
}

uint16_t PackFloatInRange(br_scalar value, br_scalar min, br_scalar max) {
    // An empty or reversed range would make the division below meaningless; it packs as 0, which
    // unpacks to min.
    if (!(max > min)) {
        return 0;
    }
    value = Clamp(value, min, max);
    // With 5 in 0..10 this is 32767.5, which rounds to 32768.
    return RoundToU16((value - min) * 65535.0f / (max - min));
}

br_scalar UnpackFloatInRange(uint16_t packed, br_scalar min, br_scalar max) {
    return min + (max - min) * (br_scalar)packed * 1.5259022e-05f;
}

void PackVectorInRange(uint16_t out[3], const br_vector3* v, br_scalar min, br_scalar max) {
    for (int i = 0; i < 3; i++) {
        out[i] = PackFloatInRange(v->v[i], min, max);
    }
}

void UnpackVectorInRange(br_vector3* out, const uint16_t packed[3], br_scalar min, br_scalar max) {
    for (int i = 0; i < 3; i++) {
        out->v[i] = UnpackFloatInRange(packed[i], min, max);
    }
}

// Only x decides the shift, but it is taken off all three translation components. The caller must
// keep the flag and hand it to UnpackMatrix. For x = 1200 the flag is 1 and 200 is packed, as
// 54613.
void PackMatrix(tPacked_matrix* out, int* flag, const br_matrix34* matrix) {
    br_scalar shift = 0.0f;
    if (matrix->m[3][0] >= 500.0f) {
        *flag = 1;
        shift = 1000.0f;
    } else {
        *flag = 0;
    }
    for (int row = 0; row < 2; row++) {
        for (int i = 0; i < 3; i++) {
            br_scalar value = Clamp(matrix->m[row][i], -1.1f, 1.1f);
            out->rotation[row * 3 + i] = RoundToU16((value + 1.1f) * kRow_scale);
        }
    }
    for (int i = 0; i < 3; i++) {
        // After the shift, what lies outside -300..300 is held at the limit: x = 400 comes back as
        // 300, and x = 500 as 700.
        br_scalar value = Clamp(matrix->m[3][i] - shift, -300.0f, 300.0f);
        out->translation[i] = RoundToU16((value + 300.0f) * kTranslation_scale);
    }
}

// Rows 0 and 1 are made unit length again after rounding, so any scale in the packed matrix is
// lost.
void UnpackMatrix(br_matrix34* matrix, const tPacked_matrix* packed, int flag) {
    for (int row = 0; row < 2; row++) {
        for (int i = 0; i < 3; i++) {
            matrix->m[row][i] = (br_scalar)packed->rotation[row * 3 + i] * kRow_unscale - 1.1f;
        }
        NormaliseRow(matrix->m[row]);
    }
    // Row 2 is not stored. Rebuilding it as row 0 x row 1 restores it only for a rotation without
    // mirroring, and needs both rows finished first. Parallel rows give a zero product, which
    // NormaliseRow turns into the x axis.
    Cross3(matrix->m[2], matrix->m[0], matrix->m[1]);
    NormaliseRow(matrix->m[2]);
    for (int i = 0; i < 3; i++) {
        matrix->m[3][i] = (br_scalar)packed->translation[i] * kTranslation_unscale - 300.0f;
        if (flag) {
            matrix->m[3][i] += 1000.0f;
        }
    }
}
