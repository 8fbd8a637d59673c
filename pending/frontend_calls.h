// Front-end functions called by the game flow before the front end is
// built. The placeholders are in pending/frontend.cpp.
#ifndef PENDING_FRONTEND_CALLS_H
#define PENDING_FRONTEND_CALLS_H

#include "frontend/race_grid.h"

struct tInterface_spec;
struct tStorage_space;

// The network players' cars.

// The race a new game starts at.
extern int gFrontend_start_race;
// The quit confirmation screen.
extern tInterface_spec* gQuit_interface_spec;

enum { kFrontend_main_menus = 0, kFrontend_in_race_menu = 1, kFrontend_network_pre_race = 3 };
// Main menus: 0 quit, 1 start a race.
int FRONTEND_RunMenus(int entry_kind);
int DoInterfaceScreen(tInterface_spec* spec, int start);
void DoPostRaceMenus(int result, int progress);
void SaveRaceStartChoices();
int UpdateRaceProgress(int result);
void ApplyPendingSavedGame();

#endif
