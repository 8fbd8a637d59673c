// The steps of other subsystems that the race loop and the race view call
// each frame, before those subsystems are built. The placeholders are in
// pending/race_steps.cpp, grouped by owner.
#ifndef PENDING_RACE_STEPS_CALLS_H
#define PENDING_RACE_STEPS_CALLS_H

#include <cstdint>

#include "cars/car_dynamics.h"
#include "game/camera.h"
#include "game/headup.h"
#include "game/headup_models.h"
#include "game/race_map.h"
#include "pending/world_calls.h"
#include "platform/mouse_pointer.h"
#include "world/track.h"
#include "world/track_columns.h"

struct br_actor;
struct br_matrix34;
struct br_pixelmap;
struct tCar_spec;

// ---- cars, damage and crush (the active cars, UpdatePlayerCarFaults and
// UpdateCarsAndPhysics: cars/car_dynamics.h)
void UpdateCarEffectFlags();
void UpdateCrush();
void ReadPlayerCarControls(uint32_t frame_time);
void UpdateCarDetailLevels();
void ResetCarDetailLevels();
void CarsRaceEnd();
void ApplyDepthEffectToCars();

// ---- track world, power-ups and effects
void ClearPendingSmashes();
void ProcessPowerups(uint32_t frame_time);
void ProcessOilSpills(uint32_t frame_time);
void ProcessTimedWorldEffects(uint32_t game_clock);
void ProcessRemainingWorldEffects();
void ProcessVisualEffects(uint32_t frame_time);
void ProcessPowerupObjects(uint32_t frame_time);
void RefreshSkidmarks();
void ProcessPendingSmashes();
void ProcessTextureRestores();
void UpdateAnimatedSky();
void ProcessExplosions();
void RenderCarShadows(br_pixelmap* colour, br_pixelmap* depth, br_actor* camera, br_matrix34* camera_to_world);
void RenderSparks(br_pixelmap* colour, br_pixelmap* depth, br_actor* camera, br_matrix34* camera_to_world,
                  uint32_t frame_time);
void RenderSmoke(br_pixelmap* colour, br_pixelmap* depth, br_actor* camera, br_matrix34* camera_to_world,
                 uint32_t frame_time);
void DrawPowerupIcons(uint32_t now);
void ShakeCameraInVolumes(br_actor* camera, br_matrix34* camera_to_world);
// The background colour of the special volume the camera is in.
enum { kNo_volume_colour = -1000 };
int CameraVolumeBackgroundColour();
void ApplyDepthEffectToEffectMaterials();
int GetRaceVariable(int index);

// ---- opponents, drones and pedestrians
void ProcessAI(uint32_t frame_time);
void ProcessPedestrians();
void ProcessPedGiblets();
void DropPedBloodTrails();
void UpdateLimbsActor();
void DrawPedEffects(br_pixelmap* colour, br_pixelmap* depth, br_actor* camera, br_matrix34* camera_to_world,
                    uint32_t frame_time);
void NotePedestrianCameraJump();

// ---- sound
void UpdateSoundSources();
void ServiceSoundGenerators();

// ---- action replay
void DoReplayFrame(uint32_t frame_time);
void PipeAllCarStates();
void PipeScreenShake(int x, int y);
void PipeFrameTime();
void PaceReplayFrame();
void CaptureMovieFrame(br_pixelmap* screen, uint32_t frame_time);
void RenderReplayHeadup();
void ProcessReplayControls(uint32_t frame_time);
void InitActionReplay();
void ToggleReplayOnKey();
void ToggleReplay(int start, int end);
void ResetReplayClock();

// ---- network
void NetReceiveMessages();
void NetSendGameStatus();
void NetFlushBatches();
void RestoreNetCarMaterials();
void DrawNetScoreList(int shown_credits);

// ---- in-game commands
extern uint32_t gNet_withdraw_time;
extern int gCar_recovery_fading;
extern int gChat_typing;
extern int gAccessories_edited;
void ProcessChatTyping();
void ShowTimedKeyCommandNotices(uint32_t race_time);
void DrawChatTyping();

// ---- front end
void DisableKeyRepeat();

// ---- camera and head-up display (game; the camera, the head-up messages,
// models, map and status displays are in game/camera.h, game/headup.h,
// game/headup_models.h and game/race_map.h)
void InitRaceCamera();
// The chase camera's three distance limits.
void SetCameraDistanceLimits(float limit);
extern int gCockpit_setting;
extern int gCockpit_layout_index;
extern int gHeadup_view_mode;
extern int gHeadup_view_changing;
// The three stored view rectangles of the player's car (left, top,
// right, bottom).
extern int gHeadup_view_rects[3][4];
extern int gCamera_look_direction;  // 1 left, 3 right
void DoHeadupViewChange();

// ---- platform: flics and the mouse pointer
void FlicRaceEnd();

#endif
