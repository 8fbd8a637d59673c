// Placeholders for sound functions not built yet.
#include "sound/sound.h"

void ServiceSound() {}
void StopAllSounds() {}
void* SonkGetSoundHeader(int) { return nullptr; }
void SonkLoadSample(int) {}
