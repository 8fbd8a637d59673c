// In-game commands, cheats and edit modes: the services used elsewhere.
#ifndef COMMANDS_COMMANDS_H
#define COMMANDS_COMMANDS_H

#include <cstdint>

// The key-command dispatcher and ToggleMap, which the game flow calls, and
// the look keys.
#include "commands/car_recovery.h"
#include "commands/driving_keys.h"
#include "commands/key_commands.h"

// Chat typing, key-command notices and the commands' records the race reads.
extern uint32_t gNet_withdraw_time;
extern int gChat_typing;
extern int gAccessories_edited;
void ProcessChatTyping();
// Once a frame with the race time at the frame's end: the recovery
// countdown (ShowRecoveryCountdown).
void ShowTimedKeyCommandNotices(uint32_t race_time);
void DrawChatTyping();

// Set while an edit-mode item picker is on screen.
extern int gEdit_picker_shown;

// The flying cheat: while set the player's car flies (the climb and dive
// keys: commands/driving_keys.h).
extern int gCar_flying;

// The cheat codes (commands/cheat_codes.h): once a service step of the race
// the code just typed runs its row (in a network game every code is
// announced and only the full cheat mode's runs); once a main-menu frame
// the menu code opens every race and car.
void CheckCheatCode();
void CheckMenuCheatCode();
// Called when the game quits and after a race whose track was edited: the
// editors' pending changes saved as the autosave files.
void SaveEditsOnExit();
// The driver camera's hooks, called at a race's end and at the events it
// would show; they do nothing.
void PratcamRaceEnd();
void PratcamEvent(int sequence);

// The key-command rows' handlers of this subsystem: the held-key poll after
// the rows, the recover key, the edit-mode key and the edit keys by slot
// (0..5, 7..16), the flying key and the chat key. While gChat_typing
// (above) is set single-key rows are skipped.
void PollHeldKeyCommands();
void RequestCarRecovery();
void CycleEditMode();
void RunEditKey(int slot);
void ToggleFlying();
void StartChatTyping();

struct tCar_spec;
// Whether a car has been stuck for a while (recovery watch).
int IsCarStuck(tCar_spec* car);

#endif
