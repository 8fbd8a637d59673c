// Placeholders for sound functions not built yet.
#include "sound/sound.h"

void ServiceSound() {}
void StopAllSounds() {}
void* SonkGetSoundHeader(int) { return nullptr; }
void SonkLoadSample(int) {}

// Reads nothing: no sound.
void ReadSoundSpec(tFile_handle, tSound_spec* spec) { spec->timing_kind = -1; }
