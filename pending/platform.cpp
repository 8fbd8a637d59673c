// Placeholders for platform functions not built yet.
#include "platform/flic_player.h"

void FlicRaceEnd() {}
