// The game's sound layer.
#ifndef SOUND_SOUND_H
#define SOUND_SOUND_H

#include <cstdint>

#include "platform/packed_file.h"
#include "platform/shared_records.h"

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
struct tSonk_outlet;

void ServiceSound();
// 1 while sound is on.
extern int gSound_enabled;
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
void StopOutletSounds(tSonk_outlet* outlet);
void StartSoundSources();
void StopSoundSources();
// The track file's sound generator section.
struct tTrack_spec;
void LoadSoundGenerators(tFile_handle file, tTrack_spec* track_spec);

// Per-frame steps of the sound.
void UpdateSoundSources();
void ServiceSoundGenerators();

#endif
