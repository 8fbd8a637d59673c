// In-game command functions called by the game flow before their module is
// built. The placeholders are in pending/commands.cpp.
#ifndef PENDING_COMMANDS_CALLS_H
#define PENDING_COMMANDS_CALLS_H

// The key-command dispatcher and ToggleMap, which the game flow calls.
#include "commands/key_commands.h"

// Set while an edit-mode item picker is on screen.
extern int gEdit_picker_shown;

// The look keys (built with the driving keys) and the flying cheat.
#include "commands/driving_keys.h"
extern int gCar_flying;

void CheckCheatCode();
void SaveEditsOnExit();
void ResetFreeRecoveries();
void PratcamRaceEnd();

// The key-command rows' handlers of this subsystem: the held-key poll after
// the rows, the recover key, the edit-mode key and the edit keys by slot
// (0..5, 7..16), the flying key and the chat key. While gChat_typing
// (pending/race_steps_calls.h) is set single-key rows are skipped.
void PollHeldKeyCommands();
void RequestCarRecovery();
void CycleEditMode();
void RunEditKey(int slot);
void ToggleFlying();
void StartChatTyping();

#endif
