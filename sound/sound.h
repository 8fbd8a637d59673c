// The game's sound layer.
#ifndef SOUND_SOUND_H
#define SOUND_SOUND_H

#include <cstdint>
#include <cstdio>

#include "kit/maths.h"
#include "platform/packed_file.h"

void ServiceSound();
// Stops the sounds of the five effect outlets.
void StopAllSounds();
// The sound library's header of a sound id's loaded sample, or null.
void* SonkGetSoundHeader(int id);
// Loads the sample of a sound id into the library's cache.
void SonkLoadSample(int id);

// A timed random sound (track sound generators, special volumes).
enum { kSound_spec_sound_capacity = 5 };
struct tSound_spec {
    int timing_kind;  // 0 RANDOM, 1 PERIODIC, 2 CONTINUOUS, -1 none
    int min_gap_ms;
    int max_gap_ms;
    int next_time;
    int sound_count;
    int pitch_deviation;  // 16.16
    int16_t sounds[kSound_spec_sound_capacity];
};
// Reads one spec from a text data file.
void ReadSoundSpec(tFile_handle file, tSound_spec* spec);
// Writes one spec as ReadSoundSpec reads it.
void WriteSoundSpec(FILE* file, const tSound_spec* spec);
// Services a special volume's sound heard at point, distance away from the
// volume across the face with that normal.
struct tSpecial_volume;
void StartTrackSoundGenerators(tSpecial_volume* volume, const br_vector3* point, int sound_type, tSound_spec* spec,
                               float distance, const br_vector3* normal);
struct tSonk_outlet;

void ServiceSound();
// 1 while sound is on.
extern int gSound_enabled;
extern tSonk_outlet* gInterface_outlet;
// The outlet of the race flow's sounds (checkpoints, race over, the start).
extern tSonk_outlet* gRace_flow_outlet;
void InitSound();
void ShutdownSound();
void StopMusic();
void RestartMusicTrack(int track);
void SetSoundVolumes();
// The sound key: all sound off, or on again.
void ToggleSound();
int StartSound(tSonk_outlet* outlet, int sound_id);
// The outlet of crashes, damage, power-ups and smashes.
extern tSonk_outlet* gEffects_outlet;
// A sound at a world point moving with velocity: volume 0..255, pitch and
// speed 16.16; the tag, or 0.
int StartSoundAtPoint(tSonk_outlet* outlet, int sound_id, const br_vector3* position, const br_vector3* velocity,
                      int repeats, int volume, int pitch, int speed);
// 1 while the sound of a tag plays.
int SoundIsPlaying(int tag);
void SetSoundVolume(int tag, int volume);
void StopOutletSounds(tSonk_outlet* outlet);
void StartSoundSources();
void StopSoundSources();
// The track file's sound generator section.
struct tTrack_spec;
void LoadSoundGenerators(tFile_handle file, tTrack_spec* track_spec);

#endif
