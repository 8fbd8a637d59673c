// Placeholders for the per-frame steps of subsystems not built yet.
#include "pending/race_steps_calls.h"

#include "kit/actor.h"
#include "pending/cars_calls.h"

// ---- cars, damage and crush
void UpdateCarEffectFlags() {}
// Each empty body must keep the exact parameter types declared in race_steps_calls.h. C++ would
// take a different list as a new overload, and a call to the declared function would then fail to
// link.
void UpdateCrush() {}
void ReadPlayerCarControls(uint32_t) {}
void UpdateCarDetailLevels() {}
void ResetCarDetailLevels() {}
void CarsRaceEnd() {}
void ApplyDepthEffectToCars() {}

// ---- track world, power-ups and effects
void ClearPendingSmashes() {}
void ProcessPowerups(uint32_t) {}
void ProcessOilSpills(uint32_t) {}
// Takes the game clock, a running time, where ProcessOilSpills takes the length of a frame. Both
// are uint32_t, so the compiler does not notice a swap.
void ProcessTimedWorldEffects(uint32_t) {}
void ProcessRemainingWorldEffects() {}
void ProcessVisualEffects(uint32_t) {}
void ProcessPowerupObjects(uint32_t) {}
void RefreshSkidmarks() {}
void ProcessPendingSmashes() {}
void ProcessTextureRestores() {}
void UpdateAnimatedSky() {}
void ProcessExplosions() {}
// Colour comes first and depth second; both are br_pixelmap pointers, so exchanged arguments would
// still compile.
void RenderCarShadows(br_pixelmap*, br_pixelmap*, br_actor*, br_matrix34*) {}
void RenderSparks(br_pixelmap*, br_pixelmap*, br_actor*, br_matrix34*, uint32_t) {}
void RenderSmoke(br_pixelmap*, br_pixelmap*, br_actor*, br_matrix34*, uint32_t) {}
void DrawPowerupIcons(uint32_t) {}
void ShakeCameraInVolumes(br_actor*, br_matrix34*) {}
// Reports -1000, so a caller comparing with kNo_volume_colour finds the camera in no special
// volume.
int CameraVolumeBackgroundColour() { return kNo_volume_colour; }
void ApplyDepthEffectToEffectMaterials() {}
// Every index reads as 0, with no range check.
int GetRaceVariable(int) { return 0; }

// ---- opponents, drones and pedestrians
void ProcessAI(uint32_t) {}
void ProcessPedestrians() {}
void ProcessPedGiblets() {}
void DropPedBloodTrails() {}
void UpdateLimbsActor() {}
void DrawPedEffects(br_pixelmap*, br_pixelmap*, br_actor*, br_matrix34*, uint32_t) {}
void NotePedestrianCameraJump() {}

// ---- sound
void UpdateSoundSources() {}
void ServiceSoundGenerators() {}

// ---- action replay
void DoReplayFrame(uint32_t) {}
void PipeAllCarStates() {}
void PipeScreenShake(int, int) {}
void PipeFrameTime() {}
void PaceReplayFrame() {}
void CaptureMovieFrame(br_pixelmap*, uint32_t) {}
void RenderReplayHeadup() {}
void ProcessReplayControls(uint32_t) {}
void InitActionReplay() {}
void ToggleReplayOnKey() {}
void ToggleReplay(int, int) {}
void ResetReplayClock() {}

// ---- network
void NetReceiveMessages() {}
void NetSendGameStatus() {}
void NetFlushBatches() {}
void RestoreNetCarMaterials() {}
void DrawNetScoreList(int) {}

// ---- in-game commands
uint32_t gNet_withdraw_time = 0;
int gCar_recovery_fading = 0;
// At 0, so the single-key command rows are not skipped.
int gChat_typing = 0;
int gAccessories_edited = 0;
void ProcessChatTyping() {}
void ShowTimedKeyCommandNotices(uint32_t) {}
void DrawChatTyping() {}

// ---- front end
void DisableKeyRepeat() {}

// ---- camera and head-up display (game)
void InitRaceCamera() {}
void SetCameraDistanceLimits(float) {}
int gCockpit_setting = 0;
// -1 cannot be mistaken for a first entry, as 0 could.
int gCockpit_layout_index = -1;
int gHeadup_view_mode = 0;
int gHeadup_view_changing = 0;
// The empty braces zero all twelve values, so each rectangle starts with no area.
int gHeadup_view_rects[3][4] = {};
int gCamera_look_direction;  // 1 left, 3 righ = 0;
void DoHeadupViewChange() {}

// ---- platform: flics and the mouse pointer
void FlicRaceEnd() {}
