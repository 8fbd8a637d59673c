/*
 * Checks the ring buffer by recording chunks through the public calls and comparing forward and
 * backward walks with lists of what should be left. A small model of the ring repeats the placing
 * and dropping rules on plain records, so long random runs can be checked without working out
 * offsets by hand. Other tests fix the nesting order, the size limits, and what happens with
 * damaged or odd-sized chunks. The last one covers the bounded reader and writer alone.
 */
#include "replay/pipe_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/platform_test_support.h"
#include "replay/pipe_test_support.h"
#include "replay/replay.h"

namespace {

// The payload for most events; the tests tell chunks apart by event ids and sizes, not by these
// bytes.
uint8_t gBytes[kPipe_chunk_limit];

// A chunk of one model-geometry event whose vertex count v makes it
// 24 + 2v bytes in the ring.
tListed_chunk GeometryChunk(uint32_t size) {
    // The 24 are 8 for the header, 4 for the id, 10 of fixed payload and 2 for the trailer. Size
    // must be even and at least 24: 30 gives v = 3. The id carries v, from which the payload's
    // length follows.
    uint32_t v = (size - 24) / 2;
    PipeRawEvent(kPipe_model_geometry, v, gBytes, 10 + 2 * v);
    return {kPipe_model_geometry, 1, size, v};
}

// Frame-time events (8 bytes each) with ids from tag up, into the open chunk.
void AddTimes(uint32_t* tag, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
        AddPipedRawEvent((*tag)++, gBytes, 4);
    }
}

// Header and trailer take 10 bytes and each event 4 of id and 4 of payload, so two events make 26.
// Only the first id is listed, as the rest count up from it.
tListed_chunk TimesChunk(uint32_t first, uint32_t count) { return {kPipe_frame_time, count, 10 + 8 * count, first}; }

// The ring as placed chunks: a chunk goes at the write position, or at the
// start when it would pass the end (what lay beyond the old write position
// is then lost); chunks it overlaps are lost.
struct tRing_model {
    // Keeps live in writing order, oldest first, because chunks are added at the back and erasing
    // keeps the order. A forward walk must give the same list.
    struct tPlaced {
        uint32_t begin;
        tListed_chunk chunk;
    };
    uint32_t size;
    uint32_t write = 0;
    int wraps = 0;
    std::vector<tPlaced> live;

    void Write(const tListed_chunk& c) {
        // A chunk that ends exactly at the end still fits, as in FlushPipeChunk.
        if (write + c.size > size) {
            std::erase_if(live, [&](const tPlaced& p) { return p.begin >= write; });
            write = 0;
            wraps++;
        }
        // Two ranges overlap when each begins before the other ends; chunks that only touch the
        // new one stay.
        std::erase_if(live,
                      [&](const tPlaced& p) { return p.begin < write + c.size && p.begin + p.chunk.size > write; });
        live.push_back({write, c});
        write += c.size;
    }
    std::vector<tListed_chunk> Chunks() const {
        std::vector<tListed_chunk> list;
        for (const tPlaced& p : live) {
            list.push_back(p.chunk);
        }
        return list;
    }
};

class PipeBufferTest : public PipeTest {};

