// Changes of a car's look: translucent and camouflaged when cloaked,
// painted with "solidgrn", flashing under "-AFE", and its body tints
// cleared by a full repair.
#ifndef WORLD_CAR_APPEARANCE_H
#define WORLD_CAR_APPEARANCE_H

#include <cstdint>

struct br_material;
struct br_model;
struct tCar_spec;

// 1 for one frame every 101 ms of game clock while "-AFE" is given.
extern int32_t gFlash_tick;

// fn returns 1 when it changed the material; every model with a changed
// material is updated. all_models: every model actor of the car's tree
// with a model and user data, else only those whose user data's flags are 0.
typedef int tCar_material_fn(br_material* material);
void ForEachMaterialOfCar(tCar_spec* car, tCar_material_fn* fn, int all_models);

void MakeCarTranslucent(tCar_spec* car);
void MakeCarOpaque(tCar_spec* car);
// The car's funks stand still (and move again).
void FreezeCarFunks(tCar_spec* car);
void UnfreezeCarFunks(tCar_spec* car);
// A cloaked car takes the texture of the ground under it (network game only).
void CamouflageCar(tCar_spec* car);
// Every material gets back the colour map it had before any change.
void RestoreCarTextures(tCar_spec* car);
void PaintCarSolidGreen(tCar_spec* car);
// Only with "-AFE": the flashing look, and back.
void SetCarSolidGreen(tCar_spec* car);
void RestoreCarBodyMaterials(tCar_spec* car);
// A full repair clears the main model's tints (not during replay playback).
void ClearCarBodyTints(tCar_spec* car);

// A flashing channel's value at game time t ms for its phase: rises over
// 256 steps, holds, falls over the last 256 of each 1024 (never past 255).
int FlashChannel(uint32_t clock_ms, int phase);

// The cloaked cars (at most 11).
enum { kMax_cloaked_cars = 11 };
int IsCarCloaked(const tCar_spec* car);
// Adds the car (its look changed); 0 when it is listed already or the list is full.
int CloakCar(tCar_spec* car);
void UncloakCar(tCar_spec* car);
void ForgetCloakedCar(tCar_spec* car);
void RefreshCloakedCars();
// Empties the list (race start).
void ClearCloakedCars();
int CloakedCarCount();

#endif
