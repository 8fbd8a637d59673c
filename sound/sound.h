// The game's sound layer.
#ifndef SOUND_SOUND_H
#define SOUND_SOUND_H

void ServiceSound();
// Stops the sounds of the five effect outlets.
void StopAllSounds();
// The sound library's header of a sound id's loaded sample, or null.
void* SonkGetSoundHeader(int id);
// Loads the sample of a sound id into the library's cache.
void SonkLoadSample(int id);

#endif
