// Placeholders for front-end functions not built yet.
#include "frontend/frontend.h"

void LoadNetworkDefaults() {}
void DoPostRaceMenus(int, int) {}
void SaveRaceStartChoices() {}
int UpdateRaceProgress(int) { return 0; }
void ApplyPendingSavedGame() {}

