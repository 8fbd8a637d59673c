// The sound library's back end over the host's audio: one buffer per loaded
// sample shared by the channels that play it, the CD stand-in for CD
// tracks; MIDI output stays off (a song's start answers a tag, nothing plays).
#include <cstdlib>
#include <cstring>

#include "host/host_audio.h"
#include "platform/pd_services.h"
#include "sound/sonk.h"
#include "sound/sonk_internal.h"

namespace {

// Least time between the poll's reads of the host's CD mode. SonkCDIsPlaying answers from the
// stored mode, so it can lag behind the host by about this long.
const uint32_t kCd_poll_ms = 3000;
const int kMax_tracks = 99;

// Shared by the CD functions below. playing means a track was started and not stopped since; a
// track that runs out shows only in last_mode, after the next poll.
struct tCd_state {
    int usable;
    int disc_present;
    int track_count;
    int current_track;
    int playing;
    int paused;
    tHost_cd_mode last_mode;
    uint32_t last_poll;
};
tCd_state gCd;

// 0 stands for no buffer: no descriptor, a descriptor that is not a sample, or a sample that is
// not loaded now.
int BufferOf(const tSonk_channel* channel) {
    const tSonk_descriptor* descriptor = channel->descriptor;
    return descriptor != nullptr && descriptor->type == kSonk_type_sample ? descriptor->buffer : 0;
}

// The buffer belongs to the descriptor, so this silences every channel sharing the sample, while
// only the given channel is marked finishing.
void StopBuffer(tSonk_channel* channel) {
    int buffer = BufferOf(channel);
    if (buffer != 0) HostAudioStop(buffer);
    if (channel->in_use) channel->finishing = 1;
}

// Pan -1..1 becomes -9999..9999, truncated towards zero: 0.5 gives 4999. Values beyond either end
// are clamped.
int PanOf(const tSonk_channel* channel) {
    int pan = static_cast<int>(channel->pan * 9999.0f);
    return pan < -9999 ? -9999 : (pan > 9999 ? 9999 : pan);
}

// Notices a disc put in or taken out.
void CheckDisc() {
    // The count is refreshed on each call, but paused and current_track are reset only when a disc
    // appears or goes. playing stays set when the disc goes, which is why SonkCDIsPlaying also
    // tests disc_present.
    int count = HostCdTrackCount();
    if (count > 0 && !gCd.disc_present) {
        gCd.disc_present = 1;
        gCd.paused = 0;
        gCd.current_track = 0;
    } else if (count == 0 && gCd.disc_present) {
        gCd.disc_present = 0;
        gCd.paused = 0;
    }
    gCd.track_count = count > kMax_tracks ? kMax_tracks : count;
}

int PlayTrack(const tSonk_channel* channel) {
    CheckDisc();
    if (!gCd.usable || !gCd.disc_present) return kSonk_error_cd;
    // For a CD descriptor the stored name is the track number itself, without a folder prefix. A
    // name that starts with no number gives track 0.
    int track = static_cast<int>(std::strtol(channel->descriptor->file_name, nullptr, 10));
    if (HostCdMode() == eHost_cd_no_disc) return kSonk_error_cd;
    // A track plays to the start of the next one, the last ones to the end
    // of the disc.
    int last = track + 1 < gCd.track_count ? track + 1 : 0;
    // With a track count of 12, track 10 passes 11 as its end, while tracks 11 and 12 pass 0,
    // since 12 < 12 fails.
    if (!HostCdPlay(track, last)) return kSonk_error_cd;
    gCd.current_track = track;
    gCd.playing = 1;
    gCd.paused = 0;
    // Set here so that SonkCDIsPlaying is true at once instead of waiting for the next poll.
    gCd.last_mode = eHost_cd_playing;
    return 0;
}

void StopTrack() {
    CheckDisc();
    if (gCd.disc_present) {
        gCd.paused = 0;
        gCd.current_track = 0;
        HostCdStop();
    }
    gCd.playing = 0;
}

}  // namespace

int SonkStartBackEnd() {
    // When the host does not open, gSound_enabled is left as it was; entry points such as
    // SonkLoadSample and SonkPauseCD do nothing and return 0 while it is 0.
    if (!HostAudioOpen()) return 0;
    gSound_enabled = 1;
    gSonk.back_end_started = 1;
    // The CD stand-in needs no device of its own.
    gCd = tCd_state();
    gCd.usable = 1;
    gCd.last_mode = eHost_cd_stopped;
    return 1;
}

void SonkStopBackEnd() {
    HostAudioClose();
    gCd = tCd_state();
}

int SonkCreateBuffer(const tHost_audio_format* format, const uint8_t* data, size_t bytes) {
    return HostAudioCreateBuffer(format, data, bytes);
}

void SonkReleaseBuffer(int buffer) { HostAudioDestroyBuffer(buffer); }

// Volume, pan and frequency are held by the shared buffer, so all three are set again before the
// start, or the sound would keep what another channel left there.
int SonkPlayChannel(tSonk_channel* channel) {
    switch (channel->type) {
    case kSonk_type_sample: {
        int buffer = BufferOf(channel);
        if (buffer == 0) return kSonk_error_play;
        // A one-shot starts again from the top, even while it plays.
        if (channel->repeats != 0) HostAudioSetPosition(buffer, 0);
        SonkApplyVolume(channel);
        // Each play brings the channel's own pan: a plain sound plays centred
        // whatever the shared buffer last played.
        HostAudioSetPan(buffer, PanOf(channel));
        SonkApplyFrequency(channel);
        HostAudioPlay(buffer, channel->repeats == 0);
        return 0;
    }
    case kSonk_type_cd: return PlayTrack(channel);
    default: return 0;
    }
}

