/*
 * Records replay events into a ring of chunks and walks them in both directions. Events gather in
 * a staging block; a flush adds the header and trailer, drops the oldest chunks in the way and
 * copies the result into the ring. Starting a chunk inside another flushes the outer one first and
 * reopens its type afterwards. The walks trust no stored length alone: they add up the events
 * through the type table and compare the sum with the trailer. All of it shares gPipe, so a buffer
 * and the table must be installed before recording.
 */
#include "replay/pipe_buffer.h"

#include <cstring>

#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/pd_services.h"
#include "platform/shared_records.h"
#include "replay/replay_handles.h"

// Starts zeroed, and size 0 means no buffer, which keeps recording and walking off until one is
// installed.
tPipe_buffer_state gPipe = {};

// ---------------------------------------------------------------- reader and writer

tPipe_reader PipeReader(const void* data, uint32_t size) {
    return tPipe_reader{static_cast<const uint8_t*>(data), size, 0, 0};
}

namespace {

// Whether n more bytes fit; marks the reader or writer bad when not.
template <typename T>
int Fits(T* r, uint32_t n) {
    // Written as size - n because at + n could overflow 32 bits; n > size is tested first so that
    // the subtraction cannot. Once bad is set every later request fails, so callers can do many
    // reads and check once.
    if (r->bad || n > r->size || r->at > r->size - n) {
        r->bad = 1;
        return 0;
    }
    return 1;
}

}  // namespace

uint8_t tPipe_reader::U8() { return Fits(this, 1) ? data[at++] : 0; }

uint16_t tPipe_reader::U16() {
    if (!Fits(this, 2)) {
        return 0;
    }
    uint16_t v = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
    at += 2;
    return v;
}

uint32_t tPipe_reader::U32() {
    if (!Fits(this, 4)) {
        return 0;
    }
    // The top byte is widened to unsigned first, since shifting an int by 24 could reach its sign
    // bit.
    uint32_t v = data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
    at += 4;
    return v;
}

float tPipe_reader::F32() {
    uint32_t bits = U32();
    float f;
    // Copies the bits, as reading a float through a uint32_t pointer would break the aliasing
    // rules.
    std::memcpy(&f, &bits, 4);
    return f;
}

br_vector3 tPipe_reader::Vector() {
    br_vector3 v;
    for (float& f : v.v) {
        f = F32();
    }
    return v;
}

br_matrix34 tPipe_reader::Matrix() {
    br_matrix34 m;
    for (auto& row : m.m) {
        for (float& f : row) {
            f = F32();
        }
    }
    return m;
}

void tPipe_reader::Skip(uint32_t n) {
    if (Fits(this, n)) {
        at += n;
    }
}

tPipe_reader tPipe_reader::Sub(uint32_t n) {
    // Starts out bad and empty, so a range that does not fit gives a reader whose reads all return
    // 0.
    tPipe_reader sub = {data, 0, 0, 1};
    if (Fits(this, n)) {
        sub = {data + at, n, 0, 0};
        at += n;
    }
    return sub;
}

tPipe_writer PipeWriter(void* data, uint32_t size) { return tPipe_writer{static_cast<uint8_t*>(data), size, 0, 0}; }

void tPipe_writer::U8(uint32_t value) {
    if (Fits(this, 1)) {
        data[at++] = static_cast<uint8_t>(value);
    }
}

void tPipe_writer::U16(uint32_t value) {
    if (Fits(this, 2)) {
        data[at] = static_cast<uint8_t>(value);
        data[at + 1] = static_cast<uint8_t>(value >> 8);
        at += 2;
    }
}

void tPipe_writer::U32(uint32_t value) {
    if (Fits(this, 4)) {
        for (int i = 0; i < 4; i++) {
            data[at + i] = static_cast<uint8_t>(value >> (8 * i));
        }
        at += 4;
    }
}

void tPipe_writer::F32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    U32(bits);
}

void tPipe_writer::Vector(const br_vector3& v) {
    for (float f : v.v) {
        F32(f);
    }
}

void tPipe_writer::Matrix(const br_matrix34& m) {
    for (const auto& row : m.m) {
        for (float f : row) {
            F32(f);
        }
    }
}

void tPipe_writer::Bytes(const void* bytes, uint32_t n) {
    if (Fits(this, n)) {
        // A null source still moves the position, which reserves n bytes for the caller to fill.
        if (bytes != nullptr && n > 0) {
            std::memcpy(data + at, bytes, n);
        }
        at += n;
    }
}

