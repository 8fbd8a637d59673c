// In-game command functions called by the game flow before their module is
// built. The placeholders are in pending/commands.cpp.
#ifndef PENDING_COMMANDS_CALLS_H
#define PENDING_COMMANDS_CALLS_H

// Set while an edit-mode item picker is on screen.
extern int gEdit_picker_shown;

void DispatchKeyCommands(int in_race);
void CheckCheatCode();
void SaveEditsOnExit();
void ResetFreeRecoveries();
void PratcamRaceEnd();
void ToggleMap();

#endif
