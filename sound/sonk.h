// The sound library: outlets of channels on which sounds of the sound bank
// are started by id and addressed afterwards by the tag the start returned;
// the bank and its sample cache; the back end over the host's audio (sample
// buffers, the CD stand-in; MIDI stays off).
//
// Every operation answers 0 or an error code (kSonk_error_...) and keeps the
// code of the last failure for SonkLastError. Volumes are 0..255 (a negative
// one is 128), pitch and speed factors 16.16 fixed point with -1 meaning 1.0.
#ifndef SOUND_SONK_H
#define SOUND_SONK_H

#include <cstddef>
#include <cstdint>

#include "host/host_audio.h"

enum {
    kSonk_error_none = 0,
    kSonk_error_no_back_end = 1,
    kSonk_error_memory = 3,
    kSonk_error_file = 4,
    kSonk_error_no_bank = 5,
    kSonk_error_unknown_id = 6,
    kSonk_error_unknown_tag = 7,
    kSonk_error_sample = 8,
    kSonk_error_play = 9,
    kSonk_error_no_channel = 10,
    kSonk_error_not_3d = 11,
    kSonk_error_back_end = 12,
    kSonk_error_midi = 15,
    kSonk_error_cd = 16,
    kSonk_error_source = 19
};

enum { kSonk_type_sample = 0, kSonk_type_midi = 1, kSonk_type_cd = 2 };
enum { kSonk_flag_load_with_bank = 1, kSonk_flag_unload_after_play = 2 };
// The alias column that reads the bank through the platform's sound file hook.
enum { kSonk_file_hook_column = 0x123456 };
enum { kSonk_sentinel_id = 2495081 };

typedef uint32_t tSonk_tag;

struct tSonk_sound_header {
    uint32_t data_size;  // bytes
    int sample_rate;
    int bytes_per_second;
    int channels;
    int frame_bytes;  // back end: bytes of one sample frame
    int bits;         // back end: 8 or 16
};

struct tSonk_descriptor {
    uint32_t id;
    int type;  // kSonk_type_...
    int priority;
    int repeats;                 // 0 loops
    int volume_min, volume_max;  // -1 unset
    int pitch_min, pitch_max;    // 16.16
    int speed_min, speed_max;
    tSonk_descriptor* previous;
    tSonk_descriptor* next;
    int flags;                   // kSonk_flag_...
    int reversed;                // the sample data is stored backwards
    int alias;                   // -1 none
    tSonk_sound_header* header;  // null while not loaded
    char* file_name;
    int buffer;  // the host's buffer, 0 none
};

struct tSonk_source;
struct tSonk_outlet;

struct tSonk_channel {
    int in_use;
    int stop_mode;
    int finishing;  // the next service frees the channel
    int repeats;    // 0 loops
    int frequency;  // Hz
    int mode_3d;    // 0 plain, 1 a one-shot 3D sound, 2 bound to a source
    int midi_device;
    tSonk_tag tag;
    int type;
    int volume;  // 0..255
    float pan;   // -1 left .. +1 right
    float position[3], velocity[3], previous_position[3];
    int base_volume;
    int base_frequency;
    float range;
    tSonk_outlet* outlet;
    tSonk_descriptor* descriptor;
    tSonk_channel* next;
    tSonk_source* source;
};

struct tSonk_outlet {
    uint32_t id;
    int channel_count;
    int volume;  // 10..255
    tSonk_channel* first_channel;
    tSonk_outlet* previous;
    tSonk_outlet* next;
};

// Non-zero while the library is usable.
extern int gSound_enabled;

// ---------------------------------------------------------------- library
// Starts the back end and reads the bank: 0, 1 (no audio device), 3 or 5.
int SonkInit(const char* bank_path, int alias_column, const char* variant_folder);
int SonkShutdown();
// Once a frame: frees the channels of finished sounds; mode 1 also keeps
// the 3D sounds up to date.
int SonkService(int attenuation, int mode);
tSonk_outlet* SonkCreateOutlet(int channel_count);
int SonkReleaseOutlet(tSonk_outlet* outlet);
tSonk_tag SonkStartSound(tSonk_outlet* outlet, int id);
tSonk_tag SonkStartSoundFull(tSonk_outlet* outlet, int id, int repeats, int left_volume, int right_volume, int pitch,
                             int speed);
