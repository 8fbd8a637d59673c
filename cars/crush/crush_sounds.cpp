// The sounds of the crush, heard at the car through the effects outlet.
#include "cars/crush/crush_internal.h"
#include "platform/random.h"
#include "sound/sound.h"

int gCrush_sounds_on = 1;

namespace crush {

void StartCrushSound(const tCar_spec* car, int sound_id) {
    const br_vector3 still = V3(0.0f, 0.0f, 0.0f);
    int pitch = RandomIntInRange(0xE000, 0x12000);
    StartSoundAtPoint(gEffects_outlet, sound_id, &car->pos, &still, 1, 255, pitch, 0x10000);
}

}  // namespace crush
