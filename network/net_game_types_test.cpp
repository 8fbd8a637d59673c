/*
 * Plays three-player races in one process and checks how the rules move scores, points, places and
 * wins. Player 0 is this machine as host and players 1 and 2 are test peers, except where a test
 * turns the machine into a client. A typical test calls Start, sets scores or wastes a car, sets
 * the clock by hand and calls NetRunGameTypeRules once for each frame it wants to play. The rules
 * work on globals, so a test puts back the counts, modes and pointers it changed. The goal lines
 * at the end need no game and do without the fixture.
 */
#include "network/net_game_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cars/test_car_test_support.h"
#include "game/race_map.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/pixelmap.h"
#include "kit/registry.h"
#include "network/net_internal.h"
#include "network/net_test_support.h"
#include "platform/game_clock.h"
#include "platform/win32_main.h"
#include "race/game_progress.h"
#include "race/race_state.h"

namespace {

class NetGameTypesTest : public NetTest {
  protected:
    tNet_test_peer a, b;
    // Owns the cars; the players hold bare pointers to them. A test that clears this vector
    // between games sets the players' car pointers to null first, or they would point at destroyed
    // cars.
    std::vector<std::unique_ptr<TestCar>> cars;

    // Hosting a game of type with two peers, every player with a car.
    void Start(int type) {
        a.Open(2);
        b.Open(3);
        HostWith({&a, &b});
        gNet_current_game->type = type;
        gNet_current_game->options.race_end_target = 3;
        NetInitRaceState();
        for (int i = 0; i < 3; i++) {
            cars.push_back(std::make_unique<TestCar>(eDriver_net_human));
            gNet_players[i].car = cars.back().get();
        }
        // The delays in the tests count from this value: half a second later is 10500, a respawn
        // is due at 15000.
        SetClock(10000);
        gRace_over_time = 0;
    }
    // The frame time is 0 so that a rules run adds no holder's time; a test that wants time to
    // pass in type 7 sets gFrame_time itself.
    static void SetClock(uint32_t ms) {
        gFrame_start_time = ms;
        gFrame_time = 0;
    }
    void TearDown() override {
        gFrame_start_time = gFrame_time = 0;
        gRace_over_time = 0;
        gRace_outcome = -1;
        NetTest::TearDown();
    }
};

TEST_F(NetGameTypesTest, LastCarRunningWinsAndPlacesEarnPoints) {
    // With three cars running nobody earns anything. When car 1 is wasted two are still running,
    // so it takes place 2 (counted from 0) and 12 points; when car 2 follows one is left, so it
    // takes place 1 and 15 points. The last car wins in that same run and gets the 20 of place 0.
    Start(0);
    NetRunGameTypeRules();
    for (int i = 0; i < 3; i++) EXPECT_EQ(gNet_players[i].points, 0);
    cars[1]->knocked_out = 1;
    NetRunGameTypeRules();
    EXPECT_EQ(gNet_players[1].points, 12);
    EXPECT_EQ(gNet_players[1].score, -1000000);
    cars[2]->knocked_out = 1;
    NetRunGameTypeRules();
    EXPECT_EQ(gNet_players[2].points, 15);
    EXPECT_EQ(gNet_players[0].points, 20);
    EXPECT_EQ(gNet_players[0].races_won, 1);
    for (int i = 0; i < 3; i++) EXPECT_EQ(gNet_players[i].races_played, 1) << i;
    // The winner is declared once.
    NetDeclareWinner(1);
    // Player 0 has already won, so this second call must leave player 1 without a win.
    EXPECT_EQ(gNet_players[1].races_won, 0);
}

TEST_F(NetGameTypesTest, WastedByNobodyCostsAPointHalfASecondLater) {
    Start(1);
    gNet_players[1].wasted_time = 10000;
    struct {
        uint32_t at;
        int score;
    } steps[] = {{10400, 0}, {10500, 0}, {10501, -1}, {11000, -1}};
    for (const auto& s : steps) {
        SetClock(s.at);
        NetRunGameTypeRules();
        EXPECT_EQ(gNet_players[1].score, s.score) << s.at;
    }
}

TEST_F(NetGameTypesTest, EqualScoresShareTheBetterPlace) {
    Start(1);
    // The target is 3, so players 0 and 1 reach it in the same frame. The win goes to player 0,
    // but both take place 0 and its 20 points. Player 2 has two players ahead and lands on place 2
    // with 12 points; place 1 and its 15 points go to nobody.
    int scores[3] = {3, 3, 1};
    for (int i = 0; i < 3; i++) gNet_players[i].score = scores[i];
    NetRunGameTypeRules();
    EXPECT_EQ(gNet_players[0].races_won, 1);
    EXPECT_EQ(gNet_players[0].points, 20);
    EXPECT_EQ(gNet_players[1].points, 20);
    EXPECT_EQ(gNet_players[2].points, 12);
    EXPECT_EQ(gNet_players[1].ranking, 0);
    EXPECT_EQ(gNet_players[2].ranking, 2);
    // Places count from 0, so 12 is the first one past the twelfth.
    EXPECT_EQ(NetPointsForPlace(12), 0);
    EXPECT_EQ(NetPointsForPlace(40), 0);
}

TEST_F(NetGameTypesTest, TheRolePassesNoFasterThanHalfASecondNorStraightBack) {
    Start(7);
    NetGiveSpecialRole(&gNet_players[0]);
    EXPECT_EQ(gNet_special_player, 0);
    struct {
        uint32_t at;
        int toucher;
        // Step by step: player 1 takes the role at 10000, which shows that giving it directly
        // starts no wait. Player 2 is refused after 300 ms and after exactly 500, and gets it
        // after 501. At 11200 the time is up, but player 1 held it last and is refused; player 0
        // may take it at 11300. At 11900 player 2 is now the previous holder and is refused in
        // turn.
        int holder;
    } steps[] = {{10000, 1, 1}, {10300, 2, 1}, {10500, 2, 1}, {10501, 2, 2},
                 {11200, 1, 2}, {11300, 0, 0}, {11900, 2, 0}};
    for (const auto& s : steps) {
        SetClock(s.at);
        NetPassSpecialRoleOnContact(&gNet_players[s.toucher]);
        EXPECT_EQ(gNet_special_player, s.holder) << s.at;
    }
    // The previous holder is forgotten once the cars are 2 units apart.
    cars[2]->pos.v[0] = 2.0f;
    NetRunGameTypeRules();
    SetClock(12500);
    NetPassSpecialRoleOnContact(&gNet_players[2]);
    EXPECT_EQ(gNet_special_player, 2);
}

TEST_F(NetGameTypesTest, TheMovingWinTargetOfType2) {
    // (8 + 5 + 3 - 0) / 2 + 1 is 9, and so is (8 + 5 + 5 - 2) / 2 + 1. The third call works out
    // the same 9 and is held to the setting of 7.
    EXPECT_EQ(NetWinTarget(8, 5, 3, 0, 20), 9);
    EXPECT_EQ(NetWinTarget(8, 5, 5, 2, 20), 9);
    EXPECT_EQ(NetWinTarget(8, 5, 3, 0, 7), 7);
    Start(2);
    gNet_current_game->options.race_end_target = 20;
    int saved_markers = gMap_marker_count;
    gMap_marker_count = 3;
    gNet_players[0].score = 8;
    gNet_players[1].score = 5;
    NetRunGameTypeRules();
    EXPECT_EQ(gNet_win_target, 9);
    EXPECT_EQ(gNet_players[0].races_won, 0);
    // The target is worked out again before the scores are compared with it. A score of 9 makes it
    // (9 + 8 + 3) / 2 + 1 = 11, so reaching the old target does not win. A score of 20 makes it
    // (20 + 8 + 3) / 2 + 1 = 16 and does.
    gNet_players[2].score = 9;
    NetRunGameTypeRules();
    EXPECT_EQ(gNet_players[2].races_won, 0) << "the target moved to 9 + 8";
    gNet_players[2].score = 20;
    NetRunGameTypeRules();
    EXPECT_EQ(gNet_players[2].races_won, 1);
    gMap_marker_count = saved_markers;
}

TEST_F(NetGameTypesTest, AWastedCarRespawnsFiveSecondsLaterAndPaysByType) {
    struct {
        int type, score, after;
    } cases[] = {{1, 4, 4}, {2, 9, 4}, {7, 9, 4}, {5, 3, 3}};
    for (const auto& c : cases) {
        // Each type gets a network started afresh, because Start opens the peers and hosts a new
        // game every time.
        cars.clear();
        NetShutdown();
        NetResetState();
        ASSERT_EQ(NetInitialise(), 1);
        Start(c.type);
        gNet_players[1].score = c.score;
        cars[1]->knocked_out = 1;
        NetRunGameTypeRules();
        EXPECT_EQ(gNet_players[1].score, c.after) << c.type;
        EXPECT_EQ(gNet_players[1].knocked_out, 1);
        EXPECT_EQ(gNet_players[1].respawn_time, 15000u) << c.type;
        // The car is whole again, yet the player's own flag has to stay set until the respawn
        // time: 14999 is too early, 15000 is enough.
        cars[1]->knocked_out = 0;
        SetClock(14999);
        NetRunGameTypeRules();
        EXPECT_EQ(gNet_players[1].knocked_out, 1) << c.type;
        SetClock(15000);
        NetRunGameTypeRules();
        EXPECT_EQ(gNet_players[1].knocked_out, 0) << c.type;
        EXPECT_EQ(gNet_players[1].respawn_time, 0u);
        for (int i = 0; i < 3; i++) gNet_players[i].car = nullptr;
    }
}

TEST_F(NetGameTypesTest, Type3GivesBackAPassedCheckpointAndWinsWhenNoneIsLeft) {
    int saved = gCheckpoint_count;
    // Set before Start so that the race is set up with four checkpoints.
    gCheckpoint_count = 4;
    Start(3);
    NetRunGameTypeRules();
    // All 16 mask bits start set, though four checkpoints exist; the count of 4 sits above them.
    EXPECT_EQ(gNet_players[0].score, 65535 | 4 << 16);
    // Wasted before passing any: nothing to give back.
    cars[0]->knocked_out = 1;
    NetRunGameTypeRules();
    EXPECT_EQ(gNet_players[0].score & 0xF, 0xF);
    // Two passed (bits 0 and 2 clear): one of them comes back.
    gNet_players[1].score = 0xFFFA;
    cars[1]->knocked_out = 1;
    NetRunGameTypeRules();
    int mask = gNet_players[1].score & 0xF;
    EXPECT_TRUE(mask == 0xB || mask == 0xE) << mask;
    EXPECT_EQ(gNet_players[1].score >> 16, 3);
    // The four low bits are clear, which wins although the mask bits above the checkpoint count
    // are still set.
    gNet_players[2].score = 0xFFF0;
    NetRunGameTypeRules();
    EXPECT_EQ(gNet_players[2].races_won, 1);
    gCheckpoint_count = saved;
}

TEST_F(NetGameTypesTest, Type4EliminatesTheLowestAloneUntilOneIsLeft) {
    Start(4);
    // Players 0 and 1 share the lowest score, so nobody goes out. With 3 player 1 is lowest alone
    // and leaves with the 12 points of place 2. The next run compares 5 with 7, puts player 0 out
    // with 15, and the one left wins at once.
    int scores[3] = {5, 5, 7};
    for (int i = 0; i < 3; i++) gNet_players[i].score = scores[i];
    NetRunGameTypeRules();
    EXPECT_EQ(gNet_players[0].score + gNet_players[1].score, 10) << "a tie eliminates nobody";
    gNet_players[1].score = 3;
    NetRunGameTypeRules();
    EXPECT_EQ(gNet_players[1].score, -1);
    EXPECT_EQ(gNet_players[1].knocked_out, 1);
    EXPECT_EQ(gNet_players[1].points, 12);
    NetRunGameTypeRules();
    EXPECT_EQ(gNet_players[0].score, -1);
    EXPECT_EQ(gNet_players[0].points, 15);
    EXPECT_EQ(gNet_players[2].races_won, 1);
    EXPECT_EQ(gNet_players[2].points, 20);
}

TEST_F(NetGameTypesTest, Type6CatchesTheWastedAndTheLastFreeWins) {
    Start(6);
    cars[1]->knocked_out = 1;
    gRace_in_progress = 1;
    NetRunGameTypeRules();
    EXPECT_EQ(gNet_players[1].caught, 1);
    // The complement makes an earlier catch a larger unsigned number, so whoever stayed free
    // longer ranks better: ~20000 is below ~10000.
    EXPECT_EQ(gNet_players[1].score, (int)~10000u);
    EXPECT_EQ(gNet_players[0].races_won + gNet_players[2].races_won, 0);
    // Two players were still free until now. Catching one of them names the winner without another
    // rules run.
    NetCatchPlayer(&gNet_players[0]);
    EXPECT_EQ(gNet_players[2].races_won, 1);
    gRace_in_progress = 0;
}

TEST_F(NetGameTypesTest, Type7CountsTheHoldersTimeToTheTarget) {
    Start(7);
    gNet_current_game->options.race_end_target = 3000;  // ms
    // This run hands out the role while the frame time is 0, so the holder starts the counted
    // frames with a score of 0. Then 75 frames of 40 ms make exactly the 3000 ms of the target.
    NetRunGameTypeRules();
    ASSERT_GE(gNet_special_player, 0) << "the role goes to somebody";
    int holder = gNet_special_player;
    gFrame_time = 40;
    for (int frame = 0; frame < 75; frame++) NetRunGameTypeRules();
    EXPECT_EQ(gNet_players[holder].score, 40 * 75);
    EXPECT_EQ(gNet_players[holder].races_won, 1) << "3 s reached";
    for (int i = 0; i < 3; i++) {
        if (i != holder) EXPECT_EQ(gNet_players[i].score, 0);
    }
}

// With "-AFE" the role's holder and the caught flash, every other car shows
// its own materials.
TEST_F(NetGameTypesTest, TheHolderAndTheCaughtFlashUnderTheAfeOption) {
    Start(7);
    br_pixelmap* paint = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 4, nullptr, 0);
    br_material* green = BrMaterialAllocate("solidgrn");
    green->colour_map = paint;
    BrMaterialAdd(green);
    br_material* body = BrMaterialAllocate("BODY");
    br_model* models[3];
    for (int i = 0; i < 3; i++) {
        models[i] = BrModelAllocate("CARBODY", 3, 1);
        models[i]->faces[0].material = body;
        cars[i]->Showing(models[i]);
        cars[i]->car_main_model_actor = cars[i]->car_master_actor;
    }
    gAfe_mode = 1;
    // One digit per car in player order, 1 where the model carries custom data, which is how a
    // flashing car is told from one with its own materials.
    auto flashing = [&]() {
        std::string which;
        for (br_model* m : models) which += m->custom != nullptr ? '1' : '0';
        return which;
    };
    NetGiveSpecialRole(&gNet_players[0]);
    EXPECT_EQ(flashing(), "100");
    NetGiveSpecialRole(&gNet_players[1]);
    EXPECT_EQ(flashing(), "010");
    // A client follows the holder named in the game status.
    gNet_mode = eNet_mode_client;
    // The status carries the holder's id as four bytes, lowest first.
    int32_t id = gNet_players[2].id;
    NetReceiveGameStatus(
        NetTestContents(24, {0, 0, (uint8_t)id, (uint8_t)(id >> 8), (uint8_t)(id >> 16), (uint8_t)(id >> 24)}).data());
    EXPECT_EQ(gNet_special_player, 2);
    EXPECT_EQ(flashing(), "001");
    gNet_mode = eNet_mode_host;
    // Caught players of the hunt flash too; the race's end ends all of it.
    gNet_current_game->type = 6;
    // Player 2 still holds the role from before the type changed, so two cars flash now.
    NetCatchPlayer(&gNet_players[0]);
    EXPECT_EQ(flashing(), "101");
    RestoreNetCarMaterials();
    EXPECT_EQ(flashing(), "000");
    gAfe_mode = 0;
    for (int i = 0; i < 3; i++) {
        // The cars let go of the models before these are freed, and the green material leaves the
        // registry before it is freed, so neither keeps a pointer to freed memory.
        cars[i]->Showing(nullptr);
        BrModelFree(models[i]);
    }
    BrMaterialFree(body);
    BrMaterialRemove(green);
    BrMaterialFree(green);
    BrPixelmapFree(paint);
}

