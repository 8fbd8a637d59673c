// Audio: sample buffers mixed into one stereo output, and a CD-audio
// stand-in. sdl: one SDL audio device fed by our own mixer; null: the same
// mixer run on the virtual clock (each presented frame mixes that frame's
// samples), its output kept in memory when tests ask and, when
// RUCKSTORM_AUDIO_WAV names a file as the output opens, written there as a
// WAV as it is mixed.
//
// Buffers hold PCM samples in the format given (8-bit unsigned or 16-bit
// signed little-endian, mono or stereo) and play at their own frequency,
// volume and pan. Every call answers 0 (or does nothing) while no device is
// open or for a handle it never gave.
#ifndef HOST_HOST_AUDIO_H
#define HOST_HOST_AUDIO_H

#include <cstddef>
#include <cstdint>

enum {
    kHost_audio_output_rate = 22050,  // frames per second of the mix (stereo, 16-bit)
    kHost_audio_min_frequency = 100,
    kHost_audio_max_frequency = 100000,
    kHost_audio_silence = -10000,  // volume and |pan| in hundredths of a dB
    kHost_audio_playing = 1,       // HostAudioStatus bits
    kHost_audio_looping = 2
};

typedef struct {
    int channels;  // 1 or 2
    int bits;      // 8 or 16
    int rate;      // Hz, 1 or more
} tHost_audio_format;

// ---------------------------------------------------------------- device
// Opens the output (idempotent): 1 when it is open, 0 when no device could be
// (or RUCKSTORM_MUTE is set to anything but 0).
int HostAudioOpen();
// Stops and forgets every buffer, the CD included; closes the device.
void HostAudioClose();
int HostAudioIsOpen();

// ---------------------------------------------------------------- buffers
// A buffer holding a copy of bytes of samples (whole frames are kept): its
// handle (1 or more), or 0 for a format this mixer does not play. It starts
// stopped at position 0, at the format's rate, 0 dB, centred.
int HostAudioCreateBuffer(const tHost_audio_format* format, const void* data, size_t bytes);
void HostAudioDestroyBuffer(int buffer);
// Plays from the current position, looping or once (to the end, then the
// position goes back to 0 and the buffer stops). 1 on success.
int HostAudioPlay(int buffer, int looping);
int HostAudioStop(int buffer);
// The play position in bytes from the start of the samples.
int HostAudioSetPosition(int buffer, size_t byte_offset);
size_t HostAudioGetPosition(int buffer);
// kHost_audio_playing and kHost_audio_looping bits.
int HostAudioStatus(int buffer);
// Hundredths of a dB, -10000 (silence) .. 0: the gain is 10^(volume / 2000).
int HostAudioSetVolume(int buffer, int volume);
// -10000 (left only) .. 10000 (right only): the far side is attenuated by
// |pan| hundredths of a dB.
int HostAudioSetPan(int buffer, int pan);
// Hz, kept within kHost_audio_min_frequency .. kHost_audio_max_frequency.
int HostAudioSetFrequency(int buffer, int frequency);
// The buffer's samples for changing in place (null for an unknown buffer);
// nothing is mixed until HostAudioUnlockBuffer.
void* HostAudioLockBuffer(int buffer, size_t* bytes);
void HostAudioUnlockBuffer(int buffer);

// ---------------------------------------------------------------- wave files
typedef struct {
    tHost_audio_format format;
    const uint8_t* data;  // inside the image
    size_t bytes;         // of data
    char refusal[96];     // why an image was refused ("" when read)
} tHost_wave;
// Reads a RIFF WAVE image: 1 with the first "fmt " and "data" chunks found,
// 0 with the reason in wave->refusal when the image is not a whole PCM wave
// file of a format the buffers play (every chunk must lie inside both the
// RIFF size and the image). PCM inside an extensible format header reads as
// plain PCM; a RIFF or data size of 0xFFFFFFFF (a writer that could not go
// back to fill it in) means "to the end of the image".
int HostAudioParseWave(const void* image, size_t size, tHost_wave* wave);
// Writes 16-bit stereo frames at kHost_audio_output_rate as a WAV file
// (Linux path). 1 on success.
int HostAudioWriteWave(const char* linux_path, const int16_t* samples, size_t frames);

// ---------------------------------------------------------------- CD stand-in
// A folder of numbered track files (TRACK01.WAV, TRACK02.WAV... without
// gaps) is the disc: RUCKSTORM_CD_DIR, else the current folder's CD. No
// folder or no first track is no disc.
typedef enum { eHost_cd_no_disc, eHost_cd_stopped, eHost_cd_playing, eHost_cd_paused } tHost_cd_mode;
// Looks at the folder again: the number of tracks (0: no disc, at most 99).
int HostCdTrackCount();
// Plays the tracks first .. last - 1 one after another (last 0: to the end
// of the disc). 1 when the first track started.
int HostCdPlay(int first, int last);
void HostCdStop();
void HostCdPause();
void HostCdResume();
// The drive's mode; moves on to the next track of the range when one ends.
tHost_cd_mode HostCdMode();
// The track playing (1 or more), 0 when none.
int HostCdCurrentTrack();

// ---------------------------------------------------------------- null backend (tests)
// Whether the mix is kept in memory for HostAudioNullOutput: off until asked
// (HostNullResetForTests asks), so a headless run keeps none. Off forgets
// what was kept.
void HostAudioNullKeepOutput(int on);
// The mix kept so far (interleaved left, right), mixed up to the virtual
// clock first. At most about ten minutes are kept.
const int16_t* HostAudioNullOutput(size_t* frames);
// Forgets the mix so far: the next frame kept is the one mixed next.
void HostAudioNullClearOutput();

#endif
