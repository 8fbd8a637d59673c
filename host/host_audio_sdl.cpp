// The sdl half of audio: one SDL audio device whose callback runs the mixer.
#include <SDL.h>

#include <cstdio>

#include "host/host_audio_internal.h"
#include "host/host_internal.h"

namespace {

SDL_AudioDeviceID gDevice;
// Set when SdlOpen itself started SDL audio, so that closing leaves a subsystem started elsewhere
// running.
int gStarted_subsystem;

// Runs on SDL's audio thread, so voices may change only under SdlLock. The length is in bytes,
// four to a stereo frame: 2048 bytes are 512 frames.
void Callback(void*, Uint8* stream, int length) {
    HostMixerMix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 4);
}

int SdlOpen() {
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            fprintf(stderr, "host: SDL audio: %s\n", SDL_GetError());
            return 0;
        }
        gStarted_subsystem = 1;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = kHost_audio_output_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = Callback;
    // SDL converts the mix to whatever the device plays.
    gDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (gDevice == 0) {
        fprintf(stderr, "host: SDL audio device: %s\n", SDL_GetError());
        if (gStarted_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        gStarted_subsystem = 0;
        return 0;
    }
    // SDL opens devices paused; the callback is not called before this.
    SDL_PauseAudioDevice(gDevice, 0);
    return 1;
}

void SdlClose() {
    // The device goes before its subsystem, and closing it ends the callbacks.
    if (gDevice != 0) SDL_CloseAudioDevice(gDevice);
    gDevice = 0;
    if (gStarted_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gStarted_subsystem = 0;
}

void SdlLock() {
    // While this is held SDL does not run the callback.
    if (gDevice != 0) SDL_LockAudioDevice(gDevice);
}

void SdlUnlock() {
    if (gDevice != 0) SDL_UnlockAudioDevice(gDevice);
}

// Nothing to do, as the callback pulls the mix at the device's own pace.
void SdlCatchUp() {}

}  // namespace

const tHost_audio_backend kHost_audio_sdl = {SdlOpen, SdlClose, SdlLock, SdlUnlock, SdlCatchUp};
