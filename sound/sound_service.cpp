// The sound service: outside the race view once a frame, and the race
// frame's part of it.
#include "game/game_main.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"

namespace {

// Guards against a service entered again through a wait that services sound.
int gIn_service;

void Service() {
    gIn_service = 1;
    SoundMusicCheck();
    SonkService(SoundAttenuationFlag(), 1);
    gIn_service = 0;
}

}  // namespace

void ServiceSound() {
    if (gSound_on && !gIn_service) Service();
}

void UpdateSoundSources() {
    // The listener and the engine sources come with 3D sound; the music
    // check and the library's service run every race frame.
    if (gSound_ready && gRace_in_progress && !gIn_service) Service();
}
