// The null half of audio: the mixer run on the virtual clock, its output
// kept in memory and written as a WAV file at the end when asked.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/host_audio_internal.h"
#include "host/host_internal.h"

namespace {

// About ten minutes of output are kept; later frames are mixed and dropped.
const size_t kKept_frames_max = static_cast<size_t>(kHost_audio_output_rate) * 600;
const size_t kMix_frames = 512;

int gOpen;
uint64_t gStart_us;
uint64_t gMixed_frames;
std::vector<int16_t> gKept;  // interleaved stereo
int16_t gChunk[kMix_frames * 2];

int NullOpen() {
    gOpen = 1;
    gStart_us = HostNullNowUs();
    gMixed_frames = 0;
    gKept.clear();
    gKept.reserve(static_cast<size_t>(kHost_audio_output_rate) * 2 * 30);
    return 1;
}

void NullCatchUp() {
    if (!gOpen) return;
    uint64_t due = (HostNullNowUs() - gStart_us) * kHost_audio_output_rate / 1000000;
    while (gMixed_frames < due) {
        uint64_t left = due - gMixed_frames;
        size_t frames = left < kMix_frames ? static_cast<size_t>(left) : kMix_frames;
        HostMixerMix(gChunk, frames);
        size_t kept = gKept.size() / 2;
        if (kept < kKept_frames_max) {
            size_t take = frames < kKept_frames_max - kept ? frames : kKept_frames_max - kept;
            gKept.insert(gKept.end(), gChunk, gChunk + take * 2);
        }
        gMixed_frames += frames;
    }
}

void NullClose() {
    gOpen = 0;
    const char* path = getenv("RUCKSTORM_AUDIO_WAV");
    if (path != nullptr && *path != '\0' && !HostAudioWriteWave(path, gKept.data(), gKept.size() / 2))
        fprintf(stderr, "host: cannot write the audio file %s\n", path);
}

void NoLock() {}

}  // namespace

const tHost_audio_backend kHost_audio_null = {NullOpen, NullClose, NoLock, NoLock, NullCatchUp};

const int16_t* HostAudioNullOutput(size_t* frames) {
    NullCatchUp();
    if (frames != nullptr) *frames = gKept.size() / 2;
    return gKept.data();
}

void HostAudioNullClearOutput() {
    NullCatchUp();
    gKept.clear();
}
