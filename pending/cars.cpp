// Placeholders for car functions not built yet.
#include "cars/cars.h"

int NetCarMaterialRanges(tCar_material_range**, int) { return 0; }
#include "cars/car_dynamics.h"
#include "cars/crush.h"

int SplitCarByContacts(tContact*, float*, int) { return 0; }
void BendCar(tCar_spec*, uint16_t, uint16_t, uint16_t, const br_vector3*, float, int) {}
void RejoinSplitCar(tCar_spec*) {}
void UnbendCar(tCar_spec*) {}
float StraightenBentCar(tCar_spec*, uint32_t, float*) { return 0.0f; }

void CarsRaceEnd() {}
void ApplyDepthEffectToCars() {}
