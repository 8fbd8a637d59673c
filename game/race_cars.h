// Loading the cars of a race: the player's and the race's opponents'.
#ifndef GAME_RACE_CARS_H
#define GAME_RACE_CARS_H

struct tRace_info;

// The cars to kill in a race of kind 1 (LoadOpponentsCars).
extern int gRace_target_count;

// Frees every car-loading slot.
void ClearCarSlots();
// Single player: the player's car (the car of the chosen opponent entry)
// into the player's storage space; then, outside network games, each
// listed opponent's car into the opponents' storage space, marking the cars
// to kill in a race of kind 1.
void LoadOpponentsCars(tRace_info* race_info);

#endif
