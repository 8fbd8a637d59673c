// Test helper: WAV images made in memory, tones, and measures of a mix.
#ifndef HOST_AUDIO_TEST_SUPPORT_H
#define HOST_AUDIO_TEST_SUPPORT_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_audio.h"

namespace audio_test {

inline void Put32(std::string* s, uint32_t v) {
    for (int i = 0; i < 4; i++) s->push_back(static_cast<char>(v >> (8 * i)));
}
inline void Put16(std::string* s, uint16_t v) {
    s->push_back(static_cast<char>(v));
    s->push_back(static_cast<char>(v >> 8));
}

// One chunk: id, size and bytes (padded to even).
inline std::string Chunk(const char* id, const std::string& body) {
    std::string s(id, 4);
    Put32(&s, static_cast<uint32_t>(body.size()));
    s += body;
    if (body.size() & 1) s.push_back('\0');
    return s;
}

inline std::string FmtBody(int channels, int bits, int rate, int tag = 1) {
    std::string s;
    Put16(&s, static_cast<uint16_t>(tag));
    Put16(&s, static_cast<uint16_t>(channels));
    Put32(&s, static_cast<uint32_t>(rate));
    Put32(&s, static_cast<uint32_t>(rate * channels * bits / 8));
    Put16(&s, static_cast<uint16_t>(channels * bits / 8));
    Put16(&s, static_cast<uint16_t>(bits));
    return s;
}

// The subformat GUID of PCM after its two tag bytes.
inline const std::string kPcmGuidTail("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 14);

// A WAVE_FORMAT_EXTENSIBLE fmt body (40 bytes) around a subformat tag.
inline std::string ExtensibleFmtBody(int channels, int bits, int rate, int subformat,
                                     const std::string& guid_tail = kPcmGuidTail) {
    std::string s = FmtBody(channels, bits, rate, 0xFFFE);
    Put16(&s, 22);  // extension size
    Put16(&s, static_cast<uint16_t>(bits));
    Put32(&s, channels == 1 ? 0x4 : 0x3);  // channel mask
    Put16(&s, static_cast<uint16_t>(subformat));
    return s + guid_tail;
}

// A RIFF image around chunks, its size field right.
inline std::string Riff(const std::string& chunks) {
    std::string s = "RIFF";
    Put32(&s, static_cast<uint32_t>(4 + chunks.size()));
    return s + "WAVE" + chunks;
}

// 16-bit samples as bytes.
inline std::string Samples16(const std::vector<int16_t>& samples) {
    std::string s;
    for (int16_t v : samples) Put16(&s, static_cast<uint16_t>(v));
    return s;
}

inline std::string Wave16(int channels, int rate, const std::vector<int16_t>& samples) {
    return Riff(Chunk("fmt ", FmtBody(channels, 16, rate)) + Chunk("data", Samples16(samples)));
}

// frames of a sine of hz at rate, amplitude amp (mono).
inline std::vector<int16_t> Sine(double hz, int rate, size_t frames, double amp = 16000.0) {
    std::vector<int16_t> v(frames);
    for (size_t i = 0; i < frames; i++)
        v[i] = static_cast<int16_t>(std::lround(amp * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate)));
    return v;
}

// Upward zero crossings of one channel of interleaved stereo frames.
inline int Crossings(const int16_t* stereo, size_t first, size_t count, int channel) {
    int n = 0;
    for (size_t i = first + 1; i < first + count; i++)
        if (stereo[(i - 1) * 2 + channel] < 0 && stereo[i * 2 + channel] >= 0) n++;
    return n;
}

inline double Rms(const int16_t* stereo, size_t first, size_t count, int channel) {
    double sum = 0;
    for (size_t i = first; i < first + count; i++) sum += double(stereo[i * 2 + channel]) * stereo[i * 2 + channel];
    return count ? std::sqrt(sum / count) : 0.0;
}

inline int Peak(const int16_t* stereo, size_t first, size_t count, int channel) {
    int peak = 0;
    for (size_t i = first; i < first + count; i++) peak = std::max(peak, std::abs(int(stereo[i * 2 + channel])));
    return peak;
}

// The null mix of the next ms of the virtual clock.
inline std::vector<int16_t> Listen(int ms) {
    HostAudioNullClearOutput();
    HostSleep(static_cast<uint32_t>(ms));
    size_t frames = 0;
    const int16_t* out = HostAudioNullOutput(&frames);
    return std::vector<int16_t>(out, out + frames * 2);
}

}  // namespace audio_test

#endif
