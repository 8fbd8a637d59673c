/*
 * Feeds cut, altered and random datagrams to a hosted game and checks that a rejected one changes
 * nothing. Each case passes through Feed, which asks NetCheckDatagram for the verdict, sends the
 * bytes through the peer's socket and compares snapshots taken before and after. Feed then
 * rebuilds the game if the datagram altered its mode or player count, so cases do not depend on
 * each other. The size table alone calls the check directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "network/net_internal.h"
#include "network/net_test_support.h"
#include "platform/fuzz_test_support.h"

namespace {

class NetReceiveFuzzTest : public NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        peer_.Open(2);
        HostWith({&peer_});
    }
    // Samples that pass NetCheckDatagram, with one or two contents, of fixed and varying size,
    // guaranteed and plain. The tests cut or alter them; passing the check does not mean that the
    // game acts on them.
    std::vector<std::vector<uint8_t>> ValidDatagrams() const {
        std::vector<uint8_t> player(4 + 212, 0);
        // The player record starts at offset 4 of the contents and its id 36 bytes further on. It
        // repeats the sender id, peer_.id + 1, as TakeJoinRequest demands. The first two bytes of
        // the vector are left out below, where NetTestContents supplies size and type.
        player[4 + 36] = (uint8_t)(peer_.id + 1);
        return {
            NetTestDatagram(peer_.id, {NetTestContents(eNet_player_status, {6, 0})}),
            NetTestDatagram(peer_.id, {NetTestContents(eNet_headup, {'H', 'I'})}),
            NetTestDatagram(peer_.id,
                            {NetTestContents(eNet_acknowledge, {1, 0}), NetTestContents(eNet_details_request, {})}),
            NetTestDatagram(
                peer_.id, {NetTestContents(eNet_race_over, {0, 0, 9}), NetTestContents(eNet_guarantee_number, {3, 0})},
                255),
            NetTestDatagram(peer_.id + 1, {NetTestContents(eNet_join_request, {player.begin() + 2, player.end()}),
                                           NetTestContents(eNet_guarantee_number, {4, 0})}),
            NetTestDatagram(peer_.id, {NetTestContents(eNet_status_table, {0, 0, 1, 2, 3, 4, 2, 6, 6}, 2)}),
            NetTestDatagram(peer_.id, {NetTestContents(eNet_player_list, {0, 0, 2, 0, 0, 0, 1}),
                                       NetTestContents(eNet_leaving, {})}),
        };
    }
    // What a dropped datagram must leave as it was.
    std::vector<uint8_t> Snapshot() const {
        std::vector<uint8_t> state(reinterpret_cast<const uint8_t*>(gNet_players),
                                   reinterpret_cast<const uint8_t*>(gNet_players) + sizeof gNet_players);
        // The guarantee and message counts are included so that a dropped datagram which still
        // used up a message would show.
        for (int value : {gNet_player_count, gNet_mode, NetGuaranteeCount(), NetMessagesInUse(), gGame_state,
                          (int)gNet_next_guarantee}) {
            state.insert(state.end(), reinterpret_cast<uint8_t*>(&value), reinterpret_cast<uint8_t*>(&value) + 4);
        }
        return state;
    }
    // Feeds one datagram through the socket; checks a dropped one changed nothing.
    void Feed(const std::vector<uint8_t>& datagram) {
        if (datagram.empty()) return;
        // The verdict is taken before sending, as NetReceiveMessages does not tell this test
        // whether it dropped the datagram.
        bool dropped = !NetCheckDatagram(datagram.data(), (int)datagram.size(), &peer_.address);
        std::vector<uint8_t> before = Snapshot();
        peer_.Send(datagram);
        NetReceiveMessages();
        if (dropped) {
            std::vector<uint8_t> after = Snapshot();
            // Counts the equal leading bytes. Reaching the full size means no change; a smaller
            // number in the failure gives the offset of the first changed byte.
            size_t first = 0;
            while (first < after.size() && first < before.size() && after[first] == before[first]) first++;
            ASSERT_EQ(first, after.size()) << "a dropped datagram of " << datagram.size() << " bytes";
        }
        dropped_ += dropped;
        // Keep the game as it was for the next case.
        if (gNet_player_count != 2 || gNet_mode != eNet_mode_host) {
            NetResetState();
            NetInitialise();
            HostWith({&peer_});
        }
        // Pending replies are sent and taken from the peer here, so they do not pile up into the
        // next case.
        NetFlushBatches();
        peer_.Take();
    }
    tNet_test_peer peer_;
    int dropped_ = 0;
};

TEST_F(NetReceiveFuzzTest, EveryTruncationIsDropped) {
    for (const auto& valid : ValidDatagrams()) {
        ASSERT_TRUE(NetCheckDatagram(valid.data(), (int)valid.size(), &peer_.address));
        // Starts at 1 because Feed returns at once on an empty datagram and would leave dropped_
        // at 0.
        for (size_t size = 1; size < valid.size(); size++) {
            dropped_ = 0;
            Feed(std::vector<uint8_t>(valid.begin(), valid.begin() + (long)size));
            EXPECT_EQ(dropped_, 1) << size;
        }
    }
}

TEST_F(NetReceiveFuzzTest, BadSizesDropTheWholeDatagram) {
    auto valid =
        NetTestDatagram(peer_.id, {NetTestContents(eNet_player_status, {6, 0}), NetTestContents(eNet_headup, {'H'})});
    // The offsets follow the layout: magic at 4, count at 20, length at 22, then the first
    // contents at 24 and, as that takes 4 bytes, the second at 28. Each case spoils a single byte.
    struct Case {
        const char* name;
        size_t at;
        uint8_t value;
    } cases[] = {{"zero size would loop", 24, 0}, {"size one", 24, 1},       {"odd size", 24, 3},
                 {"past the end", 28, 200},       {"wrong magic", 4, 0},     {"count too big", 20, 3},
                 {"count zero", 20, 0},           {"length short", 22, 100}, {"size off its type", 28, 128}};
    for (const Case& c : cases) {
        auto bad = valid;
        bad[c.at] = c.value;
        EXPECT_FALSE(NetCheckDatagram(bad.data(), (int)bad.size(), &peer_.address)) << c.name;
    }
}

TEST_F(NetReceiveFuzzTest, RandomAndChangedDatagramsNeverHarm) {
    for (uint32_t seed = 1; seed <= 8; seed++) {
        // The seeds are fixed, so a failing run repeats with the same bytes.
        tTest_random random = {seed * 2654435761u};
        for (int n = 0; n < 100; n++) {
            std::vector<uint8_t> bytes(1 + random.Next() % 520);
            for (uint8_t& b : bytes) b = (uint8_t)random.Next();
            if (n % 2) {
                // Mostly sound headers, so the contents are walked.
                auto header = NetTestDatagram(peer_.id, {});
                std::memcpy(bytes.data(), header.data(), std::min(bytes.size(), header.size()));
                if (bytes.size() >= 24) {
                    // The length goes in low byte first: 300 is stored as 44 and 1, since 1 * 256
                    // + 44 = 300. With the count set from 1 to 4, the check gets as far as the
                    // contents.
                    bytes[22] = (uint8_t)bytes.size();
                    bytes[23] = (uint8_t)(bytes.size() >> 8);
                    bytes[20] = (uint8_t)(1 + random.Next() % 4);
                }
            }
            Feed(bytes);
        }
        for (const auto& valid : ValidDatagrams()) {
            for (int n = 0; n < 40; n++) {
                auto changed = valid;
                changed[random.Next() % changed.size()] = (uint8_t)random.Next();
                Feed(changed);
            }
        }
    }
}

}  // namespace