TEST_F(NetGameTypesTest, CheckpointEventsCountOnlyInTheCheckpointTypes) {
    for (int type = 0; type < 8; type++) {
        cars.clear();
        NetShutdown();
        NetResetState();
        ASSERT_EQ(NetInitialise(), 1);
        Start(type);
        // An event to oneself is handled inside the call, so the result can be checked without
        // receiving messages. It takes effect in types 3, 4 and 5.
        NetSendGameEventToPlayer(gThis_net_player_id, eNet_event_eliminated, 0, 0, 0, 0);
        EXPECT_EQ(gNet_players[0].knocked_out, type >= 3 && type <= 5) << type;
        for (int i = 0; i < 3; i++) gNet_players[i].car = nullptr;
    }
}

TEST_F(NetGameTypesTest, AClientTakesTheGameStatusOfItsType) {
    Start(6);
    gNet_mode = eNet_mode_client;
    // The same value 5 is read by type: in type 6 it is a mask, binary 101, so players 0 and 2 are
    // caught; in type 2 it is the win target.
    std::vector<uint8_t> status = NetTestContents(24, {0, 0, 5, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 9});
    NetReceiveGameStatus(status.data());
    EXPECT_EQ(gNet_players[0].caught, 1);
    EXPECT_EQ(gNet_players[1].caught, 0);
    EXPECT_EQ(gNet_players[2].caught, 1);
    EXPECT_EQ(gNet_players[1].score, 8);
    gNet_current_game->type = 2;
    NetReceiveGameStatus(status.data());
    EXPECT_EQ(gNet_win_target, 5);
    gNet_mode = eNet_mode_host;
}

