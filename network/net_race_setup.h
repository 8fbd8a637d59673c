// The network race's set-up: the host lays out the grid and starts the race
// on every machine with one guaranteed start-race message (type 12), loads
// the players' cars, respawns wasted cars (type 50) and brings players who
// joined a running race up to date with the world.
//
// Ready contents (type 19, 8 bytes: 4 the id of the player who is ready):
// a player joining while a start is pending is waited for; the host sends
// this contents, guaranteed, to that player once his car is loaded here and
// clears the mark itself, so the pending start fires at the next service
// step (the start-race message then reaches the joiner too).
#ifndef NETWORK_NET_RACE_SETUP_H
#define NETWORK_NET_RACE_SETUP_H

#include <cstdint>

#include "network/network.h"

enum {
    eNet_respawn = 50,
    eNet_non_car_placement = 28,
    kNet_start_entry_size = 20,
    kNet_start_entries_at = 6,
    kNet_respawn_delay_ms = 5000,
    kNet_respawn_hold_ms = 2000,
    kNet_late_join_hold_ms = 1000,
};

// Race globals: the grid is laid out; the host sent the start; a client
// received it.
extern int gNet_grid_set_up;
extern int gNet_start_sent;
extern int gNet_start_received;
// Game-clock time at which the respawn hold of one's own car ends (0 none).
extern uint32_t gNet_own_respawn_hold;

// Gives every racing car its grid slot and places it; on the first set-up
// of a race the order is random when the game's grid-start setting is set.
void NetSetUpGrid();
// The host's start-race message to every player.
void NetStartRace();
// The start flags and the grid cleared between races.
void NetClearRaceStart();
// A received start-race contents (client).
void NetReceiveStartRace(const tNet_contents* contents);
// Loads the car of every player who has none (the player list changed).
void NetLoadPlayerCars();
// The host respawns a wasted player's car; the reset every receiver of the
// respawn message applies.
void NetRespawnCar(tNet_player* player);
void NetResetCarForRespawn(tCar_spec* car);
void NetReceiveRespawn(const tNet_contents* contents);
// The host's part of every service step: ready contents for players whose
// cars are loaded, a pending start, the world state for late joiners.
void NetRaceSetUpStep();
void NetReceivePlayerReady(const tNet_contents* contents);
// A non-car object's placement for a late joiner (type 28).
void NetReceiveNonCarPlacement(const tNet_contents* contents);
// The head-up message pictures for the network mode now: those of a
// network game when one is set up, the others again when it is left.
void LoadNetHeadupPictures();

#endif