int SonkStopSound(tSonk_tag tag);
int SonkStopOutlet(tSonk_outlet* outlet);
int SonkStopAllSounds();
int SonkDisable();
int SonkEnable();
int SonkSoundIsPlaying(tSonk_tag tag);
int SonkCountChannelsInUse(tSonk_outlet* outlet);
int SonkSetVolume(tSonk_tag tag, int volume);
// Always 12: a plain sound's pan is not changed.
int SonkSetPan(tSonk_tag tag, int pan);
int SonkSetPitch(tSonk_tag tag, int factor);
int SonkSetSpeed(tSonk_tag tag, int factor);
int SonkSetPitchAndTempo(tSonk_tag tag, int factor);
// Stores 10..255 and applies it to the outlet's playing sounds.
int SonkSetOutletVolume(tSonk_outlet* outlet, int volume);
int SonkSetMasterVolume(int volume);
int SonkLastError();
// The sample's length: data bytes x 1000 / rate; 0 for an unknown id.
int SonkSampleLengthMs(int id);
// Hooks called with (1, tag) before a sample plays: the first when it must
// play reversed, the second to restore it. A null first hook ends reverse
// mode.
typedef int (*tSonk_reverse_hook)(int, tSonk_tag);
int SonkSetReverseMode(tSonk_reverse_hook forward_restore, tSonk_reverse_hook reverse);
// Reverses the stored samples of the sound with that tag, frame by frame.
int SonkReverseSoundSample(int ignored, tSonk_tag tag);
// The channel that plays a tag (every outlet is searched), or null.
tSonk_channel* SonkFindChannel(tSonk_tag tag);
// Not used by the game.
int SonkToggleEnabled();
int SonkIsEnabled();
int SonkPauseCD(tSonk_tag tag);
int SonkResumeCD(tSonk_tag tag);

// ---------------------------------------------------------------- sound bank
// Scans the bank text.
struct tSonk_scanner {
    const char* cursor;
    size_t left;
    // The whole text and its file, for naming an entry's line (null: none).
    const char* text;
    const char* path;
};
int SonkLoadSoundBank(const char* bank_path, int alias_column);
// 1 with the next entry appended to the list; 0 at the end or a bad entry.
int SonkParseDescriptor(tSonk_scanner* scanner, const char* sample_prefix, int alias_column);
// The descriptor of an id, following aliases; null for an unknown id or an
// alias that leads back to itself.
tSonk_descriptor* SonkFindDescriptor(int id);
int SonkLoadSample(int id);
int SonkReleaseSample(int id);
tSonk_sound_header* SonkGetSoundHeader(int id);
// 1 with the "fmt " chunk's format, the data and its size.
int SonkParseWave(const void* image, size_t size, tHost_audio_format* format, const uint8_t** data, size_t* data_size);
// The back-end buffer of a wave file, or 0 with the error set.
int SonkLoadWaveFile(const char* file_name, tSonk_sound_header* header);
// Not used by the game: load, release, or swap lists of ids (0-terminated).
int SonkLoadSampleList(const int* ids);
int SonkReleaseSampleList(const int* ids);
int SonkSwapSampleLists(const int* old_ids, const int* new_ids);

// ---------------------------------------------------------------- back end
int SonkCDEnabled();
int SonkCDIsPlaying();