void tPipe_writer::Seek(uint32_t offset) {
    // An offset equal to size is allowed, being the position of a full writer. Seeking does not
    // clear bad.
    if (offset > size) {
        bad = 1;
    } else if (!bad) {
        at = offset;
    }
}

// ---------------------------------------------------------------- the buffer

namespace {

// Does no bounds check: callers make sure that at and at + 1 lie inside the ring.
uint16_t Trailer(uint32_t at) { return static_cast<uint16_t>(gPipe.start[at] | gPipe.start[at + 1] << 8); }

void Empty() {
    gPipe.write = 0;
    // With no wrap yet, the upper part's limit is the whole buffer.
    gPipe.wrap_end = gPipe.size;
    gPipe.oldest = kPipe_none;
    gPipe.depth = 0;
}

void OpenStaging(int type) {
    gPipe.staging_type = type;
    gPipe.staging_count = 0;
    // The header's 8 bytes are left free here and filled in by the flush, when the event count is
    // known.
    gPipe.staging_length = kPipe_chunk_header;
}

}  // namespace

void InstallPipeBuffer(uint8_t* block, uint32_t size) {
    gPipe.start = nullptr;
    gPipe.size = 0;
    // A chunk that cannot fit would make the wrap drop chunks for ever.
    if (block != nullptr && size >= kPipe_smallest_buffer) {
        gPipe.start = block;
        gPipe.size = size;
        if (gPipe.staging == nullptr) {
            // Allocated once and kept when another block is installed. The two bytes past the
            // limit leave room for the trailer of a staging chunk that is nearly full.
            gPipe.staging = static_cast<uint8_t*>(MemAllocate(kPipe_chunk_limit + 2, kMem_pipe_model_geometry));
        }
    }
    Empty();
}

void AllocatePipeBuffers(int on, int type_count, const tPipe_event_type* types) {
    gPipe.types = types;
    gPipe.type_count = type_count;
    char* buffer = nullptr;
    uint32_t size = 0;
    if (on) {
        PDGetActionReplayBuffer(&buffer, &size);
    }
    InstallPipeBuffer(reinterpret_cast<uint8_t*>(buffer), size);
}

void DisposePipeBuffers() {
    // Only a block that was installed goes back to the platform; start is null when none was.
    if (gPipe.start != nullptr) {
        PDFreeActionReplayBuffer();
    }
    if (gPipe.staging != nullptr) {
        MemFree(gPipe.staging);
    }
    gPipe.start = nullptr;
    gPipe.staging = nullptr;
    gPipe.size = 0;
    Empty();
}

void ResetPipeBuffer() {
    Empty();
    ClearReplayHandles();
}

int IsPipeBufferAllocated() { return gPipe.size != 0; }

int PipeRecordingActive() { return gPipe.size != 0 && !gAction_replay_playing && gRace_in_progress; }

void StartPipeChunk(int type) {
    if (!PipeRecordingActive()) {
        return;
    }
    if (gPipe.depth > 0) {
        // The outer chunk's type is saved at its own depth, where the pop in FlushPipeChunk looks
        // for it: a chunk at depth 1 uses slot 1. Deeper levels than the array holds share the
        // last slot.
        int level = gPipe.depth < kPipe_max_depth ? gPipe.depth : kPipe_max_depth - 1;
        gPipe.type_stack[level] = gPipe.staging_type;
        // Writes out what the outer chunk has so far, so that the ring keeps the events in the
        // order they were recorded. It must run before OpenStaging replaces the type.
        FlushPipeChunk(0);
    }
    gPipe.depth++;
    OpenStaging(type);
}

uint32_t AddPipedRawEvent(uint32_t id, const void* bytes, uint32_t length) {
    if (!PipeRecordingActive() || gPipe.depth == 0) {
        return length;
    }
    // The first test keeps the sum in the second from overflowing. An event that does not fit is
    // dropped whole, yet the length is returned all the same, so the result does not tell whether
    // it was kept.
    if (length < kPipe_chunk_limit && length + gPipe.staging_length + 4 < kPipe_chunk_limit) {
        tPipe_writer w = PipeWriter(gPipe.staging, kPipe_chunk_limit);
        w.Seek(gPipe.staging_length);
        w.U32(id);
        w.Bytes(bytes, length);
        gPipe.staging_count++;
        gPipe.staging_length += length + 4;
    }
    return length;
}

