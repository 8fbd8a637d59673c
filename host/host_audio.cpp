// Audio buffers: the calls go to the shared mixer under the open half's lock.
#include "host/host_audio.h"

#include <cstdlib>
#include <cstring>

#include "host/host_audio_internal.h"
#include "host/host_backend.h"
#include "host/host_internal.h"

namespace {

// Every call here goes through this pointer, which is both the open flag and the way to the half
// in use. A call first has the half mix what is due, then changes the mixer's state under the
// half's lock, so sound already due is mixed with the old settings. Opening sets the pointer and
// closing clears it.
const tHost_audio_backend* gOpen;  // null while closed

// Holds the open half's lock for one call, after mixing what is due.
class tVoice_access {
  public:
    // While closed, voice_ stays null and no lock is taken, so callers need only the one bool
    // test.
    explicit tVoice_access(int handle) {
        if (gOpen == nullptr) return;
        gOpen->catch_up();
        gOpen->lock();
        voice_ = HostMixerVoice(handle);
    }
    ~tVoice_access() {
        // Unlocks even when the handle was unknown, since the lock was taken before the lookup.
        // gOpen must not change while an object of this class lives.
        if (gOpen != nullptr) gOpen->unlock();
    }
    tHost_voice* operator->() const { return voice_; }
    explicit operator bool() const { return voice_ != nullptr; }

  private:
    tHost_voice* voice_ = nullptr;
};

}  // namespace

int HostAudioOpenWith(const tHost_audio_backend* backend) {
    // An output already open stays in use, even when another backend is passed.
    if (gOpen != nullptr) return 1;
    if (backend == nullptr || !backend->open()) return 0;
    gOpen = backend;
    return 1;
}

int HostAudioOpen() {
    HostEnsureInit();
    // RUCKSTORM_MUTE: no device, as on a machine without one.
    const char* mute = getenv("RUCKSTORM_MUTE");
    if (mute != nullptr && *mute != '\0' && strcmp(mute, "0") != 0) return 0;
    return HostAudioOpenWith(HostBackend().audio);
}

void HostAudioClose() {
    if (gOpen == nullptr) return;
    // Must come while gOpen is set and the lock is free: it drops the CD's voice through
    // HostAudioDestroyBuffer, which takes the lock itself and does nothing once closed.
    HostCdReset();
    gOpen->catch_up();
    const tHost_audio_backend* backend = gOpen;
    backend->lock();
    HostMixerReset();
    backend->unlock();
    gOpen = nullptr;
    backend->close();
}

int HostAudioIsOpen() { return gOpen != nullptr; }

void HostAudioFrameShown() {
    if (gOpen != nullptr) gOpen->catch_up();
}

int HostAudioCreateBuffer(const tHost_audio_format* format, const void* data, size_t bytes) {
    if (gOpen == nullptr) return 0;
    gOpen->catch_up();
    gOpen->lock();
    int handle = HostMixerCreate(format, data, bytes);
    gOpen->unlock();
    return handle;
}

void HostAudioDestroyBuffer(int buffer) {
    if (gOpen == nullptr) return;
    gOpen->catch_up();
    gOpen->lock();
    HostMixerDestroy(buffer);
    gOpen->unlock();
}

int HostAudioPlay(int buffer, int looping) {
    tVoice_access voice(buffer);
    if (!voice) return 0;
    voice->playing = 1;
    voice->looping = looping ? 1 : 0;
    return 1;
}

int HostAudioStop(int buffer) {
    tVoice_access voice(buffer);
    if (!voice) return 0;
    voice->playing = 0;
    return 1;
}

int HostAudioSetPosition(int buffer, size_t byte_offset) {
    tVoice_access voice(buffer);
    if (!voice) return 0;
    // Rounds down to a whole frame: with 4-byte frames, offset 10 gives frame 2, which
    // HostAudioGetPosition reports as 8.
    size_t frame = byte_offset / voice->frame_bytes;
    if (frame > voice->frames) frame = voice->frames;
    voice->position = static_cast<uint64_t>(frame) << 32;
    return 1;
}

size_t HostAudioGetPosition(int buffer) {
    tVoice_access voice(buffer);
    if (!voice) return 0;
    return static_cast<size_t>(voice->position >> 32) * voice->frame_bytes;
}

int HostAudioStatus(int buffer) {
    tVoice_access voice(buffer);
    // A stopped voice answers 0 even if its looping flag is still set; HostCdMode takes 0 as the
    // end of a track.
    if (!voice || !voice->playing) return 0;
    return kHost_audio_playing | (voice->looping ? kHost_audio_looping : 0);
}

namespace {

// Sets one of a voice's volume, pan and frequency and applies it.
int SetSetting(int buffer, int tHost_voice::*setting, int value) {
    tVoice_access voice(buffer);
    if (!voice) return 0;
    // The arrow is called by name because the class has no ->* of its own.
    voice.operator->()->*setting = value;
    HostMixerApplySettings(voice.operator->());
    return 1;
}

}  // namespace

int HostAudioSetVolume(int buffer, int volume) { return SetSetting(buffer, &tHost_voice::volume, volume); }

int HostAudioSetPan(int buffer, int pan) { return SetSetting(buffer, &tHost_voice::pan, pan); }

int HostAudioSetFrequency(int buffer, int frequency) { return SetSetting(buffer, &tHost_voice::frequency, frequency); }

void* HostAudioLockBuffer(int buffer, size_t* bytes) {
    tVoice_access voice(buffer);
    if (!voice) return nullptr;
    // The half's lock ends with this call, so the flag marks the voice until
    // HostAudioUnlockBuffer. It does not count: one unlock ends several locks.
    voice->locked = 1;
    if (bytes != nullptr) *bytes = voice->frames * voice->frame_bytes;
    return voice->data;
}

void HostAudioUnlockBuffer(int buffer) {
    tVoice_access voice(buffer);
    if (voice) voice->locked = 0;
}
