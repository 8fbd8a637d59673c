// The playback engine.
#include "replay/playback.h"

#include <cmath>

#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/keyboard.h"
#include "platform/pd_services.h"
#include "platform/shared_records.h"
#include "replay/pipe_events.h"
#include "replay/pipe_search.h"
#include "replay/replay.h"
#include "sound/sonk.h"
#include "world/effects.h"

// Replays recorded events by walking a cursor over the chunks of a ring, a frame at a time in
// either direction. MoveReplay sets the replay clock, runs the pre-step handlers and then steps:
// forwards through the forward handlers, backwards through UndoEvent, which undoes an event
// according to its type's reverse class. gReplay, gReplay_time and gPipe_replay_cursor carry the
// state between calls. A handler's reader is valid only while gApplied or gEarlier holds its
// event. ToggleActionReplay starts at the write position and jumps towards the end before it
// leaves replay mode.
tReplay_state gReplay = {1.0f, 1, 1, 0, 0, 0, 0, 0};

namespace {

enum { kAbort_action = 0, kPrevious_search_limit = 1000, kJump_steps = 2147483647, kId_bits = 0xfff };
constexpr float kJump_rate = 100.0f;
constexpr float kResync_window_per_rate = 1500.0f;

// The events a handler may read now: the one being applied and the earlier
// one of its object.
struct tApplied_event {
    const uint8_t* data;
    uint32_t size;
};
tApplied_event gApplied = {nullptr, 0};
tApplied_event gEarlier = {nullptr, 0};

// A cursor of kPipe_none stands for the write position, so a reset replay counts as being at the
// newest end.
uint32_t Cursor() { return gPipe_replay_cursor == kPipe_none ? PipeWritePosition() : gPipe_replay_cursor; }
int AtNewestEnd() { return Cursor() == PipeWritePosition(); }
int AtOldest() { return OldestPipeChunk() == kPipe_none || Cursor() == OldestPipeChunk(); }

uint32_t FrameTimeOf(uint32_t chunk) {
    tPipe_reader r = PipeChunkEvents(chunk);
    r.Skip(4);
    return r.U32();
}

// Null for a type outside the table, so a bad chunk type never indexes past it.
const tPipe_event_type* Row(int type) {
    return type >= 0 && type < kPipe_event_type_count ? &gPipe_event_types[type] : nullptr;
}

// Each event of a chunk with its size; a chunk that does not read whole is
// skipped with a log line.
template <typename Visit>
void ForEachEvent(uint32_t chunk, Visit visit) {
    int type = PipeChunkType(chunk);
    tPipe_reader events = PipeChunkEvents(chunk);
    if (events.bad || Row(type) == nullptr) {
        DebugPrintf("replay: chunk at %u of type %d skipped\n", chunk, type);
        return;
    }
    for (uint32_t i = PipeChunkCount(chunk); i > 0; i--) {
        // Taken before PipeEventSize, which moves the reader on to the next event.
        uint32_t begin = events.at;
        uint32_t size = PipeEventSize(type, &events);
        if (size == 0) {
            DebugPrintf("replay: event of type %d does not fit its chunk\n", type);
            return;
        }
        // The visitor gets an address inside the chunk's own data, not a copy. Events ahead of one
        // that does not fit have been visited by the time the walk stops.
        visit(type, const_cast<uint8_t*>(events.data) + begin, size);
    }
}

void ApplyEarlier(int type, uint8_t* event, uint32_t size) {
    gReplay.replaying_earlier = 1;
    ApplyPipedEvent(type, event, size);
    gReplay.replaying_earlier = 0;
}

// Class 1 runs the forward handler on the event again. Classes 2 and 3 apply the previous event
// with the same id; when there is none, 2 does nothing and 3 applies the event itself. Classes 4
// and 5 call the type's reverse handler, and only 4 looks up an earlier event for it.
void UndoEvent(uint32_t chunk, int type, uint8_t* event, uint32_t size) {
    // Not null here: ForEachEvent has already dropped chunks whose type has no row.
    const tPipe_event_type* row = Row(type);
    tPipe_reader id_reader = PipeReader(event, size);
    uint32_t id = id_reader.U32();
    uint32_t earlier_size = 0;
    uint8_t* earlier = nullptr;
    switch (row->reverse_class) {
    case 1: ApplyPipedEvent(type, event, size); break;
    case 2:
    case 3:
        earlier = FindPreviousPipedEvent(chunk, type, id, &earlier_size);
        if (earlier != nullptr) {
            ApplyEarlier(type, earlier, earlier_size);
        } else if (row->reverse_class == 3) {
            ApplyPipedEvent(type, event, size);
        }
        break;
    case 4:
    case 5:
        if (row->reverse == nullptr) {
            break;
        }
        if (row->reverse_class == 4) {
            earlier = FindPreviousPipedEvent(chunk, type, id, &earlier_size);
        }
        // Both events are registered because a reverse handler may read either one; for class 5,
        // or when the search fails, the earlier one is null.
        gApplied = {event, size};
        gEarlier = {earlier, earlier_size};
        gReplay.replaying_earlier = 1;
        row->reverse(&event, earlier);
        gReplay.replaying_earlier = 0;
        gApplied = {nullptr, 0};
        gEarlier = {nullptr, 0};
        break;
    default: break;
    }
}

// One frame forwards: every chunk up to and including the next frame time.
void StepForwards(int n, const tReplay_steps* steps) {
    uint32_t chunk = Cursor();
    while (chunk != PipeWritePosition()) {
        int type = PipeChunkType(chunk);
        ForEachEvent(chunk, [](int t, uint8_t* event, uint32_t size) { ApplyPipedEvent(t, event, size); });
        uint32_t next = NextPipeChunk(chunk);
        chunk = next == kPipe_none ? PipeWritePosition() : next;
        gPipe_replay_cursor = chunk;
        // The frame time chunk closes its frame: it is applied, and the cursor rests on the chunk
        // after it.
        if (type == kPipe_frame_time || next == kPipe_none) {
            return;
        }
        if (steps != nullptr && steps->progress != nullptr) {
            steps->progress(n);
        }
    }
}

// One frame backwards: the chunks back to the previous frame time, each
// undone by its type's reverse class.
void StepBackwards(int n, const tReplay_steps* steps) {
    for (;;) {
        uint32_t chunk = PreviousPipeChunk(Cursor());
        if (chunk == kPipe_none) {
            return;
        }
        ForEachEvent(chunk, [chunk](int t, uint8_t* event, uint32_t size) { UndoEvent(chunk, t, event, size); });
        gPipe_replay_cursor = chunk;
        uint32_t before = PreviousPipeChunk(chunk);
        // Stops with the cursor on the first chunk of the undone frame. With chunks F1 B C F2 and
        // the cursor after F2, it undoes F2, C and B, then rests on B because F1 lies before it.
        if (before == kPipe_none || PipeChunkType(before) == kPipe_frame_time) {
            return;
        }
        if (steps != nullptr && steps->progress != nullptr) {
            steps->progress(n);
        }
    }
}

// The replay clock for the step about to be taken.
void SetClockForStep(int forwards) {
    // Must run before the cursor moves, since it searches from there. When no frame time is found,
    // gReplay_time keeps its value.
    uint32_t chunk = Cursor();
    if (forwards) {
        for (uint32_t c = chunk == PipeWritePosition() ? kPipe_none : chunk; c != kPipe_none; c = NextPipeChunk(c)) {
            if (PipeChunkType(c) == kPipe_frame_time) {
                gReplay_time = FrameTimeOf(c);
                return;
            }
        }
        return;
    }
    // Backwards the frame shown next is the one before the frame that
    // closes just before the cursor.
    uint32_t c = PreviousPipeChunk(chunk);
    // Passes over the frame time about to be undone: with F1 B C F2 and the cursor after F2, the
    // clock becomes that of F1.
    if (c != kPipe_none && PipeChunkType(c) == kPipe_frame_time) {
        c = PreviousPipeChunk(c);
    }
    for (; c != kPipe_none; c = PreviousPipeChunk(c)) {
        if (PipeChunkType(c) == kPipe_frame_time) {
            gReplay_time = FrameTimeOf(c);
            return;
        }
    }
}

}  // namespace