// ---------------------------------------------------------------- 3D sound
// A sound's emitter in the world, kept by the library from its creation to
// its release: the client keeps the position and velocity it points at up
// to date, the library starts and restarts its bound sound near the
// listener.
struct tSonk_source {
    tSonk_channel* channel;  // playing its sound, or null
    const float* position;   // three floats each, read only
    const float* velocity;   // null: standing still
    tSonk_outlet* outlet;
    tSonk_source* previous;
    tSonk_source* next;
    int active;   // a sound is bound
    int repeats;  // 0 loops
    int elapsed;  // ms since the last trigger
    int sound_id;
    float range;    // compared with the squared distance
    int period;     // ms, 0 continuous
    int volume;     // 0..255
    int pitch;      // 16.16
    int speed;      // 16.16
    tSonk_tag tag;  // of the sound it last started, 0 none
};

// The speeds of sound from the world scale, the air's density and pressure
// (-1.0 each: 0.25, 1.2, 130000); the listener cleared. 0.
int SonkSetup3D(float world_scale, float air_density, float air_pressure);
// The listener's vectors (three floats each), copied at every service of
// mode 1; the orientation points to the listener's left.
int SonkSetListenerPosition(const float* position);
int SonkSetListenerVelocity(const float* velocity);
int SonkSetListenerOrientation(const float* orientation);
// A one-shot sound at a point: range 150, a negative volume drawn from the
// bank entry. The tag, or 0 (out of range is no error).
tSonk_tag SonkStartSoundAtPoint(tSonk_outlet* outlet, int id, const float* position, const float* velocity, int repeats,
                                int volume, int pitch, int speed);
// A source reading the client's vectors, or null (3: out of memory).
tSonk_source* SonkCreateSource(const float* position, const float* velocity, tSonk_outlet* outlet);
// Stops its sound, unlinks and frees it: 0, or 19 for a source not made.
int SonkReleaseSource(tSonk_source* source);
// Binds a sound to a source; nothing plays before the next service. 0, 19
// for no source, 6 for an unknown id, 8 when the sample cannot be loaded.
int SonkBindSourceSound(tSonk_outlet* outlet, int id, tSonk_source* source, float range, int period, int repeats,
                        int volume, int pitch, int speed);
// Changes what a source plays; -1 (-1.0 for the range) keeps a value. A
// new sound or a volume of 0 stops the one playing.
int SonkChangeSourceSound(tSonk_outlet* outlet, int id, tSonk_source* source, float range, int period, int repeats,
                          int volume, int pitch, int speed);
// Volume, pan and (with doppler) frequency of a 3D channel from the
// listener: 1, or 0 when the sound is out of its range (nothing changed).
int SonkUpdate3DChannel(tSonk_channel* channel, int doppler);
// The service's 3D steps for a channel in use: 1 when it may go on playing.
int SonkService3DChannel(tSonk_channel* channel);
// The service's listener and source steps.
void SonkService3DListenerAndSources();
// Starts and restarts the sources' sounds (part of the service).
void SonkServiceSources();

// Not used by the game.
// A one-shot sound at a source, following its vectors without Doppler (the
// source's own sound is left alone): range 150, the bank entry's volume and
// repeats. The tag, or 0 (19 for a source not made; out of range is no error).
tSonk_tag SonkStartSoundAtSource(tSonk_outlet* outlet, int id, tSonk_source* source);
// The same at a volume (negative: the bank entry's), pitch and speed.
tSonk_tag SonkStartSoundAtSourceFull(tSonk_outlet* outlet, int id, tSonk_source* source, int volume, int pitch,
                                     int speed);
// Points a source at other vectors: 0, or 19 for a source not made.
int SonkSetSourceVectors(tSonk_source* source, const float* position, const float* velocity);
// A playing 3D sound's position or velocity (null: unchanged): 0, 7 for an
// unknown tag, 11 for a sound that is not 3D. A sound that follows a source
// takes the source's vectors again at the next service.
int SonkSetSoundPosition(tSonk_tag tag, const float* position);
int SonkSetSoundVelocity(tSonk_tag tag, const float* velocity);
// The listener's three vectors registered in one call, read as the three
// registrations above read them.
int SonkRegisterListener(const float* position, const float* velocity, const float* orientation);

#endif
