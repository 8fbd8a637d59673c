// In-game command functions called by the game flow before their module is
// built. The placeholders are in pending/commands.cpp.
#ifndef PENDING_COMMANDS_CALLS_H
#define PENDING_COMMANDS_CALLS_H

// Set while an edit-mode item picker is on screen.
extern int gEdit_picker_shown;

// The look keys of this frame (bit 0 the modifier, bits 1 to 4 the
// key-map actions 31 to 34) and the flying cheat.
extern int gLook_keys;
extern int gCar_flying;

void DispatchKeyCommands(int in_race);
void CheckCheatCode();
void SaveEditsOnExit();
void ResetFreeRecoveries();
void PratcamRaceEnd();
void ToggleMap();

#endif
