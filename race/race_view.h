// The race view's cameras as the simulation asks about them: the mirror,
// the screen cameras drawn onto materials, and whether any view sees a
// point.
#ifndef RACE_RACE_VIEW_H
#define RACE_RACE_VIEW_H

#include "kit/maths.h"

struct br_actor;
struct br_material;

enum { kScreen_camera_capacity = 6 };

struct tScreen_camera {
    br_actor* camera;
    br_material* material;
};

// Set while the player's car is seen from inside (its cockpit).
extern int gCockpit_on;
extern int gMirror_on;
extern br_matrix34 gMirror_camera_to_world;
extern tScreen_camera gScreen_cameras[kScreen_camera_capacity];
extern int gScreen_camera_count;

// 1 when neither the mirror, a screen camera nor the race camera reaches
// the point (squared distance limit_squared, or each camera's yon squared
// when 0); the mirror and the race camera must also face it.
int PointIsOutOfSight(const br_vector3* point, float limit_squared);

#endif
