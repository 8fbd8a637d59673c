// The animated sky: a flic played into the sky picture once a frame.
#include "world/animated_sky.h"

#include "kit/kit_memory.h"
#include "kit/registry.h"
#include "platform/errors.h"
#include "platform/flic_player.h"
#include "platform/game_clock.h"
#include "platform/memory.h"
#include "race/race_events.h"
#include "world/flic_pixelmaps.h"
#include "world/world.h"

namespace {

// Plays a flic into a registered picture, with one sky at a time held in gAnimated_sky.
// LoadAnimatedSky fills it, UpdateAnimatedSky plays the frames that have come due and
// DisposeAnimatedSky empties it; a null picture means nothing is loaded. The file's data stays
// allocated as long as the picture, because the flic is started from it again after its last
// frame.
struct tAnimated_sky {
    tFlic flic;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    br_pixelmap* picture = nullptr;
    uint32_t last_time = 0;
};

tAnimated_sky gAnimated_sky;

}  // namespace

br_pixelmap* LoadAnimatedSky(const char* name) {
    DisposeAnimatedSky();
    tAnimated_sky& sky = gAnimated_sky;
    if (!LoadFlicData(name, &sky.data, &sky.size) || sky.data == nullptr) {
        FatalError(117, name);
    }
    sky.picture = StartFlicIntoNewPixelmap(name, &sky.flic, sky.data, sky.size);
    if (sky.picture == nullptr) {
        // DisposeAnimatedSky does nothing without a picture, so the data has to be freed here.
        MemFree(sky.data);
        sky.data = nullptr;
        FatalError(117, name);
    }
    // Named before it is added, as the registry finds maps by identifier.
    sky.picture->identifier = BrResStrDup(sky.picture, name);
    BrMapAdd(sky.picture);
    sky.last_time = 0;
    return sky.picture;
}

int AnimatedSkyLoaded() { return gAnimated_sky.picture != nullptr; }

void DisposeAnimatedSky() {
    tAnimated_sky& sky = gAnimated_sky;
    if (sky.picture == nullptr) {
        return;
    }
    BrMapRemove(sky.picture);
    MemFree(sky.data);
    EndFlic(&sky.flic);
    FreeFlicPixelmap(sky.picture);
    sky = tAnimated_sky{};
}

void UpdateAnimatedSky() {
    uint32_t t = GameClockMs();
    tAnimated_sky& sky = gAnimated_sky;
    if (sky.picture == nullptr) {
        return;
    }
    uint32_t last = sky.last_time;
    // A replay clock running backwards counts as far forwards.
    uint32_t now = t < last ? 2 * last - t : t;
    uint32_t frames = 1;
    if (last != 0) {
        uint32_t cycle = (uint32_t)(sky.flic.frame_count + sky.flic.current_frame);
        uint32_t period = sky.flic.frame_period > 0 ? (uint32_t)sky.flic.frame_period : 1u;
        frames = cycle != 0 ? ((now - last) / period) % cycle : 0;
    }
    // last_time is left alone here, so short updates add up: with a 100 ms period, 1000, 1050 and
    // 1100 play a frame at 1100.
    if (frames == 0) {
        return;
    }
    // The sky's colours are its own: the screen's palette stays.
    DisableFlicPaletteChanges();
    for (uint32_t i = 0; i < frames; i++) {
        if (DoFlicFrame(&sky.flic)) {
            EndFlic(&sky.flic);
            StartFlic(sky.flic.file_name, -1, &sky.flic, sky.data, sky.size, sky.picture, 0, 0, 0);
        }
    }
    EnableFlicPaletteChanges();
    sky.last_time = t;
    // Comes before the refresh, so the renderer has the new pixels when the material is renewed.
    BrMapUpdate(sky.picture, BR_MAPU_ALL);
    gRace_events.refresh_sky_material();
}
