// Placeholders for sound functions not built yet.
#include "sound/sound.h"

void ServiceSound() {}

// Reads nothing: no sound.
void ReadSoundSpec(tFile_handle, tSound_spec* spec) { spec->timing_kind = -1; }