TEST_F(NetGameTypesTest, PlayersSortByPointsWithTiesInPlayerOrder) {
    Start(1);
    // Player 1 leads with 30; players 0 and 2 are level at 10 and keep their order.
    int points[3] = {10, 30, 10};
    for (int i = 0; i < 3; i++) gNet_players[i].points = points[i];
    NetSortPlayersByPoints();
    EXPECT_EQ(gNet_points_order[0], 1);
    EXPECT_EQ(gNet_points_order[1], 0);
    EXPECT_EQ(gNet_points_order[2], 2);
}

TEST_F(NetGameTypesTest, APauseFromTheHostHoldsUntilItsResumeOrTheHostIsSilent) {
    a.Open(2);
    b.Open(3);
    static tNet_game_details game;
    game = {};
    game.address = a.address;
    gNet_current_game = &game;
    gNet_mode = eNet_mode_client;
    gThis_net_player_id = PDNetExtractPlayerID();
    tNet_player players[3] = {};
    players[0].address = a.address;
    players[0].id = a.id;
    players[1].address = *PDNetLocalAddress();
    players[1].id = gThis_net_player_id;
    players[2].address = b.address;
    players[2].id = b.id;
    // As a client this machine is player 1, and the host is player 0.
    NetPlayersChanged(3, players);
    gRace_in_progress = 1;
    auto event = [](int sender, int kind) {
        std::vector<uint8_t> payload(22, 0);
        payload[2] = (uint8_t)kind;
        return NetTestDatagram(sender, {NetTestContents(eNet_game_event, payload)});
    };
    // Both events wait in the queue before a single receive, so the resume is there by the time
    // the pause has to be waited out.
    a.Send(event(a.id, eNet_event_pause));
    a.Send(event(a.id, eNet_event_resume));
    NetReceiveMessages();
    EXPECT_EQ(gNet_paused, 0);
    EXPECT_EQ(gNet_last_notice, 228);
    // Another player cannot pause the race.
    gNet_last_notice = -1;
    b.Send(event(b.id, eNet_event_pause));
    NetReceiveMessages();
    EXPECT_EQ(gNet_last_notice, -1);
    // The host falls silent: the wait ends when it times out.
    a.Send(event(a.id, eNet_event_pause));
    uint32_t before = HostTimeMs();
    NetReceiveMessages();
    EXPECT_EQ(gNet_paused, 0);
    EXPECT_EQ(gNet_host_gone, 1);
    EXPECT_EQ(gNet_last_notice, 91);
    EXPECT_GE(HostTimeMs() - before, 59999u);
    gNet_current_game = nullptr;
    gRace_in_progress = 0;
}

}  // namespace

