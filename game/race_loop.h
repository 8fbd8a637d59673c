// The race main loop: frame timing and the fixed per-frame order of the
// subsystems' steps.
#ifndef GAME_RACE_LOOP_H
#define GAME_RACE_LOOP_H

#include <cstdint>

#include "kit/maths.h"

enum { kFrame_time_min = 10, kFrame_time_max = 1000 };

// The frame clock (the running sum of the frame times, the race's "now") is
// the game clock's frame start, gFrame_start_time; the loop's start time is
// gRace_start_time (platform/game_clock.h).
extern uint32_t gReal_frame_time;
extern uint32_t gFrame_time_average;  // ten times the running average
extern uint32_t gLast_frame_ms;
// While not 0 the frame is not drawn and purchases are refused.
extern uint32_t gRace_frozen_until;
extern uint32_t gMin_frame_period;
extern int gEnd_race_loop;
// After the loop: the race to try again (the current one after a loss or
// leaving it), -1 after a win.
extern int gRace_to_retry;
extern float gCamera_heading;      // degrees
extern float gCamera_view_factor;  // field value squared times view scale squared

// Runs one race; 0 abandoned, 1 left on request, 2 lost, 3 won.
int RaceMainLoop();
// One frame of the loop (first: the race's first frame); 1 when the loop
// is to be left.
int RunRaceFrame(int first);
// The frame-time rule; the real frame time goes to *real_frame_time.
void UpdateFrameTime(uint32_t* real_frame_time);
uint32_t GetFrameClock();
void UpdateCameraAndViewMatrices(uint32_t real_frame_time);
// The player's crossings of the track's checkpoints since the previous frame:
// the next one is passed, another one warned about (game/checkpoints.cpp).
void CheckCheckpointCrossings();
struct tCheckpoint;
// Whether the segment from start to end crosses one of the checkpoint's quads.
bool SegmentCrossesCheckpoint(const tCheckpoint* checkpoint, const br_vector3* start, const br_vector3* end);
void RunInRaceMenu();
// Touches the game's own large blocks and the physics workspace page by
// page (reading only).
void TouchHeapPages();

// Each step of a frame is announced here before it runs (tests, bench).
typedef void tRace_step_observer(const char* step);
extern tRace_step_observer* gRace_step_observer;

#endif
