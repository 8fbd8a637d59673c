// The race's head-up texts: credits, countdown, opponents left or the
// knock-out notices, time, checkpoints and laps.
#ifndef GAME_RACE_HEADUPS_H
#define GAME_RACE_HEADUPS_H

#include <cstdint>

enum { kKnock_out_queue_capacity = 5 };

extern int gShown_credits;
extern int gShown_time_left;
extern int gKnock_out_queue[kKnock_out_queue_capacity];
extern int gKnock_out_count;
extern uint32_t gKnock_out_shown_time;

// Queues the knock-out notice of an opponent; a full queue drops its oldest.
void QueueKnockOutNotice(int opponent_index);
// The head-up texts of one frame.
void UpdateRaceHeadups();

#endif
