// Placeholders for sound functions not built yet.
#include "sound/sound.h"

#include "platform/data_files.h"

// Reads nothing: no sound.
void ReadSoundSpec(tFile_handle, tSound_spec* spec) { spec->timing_kind = -1; }
// Writes nothing, as ReadSoundSpec consumes nothing, so neither moves the file position.
void WriteSoundSpec(FILE*, const tSound_spec*) {}
void StartTrackSoundGenerators(tSpecial_volume*, const br_vector3*, int, tSound_spec*, float, const br_vector3*) {}

void StartSoundSources() {}
void StopSoundSources() {}
void ServiceSoundGenerators() {}
// Returns 0 for every request and ignores the outlet, sound and positions.
int StartSoundAtPoint(tSonk_outlet*, int, const br_vector3*, const br_vector3*, int, int, int, int) { return 0; }
int SonkSetup3D(float, float, float) { return 0; }
// Reports 1 for every channel, unlike SonkSetup3D with its constant 0.
int SonkService3DChannel(tSonk_channel*) { return 1; }
void SonkService3DListenerAndSources() {}
