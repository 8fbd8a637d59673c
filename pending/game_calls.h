// Game-flow functions and records of modules built elsewhere (the game's
// data files, the camera, the head-up display); the race loop and the race
// view's headers for their callers. The placeholders are in pending/game.cpp.
#ifndef PENDING_GAME_CALLS_H
#define PENDING_GAME_CALLS_H

#include <cstdint>

#include "game/camera.h"
#include "game/depth_effects.h"
#include "game/frame_render.h"
#include "game/game_progress.h"
#include "game/game_texts.h"
#include "game/general_params.h"
#include "game/headup.h"
#include "game/headup_models.h"
#include "game/opponents.h"
#include "game/options.h"
#include "game/race_loop.h"
#include "game/race_map.h"
#include "game/races.h"
#include "game/saved_games.h"

struct tCar_spec;

// ---- camera (game/camera.h)

// ---- head-up display, map and status displays
// (game/headup.h, game/headup_models.h, game/race_map.h)

// ---- track set-up
struct br_actor;
// Walk callback: actors named with '&' get the given render style.
void RestoreDepthEffectSettings();
void UpdateSkyModel();

#endif
