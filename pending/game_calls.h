// Game-flow functions and records of modules built elsewhere (the race
// loop, the game's data files, the camera, the race view, the head-up
// display). The placeholders are in pending/game.cpp.
#ifndef PENDING_GAME_CALLS_H
#define PENDING_GAME_CALLS_H

#include <cstdint>

#include "game/game_progress.h"
#include "game/game_texts.h"
#include "game/general_params.h"
#include "game/opponents.h"
#include "game/options.h"
#include "game/races.h"
#include "game/saved_games.h"

struct tCar_spec;

// ---- race main loop (returns 0 abandoned, 1 left, 2 lost, 3 won)
int RaceMainLoop();
// While not 0 the frame is not drawn and purchases are refused.
extern uint32_t gRace_frozen_until;

// ---- camera, race view, depth effects
void SetCameraMode(int mode);
void InitGraphicsFrameTables();
void SetUpRenderBuffers(int x, int y, int width, int height);
void CreatePickCamera();
void ResetScreenShake();
void ApplyRenderScreenSize();
void InitDepthEffects();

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
void* SetAccessoryActorStyle(br_actor* actor, void* style);
void RestoreDepthEffectSettings();
void UpdateSkyModel();
void RestoreTrackMaterials();

#endif
