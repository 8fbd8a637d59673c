// The front end's services used elsewhere.
#ifndef FRONTEND_FRONTEND_H
#define FRONTEND_FRONTEND_H

#include "frontend/race_grid.h"

// Reads NETDEFLT.TXT into the current network settings block and the
// blocks of the eight network game types (no file: nothing happens).
void LoadNetworkDefaults();

void DisableKeyRepeat();

struct tInterface_spec;
struct tStorage_space;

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
