// Placeholders for sound functions not built yet.
#include "sound/sound.h"

#include "platform/data_files.h"

void ServiceSound() {}
void StopAllSounds() {}
void* SonkGetSoundHeader(int) { return nullptr; }
void SonkLoadSample(int) {}

// Reads nothing: no sound.
void ReadSoundSpec(tFile_handle, tSound_spec* spec) { spec->timing_kind = -1; }
void WriteSoundSpec(FILE*, const tSound_spec*) {}
void StartTrackSoundGenerators(tSpecial_volume*, const br_vector3*, int, tSound_spec*, float, const br_vector3*) {}

int gSound_enabled = 0;
tSonk_outlet* gInterface_outlet = nullptr;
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
// Only an empty generator list (its count line) is read until the
// generators are built.
void LoadSoundGenerators(tFile_handle file, tTrack_spec*) { ReadLineInt(file); }

tSonk_outlet* gEffects_outlet = nullptr;
int StartSoundAtPoint(tSonk_outlet*, int, const br_vector3*, const br_vector3*, int, int, int, int) { return 0; }
int SoundIsPlaying(int) { return 0; }
void SetSoundVolume(int, int) {}
