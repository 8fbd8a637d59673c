// Game-flow functions and records of modules built elsewhere (the race
// loop, the game's data files, the camera, the race view, the head-up
// display). The placeholders are in pending/game.cpp.
#ifndef PENDING_GAME_CALLS_H
#define PENDING_GAME_CALLS_H

#include <cstdint>

#include "game/camera.h"
#include "game/game_progress.h"
#include "game/game_texts.h"
#include "game/general_params.h"
#include "game/headup.h"
#include "game/headup_models.h"
#include "game/opponents.h"
#include "game/options.h"
#include "game/race_map.h"
#include "game/races.h"
#include "game/saved_games.h"

struct tCar_spec;

// ---- race main loop (returns 0 abandoned, 1 left, 2 lost, 3 won)
int RaceMainLoop();
// While not 0 the frame is not drawn and purchases are refused.
extern uint32_t gRace_frozen_until;

// ---- camera (game/camera.h), race view, depth effects
void InitGraphicsFrameTables();
void SetUpRenderBuffers(int x, int y, int width, int height);
void CreatePickCamera();
void ResetScreenShake();
void ApplyRenderScreenSize();
void InitDepthEffects();

// ---- head-up display, map and status displays
// (game/headup.h, game/headup_models.h, game/race_map.h)
// The frame's view offset (screen shake), kept by the race view.
extern int gView_offset_x;
extern int gView_offset_y;
// Hands a head-up actor to this frame's head-up pass.
struct br_actor;
void StoreHUDActor(br_actor* actor);
// Set while the cockpit view is drawn.
extern int gCockpit_on;

// ---- track set-up
struct br_actor;
// Walk callback: actors named with '&' get the given render style.
void* SetAccessoryActorStyle(br_actor* actor, void* style);
void RestoreDepthEffectSettings();
void UpdateSkyModel();
void RestoreTrackMaterials();

#endif
