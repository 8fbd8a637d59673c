// Placeholders for opponent, drone and pedestrian functions not built yet.
#include "ai/ai.h"

void SelectPedsContent() {}
void SelectZombiesContent() {}
void SelectBloodContent() {}
void SelectAliensContent() {}
void ResetOpponentPursuitLevel(int) {}

int gPedestrian_count = 0;

void LoadAIGameStuff() {}
void InitPedestrians() {}
void InitAIRace(tRace_info*) {}
void LoadAIRaceStuff(tRace_info*) {}
void InitPedProcessCache() {}
void StaggerOpponentStarts(float) {}
void RequestOpponentPhysicsUpdate() {}
void DisposeAIStuff() {}
void DisposePedestrians() {}
