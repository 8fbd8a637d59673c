// Placeholders for front-end functions not built yet.
#include "frontend/frontend.h"

void LoadNetworkDefaults() {}

int gFrontend_start_race = 0;
tInterface_spec* gQuit_interface_spec = nullptr;

int DoInterfaceScreen(tInterface_spec*, int) { return 0; }
void DoPostRaceMenus(int, int) {}
void SaveRaceStartChoices() {}
int UpdateRaceProgress(int) { return 0; }
void ApplyPendingSavedGame() {}

void DisableKeyRepeat() {}
