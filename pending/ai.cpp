// Placeholders for opponent, drone and pedestrian functions not built yet.
#include "ai/ai.h"
#include "game/opponents.h"
#include "game/race_cars.h"

void SelectPedsContent() {}
void SelectZombiesContent() {}
void SelectBloodContent() {}
void SelectAliensContent() {}
void ResetOpponentPursuitLevel(int) {}

int gPedestrian_count = 0;

// The opponents are read here, as the opponents' game start-up will.
void LoadAIGameStuff() { LoadOpponents(); }
void InitPedestrians() {}
void InitAIRace(tRace_info*) {}
// The race's cars are loaded here, as the opponents' race set-up will.
void LoadAIRaceStuff(tRace_info* race_info) { LoadOpponentsCars(race_info); }
void InitPedProcessCache() {}
void StaggerOpponentStarts(float) {}
void RequestOpponentPhysicsUpdate() {}
void DisposeAIStuff() {}
void DisposePedestrians() {}
