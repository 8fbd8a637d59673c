// Placeholders for car functions not built yet.
#include "cars/cars.h"

int NetCarMaterialRanges(tCar_material_range**, int) { return 0; }
#include "cars/crush.h"

void InitCrush() {}
void RepairCarCompletely(tCar_spec*) {}
void RepairPlayerCar() {}
void ResetCrushForRace() {}
void DisposeCarCrushData(void*, tCar_spec*) {}
void DisposeCrushBlock(void*) {}
int LoadCarCrushData(tCrush_entry_list*, const char*, tStorage_space*, tCrush_data** result) {
    *result = nullptr;
    return 0;
}
void AttachCrushEntries(tCrush_data*, br_actor*) {}
void PrepareCarCrushData(tCar_spec*) {}
void MoveCarDoors() {}
void RecordCarImpact(tCar_spec*, int, const br_vector3*, const br_vector3*, uint32_t) {}
void RecordNonCarImpact(void*, int, const br_vector3*, const br_vector3*) {}
int SplitCarByContacts(tContact*, float*, int) { return 0; }
int BreakHangingBitOnContact(tContact*, float*, int) { return 0; }

int GetCarCachedFaces(tCar_spec*, tCollision_face**) { return 0; }
void UpdateCarEffectFlags() {}
void UpdateCrush() {}
void ReadPlayerCarControls(uint32_t) {}
void UpdateCarDetailLevels() {}
void ResetCarDetailLevels() {}
void CarsRaceEnd() {}
void ApplyDepthEffectToCars() {}
