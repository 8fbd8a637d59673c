// Cars, damage and crush: the services used elsewhere.
#ifndef CARS_CARS_H
#define CARS_CARS_H

#include "platform/storage.h"

// The material ranges in gCar_storage_space of the network players' cars:
// fills ranges (up to max) and returns how many.
int NetCarMaterialRanges(tCar_material_range** ranges, int max);

// Per-frame steps of the cars, damage and crush (the active cars,
// UpdatePlayerCarFaults and UpdateCarsAndPhysics: cars/car_dynamics.h).
void UpdateCarEffectFlags();
void UpdateCrush();
void ReadPlayerCarControls(uint32_t frame_time);
void TiltZorevudWheels(uint32_t frame_time);
void UpdateCarDetailLevels();
void ResetCarDetailLevels();
void CarsRaceEnd();
void ApplyDepthEffectToCars();

#endif
