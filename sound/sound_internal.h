// What the sound layer's files share.
#ifndef SOUND_SOUND_INTERNAL_H
#define SOUND_SOUND_INTERNAL_H

// 1 when the head-up layout asks the library to attenuate 3D sounds.
int SoundAttenuationFlag();

// ---- music (music.cpp)
// Notes whether the music outlet was made.
void SoundNoteMusicOutlet(int exists);
int SoundMusicStarted();
// Music by the music volume: at 128 or more a track plays, below it stops.
void SoundApplyMusicVolume();
// Once music has started: a finished track is followed by another.
void SoundMusicCheck();
void SoundResetMusic();

#endif
