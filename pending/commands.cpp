// Placeholders for in-game command functions not built yet.
#include "commands/commands.h"

uint32_t gNet_withdraw_time = 0;
void DrawChatTyping() {}
