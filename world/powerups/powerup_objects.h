// The power-ups' objects and effects in the world.
#ifndef WORLD_POWERUPS_POWERUP_OBJECTS_H
#define WORLD_POWERUPS_POWERUP_OBJECTS_H

#include <cstdint>

#include "kit/maths.h"

struct tCar_spec;

// A short twisting beam from one position to another (either car may be null).
void AddBeamEffect(uint32_t start_time, tCar_spec* from_car, tCar_spec* to_car, const br_vector3* from,
                   const br_vector3* to, float width_a, float width_b);

#endif
