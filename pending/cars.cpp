// Placeholders for car functions not built yet.
#include "cars/cars.h"

int NetCarMaterialRanges(tCar_material_range**, int) { return 0; }
#include "cars/car_dynamics.h"

void CarsRaceEnd() {}
void ApplyDepthEffectToCars() {}
