// Table-driven degree trigonometry and rotation matrices.
#include "platform/trig.h"

#include <cfloat>

// One quarter turn is enough for the whole circle: SinReduced and CosReduced fold larger angles
// back into it and restore the sign, and ArcSinNonNegative searches it backwards. Folding reaches
// index 90 itself, hence 91 entries.
const br_scalar gSin_degrees[91] = {
    0.000000f, 0.017452f, 0.034899f, 0.052336f, 0.069756f, 0.087156f, 0.104528f, 0.121869f, 0.139173f, 0.156434f,
    0.173648f, 0.190809f, 0.207912f, 0.224951f, 0.241922f, 0.258819f, 0.275637f, 0.292372f, 0.309017f, 0.325568f,
    0.342020f, 0.358368f, 0.374607f, 0.390731f, 0.406737f, 0.422618f, 0.438371f, 0.453990f, 0.469472f, 0.484810f,
    0.500000f, 0.515038f, 0.529919f, 0.544639f, 0.559193f, 0.573576f, 0.587785f, 0.601815f, 0.615661f, 0.629320f,
    0.642788f, 0.656059f, 0.669131f, 0.681998f, 0.694658f, 0.707107f, 0.719340f, 0.731354f, 0.743145f, 0.754710f,
    0.766044f, 0.777146f, 0.788011f, 0.798636f, 0.809017f, 0.819152f, 0.829038f, 0.838671f, 0.848048f, 0.857167f,
    0.866025f, 0.874620f, 0.882948f, 0.891007f, 0.898794f, 0.906308f, 0.913545f, 0.920505f, 0.927184f, 0.933580f,
    0.939693f, 0.945519f, 0.951057f, 0.956305f, 0.961262f, 0.965926f, 0.970296f, 0.974370f, 0.978148f, 0.981627f,
    0.984808f, 0.987688f, 0.990268f, 0.992546f, 0.994522f, 0.996195f, 0.997564f, 0.998630f, 0.999391f, 0.999848f,
    1.000000f,
};

