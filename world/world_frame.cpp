// The track world's per-frame steps the race loop calls by their place in
// the frame.
#include "world/smash.h"
#include "world/special_volume.h"
#include "world/world.h"

void ProcessTimedWorldEffects(uint32_t game_clock) { ForgetStaleSmashTimes(game_clock); }

void ProcessRemainingWorldEffects() {
    ProcessSpecialVolumes();
    ProcessPendingEffects();
    ProcessDebrisPieces(0);
}
