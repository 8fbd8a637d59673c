#include "network/net_game_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cars/test_car_test_support.h"
#include "network/net_internal.h"
#include "network/net_test_support.h"
#include "platform/game_clock.h"
#include "race/game_progress.h"

namespace {

class NetGameTypesTest : public NetTest {
  protected:
    tNet_test_peer a, b;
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
        SetClock(10000);
    }
    static void SetClock(uint32_t ms) {
        gFrame_start_time = ms;
        gFrame_time = 0;
    }
    void TearDown() override {
        gFrame_start_time = gFrame_time = 0;
        NetTest::TearDown();
    }
};

TEST_F(NetGameTypesTest, LastCarRunningWinsAndPlacesEarnPoints) {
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
    int scores[3] = {3, 3, 1};
    for (int i = 0; i < 3; i++) gNet_players[i].score = scores[i];
    NetRunGameTypeRules();
    EXPECT_EQ(gNet_players[0].races_won, 1);
    EXPECT_EQ(gNet_players[0].points, 20);
    EXPECT_EQ(gNet_players[1].points, 20);
    EXPECT_EQ(gNet_players[2].points, 12);
    EXPECT_EQ(gNet_players[1].ranking, 0);
    EXPECT_EQ(gNet_players[2].ranking, 2);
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
    };
    for (const auto& c : cases) {
        gCredits = c.credits;
        char first[256], second[256];
        NetGoalLines(first, second, 300, c.type, 5, c.flash);
        EXPECT_EQ(std::string(first).substr(0, std::strlen(c.first)), c.first) << c.type;
        EXPECT_NE(std::string(second).find(c.second), std::string::npos) << c.type << " " << second;
        if (c.second[0] == '\0') EXPECT_STREQ(second, "") << c.type;
        if (c.first[0] == '\0') EXPECT_STREQ(first, "") << c.type;
    }
    gCredits = saved;
}

}  // namespace
