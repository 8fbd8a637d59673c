// The playback engine: the cursor through the ring, the rate and
// direction, and the walk that applies events forwards and backwards.
#ifndef REPLAY_PLAYBACK_H
#define REPLAY_PLAYBACK_H

#include <cstdint>

#include "replay/pipe_buffer.h"

typedef void (*tReplay_hook)();
typedef void (*tReplay_progress)(int steps);
typedef void (*tReplay_step)(uint32_t frame_time);
struct tReplay_steps {
    tReplay_progress progress;
    tReplay_step before;
    tReplay_step after;
};

struct tReplay_state {
    float rate;     // frames a game frame, with sign; 0 paused
    int direction;  // the last non-zero direction
    int paused;
    int jumping;
    int replaying_earlier;
    int walking_backwards;  // a backward step is being walked
    uint32_t span_start;    // the stretch shown: earliest frame time...
    uint32_t span_end;      // ...and the clock when replay mode began
};
extern tReplay_state gReplay;

// Switches replay mode: 0 when it cannot be switched on (no buffer).
int ToggleActionReplay(tReplay_hook on_start, tReplay_hook on_end, void (*mode_change)(int old_mode),
                       const tReplay_steps* steps, uint32_t* start_time, uint32_t* end_time);
// Moves n frames (negative backwards); stops early at either end, which
// pauses the replay.
void MoveReplay(int n, const tReplay_steps* steps);
// One game frame: the rate's whole frames, nothing while paused.
void AdvanceReplay(const tReplay_steps* steps);
void JumpReplayToEnd(const tReplay_steps* steps);
void JumpReplayToStart(const tReplay_steps* steps);
void SetReplayRate(float rate);
void SetReplayDirection(float sign);
// The time of the first frame from the oldest chunk (0 when none).
uint32_t GetEarliestReplayTime();
// The first earlier event of type whose id matches in its low 12 bits,
// searched backwards from the chunk before the given one over at most 1000
// chunks: its address (null when none) and its size.
uint8_t* FindPreviousPipedEvent(uint32_t chunk, int type, uint32_t id, uint32_t* size);
// Restarts the sounds whose recorded end a move passed.
void ResyncReplaySounds(uint32_t start_chunk, uint32_t start_time, uint32_t end_time);

// The bounded reader over an event being applied (its id first): a handler
// reads only through it. Another address reads as bad.
tPipe_reader ReplayEventReader(const uint8_t* event);
// The reader over an event past its id, which goes to *id.
tPipe_reader ReplayPayload(const uint8_t* event, uint32_t* id);
// Whether the event read whole; a log line naming it otherwise.
bool ReplayReadWhole(const tPipe_reader& r, const char* what);
// Applies one event's forward handler (size: the event's bytes).
void ApplyPipedEvent(int type, uint8_t* event, uint32_t size);

#endif
