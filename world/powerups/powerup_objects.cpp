// The power-up objects' start-up and race end.
#include "world/powerups/powerup_objects.h"
#include "kit/registry.h"
#include "platform/errors.h"
#include "platform/pixelmap_loading.h"
#include "world/powerups/beam_internal.h"
#include "world/powerups/pickup_internal.h"
#include "world/powerups/tail_internal.h"

// Finds the beam texture in the registry, or loads and registers it there, then sets up beams,
// tail and mines; the second function empties these again and forgets the pick-ups. A texture that
// cannot be loaded is fatal.
void LoadPowerupModels() {
    br_pixelmap* texture = BrMapFind("REPULSE.PIX");
    if (texture == nullptr) {
        texture = LoadPixelmap("REPULSE.PIX");
        if (texture == nullptr) {
            FatalError(117, "REPULSE.PIX");
        }
        BrMapAdd(texture);
    }
    MakeBeamActors(texture);
    LoadTail();
    LoadMines();
}

void DisposePowerupObjects() {
    DisposeTail();
    ResetMines();
    ClearBeams();
    ForgetPickups();
}
