// Placeholders for opponent, drone and pedestrian functions not built yet.
#include "ai/ai.h"

void SelectPedsContent() {}
void SelectZombiesContent() {}
void SelectBloodContent() {}
void SelectAliensContent() {}
void ResetOpponentPursuitLevel(int) {}

int gPedestrian_count = 0;

void InitPedestrians() {}
void InitPedProcessCache() {}
void DisposeAIStuff() {}
void DisposePedestrians() {}

void CreatePedestrian(br_face*, br_model*) {}
void TrimPedestrianArray() {}
void DisposeOpponentPaths() {}
int IsDroneCamAllowed() { return 0; }

void ProcessAI(uint32_t) {}
void ProcessPedestrians() {}
void ProcessPedGiblets() {}
void DropPedBloodTrails() {}
void UpdateLimbsActor() {}
void DrawPedEffects(br_pixelmap*, br_pixelmap*, br_actor*, br_matrix34*, uint32_t) {}
void NotePedestrianCameraJump() {}
