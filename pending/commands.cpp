// Placeholders for in-game command functions not built yet.
#include "commands/commands.h"

int gEdit_picker_shown = 0;
int gCar_flying = 0;

void CheckCheatCode() {}
void SaveEditsOnExit() {}
void CycleEditMode() {}
void RunEditKey(int) {}
void ToggleFlying() {}
void StartChatTyping() {}

uint32_t gNet_withdraw_time = 0;
int gChat_typing = 0;
int gAccessories_edited = 0;
void ProcessChatTyping() {}
void DrawChatTyping() {}
