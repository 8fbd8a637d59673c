// NetSync and NetworkSummary: when the host starts the race, lost players,
// the car-list request, and the summary's order and shares.
#include "frontend/network_menus_test_support.h"
#include "network/net_test_support.h"

namespace {

// HostGameOf builds a real hosted game and fills in the other players by hand, so the tests can
// run the menu hooks directly on the records. Tests that need a client's view switch gNet_mode and
// gThis_net_player_index afterwards and put them back at the end.
class NetSyncTest : public NetworkMenusTest {
  protected:
    // This machine hosts a game of count players, the others at status.
    void HostGameOf(int count, int status) {
        ASSERT_NE(NetHostGame(0, nullptr, 0, "HOST", 0), nullptr);
        tNet_player players[kNet_max_players];
        // Entry 0 is the host that NetHostGame made; it is carried over so that the new list still
        // has it.
        players[0] = gNet_players[0];
        for (int i = 1; i < count; i++) {
            tNet_player& p = players[i];
            p = {};
            // The last byte differs per player, 2 for player 1 and 3 for player 2, so their ids
            // come from different addresses.
            p.address.node[0] = 127;
            p.address.node[3] = (uint8_t)(i + 1);
            p.id = NetAddressID(&p.address);
            p.car_index = i;
            std::snprintf(p.player_name, sizeof p.player_name, "P%d", i);
        }
        NetPlayersChanged(count, players);
        // Done on the live records, after the list has been handed over. A fresh time keeps
        // MarkLostPlayers from overwriting the status the test asked for.
        for (int i = 1; i < count; i++) {
            gNet_players[i].player_status = status;
            gNet_players[i].last_heard_time = PDGetMilliseconds();
        }
        // Makes NetSync_Create take its NetSetUpGrid branch.
        gNet_attempt_mode = 2;
        // The race is being set up.
        gGame_state = eGame_race;
    }
    tFrontend_menu* sync_ = &gNetSync_menu;
    tFrontend_menu* summary_ = &gNetworkSummary_menu;
};

TEST_F(NetSyncTest, TheHostStartsWhenEveryoneIsReadyUnlessItHoldsAGameWithRoom) {
    const struct {
        int players, status, hold, started;
    } cases[] = {
        {3, eNet_player_sync, 0, 1}, {3, eNet_player_sync, 1, 0},  {3, eNet_player_menus, 0, 0},
        {1, eNet_player_sync, 0, 0}, {12, eNet_player_sync, 1, 1}, {2, eNet_player_sync, 0, 1},
    };
    // The cases cover both sides of the rule: a hold with room, a player not ready, a host alone,
    // a full game despite the hold, and the smallest game that starts. Leaving the game and
    // resetting the network lets the next case host afresh.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.players * 100 + c.status * 10 + c.hold);
        HostGameOf(c.players, c.status);
        gNet_start_hold = c.hold;
        gFrontend.menu = sync_;
        NetSync_Create(sync_);
        EXPECT_EQ(sync_->items[26].visible, c.hold);
        EXPECT_EQ(gNet_race_started, 0);
        EXPECT_EQ(NetSync_DoFrame(sync_), c.started ? kMenu_start : kMenu_stay);
        EXPECT_EQ(gNet_race_started, c.started);
        EXPECT_EQ(gNet_players[0].player_status, eNet_player_sync);
        for (int i = 0; i < kNet_player_capacity; i++) {
            EXPECT_EQ(sync_->items[2 + i].visible, i < c.players) << i;
        }
        EXPECT_STREQ(sync_->items[2].text, "DRIVER (Host)");
        NetLeaveGame(gNet_current_game);
        NetResetState();
    }
}

TEST_F(NetSyncTest, AStartChosenOnTheHostStartsTheRaceAndEndsTheHold) {
    // The others are still in the menus, so the automatic start can't fire and the race can begin
    // only through NetSync_Start.
    HostGameOf(3, eNet_player_menus);
    gNet_start_hold = 1;
    gFrontend.menu = sync_;
    NetSync_Create(sync_);
    EXPECT_EQ(NetSync_DoFrame(sync_), kMenu_stay);
    // The handler is called directly in place of a key press; the following frame reports the
    // start.
    NetSync_Start(sync_);
    EXPECT_EQ(gNet_start_hold, 0);
    EXPECT_EQ(NetSync_DoFrame(sync_), kMenu_start);
}

