// What the sound library's files share: its state and the back end's
// per-channel operations.
#ifndef SOUND_SONK_INTERNAL_H
#define SOUND_SONK_INTERNAL_H

#include <string>

#include "platform/random.h"
#include "sound/sonk.h"

struct tSonk_state {
    int error;
    tSonk_outlet* first_outlet;
    tSonk_outlet* last_outlet;
    int outlet_count;
    uint32_t next_outlet_id;
    uint32_t tag_counter;
    tSonk_descriptor* sentinel;  // head of the descriptor list
    tSonk_descriptor* last_descriptor;
    tSonk_channel* spare_channels;
    uint32_t last_service_time;
    uint32_t frame_time;
    int reverse_mode;
    tSonk_reverse_hook reverse_hooks[2];
    int attenuation;
    int back_end_started;
    int file_hook_mode;
    std::string variant_folder;  // samples and bank are read from here when set
    std::string sample_refusal;  // why the last wave file did not load
    // The library's own draws, apart from the game's.
    tRandom_stream random;
    // ---- 3D sound (sonk_3d.cpp)
    float speed_of_sound;
    float scaled_speed_of_sound;
    const float* listener_position_source;
    const float* listener_velocity_source;
    const float* listener_orientation_source;
    float listener_position[3];
    float listener_velocity[3];
    float listener_orientation[3];
    tSonk_source* first_source;
    tSonk_source* last_source;
};
extern tSonk_state gSonk;

// Keeps code as the last failure (0 keeps nothing) and returns it.
int SonkFail(int code);

// ---- channels (sonk_core.cpp)
// Stops a channel's sound: 0, 7 without a tag, 12 when the back end failed.
int SonkStopChannel(tSonk_channel* channel);

// The volume of a bank entry drawn in its range; the pitch factor drawn
// log-uniformly in its range (1.0 without one).
int SonkDrawVolume(const tSonk_descriptor* descriptor);
double SonkDrawPitch(const tSonk_descriptor* descriptor);
// What a start puts into the channel it takes; three_d (null for a plain
// sound) brings the 3D fields, the volume and the frequency.
struct tSonk_start {
    int volume;
    float pan;
    double pitch;  // drawn factor
    double scale;  // the caller's pitch x speed
    int repeats;   // -1: the descriptor's
    const tSonk_channel* three_d;
};
// Takes a channel of the outlet with the claim (volume + priority / 40) and
// plays the descriptor's sound on it: the tag, or 0 with the error kept.
tSonk_tag SonkStartOnChannel(tSonk_outlet* outlet, tSonk_descriptor* descriptor, const tSonk_start& values);

// ---- 3D sound (sonk_3d.cpp)
// A channel that stops or goes away leaves its source without channel and
// tag (silent until the client sets a volume again).
void SonkDetachChannelSource(tSonk_channel* channel);
// An outlet going away: the sources bound to it are unbound.
void SonkForgetOutletSources(const tSonk_outlet* outlet);
void SonkFreeSources();

// ---- sample cache (sonk_bank.cpp)
// Loads a descriptor's sample: 0 or the error. A failure other than memory
// is reported through the kit's failure report ("Could not load sample:"),
// with why and, when where is given, where the sample was named.
int SonkLoadDescriptorSample(tSonk_descriptor* descriptor, const char* where = nullptr);
void SonkFreeDescriptors();
// The file a stored sample name is read from (variant folder or the name).
std::string SonkSamplePath(const char* stored_name);

// ---- back end (sonk_backend.cpp)
// Opens the host's audio and the CD stand-in; false without an audio device.
int SonkStartBackEnd();
void SonkStopBackEnd();
// The buffer of a sample's data in its own format, 0 when refused.
int SonkCreateBuffer(const tHost_audio_format* format, const uint8_t* data, size_t bytes);
void SonkReleaseBuffer(int buffer);
// Per channel, by its type: 0 or the error of a failed play.
int SonkPlayChannel(tSonk_channel* channel);
int SonkStopChannelBackEnd(tSonk_channel* channel);
int SonkChannelIsPlaying(tSonk_channel* channel);
void SonkApplyVolume(tSonk_channel* channel);
void SonkApplyFrequency(tSonk_channel* channel);
// Reverses a loaded sample frame by frame.
void SonkReverseBuffer(tSonk_descriptor* descriptor);
// The service's poll: finished buffers stop their channels; the CD drive's
// mode is asked at most every 3000 ms.
void SonkBackEndPoll();
void SonkStopAllMidiAndCD();

#endif
