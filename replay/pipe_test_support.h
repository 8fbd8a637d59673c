// Test helper: the chunks of the replay buffer, and a fixture that gives
// the replay a small buffer and a race in progress.
#ifndef REPLAY_PIPE_TEST_SUPPORT_H
#define REPLAY_PIPE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <vector>

#include "host/host.h"
#include "platform/pd_services.h"
#include "platform/shared_records.h"
#include "replay/pipe_buffer.h"
#include "replay/pipe_events.h"
#include "replay/pipe_search.h"
#include "replay/replay_handles.h"

struct tListed_chunk {
    int type;
    uint32_t count;
    uint32_t size;
    uint32_t first_id;
    bool operator==(const tListed_chunk&) const = default;
};

inline tListed_chunk ListedChunk(uint32_t chunk) {
    tPipe_reader events = PipeChunkEvents(chunk);
    return {PipeChunkType(chunk), PipeChunkCount(chunk), GetPipeChunkSize(chunk), events.U32()};
}

// The chunks from the oldest forwards; the walk ends at an unsound chunk.
inline std::vector<tListed_chunk> ListPipeChunks() {
    std::vector<tListed_chunk> list;
    for (uint32_t c = OldestPipeChunk(); c != kPipe_none && GetPipeChunkSize(c) != 0; c = NextPipeChunk(c)) {
        list.push_back(ListedChunk(c));
    }
    return list;
}

// The chunks from the newest backwards.
inline std::vector<tListed_chunk> ListPipeChunksBackwards() {
    std::vector<tListed_chunk> list;
    if (OldestPipeChunk() == kPipe_none) {
        return list;
    }
    for (uint32_t c = PreviousPipeChunk(PipeWritePosition()); c != kPipe_none; c = PreviousPipeChunk(c)) {
        list.push_back(ListedChunk(c));
    }
    return list;
}

// A race in progress recording into the platform's buffer, sized through
// the null host's memory status: 65536 bytes unless a test asks otherwise.
class PipeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gNet_mode = 0;
        Record();
    }
    void TearDown() override {
        DisposeActionReplay();
        PDResetActionReplayBufferForTests();
        HostSetMemoryStatusOverride(nullptr);
        gRace_in_progress = 0;
        gAction_replay_playing = 0;
        gNet_mode = 0;
        gPipe_replay_cursor = kPipe_none;
    }
    void Record(uint64_t available = 1000) {
        DisposeActionReplay();
        PDResetActionReplayBufferForTests();
        tHost_memory_status status = {40000000, available, 0, 0};
        HostSetMemoryStatusOverride(&status);
        gRace_in_progress = 1;
        gAction_replay_playing = 0;
        gPipe_replay_cursor = kPipe_none;
        InitActionReplay();
    }
};

#endif
