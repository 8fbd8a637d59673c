/*
 * Runs a host against scripted peers and checks how guaranteed messages are numbered, resent,
 * acknowledged and freed. Most tests queue a message, call NetFlushBatches so that it leaves as a
 * datagram, and read it back with the peer's Take; a reply goes in with Send and is handled by the
 * next NetService. One test goes the other way and feeds the host the same guaranteed datagram
 * twice. Time passes through HostSleep, so resend times can be checked to within a few
 * milliseconds.
 */
#include <gtest/gtest.h>

#include "network/net_internal.h"
#include "network/net_test_support.h"

namespace {

class NetGuaranteeTest : public NetTest {
  protected:
    // The guarantee numbers of the type-5 contents in a datagram, behind
    // contents of type.
    static std::vector<int> Guarded(const std::vector<uint8_t>& d, int type) {
        std::vector<int> numbers;
        size_t previous = 0;
        // Contents start behind the 24-byte header, with the size at byte 0 and the type at byte
        // 1. A size below 2 ends the walk, which would stand still on a zero.
        for (size_t at = 24; at + 2 <= d.size() && d[at] >= 2; at += d[at]) {
            // A number belongs to the contents just before it, so a type-5 contents at the very
            // start is passed over.
            if (d[at + 1] == eNet_guarantee_number && previous != 0 && d[previous + 1] == type) {
                numbers.push_back(Le16(d, at + 2));
            }
            previous = at;
        }
        return numbers;
    }
    static std::vector<uint8_t> Acknowledgement(int sender, int number) {
        // The number goes low byte first: 300 is sent as 44, 1.
        return NetTestDatagram(sender, {NetTestContents(eNet_acknowledge, {(uint8_t)number, (uint8_t)(number >> 8)})});
    }
};

TEST_F(NetGuaranteeTest, ResendsWithAGrowingIntervalThenGivesUp) {
    tNet_test_peer peer;
    peer.Open(2);
    HostWith({&peer});
    uint32_t start = PDGetMilliseconds();
    tNet_message* m = NetBuildGuaranteedMessage(eNet_headup, 0);
    ASSERT_EQ(NetGuaranteeToPlayer(m, peer.id, nullptr), 0);
    NetFlushBatches();
    std::vector<uint32_t> sent;
    for (int ms = 0; ms <= 10100; ms++) {
        for (const auto& d : peer.Take()) {
            if (!Guarded(d, eNet_headup).empty()) sent.push_back(PDGetMilliseconds() - start);
        }
        // The silent peer is kept in the game meanwhile.
        gNet_players[1].last_heard_time = PDGetMilliseconds();
        HostSleep(1);
        NetService(0);
    }
    ASSERT_EQ(sent.size(), 17u);
    // The wait starts at 100 ms and grows by a fifth, cut to whole milliseconds: 100, 120, 144,
    // 172, 206, 247. These are the running sums.
    const uint32_t resends[] = {100, 220, 364, 536, 742, 989};
    for (int i = 0; i < 6; i++) {
        EXPECT_GE(sent[i + 1], resends[i]);
        EXPECT_LE(sent[i + 1], resends[i] + 2);
    }
    // Carried on the same way, the 16th resend falls at 8656 ms and a 17th would be due at 10482,
    // after the loop's end. By then the entry must be gone although nothing was acknowledged.
    EXPECT_NEAR((double)sent[16], 8656.0, 3.0);
    EXPECT_EQ(NetGuaranteeCount(), 0);
    EXPECT_FALSE(m->in_use);
}

TEST_F(NetGuaranteeTest, NumbersRunFrom65535ToOne) {
    tNet_test_peer peer;
    peer.Open(2);
    HostWith({&peer});
    gNet_next_guarantee = 65535;
    NetGuaranteeToPlayer(NetBuildGuaranteedMessage(eNet_headup, 0), peer.id, nullptr);
    NetGuaranteeToPlayer(NetBuildGuaranteedMessage(eNet_headup, 0), peer.id, nullptr);
    NetFlushBatches();
    auto got = peer.Take();
    ASSERT_EQ(got.size(), 1u);
    // The 16-bit counter skips 0 when it wraps.
    EXPECT_EQ(Guarded(got[0], eNet_headup), (std::vector<int>{65535, 1}));
}

TEST_F(NetGuaranteeTest, MessageToThreePlayersIsFreedAtTheThirdAcknowledgement) {
    tNet_test_peer peers[3];
    for (int i = 0; i < 3; i++) peers[i].Open(i + 2);
    HostWith({&peers[0], &peers[1], &peers[2]});
    tNet_message* m = NetBuildGuaranteedMessage(eNet_headup, 0);
    // The one message gets three list entries with a number apiece, so it has to stay in use until
    // the last entry is finished.
    ASSERT_EQ(NetGuaranteeToEverybody(m, nullptr), 0);
    NetFlushBatches();
    int numbers[3];
    for (int i = 0; i < 3; i++) {
        auto got = peers[i].Take();
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(Guarded(got[0], eNet_headup).size(), 1u);
        numbers[i] = Guarded(got[0], eNet_headup)[0];
    }
    EXPECT_EQ(numbers[1], numbers[0] + 1);
    EXPECT_EQ(numbers[2], numbers[0] + 2);
    // Another player's number acknowledged by the wrong sender finishes nothing.
    peers[0].Send(Acknowledgement(peers[0].id, numbers[2]));
    NetService(0);
    EXPECT_EQ(NetGuaranteeCount(), 3);
    peers[0].Send(Acknowledgement(peers[0].id, numbers[0]));
    peers[1].Send(Acknowledgement(peers[1].id, numbers[1]));
    NetService(0);
    EXPECT_EQ(NetGuaranteeCount(), 1);
    EXPECT_TRUE(m->in_use);
    peers[2].Send(Acknowledgement(peers[2].id, numbers[2]));
    NetService(0);
    EXPECT_EQ(NetGuaranteeCount(), 0);
    EXPECT_FALSE(m->in_use);
}

TEST_F(NetGuaranteeTest, DuplicateIsAcknowledgedAgainButHandledOnce) {
    tNet_test_peer peer;
    peer.Open(2);
    HostWith({&peer});
    std::vector<uint8_t> status = NetTestContents(eNet_player_status, {6, 0});
    std::vector<uint8_t> datagram = NetTestDatagram(peer.id, {status, NetTestContents(eNet_guarantee_number, {7, 0})});
    for (int copy = 0; copy < 2; copy++) {
        tNet_message* m = NetAllocateMessage(512);
        std::memcpy(m->bytes, datagram.data(), datagram.size());
        ASSERT_TRUE(NetCheckDatagram(m->bytes, (int)datagram.size(), &peer.address));
        // Set back to 2 before both copies, so a second handling would show as 6.
        gNet_players[1].player_status = 2;
        NetReceivedMessage(m, &peer.address, 0);
        // The copy's guarded contents is skipped: the status stays.
        EXPECT_EQ(gNet_players[1].player_status, copy == 0 ? 6 : 2);
        // Byte 25 is the type of the first contents, overwritten in the second copy so that the
        // dispatcher skips it.
        EXPECT_EQ(m->bytes[25], copy == 0 ? eNet_player_status : kNet_duplicate_type);
        NetReleaseMessage(m);
        NetFlushBatches();
        auto got = peer.Take();
        // The second copy is answered too: a sender whose first acknowledgement was lost would
        // otherwise keep resending.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0][25], eNet_acknowledge);
        EXPECT_EQ(Le16(got[0], 26), 7);
    }
}

TEST_F(NetGuaranteeTest, LossyLinkStillDeliversOnce) {
    tNet_test_peer peer;
    peer.Open(2);
    HostWith({&peer});
    // The first two sends are lost, the third arrives twice.
    HostNetSetMemoryFilter(
        [](int sequence, const tHost_net_address*, const tHost_net_address*, const uint8_t*, size_t) -> tHost_net_fate {
            // Later sends pass once, which lets the acknowledgement below through.
            return {sequence < 2 ? 0 : sequence == 2 ? 2 : 1, 0};
        });
    NetGuaranteeToPlayer(NetBuildGuaranteedMessage(eNet_headup, 0), peer.id, nullptr);
    NetFlushBatches();
    std::vector<int> numbers;
    // The third send is due at 220 ms (100 + 120), well inside 400.
    for (int ms = 0; ms < 400 && numbers.size() < 2; ms++) {
        HostSleep(1);
        NetService(0);
        for (const auto& d : peer.Take()) {
            for (int n : Guarded(d, eNet_headup)) numbers.push_back(n);
        }
    }
    ASSERT_EQ(numbers.size(), 2u);
    // A resend keeps its number, which lets a receiver tell a copy from a new message.
    EXPECT_EQ(numbers[0], numbers[1]);
    peer.Send(Acknowledgement(peer.id, numbers[0]));
    NetService(0);
    EXPECT_EQ(NetGuaranteeCount(), 0);
}

}  // namespace
