// What the physics calls and reads of the game's other subsystems: the
// special volumes and gravity of the track world and cars, the action
// replay's body record, the network's packed orientation and the palette
// and material lighting of the platform.
#ifndef PHYSICS_PHYSICS_SERVICES_H
#define PHYSICS_PHYSICS_SERVICES_H

#include <cstdint>

#include "kit/material.h"
#include "kit/maths.h"

struct tCollision_object;

// A special effects volume of the track: the fields up to the engine noise
// that the physics and its neighbours read.
struct tSpecial_volume {
    int kind;  // 0 box, 1 plane, 2 default
    br_matrix34 matrix;
    br_matrix34 inverse;
    br_vector3 axis_scale;
    br_bounds3 bounds;
    br_scalar gravity_multiplier;
    br_scalar viscosity_multiplier;
    br_scalar car_zorevu_per_ms;
    br_scalar ped_zorevu_per_ms;
    int camera_effect_index;
    int sky_colour;
    int entry_sound;
    int exit_sound;
    int engine_noise_index;
};

// The race's gravity multiplier (changed by a power-up).
extern br_scalar gGravity_multiplier;

// Sets the body's immersion from its rest bounds against its water plane.
void CalcSpecVolImmersion(tCollision_object* body);
// Finds the special volume the body is in.
void UpdateCarSpecVol(tCollision_object* body);
// Gives the body the track's default volume when it stands under water.
void FindSurfaceSpecVol(tCollision_object* body);

// Records a body's actor transform for the action replay.
void PipePhysicsBodyTransform(tCollision_object* body);

// The rotation of a matrix as a quaternion in four 16-bit values, and back
// (the translation is left alone).
void NetPackOrientation(uint16_t orientation[4], const br_matrix34* matrix);
void NetUnpackOrientation(br_matrix34* matrix, const uint16_t orientation[4]);

// The render palette entry nearest to a colour (0xRRGGBB).
int FindNearestRenderPaletteColour(br_colour colour);
// Sets the lighting of materials by kind.
void SetMaterialsLighting(br_material** materials, int count, int kind);

#endif
