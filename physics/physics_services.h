// What the physics calls and reads of the game's other subsystems: the
// special volumes and gravity of the track world and cars, the action
// replay's body record, the network's packed orientation and the palette
// and material lighting of the platform.
#ifndef PHYSICS_PHYSICS_SERVICES_H
#define PHYSICS_PHYSICS_SERVICES_H

#include <cstdint>

#include "kit/material.h"
#include "kit/maths.h"
#include "platform/actor_utilities.h"
#include "platform/shade_tables.h"
#include "world/special_volume.h"

struct tCollision_object;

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

#endif
