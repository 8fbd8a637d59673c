// Cars, damage and crush: the services used elsewhere.
#ifndef CARS_CARS_H
#define CARS_CARS_H

#include "cars/car.h"
#include "cars/car_setup.h"
#include "cars/crush.h"
#include "physics/physics_services.h"
#include "platform/storage.h"

struct tCollision_face;
// The world faces cached for the car's body (*faces the first), or 0 when
// the cache is stale.
int GetCarCachedFaces(tCar_spec* car, tCollision_face** faces);

// Per-frame steps of the cars, damage and crush (the active cars,
// UpdatePlayerCarFaults and UpdateCarsAndPhysics: cars/car_dynamics.h; detail
// levels and animations: cars/car_frame.h).
void UpdateCrush();
// The cars' step as a race ends (nothing to do yet).
void CarsRaceEnd();

// Crush and repair.
struct tStorage_space;

// The crush entries of the car being loaded: a count and up to 64 entries.
enum { kMax_crush_entries = 64 };
struct tCrush_entry_list {
    int count;
    void* entries[kMax_crush_entries];
};

// Once at start-up: the crush's shared shapes.
void InitCrush();
// Before each race: empties the crush tables and queues.
void ResetCrushForRace();
// Frees a model's crush block (its user record), when it has one.
void DisposeCrushBlock(void* block);
// Reads a car's crush data file into *result; 1 when the file cannot be
// opened (nothing made), 0 when read.
int LoadCarCrushData(tCrush_entry_list* entries, const char* path, tStorage_space* storage, tCrush_data** result);
void AttachCrushEntries(tCrush_data* crush_data, br_actor* tree);
// After loading: checks the wheels against the body's shapes and turns the
// car's crush data into dentable shapes and per-vertex records.
void PrepareCarCrush(tCar_spec* car);

#endif
