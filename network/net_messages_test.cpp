/*
 * Checks which pool serves a message of a given size, when a slot becomes free again, and what
 * batches and broadcasts put on the wire. The wire tests open peers, register them through
 * HostWith, queue contents and read back the datagrams that arrived. Offsets count from the start
 * of the datagram: the sender's id at 8, the count at 20, the length at 22 and the first contents
 * at 24. A last test times the full-screen notice.
 */
#include <gtest/gtest.h>

#include "network/net_internal.h"
#include "network/net_test_support.h"

namespace {

using NetMessagesTest = NetTest;

TEST_F(NetMessagesTest, PoolsServeBySize) {
    // Sizes on both sides of the limits 88 and 128; 600 is too large for the pools and reaches the
    // heap.
    struct Case {
        int size, pool;
    } cases[] = {{88, 0}, {90, 1}, {128, 1}, {129, 2}, {512, 2}, {600, 3}};
    for (const Case& c : cases) {
        tNet_message* m = NetAllocateMessage(c.size);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->pool, c.pool) << c.size;
        EXPECT_GE(m->capacity, c.size);
        EXPECT_EQ(NetGet32(m, 4), (uint32_t)kNet_magic);
        NetDisposeMessage(m);
    }
    // A heap message is never served again before the shutdown.
    tNet_message* heap = NetAllocateMessage(600);
    NetDisposeMessage(heap);
    EXPECT_NE(NetAllocateMessage(600), heap);
}

TEST_F(NetMessagesTest, FullSmallPoolSpillsIntoTheMiddleOne) {
    // The messages are not disposed of, so the loop uses up the 200 slots of the first pool.
    for (int i = 0; i < 200; i++) ASSERT_EQ(NetAllocateMessage(40)->pool, 0);
    EXPECT_EQ(NetAllocateMessage(40)->pool, 1);
}

TEST_F(NetMessagesTest, SlotUseIsNotAByteOfTheMessage) {
    tNet_message* first = NetAllocateMessage(40);
    // A received 0xFF at byte 25 used to mark the slot free.
    first->bytes[25] = 0xFF;
    for (int i = 0; i < 199; i++) NetAllocateMessage(40);
    // The first message and the 199 after it fill the pool, so this one lands in the next pool
    // provided byte 25 did not free the slot.
    EXPECT_EQ(NetAllocateMessage(40)->pool, 1);
    NetDisposeMessage(first);
    // The search wraps through the full pool until it meets the one slot just freed.
    EXPECT_EQ(NetAllocateMessage(40), first);
}

TEST_F(NetMessagesTest, GuaranteedMessageStaysUntilFinished) {
    tNet_message* m = NetBuildGuaranteedMessage(eNet_headup, 0);
    EXPECT_EQ(NetDisposeMessage(m), -1);
    EXPECT_TRUE(m->in_use);
}

TEST_F(NetMessagesTest, FullBatchIsSentBeforeTheNextContents) {
    tNet_test_peer peer;
    peer.Open(2);
    HostWith({&peer});
    // 24 + 228 + 228 = 480 bytes queued.
    NetGetToPlayerContents(eNet_player_list, 0, peer.id);
    NetGetToPlayerContents(eNet_player_list, 0, peer.id);
    EXPECT_TRUE(peer.Take().empty());
    // 40 more bytes do not fit: the 480 go first.
    NetQueueMessageToPlayer(NetBuildMessage(16, 40), peer.id);
    auto got = peer.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size(), 480u);
    EXPECT_EQ(Le16(got[0], 22), 480);
    EXPECT_EQ(Le16(got[0], 20), 2);
    EXPECT_EQ(Le32(got[0], 8), (uint32_t)gThis_net_player_id);
    NetFlushBatches();
    got = peer.Take();
    ASSERT_EQ(got.size(), 1u);
    // The 40 passed for type 16 is the whole size of the contents, with the size and type bytes
    // counted in.
    EXPECT_EQ(got[0].size(), 24u + 40u);
    EXPECT_EQ(got[0][25], 16);
}

TEST_F(NetMessagesTest, BroadcastAloneSendsNothing) {
    HostWith({});
    EXPECT_EQ(NetGetBroadcastContents(eNet_headup, 0), nullptr);
    NetSendContentsToEverybody(nullptr);
    // The broadcast stack is free again.
    EXPECT_EQ(NetGetBroadcastContents(eNet_headup, 0), nullptr);
    EXPECT_EQ(FatalMessage([] { NetReserveInBatch(&gNet_players[0], 4, 1); }),
              "Trying to send network message to self");
}

TEST_F(NetMessagesTest, BroadcastReachesEveryOtherPlayer) {
    tNet_test_peer a, b;
    a.Open(2);
    b.Open(3);
    HostWith({&a, &b});
    NetSendHeadupToAllPlayers("HELLO");
    NetFlushBatches();
    for (tNet_test_peer* peer : {&a, &b}) {
        auto got = peer->Take();
        ASSERT_EQ(got.size(), 1u);
        // The contents are a size byte, a type byte and a 128-byte text field, which makes 130
        // after the header.
        ASSERT_EQ(got[0].size(), 24u + 130u);
        EXPECT_EQ(got[0][25], eNet_headup);
        EXPECT_STREQ(reinterpret_cast<const char*>(got[0].data() + 26), "HELLO");
    }
    EXPECT_EQ(FatalMessage([] {
                  NetGetBroadcastContents(eNet_headup, 0);
                  NetGetBroadcastContents(eNet_headup, 0);
              }),
              "Broadcast stacks messed up");
}

}  // namespace

namespace {

TEST_F(NetMessagesTest, NoticeHoldsThreeSecondsUnlessToldNotToWait) {
    struct Case {
        int no_wait;
        uint32_t held_ms;
    } cases[] = {{1, 0}, {0, 3000}};
    for (const Case& c : cases) {
        uint32_t start = HostTimeMs();
        NetFullScreenMessage(73, c.no_wait);
        EXPECT_EQ(gNet_last_notice, 73);
        EXPECT_GE(HostTimeMs() - start, c.held_ms);
        // The 100 ms allow for time spent outside the wait itself.
        EXPECT_LT(HostTimeMs() - start, c.held_ms + 100);
    }
}

}  // namespace
