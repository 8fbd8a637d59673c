// The driver camera's hooks: the game calls them and nothing more is done.
#include "commands/commands.h"

void PratcamRaceEnd() {}
void PratcamEvent(int) {}
