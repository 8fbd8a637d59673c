// Placeholders for opponent, drone and pedestrian functions not built yet.
#include "ai/ai.h"

void SelectPedsContent() {}
void SelectZombiesContent() {}
void SelectBloodContent() {}
void SelectAliensContent() {}
void ResetOpponentPursuitLevel(int) {}
