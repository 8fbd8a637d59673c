// RIFF WAVE images: reading the PCM formats the mixer plays, writing the mix.
#include <cstdio>
#include <cstring>

#include "host/host_audio_internal.h"

namespace {

uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

const size_t kFmt_size = 16;

}  // namespace

int HostAudioParseWave(const void* image, size_t size, tHost_wave* wave) {
    const uint8_t* bytes = static_cast<const uint8_t*>(image);
    if (bytes == nullptr || wave == nullptr || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
        std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return 0;
    // The walk stays inside the RIFF size and the bytes at hand.
    uint64_t limit = static_cast<uint64_t>(Le32(bytes + 4)) + 8;
    if (limit > size) return 0;
    const uint8_t* fmt = nullptr;
    const uint8_t* data = nullptr;
    size_t data_bytes = 0;
    uint64_t offset = 12;
    while (offset + 8 <= limit) {
        const uint8_t* chunk = bytes + offset;
        uint64_t chunk_size = Le32(chunk + 4);
        if (chunk_size > limit - offset - 8) return 0;
        if (fmt == nullptr && std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunk_size < kFmt_size) return 0;
            fmt = chunk + 8;
        } else if (data == nullptr && std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            data_bytes = static_cast<size_t>(chunk_size);
        }
        offset += 8 + chunk_size + (chunk_size & 1);
    }
    if (fmt == nullptr || data == nullptr) return 0;
    int tag = Le16(fmt);
    int channels = Le16(fmt + 2);
    uint32_t rate = Le32(fmt + 4);
    int bits = Le16(fmt + 14);
    if (tag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate == 0 || rate > 1000000)
        return 0;
    wave->format.channels = channels;
    wave->format.bits = bits;
    wave->format.rate = static_cast<int>(rate);
    wave->data = data;
    wave->bytes = data_bytes;
    return 1;
}

void HostAudioWaveHeader(uint8_t* header, size_t frames) {
    uint32_t data_bytes = static_cast<uint32_t>(frames * 4);
    std::memcpy(header, "RIFF", 4);
    PutLe32(header + 4, 36 + data_bytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLe32(header + 16, 16);
    PutLe16(header + 20, 1);
    PutLe16(header + 22, 2);
    PutLe32(header + 24, kHost_audio_output_rate);
    PutLe32(header + 28, kHost_audio_output_rate * 4);
    PutLe16(header + 32, 4);
    PutLe16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    PutLe32(header + 40, data_bytes);
}

int HostAudioWaveWriteSamples(FILE* file, const int16_t* samples, size_t frames) {
    // Little-endian samples on every machine.
    uint8_t block[4096];
    size_t done = 0;
    while (done < frames * 2) {
        size_t n = frames * 2 - done < sizeof block / 2 ? frames * 2 - done : sizeof block / 2;
        for (size_t i = 0; i < n; i++) PutLe16(block + i * 2, static_cast<uint16_t>(samples[done + i]));
        if (fwrite(block, 2, n, file) != n) return 0;
        done += n;
    }
    return 1;
}

int HostAudioWriteWave(const char* linux_path, const int16_t* samples, size_t frames) {
    if (linux_path == nullptr || (samples == nullptr && frames != 0) || frames > kHost_wave_frames_max) return 0;
    uint8_t header[kHost_wave_header_bytes];
    HostAudioWaveHeader(header, frames);
    FILE* file = fopen(linux_path, "wb");
    if (file == nullptr) return 0;
    int ok =
        fwrite(header, 1, sizeof header, file) == sizeof header && HostAudioWaveWriteSamples(file, samples, frames);
    if (fclose(file) != 0) ok = 0;
    if (!ok) remove(linux_path);
    return ok;
}
