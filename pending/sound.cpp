// Placeholders for sound functions not built yet.
#include "sound/sound.h"

#include "platform/data_files.h"

void ServiceSound() {}
void StopAllSounds() {}
void* SonkGetSoundHeader(int) { return nullptr; }
void SonkLoadSample(int) {}

// Reads nothing: no sound.
void ReadSoundSpec(tFile_handle, tSound_spec* spec) { spec->timing_kind = -1; }

int gSound_enabled = 0;
tSonk_outlet* gRace_flow_outlet = nullptr;

void InitSound() {}
void ShutdownSound() {}
void StopMusic() {}
void RestartMusicTrack(int) {}
void SetSoundVolumes() {}
void ToggleSound() {}
int StartSound(tSonk_outlet*, int) { return 0; }
void StopOutletSounds(tSonk_outlet*) {}
void StartSoundSources() {}
void StopSoundSources() {}

void UpdateSoundSources() {}
void ServiceSoundGenerators() {}
