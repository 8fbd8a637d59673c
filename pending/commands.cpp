// Placeholders for in-game command functions not built yet.
#include "pending/commands_calls.h"

int gEdit_picker_shown = 0;
int gCar_flying = 0;

void CheckCheatCode() {}
void SaveEditsOnExit() {}
void ResetFreeRecoveries() {}
void PratcamRaceEnd() {}
void PollHeldKeyCommands() {}
void RequestCarRecovery() {}
void CycleEditMode() {}
void RunEditKey(int) {}
void ToggleFlying() {}
void StartChatTyping() {}
