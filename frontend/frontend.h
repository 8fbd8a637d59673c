// The front end's services used elsewhere.
#ifndef FRONTEND_FRONTEND_H
#define FRONTEND_FRONTEND_H

#include <cstdint>

#include "frontend/race_grid.h"

// Entry kinds of FRONTEND_RunMenus: the menu the front end starts in.
enum {
    kFrontend_main_menus = 0,
    kFrontend_in_race_menu = 1,  // Options
    kFrontend_wrecks = 2,
    kFrontend_network_pre_race = 3,  // NetSync
    kFrontend_network_summary = 4,
    kFrontend_credits = 5,
    kFrontend_newgame = 6,
    kFrontend_keep_menu = 7,  // any other kind keeps the current menu
};

// The race a new game starts at.
extern int gFrontend_start_race;

// Runs the 3D menus from an entry kind until a menu starts the game (true)
// or leaves the front end (exit code 2: false).
int FRONTEND_RunMenus(int entry_kind);

// Reads NETDEFLT.TXT into the current network settings block and the
// blocks of the eight network game types (no file: nothing happens).
void LoadNetworkDefaults();

// The interface screen runner, the quit screen and key repeat:
// frontend/interface_screen.h.
struct tStorage_space;

// After a race: the network summary, or Wrecks after a single-player race
// with opponents unless skip is set.
void DoPostRaceMenus(int skip);
// Keeps the credits and upgrade levels as the race starts.
void SaveRaceStartChoices();
// Moves the career on after a completed race (eRace_won), or puts back the
// credits and upgrade levels of the race's start after any other; 1 when
// the career has just been completed.
int UpdateRaceProgress(int outcome);
// Keeps the single-player game while the network menus run, and brings it
// back on the way to the main menus.
void HoldSinglePlayerGame();
void ApplyPendingSavedGame();
int FRONTEND_SinglePlayerGameHeld();

// The network cars: every opponent-list car's availability set from its
// network class and a car choice mode (the players' cars stay taken), and
// one free car drawn at random and marked taken (a car of class "all" has
// two chances); -1 when none is free.
void MarkNetCarsAvailable(int car_choice);
int PickRandomNetCar();
// The host holds the race start until the start item is chosen (or the game
// is full); set when a game is hosted, cleared as the race starts.
extern int gNet_start_hold;
// Set when NetSync started the race.
extern int gNet_race_started;
// When the car-list request was sent to the host (0: not yet).
extern uint32_t gNet_car_list_request_time;

#endif