TEST_F(PipeBufferTest, RandomChunksWrapManyTimesAndWalkBothWays) {
    ASSERT_EQ(gPipe.size, 65536u);
    tRing_model model{gPipe.size};
    uint32_t seed = 12345, tag = 1;
    // A fixed seed makes each run the same, and the shift drops the generator's low bits, which
    // vary least.
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int i = 0; i < 600; i++) {
        uint32_t op = next(10);
        if (op < 7) {
            // Sizes run from 24 to 24 + 2 x 7488 = 15000, the largest chunk the buffer keeps.
            model.Write(GeometryChunk(24 + 2 * next(7489)));
        } else if (op < 9) {
            uint32_t count = 1 + next(50), first = tag;
            StartPipeChunk(kPipe_frame_time);
            AddTimes(&tag, count);
            EndPipeChunk();
            model.Write(TimesChunk(first, count));
        } else {
            // A, then B inside it, then more A: the A events around B make
            // two chunks of their own.
            uint32_t before = next(5), first = tag;
            StartPipeChunk(kPipe_frame_time);
            AddTimes(&tag, before);
            // With no events before it, the flush of the outer chunk writes nothing, so the model
            // must not either.
            if (before > 0) {
                model.Write(TimesChunk(first, before));
            }
            StartPipeChunk(kPipe_model_geometry);
            uint32_t v = next(100);
            AddPipedRawEvent(v, gBytes, 10 + 2 * v);
            EndPipeChunk();
            // Modelled before the later A events, as ending B puts it in the ring at once.
            model.Write({kPipe_model_geometry, 1, 24 + 2 * v, v});
            uint32_t after = 1 + next(5);
            first = tag;
            AddTimes(&tag, after);
            EndPipeChunk();
            model.Write(TimesChunk(first, after));
        }
        ASSERT_EQ(gPipe.depth, 0);
        // Compares on every 50th step, 12 times in all; a slip in between would still show in the
        // lists if its chunks are live.
        if (i % 50 == 49) {
            std::vector<tListed_chunk> want = model.Chunks();
            ASSERT_EQ(ListPipeChunks(), want) << "after " << i + 1;
            std::reverse(want.begin(), want.end());
            ASSERT_EQ(ListPipeChunksBackwards(), want) << "after " << i + 1;
        }
    }
    // Makes sure the run did exercise wrapping: some 420 large chunks of about 7500 bytes fill the
    // 65536 bytes dozens of times.
    EXPECT_GT(model.wraps, 20);
}

TEST_F(PipeBufferTest, NestedChunksMakeAThenBThenA) {
    uint32_t tag = 1;
    StartPipeChunk(kPipe_frame_time);
    AddTimes(&tag, 2);
    // Recorded while a frame-time chunk is open, so it flushes the first two times; 10 + 2 x 3 =
    // 16 bytes of payload make a chunk of 30.
    PipeRawEvent(kPipe_model_geometry, 3, gBytes, 16);
    AddTimes(&tag, 1);
    EndPipeChunk();
    std::vector<tListed_chunk> want = {TimesChunk(1, 2), {kPipe_model_geometry, 1, 30, 3}, TimesChunk(3, 1)};
    EXPECT_EQ(ListPipeChunks(), want);
    EXPECT_EQ(gPipe.depth, 0);
}

TEST_F(PipeBufferTest, AnEmptyChunkWritesNothingButStillPops) {
    uint32_t tag = 1;
    StartPipeChunk(kPipe_frame_time);
    // Opens with the outer chunk still empty, so neither this flush nor the inner end puts
    // anything in the ring.
    StartPipeChunk(kPipe_model_geometry);
    EXPECT_EQ(gPipe.depth, 2);
    EndPipeChunk();
    EXPECT_EQ(gPipe.depth, 1);
    AddTimes(&tag, 1);
    EndPipeChunk();
    EXPECT_EQ(gPipe.depth, 0);
    EXPECT_EQ(ListPipeChunks(), std::vector<tListed_chunk>{TimesChunk(1, 1)});
}

TEST_F(PipeBufferTest, A14990ByteChunkIsKeptAnEventReaching15000IsNot) {
    // 8 + 4 + (10 + 2 x 7484) = 14990 bytes, 14992 with the trailer.
    tListed_chunk kept = GeometryChunk(14992);
    EXPECT_EQ(ListPipeChunks(), std::vector<tListed_chunk>{kept});
    StartPipeChunk(kPipe_model_geometry);
    AddPipedRawEvent(7488, gBytes, 10 + 2 * 7488);  // 14998 bytes: kept
    AddPipedRawEvent(0, gBytes, 10);                // would reach 15012
    // The refused event leaves the one already staged untouched.
    EXPECT_EQ(gPipe.staging_count, 1u);
    EndPipeChunk();
    StartPipeChunk(kPipe_model_geometry);
    AddPipedRawEvent(7489, gBytes, 10 + 2 * 7489);  // would make 15000
    // 8 + 4 + 14988 = 15000, and the limit itself is already too much.
    EXPECT_EQ(gPipe.staging_count, 0u);
    EndPipeChunk();
    EXPECT_EQ(ListPipeChunks(), (std::vector<tListed_chunk>{kept, {kPipe_model_geometry, 1, 15000, 7488}}));
}

