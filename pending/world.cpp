// Placeholders for track world, power-up and effect functions not built yet.
#include "world/world.h"
#include "platform/data_files.h"
#include "world/effects.h"
#include "world/smash.h"

int32_t gPowerup_slots[100];
int32_t gPowerup_gift_slots[20];

void FlushSmashMaterials(int) {}
void EnableSmashMaterialFlush() {}
void DisableSmashMaterialFlush() {}
void LoadPowerupModels() {}
void LoadPowerups() {}
void InitDebrisPool() {}
void ResetSmashState() {}
void ResetTextureRestores() {}
void ResetPowerupsForRace() {}
void DisposePowerupObjects() {}
void DisposeSmashedActors() {}
void CancelAllPowerups() {}
void TogglePowerupDisplay() {}
int gInstant_handbrake = 0;
int gSwapped_controls = 0;
void SelectPreviousPowerup() {}
void SelectNextPowerup() {}

void DisposeSmashables() {}
void RenameSmashMaterials() {}
void RenameSmashActor(br_actor*) {}
int IsSmashChangedMaterial(br_material*) { return 0; }
void EstimateSmashSplitRoom(br_model*, int* extra_vertices, int* extra_faces) {
    *extra_vertices = 0;
    *extra_faces = 0;
}
void FreeNonCarNameList() {}

void InitPowerupPickupActor(br_actor*, int) {}
void CreatePowerupPickup(br_actor*) {}

void TouchPowerupObject(tCollision_object*, tCollision_object*, float) {}
float DoSmashOnImpact(tCollision_object*, tCollision_face*, float, const br_vector3*, const br_vector3*,
                      const br_vector3*, int, int) {
    return -1.0f;
}
float SmashNonCarActor(tCollision_object*, br_actor*, float, const br_vector3*, const br_vector3*, const br_vector3*,
                       int, int) {
    return -1.0f;
}
void ClearPendingSmashes() {}
void ProcessPowerups(uint32_t) {}
void ForgetStaleSmashTimes(uint32_t) {}
void ProcessPendingEffects() {}
void ProcessDebrisPieces(int) {}
void ProcessPowerupObjects(uint32_t) {}
void ProcessPendingSmashes() {}
void ProcessTextureRestores() {}
void DrawPowerupIcons(uint32_t) {}

void FlushSmashMaterialsIfOn() {}
int IsCarCloaked(const tCar_spec*) { return 0; }
void ForgetCloakedCar(tCar_spec*) {}
void UncloakCar(tCar_spec*) {}
// Reads the sub-part count line alone, so that the crush data reader stays
// in step; the demo cars have none.
void ReadCarSmashables(tFile_handle file, tCrush_entry*, tStorage_space*) { ReadLineInt(file); }
void FreeCarSmashables(tCrush_entry*) {}
void SmashCarPart(tCar_spec*, tCrush_entry*, int, float) {}

float gOpponent_activity_factor = 1.0f;
void ProcessMines(uint32_t) {}

// In-race commands: the power-up calls of the cheats and edit keys.
void GivePowerup(tCar_spec*, int) {}
const char* GetPowerupName(int) { return ""; }

// Pedestrians: the content sets' power-up file.
void SetPowerupFileDefault() {}
void SetPowerupFileBlood() {}
void SetPowerupFileZombie() {}
void SetPowerupFileAlien() {}
