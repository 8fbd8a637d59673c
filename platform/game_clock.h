// The game clock (standing still during pauses, following the replay),
// the blink timer of flashing texts, waits on input and the quit keys.
#ifndef PLATFORM_GAME_CLOCK_H
#define PLATFORM_GAME_CLOCK_H

#include <cstdint>
#include <cstdio>

// When the current frame began and how long it lasts (kept by the race
// loop's frame timing).
extern uint32_t gFrame_start_time;
extern uint32_t gFrame_time;
// The platform time at which the race began (set by the race loop).
extern uint32_t gRace_start_time;
// The paused time the game clock leaves out.
extern uint32_t gLost_time;
// Set while the quit confirmation is on screen.
extern int gQuit_question_showing;

// The replay clock while a replay plays; in a network game the frame's end
// time; otherwise the frame's end time less the paused time.
uint32_t GameClockMs();
// Milliseconds of the platform clock since the race began.
uint32_t RaceElapsedMs();
void AddLostTime(int milliseconds);
// The paused time becomes everything since the frame began; the frame
// begins now (play resuming after a replay).
void ResetLostTimeToNow();
// Toggles *flag when more than period ms passed since *stamp (then *stamp
// is now); returns *flag.
int RaceTimeFlash(uint32_t period, uint32_t* stamp, int* flag);
// Waits up to milliseconds, ending early on any input, servicing sound.
void WaitForKeyOrTimeout(uint32_t milliseconds);
// With actions 1 and 7 held together (and the question not showing):
// waits for release, asks, quits when the player confirms; 1. Else 0.
int CheckQuitKeys();
// The file-open hook of the sound library: none (it opens its own files).
FILE* PDOpenSoundDataFile(const char* name);

// Tests: the paused time and the quit flag back to 0.
void ResetGameClockForTests();

#endif
