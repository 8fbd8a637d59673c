// Placeholders for pedestrian functions not built yet.
#include "ai/ai.h"
#include "sound/sound.h"

// The content sets choose their sound folders; the rest comes with the
// pedestrians.
void SelectPedsContent() { UseNormalSounds(); }
void SelectZombiesContent() { UseZombieSounds(); }
void SelectBloodContent() { UseBloodSounds(); }
void SelectAliensContent() { UseAlienSounds(); }

int gPedestrian_count = 0;

void InitPedestrians() {}
void InitPedProcessCache() {}
void DisposePedestrians() {}

void CreatePedestrian(br_face*, br_model*) {}
void TrimPedestrianArray() {}

void HitPedWithCar(tContact*, float, const br_vector3*) {}
void ProcessPedestrians() {}
void ProcessPedGiblets() {}
void DropPedBloodTrails() {}
void UpdateLimbsActor() {}
void DrawPedEffects(br_pixelmap*, br_pixelmap*, br_actor*, br_matrix34*, uint32_t) {}
void NotePedestrianCameraJump() {}
// In-race commands: the watched pedestrian and the editors' cache flush.
void WatchNextActivePed() {}
void WatchPreviousActivePed() {}
void WatchNearestPed() {}
void FlushPedFaceCaches() {}
