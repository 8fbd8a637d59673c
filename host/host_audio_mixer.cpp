// The mixer both audio halves share: voices resampled with linear
// interpolation, scaled by their gains and summed into 16-bit stereo.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/host_audio_internal.h"

namespace {

// A destroyed voice leaves its slot in place, so other handles keep their meaning. Growth in
// HostMixerCreate may move the voices, so a pointer from HostMixerVoice must not be held across
// it.
std::vector<tHost_voice> gVoices;  // handle - 1

// Also the most MixChunk may be given at once, since gAccumulator has room for this many stereo
// frames.
const size_t kChunk_frames = 512;
int32_t gAccumulator[kChunk_frames * 2];

// Frames as signed 16-bit values.
inline int32_t SampleOf(const uint8_t* frame, int bits, int channel) {
    // Unsigned 8-bit is centred on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    if (bits == 8) return (static_cast<int32_t>(frame[channel]) - 128) * 256;
    return static_cast<int16_t>(static_cast<uint16_t>(frame[channel * 2] | (frame[channel * 2 + 1] << 8)));
}

// Adds one voice into acc and moves its position on. Position and step are 32.32 fixed point,
// counted in source frames. The voice must have at least one frame, or a loop would divide by zero
// below.
template <int kBits, int kChannels>
void MixVoice(tHost_voice* voice, int32_t* acc, size_t frames) {
    const size_t frame_bytes = static_cast<size_t>(kBits / 8 * kChannels);
    const uint64_t end = static_cast<uint64_t>(voice->frames) << 32;
    const int64_t gain_left = voice->gain_left;
    const int64_t gain_right = voice->gain_right;
    uint64_t position = voice->position;
    for (size_t i = 0; i < frames; i++) {
        if (position >= end) {
            // A one-shot that ends leaves the rest of acc untouched and is rewound, so the next
            // play starts at frame 0.
            if (!voice->looping) {
                voice->playing = 0;
                position = 0;
                break;
            }
            // A remainder, not one subtraction: a step may span a short loop several times. With 2
            // frames, position 5.25 becomes 1.25.
            position %= end;
        }
        size_t index = static_cast<size_t>(position >> 32);
        size_t next = index + 1;
        // A loop runs on into its first frame; a one-shot holds its last.
        if (next >= voice->frames) next = voice->looping ? 0 : index;
        // The top 16 bits of the fraction: position 1.75 gives index 1 and fraction 49152.
        int64_t fraction = static_cast<int64_t>((position >> 16) & 0xFFFF);
        const uint8_t* a = voice->data + index * frame_bytes;
        const uint8_t* b = voice->data + next * frame_bytes;
        int32_t left0 = SampleOf(a, kBits, 0);
        int32_t left1 = SampleOf(b, kBits, 0);
        // In 64 bits: neighbours a whole range apart times a fraction near
        // one do not fit 32.
        int32_t left = left0 + static_cast<int32_t>((static_cast<int64_t>(left1 - left0) * fraction) >> 16);
        int32_t right = left;
        if (kChannels == 2) {
            int32_t right0 = SampleOf(a, kBits, 1);
            int32_t right1 = SampleOf(b, kBits, 1);
            right = right0 + static_cast<int32_t>((static_cast<int64_t>(right1 - right0) * fraction) >> 16);
        }
        // Rounded to the nearest: a gain below half a step is silence on
        // either sign.
        acc[i * 2] += static_cast<int32_t>((left * gain_left + 32768) >> 16);
        acc[i * 2 + 1] += static_cast<int32_t>((right * gain_right + 32768) >> 16);
        position += voice->step;
    }
    // May lie at or past the end; the check at the top of the loop deals with it when the next
    // frame is mixed.
    voice->position = position;
}

void MixChunk(int16_t* out, size_t frames) {
    std::memset(gAccumulator, 0, frames * 2 * sizeof(int32_t));
    for (tHost_voice& voice : gVoices) {
        // A locked voice is silent and keeps its position.
        if (!voice.in_use || !voice.playing || voice.locked || voice.frames == 0) continue;
        if (voice.format.bits == 8)
            voice.format.channels == 2 ? MixVoice<8, 2>(&voice, gAccumulator, frames)
                                       : MixVoice<8, 1>(&voice, gAccumulator, frames);
        else
            voice.format.channels == 2 ? MixVoice<16, 2>(&voice, gAccumulator, frames)
                                       : MixVoice<16, 1>(&voice, gAccumulator, frames);
    }
    // Clipped after all voices are summed, so 30000 + 30000 - 40000 still gives 20000.
    for (size_t i = 0; i < frames * 2; i++) {
        int32_t value = gAccumulator[i];
        out[i] = static_cast<int16_t>(value > 32767 ? 32767 : (value < -32768 ? -32768 : value));
    }
}

int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

// Turns hundredths of a decibel into a gain where 65536 is unity: -2000 gives 0.1, stored as 6554.
// Values above 0 do not amplify.
int32_t HostMixerGain(int hundredths_db) {
    if (hundredths_db <= kHost_audio_silence) return 0;
    if (hundredths_db >= 0) return 65536;
    return static_cast<int32_t>(std::lround(std::pow(10.0, hundredths_db / 2000.0) * 65536.0));
}

int HostMixerCreate(const tHost_audio_format* format, const void* data, size_t bytes) {
    if (format == nullptr || (format->bits != 8 && format->bits != 16) ||
        (format->channels != 1 && format->channels != 2) || format->rate <= 0 || (data == nullptr && bytes != 0))
        return 0;
    size_t frame_bytes = static_cast<size_t>(format->bits / 8 * format->channels);
    // A partial frame at the end is dropped: 13 bytes of 16-bit stereo make 3 frames.
    size_t frames = bytes / frame_bytes;
    // The extra byte keeps the request above zero for an empty buffer, so a null result means
    // failure.
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(frames * frame_bytes + 1));
    if (copy == nullptr) return 0;
    if (frames != 0) std::memcpy(copy, data, frames * frame_bytes);
    // The lowest free slot is taken first, so a destroyed voice's handle can be given out again.
    size_t slot = 0;
    while (slot < gVoices.size() && gVoices[slot].in_use) slot++;
    if (slot == gVoices.size()) gVoices.emplace_back();
    tHost_voice& voice = gVoices[slot];
    // Zeroed settings mean full volume and centred pan, as both count attenuation from 0.
    std::memset(&voice, 0, sizeof voice);
    voice.in_use = 1;
    voice.format = *format;
    voice.data = copy;
    voice.frames = frames;
    voice.frame_bytes = frame_bytes;
    voice.frequency = Clamp(format->rate, kHost_audio_min_frequency, kHost_audio_max_frequency);
    HostMixerApplySettings(&voice);
    return static_cast<int>(slot + 1);
}

