// Preparing a new game and setting up one race.
#ifndef GAME_RACE_SETUP_H
#define GAME_RACE_SETUP_H

#include "race/game_progress.h"

// The upgrade levels the race starts with.
extern int gRace_start_upgrade_level[kUpgrade_category_count];
extern int gRace_time_left;  // ms
// Handles of the head-up slots the race loop writes into.
enum { kGeneral_headup_slot_count = 22, kFirst_general_headup_kind = 16 };
extern int gGeneral_headup_slots[kGeneral_headup_slot_count];
struct tRace_headup_slots {
    int credits, pedestrians, opponents, time, status, checkpoint;  // single player
    int network_1, network_2;                                       // network game
};
extern tRace_headup_slots gRace_headup_slots;

void PrepareNewGame(int race_index);
void ApplySkillLevelStartValues();
void InitRace();
// A single-player race's starting level for one category: from lo + 1 at
// the first race of the list up to hi at the last (a list of one race: lo + 1).
int RaceStartUpgradeLevel(int lo, int hi, int race_index, int race_count);

#endif
