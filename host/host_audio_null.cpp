// The null half of audio: the mixer run on the virtual clock, its output
// kept in memory when tests ask and written to a WAV file as it is mixed
// when RUCKSTORM_AUDIO_WAV names one.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host_audio_internal.h"
#include "host/host_internal.h"

namespace {

// About ten minutes of output are kept and written; later frames are mixed
// and dropped.
const size_t kKept_frames_max = static_cast<size_t>(kHost_audio_output_rate) * 600;
const size_t kMix_frames = 512;

int gOpen;
uint64_t gStart_us;
uint64_t gMixed_frames;
int gKeep;                   // the mix kept in memory (tests)
std::vector<int16_t> gKept;  // interleaved stereo
int16_t gChunk[kMix_frames * 2];
// The WAV file being written: its frames so far, 0 once a write failed.
std::string gWave_path;
FILE* gWave;
size_t gWave_frames;
int gWave_ok;

size_t Room(size_t have, size_t frames) {
    return have >= kKept_frames_max ? 0 : std::min(frames, kKept_frames_max - have);
}

void StartWave() {
    const char* path = getenv("RUCKSTORM_AUDIO_WAV");
    gWave_path = path != nullptr ? path : "";
    gWave = nullptr;
    gWave_frames = 0;
    gWave_ok = 0;
    if (gWave_path.empty()) return;
    // The header's sizes are filled in at the end.
    uint8_t header[kHost_wave_header_bytes];
    HostAudioWaveHeader(header, 0);
    gWave = fopen(gWave_path.c_str(), "wb");
    gWave_ok = gWave != nullptr && fwrite(header, 1, sizeof header, gWave) == sizeof header;
}

void EndWave() {
    if (gWave_path.empty()) return;
    if (gWave != nullptr) {
        uint8_t header[kHost_wave_header_bytes];
        HostAudioWaveHeader(header, gWave_frames);
        gWave_ok =
            gWave_ok && fseek(gWave, 0, SEEK_SET) == 0 && fwrite(header, 1, sizeof header, gWave) == sizeof header;
        if (fclose(gWave) != 0) gWave_ok = 0;
        gWave = nullptr;
        if (!gWave_ok) remove(gWave_path.c_str());
    }
    if (!gWave_ok) fprintf(stderr, "host: cannot write the audio file %s\n", gWave_path.c_str());
    gWave_path.clear();
}

int NullOpen() {
    gOpen = 1;
    gStart_us = HostNullNowUs();
    gMixed_frames = 0;
    gKept.clear();
    if (gKeep) gKept.reserve(static_cast<size_t>(kHost_audio_output_rate) * 2 * 30);
    StartWave();
    return 1;
}

void NullCatchUp() {
    if (!gOpen) return;
    uint64_t due = (HostNullNowUs() - gStart_us) * kHost_audio_output_rate / 1000000;
    while (gMixed_frames < due) {
        uint64_t left = due - gMixed_frames;
        size_t frames = left < kMix_frames ? static_cast<size_t>(left) : kMix_frames;
        HostMixerMix(gChunk, frames);
        if (gKeep) {
            size_t take = Room(gKept.size() / 2, frames);
            gKept.insert(gKept.end(), gChunk, gChunk + take * 2);
        }
        if (gWave_ok) {
            size_t take = Room(gWave_frames, frames);
            gWave_ok = HostAudioWaveWriteSamples(gWave, gChunk, take);
            gWave_frames += take;
        }
        gMixed_frames += frames;
    }
}

void NullClose() {
    gOpen = 0;
    EndWave();
}

void NoLock() {}

}  // namespace

const tHost_audio_backend kHost_audio_null = {NullOpen, NullClose, NoLock, NoLock, NullCatchUp};

void HostAudioNullKeepOutput(int on) {
    NullCatchUp();
    gKeep = on != 0;
    if (!gKeep) std::vector<int16_t>().swap(gKept);
}

const int16_t* HostAudioNullOutput(size_t* frames) {
    NullCatchUp();
    if (frames != nullptr) *frames = gKept.size() / 2;
    return gKept.data();
}

void HostAudioNullClearOutput() {
    NullCatchUp();
    gKept.clear();
}
