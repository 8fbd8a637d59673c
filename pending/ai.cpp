// Placeholders for pedestrian functions not built yet.
#include "ai/ai.h"
#include "ai/pedestrians.h"

void HitPedWithCar(tContact*, float, const br_vector3*) {}
void ProcessPedGiblets() {}
void DropPedBloodTrails() {}
void UpdateLimbsActor() {}
void DrawPedEffects(br_pixelmap*, br_pixelmap*, br_actor*, br_matrix34*, uint32_t) {}
// Pedestrians, part 1: the power-up switch and the ray the threat check strikes with.
int gPed_ray_immune = 0;
void ZapPedWithRay(tPedestrian*, tCar_spec*, uint32_t) {}
