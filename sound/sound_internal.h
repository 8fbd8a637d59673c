// What the sound layer's files share.
#ifndef SOUND_SOUND_INTERNAL_H
#define SOUND_SOUND_INTERNAL_H

#include "kit/maths.h"
#include "platform/packed_file.h"

struct tSonk_source;

// 1 when the head-up layout asks the library to attenuate 3D sounds.
int SoundAttenuationFlag();

// The music check and the library's service with 3D update, unless a
// service is already running: 1 when it ran.
int SoundServiceIfIdle();

// ---- music (music.cpp)
// Notes whether the music outlet was made.
void SoundNoteMusicOutlet(int exists);
int SoundMusicStarted();
// Music by the music volume: at 128 or more a track plays, below it stops.
void SoundApplyMusicVolume();
// Once music has started: a finished track is followed by another.
void SoundMusicCheck();
void SoundResetMusic();

// ---- ambient slots (engine_sounds.cpp): the sources continuous track
// sounds play on, kept across races.
enum { kAmbient_slot_count = 5 };
struct tAmbient_slot {
    tSonk_source* source;
    br_vector3 position;  // the source reads it
    br_vector3 velocity;  // always still
    int taken;
    void* owner;
    int used_this_frame;
};
extern tAmbient_slot gAmbient_slots[kAmbient_slot_count];
// Tests: every engine source, slot and listener registration forgotten.
void ResetSoundSourcesForTests();

// ---- track sounds (sound_spec.cpp, sound_generators.cpp)
// Ends the game with the message (numbered when error_number is not -1,
// text its argument) and the track file's name and line of the last read.
[[noreturn]] void SoundFileFault(tFile_handle file, int error_number, const char* text);
// The near list emptied and its rebuild clock set to now.
void ResetSoundGeneratorNearList();
void ResetSoundGeneratorsForTests();

#endif