namespace {

// 0..359, except that a negative multiple of 360 gives 360 (which the
// quadrant folding treats as 0).
int ReduceDegrees(int degrees) {
    if (degrees >= 0) {
        return degrees % 360;
    }
    // -(degrees) computed without overflow for INT_MIN.
    int magnitude_mod = (int)((-(long long)degrees) % 360);
    // The remainder is 0..359, so this gives 1..360. For example -30 becomes 330, and INT_MIN,
    // with remainder 128, becomes 232.
    return 360 - magnitude_mod;
}

// Mirrors or shifts i into 0..90 and negates the lower half turn. For example 225 reads entry 45
// and gives -0.707107. i must be 0..360, or the index leaves the table.
br_scalar SinReduced(int i) {
    const br_scalar* t = gSin_degrees;
    if (i <= 90) {
        return t[i];
    }
    if (i <= 180) {
        return t[180 - i];
    }
    if (i <= 270) {
        return -t[i - 180];
    }
    // For i = 360 this is minus zero, which compares equal to zero.
    return -t[360 - i];
}

// Reads the sine table backwards, since cos(i) = sin(90 - i). For example 135 gives -t[45], and
// 360 gives t[90], which is 1.
br_scalar CosReduced(int i) {
    const br_scalar* t = gSin_degrees;
    if (i <= 90) {
        return t[90 - i];
    }
    if (i <= 180) {
        return -t[i - 90];
    }
    if (i <= 270) {
        return -t[270 - i];
    }
    return t[i - 270];
}

// Bisects the table for the angle whose sine is x, which must be 0..1. The true arcsine never
// exceeds 90x and falls at most about 18.95 degrees below it, so the bracket from 90x - 19 to 90x
// holds the answer.
br_scalar ArcSinNonNegative(br_scalar x) {
    br_scalar lo = 90.0f * x - 19.0f;
    if (lo < 0.0f) {
        lo = 0.0f;
    }
    br_scalar hi = 90.0f * x;
    // Stops once the bracket is narrower than a degree, as the table has no finer steps. For x =
    // 0.5 it goes from 26..45 to 30.75..31.34, and the result is 30.75. mid stays below 90, so the
    // index is in range.
    while (hi - lo >= 1.0f) {
        br_scalar mid = (lo + hi) / 2.0f;
        if (x < gSin_degrees[(int)mid]) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return lo;
}

br_scalar ClampUnit(br_scalar x) {
    // Only a NaN differs from itself. The clamp as a whole keeps the table search in bounds: an x
    // of 7 would start near index 620.
    if (x != x) {
        return 0.0f;
    }
    if (x > 1.0f) {
        return 1.0f;
    }
    return x < -1.0f ? -1.0f : x;
}

// The octant formulas, `eighth` being an eighth of a turn in the result's units.
br_scalar OctantAngle(br_scalar y, br_scalar x, br_scalar eighth) {
    // Dividing the smaller magnitude by the larger keeps the ratio in 0..1, one octant's span. For
    // y = 2, x = 1 and an eighth of 45 the result is 45 * (2 - 0.5) = 67.5. The callers handle x =
    // 0 first, so 0 / 0 does not arise from a zero vector.
    br_scalar ax = x < 0.0f ? -x : x;
    br_scalar ay = y < 0.0f ? -y : y;
    if (x >= 0.0f) {
        if (y >= 0.0f) {
            return ax >= ay ? eighth * (ay / ax) : eighth * (2.0f - ax / ay);
        }
        // A tiny negative y rounds 8 - ay / ax to exactly 8, a whole turn, which the callers wrap
        // to 0.
        return ax >= ay ? eighth * (8.0f - ay / ax) : eighth * (6.0f + ax / ay);
    }
    if (y >= 0.0f) {
        return ax >= ay ? eighth * (4.0f - ay / ax) : eighth * (2.0f + ax / ay);
    }
    return ax >= ay ? eighth * (4.0f + ay / ax) : eighth * (6.0f - ax / ay);
}

}  // namespace

int Angle16ToWholeDegrees(br_angle angle) { return (int)((double)angle * 0.0054931640625); }

br_scalar SinWholeDegrees(int degrees) { return SinReduced(ReduceDegrees(degrees)); }

br_scalar CosWholeDegrees(int degrees) { return CosReduced(ReduceDegrees(degrees)); }

br_scalar TanWholeDegrees(int degrees) {
    int i = ReduceDegrees(degrees);
    br_scalar s = SinReduced(i);
    br_scalar c = CosReduced(i);
    // Exact comparison works because the cosine is zero only where the table's first entry is
    // read. The next smallest magnitude is 0.017452.
    if (c == 0.0f) {
        return s < 0.0f ? -FLT_MAX : FLT_MAX;
    }
    return s / c;
}

// The angle is truncated to a degree before the lookup, so about 182 neighbouring angles share one
// result.
br_scalar SinAngle16(br_angle angle) { return SinWholeDegrees(Angle16ToWholeDegrees(angle)); }

br_scalar CosAngle16(br_angle angle) { return CosWholeDegrees(Angle16ToWholeDegrees(angle)); }

br_scalar TanAngle16(br_angle angle) { return TanWholeDegrees(Angle16ToWholeDegrees(angle)); }

br_scalar ArcSinDegrees(br_scalar x) {
    x = ClampUnit(x);
    if (x < 0.0f) {
        return -ArcSinNonNegative(-x);
    }
    return ArcSinNonNegative(x);
}

br_scalar ArcCosDegrees(br_scalar x) {
    x = ClampUnit(x);
    if (x >= 0.0f) {
        // Inherits the search's error: x = 0.5 gives 59.25, and x = 1 gives 0.59375 rather than 0.
        return 90.0f - ArcSinNonNegative(x);
    }
    return 90.0f + ArcSinNonNegative(-x);
}

br_scalar ApproxAtan2Degrees(br_scalar y, br_scalar x) {
    if (x == 0.0f) {
        return y > 0.0f ? 90.0f : (y < 0.0f ? 270.0f : 0.0f);
    }
    br_scalar degrees = OctantAngle(y, x, 45.0f);
    // A comparison with NaN is false, so the negated test catches it where degrees < 0 would not.
    if (!(degrees >= 0.0f)) {  // not a number (infinite inputs)
        return 0.0f;
    }
    if (degrees >= 360.0f) {
        degrees -= 360.0f;
    }
    return degrees;
}

br_angle ApproxAtan2Angle16(br_scalar y, br_scalar x) {
    if (x == 0.0f) {
        // The y axis has fixed results and does not go through the octant formula.
        return y > 0.0f ? 16380 : (y < 0.0f ? 49140 : 0);
    }
    br_scalar units = OctantAngle(y, x, 8192.0f);
    if (!(units >= 0.0f)) {
        return 0;
    }
    // A whole turn must wrap before the value is narrowed to an angle. The cast below then drops
    // the fraction.
    if (units >= 65536.0f) {
        units -= 65536.0f;
    }
    return (br_angle)(int32_t)units;
}

// The kit's builders with this table's cosine and sine.
void SetMatrixRotationX(br_matrix34* m, br_angle angle) {
    BrMatrix34RotateXCosSin(m, CosAngle16(angle), SinAngle16(angle));
}

void SetMatrixRotationY(br_matrix34* m, br_angle angle) {
    BrMatrix34RotateYCosSin(m, CosAngle16(angle), SinAngle16(angle));
}

void SetMatrixRotationZ(br_matrix34* m, br_angle angle) {
    BrMatrix34RotateZCosSin(m, CosAngle16(angle), SinAngle16(angle));
}

// The axis goes to the kit as given, with no normalising here.
void SetMatrixRotationAxis(br_matrix34* m, br_angle angle, const br_vector3* axis) {
    BrMatrix34RotateCosSin(m, CosAngle16(angle), SinAngle16(angle), axis);
}

void PreRotateMatrixX(br_matrix34* m, br_angle angle) {
    br_matrix34 r;
    SetMatrixRotationX(&r, angle);
    // m is both operand and destination, so this relies on the kit's multiply accepting that
    // overlap. As r has no translation and vectors are rows, m keeps its own translation row.
    BrMatrix34Mul(m, &r, m);
}

void PreRotateMatrixY(br_matrix34* m, br_angle angle) {
    br_matrix34 r;
    SetMatrixRotationY(&r, angle);
    BrMatrix34Mul(m, &r, m);
}

void PreRotateMatrixZ(br_matrix34* m, br_angle angle) {
    br_matrix34 r;
    SetMatrixRotationZ(&r, angle);
    BrMatrix34Mul(m, &r, m);
}

void PreRotateMatrixAxis(br_matrix34* m, br_angle angle, const br_vector3* axis) {
    br_matrix34 r;
    SetMatrixRotationAxis(&r, angle, axis);
    BrMatrix34Mul(m, &r, m);
}

void PostRotateMatrixX(br_matrix34* m, br_angle angle) {
    br_matrix34 r;
    SetMatrixRotationX(&r, angle);
    // With the rotation on the right, m's translation row is turned too: (1, 0, 0) after a quarter
    // turn about z becomes (0, 1, 0).
    BrMatrix34Mul(m, m, &r);
}

void PostRotateMatrixY(br_matrix34* m, br_angle angle) {
    br_matrix34 r;
    SetMatrixRotationY(&r, angle);
    BrMatrix34Mul(m, m, &r);
}

void PostRotateMatrixZ(br_matrix34* m, br_angle angle) {
    br_matrix34 r;
    SetMatrixRotationZ(&r, angle);
    BrMatrix34Mul(m, m, &r);
}

void PostRotateMatrixAxis(br_matrix34* m, br_angle angle, const br_vector3* axis) {
    br_matrix34 r;
    SetMatrixRotationAxis(&r, angle, axis);
    BrMatrix34Mul(m, m, &r);
}

void SetMatrixRotation2D(br_matrix23* m, br_angle angle) {
    BrMatrix23RotateCosSin(m, CosAngle16(angle), SinAngle16(angle));
}

void PreRotateMatrix2D(br_matrix23* m, br_angle angle) {
    br_matrix23 r;
    SetMatrixRotation2D(&r, angle);
    // As in the 3D versions, the pre form leaves the translation row alone and the post form below
    // turns it.
    BrMatrix23Mul(m, &r, m);
}

void PostRotateMatrix2D(br_matrix23* m, br_angle angle) {
    br_matrix23 r;
    SetMatrixRotation2D(&r, angle);
    BrMatrix23Mul(m, m, &r);
}
