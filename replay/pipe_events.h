// The event-type table and the builders every replay writer goes through.
#ifndef REPLAY_PIPE_EVENTS_H
#define REPLAY_PIPE_EVENTS_H

#include <cstdint>
#include <initializer_list>

#include "replay/pipe_buffer.h"

enum { kPipe_event_type_count = 70, kPipe_scratch_size = 16384 };

extern const tPipe_event_type gPipe_event_types[kPipe_event_type_count];
// The block the writers of variable-size events assemble a payload in
// (null while nothing is recorded).
extern uint8_t* gPipe_scratch;

// One field of an event: length 1, 2 or 4 stores the value's low bytes at
// payload + offset; another non-negative length copies that many bytes from
// the address (none when it is null); a negative length stores the float at
// event start + offset.
struct tPipe_field {
    int length;
    int offset;
    uint32_t value;
    const void* address;
    float number;
};
inline tPipe_field PipeValue(int length, int offset, uint32_t value) { return {length, offset, value, nullptr, 0.0f}; }
inline tPipe_field PipeCopy(int length, int offset, const void* address) { return {length, offset, 0, address, 0.0f}; }
inline tPipe_field PipeFloat(int offset, float number) { return {-1, offset, 0, nullptr, number}; }

// Adds one event to the open chunk: the payload size, or 0 when nothing is
// recorded.
uint32_t AddPipedEvent(int type, uint32_t id, int n, const tPipe_field* fields);
// One event as a chunk of its own.
uint32_t PipeEvent(int type, uint32_t id, int n, const tPipe_field* fields);
inline uint32_t AddPipedEvent(int type, uint32_t id, std::initializer_list<tPipe_field> fields) {
    return AddPipedEvent(type, id, static_cast<int>(fields.size()), fields.begin());
}
inline uint32_t PipeEvent(int type, uint32_t id, std::initializer_list<tPipe_field> fields) {
    return PipeEvent(type, id, static_cast<int>(fields.size()), fields.begin());
}

#endif
