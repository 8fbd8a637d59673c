// The sound service: outside the race view once a frame, and the race
// frame's part of it.
#include "sound/sound.h"
#include "sound/sound_internal.h"

namespace {

// Guards against a service entered again through a wait that services sound.
int gIn_service;

}  // namespace

int SoundServiceIfIdle() {
    if (gIn_service) return 0;
    gIn_service = 1;
    SoundMusicCheck();
    SonkService(SoundAttenuationFlag(), 1);
    gIn_service = 0;
    return 1;
}

void ServiceSound() {
    if (gSound_on) SoundServiceIfIdle();
}
