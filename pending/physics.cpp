// Placeholders for physics functions and neighbouring services the physics
// calls that are not built yet.
#include "kit/maths.h"
#include "physics/physics_interface.h"
#include "physics/physics_services.h"
#include "physics/prax.h"

// Cars and the track world.
br_scalar gGravity_multiplier = 1.0f;

// The action replay.
void PipePhysicsBodyTransform(tCollision_object*) {}

// The network game.
void NetPackOrientation(uint16_t[4], const br_matrix34*) {}
void NetUnpackOrientation(br_matrix34*, const uint16_t[4]) {}
