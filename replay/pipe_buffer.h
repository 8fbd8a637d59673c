// The replay's ring buffer of chunks: each chunk holds events of one type
// and ends with its own length, so it can be walked both ways.
#ifndef REPLAY_PIPE_BUFFER_H
#define REPLAY_PIPE_BUFFER_H

#include <cstdint>

#include "kit/maths.h"

enum : uint32_t {
    kPipe_chunk_limit = 15000,      // a staging chunk's bytes, trailer included
    kPipe_chunk_header = 8,         // type, event count
    kPipe_smallest_buffer = 15002,  // the largest chunk with its trailer
    kPipe_none = 0xffffffffu,       // no chunk
};
enum { kPipe_max_depth = 16 };

// A bounded little-endian reader: a read past its end gives 0 and marks it bad.
struct tPipe_reader {
    const uint8_t* data;
    uint32_t size;
    uint32_t at;
    int bad;

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    float F32();
    br_vector3 Vector();
    br_matrix34 Matrix();
    void Skip(uint32_t n);
    // The reader over the next n bytes; this one moves past them.
    tPipe_reader Sub(uint32_t n);
};
tPipe_reader PipeReader(const void* data, uint32_t size);

// A bounded little-endian writer: a write past its end writes nothing and
// marks it bad.
struct tPipe_writer {
    uint8_t* data;
    uint32_t size;
    uint32_t at;
    int bad;

    void U8(uint32_t value);
    void U16(uint32_t value);
    void U32(uint32_t value);
    void F32(float value);
    void Vector(const br_vector3& v);
    void Matrix(const br_matrix34& m);
    void Bytes(const void* bytes, uint32_t n);  // null: n bytes left unset
    void Seek(uint32_t offset);
};
tPipe_writer PipeWriter(void* data, uint32_t size);

// A row of the event-type table, as the buffer needs it: the fixed payload
// size and the size function of the payload beyond it, from the event's id
// and a reader that starts at the payload and ends at the chunk's end.
typedef uint32_t (*tPipe_size_function)(uint32_t id, tPipe_reader* payload);
// An event cursor: the address of a pointer to an event's id.
typedef void (*tPipe_forward_handler)(uint8_t** event);
typedef void (*tPipe_reverse_handler)(uint8_t** event, uint8_t* earlier);
struct tPipe_event_type {
    void (*pre_step)();
    uint32_t fixed_size;
    tPipe_size_function size_function;
    tPipe_forward_handler forward;
    int reverse_class;  // 0..5
    tPipe_reverse_handler reverse;
};

// The buffer: a block from the platform, offsets within it.
struct tPipe_buffer_state {
    uint8_t* start;
    uint32_t size;      // 0: no buffer
    uint32_t write;     // where the next chunk goes
    uint32_t oldest;    // kPipe_none while empty
    uint32_t wrap_end;  // the end of valid data in the upper part
    uint8_t* staging;   // kPipe_chunk_limit bytes
    uint32_t staging_length;
    uint32_t staging_count;
    int staging_type;
    int depth;
    int type_stack[kPipe_max_depth];
    const tPipe_event_type* types;
    int type_count;
    int searching;
};
extern tPipe_buffer_state gPipe;

// on: installs the table and takes the platform's buffer (one smaller than
// the largest chunk counts as none); off: no buffer. Both: empty, depth 0.
void AllocatePipeBuffers(int on, int type_count, const tPipe_event_type* types);
// The ring over a block (AllocatePipeBuffers gives it the platform's).
void InstallPipeBuffer(uint8_t* block, uint32_t size);
void DisposePipeBuffers();
// Empties the buffer (and the replay handles).
void ResetPipeBuffer();
int IsPipeBufferAllocated();
// Whether events are recorded now: a buffer, no replay shown, a race on.
int PipeRecordingActive();

void StartPipeChunk(int type);
uint32_t AddPipedRawEvent(uint32_t id, const void* bytes, uint32_t length);
void FlushPipeChunk(int pop);
void EndPipeChunk();
void PipeRawEvent(int type, uint32_t id, const void* bytes, uint32_t length);

// A chunk's bytes in the ring (events + 10), from the event-type table;
// 0 when the chunk is not sound (its trailer or its events do not fit).
uint32_t GetPipeChunkSize(uint32_t chunk);
// The size of one event (id included) read from the reader, which moves
// past it; 0 when it does not fit or its type is unknown.
uint32_t PipeEventSize(int type, tPipe_reader* events);

// Walking: the oldest chunk, the write position (the newest end), the chunk
// after and before one (kPipe_none at either end or at an unsound chunk).
uint32_t OldestPipeChunk();
uint32_t PipeWritePosition();
uint32_t NextPipeChunk(uint32_t chunk);
uint32_t PreviousPipeChunk(uint32_t chunk);
// A chunk's type and event count, and a reader over its events.
int PipeChunkType(uint32_t chunk);
uint32_t PipeChunkCount(uint32_t chunk);
tPipe_reader PipeChunkEvents(uint32_t chunk);

#endif
