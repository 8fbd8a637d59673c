#include <gtest/gtest.h>

#include "network/net_internal.h"
#include "network/net_test_support.h"
#include "race/game_progress.h"

namespace {

class NetPlayersTest : public NetTest {
  protected:
    // A join request from peer for car, guaranteed with number.
    static std::vector<uint8_t> JoinRequest(const tNet_test_peer& peer, int car, int number) {
        tNet_player joiner = {};
        joiner.id = peer.id;
        joiner.car_index = car;
        std::vector<uint8_t> payload(2 + 212, 0);
        tNet_writer w(payload.data(), 2, payload.size());
        NetWritePlayer(&w, &joiner);
        return NetTestDatagram(peer.id, {NetTestContents(eNet_join_request, payload),
                                         NetTestContents(eNet_guarantee_number, {(uint8_t)number, 0})});
    }
    // The player counts of the type-3 contents peer was sent (head-up texts
    // as 100 + their first character).
    static std::vector<int> ListCounts(tNet_test_peer* peer) {
        std::vector<int> counts;
        NetFlushBatches();
        for (const auto& d : peer->Take()) {
            for (size_t at = 24; at + 8 <= d.size() && d[at] >= 2; at += d[at]) {
                if (d[at + 1] == eNet_player_list) counts.push_back((int)Le32(d, at + 4));
                if (d[at + 1] == eNet_headup) counts.push_back(100 + d[at + 2]);
            }
        }
        return counts;
    }
};

TEST_F(NetPlayersTest, HostTakesJoinersOnceAndRefusesTheThirteenth) {
    std::vector<tNet_test_peer> peers(11);
    HostWith({});
    for (int i = 0; i < 11; i++) {
        peers[i].Open(i + 2);
        peers[i].Send(JoinRequest(peers[i], i + 1, 1));
        // A request sent twice (its acknowledgement lost) adds nobody.
        if (i == 0) peers[i].Send(JoinRequest(peers[i], i + 1, 1));
        NetService(0);
    }
    EXPECT_EQ(gNet_player_count, 12);
    EXPECT_EQ(gNet_current_game->player_count, 12);
    EXPECT_EQ(ListCounts(&peers[0]).back(), 12);
    EXPECT_EQ(ListCounts(&peers[10]), std::vector<int>(12, 12));
    tNet_test_peer late;
    late.Open(20);
    late.Send(JoinRequest(late, 30, 1));
    NetService(0);
    EXPECT_EQ(gNet_player_count, 12);
    EXPECT_EQ(ListCounts(&late), std::vector<int>{0});
}

TEST_F(NetPlayersTest, TakenCarIsRefused) {
    tNet_test_peer a, b;
    a.Open(2);
    b.Open(3);
    HostWith({&a});
    b.Send(JoinRequest(b, 1, 1));
    NetService(0);
    EXPECT_EQ(gNet_player_count, 2);
    EXPECT_EQ(ListCounts(&b), std::vector<int>{-1});
}

TEST_F(NetPlayersTest, SilentClientIsDroppedAfterAMinuteAndTheOthersTold) {
    tNet_test_peer talker, silent;
    talker.Open(2);
    silent.Open(3);
    HostWith({&talker, &silent});
    std::vector<uint8_t> status = NetTestDatagram(talker.id, {NetTestContents(eNet_player_status, {2, 0})});
    std::strcpy(gNet_players[2].player_name, "QUIET");
    for (int s = 0; s < 59; s++) {
        talker.Send(status);
        HostSleep(1000);
        NetService(0);
    }
    EXPECT_EQ(gNet_player_count, 3);
    talker.Take();
    talker.Send(status);
    HostSleep(1000);
    NetService(0);
    ASSERT_EQ(gNet_player_count, 2);
    EXPECT_EQ(gNet_players[1].id, talker.id);
    EXPECT_EQ(ListCounts(&talker), (std::vector<int>{100 + 'Q', 2, 2}));
}

TEST_F(NetPlayersTest, SilentHostSendsItsClientToTheMenus) {
    tNet_test_peer host;
    host.Open(2);
    HostWith({&host});
    // This machine as the client of the peer's game.
    gNet_mode = eNet_mode_client;
    gNet_current_game->address = host.address;
    std::swap(gNet_players[0], gNet_players[1]);
    gThis_net_player_index = 1;
    gGame_state = eGame_race;
    HostSleep(59000);
    NetService(0);
    EXPECT_EQ(gGame_state, eGame_race);
    HostSleep(1000);
    NetService(0);
    EXPECT_EQ(gGame_state, eGame_main_menus);
    EXPECT_EQ(gNet_last_notice, 91);
}

TEST_F(NetPlayersTest, OnlyTheHostsAddressSpeaksForTheHost) {
    tNet_test_peer host, other;
    host.Open(2);
    other.Open(3);
    HostWith({&host, &other});
    gNet_mode = eNet_mode_client;
    gNet_current_game->address = host.address;
    std::swap(gNet_players[0], gNet_players[1]);
    gThis_net_player_index = 1;
    gGame_state = eGame_race;
    // A host-quits from another player, then one carrying the host's id.
    other.Send(NetTestDatagram(other.id, {NetTestContents(eNet_host_quits, {})}));
    other.Send(NetTestDatagram(host.id, {NetTestContents(eNet_host_quits, {})}));
    NetService(0);
    EXPECT_EQ(gGame_state, eGame_race);
    // A status under another player's id is not taken either.
    other.Send(NetTestDatagram(host.id, {NetTestContents(eNet_player_status, {7, 0})}));
    NetService(0);
    EXPECT_NE(gNet_players[0].player_status, 7);
    host.Send(NetTestDatagram(host.id, {NetTestContents(eNet_host_quits, {})}));
    NetService(0);
    EXPECT_EQ(gGame_state, eGame_main_menus);
    EXPECT_EQ(gNet_last_notice, 73);
}

TEST_F(NetPlayersTest, ListWithoutUsLeavesTheGameNotTheProgram) {
    tNet_test_peer host, other;
    host.Open(2);
    other.Open(3);
    HostWith({&host});
    gNet_mode = eNet_mode_client;
    gNet_current_game->address = host.address;
    std::swap(gNet_players[0], gNet_players[1]);
    gThis_net_player_index = 1;
    std::vector<uint8_t> payload(2 + 12 + 212, 0);
    tNet_writer w(payload.data(), 2, payload.size());
    w.S32(1);
    w.S32(0);
    w.S32(5);
    tNet_player someone = {};
    someone.id = other.id;
    NetWritePlayer(&w, &someone);
    host.Send(NetTestDatagram(host.id, {NetTestContents(eNet_player_list, payload)}));
    EXPECT_EQ(FatalText([] { NetService(0); }), "");
    EXPECT_EQ(gNet_mode, eNet_mode_none);
    EXPECT_EQ(gGame_state, eGame_main_menus);
}

}  // namespace

namespace {

TEST(NetUserName, IsShortAndFreeOfAddressCharacters) {
    std::snprintf(gPlayer_name, sizeof gPlayer_name, "%s", "KEPT");
    NetObtainUserName();
    EXPECT_LE(std::strlen(gPlayer_name), 9u);
    EXPECT_GT(std::strlen(gPlayer_name), 0u);
    EXPECT_EQ(std::strcspn(gPlayer_name, "_=(){}[]<>!$%^&*/:@~;'#,?\\|`\""), std::strlen(gPlayer_name));
    char name[16];
    std::strcpy(name, "a_b:c@d");
    EXPECT_EQ(PDNetObtainSystemUserName(name, 0), 0);
    EXPECT_STREQ(name, "a_b:c@d");  // no room: left as it was
    gPlayer_name[0] = '\0';
}

}  // namespace
