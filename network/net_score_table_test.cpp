/*
 * Checks the network score table's ordering, places, score texts and name cutting against
 * hand-worked cases. The fixture points the global network game at its own record and empties the
 * player table; Players then fills the first slots, and NetOrderScoreTable reads those globals and
 * writes each racing player's ranking back. Ranking is also an input, since it settles ties, so a
 * test about old places sets it after Players and before ordering.
 */
#include "network/net_score_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "network/net_internal.h"
#include "platform/utility.h"
#include "race/race_state.h"

namespace {

class NetScoreTableTest : public ::testing::Test {
  protected:
    tNet_game_details game_ = {};
    void SetUp() override {
        std::memset(gNet_players, 0, sizeof gNet_players);
        gNet_current_game = &game_;
        gNet_special_player = -1;
    }
    void TearDown() override {
        std::memset(gNet_players, 0, sizeof gNet_players);
        gNet_player_count = 0;
        // game_ ends with the fixture, so the global must not go on pointing at it.
        gNet_current_game = nullptr;
        gNet_special_player = -1;
    }
    // Players racing with these scores; ranking their index.
    void Players(int type, std::initializer_list<int> scores) {
        game_.type = type;
        gNet_player_count = 0;
        for (int score : scores) {
            tNet_player& p = gNet_players[gNet_player_count];
            p.score = score;
            p.ranking = gNet_player_count;
            p.player_status = eNet_player_racing;
            gNet_player_count++;
        }
    }
    static std::string Order(const tNet_place_entry* entries, int n) {
        std::string order;
        // One character per entry, so an index reads as a digit only from 0 to 9; the cases here
        // have at most five players.
        for (int i = 0; i < n; i++) order += entries[i].player < 0 ? '-' : (char)('0' + entries[i].player);
        return order;
    }
};

TEST_F(NetScoreTableTest, TheTableOrdersByTheTypesDirectionAndGivesPlaces) {
    // In the type 1 row players 1 and 2 tie at 5 and keep the places Players gave them, ahead of
    // 3, 2 and 1. The type 6 mark ~5000u is -5001 as an int but 4294962295 unsigned, so it lands
    // behind both zeros.
    struct {
        int type;
        std::initializer_list<int> scores;
        const char* order;
    } cases[] = {
        {1, {2, 5, 5, 1, 3}, "12403-------"},     {3, {0x30007, 0x10004, 0x30007, 0x20006}, "1302--------"},
        {0, {-1000000, 80, 100}, "210---------"}, {4, {3, -1, 7}, "201---------"},
        {6, {0, (int)~5000u, 0}, "021---------"},
    };
    for (const auto& c : cases) {
        Players(c.type, c.scores);
        tNet_place_entry entries[kNet_player_capacity];
        EXPECT_EQ(NetOrderScoreTable(entries), gNet_player_count) << c.type;
        EXPECT_EQ(Order(entries, kNet_player_capacity), c.order) << c.type;
        for (int row = 0; row < gNet_player_count; row++) {
            EXPECT_EQ(gNet_players[entries[row].player].ranking, row) << c.type;
        }
    }
}

TEST_F(NetScoreTableTest, EqualScoresKeepThePlacesTheyHadAndTheOutKeepTheirs) {
    Players(3, {0x20003, 0x20003, 0x10001});
    // Player 2 leads with the lower 0x10001. Players 0 and 1 tie, and old place 1 beats old place
    // 2, hence 210 and not index order.
    gNet_players[0].ranking = 2;
    gNet_players[1].ranking = 1;
    gNet_players[2].ranking = 0;
    tNet_place_entry entries[kNet_player_capacity];
    NetOrderScoreTable(entries);
    EXPECT_EQ(Order(entries, 3), "210");
    // Type 0: two wasted players follow the running one in their old order.
    Players(0, {-1000000, 50, -1000000});
    gNet_players[0].ranking = 1;
    gNet_players[2].ranking = 0;
    NetOrderScoreTable(entries);
    EXPECT_EQ(Order(entries, 3), "120");
    // A player not racing sorts last, with the empty slots.
    gNet_players[1].player_status = eNet_player_post_race;
    // This leans on the ordering just before, which left player 2 at place 1 and player 0 at place
    // 2.
    EXPECT_EQ(NetOrderScoreTable(entries), 2);
    EXPECT_EQ(Order(entries, 3), "20-");
}

TEST_F(NetScoreTableTest, EachTypeShowsItsScore) {
    int saved = gCheckpoint_count;
    gCheckpoint_count = 3;
    struct {
        int type, score, caught, flash;
        std::string text;
    } cases[] = {
        {0, 73, 0, 1, "73%"},
        {0, -1000000, 0, 1, GetGameText(173)},
        {0, -1000000, 0, 0, ""},
        {1, -1, 0, 0, "-1"},
        {2, 12, 0, 0, "12"},
        {3, 0x20005, 0, 0, "2 left"},
        {4, 6, 0, 0, std::string(GetGameText(92)) + " -6-"},
        {4, -1, 0, 1, GetGameText(93)},
        {4, -1, 0, 0, ""},
        {5, 9, 0, 0, "2-2"},
        {6, 0, 0, 0, GetGameText(192)},
        {6, -5, 1, 1, GetGameText(93)},
        {6, -5, 1, 0, ""},
        {7, 65000, 0, 0, "1:05"},
    };
    for (const auto& c : cases) {
        // p lies outside gNet_players and no special player is set, so the type 7 row shows its
        // time even with the flash off.
        tNet_player p = {};
        p.score = c.score;
        p.caught = c.caught;
        char text[64];
        NetScoreText(text, sizeof text, c.type, &p, c.flash);
        EXPECT_EQ(text, c.text) << c.type << " " << c.score;
    }
    // The holder's time shows only while the flash is on.
    Players(7, {65000});
    gNet_special_player = 0;
    char text[64];
    NetScoreText(text, sizeof text, 7, &gNet_players[0], 0);
    EXPECT_STREQ(text, "");
    NetScoreText(text, sizeof text, 7, &gNet_players[0], 1);
    EXPECT_STREQ(text, "1:05");
    // The checks above are EXPECTs, which carry on after a failure, so later tests still get the
    // old count back.
    gCheckpoint_count = saved;
}

TEST_F(NetScoreTableTest, ANameTooWideLosesCharactersFromItsEnd) {
    // Ten pixels a character: 77 pixels hold seven.
    auto measure = [](const char* text) { return 10 * (int)std::strlen(text); };
    char name[kNet_player_name_capacity] = "AVERYLONGNAME";
    // The 13 characters measure 130; at eight the 80 is still over 77, and at seven the 70 fits.
    NetFitName(name, kNet_table_name_width, measure);
    EXPECT_STREQ(name, "AVERYLO");
    char short_name[kNet_player_name_capacity] = "AB";
    NetFitName(short_name, kNet_table_name_width, measure);
    EXPECT_STREQ(short_name, "AB");
}

}  // namespace
