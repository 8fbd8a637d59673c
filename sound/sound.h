// The game's sound layer.
#ifndef SOUND_SOUND_H
#define SOUND_SOUND_H

struct tSonk_outlet;

void ServiceSound();
// 1 while sound is on.
extern int gSound_enabled;
extern tSonk_outlet* gInterface_outlet;
// The outlet of the race flow's sounds (checkpoints, race over, the start).
extern tSonk_outlet* gRace_flow_outlet;
void InitSound();
void ShutdownSound();
void StopMusic();
void RestartMusicTrack(int track);
void SetSoundVolumes();
int StartSound(tSonk_outlet* outlet, int sound_id);
void StopOutletSounds(tSonk_outlet* outlet);
void StartSoundSources();
void StopSoundSources();

#endif
