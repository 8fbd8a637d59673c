// The frame-timing profiler: the microseconds of each frame by category.
#ifndef PLATFORM_TIMERS_H
#define PLATFORM_TIMERS_H

#include <cstdint>

enum {
    kTimer_slot_count = 19,
    kTimer_base_slot = 18,  // "O??": the time nobody claims
    kTimer_stack_capacity = 32,
    kTimer_frames_before_maxima = 64
};

struct tTimer_slot {
    uint32_t current;  // microseconds in the current frame
    uint32_t start_stamp;
    uint32_t frame_total;
    uint32_t max_total;  // kept after the first 64 frames
    char name[4];
    uint16_t colour;
};

extern tTimer_slot gTimer_slots[kTimer_slot_count];
extern int gTimer_stack[kTimer_stack_capacity];
extern int gTimer_stack_depth;
extern int gTimer_base_slot;
extern uint32_t gTimer_frame_count;
extern uint32_t gTimer_frame_start;
extern uint32_t gTimer_untimed;  // |frame length - sum of the slots|

void Timers_Init();
void Timers_StartFrame();
// The push and pop around a category's work.
void Timers_Push(int slot);
void Timers_Pop();
void Timers_EndFrame();

#endif
