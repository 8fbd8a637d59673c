/*
 * Plays exchanges against the network code without a second machine: a test opens tNet_test_peer
 * endpoints, makes this machine host or client, sends hand-built datagrams and then steps the
 * receiving code, mostly with NetService(0). The results are read from the gNet_ globals and from
 * the datagrams the peers were sent. Client tests start from HostWith and then turn the roles
 * round. Time passes by HostSleep, which the drop tests take to just under a limit before crossing
 * it.
 */
#include <gtest/gtest.h>

#include "cars/car.h"
#include "kit/model.h"
#include "network/net_internal.h"
#include "network/net_test_support.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "platform/memory.h"
#include "race/game_progress.h"
#include "race/opponent_list.h"
#include "world/car_appearance.h"
#include "world/powerups/beam_internal.h"
#include "world/powerups/mine_internal.h"
#include "world/powerups/powerup_objects.h"

namespace {

class NetPlayersTest : public NetTest {
  protected:
    // A join request from peer for car, guaranteed with number.
    static std::vector<uint8_t> JoinRequest(const tNet_test_peer& peer, int car, int number) {
        tNet_player joiner = {};
        joiner.id = peer.id;
        joiner.car_index = car;
        // The player is written after two leading bytes, so the payload has 2 + 212 bytes and the
        // writer starts at 2. The guarantee number travels as a second contents in the same
        // datagram.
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
            // Contents start after 24 header bytes, and each begins with its own size and its
            // type. The walk steps by that size, so a size under 2 ends it instead of looping on
            // zero; the 8-byte bound keeps the 4-byte count at offset 4 inside the datagram.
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
    // The last joiner gets one list contents per player, twelve of them, each stating the full
    // count of 12.
    EXPECT_EQ(ListCounts(&peers[10]), std::vector<int>(12, 12));
    tNet_test_peer late;
    late.Open(20);
    // Car 30 is none of the joiners' cars, so the answer 0 comes from the full game and not from a
    // taken car, which is answered with -1.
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
    // Car 1 is already held in the game HostWith made, and this refusal shows as -1 where a count
    // would be.
    b.Send(JoinRequest(b, 1, 1));
    NetService(0);
    EXPECT_EQ(gNet_player_count, 2);
    EXPECT_EQ(ListCounts(&b), std::vector<int>{-1});
}

// With three cars and the host on car 0, two joiners asking for car -1 use up the rest and the
// third is refused with 0.
TEST_F(NetPlayersTest, AJoinerWithoutACarGetsAFreeOneOrIsRefused) {
    tOpponent opponents[3] = {};
    for (tOpponent& o : opponents) o.network_availability = kNet_avail_eagle;
    tOpponent* saved = gOpponents;
    int saved_count = gNumber_of_opponents;
    gOpponents = opponents;
    gNumber_of_opponents = 3;
    std::memset(gNet_car_slots, 0, sizeof gNet_car_slots);
    tNet_test_peer peers[3];
    HostWith({});
    ASSERT_EQ(gNet_players[0].car_index, 0);
    for (int i = 0; i < 3; i++) {
        peers[i].Open(i + 2);
        peers[i].Send(JoinRequest(peers[i], -1, 1));
        NetService(0);
    }
    ASSERT_EQ(gNet_player_count, 3);
    // One bit per car: cars 0, 1 and 2 give 1 | 2 | 4 = 7, while two players sharing a car would
    // leave a bit out, as 0, 1, 1 gives 3.
    int cars = 1 << gNet_players[0].car_index | 1 << gNet_players[1].car_index | 1 << gNet_players[2].car_index;
    EXPECT_EQ(cars, 7);
    EXPECT_EQ(ListCounts(&peers[2]), std::vector<int>{0});
    gOpponents = saved;
    gNumber_of_opponents = saved_count;
}

TEST_F(NetPlayersTest, SilentClientIsDroppedAfterAMinuteAndTheOthersTold) {
    tNet_test_peer talker, silent;
    talker.Open(2);
    silent.Open(3);
    HostWith({&talker, &silent});
    std::vector<uint8_t> status = NetTestDatagram(talker.id, {NetTestContents(eNet_player_status, {2, 0})});
    std::strcpy(gNet_players[2].player_name, "QUIET");
    // Talker speaks before each second passes and silent doesn't, so after 59 rounds silent has
    // been quiet for 59000 ms and is still in. The sixtieth second below drops him.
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
    // The head-up text comes first, 'Q' being 81 and so 181, then a list for each of the two
    // players left, both with count 2.
    EXPECT_EQ(ListCounts(&talker), (std::vector<int>{100 + 'Q', 2, 2}));
}

TEST_F(NetPlayersTest, SilentHostSendsItsClientToTheMenus) {
    tNet_test_peer host;
    host.Open(2);
    HostWith({&host});
    // This machine as the client of the peer's game.
    gNet_mode = eNet_mode_client;
    gNet_current_game->address = host.address;
    // HostWith puts this machine at 0 and the peer at 1. A client has the host at 0, so the two
    // are swapped and this machine's index has to follow.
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
    // Here the id is the host's and the source address is not, so a check of the id alone would
    // end the game.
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
    // Two leading bytes, three 32-bit numbers and one player of 212 bytes. The first number is the
    // player count, and the one player listed is neither of the two in the game.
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

TEST_F(NetPlayersTest, APlayerWhoLeavesTakesHisMinesBeamsAndCloakWithHim) {
    PRAXReset();
    br_model* model = BrModelAllocate("MINE", 0, 0);
    MakeMineBodies(model, 0.05f);
    MakeBeamActors(nullptr);
    tNet_test_peer peer;
    peer.Open(2);
    HostWith({&peer});
    // his car as the race gave it him: freed when he leaves
    tCar_spec* car = static_cast<tCar_spec*>(MemAllocate(sizeof(tCar_spec), kMem_oppo_car_spec));
    *car = tCar_spec{};
    gNet_players[1].car = car;
    // The mine, the beam and the cloak each refer to the car by pointer, so they have to be ended
    // when the car is freed.
    gMines[0].flags = kMine_in_use | kMine_armed;
    gMines[0].layer = car;
    br_vector3 a = {{0.0f, 0.0f, 0.0f}}, b = {{1.0f, 0.0f, 0.0f}};
    int beam = AddBeamEffect(100, nullptr, car, &a, &b, 0.06f, 0.12f);
    ASSERT_EQ(CloakCar(car), 1);

    // The new list of length 1 keeps the host and drops player 1. His car is freed in the course
    // of this, so the checks below look at the mine, beam and cloak tables and not at car.
    NetPlayersChanged(1, gNet_players);
    EXPECT_EQ(gNet_player_count, 1);
    EXPECT_TRUE(gMines[0].flags & kMine_blown_up);
    EXPECT_EQ(gBeams[beam].start_time, 0u);
    EXPECT_EQ(CloakedCarCount(), 0);
    ResetMines();
    ClearBeams();
    ClearCloakedCars();
    PRAXReset();
    BrModelFree(model);
}

}  // namespace

namespace {

TEST(NetUserName, IsShortAndFreeOfAddressCharacters) {
    std::snprintf(gPlayer_name, sizeof gPlayer_name, "%s", "KEPT");
    NetObtainUserName();
    EXPECT_LE(std::strlen(gPlayer_name), 9u);
    EXPECT_GT(std::strlen(gPlayer_name), 0u);
    // strcspn counts the characters before the first one from the set, so it equals the length
    // exactly when none of them occurs.
    EXPECT_EQ(std::strcspn(gPlayer_name, "_=(){}[]<>!$%^&*/:@~;'#,?\\|`\""), std::strlen(gPlayer_name));
    char name[16];
    std::strcpy(name, "a_b:c@d");
    EXPECT_EQ(PDNetObtainSystemUserName(name, 0), 0);
    EXPECT_STREQ(name, "a_b:c@d");  // no room: left as it was
    gPlayer_name[0] = '\0';
}

}  // namespace

namespace {

class NetJoinTest : public NetTest {};

TEST_F(NetJoinTest, JoinAnswersGiveTheirResults) {
    struct Case {
        const char* name;
        int refusal;  // the player count of the host's answer; 99 none
        int result;
        int mode_after;
        uint32_t wait_ms;
    } cases[] = {{"no answer", 99, -1, eNet_mode_none, 30000},
                 {"refused", 0, -2, eNet_mode_none, 0},
                 {"car taken", -1, -4, eNet_mode_client, 0}};
    tNet_test_peer host;
    host.Open(2);
    for (const Case& c : cases) {
        tNet_game_details* game = static_cast<tNet_game_details*>(MemAllocate(sizeof(tNet_game_details), kMem_misc));
        *game = {};
        game->address = host.address;
        // The answer is sent before the join is tried, since NetJoinGame waits inside and nothing
        // could reply meanwhile. The count goes out low byte first, so -1 becomes four bytes of
        // 255.
        if (c.refusal != 99) {
            host.Send(NetTestDatagram(
                host.id,
                {NetTestContents(eNet_player_list, {0, 0, (uint8_t)c.refusal, (uint8_t)(c.refusal >> 8),
                                                    (uint8_t)(c.refusal >> 16), (uint8_t)(c.refusal >> 24)})}));
        }
        uint32_t start = HostTimeMs();
        EXPECT_EQ(NetJoinGame(game, 0), c.result) << c.name;
        EXPECT_EQ(gNet_mode, c.mode_after) << c.name;
        EXPECT_GE(HostTimeMs() - start, c.wait_ms) << c.name;
        EXPECT_LT(HostTimeMs() - start, c.wait_ms + 1000) << c.name;
        // The host saw the request.
        bool asked = false;
        for (const auto& d : host.Take()) asked = asked || (d.size() > 25 && d[25] == eNet_join_request);
        EXPECT_TRUE(asked) << c.name;
        // The car-taken case leaves the mode at client with a current game, which is disposed of
        // here so that the next case starts with none.
        if (gNet_mode != eNet_mode_none) {
            NetDisposeGameDetails(gNet_current_game);
            gNet_current_game = nullptr;
            gNet_mode = eNet_mode_none;
        }
        NetEnableProcessing();
        NetClearGuarantees();
    }
}

TEST_F(NetJoinTest, TimeSyncOnlyMovesALateClockForward) {
    tNet_test_peer host;
    host.Open(2);
    HostWith({&host});
    gNet_mode = eNet_mode_client;
    gNet_current_game->address = host.address;
    gRace_in_progress = 1;
    struct Case {
        int host_ahead_ms;
        uint32_t start_moved_by;
    } cases[] = {{200, 200}, {-200, 0}, {10, 0}};
    for (const Case& c : cases) {
        // Our race time is 5000 ms at the start of each case. A host 200 ahead is at 100000 -
        // 94800 = 5200, so our start goes 200 earlier; one 200 behind (4800) or 10 ahead (5010)
        // changes nothing.
        gRace_start_time = PDGetMilliseconds() - 5000;
        uint32_t ours = gRace_start_time;
        // The host's send time less its race start: its race time.
        auto d = NetTestDatagram(host.id, {NetTestContents(eNet_time_sync, {0, 0})});
        uint32_t send_time = 100000, host_start = send_time - (5000 + c.host_ahead_ms);
        tNet_writer w(d.data(), 16, d.size());
        w.U32(send_time);
        tNet_writer contents(d.data(), 24 + 4, d.size());
        contents.U32(host_start);
        host.Send(d);
        NetReceiveMessages();
        EXPECT_EQ(ours - gRace_start_time, c.start_moved_by) << c.host_ahead_ms;
    }
}

}  // namespace
