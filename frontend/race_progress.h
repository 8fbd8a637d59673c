// Between races: the career's groups of races, the race start backup, the
// menus after a race and the move to the next race.
#ifndef FRONTEND_RACE_PROGRESS_H
#define FRONTEND_RACE_PROGRESS_H

#include "race/game_progress.h"

// One group of the career: its races (first .. first + count - 1) and the
// final race that closes it. A race whose flag's lowest bit is set is a
// final race; the list's last race closes the last group.
struct tCareer_group {
    int first_race;
    int count;
    int final_race;
};

// Set while the current group's final race is the next race.
extern int gFinal_race_due;
// The credits and the upgrade levels at the start of the race.
extern int gRace_start_credits;
extern int gRace_start_upgrades[kUpgrade_category_count];

// The group of a race of the list (-1 outside it) and the group's record.
int CareerGroupOfRace(int race);
int CareerGroupCount();
int GetCareerGroup(int group, tCareer_group* out);

#endif