void FlushPipeChunk(int pop) {
    if (!PipeRecordingActive()) {
        return;
    }
    tPipe_writer w = PipeWriter(gPipe.staging, kPipe_chunk_limit + 2);
    w.U32(static_cast<uint32_t>(gPipe.staging_type));
    w.U32(gPipe.staging_count);
    // The trailer goes straight after the events and holds header plus events without its own two
    // bytes: one event of 14 bytes gives 8 + 14 = 22 in a chunk of 24.
    w.Seek(gPipe.staging_length);
    w.U16(gPipe.staging_length);
    uint32_t length = gPipe.staging_length + 2;
    if (gPipe.staging_count > 0 && length <= kPipe_chunk_limit) {
        // A chunk is never split over the end. With size 65536, write 60000 and length 10000,
        // wrap_end becomes 60000 and the chunk goes to 0; anything that lay beyond 60000 is lost,
        // so the oldest is now the chunk at 0.
        if (gPipe.write + length > gPipe.size) {
            gPipe.wrap_end = gPipe.write;
            gPipe.write = 0;
            gPipe.oldest = 0;
        }
        // Drops whole chunks from the oldest on until none starts inside the space to be written.
        // This must come before the copy, because their sizes are read from the bytes about to be
        // overwritten.
        while (gPipe.oldest != kPipe_none && gPipe.oldest >= gPipe.write && gPipe.oldest < gPipe.write + length) {
            uint32_t size = GetPipeChunkSize(gPipe.oldest);
            if (size == 0) {
                // Unsound data: nothing before the new chunk is kept.
                gPipe.wrap_end = gPipe.size;
                gPipe.oldest = kPipe_none;
                break;
            }
            gPipe.oldest += size;
            if (gPipe.oldest >= gPipe.wrap_end) {
                gPipe.wrap_end = gPipe.size;
                // The upper part is used up. If writing at 0 nothing is left at all; otherwise the
                // chunks from 0 up to write remain, and the one at 0 is the oldest.
                gPipe.oldest = gPipe.write == 0 ? uint32_t{kPipe_none} : 0u;
            }
        }
        if (gPipe.oldest == kPipe_none) {
            gPipe.oldest = gPipe.write;
        }
        std::memcpy(gPipe.start + gPipe.write, gPipe.staging, length);
        gPipe.write += length;
        if (gPipe.write > gPipe.wrap_end) {
            gPipe.wrap_end = gPipe.write;
        }
    }
    // Done even when nothing was written, so an empty or oversized chunk does not leak into the
    // next one.
    gPipe.staging_length = kPipe_chunk_header;
    gPipe.staging_count = 0;
    if (pop && gPipe.depth > 0) {
        gPipe.depth--;
        if (gPipe.depth > 0) {
            int level = gPipe.depth < kPipe_max_depth ? gPipe.depth : kPipe_max_depth - 1;
            // Goes on with the outer type in a fresh chunk; if no more events come, its flush
            // writes nothing.
            OpenStaging(gPipe.type_stack[level]);
        }
    }
}

void EndPipeChunk() { FlushPipeChunk(1); }

void PipeRawEvent(int type, uint32_t id, const void* bytes, uint32_t length) {
    StartPipeChunk(type);
    AddPipedRawEvent(id, bytes, length);
    EndPipeChunk();
}

// ---------------------------------------------------------------- sizes and walks

uint32_t PipeEventSize(int type, tPipe_reader* events) {
    if (gPipe.types == nullptr || type < 0 || type >= gPipe.type_count) {
        return 0;
    }
    const tPipe_event_type* row = &gPipe.types[type];
    uint32_t begin = events->at;
    // Works on a copy, so events->at moves only when the whole event fits.
    tPipe_reader rest = PipeReader(events->data + begin, events->size - begin);
    uint32_t id = rest.U32();
    // Summed in 64 bits so that a huge size from the size function cannot wrap round and pass the
    // check below.
    uint64_t size = 4 + static_cast<uint64_t>(row->fixed_size);
    if (row->size_function != nullptr) {
        tPipe_reader payload = PipeReader(rest.data + 4, rest.size >= 4 ? rest.size - 4 : 0);
        size += row->size_function(id, &payload);
        if (payload.bad) {
            return 0;
        }
    }
    if (rest.bad || size > events->size - begin) {
        events->bad = 1;
        return 0;
    }
    events->at = begin + static_cast<uint32_t>(size);
    return static_cast<uint32_t>(size);
}