// Matches by exact address, so a handler must pass the start of its event, not a pointer it has
// moved on.
tPipe_reader ReplayEventReader(const uint8_t* event) {
    if (event != nullptr && event == gApplied.data) {
        return PipeReader(event, gApplied.size);
    }
    if (event != nullptr && event == gEarlier.data) {
        return PipeReader(event, gEarlier.size);
    }
    return tPipe_reader{nullptr, 0, 0, 1};
}

tPipe_reader ReplayPayload(const uint8_t* event, uint32_t* id) {
    tPipe_reader r = ReplayEventReader(event);
    *id = r.U32();
    return r;
}

bool ReplayReadWhole(const tPipe_reader& r, const char* what) {
    if (r.bad) {
        DebugPrintf("replay: %s event does not read whole; skipped\n", what);
        return false;
    }
    return true;
}

void ApplyPipedEvent(int type, uint8_t* event, uint32_t size) {
    const tPipe_event_type* row = Row(type);
    if (row == nullptr || row->forward == nullptr) {
        return;
    }
    // Kept and put back so that a handler which itself applies another event can still read its
    // own afterwards.
    tApplied_event kept = gApplied;
    gApplied = {event, size};
    // The handler receives the address of this local pointer, so moving it does not affect the
    // caller.
    row->forward(&event);
    gApplied = kept;
}

