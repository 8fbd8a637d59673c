// Placeholders for car functions not built yet.
#include "cars/cars.h"

int NetCarMaterialRanges(tCar_material_range**, int) { return 0; }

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

void UpdateCarEffectFlags() {}
void UpdateCrush() {}
void ReadPlayerCarControls(uint32_t) {}
void TiltZorevudWheels(uint32_t) {}
void UpdateCarDetailLevels() {}
void ResetCarDetailLevels() {}
void CarsRaceEnd() {}
void ApplyDepthEffectToCars() {}