TEST_F(NetSyncTest, APlayerSilentForOverAMinuteIsLost) {
    // Seen by the client at index 1 (the host drops a silent player).
    HostGameOf(4, eNet_player_sync);
    gNet_mode = eNet_mode_client;
    gThis_net_player_index = 1;
    gFrontend.menu = sync_;
    NetSync_Create(sync_);
    uint32_t now = PDGetMilliseconds();
    gNet_players[0].last_heard_time = now;
    // Just past the limit of 60000 ms. The other player's 59000 leaves a second to spare for time
    // that passes before the frame reads the clock.
    gNet_players[2].last_heard_time = now - 60001;
    gNet_players[3].last_heard_time = now - 59000;
    NetSync_DoFrame(sync_);
    EXPECT_EQ(gNet_players[2].player_status, 5);
    EXPECT_EQ(gNet_players[3].player_status, eNet_player_sync);
    gNet_mode = eNet_mode_host;
    gThis_net_player_index = 0;
}

TEST_F(NetSyncTest, AClientAsksForTheCarListOnce) {
    HostGameOf(2, eNet_player_sync);
    // Seen from the client at index 1 of a host at a peer's address.
    tNet_test_peer host;
    host.Open(5);
    // The host's address becomes that of a socket the test can read, so the request sent to the
    // host can be counted.
    gNet_players[0].address = gNet_current_game->address = host.address;
    gNet_players[0].id = host.id;
    gNet_mode = eNet_mode_client;
    gThis_net_player_index = 1;
    // Any value but 2 keeps NetSync_Create from setting up the grid.
    gNet_attempt_mode = 1;
    gFrontend.menu = sync_;
    NetSync_Create(sync_);
    uint32_t asked = gNet_car_list_request_time;
    EXPECT_NE(asked, 0u);
    // The screen is made twice and run for two frames, four chances to ask; the unchanged time
    // shows that the later three did nothing.
    NetSync_DoFrame(sync_);
    NetSync_Create(sync_);
    NetSync_DoFrame(sync_);
    EXPECT_EQ(gNet_car_list_request_time, asked);
    int requests = 0;
    for (const std::vector<uint8_t>& datagram : host.Take()) {
        // The size check guards the read of byte 25, where a car-list request carries its number,
        // 6; other datagrams are passed over.
        requests += datagram.size() > 25 && datagram[25] == 6;
    }
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(sync_->items[26].visible, 0);
    HostNetClose(host.socket);
    gNet_mode = eNet_mode_host;
    gThis_net_player_index = 0;
}

TEST_F(NetSyncTest, TheSummaryListsPlayersByPointsWithTheirShares) {
    HostGameOf(4, eNet_player_post_race);
    // Shares are points * 5 / races: 40 * 5 / 2 = 100 for P1 and P3, 12 * 5 / 3 = 20 for P2. The
    // host has no races, which tests the guard against dividing by zero.
    const struct { int played, won, points; } totals[] = {{0, 0, 0}, {2, 1, 40}, {3, 0, 12}, {2, 1, 40}};
    for (int i = 0; i < 4; i++) {
        gNet_players[i].races_played = totals[i].played;
        gNet_players[i].races_won = totals[i].won;
        gNet_players[i].points = totals[i].points;
    }
    gFrontend.menu = summary_;
    NetworkSummary_Create(summary_);
    // Ties keep the players' order.
    const char* names[] = {"P1", "P3", "P2", "DRIVER (T88)"};
    const char* shares[] = {"100%", "100%", "20%", "0%"};
    for (int r = 0; r < 4; r++) {
        SCOPED_TRACE(r);
        EXPECT_STREQ(summary_->items[r].text, names[r]);
        EXPECT_STREQ(summary_->items[48 + r].text, shares[r]);
        EXPECT_TRUE(summary_->items[r].visible);
    }
    // Items are column start plus place: 12 is the races played by P1 in first place, 24 + 2 the
    // wins of P2 in third, 36 + 1 the points of P3 in second.
    EXPECT_STREQ(summary_->items[12].text, "2");
    EXPECT_STREQ(summary_->items[24 + 2].text, "0");
    EXPECT_STREQ(summary_->items[36 + 1].text, "40");
    EXPECT_STREQ(summary_->items[60].text, "T210");
    // Places 4 to 11 have no player, so their items must be hidden and their names emptied.
    for (int r = 4; r < 12; r++) {
        EXPECT_FALSE(summary_->items[r].visible);
        EXPECT_FALSE(summary_->items[36 + r].visible);
        EXPECT_STREQ(summary_->items[r].text, "");
    }
    EXPECT_EQ(NetworkSummary_DoFrame(summary_), kMenu_stay);
    // Checked after a frame because NetworkSummary_Create leaves the selection alone; the first
    // frame moves it to Continue.
    EXPECT_EQ(gFrontend.selected, 79);
}

}  // namespace
