// The Network menu: the offered game types, the join list, hosting and
// joining, the network cars and the way back to the single-player game.
#include <set>

#include "frontend/network_menus_test_support.h"
#include "game/saved_games.h"
#include "network/net_test_support.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "platform/storage.h"

namespace {

// Tests the Network menu mostly by calling its hooks directly on gNetwork_menu and checking the
// rows, the chosen slot and the network state afterwards. Games are put into the join list through
// FRONTEND_NetworkGameFound, and the clock is moved with HostSleep. One test answers join requests
// from a test peer, and the last one plays a timed input script through the real menus.
class NetworkMenuTest : public NetworkMenusTest {
  protected:
    void Create() {
        gFrontend.menu = &gNetwork_menu;
        ASSERT_EQ(Network_Create(&gNetwork_menu), 0);
    }
    // Skips Network_DoFrame, so no eligibility check is made: a hook runs even for an item that is
    // not selectable.
    void Choose(int item, tFrontend_hook* hook) {
        gFrontend.selected = item;
        hook(&gNetwork_menu);
    }
    tFrontend_menu* menu_ = &gNetwork_menu;
};

TEST_F(NetworkMenuTest, TheTypeRowsOfferEveryTypeButTwo) {
    Create();
    std::vector<std::string> shown;
    std::vector<int> chosen;
    for (int top = 0; top < 4; top++) {
        menu_->scroll_lists[0].top = top;
        for (int row = 3; row <= 6; row++) {
            Choose(row, Network_ChooseType);
            // The first three scroll positions add only their top row and the last adds all four:
            // 3 + 4 = 7 entries, each recorded once.
            if (top == 3 || row == 3) {
                shown.push_back(menu_->items[row].text);
                chosen.push_back(gNet_game_type);
            }
        }
    }
    // T61 is absent because the names start at T59 for type 0 and type 2 is not offered.
    EXPECT_EQ(shown, (std::vector<std::string>{"T59", "T60", "T62", "T63", "T64", "T65", "T66"}));
    EXPECT_EQ(chosen, (std::vector<int>{0, 1, 3, 4, 5, 6, 7}));
    EXPECT_EQ(gNet_options_type, 7);
    // The race list is the type's: the demo's network races.
    ASSERT_GT(gRace_count, 0);
    EXPECT_STREQ(menu_->items[10].text, gRaces[0].name);
    EXPECT_EQ(menu_->items[17].selectable, 1);
    EXPECT_EQ(menu_->items[29].selectable, -1);
}

TEST_F(NetworkMenuTest, AGameSilentForFifteenSecondsLeavesTheListWhenItsRowIsChosen) {
    Create();
    FRONTEND_NetworkGameFound(FoundGame(2, 3));
    // One millisecond short of the limit, so the game can still be chosen.
    HostSleep(14999);
    Choose(20, Network_ChooseGame);
    EXPECT_EQ(FRONTEND_NetworkChosenSlot(), 0);
    EXPECT_NE(std::string(menu_->items[30].text).find("Players: 3"), std::string::npos);
    // Reported again: the same game keeps its slot and its clock restarts.
    FRONTEND_NetworkGameFound(FoundGame(2, 4));
    HostSleep(14999);
    Choose(20, Network_ChooseGame);
    EXPECT_EQ(FRONTEND_NetworkChosenSlot(), 0);
    // The new record with 4 players replaced the one with 3 in the same slot, and slot 1 stayed
    // empty.
    EXPECT_EQ(FRONTEND_NetworkSlotGame(0)->player_count, 4);
    EXPECT_EQ(FRONTEND_NetworkSlotGame(1), nullptr);
    // Choosing a row does not restart the clock, so this single millisecond brings the silence to
    // 15000.
    HostSleep(1);
    Choose(20, Network_ChooseGame);
    EXPECT_EQ(FRONTEND_NetworkChosenSlot(), -1);
    EXPECT_EQ(FRONTEND_NetworkSlotGame(0), nullptr);
}

TEST_F(NetworkMenuTest, OnlyAnOpenOrWaitingGameWithRoomCanBeChosen) {
    const struct {
        int players, open, not_started, slot;
    } cases[] = {
        {11, 1, 1, 0}, {12, 1, 1, -1}, {3, 0, 1, 0}, {3, 1, 0, 0}, {3, 0, 0, -1},
    };
    Create();
    for (const auto& c : cases) {
        // Packs a case into one number for the failure text: 11 players, open and waiting, gives
        // 1111.
        SCOPED_TRACE(c.players * 100 + c.open * 10 + c.not_started);
        // The same id in each round makes every report replace the one in slot 0, so row 20 always
        // shows the current case.
        FRONTEND_NetworkGameFound(FoundGame(5, c.players, c.open, c.not_started));
        Choose(20, Network_ChooseGame);
        EXPECT_EQ(FRONTEND_NetworkChosenSlot(), c.slot);
        // Host is closed even in the cases where the game is turned down.
        EXPECT_EQ(menu_->items[17].selectable, -1);
    }
}

// Hosting is tried without a chosen game row (a successful hosting loads
// the cars: the network game test of the program shows it); with no free
// car it is refused with a message.
TEST_F(NetworkMenuTest, HostingNeedsNoChosenGameRowAndWithNoFreeCarIsRefused) {
    Create();
    for (int i = 0; i < gNumber_of_opponents; i++) {
        gOpponents[i].network_availability = kNet_avail_all;
    }
    // An empty row was chosen: no slot.
    Choose(21, Network_ChooseGame);
    ASSERT_EQ(FRONTEND_NetworkChosenSlot(), -1);
    // Eagle cars only: none of the list.
    gNet_game_settings.car_choice = 0;
    Choose(17, Network_Host);
    EXPECT_EQ(gNet_attempt_mode, 2);
    EXPECT_EQ(gNet_mode, eNet_mode_none);
    EXPECT_EQ(gNet_current_game, nullptr);
    EXPECT_STREQ(menu_->items[30].text, "No car is free for this game");
    EXPECT_EQ(FRONTEND_NetworkChosenSlot(), -1);
    // The failed attempt has started the search again.
    EXPECT_TRUE(gNet_joining);
    // The refusal comes before any race storage is created.
    EXPECT_EQ(gCar_storage_space.models, nullptr);
}

TEST_F(NetworkMenuTest, JoiningAGameThatDoesNotAnswerFreesItsRecordOnce) {
    Create();
    FRONTEND_NetworkGameFound(FoundGame(9, 2));
    Choose(20, Network_ChooseGame);
    ASSERT_EQ(FRONTEND_NetworkChosenSlot(), 0);
    Choose(29, Network_Join);
    EXPECT_EQ(gNet_mode, eNet_mode_none);
    // Any result but -4 ends the attempt at once and empties the slot without disposing, as the
    // network layer has already freed the record.
    EXPECT_EQ(FRONTEND_NetworkSlotGame(0), nullptr);
    EXPECT_EQ(FRONTEND_NetworkChosenSlot(), -1);
    EXPECT_STREQ(menu_->items[30].text, "The game could not be joined");
    // Join needs a chosen game.
    Choose(29, Network_Join);
    EXPECT_EQ(gNet_mode, eNet_mode_none);
}

// The host's answers come a second apart, each a refusal for a taken car.
int gRefusals_sent = 0;
tHost_net_fate RefusalsASecondApart(int, const tHost_net_address* from, const tHost_net_address*, const uint8_t*,
                                    size_t) {
    if (from->ip != (0x7F000000u | 5)) return {1, 0};
    // The delay grows by 1000 with each datagram from the peer: 0, 1000, 2000 and so on, so that
    // one join attempt does not use up several refusals.
    return {1, (uint32_t)(1000 * gRefusals_sent++)};
}

TEST_F(NetworkMenuTest, AJoinRefusedForATakenCarIsAskedAgainAtMostFourTimes) {
    Create();
    tNet_test_peer host;
    host.Open(5);
    gRefusals_sent = 0;
    HostNetSetMemoryFilter(RefusalsASecondApart);
    std::vector<uint8_t> refusal = {0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    // Six refusals for four attempts: the requests must stop because of the limit, not because the
    // answers run out.
    for (int i = 0; i < 6; i++) {
        host.Send(NetTestDatagram(host.id, {NetTestContents(eNet_player_list, refusal)}));
    }
    tNet_game_details* game = FoundGame(5, 2);
    // Points the found game at the test peer, so that the join requests arrive there.
    game->address = host.address;
    FRONTEND_NetworkGameFound(game);
    Choose(20, Network_ChooseGame);
    ASSERT_EQ(FRONTEND_NetworkChosenSlot(), 0);
    Choose(29, Network_Join);
    // Join requests by their guarantee numbers (resends repeat a number).
    std::set<int> requests;
    for (const std::vector<uint8_t>& datagram : host.Take()) {
        // The byte at 24 is a length that leads to the guarantee number. If it is 10, number_at is
        // 34 and the test below asks for more than 37 bytes, which covers the two bytes read at 36
        // and 37.
        size_t number_at = 24 + (datagram.size() > 24 ? datagram[24] : 0);
        if (datagram.size() > number_at + 3 && datagram[25] == eNet_join_request && datagram[number_at + 1] == 5) {
            requests.insert(Le16(datagram, number_at + 2));
        }
    }
    EXPECT_EQ(requests.size(), 4u);
    EXPECT_EQ(gNet_mode, eNet_mode_none);
    EXPECT_EQ(gNet_current_game, nullptr);
    EXPECT_STREQ(menu_->items[30].text, "No car is free for this game");
    // The filter applies to the whole test network and would go on delaying datagrams in later
    // tests.
    HostNetSetMemoryFilter(nullptr);
    HostNetClose(host.socket);
}

TEST_F(NetworkMenuTest, CarsAreOfferedByClassAndChoiceModeAndDriversKeepTheirs) {
    const int classes[] = {kNet_avail_never, kNet_avail_eagle, kNet_avail_hawk, kNet_avail_all};
    const struct {
        int mode;
        // Expected slot values in the order of the classes above: 0 is a free car and 3 one that
        // is not offered.
        int slots[4];
    } cases[] = {
        {0, {3, 0, 0, 3}},
        {1, {3, 3, 0, 0}},
        {2, {3, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        for (int i = 0; i < 4; i++) {
            gOpponents[i].network_availability = classes[i];
            // The hawk class is not touched by MarkNetCarsAvailable, so its expected 0 comes from
            // this reset.
            gNet_car_slots[i] = 0;
        }
        MarkNetCarsAvailable(c.mode);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(gNet_car_slots[i], c.slots[i]) << i;
        }
    }
    // A player's car is not offered again, and the draw marks its car.
    gNet_player_count = 1;
    gNet_players[0].car_index = 3;
    gNet_players[0].second_car_index = -1;
    // Choice 2 would free car 3, but the player drives it, which leaves cars 1 and 2 to draw.
    MarkNetCarsAvailable(2);
    EXPECT_EQ(gNet_car_slots[3], kNet_car_taken);
    std::vector<int> drawn;
    for (int car = PickRandomNetCar(); car >= 0; car = PickRandomNetCar()) {
        drawn.push_back(car);
    }
    // The draw order is random; only the set of cars is fixed.
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<int>{1, 2}));
    EXPECT_EQ(PickRandomNetCar(), -1);
    // The player count is shared state, and a player left in it would take car 3 in other tests.
    gNet_player_count = 0;
}

TEST_F(NetworkMenuTest, ACarOfClassAllHasTwoChances) {
    for (int i = 0; i < 4; i++) {
        gOpponents[i].network_availability = kNet_avail_never;
    }
    gOpponents[1].network_availability = kNet_avail_eagle;
    gOpponents[2].network_availability = kNet_avail_all;
    int all = 0;
    const int draws = 3000;
    for (int n = 0; n < draws; n++) {
        // Marking again in each round frees the car drawn in the round before; otherwise the third
        // draw would already find none.
        MarkNetCarsAvailable(2);
        all += PickRandomNetCar() == 2;
    }
    // Car 2 fills two of the three places in the draw list, so about 2000 of 3000 draws are
    // expected, with 150 allowed either way.
    EXPECT_NEAR(all, draws * 2 / 3, draws / 20);
}

TEST_F(NetworkMenuTest, EscapeBringsBackTheSinglePlayerGameOfTheEntry) {
    gGame_in_progress = 1;
    gCredits = 4321;
    gProgress.chosen_car = 2;
    // Main's network item, then Escape from Network, then Main's start.
    std::string script = "at 1500 mouse 445 105\nat 1700 click left\nat 2400 mouse 0 0\n" +
                         std::string("at 3500 key down ESCAPE\nat 3560 key up ESCAPE\n");
    // Spoils the credits and the car on every frame spent in the Network menu, so the values
    // checked at the end can only come from the held game.
    gFrontend_frame_observer = [] {
        Record();
        if (gFrontend.menu == &gNetwork_menu) {
            gCredits = 99;
            gProgress.chosen_car = 0;
        }
    };
    script += "at 5000 mouse 450 410\nat 5200 click left\n";
    Run(kFrontend_main_menus, script);
    std::vector<std::string> seen;
    for (const tMenu_frame& f : frames_) {
        // Joins runs of frames in the same menu into one entry, leaving the order in which the
        // menus were visited.
        if (seen.empty() || seen.back() != f.menu) seen.push_back(f.menu);
    }
    // Stops the test here if too few menus were seen, since the next lines index the list.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[1], "Network");
    EXPECT_EQ(seen[2], "Main");
    EXPECT_EQ(gCredits, 4321);
    EXPECT_EQ(gProgress.chosen_car, 2);
    EXPECT_FALSE(FRONTEND_SinglePlayerGameHeld());
}

}  // namespace
