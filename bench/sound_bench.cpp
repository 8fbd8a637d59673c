// The host's mixer: 1, 8 and 32 voices resampled (16-bit mono and stereo
// and 8-bit samples at rates that do not divide the output rate, looping)
// into 10 s of output, against a plain copy of the same number of 16-bit
// samples; and the sound library's service of 30 sources around a moving
// listener (each source's 3D update: distance, pan, Doppler), against a
// plain fill of one frame's output (882 stereo frames). Prints the best of
// repeated runs, per voice count on stderr and on the last line:
//   ns_per_voice_sample=... copy_ns_per_sample=... ratio=... service_us=... fill_us=... service_ratio=...
// where the mixer's figures on the last line are those of 32 voices.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_audio_internal.h"
#include "platform/pd_services.h"
#include "sound/sonk.h"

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

const int kSources = 30;
const int kServices = 2000;

void PutLittle(std::string* s, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) s->push_back(static_cast<char>(value >> (8 * i)));
}

// A bank of one looping tone in a folder of its own: the bank's path.
std::string WriteBank(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::string data;
    for (int i = 0; i < 22050; i++)
        PutLittle(&data, static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(2 * M_PI * 220 * i / 22050.0))), 2);
    std::string wave = "RIFF";
    PutLittle(&wave, static_cast<uint32_t>(36 + data.size()), 4);
    wave += "WAVEfmt ";
    PutLittle(&wave, 16, 4);
    PutLittle(&wave, 1, 2);
    PutLittle(&wave, 1, 2);
    PutLittle(&wave, 22050, 4);
    PutLittle(&wave, 44100, 4);
    PutLittle(&wave, 2, 2);
    PutLittle(&wave, 16, 2);
    wave += "data";
    PutLittle(&wave, static_cast<uint32_t>(data.size()), 4);
    wave += data;
    std::ofstream(folder / "LOOP.WAV", std::ios::binary) << wave;
    std::ofstream(folder / "SOUND.TXT") << "1\n0, 0\nLOOP.WAV\n0\n0\n200, 200\n0, 0\n0, 0\n0\n0\n";
    return (folder / "SOUND.TXT").string();
}

// The best time (us) of a library service with 30 sources playing around a
// listener that moves, each source moving too; 0 when the library cannot
// start.
double ServiceMicroseconds() {
    setenv("RUCKSTORM_HOST", "null", 1);
    HostInit();
    PDInitTimers();
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "sound_bench_bank";
    if (SonkInit(WriteBank(folder).c_str(), 0, nullptr) != 0) return 0;
    SonkSetup3D(0.14492753f, -1.0f, -1.0f);
    tSonk_outlet* outlet = SonkCreateOutlet(kSources);
    float listener[3] = {0, 0, 0}, listener_velocity[3] = {0, 0, 1}, orientation[3] = {-1, 0, 0};
    SonkSetListenerPosition(listener);
    SonkSetListenerVelocity(listener_velocity);
    SonkSetListenerOrientation(orientation);
    float positions[kSources][3], velocities[kSources][3];
    for (int i = 0; i < kSources; i++) {
        double angle = 2 * M_PI * i / kSources;
        positions[i][0] = static_cast<float>(6 * std::cos(angle));
        positions[i][1] = 0.5f;
        positions[i][2] = static_cast<float>(6 * std::sin(angle));
        velocities[i][0] = static_cast<float>(-std::sin(angle));
        velocities[i][1] = 0;
        velocities[i][2] = static_cast<float>(std::cos(angle));
        tSonk_source* source = SonkCreateSource(positions[i], velocities[i], outlet);
        SonkBindSourceSound(outlet, 1, source, 250.0f, 0, 0, 200, 65536, 65536);
    }
    SonkService(1, 1);
    double best = 1e30;
    for (int run = 0; run < kRuns; run++) {
        double start = Now();
        for (int n = 0; n < kServices; n++) {
            listener[2] += 0.01f;
            for (auto& p : positions) p[2] += 0.01f;
            SonkService(1, 1);
        }
        best = std::min(best, (Now() - start) / kServices / 1000.0);
    }
    int playing = SonkCountChannelsInUse(outlet);
    SonkShutdown();
    std::filesystem::remove_all(folder);
    if (playing != kSources) std::fprintf(stderr, "only %d of %d sources played\n", playing, kSources);
    return best;
}

// The best time (us) of a plain fill of one frame's output.
double FillMicroseconds() {
    std::vector<int16_t> frame(882 * 2);
    double best = 1e30;
    for (int run = 0; run < kRuns; run++) {
        double start = Now();
        for (int n = 0; n < kServices; n++) {
            std::fill(frame.begin(), frame.end(), static_cast<int16_t>(n));
            if (frame[n % frame.size()] != static_cast<int16_t>(n)) std::abort();
        }
        best = std::min(best, (Now() - start) / kServices / 1000.0);
    }
    return best;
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
    double service_us = ServiceMicroseconds();
    double fill_us = FillMicroseconds();
    std::printf(
        "ns_per_voice_sample=%.3f copy_ns_per_sample=%.3f ratio=%.2f service_us=%.3f fill_us=%.3f "
        "service_ratio=%.2f\n",
        last_ns, copy_ns, copy_ns > 0 ? last_ns / copy_ns : 0.0, service_us, fill_us,
        fill_us > 0 ? service_us / fill_us : 0.0);
    return 0;
}
