// Placeholders for sound functions not built yet.
#include "sound/sound.h"

void ServiceSound() {}

int gSound_enabled = 0;
tSonk_outlet* gInterface_outlet = nullptr;
tSonk_outlet* gRace_flow_outlet = nullptr;

void InitSound() {}
void ShutdownSound() {}
void StopMusic() {}
void RestartMusicTrack(int) {}
void SetSoundVolumes() {}
int StartSound(tSonk_outlet*, int) { return 0; }
void StopOutletSounds(tSonk_outlet*) {}
void StartSoundSources() {}
void StopSoundSources() {}
