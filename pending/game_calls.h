// Game-flow functions and records of modules built elsewhere (the game's
// data files, the camera, the head-up display); the race loop and the race
// view's headers for their callers. The placeholders are in pending/game.cpp.
#ifndef PENDING_GAME_CALLS_H
#define PENDING_GAME_CALLS_H

#include <cstdint>

#include "game/depth_effects.h"
#include "game/frame_render.h"
#include "game/game_progress.h"
#include "game/game_texts.h"
#include "game/general_params.h"
#include "game/opponents.h"
#include "game/options.h"
#include "game/race_loop.h"
#include "game/races.h"
#include "game/saved_games.h"

struct tCar_spec;

// ---- camera
void SetCameraMode(int mode);

// ---- head-up display, map and status displays
void InitHeadups();
void LoadHeadupImages();
void ResetHeadups();
int ShowHeadupMessage(int kind, int flash_rate, int duration_ms, int font, const char* text);
void ShowBigHeadupMessage(int n);
void AwardCredits(int amount);
int SpendCredits(int amount);
void CreateHeadupCamera();
void CreateLineModel();
void CreateHeadupModels();
void LoadStatusDisplays();
void ClearMapMarkers();
void SetDefaultHeadupMapSize();

// ---- track set-up
struct br_actor;
// Walk callback: actors named with '&' get the given render style.
void RestoreDepthEffectSettings();
void UpdateSkyModel();

#endif
