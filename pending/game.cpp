// Placeholders for game flow functions not built yet.
#include "game/game_main.h"
#include "host/host.h"

int gRace_in_progress = 0;
