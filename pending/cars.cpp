// Placeholders for car functions not built yet.
#include "cars/cars.h"

int NetCarMaterialRanges(tCar_material_range**, int) { return 0; }
#include "cars/car_dynamics.h"
#include "cars/crush.h"

int SplitCarByContacts(tContact*, float*, int) { return 0; }
void RejoinSplitCar(tCar_spec*) {}
void SplitCarAtRandomAngle(tCar_spec*) {}

void CarsRaceEnd() {}
void ApplyDepthEffectToCars() {}
