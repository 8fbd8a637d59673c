// The race clock and the end test: the time left, the last ten seconds,
// the award at a race's end and when the loop is left.
#ifndef GAME_RACE_CLOCK_H
#define GAME_RACE_CLOCK_H

extern int gRace_award;
extern int gCredits_at_race_end;  // -1 while none

// The race clock's step for one frame (time left, the last ten seconds).
void UpdateRaceClock();
// The end test: 1 when the loop is to be left.
int RaceEndTest();

#endif
