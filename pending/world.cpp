// Placeholders for track world functions not built yet.
#include "world/world.h"

tNamed_record* gMaterial_settings = nullptr;
char gTrack_load_folder[kPath_capacity];
// Placeholders for track world, power-up and effect functions not built yet.
#include "pending/world_calls.h"

tTrack_spec gTrack_spec;
br_actor* gTrack_accessories_actor = nullptr;
int32_t gPowerup_slots[100];
int32_t gPowerup_gift_slots[20];

void LoadTrack(const char*, tTrack_spec*, tRace_info*) {}
void DisposeTrack(tTrack_spec*) {}
void FlushSmashMaterials(int) {}
void EnableSmashMaterialFlush() {}
void DisableSmashMaterialFlush() {}
void InitExplosions() {}
void InitSmoke() {}
void InitTintedPolys() {}
int CreateTintedPoly(int, int, int, int, int, int, int, int) { return -1; }
void ShowTintedPoly(int) {}
void HideTintedPoly(int) {}
void PositionTintedPoly(int, int, int, int, int) {}
void UpdateTintedPoly(int) {}
void RenderTintedPolys() {}
void SetTintedPolyTexture(int, br_pixelmap*, int) {}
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
void DisposeFunks(int) {}
void DisposeGrooves(int) {}
