// Track world, power-ups and effects: the services used elsewhere.
#ifndef WORLD_WORLD_H
#define WORLD_WORLD_H

#include "platform/shared_records.h"
#include "platform/utility.h"

struct br_material;

// tMaterial_setting, gMaterial_settings and gTrack_load_folder:
// platform/shared_records.h.

// ForgetSmashMaterial: world/smash_specs.h.

struct br_actor;
struct br_matrix34;
struct br_pixelmap;
// Per-frame steps of the track world, power-ups and effects.
void ClearPendingSmashes();
void ResetGrooveFrameFlags();
void ProcessPowerups(uint32_t frame_time);
void ProcessFunks();
void ProcessGrooves();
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
void MoveViewTintedPolys(int x, int y, int width, int height);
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

#endif
