// Placeholders for track world, power-up and effect functions not built yet.
#include "pending/world_calls.h"
#include "world/effects.h"
#include "world/smash.h"

#include <cstring>

#include "platform/data_files.h"

int32_t gPowerup_slots[100];
int32_t gPowerup_gift_slots[20];

void FlushSmashMaterials(int) {}
void EnableSmashMaterialFlush() {}
void DisableSmashMaterialFlush() {}
void InitExplosions() {}
void InitSmoke() {}
void LoadPowerupModels() {}
void InitShadows() {}
void LoadPowerups() {}
void InitDebrisPool() {}
void InitOilSpills() {}
void InitSkids() {}
void ClearRaceVariables() {}
void ResetSmashState() {}
void ResetTextureRestores() {}
void ResetExplosions() {}
void ResetOilSpills() {}
void ResetSkidmarks() {}
void ResetPowerupsForRace() {}
void ResetSparks() {}
void DisposePowerupObjects() {}
void DisposeSmashedActors() {}
void CancelAllPowerups() {}
void TogglePowerupDisplay() {}
void SelectPreviousPowerup() {}
void SelectNextPowerup() {}

namespace {

// A count line, then count entries of lines_each lines.
void SkipCountedEntries(tFile_handle file, int lines_each) {
    int count = ReadLineInt(file);
    char line[kText_line_capacity];
    for (int i = 0; i < count * lines_each && GetNextTextLine(file, line) != nullptr; i++) {
    }
}

}  // namespace

// Only an empty smash section (its count line) is read until the smash
// loader is built.
void LoadSmashableEnvironment(tFile_handle file, const char*) { ReadLineInt(file); }
void DisposeSmashables() {}
void RenameSmashMaterials() {}
void RenameSmashActor(br_actor*) {}
int IsSmashChangedMaterial(br_material*) { return 0; }
void EstimateSmashSplitRoom(br_model*, int* extra_vertices, int* extra_faces) {
    *extra_vertices = 0;
    *extra_faces = 0;
}
void FreeNonCarNameList() {}

void LoadTrackDustColours(tFile_handle file) { SkipCountedEntries(file, 2); }
// The splash names read and dropped.
void InitTrackEffects(tFile_handle track_file) { SkipCountedEntries(track_file, 1); }
void DisposeTrackEffects() {}
void InitPowerupPickupActor(br_actor*, int) {}
void CreatePowerupPickup(br_actor*) {}

void CreateSparksFromWorldContact(const br_vector3*, br_vector3*, const br_vector3*, float, tCar_spec*) {}
void CreateSparksFromCarContact(const br_vector3*, br_vector3*, const br_vector3*, tCar_spec*, tCar_spec*) {}
void StartCarSmokeColumn(tCar_spec*, int, int, int) {}
void StartCarZorevuSmoke(tCar_spec*, int, int) {}
void DouseSmokeColumns(tCar_spec*) {}
int IsCarSmoking(const tCar_spec*) { return 0; }
void StartCarOilSpill(tCar_spec*) {}
void SpawnDebris(const tDebris_list*, br_actor*, const br_bounds3*, const br_vector3*) {}
void TouchPowerupObject(tCollision_object*, tCollision_object*, float) {}
float DoSmashOnImpact(tCollision_object*, tCollision_face*, float, const br_vector3*, const br_vector3*,
                      const br_vector3*, int, int) {
    return -1.0f;
}
float SmashNonCarActor(tCollision_object*, br_actor*, float, const br_vector3*, const br_vector3*, const br_vector3*,
                       int, int) {
    return -1.0f;
}
