// The time-bonus show at a race's end: the base award, then the seconds
// left counted into credits.
#ifndef GAME_RACE_BONUS_H
#define GAME_RACE_BONUS_H

extern int gBonus_stage;  // 0 none, 1..6 the time-bonus show

#endif