int IsReplayPaused() { return gReplay.rate == 0.0f; }

int IsReplayGoingForwards() {
    // The ends override the rate: at the newest end the answer is 0 even at rate 1, and at the
    // oldest it is 1 even at rate -1. This test comes first, so an empty ring gives 0.
    if (AtNewestEnd()) {
        return 0;
    }
    if (AtOldest()) {
        return 1;
    }
    return gReplay.rate > 0.0f || (gReplay.rate == 0.0f && gReplay.direction > 0);
}
int IsReplayMovingForwards() { return IsReplayGoingForwards(); }
int GetReplayDirection() { return gReplay.direction; }
float GetReplayRate() { return gReplay.rate; }
// Leaves direction alone; IsReplayGoingForwards falls back on direction once the rate is 0.
void SetReplayRate(float rate) { gReplay.rate = rate; }
void SetReplayDirection(float sign) { gReplay.direction = sign < 0.0f ? -1 : 1; }

uint32_t GetEarliestReplayTime() {
    for (uint32_t c = OldestPipeChunk(); c != kPipe_none; c = NextPipeChunk(c)) {
        if (PipeChunkType(c) == kPipe_frame_time) {
            return FrameTimeOf(c);
        }
    }
    return 0;
}

uint8_t* FindPreviousPipedEvent(uint32_t chunk, int type, uint32_t id, uint32_t* size) {
    uint32_t c = PreviousPipeChunk(chunk);
    // The limit counts chunks of every type, not just the matching ones.
    for (int walked = 0; c != kPipe_none && walked < kPrevious_search_limit; walked++, c = PreviousPipeChunk(c)) {
        if (PipeChunkType(c) != type) {
            continue;
        }
        uint8_t* found = nullptr;
        ForEachEvent(c, [&](int, uint8_t* event, uint32_t event_size) {
            tPipe_reader r = PipeReader(event, event_size);
            // Only the low 12 bits count, so 0x1005 matches 0x2005. Within a chunk the first match
            // in stored order wins.
            if (found == nullptr && (r.U32() & kId_bits) == (id & kId_bits)) {
                found = event;
                *size = event_size;
            }
        });
        if (found != nullptr) {
            return found;
        }
    }
    *size = 0;
    return nullptr;
}

void ResyncReplaySounds(uint32_t start_chunk, uint32_t start_time, uint32_t end_time) {
    if (gReplay.jumping || start_chunk == kPipe_none) {
        return;
    }
    // How far before end_time the search goes, in milliseconds: a rate of -2 gives 3000.
    uint32_t window = static_cast<uint32_t>(std::fabs(gReplay.rate) * kResync_window_per_rate);
    uint32_t t = start_time;
    int forwards = IsReplayGoingForwards();
    uint32_t chunk = start_chunk;
    for (;;) {
        chunk = forwards ? NextPipeChunk(chunk) : PreviousPipeChunk(chunk);
        if (chunk == kPipe_none) {
            return;
        }
        int type = PipeChunkType(chunk);
        if (type == kPipe_frame_time) {
            t = FrameTimeOf(chunk);
        } else if (type == kPipe_sound) {
            ForEachEvent(chunk, [&](int, uint8_t* event, uint32_t size) {
                tPipe_reader r = PipeReader(event, size);
                int id = static_cast<int>(r.U32());
                int32_t pitch = static_cast<int32_t>(r.U32());
                uint32_t length = static_cast<uint32_t>(SonkSampleLengthMs(id));
                // A pitch above 65536 shortens the sound: at 131072, 1000 ms becomes 500. Lower
                // pitches keep the full length.
                if (pitch > 65536) {
                    length = static_cast<uint32_t>(static_cast<double>(length) / (pitch / 65536.0));
                }
                uint32_t sound_end = t + length;
                // Picks sounds that end between the two times. Going back from 10500 to 10000, a
                // 600 ms sound from 9800 ends at 10400 and is restarted; one that ends at 9900 is
                // not.
                if (end_time <= sound_end && sound_end < start_time) {
                    ApplyPipedEvent(kPipe_sound, event, size);
                }
            });
        }
        // The first test keeps the unsigned subtraction from wrapping when t is past end_time.
        // With end_time 10000 and a window of 1500, the walk goes on at 8501 and stops at 8500.
        if (!(end_time < t || end_time - t < window)) {
            return;
        }
    }
}

