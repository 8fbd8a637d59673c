// The starting grid of a single-player race.
#ifndef FRONTEND_RACE_GRID_H
#define FRONTEND_RACE_GRID_H

struct tRace_opponent;

// The difference of two grid entries' sort keys (a - b).
int CompareGridPositions(const tRace_opponent* a, const tRace_opponent* b);
// Orders the race's car list by sort key and puts the player's entry (index
// -1, key 0, the player's car) in front of it, once per race; returns 3.
int SortRaceGrid();

#endif
