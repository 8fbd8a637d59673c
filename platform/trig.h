// Cheap degree trigonometry from a table of whole degrees, and rotation
// matrices in the kit's row-vector layout. Precision is about one degree.
#ifndef PLATFORM_TRIG_H
#define PLATFORM_TRIG_H

#include "kit/maths.h"

// sin(i degrees) for i = 0..90, to six decimals.
extern const br_scalar gSin_degrees[91];

// A 16-bit angle in whole degrees (0..359, truncated).
int Angle16ToWholeDegrees(br_angle angle);

br_scalar SinWholeDegrees(int degrees);
br_scalar CosWholeDegrees(int degrees);
// At 90 and 270 degrees (cosine 0) the tangent is the largest float, with
// the sign of the sine.
br_scalar TanWholeDegrees(int degrees);
br_scalar SinAngle16(br_angle angle);
br_scalar CosAngle16(br_angle angle);
br_scalar TanAngle16(br_angle angle);

// x is held to -1..1.
br_scalar ArcSinDegrees(br_scalar x);  // -90..90
br_scalar ArcCosDegrees(br_scalar x);  // 0..180
// The angle from +x towards +y, linear in the tangent within each octant.
br_scalar ApproxAtan2Degrees(br_scalar y, br_scalar x);  // 0 to below 360
br_angle ApproxAtan2Angle16(br_scalar y, br_scalar x);

// The matrix becomes the rotation (translation zero).
void SetMatrixRotationX(br_matrix34* m, br_angle angle);
void SetMatrixRotationY(br_matrix34* m, br_angle angle);
void SetMatrixRotationZ(br_matrix34* m, br_angle angle);
void SetMatrixRotationAxis(br_matrix34* m, br_angle angle, const br_vector3* axis);  // unit axis
// m = rotation x m.
void PreRotateMatrixX(br_matrix34* m, br_angle angle);
void PreRotateMatrixY(br_matrix34* m, br_angle angle);
void PreRotateMatrixZ(br_matrix34* m, br_angle angle);
void PreRotateMatrixAxis(br_matrix34* m, br_angle angle, const br_vector3* axis);
// m = m x rotation.
void PostRotateMatrixX(br_matrix34* m, br_angle angle);
void PostRotateMatrixY(br_matrix34* m, br_angle angle);
void PostRotateMatrixZ(br_matrix34* m, br_angle angle);
void PostRotateMatrixAxis(br_matrix34* m, br_angle angle, const br_vector3* axis);

void SetMatrixRotation2D(br_matrix23* m, br_angle angle);
void PreRotateMatrix2D(br_matrix23* m, br_angle angle);
void PostRotateMatrix2D(br_matrix23* m, br_angle angle);

#endif