void MoveReplay(int n, const tReplay_steps* steps) {
    uint32_t start_chunk = Cursor();
    uint32_t start_time = gReplay_time;
    int forwards = n > 0;
    int count = n > 0 ? n : -n;
    int moved = 1;
    for (int i = 0; i < count && moved; i++) {
        if (ActionKeyDownNoPoll(kAbort_action)) {
            break;
        }
        uint32_t before_step = Cursor();
        SetClockForStep(forwards);
        // The pre-step handlers run only when there is a frame to step over, while the before and
        // after hooks are called even for a step that cannot move.
        if (forwards ? !AtNewestEnd() : !AtOldest()) {
            for (const tPipe_event_type& row : gPipe_event_types) {
                if (row.pre_step != nullptr) {
                    row.pre_step();
                }
            }
        }
        if (steps != nullptr && steps->before != nullptr) {
            steps->before(gReplay_time);
        }
        if (forwards) {
            StepForwards(n, steps);
        } else {
            gReplay.walking_backwards = 1;
            StepBackwards(n, steps);
            gReplay.walking_backwards = 0;
        }
        if (steps != nullptr && steps->after != nullptr) {
            steps->after(gReplay_time);
        }
        // An unchanged cursor means an end was reached. This is what finishes a jump, whose step
        // count is far larger than any ring.
        moved = Cursor() != before_step;
    }
    // Holds here until the abort key is released, polling so that the key state can change.
    while (ActionKeyDownNoPoll(kAbort_action)) {
        PollKeys();
    }
    if (!IsReplayGoingForwards()) {
        ResyncReplaySounds(start_chunk, start_time, GameClockMs());
    }
    if (!moved) {
        gReplay.rate = 0.0f;
        gReplay.paused = 1;
    }
}

void AdvanceReplay(const tReplay_steps* steps) {
    if (gReplay.rate != 0.0f) {
        // The cast drops the fraction towards zero: 2.9 moves 2 frames, -1.5 moves 1 back and 0.5
        // moves none.
        MoveReplay(static_cast<int>(gReplay.rate), steps);
    }
}

namespace {

void Jump(float rate, int n, const tReplay_steps* steps) {
    float kept = gReplay.rate;
    // Keeps ResyncReplaySounds silent for the whole jump.
    gReplay.jumping = 1;
    gReplay.rate = rate;
    MoveReplay(n, steps);
    gReplay.jumping = 0;
    // Also undoes the zero rate that MoveReplay sets on reaching an end.
    gReplay.rate = kept;
    // The bodies in water now, for the splashes of the frames that follow.
    RebuildImmersedBodies();
}

}  // namespace

void JumpReplayToEnd(const tReplay_steps* steps) { Jump(kJump_rate, kJump_steps, steps); }
void JumpReplayToStart(const tReplay_steps* steps) { Jump(-kJump_rate, -kJump_steps, steps); }

int ToggleActionReplay(tReplay_hook on_start, tReplay_hook on_end, void (*mode_change)(int old_mode),
                       const tReplay_steps* steps, uint32_t* start_time, uint32_t* end_time) {
    int was = gAction_replay_playing;
    if (!was && !IsPipeBufferAllocated()) {
        return 0;
    }
    if (was) {
        // Runs while replay mode is still on, and before on_end, so the hook sees the state after
        // the jump.
        JumpReplayToEnd(steps);
        SonkSetReverseMode(nullptr, nullptr);
        if (on_end != nullptr) {
            on_end();
        }
        if (start_time != nullptr) {
            *start_time = gReplay.span_start;
        }
        if (end_time != nullptr) {
            *end_time = gReplay.span_end;
        }
        FinishMovieExport();
    } else {
        uint32_t now = GameClockMs();
        // The two time pointers work both ways: read here when replay starts, written with the
        // stored span when it ends.
        gReplay.span_start = start_time != nullptr ? *start_time : now;
        gReplay.span_end = end_time != nullptr ? *end_time : now;
        gReplay.rate = 1.0f;
        gReplay.paused = 1;
        gReplay.direction = 1;
        gReplay_time = now;
        gPipe_replay_cursor = PipeWritePosition();
        if (on_start != nullptr) {
            on_start();
        }
    }
    // Flipped after on_start or on_end but before mode_change, which therefore sees the new mode
    // in the flag and gets the old one as its argument.
    gAction_replay_playing = !was;
    if (mode_change != nullptr) {
        mode_change(was);
    }
    return 1;
}

void ResetReplayClock() {
    gAction_replay_playing = 0;
    gReplay_time = PDGetMilliseconds();
    gReplay = {1.0f, 1, 1, 0, 0, 0, 0, 0};
    // Puts the cursor back at the newest end, as Cursor reads kPipe_none.
    gPipe_replay_cursor = kPipe_none;
}
