// The kit's maths types: scalars, vectors, matrices, angles, Euler angles,
// quaternions and bounds. Matrices are rows applied to row vectors; a 3x4
// matrix's last row is the translation.
#ifndef KIT_MATHS_H
#define KIT_MATHS_H

#include <cstdint>

typedef float br_scalar;
typedef uint16_t br_angle;          // 65536 per turn
typedef uint32_t br_colour;         // 0x00RRGGBB

struct br_vector2 { br_scalar v[2]; };
struct br_vector3 { br_scalar v[3]; };
struct br_vector4 { br_scalar v[4]; };
struct br_matrix23 { br_scalar m[3][2]; };
struct br_matrix34 { br_scalar m[4][3]; };
struct br_matrix4 { br_scalar m[4][4]; };
struct br_euler { br_angle a, b, c; uint8_t order; };
struct br_quat { br_scalar x, y, z, w; };
struct br_bounds3 { br_vector3 min, max; };

#endif