TEST_F(PipeBufferTest, ABufferSmallerThanTheLargestChunkIsNone) {
    std::vector<uint8_t> block(kPipe_smallest_buffer);
    InstallPipeBuffer(block.data(), kPipe_smallest_buffer - 1);
    EXPECT_FALSE(IsPipeBufferAllocated());
    GeometryChunk(100);
    EXPECT_TRUE(ListPipeChunks().empty());

    InstallPipeBuffer(block.data(), kPipe_smallest_buffer);
    ASSERT_TRUE(IsPipeBufferAllocated());
    // Every chunk after the first wraps: 24 + 15000 passes 15002, and so does any small chunk
    // after a large one. Each write must then drop all that was there and still leave a sound
    // ring.
    for (int i = 0; i < 5; i++) {
        tListed_chunk c = GeometryChunk(i % 2 ? 15000 : 24 + 2 * i);
        EXPECT_EQ(ListPipeChunks().back(), c);
    }
    // With start null, DisposePipeBuffers does not hand this block to the platform.
    gPipe.start = nullptr;  // the block is the test's
    gPipe.size = 0;
}

TEST_F(PipeBufferTest, AnUnsoundChunkEndsTheWalk) {
    uint32_t tag = 1;
    for (int i = 0; i < 3; i++) {
        StartPipeChunk(kPipe_frame_time);
        AddTimes(&tag, 2);
        EndPipeChunk();
    }
    ASSERT_EQ(ListPipeChunks().size(), 3u);
    uint32_t second = NextPipeChunk(OldestPipeChunk());
    // The chunks are 26 bytes each, so the second is at 26 and its trailer at 26 + 8 + 16 = 50.
    // Flipping a bit turns its 24 into 26, which no longer matches the events.
    uint8_t* trailer = gPipe.start + second + 8 + 16;
    trailer[0] ^= 2;
    EXPECT_EQ(ListPipeChunks(), std::vector<tListed_chunk>{TimesChunk(1, 2)});
    // The walk back still finds the third chunk, which is sound, and stops on reaching the damaged
    // one.
    EXPECT_EQ(ListPipeChunksBackwards(), std::vector<tListed_chunk>{TimesChunk(5, 2)});
    trailer[0] ^= 2;
    // The data after this header has room for five events of 8 bytes, so the sixth fails and the
    // size is 0.
    gPipe.start[second + 4] = 200;  // a count that overruns it
    EXPECT_EQ(ListPipeChunks(), std::vector<tListed_chunk>{TimesChunk(1, 2)});
    EXPECT_EQ(GetPipeChunkSize(second), 0u);
}

TEST_F(PipeBufferTest, AChunkOfAnOddSizeIsFatal) {
    // A type-38 event's size is the total it holds.
    uint8_t payload[6] = {5, 0, 0, 0, 0, 0};
    // Recording takes the odd length without complaint: 4 + 5 = 9 bytes of events. The fatal error
    // comes only when the chunk is measured.
    PipeRawEvent(38, 0, payload, 5);
    EXPECT_EQ(FatalMessage([] { GetPipeChunkSize(OldestPipeChunk()); }), "Something in the piping system went odd");
}

TEST(PipeReaderTest, AReadPastTheEndGivesZeroAndMarksItBad) {
    uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    tPipe_reader r = PipeReader(bytes, sizeof(bytes));
    EXPECT_EQ(r.U32(), 0x04030201u);
    // Two bytes are left and four are wanted, so nothing is read, not even in part.
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_TRUE(r.bad);
    EXPECT_EQ(r.U8(), 0u);  // once bad, it stays bad
    uint8_t out[3] = {};
    tPipe_writer w = PipeWriter(out, sizeof(out));
    w.U16(0x0201);
    w.U16(0x0403);
    EXPECT_TRUE(w.bad);
    // The second value needed two bytes with one left; the last byte must not get half of it.
    EXPECT_EQ(out[2], 0);
}

}  // namespace
