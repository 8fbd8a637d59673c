/*
 * Exercises the race reset and the hiding of cars. The first test dirties player 1's fields before
 * each NetInitRaceState, so a value that the reset leaves alone shows up. The second moves a car
 * out of the world and back, making each call twice to show that a repeat changes nothing.
 */
#include <gtest/gtest.h>

#include "cars/test_car_test_support.h"
#include "network/net_internal.h"
#include "network/net_test_support.h"

namespace {

class NetRaceTest : public NetTest {};

TEST_F(NetRaceTest, TheRaceResetStartsEveryScoreByGameType) {
    tNet_test_peer peer;
    peer.Open(2);
    HostWith({&peer});
    gNet_current_game->starting_credits = 2500;
    struct {
        int type, score;
    } cases[] = {{0, 100}, {1, 0}, {3, 65535}, {7, 0}};
    for (const auto& c : cases) {
        gNet_current_game->type = c.type;
        gNet_players[1].knocked_out = gNet_players[1].caught = 1;
        gNet_players[1].respawn_time = 99;
        gNet_special_player = 1;
        NetInitRaceState();
        EXPECT_EQ(gNet_players[1].score, c.score) << c.type;
        EXPECT_EQ(gNet_players[1].credits, 2500);
        EXPECT_EQ(gNet_players[1].knocked_out + gNet_players[1].caught + (int)gNet_players[1].respawn_time, 0);
        EXPECT_EQ(gNet_special_player, -1);
    }
    // The flag is raised by hand, as TakeScoreTotals does on arrival; the reset must lower it
    // again, or old totals would count for the new race.
    gNet_score_totals_changed = 1;
    EXPECT_EQ(NetRaceTotalsReceived(), 1);
    NetInitRaceState();
    EXPECT_EQ(NetRaceTotalsReceived(), 0);
}

TEST_F(NetRaceTest, AHiddenCarLeavesTheWorldAndComesBack) {
    TestCar car(eDriver_net_human);
    car.At(10, 2, -30).WithBody();
    // Actor, body and pos start at the same place, and hiding adds 1000 to it: x 10 becomes 1010,
    // y 2 becomes 1002, z -30 becomes 970.
    car.body->matrix = car.car_master_actor->t.t.mat;
    car.pos = {{10, 2, -30}};
    NetHideCar(&car);
    EXPECT_EQ(car.hidden, 1);
    EXPECT_EQ(car.car_master_actor->t.t.mat.m[3][0], 1010.0f);
    EXPECT_EQ(car.body->matrix.m[3][2], 970.0f);
    EXPECT_EQ(car.pos.v[1], 1002.0f);
    // Hidden twice, it moves once.
    NetHideCar(&car);
    EXPECT_EQ(car.car_master_actor->t.t.mat.m[3][0], 1010.0f);
    NetShowCar(&car);
    NetShowCar(&car);
    EXPECT_EQ(car.hidden, 0);
    EXPECT_EQ(car.car_master_actor->t.t.mat.m[3][0], 10.0f);
    EXPECT_EQ(car.body->matrix.m[3][2], -30.0f);
    EXPECT_EQ(car.pos.v[1], 2.0f);
}

}  // namespace
