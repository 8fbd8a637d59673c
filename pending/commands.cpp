// Placeholders for in-game command functions not built yet.
#include "commands/commands.h"

void StartChatTyping() {}

uint32_t gNet_withdraw_time = 0;
int gChat_typing = 0;
void ProcessChatTyping() {}
void DrawChatTyping() {}
