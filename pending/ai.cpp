// Placeholders for pedestrian functions not built yet.
#include "ai/ai.h"

// In-race commands: the watched pedestrian and the editors' cache flush.
void WatchNextActivePed() {}
void WatchPreviousActivePed() {}
void WatchNearestPed() {}
void FlushPedFaceCaches() {}
