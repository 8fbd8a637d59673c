// Placeholders for car functions not built yet.
#include "cars/cars.h"

int NetCarMaterialRanges(tCar_material_range**, int) { return 0; }
#include "pending/cars_calls.h"

tCar_spec* gSelf_car_spec = nullptr;
tCar_spec* gViewed_car = nullptr;
tCar_spec* gLoaded_cars[kLoaded_car_slot_count];

void InitCrush() {}
void InitialiseAllCars(tRace_info*) {}
void PlaceAllCarsOnGrid(tRace_info*) {}
void RepairCarCompletely(tCar_spec*) {}
void RepairPlayerCar() {}
void ResetCrushForRace() {}
void DisposeCarCrushData(void*, tCar_spec*) {}
void DisposeCrushBlock(void*) {}
void SetCarSuspensionGeometry(tCar_spec*, float, float, float, int, int) {}
