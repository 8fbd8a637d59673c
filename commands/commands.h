// In-game commands, cheats and edit modes: the services used elsewhere.
#ifndef COMMANDS_COMMANDS_H
#define COMMANDS_COMMANDS_H

#include <cstdint>

// Chat typing, key-command notices and the commands' records the race reads.
extern uint32_t gNet_withdraw_time;
extern int gCar_recovery_fading;
extern int gChat_typing;
extern int gAccessories_edited;
void ProcessChatTyping();
void ShowTimedKeyCommandNotices(uint32_t race_time);
void DrawChatTyping();

#endif
