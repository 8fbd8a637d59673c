// Placeholders for in-game command functions not built yet.
#include "pending/commands_calls.h"

int gEdit_picker_shown = 0;

void DispatchKeyCommands(int) {}
void CheckCheatCode() {}
void SaveEditsOnExit() {}
void ResetFreeRecoveries() {}
void PratcamRaceEnd() {}
void ToggleMap() {}
