// The two halves behind host_audio.h and the mixer they share (not for the
// game).
#ifndef HOST_HOST_AUDIO_INTERNAL_H
#define HOST_HOST_AUDIO_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "host/host_audio.h"

// Each half opens and closes its output and guards the mixer's state
// against its own mixing: the sdl half's device thread, the null half's
// catching up with the virtual clock.
struct tHost_audio_backend {
    int (*open)();
    void (*close)();
    // Around every change of the mixer's state.
    void (*lock)();
    void (*unlock)();
    // Mixes what is due before a change (null: up to the virtual clock).
    void (*catch_up)();
};

extern const tHost_audio_backend kHost_audio_null;
extern const tHost_audio_backend kHost_audio_sdl;

// Opens the output with one half (tests open the sdl half this way).
int HostAudioOpenWith(const tHost_audio_backend* backend);
// Mixes due audio at a presented frame (null half).
void HostAudioFrameShown();

// ---- the mixer (host_audio_mixer.cpp), used under the half's lock
// One buffer's samples and its playing state.
struct tHost_voice {
    int in_use;
    tHost_audio_format format;
    uint8_t* data;  // owned (malloc)
    size_t frames;
    size_t frame_bytes;
    uint64_t position;  // frames, 32.32 fixed point
    uint64_t step;      // frames per output frame, 32.32
    int playing;
    int looping;
    int volume;          // hundredths of a dB
    int pan;             // -10000..10000
    int frequency;       // Hz
    int32_t gain_left;   // 16.16
    int32_t gain_right;  // 16.16
    int locked;
};

// Makes a voice of a copy of the samples: its handle, or 0.
int HostMixerCreate(const tHost_audio_format* format, const void* data, size_t bytes);
void HostMixerDestroy(int handle);
// The voice of a handle, or null.
tHost_voice* HostMixerVoice(int handle);
// Recomputes the voice's gains and step from its volume, pan and frequency.
void HostMixerApplySettings(tHost_voice* voice);
// Mixes frames of every playing voice into out (interleaved stereo). Never
// allocates.
void HostMixerMix(int16_t* out, size_t frames);
// Forgets every voice.
void HostMixerReset();
// The gain (16.16) of an attenuation in hundredths of a dB.
int32_t HostMixerGain(int hundredths_db);

// ---- writing a WAV file (host_audio_wave.cpp)
const size_t kHost_wave_header_bytes = 44;
// The most frames a WAV file's 32-bit sizes hold.
const size_t kHost_wave_frames_max = 0x3FFFFFF0u / 4;
// The header of a file of frames 16-bit stereo frames at the output rate.
void HostAudioWaveHeader(uint8_t* header, size_t frames);
// Appends the frames' samples, little-endian. 1 on success.
int HostAudioWaveWriteSamples(FILE* file, const int16_t* samples, size_t frames);

// ---- the CD stand-in (host_audio_cd.cpp)
// Stops the CD and forgets its track (with the device closing).
void HostCdReset();

#endif
