// The host's mixer: 1, 8 and 32 voices resampled (16-bit mono and stereo
// and 8-bit samples at rates that do not divide the output rate, looping)
// into 10 s of output, against a plain copy of the same number of 16-bit
// samples. Prints the best of repeated runs, per voice count on stderr and
// on the last line:
//   ns_per_voice_sample=... copy_ns_per_sample=... ratio=...
// where the figures on the last line are those of 32 voices.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/host_audio_internal.h"

namespace {

const size_t kFrames = static_cast<size_t>(kHost_audio_output_rate) * 10;
const int kRuns = 5;

double Now() {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Makes voices playing looped tones in the three formats in turn.
void MakeVoices(int count) {
    HostMixerReset();
    for (int v = 0; v < count; v++) {
        int kind = v % 3;
        tHost_audio_format format = {kind == 1 ? 2 : 1, kind == 2 ? 8 : 16, 11025 + 1000 * v};
        size_t frames = static_cast<size_t>(format.rate);  // one second
        std::vector<uint8_t> data(frames * format.channels * format.bits / 8);
        for (size_t i = 0; i < frames * format.channels; i++) {
            double s = std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / format.rate) * 0.5;
            if (format.bits == 8) {
                data[i] = static_cast<uint8_t>(128 + s * 127);
            } else {
                int16_t value = static_cast<int16_t>(s * 32767);
                std::memcpy(&data[i * 2], &value, 2);
            }
        }
        int handle = HostMixerCreate(&format, data.data(), data.size());
        tHost_voice* voice = HostMixerVoice(handle);
        voice->volume = -600 - 10 * v;
        voice->pan = (v % 5 - 2) * 1000;
        voice->frequency = format.rate + 37 * v;
        HostMixerApplySettings(voice);
        voice->playing = 1;
        voice->looping = 1;
    }
}

}  // namespace

int main() {
    std::vector<int16_t> out(kFrames * 2);
    std::vector<int16_t> source(kFrames * 2, 7);
    // The plain copy: the same 16-bit samples as one voice mixes.
    double copy_best = 1e30;
    for (int run = 0; run < kRuns; run++) {
        double start = Now();
        std::memcpy(out.data(), source.data(), out.size() * 2);
        double took = Now() - start;
        copy_best = std::min(copy_best, took);
        source[run] = out[kFrames];  // keeps the copy from being dropped
    }
    double copy_ns = copy_best / static_cast<double>(kFrames * 2);
    double last_ns = 0;
    for (int voices : {1, 8, 32}) {
        MakeVoices(voices);
        double best = 1e30;
        for (int run = 0; run < kRuns; run++) {
            double start = Now();
            HostMixerMix(out.data(), kFrames);
            best = std::min(best, Now() - start);
        }
        // A voice sample: one voice's contribution to one output sample.
        last_ns = best / (static_cast<double>(kFrames) * 2 * voices);
        std::fprintf(stderr, "voices=%d mix_ms=%.3f ns_per_voice_sample=%.3f ratio=%.2f\n", voices, best / 1e6, last_ns,
                     copy_ns > 0 ? last_ns / copy_ns : 0.0);
    }
    HostMixerReset();
    std::printf("ns_per_voice_sample=%.3f copy_ns_per_sample=%.3f ratio=%.2f\n", last_ns, copy_ns,
                copy_ns > 0 ? last_ns / copy_ns : 0.0);
    return 0;
}
