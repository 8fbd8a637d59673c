// Placeholders for car functions not built yet.
#include "cars/cars.h"

int NetCarMaterialRanges(tCar_material_range**, int) { return 0; }
#include "cars/car_dynamics.h"
#include "cars/crush.h"

void ToggleHingedBits() {}
int SplitCarByContacts(tContact*, float*, int) { return 0; }
int BreakHangingBitOnContact(tContact*, float*, int) { return 0; }
void CrushCarFromImpact(tCar_spec*, float) {}
void StartFlapSwing(tCar_spec*, br_actor*, const br_vector3*, float, int, uint32_t) {}
void UpdateSwingingFlaps() {}
void UpdatePendingDetaches() {}
void UpdateHangingBits() {}
void BendCar(tCar_spec*, uint16_t, uint16_t, uint16_t, const br_vector3*, float, int) {}
void RejoinSplitCar(tCar_spec*) {}
void ReattachAllBits(tCar_spec*) {}
void UnbendCar(tCar_spec*) {}
void CloseAllFlaps(tCar_spec*) {}
float StraightenBentCar(tCar_spec*, uint32_t, float*) { return 0.0f; }

void CarsRaceEnd() {}
void ApplyDepthEffectToCars() {}
