// The skeleton module's rotations: 8-bit angles to matrices and back, and
// rotations about an axis by their cosine.
#include <cmath>

#include "ai/skeleton_internal.h"

namespace skeleton {

// Turns axes, cosines and 8-bit angles into rotation matrices for row vectors, and matrices back
// into angles. Angles run 256 steps to the turn and index shared sine and cosine tables. A vector
// too short to normalise, or one whose length is not a number, becomes the x axis, so AxisRotation
// can be given a unit axis.
br_vector3 UnitOrX(const br_vector3& v) {
    br_scalar length = BrVector3Length(&v);
    if (!(length > 2.3841858e-7f)) {
        return {{1.0f, 0.0f, 0.0f}};
    }
    return {{v.v[0] / length, v.v[1] / length, v.v[2] / length}};
}

void AxisRotation(br_matrix34* out, const br_vector3& axis, br_scalar k) {
    // Rounding can push a cosine just past 1, and the square root below would then give NaN.
    k = k < -1.0f ? -1.0f : (k > 1.0f ? 1.0f : k);
    br_scalar s = std::sqrt(1.0f - k * k);
    br_scalar x = axis.v[0], y = axis.v[1], z = axis.v[2], t = 1.0f - k;
    *out = {{{k + t * x * x, t * x * y + s * z, t * x * z - s * y},
             {t * x * y - s * z, k + t * y * y, t * y * z + s * x},
             {t * x * z + s * y, t * y * z - s * x, k + t * z * z},
             {0.0f, 0.0f, 0.0f}}};
}

// Angles {64, 0, 0} give the rows (1, 0, 0), (0, 0, 1) and (0, -1, 0).
void AngleRotation(br_matrix34* out, const uint8_t angles[3]) {
    br_scalar sa = gBoner_sin[angles[0]], ca = gBoner_cos[angles[0]];
    br_scalar sb = gBoner_sin[angles[1]], cb = gBoner_cos[angles[1]];
    br_scalar sg = gBoner_sin[angles[2]], cg = gBoner_cos[angles[2]];
    *out = {{{cg * cb, sg * cb, -sb},
             {cg * sa * sb - ca * sg, sb * sa * sg + ca * cg, sa * cb},
             {sb * ca * cg + sa * sg, sb * ca * sg - cg * sa, ca * cb},
             {0.0f, 0.0f, 0.0f}}};
}

void RotationAngles(uint8_t out[3], const br_matrix34* rotation) {
    br_euler e;
    BrMatrix34ToEuler(&e, rotation);
    // The low byte is dropped, not rounded: 0x20ff gives 0x20.
    out[0] = (uint8_t)(e.a >> 8);
    out[1] = (uint8_t)(e.b >> 8);
    out[2] = (uint8_t)(e.c >> 8);
}

// The caller must keep frame within the move's frames, as nothing here checks it.
void FrameRootMatrix(br_matrix34* out, const tBoner_move* move, int frame) {
    const tBoner_frame& f = move->frames[frame];
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            out->m[r][c] = f.root_rotation[r][c];
        }
    }
    for (int c = 0; c < 3; c++) {
        out->m[3][c] = f.root_step.v[c];
    }
}

}  // namespace skeleton