void HostMixerDestroy(int handle) {
    tHost_voice* voice = HostMixerVoice(handle);
    if (voice == nullptr) return;
    std::free(voice->data);
    // Clears in_use, which frees the slot, and data, so HostMixerReset does not free the samples
    // twice.
    std::memset(voice, 0, sizeof *voice);
}

tHost_voice* HostMixerVoice(int handle) {
    if (handle < 1 || handle > static_cast<int>(gVoices.size())) return nullptr;
    tHost_voice* voice = &gVoices[static_cast<size_t>(handle - 1)];
    return voice->in_use ? voice : nullptr;
}

// Must run after volume, pan or frequency change, as MixVoice reads just the gains and step
// derived here. Pan turns down the opposite side: 2000 leaves right alone and scales left by 0.1.
void HostMixerApplySettings(tHost_voice* voice) {
    voice->volume = Clamp(voice->volume, kHost_audio_silence, 0);
    voice->pan = Clamp(voice->pan, kHost_audio_silence, -kHost_audio_silence);
    voice->frequency = Clamp(voice->frequency, kHost_audio_min_frequency, kHost_audio_max_frequency);
    int32_t gain = HostMixerGain(voice->volume);
    int32_t left = HostMixerGain(voice->pan > 0 ? -voice->pan : 0);
    int32_t right = HostMixerGain(voice->pan < 0 ? voice->pan : 0);
    // In 64 bits, because unity times unity is 2^32.
    voice->gain_left = static_cast<int32_t>((static_cast<int64_t>(gain) * left) >> 16);
    voice->gain_right = static_cast<int32_t>((static_cast<int64_t>(gain) * right) >> 16);
    // Source frames per output frame in 32.32: half the output rate gives 0.5, or 2^31.
    voice->step = (static_cast<uint64_t>(voice->frequency) << 32) / kHost_audio_output_rate;
}

void HostMixerMix(int16_t* out, size_t frames) {
    while (frames > 0) {
        // 1200 frames are mixed as 512, 512 and 176.
        size_t now = frames < kChunk_frames ? frames : kChunk_frames;
        MixChunk(out, now);
        out += now * 2;
        frames -= now;
    }
}

void HostMixerReset() {
    for (tHost_voice& voice : gVoices) std::free(voice.data);
    gVoices.clear();
}