uint32_t GetPipeChunkSize(uint32_t chunk) {
    if (gPipe.size == 0 || chunk >= gPipe.size) {
        return 0;
    }
    // Below write, valid data ends at write; at or above it lie older chunks, which end at
    // wrap_end.
    uint32_t bound = chunk < gPipe.write ? gPipe.write : gPipe.wrap_end;
    if (bound > chunk + kPipe_chunk_limit) {
        bound = chunk + kPipe_chunk_limit;
    }
    if (bound < chunk + kPipe_chunk_header + 2) {
        return 0;
    }
    tPipe_reader header = PipeReader(gPipe.start + chunk, bound - chunk);
    int type = static_cast<int>(header.U32());
    uint32_t count = header.U32();
    // Leaves the trailer's two bytes out, so however large count is, the events cannot run past
    // the bound and the trailer read below stays inside it.
    tPipe_reader events = PipeReader(gPipe.start + chunk + kPipe_chunk_header, bound - chunk - kPipe_chunk_header - 2);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; i++) {
        uint32_t size = PipeEventSize(type, &events);
        if (size == 0) {
            return 0;
        }
        sum += size;
    }
    if (sum & 1) {
        FatalError(98);
    }
    if (Trailer(chunk + kPipe_chunk_header + sum) != kPipe_chunk_header + sum) {
        return 0;
    }
    return sum + kPipe_chunk_header + 2;
}

uint32_t OldestPipeChunk() { return gPipe.size != 0 ? gPipe.oldest : kPipe_none; }

uint32_t PipeWritePosition() { return gPipe.write; }

uint32_t NextPipeChunk(uint32_t chunk) {
    if (gPipe.oldest == kPipe_none || chunk == gPipe.write) {
        return kPipe_none;
    }
    uint32_t size = GetPipeChunkSize(chunk);
    if (size == 0) {
        return kPipe_none;
    }
    uint32_t next = chunk + size;
    // When next equals write the newest chunk has been passed, even if that is also wrap_end; only
    // otherwise does reaching wrap_end mean going on at 0.
    if (next != gPipe.write && next >= gPipe.wrap_end) {
        next = 0;
    }
    return next == gPipe.write ? kPipe_none : next;
}

uint32_t PreviousPipeChunk(uint32_t chunk) {
    // The write position is a valid start and leads to the newest chunk. In a full ring it equals
    // oldest, so that case must not be taken for the oldest chunk.
    if (gPipe.oldest == kPipe_none || (chunk == gPipe.oldest && chunk != gPipe.write)) {
        return kPipe_none;
    }
    if (chunk == 0) {
        chunk = gPipe.wrap_end;
    }
    if (chunk < kPipe_chunk_header + 4 || chunk > gPipe.size) {
        return kPipe_none;
    }
    uint32_t trailer = Trailer(chunk - 2);
    if (trailer + 2 > chunk) {
        return kPipe_none;
    }
    // From 100, a trailer of 22 at 98 leads to 100 - 2 - 22 = 76. The forward size must then be 24
    // too, or the trailer is not believed.
    uint32_t previous = chunk - 2 - trailer;
    return GetPipeChunkSize(previous) == chunk - previous ? previous : kPipe_none;
}

int PipeChunkType(uint32_t chunk) {
    // Reads the header unchecked, so chunk must be an offset that a walk returned.
    tPipe_reader r = PipeReader(gPipe.start + chunk, kPipe_chunk_header);
    return static_cast<int>(r.U32());
}

uint32_t PipeChunkCount(uint32_t chunk) {
    tPipe_reader r = PipeReader(gPipe.start + chunk, kPipe_chunk_header);
    r.Skip(4);
    return r.U32();
}

tPipe_reader PipeChunkEvents(uint32_t chunk) {
    uint32_t size = GetPipeChunkSize(chunk);
    // An unsound chunk gives a reader that is already bad, not one that looks like an empty chunk.
    if (size == 0) {
        return tPipe_reader{nullptr, 0, 0, 1};
    }
    return PipeReader(gPipe.start + chunk + kPipe_chunk_header, size - kPipe_chunk_header - 2);
}
