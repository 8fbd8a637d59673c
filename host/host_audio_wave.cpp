// RIFF WAVE images: reading the PCM formats the mixer plays, writing the mix.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/host_audio_internal.h"

namespace {

// Each byte is widened before its shift, because p[3] << 24 on a plain int would run into the sign
// bit. Building the value byte by byte also keeps the result free of the machine's own byte order
// and of alignment.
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

// The plain fmt fields end at byte 16, so this minimum is what lets HostAudioParseWave read the
// bits field at fmt + 14.
const size_t kFmt_size = 16;
const size_t kExtensible_fmt_size = 40;
const int kTag_pcm = 1;
const int kTag_extensible = 0xFFFE;
// A size its writer could not fill in: the chunk runs to the end.
const uint32_t kUnknown_size = 0xFFFFFFFFu;
// The subformat GUID of an extensible header after its first two bytes
// (which hold the format tag).
const uint8_t kGuid_tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

int Refuse(tHost_wave* wave, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Returns 0 in every case, so a parser can refuse and return in one statement. vsnprintf cuts a
// long text to fit wave->refusal and still ends it with a zero byte.
int Refuse(tHost_wave* wave, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(wave->refusal, sizeof wave->refusal, format, args);
    va_end(args);
    return 0;
}

// A null result means the tag has no name here, and the caller prints its number instead.
const char* TagName(int tag) {
    switch (tag) {
    case 2: return "MS ADPCM";
    case 3: return "floating-point";
    case 6: return "A-law";
    case 7: return "mu-law";
    case 0x11: return "IMA ADPCM";
    case 0x55: return "MP3";
    default: return nullptr;
    }
}

// The samples' format tag: the subformat's inside an extensible header;
// 0 with the reason kept for a header that does not hold one.
int FormatTag(const uint8_t* fmt, uint64_t fmt_size, tHost_wave* wave) {
    int tag = Le16(fmt);
    if (tag != kTag_extensible) return tag;
    if (fmt_size < kExtensible_fmt_size)
        return Refuse(wave, "an extensible fmt chunk of %u bytes (40 needed)", static_cast<unsigned>(fmt_size));
    // The GUID takes bytes 24 to 39 of the chunk, which is why 40 bytes are needed before it is
    // read.
    const uint8_t* guid = fmt + 24;
    if (std::memcmp(guid + 2, kGuid_tail, sizeof kGuid_tail) != 0)
        return Refuse(wave, "an extensible header of an unknown subformat");
    return Le16(guid);
}

}  // namespace

int HostAudioParseWave(const void* image, size_t size, tHost_wave* wave) {
    const uint8_t* bytes = static_cast<const uint8_t*>(image);
    if (wave == nullptr) return 0;
    // Must be empty before the walk: a 0 from FormatTag may be a tag read from the file or a
    // refusal, and only this text tells them apart.
    wave->refusal[0] = '\0';
    if (bytes == nullptr || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return Refuse(wave, "not a RIFF WAVE file");
    // The walk stays inside the RIFF size and the bytes at hand.
    uint32_t riff_size = Le32(bytes + 4);
    // The RIFF size leaves out its own first 8 bytes, so a 44-byte file states 36. The sum is made
    // in 64 bits because a size close to 4 GB would wrap in 32.
    uint64_t limit = riff_size == kUnknown_size ? size : static_cast<uint64_t>(riff_size) + 8;
    if (limit > size)
        return Refuse(wave, "cut short: %llu of %llu bytes", static_cast<unsigned long long>(size),
                      static_cast<unsigned long long>(limit));
    const uint8_t* fmt = nullptr;
    uint64_t fmt_size = 0;
    const uint8_t* data = nullptr;
    size_t data_bytes = 0;
    uint64_t offset = 12;
    // With at least 8 bytes left for a chunk header, limit - offset - 8 below cannot go under
    // zero.
    while (offset + 8 <= limit) {
        const uint8_t* chunk = bytes + offset;
        uint64_t chunk_size = Le32(chunk + 4);
        if (chunk_size == kUnknown_size && std::memcmp(chunk, "data", 4) == 0) chunk_size = limit - offset - 8;
        // The pad byte is not counted here, so an odd last chunk without one is accepted; the
        // offset then lands one past the limit and the loop ends.
        if (chunk_size > limit - offset - 8) return Refuse(wave, "a chunk runs past the end of the file");
        // The first fmt and the first data chunk count, in either order; later ones and unknown
        // chunks are stepped over.
        if (fmt == nullptr && std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunk_size < kFmt_size) return Refuse(wave, "a fmt chunk under 16 bytes");
            fmt = chunk + 8;
            fmt_size = chunk_size;
        } else if (data == nullptr && std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            data_bytes = static_cast<size_t>(chunk_size);
        }
        // Chunks start at even offsets: one of 5 bytes moves the walk by 8 + 5 + 1 = 14.
        offset += 8 + chunk_size + (chunk_size & 1);
    }
    if (fmt == nullptr) return Refuse(wave, "no fmt chunk");
    if (data == nullptr) return Refuse(wave, "no data chunk");
    int tag = FormatTag(fmt, fmt_size, wave);
    if (tag == 0 && wave->refusal[0] != '\0') return 0;
    int channels = Le16(fmt + 2);
    uint32_t rate = Le32(fmt + 4);
    int bits = Le16(fmt + 14);
    // Tested before bits and channels, so that a compressed file is refused by its format and not
    // by an odd bit count.
    if (tag != kTag_pcm) {
        const char* name = TagName(tag);
        return name != nullptr ? Refuse(wave, "%s samples (only PCM plays)", name)
                               : Refuse(wave, "samples of format tag %d (only PCM plays)", tag);
    }
    if (bits != 8 && bits != 16) return Refuse(wave, "%d-bit samples (only 8 and 16 bits play)", bits);
    if (channels != 1 && channels != 2) return Refuse(wave, "%d channels (only mono and stereo play)", channels);
    // The upper bound also makes the cast to int below lossless.
    if (rate == 0 || rate > 1000000) return Refuse(wave, "a sample rate of %u Hz", rate);
    wave->format.channels = channels;
    wave->format.bits = bits;
    wave->format.rate = static_cast<int>(rate);
    // This points into the caller's image, which has to outlive the use of wave->data. Format,
    // data and size are set once all checks have passed, so a refusal changes nothing but the
    // refusal text.
    wave->data = data;
    wave->bytes = data_bytes;
    return 1;
}

// Fills 44 bytes for 16-bit stereo, 4 bytes a frame: 100 frames give 400 data bytes and a RIFF
// size of 436. The sizes have 32 bits, so the caller must bound frames, as HostAudioWriteWave
// does.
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
        // A block holds 2048 samples, so 3000 frames (6000 samples) go out as 2048, 2048 and 1904.
        // With no frames the loop is skipped and samples is not touched.
        size_t n = frames * 2 - done < sizeof block / 2 ? frames * 2 - done : sizeof block / 2;
        for (size_t i = 0; i < n; i++) PutLe16(block + i * 2, static_cast<uint16_t>(samples[done + i]));
        if (fwrite(block, 2, n, file) != n) return 0;
        done += n;
    }
    return 1;
}

int HostAudioWriteWave(const char* linux_path, const int16_t* samples, size_t frames) {
    // Null samples are allowed with 0 frames, which writes a file of the header alone.
    if (linux_path == nullptr || (samples == nullptr && frames != 0) || frames > kHost_wave_frames_max) return 0;
    uint8_t header[kHost_wave_header_bytes];
    HostAudioWaveHeader(header, frames);
    FILE* file = fopen(linux_path, "wb");
    if (file == nullptr) return 0;
    int ok =
        fwrite(header, 1, sizeof header, file) == sizeof header && HostAudioWaveWriteSamples(file, samples, frames);
    // Buffered bytes may reach the disk only at fclose, so a full disk can first show here. Any
    // failure removes the partial file.
    if (fclose(file) != 0) ok = 0;
    if (!ok) remove(linux_path);
    return ok;
}
