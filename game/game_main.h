// Game main, start-up and quitting.
#ifndef GAME_GAME_MAIN_H
#define GAME_GAME_MAIN_H

#include "kit/maths.h"
#include "platform/storage.h"

struct br_actor;
struct br_material;

// Fixes the data directory, starts every subsystem, runs the game state loop
// and shuts down in order; never returns.
[[noreturn]] void GameMain(int argc, char** argv);
// Starts every subsystem in its fixed order.
void InitialiseApplication(int argc, char** argv);
// The orderly quit from anywhere: saves, shuts down, never returns.
[[noreturn]] void QuitGame();
// One service step for screens outside the race, and one inside it.
void ServiceGameInMenus();
void ServiceGameInRace();
// Runs the quit confirmation; non-zero when the player confirms.
int AskQuitGame(int context);
// The confirmation's context and the interface flic it shows (130..132).
extern int gQuit_context;
extern int gQuit_flic;
// Hangs the game's lights under the world root and switches them on.
void AttachGameLights();
void CreateRootActors();
void CreateCameras();

// gRace_in_progress, gApplication_path and gBRender_running:
// platform/shared_records.h.
// 1 while the start-up holds the data archive open.
extern int gStartup_archive_open;

// The scene's roots, the player's car root and the cameras.
enum { kSelf_child_count = 4, kCamera_count = 2 };
extern br_actor* gSelf;
extern br_actor* gSelf_children[kSelf_child_count];
extern br_actor* gCamera_list[kCamera_count];
// The two full-screen tinted overlays that pausing a race hides.
extern int gFull_screen_tints[2];

// The storage spaces made at start-up.
extern tStorage_space gOur_car_storage_space;
extern tStorage_space gTheir_cars_storage_space;
extern tStorage_space gPedestrians_storage_space;

#endif
