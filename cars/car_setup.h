// Setting cars up for a race: the suspension terms, the starting grid and
// the reset of every car's run-time state.
#ifndef CARS_CAR_SETUP_H
#define CARS_CAR_SETUP_H

#include "cars/car.h"

struct tRace_info;

// The spring, damping and rest-length terms of both axles from the wheel
// data, and the body's reference lowest point. The start of a race passes
// 1, 1, 1, 0, 0.
void SetCarSuspensionGeometry(tCar_spec* car, float scale_b, float scale_a, float damping_scale, float offset_b,
                              float offset_a);
// The lowest point of the body (body units) from the stored rest lengths
// and the body's current bounds; the body is not changed.
float GetCarLowestPoint(const tCar_spec* car);

// Every entry of the race's car list (race_info->opponents, the player's
// entry among them once the grid is sorted) at its grid slot: a negative
// grid order n asks for grid position n, any other for the entry's index.
void PlaceAllCarsOnGrid(tRace_info* race_info);
// Grid position g: two columns one unit apart (the second set back 0.4),
// rows two units apart, turned by the grid's yaw about the vertical; in
// single player a negative g is start point -g - 1; in a network game a
// free start point when there is one.
void PlaceCarAtGridSlot(tRace_info* race_info, int entry, int grid_position);
// Resets every car of the race (the player's and the car list's).
void InitialiseAllCars(tRace_info* race_info);
// Resets one car's run-time state: nothing of the previous race is kept.
void InitialiseCar(tCar_spec* car, int respawn);
void InitialiseCarForNet(tCar_spec* car);

// The grid's start placement (InitialiseAllCars).
extern br_vector3 gStart_position;
extern float gStart_yaw;
extern br_matrix34 gStart_matrix;

#endif
