// The game's sound layer: the sound library started on the sound bank, the
// game's seven outlets sized by the sound detail level, the volume settings,
// the CD music, and a wrapper for every library call behind the sound-on
// switch gSound_on (each does nothing and answers 0 while it is off).
#ifndef SOUND_SOUND_H
#define SOUND_SOUND_H

#include <cstdint>
#include <cstdio>

#include "kit/maths.h"
#include "platform/packed_file.h"
#include "platform/shared_records.h"
#include "sound/sonk.h"

// The library started and sound is on.
extern int gSound_on;
// The library started and every outlet exists (engine sounds need it).
extern int gSound_ready;

// The outlet table, by the index the action replay records.
enum {
    kSound_outlet_spare,
    kSound_outlet_engine,
    kSound_outlet_music,
    kSound_outlet_effects,
    kSound_outlet_race,
    kSound_outlet_ambient,
    kSound_outlet_interface,
    kSound_outlet_count
};
extern tSonk_outlet* gSound_outlets[kSound_outlet_count];
extern tSonk_outlet* gSpare_outlet;
extern tSonk_outlet* gEngine_outlet;
extern tSonk_outlet* gMusic_outlet;
extern tSonk_outlet* gEffects_outlet;
// Countdown, checkpoints, race over, pedestrians.
extern tSonk_outlet* gRace_outlet;
extern tSonk_outlet* gAmbient_outlet;
// Menus, interface screens, key-command feedback.
extern tSonk_outlet* gInterface_outlet;

// The content set's sound folder (null for none), given to the library.
extern const char* gSound_variant_folder;
// The music choice: 9999 any track, 9998 the first four, 9997 the last four.
extern int gMusic_track;

// ---------------------------------------------------------------- start-up
// Starts the library (first call) and makes the outlets for the detail level.
void InitSound();
void ShutdownSound();
// The content sets' sound folders: none, none, "ZOMSOUND", "ALSOUND".
void UseNormalSounds();
void UseBloodSounds();
void UseZombieSounds();
void UseAlienSounds();

// ---------------------------------------------------------------- wrappers
// 1 when a start of this id is recorded for the action replay.
int SoundIsRecorded(int sound_id);
tSonk_tag StartSound(tSonk_outlet* outlet, int sound_id);
tSonk_tag StartSoundUnrecorded(tSonk_outlet* outlet, int sound_id);
tSonk_tag StartSoundFull(tSonk_outlet* outlet, int sound_id, int repeats, int left_volume, int right_volume, int pitch,
                         int speed);
int StopSound(tSonk_tag tag);
int SoundIsPlaying(tSonk_tag tag);
int SetSoundVolume(tSonk_tag tag, int volume);
int SetSoundPan(tSonk_tag tag, int pan);
int SetSoundPitch(tSonk_tag tag, int factor);
int SetSoundPitchAndTempo(tSonk_tag tag, int factor);
int SetSoundSpeed(tSonk_tag tag, int factor);
int LoadSoundSample(int sound_id);
int ReleaseSoundSample(int sound_id);
int StopOutletSounds(tSonk_outlet* outlet);
// Stops the sounds of the effects, engine, ambient, interface and race
// outlets (not music): 1.
int StopAllSounds();
// The sound key: every sound off, or on again.
void ToggleSound();

// ---------------------------------------------------------------- service and settings
// Once a frame outside the race view: the music check and the library.
void ServiceSound();
// Applies the effects and music volumes; music is left alone when it never
// started, unless force.
void SetSoundVolumes(int force);
void SetSoundDetailLevel(int level);
int GetSoundDetailLevel();
// Makes the outlets again for a new detail level.
void ChangeSoundDetailLevel(int level);
tSonk_outlet* OutletForIndex(int index);
// The outlet's table index; 0 for an outlet not in the table.
int IndexOfOutlet(const tSonk_outlet* outlet);

// ---------------------------------------------------------------- music
// Starts a CD music track (9997..9999 choose from their lists): the tag.
tSonk_tag StartMusicTrack(int track);
void RestartMusicTrack(int track);
void StopMusic();

// ---------------------------------------------------------------- race sources
// During a race the camera is the listener and cars carry their engines as
// sources on gEngine_outlet. Only the player's car (and every cop, of which
// no race has any) gets one: every other car would need a sound detail
// level above 2, and the levels are 0 to 2.
//
// The engine sound of a car whose record names none: the car files carry no
// such line, so every car takes this one of the ids 5300..5320 that the
// action replay does not record.
enum { kDefault_engine_sound_id = 5300, kCop_engine_sound_id = 5350 };
// Race start (and after a detail-level change): the listener, the engine
// sources and the five ambient slots.
void StartSoundSources();
// Every race frame: the listener from the camera, each engine's pitch and
// volume from its revs, then the library's service.
void UpdateSoundSources();
// Race end (and before a detail-level change): the engine sources go.
void StopSoundSources();
// An engine's pitch (16.16) and volume (0..255) at revs, inside a special
// volume of that engine noise index (0 none), while a replay plays at a rate
// (or not), with the car's engine power factor.
void EngineSoundOf(float revs, int noise_index, int replaying, float replay_rate, float power_factor, int* pitch,
                   int* volume);

// ---------------------------------------------------------------- track sounds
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
// A special volume's sound heard from the camera at point, distance away
// from the volume across the face with that normal (sound type 0 SATURATED:
// from the nearest point of the volume, 1 SCATTERED: from around the camera).
struct tSpecial_volume;
void TriggerSpecVolSound(tSpecial_volume* volume, const br_vector3* point, int sound_type, tSound_spec* spec,
                         float distance, const br_vector3* normal);
// A sound at a world point moving with velocity: volume 0..255 (negative:
// the bank entry's own), pitch and speed 16.16; recorded for the replay
// unless the volume is 0. The tag, or 0.
int StartSoundAtPoint(tSonk_outlet* outlet, int sound_id, const br_vector3* position, const br_vector3* velocity,
                      int repeats, int volume, int pitch, int speed);

// A track's sound generator: a point, a scenery model or a loose object
// (whose spec 2 plays while it moves, spec 3 on an actor named with '!' as
// its fourth character).
enum { kSound_generator_noncar, kSound_generator_actor, kSound_generator_point };
struct tSound_generator {
    int kind;
    tSound_spec spec[3];
    br_vector3 position;  // POINT only
};
// The track file's sound generator section into the track record: a count,
// then each generator. A model a generator names is renamed ")" and the
// generator's two-digit number, which marks every actor using it.
struct tTrack_spec;
void LoadSoundGenerators(tFile_handle file, tTrack_spec* track_spec);
// Frees the track's generators.
void DisposeSoundGenerators(tTrack_spec* track_spec);
// Fires or sustains one spec for its owner (a generator, actor or volume)
// at a volume (negative: the bank entry's own) and position.
void TriggerSoundGenerator(void* owner, tSound_spec* spec, int volume, const br_vector3* position);
// Once a race frame while the "AmbientSound" option is on: the special
// volumes' sounds and the generators near the camera.
void ServiceSoundGenerators();
// The near list rebuilt every 200 ms of game clock, each entry triggered
// every frame.
void UpdateSoundGenerators();

// Tests: the layer back to its state before start-up (the library shut down).
void ResetSoundLayerForTests();

#endif
