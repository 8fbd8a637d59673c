// Placeholders for track world, power-up and effect functions not built yet.
#include "world/world.h"
#include "world/effects.h"
#include "world/smash.h"

#include "world/special_volume.h"

int32_t gPowerup_slots[100];
int32_t gPowerup_gift_slots[20];

void CalcSpecVolImmersion(tCollision_object*) {}
void UpdateCarSpecVol(tCollision_object*) {}
void FindSurfaceSpecVol(tCollision_object*) {}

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
void LoadPowerups() {}
void InitDebrisPool() {}
void ResetSmashState() {}
void ResetTextureRestores() {}
void ResetExplosions() {}
void ResetPowerupsForRace() {}
void ResetSparks() {}
void DisposePowerupObjects() {}
void DisposeSmashedActors() {}
void CancelAllPowerups() {}
void DisposeFunks(int) {}
void DisposeGrooves(int) {}
void TogglePowerupDisplay() {}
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

void DisposeTrackEffects() {}
void InitPowerupPickupActor(br_actor*, int) {}
void CreatePowerupPickup(br_actor*) {}

void CreateSparksFromWorldContact(const br_vector3*, br_vector3*, const br_vector3*, float, tCar_spec*) {}
void CreateSparksFromCarContact(const br_vector3*, br_vector3*, const br_vector3*, tCar_spec*, tCar_spec*) {}
void StartCarSmokeColumn(tCar_spec*, int, int, int) {}
void StartCarZorevuSmoke(tCar_spec*, int, int) {}
void DouseSmokeColumns(tCar_spec*) {}
int IsCarSmoking(const tCar_spec*) { return 0; }
void SpawnDebris(const tDebris_list*, br_actor*, const br_bounds3*, const br_vector3*) {}
void StopGroovesOfOwner(int) {}
void StopFunksOfOwner(int) {}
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
void ResetGrooveFrameFlags() {}
void ProcessPowerups(uint32_t) {}
void ProcessFunks() {}
void ProcessGrooves() {}
void ProcessTimedWorldEffects(uint32_t) {}
void ProcessRemainingWorldEffects() {}
void ProcessVisualEffects(uint32_t) {}
void ProcessPowerupObjects(uint32_t) {}
void ProcessPendingSmashes() {}
void ProcessTextureRestores() {}
void UpdateAnimatedSky() {}
void ProcessExplosions() {}
void MoveViewTintedPolys(int, int, int, int) {}
void RenderSparks(br_pixelmap*, br_pixelmap*, br_actor*, br_matrix34*, uint32_t) {}
void RenderSmoke(br_pixelmap*, br_pixelmap*, br_actor*, br_matrix34*, uint32_t) {}
void DrawPowerupIcons(uint32_t) {}
void ShakeCameraInVolumes(br_actor*, br_matrix34*) {}
int CameraVolumeBackgroundColour() { return kNo_volume_colour; }
void ApplyDepthEffectToEffectMaterials() {}

void* FindGrooveByActor(br_actor*) { return nullptr; }
void FlushSmashMaterialsIfOn() {}
int IsCarCloaked(const tCar_spec*) { return 0; }
void ForgetCloakedCar(tCar_spec*) {}
void UncloakCar(tCar_spec*) {}
