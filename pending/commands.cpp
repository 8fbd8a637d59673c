// Placeholders for in-game command functions not built yet.
#include "commands/commands.h"
