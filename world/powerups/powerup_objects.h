// The power-up objects in the world: mines, the tail, beams and pick-ups.
#ifndef WORLD_POWERUPS_POWERUP_OBJECTS_H
#define WORLD_POWERUPS_POWERUP_OBJECTS_H

#include <cstdint>

#include "kit/maths.h"

struct tCar_spec;
struct tPowerup;

// Lays a mine behind (or in front of) the car: the power-up's number, or -1.
int LayMine(tPowerup* powerup, tCar_spec* car);
// The tail: 0 never placed, 1 lying free, 2 attached to a car.
extern int gTail_state;
// Hangs the tail on the car: 0 when it is attached already.
int AttachTail(tCar_spec* car);
void DropTail();
// A beam of 700 ms between two cars.
void AddBeamEffect(uint32_t start_time, tCar_spec* from, tCar_spec* to, const br_vector3* from_position,
                   const br_vector3* to_position, float width_a, float width_b);
void UpdateBeams(uint32_t now);
void ClearBeams();

#endif
