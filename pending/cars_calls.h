// Car functions not built yet (the crush and repair), called by the game
// flow and the car loader. The placeholders are in pending/cars.cpp.
#ifndef PENDING_CARS_CALLS_H
#define PENDING_CARS_CALLS_H

#include "cars/car.h"
#include "cars/car_setup.h"
#include "physics/physics_services.h"

struct tStorage_space;

// The crush entries of the car being loaded: a count and up to 64 entries.
enum { kMax_crush_entries = 64 };
struct tCrush_entry_list {
    int count;
    void* entries[kMax_crush_entries];
};

void InitCrush();
void RepairCarCompletely(tCar_spec* car);
void RepairPlayerCar();
void ResetCrushForRace();
void DisposeCarCrushData(void* crush_data, tCar_spec* car);
void DisposeCrushBlock(void* block);
// Reads a car's crush data file into *result; 1 when the file cannot be
// opened (nothing made), 0 when read.
int LoadCarCrushData(tCrush_entry_list* entries, const char* path, tStorage_space* storage, tCrush_data** result);
void AttachCrushEntries(tCrush_data* crush_data, br_actor* tree);
// The crush working records of the car's detail models and its network
// crush state.
void PrepareCarCrushData(tCar_spec* car);
// The doors key: swings the player's car's door parts through the crush.
void MoveCarDoors();

#endif