int SonkStopChannelBackEnd(tSonk_channel* channel) {
    switch (channel->type) {
    case kSonk_type_sample: StopBuffer(channel); break;
    case kSonk_type_cd:
        StopTrack();
        if (channel->in_use) channel->finishing = 1;
        break;
    default:
        if (channel->in_use) channel->finishing = 1;
        break;
    }
    return 0;
}

// This is more than a query: a sample channel found silent, or without a buffer, is marked
// finishing through StopBuffer. SonkBackEndPoll calls it for that effect alone.
int SonkChannelIsPlaying(tSonk_channel* channel) {
    switch (channel->type) {
    case kSonk_type_sample: {
        int buffer = BufferOf(channel);
        if (buffer != 0 && (HostAudioStatus(buffer) & kHost_audio_playing)) return 1;
        StopBuffer(channel);
        return 0;
    }
    case kSonk_type_cd: return SonkCDIsPlaying();
    default: return 0;
    }
}

void SonkApplyVolume(tSonk_channel* channel) {
    const tSonk_descriptor* descriptor = channel->descriptor;
    if (descriptor == nullptr || channel->type != descriptor->type || channel->type != kSonk_type_sample ||
        descriptor->buffer == 0)
        return;
    // 0..255 mapped linearly onto -30..0 dB.
    float outlet_volume = channel->outlet != nullptr ? static_cast<float>(channel->outlet->volume) : 255.0f;
    float scaled = static_cast<float>(channel->volume) * (outlet_volume / 255.0f);
    // The result is in hundredths of a decibel, and the factor is 3000 / 255. Volume 128 at outlet
    // volume 255 gives 1505 - 3000 = -1495; volume 0 gives -3000, and volumes above 255 are held
    // at 0.
    int attenuation = static_cast<int>(static_cast<double>(scaled) * 11.764705882352942) - 3000;
    attenuation = attenuation < -9999 ? -9999 : (attenuation > 0 ? 0 : attenuation);
    HostAudioSetVolume(descriptor->buffer, attenuation);
    // A 3D sound at full volume keeps its last pan.
    if (channel->mode_3d != 0 && attenuation != 0) HostAudioSetPan(descriptor->buffer, PanOf(channel));
}

void SonkApplyFrequency(tSonk_channel* channel) {
    int buffer = BufferOf(channel);
    if (buffer == 0) return;
    HostAudioSetFrequency(buffer, channel->frequency > 99999 ? 100000 : channel->frequency);
}

void SonkReverseBuffer(tSonk_descriptor* descriptor) {
    if (descriptor->buffer == 0 || descriptor->header == nullptr) return;
    size_t bytes = 0;
    uint8_t* data = static_cast<uint8_t*>(HostAudioLockBuffer(descriptor->buffer, &bytes));
    if (data == nullptr) return;
    // Whole frames change places, so 16-bit and stereo samples stay whole.
    size_t frame = descriptor->header->frame_bytes > 0 ? static_cast<size_t>(descriptor->header->frame_bytes) : 1;
    // A partial frame at the end stays where it is: 10 bytes with 4-byte frames make 2 frames to
    // swap. With an odd count the middle frame keeps its place.
    size_t frames = bytes / frame;
    uint8_t scratch[4];
    for (size_t i = 0; i < frames / 2; i++) {
        uint8_t* a = data + i * frame;
        uint8_t* b = data + (frames - 1 - i) * frame;
        std::memcpy(scratch, a, frame);
        std::memcpy(a, b, frame);
        std::memcpy(b, scratch, frame);
    }
    HostAudioUnlockBuffer(descriptor->buffer);
}

void SonkBackEndPoll() {
    for (tSonk_outlet* outlet = gSonk.first_outlet; outlet != nullptr; outlet = outlet->next)
        for (tSonk_channel* channel = outlet->first_channel; channel != nullptr; channel = channel->next)
            if (channel->in_use && !channel->finishing && channel->type == kSonk_type_sample)
                SonkChannelIsPlaying(channel);
    uint32_t now = PDGetMilliseconds();
    // The unsigned difference stays right when the millisecond counter wraps: a last_poll 1000 ms
    // before the wrap and a now 500 ms after it give 1500.
    if (gCd.usable && now - gCd.last_poll >= kCd_poll_ms) {
        gCd.last_mode = HostCdMode();
        gCd.last_poll = now;
    }
}

void SonkStopAllMidiAndCD() {
    if (gCd.playing) StopTrack();
}

int SonkCDEnabled() { return gCd.usable; }

int SonkCDIsPlaying() { return gCd.disc_present && gCd.playing && gCd.last_mode == eHost_cd_playing; }

int SonkPauseCD(tSonk_tag tag) {
    if (!gSound_enabled) return 0;
    tSonk_channel* channel = SonkFindChannel(tag);
    if (channel == nullptr) return SonkFail(kSonk_error_unknown_tag);
    // Asks the host directly, as last_mode may be out of date. A tag of another channel type is
    // accepted and changes nothing.
    if (channel->type == kSonk_type_cd && HostCdMode() == eHost_cd_playing) {
        HostCdPause();
        gCd.paused = 1;
    }
    return 0;
}

int SonkResumeCD(tSonk_tag tag) {
    if (!gSound_enabled) return 0;
    tSonk_channel* channel = SonkFindChannel(tag);
    if (channel == nullptr) return SonkFail(kSonk_error_unknown_tag);
    // Only a pause made by SonkPauseCD can be resumed; stopping, starting a track or changing the
    // disc clears paused, and this then does nothing.
    if (channel->type == kSonk_type_cd && gCd.paused) {
        HostCdResume();
        gCd.paused = 0;
    }
    return 0;
}
