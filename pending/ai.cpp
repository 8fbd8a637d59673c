// Placeholders for pedestrian functions not built yet.
#include "ai/ai.h"
#include "ai/pedestrians.h"

void HitPedWithCar(tContact*, float, const br_vector3*) {}
void ProcessPedGiblets() {}
void DropPedBloodTrails() {}
void UpdateLimbsActor() {}
void DrawPedEffects(br_pixelmap*, br_pixelmap*, br_actor*, br_matrix34*, uint32_t) {}
// Power-up actions on pedestrians.
int gPed_no_kill = 0;
int gPed_attraction = 0;
int gPed_freeze = 0;
int gPed_ray_immunity = 0;
int gPed_move_111 = 0;
int gPed_move_31 = 0;
int gPed_move_112 = 0;
int gPed_exploding = 0;
int gPed_giblets = 0;
float gPed_twitch_factor = 0.0f;
int ApplyPedRay(tCar_spec*, float) { return 0; }
int ApplyPedRepulse(tCar_spec*, float, float, float, float) { return 0; }
int ApplyPedFlamer(tCar_spec*) { return 0; }
void ScaleAllPeds(const br_vector3*) {}
void ScaleAllPedsUniformly(float) {}
void MakePedsGhosts() {}
void MakePedsSolid() {}
void CalmAllPeds() {}
void ZorevuPed(tPedestrian*, int, int, int, tCollision_object*) {}
// Pedestrians, part 1: the power-up switch and the ray the threat check strikes with.
int gPed_ray_immune = 0;
void ZapPedWithRay(tPedestrian*, tCar_spec*, uint32_t) {}