namespace {

TEST(NetGoalLines, PriceAndGoalByGameType) {
    int saved = gCredits;
    struct {
        int type, credits, flash;
        const char *first, *second;
    } cases[] = {
        {1, 500, 0,
         "\xF8"
         "300\xFA ",
         "\xF8"
         "5\xFA"},
        {5, 100, 1,
         "\xF8"
         "300\xFA ",
         "\xF8"
         "5\xFA "},
        {7, 100, 0, "",
         "\xF8"
         "0:05\xFA"},
        {0, 300, 0,
         "\xF8"
         "300\xFA ",
         ""},
        {2, 300, 0,
         "\xF8"
         "300\xFA ",
         "\xF8"
         "11\xFA"},
    };
    gNet_win_target = 11;
    for (const auto& c : cases) {
        gCredits = c.credits;
        char first[256], second[256];
        // In type 7 the target is in milliseconds, so 5000 reads 0:05. Type 2 shows
        // gNet_win_target, 11 here, and not the 5 passed in.
        NetGoalLines(first, second, 300, c.type, c.type == 7 ? 5000 : 5, c.flash);
        EXPECT_EQ(std::string(first).substr(0, std::strlen(c.first)), c.first) << c.type;
        EXPECT_NE(std::string(second).find(c.second), std::string::npos) << c.type << " " << second;
        // An empty expected text would match anything in the two checks above, so emptiness is
        // tested on its own. The price is empty for 100 credits with the flash off; 300 credits
        // are just enough for it.
        if (c.second[0] == '\0') EXPECT_STREQ(second, "") << c.type;
        if (c.first[0] == '\0') EXPECT_STREQ(first, "") << c.type;
    }
    gCredits = saved;
    gNet_win_target = 0;
}

}  // namespace
