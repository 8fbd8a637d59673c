// The race flow: race ends, purchases, the choice of opponents and races,
// the race's starting values, the state walk's abandoned race start.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "cars/car.h"
#include "cars/cars.h"
#include "game/game_flow.h"
#include "game/game_main.h"
#include "game/race_loop.h"
#include "game/race_setup.h"
#include "kit/kit.h"
#include "network/network.h"
#include "platform/data_path_test_support.h"
#include "platform/game_clock.h"
#include "platform/platform_test_support.h"
#include "platform/random.h"
#include "platform/utility.h"
#include "race/general_tables.h"
#include "race/opponent_list.h"
#include "race/race_info.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "world/powerups/tinted_polys.h"

namespace {

// Drives the race-flow functions directly on the globals they read and write, then checks the
// return values and the state left behind. The fixture gives a test a blank race record reached
// through gRace_info, zeroed price tables and a fixed random seed, and its teardown drops the
// pointers into memory that the test owned. The opponent tests extend it with a small table of
// their own, while the level formula, the crossing geometry and the pause's tints are checked
// outside it. Since the globals outlive a test, the tests that swap in their own car put the old
// pointer back.
class RaceFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gNet_mode = 0;
        gNet_current_game = nullptr;
        // A non-zero value here means a race end is already declared: DeclareRaceOver would keep
        // the old outcome and BuyUpgrade would refuse.
        gRace_over_time = 0;
        // Lies outside the outcomes 0 to 9, so a test that finds 0 knows that the call under test
        // stored it.
        gRace_outcome = -1;
        gRace_paused = 0;
        gRace_frozen_until = 0;
        gSkill_level = 1;
        gCredits = 0;
        record_ = tRace_record{};
        gRace_info = tRace_info{};
        // Must follow the reset of gRace_info, which clears this pointer along with the rest.
        gRace_info.race = &record_;
        std::memset(gUpgrade_price, 0, sizeof(gUpgrade_price));
        std::memset(gCheckpoint_credits, 0, sizeof(gCheckpoint_credits));
        // Saves the pointers, not the strings. SetText only swaps pointers, so copying these back
        // undoes it completely.
        saved_texts_.assign(gGame_texts, gGame_texts + kGame_text_count);
        // The fixed seed makes the random picks the same in each run.
        SeedRandom(7);
        // A race set-up loads its fonts from the demo data folder.
        data_path_.UseDemo();
    }
    void TearDown() override {
        std::copy(saved_texts_.begin(), saved_texts_.end(), gGame_texts);
        // Drops the pointer to record_, which dies with the fixture. Likewise gRaces and
        // gNet_current_game may still point at locals of a test body that has already returned, so
        // they are cleared without being read.
        gRace_info = tRace_info{};
        gOpponents = nullptr;
        gNumber_of_opponents = 0;
        gRaces = nullptr;
        gRace_count = 0;
        gNet_mode = 0;
        gNet_current_game = nullptr;
        gRace_over_time = 0;
        data_path_.Restore();
    }
    // The global table gets a pointer into a string kept by the fixture, so the text lives until
    // after TearDown has put the old pointers back.
    void SetText(int n, const char* text) {
        texts_.emplace_back(text);
        gGame_texts[n] = texts_.back().data();
    }

    tRace_record record_;
    std::vector<char*> saved_texts_;
    // A deque leaves its elements in place when it grows at the end. In a vector, growth could
    // move a short string held inside its object and leave gGame_texts pointing at freed memory.
    std::deque<std::string> texts_;
    DataPathForTest data_path_;
};

TEST_F(RaceFlowTest, OutcomesShowTheirImagesAndSounds) {
    struct Row {
        int outcome, image, alternative_image, sound, result;
    };
    // The image columns are for a second argument of 0 and of 1. Outcome 5, for example, gives
    // image 22 or 33, sound 8010 and a lost race, while outcome 4 gives zeros throughout and still
    // counts as won.
    const Row rows[] = {
        {0, 23, 34, 8011, eRace_won}, {1, 23, 34, 8011, eRace_won}, {2, 23, 34, 8011, eRace_won},
        {3, 23, 34, 8011, eRace_won}, {4, 0, 0, 0, eRace_won},      {5, 22, 33, 8010, eRace_lost},
        {6, 24, 33, 0, eRace_lost},   {7, 35, 35, 0, eRace_lost},   {8, 29, 29, 0, eRace_won},
        {9, 26, 26, 0, eRace_won},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.outcome);
        EXPECT_EQ(RaceOverImage(row.outcome, 0), row.image);
        EXPECT_EQ(RaceOverImage(row.outcome, 1), row.alternative_image);
        EXPECT_EQ(RaceOverSound(row.outcome), row.sound);
        EXPECT_EQ(RaceResultForOutcome(row.outcome), row.result);
    }
}

TEST_F(RaceFlowTest, TheFirstRaceOverStandsAndStartsTheCountdown) {
    EXPECT_EQ(DeclareRaceOver(6), 10000);
    EXPECT_EQ(gRace_outcome, 6);
    EXPECT_EQ(gRace_over_time, 10000);
    // Simulates time passing. The second declaration must return what is left, 4321, rather than
    // restart at 10000, and must not replace outcome 6 with 0.
    gRace_over_time = 4321;  // the countdown runs on
    EXPECT_EQ(DeclareRaceOver(0), 4321);
    EXPECT_EQ(gRace_outcome, 6);
}

TEST_F(RaceFlowTest, ANetworkRaceCountsDownEightSeconds) {
    tNet_game_details game = {};
    game.type = 3;
    gNet_current_game = &game;
    gNet_mode = 3;
    // Cleared first, so that the 1 checked below can only come from DeclareRaceOver. The countdown
    // is 8000 here against 10000 outside a network game.
    gNet_game_over = 0;
    EXPECT_EQ(DeclareRaceOver(4), 8000);
    EXPECT_EQ(gNet_game_over, 1);
}

TEST_F(RaceFlowTest, APurchaseWithTooFewCreditsNamesThePriceAndChangesNothing) {
    SetText(179, "You need % credits");
    // SetUp leaves the skill level at 1, and entry 1 is the price charged at that level. The price
    // takes the place of the % in text 179.
    gUpgrade_price[1] = 500;
    // One credit short of the price, the nearest failing case.
    gCredits = 499;
    gPlayer_upgrade_level[kUpgrade_power] = 1;
    gPlayer_upgrade_ceiling[kUpgrade_power] = 3;
    char message[kText_capacity];
    BuyUpgrade(kUpgrade_power, message, sizeof(message));
    EXPECT_STREQ(message, "You need 500 credits");
    EXPECT_EQ(gCredits, 499);
    EXPECT_EQ(gPlayer_upgrade_level[kUpgrade_power], 1);
}

TEST_F(RaceFlowTest, APurchaseRaisesTheLevelUpToTheCeiling) {
    SetText(174, "At the top");
    SetText(175, "Armour bought");
    gUpgrade_price[1] = 500;
    // Enough for two purchases at 500, so the second one is refused because level 3 is the ceiling
    // and not for lack of money.
    gCredits = 1000;
    gPlayer_upgrade_level[kUpgrade_armour] = 2;
    gPlayer_upgrade_ceiling[kUpgrade_armour] = 3;
    char message[kText_capacity];
    BuyUpgrade(kUpgrade_armour, message, sizeof(message));
    EXPECT_STREQ(message, "Armour bought");
    EXPECT_EQ(gPlayer_upgrade_level[kUpgrade_armour], 3);
    BuyUpgrade(kUpgrade_armour, message, sizeof(message));
    EXPECT_STREQ(message, "At the top");
    EXPECT_EQ(gPlayer_upgrade_level[kUpgrade_armour], 3);
}

// The car drives with the levels it holds: a purchase (and the reset
// command) changes them with the player's levels.
TEST_F(RaceFlowTest, APurchaseRaisesThePlayersCarLevelWithThePlayersLevel) {
    // The car below is a local, so the old pointer has to return before the test ends. The EXPECT
    // checks don't leave the function on failure, so the last line is always reached.
    tCar_spec* saved = gSelf_car_spec;
    tCar_spec car{};
    gSelf_car_spec = &car;
    gUpgrade_price[1] = 100;
    gCredits = 1000;
    for (int k = 0; k < kUpgrade_category_count; k++) {
        gPlayer_upgrade_level[k] = car.upgrade_levels[k] = 1;
        gPlayer_upgrade_ceiling[k] = car.upgrade_maxima[k] = 4;
        // The levels that ResetUpgradeLevels goes back to.
        gRace_start_upgrade_level[k] = 1;
    }
    char message[kText_capacity];
    BuyUpgrade(kUpgrade_power, message, sizeof(message));
    BuyUpgrade(kUpgrade_power, message, sizeof(message));
    BuyUpgrade(kUpgrade_offensive, message, sizeof(message));
    // All start at 1: two power purchases make 3, one offensive purchase makes 2 and armour stays.
    // The three cost 300 of the 1000 credits and stay below the ceiling of 4.
    const int levels[kUpgrade_category_count] = {1, 3, 2};
    for (int k = 0; k < kUpgrade_category_count; k++) {
        EXPECT_EQ(gPlayer_upgrade_level[k], levels[k]) << k;
        EXPECT_EQ(car.upgrade_levels[k], levels[k]) << k;
    }
    // The reset must bring down the car's maxima as well as its levels: they go from 4 to the
    // starting 1.
    ResetUpgradeLevels();
    for (int k = 0; k < kUpgrade_category_count; k++) {
        EXPECT_EQ(car.upgrade_levels[k], 1) << k;
        EXPECT_EQ(car.upgrade_maxima[k], 1) << k;
        // SetUp doesn't touch the level arrays, so they are zeroed here to keep these values out
        // of later tests.
        gRace_start_upgrade_level[k] = gPlayer_upgrade_level[k] = gPlayer_upgrade_ceiling[k] = 0;
    }
    gSelf_car_spec = saved;
}

TEST_F(RaceFlowTest, NoPurchaseDuringTheRaceOverCountdown) {
    gUpgrade_price[1] = 10;
    gCredits = 1000;
    gPlayer_upgrade_level[kUpgrade_offensive] = 0;
    gPlayer_upgrade_ceiling[kUpgrade_offensive] = 3;
    // The only obstacle to this purchase: the credits cover the price of 10, and level 0 is below
    // the ceiling of 3.
    gRace_over_time = 5000;
    char message[kText_capacity];
    BuyUpgrade(kUpgrade_offensive, message, sizeof(message));
    // The buffer was never initialised, so a refused purchase must still write the terminator.
    EXPECT_STREQ(message, "");
    EXPECT_EQ(gPlayer_upgrade_level[kUpgrade_offensive], 0);
}

TEST_F(RaceFlowTest, PassingTheLastCheckpointOfTheLastLapEndsTheRace) {
    record_.kind = 0;
    gCheckpoint_count = 3;
    gTotal_laps = 2;
    gLap = 1;
    gCheckpoint = 1;
    // Two laps of three checkpoints need six passes. The first three lead to lap 2, checkpoint 1,
    // and the next two to lap 2, checkpoint 3, with the race still on.
    for (int i = 0; i < 5; i++) {
        PassCheckpoint();
    }
    EXPECT_EQ(gLap, 2);
    EXPECT_EQ(gCheckpoint, 3);
    EXPECT_EQ(gRace_over_time, 0);
    PassCheckpoint();
    EXPECT_EQ(gRace_outcome, 0);
    // The winning pass leaves the counters on their last valid values instead of moving on to lap
    // 3.
    EXPECT_EQ(gLap, 2);
    EXPECT_EQ(gCheckpoint, 3);
    EXPECT_NE(gRace_over_time, 0);
}

TEST_F(RaceFlowTest, CheckpointsCountOnlyInCheckpointRaces) {
    // Any kind but 0 would do to show the contrast with the test above; here the pass leaves the
    // checkpoint at 1, where kind 0 would make it 2.
    record_.kind = 1;
    gCheckpoint_count = 3;
    gTotal_laps = 1;
    gLap = 1;
    gCheckpoint = 1;
    PassCheckpoint();
    EXPECT_EQ(gCheckpoint, 1);
}

// Adds a table of four opponents to the race fixture: the player's own entry, two of strength 2
// and one of strength 4, so that picks run out after three.
class OpponentChoiceTest : public RaceFlowTest {
  protected:
    void SetUp() override {
        RaceFlowTest::SetUp();
        // Entry 0 is the player's own car.
        const struct {
            const char* name;
            int strength;
        } entries[] = {{"Self", 1}, {"A", 2}, {"B", 2}, {"C", 4}};
        for (const auto& entry : entries) {
            tOpponent opponent{};
            std::snprintf(opponent.name, sizeof(opponent.name), "%s", entry.name);
            opponent.strength_rating = entry.strength;
            opponents_.push_back(opponent);
        }
        // Taken only after the loop, since push_back may move the elements. The base TearDown
        // clears the pointer before the vector is destroyed.
        gOpponents = opponents_.data();
        gNumber_of_opponents = static_cast<int>(opponents_.size());
        // Makes entry 0 the player's car, which the picks have to skip.
        gProgress.chosen_car = 0;
    }
    std::vector<tOpponent> opponents_;
};

TEST_F(OpponentChoiceTest, ARequestWithNoneLeftEndsAfterOneCycleOfStrengths) {
    int first = PickRandomOpponent(2);
    int second = PickRandomOpponent(2);
    // The two entries of strength 2 may come in either order, but the mark left by the first pick
    // must keep it from coming twice.
    EXPECT_TRUE((first == 1 && second == 2) || (first == 2 && second == 1)) << first << " " << second;
    EXPECT_EQ(PickRandomOpponent(2), 3);  // strength 2 gone: the search moves on to 4
    // Entry 0 has strength 1 and is unmarked, yet it is not returned because it is the player's.
    // With the other three taken, the search must stop and give -1 rather than cycle for ever.
    EXPECT_EQ(PickRandomOpponent(1), -1);
    EXPECT_EQ(PickRandomOpponent(0), -1);
    EXPECT_EQ(opponents_[0].picked, 0);
}

TEST_F(OpponentChoiceTest, RacesWithMoreRequestsThanOpponentsLeaveEntriesUnfilled) {
    record_.opponent_count = 5;
    // A value of 1 names opponent 1 directly, and the negative values ask for a pick. With 1
    // taken, the first two requests get 2 and 3, and the last two find nobody and stay at -1.
    const int listed[5] = {1, -2, -2, -1, -2};
    std::memcpy(record_.listed, listed, sizeof(listed));
    ChooseRaceOpponents(&gRace_info);
    EXPECT_EQ(gRace_info.opponent_count, 5);
    EXPECT_EQ(gRace_info.opponents[0].index, 1);
    // The opponent named directly keeps -1, while the requested ones get an order from 0 to 99,
    // even those left unfilled.
    EXPECT_EQ(gRace_info.opponents[0].grid_order, -1);
    EXPECT_EQ(gRace_info.opponents[1].index, 2);
    EXPECT_EQ(gRace_info.opponents[2].index, 3);
    EXPECT_EQ(gRace_info.opponents[3].index, -1);
    EXPECT_EQ(gRace_info.opponents[4].index, -1);
    for (int j = 1; j < 5; j++) {
        EXPECT_GE(gRace_info.opponents[j].grid_order, 0);
        EXPECT_LE(gRace_info.opponents[j].grid_order, 99);
    }
    EXPECT_EQ(opponents_[0].picked, 0);
    // A second choice clears the marks first and makes the same picks.
    ChooseRaceOpponents(&gRace_info);
    EXPECT_EQ(gRace_info.opponents[2].index, 3);
}

TEST_F(RaceFlowTest, TheNextRaceWrapsOrIsAmongTheLeastPlayed) {
    tRace_record races[3] = {};
    gRaces = races;
    gRace_count = 3;
    EXPECT_EQ(PickNextRace(0, 0), 1);
    // With 0 as second argument the choice is simply the next in the list, and after the last of
    // three it wraps to 0.
    EXPECT_EQ(PickNextRace(2, 0), 0);
    // With 1 as second argument the play counts decide: race 2, not yet played, beats race 1 with
    // its count of 2, and being picked raises its own count to 1.
    races[1].play_count = 2;
    EXPECT_EQ(PickNextRace(0, 1), 2);
    EXPECT_EQ(races[2].play_count, 1);
}

TEST(RaceStartUpgradeLevelTest, LevelsGrowWithThePlaceInTheRacesList) {
    struct Row {
        int lo, hi, race, count, level;
    };
    // For bounds 1 and 5, the first of ten races gives 2, the fifth 3 and the last 5, so the start
    // is one above the lower bound. A list of one race must work as well and gives the first
    // race's level.
    const Row rows[] = {
        {1, 5, 0, 10, 2}, {1, 5, 9, 10, 5}, {1, 5, 4, 10, 3}, {1, 5, 0, 1, 2}, {0, 3, 0, 1, 1}, {2, 2, 5, 10, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.race);
        EXPECT_EQ(RaceStartUpgradeLevel(row.lo, row.hi, row.race, row.count), row.level);
    }
}

TEST_F(RaceFlowTest, ARaceSetUpTakesItsStartingValues) {
    tRace_record races[10] = {};
    gRaces = races;
    gRace_count = 10;
    // The last of ten races, so with bounds 1 and 5 the starting level reaches 5, as in the row
    // for race 9 above.
    gCurrent_race = 9;
    for (int k = 0; k < kUpgrade_category_count; k++) {
        gUpgrade_ceilings[k][1] = 1;
        gUpgrade_race_levels[k][1] = 5;
    }
    // Given in seconds; the race clock counts milliseconds, hence 300000 below.
    gRace_info.start_times[1] = 300;
    gRace_info.lap_count = 4;
    gRace_info.checkpoint_count = 6;
    // Leaves a value behind so that the check for 0 proves that InitRace clears it.
    SetRaceVariable(5, 9);
    InitRace();
    EXPECT_EQ(GetRaceVariable(5), 0);
    EXPECT_EQ(gRace_start_upgrade_level[0], 5);
    EXPECT_EQ(gRace_start_upgrade_level[2], 5);
    EXPECT_EQ(gRace_time_left, 300000);
    EXPECT_EQ(gTotal_laps, 4);
    EXPECT_EQ(gCheckpoint_count, 6);
    EXPECT_EQ(gCountdown, 7);
    EXPECT_EQ(gLap, 1);
    EXPECT_EQ(gCheckpoint, 1);
}

TEST_F(RaceFlowTest, ANetworkRaceOfType5TakesTheNetworkGamesLaps) {
    tNet_game_details game = {};
    game.type = 5;
    game.lap_count = 9;
    game.starting_credits = 1234;
    gNet_current_game = &game;
    gNet_mode = 2;
    gRace_info.lap_count = 4;
    for (int k = 0; k < kUpgrade_category_count; k++) {
        // In a network game the column is the game type plus 3, here 8, instead of the skill
        // level.
        gUpgrade_race_levels[k][3 + 5] = 2;
    }
    InitRace();
    // Type 5 takes the 9 laps of the network game over the 4 in the race's own data.
    EXPECT_EQ(gTotal_laps, 9);
    EXPECT_EQ(gCredits, 1234);
    EXPECT_EQ(gRace_start_upgrade_level[1], 2);
}

TEST_F(RaceFlowTest, ARaceStartAfterANetworkModeChangeGoesBackToTheMenus) {
    // Differs from gNet_mode below, which is what makes RunRace give up the start. It must also
    // consume the exit request, or the next race would begin with one pending.
    gPrepared_net_mode = 0;
    gNet_mode = 1;
    gRace_exit_request = 1;
    gGame_state = eGame_start_race;
    RunRace();
    EXPECT_EQ(gGame_state, eGame_main_menus);
    EXPECT_EQ(gRace_exit_request, 0);
}

TEST_F(RaceFlowTest, ANewGameStartsWithTheSkillLevelsValues) {
    gStarting_credits[2] = 7000;
    gSkill_level = 2;
    for (int k = 0; k < kUpgrade_category_count; k++) {
        // Category 2 thus starts at level 2 with a ceiling of 3 + 2 = 5, both read from the column
        // of skill level 2.
        gUpgrade_start_values[k][2] = k;
        gUpgrade_ceilings[k][2] = 3 + k;
    }
    tRace_record races[2] = {};
    // A leftover count that the new game must bring back to 0.
    races[1].play_count = 4;
    gRaces = races;
    gRace_count = 2;
    gRaces_need_loading = 1;
    PrepareNewGame(1);
    EXPECT_EQ(gCurrent_race, 1);
    EXPECT_EQ(gRace_info.race, &races[1]);
    EXPECT_EQ(races[1].play_count, 0);
    EXPECT_EQ(gRaces_need_loading, 0);
    EXPECT_EQ(gCredits, 7000);
    EXPECT_EQ(gPlayer_upgrade_level[2], 2);
    EXPECT_EQ(gPlayer_upgrade_ceiling[2], 5);
}

}  // namespace

namespace {

// A gate across the z = z0 plane, x from -3 to 3, y from -1 to 2.
tCheckpoint Gate(float z0) {
    tCheckpoint gate{};
    gate.quad_count = 1;
    // The corners run round the edge, so neighbours in the list share a side.
    gate.quads[0][0] = {{-3.0f, -1.0f, z0}};
    gate.quads[0][1] = {{3.0f, -1.0f, z0}};
    gate.quads[0][2] = {{3.0f, 2.0f, z0}};
    gate.quads[0][3] = {{-3.0f, 2.0f, z0}};
    return gate;
}

}  // namespace

TEST(CheckpointCrossing, ASegmentThroughAQuadCrossesIt) {
    tCheckpoint gate = Gate(-10.0f);
    // The gate spans x from -3 to 3 and y from -1 to 2 at z = -10. A segment has to reach that
    // plane and meet it inside those bounds, in either direction.
    const struct {
        br_vector3 start, end;
        bool crosses;
    } cases[] = {
        {{{0, 0, -9}}, {{0, 0, -11}}, true},              // straight through
        {{{0, 0, -11}}, {{0, 0, -9}}, true},              // the other way
        {{{0, 0, -8}}, {{0, 0, -9.5f}}, false},           // short of it
        {{{5, 0, -9}}, {{5, 0, -11}}, false},             // beside it
        {{{0, 3, -9}}, {{0, 3, -11}}, false},             // over it
        {{{2.9f, 1.9f, -9}}, {{2.9f, 1.9f, -11}}, true},  // the far corner's triangle
        {{{0, 0, -9}}, {{0, 0, -9}}, false},              // standing still
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SegmentCrossesCheckpoint(&gate, &c.start, &c.end), c.crosses)
            << c.start.v[0] << " " << c.start.v[1] << " " << c.start.v[2];
    }
}

TEST_F(RaceFlowTest, TheCarPassesTheNextCheckpointAndIsWarnedAtAnother) {
    record_.kind = 0;
    // InitRace would copy this count to gCheckpoint_count. It isn't called here, so both are set
    // by hand.
    gRace_info.checkpoint_count = 2;
    gRace_info.checkpoints[0] = Gate(-10.0f);
    gRace_info.checkpoints[1] = Gate(-20.0f);
    gCheckpoint_count = 2;
    gTotal_laps = 2;
    gLap = 1;
    gCheckpoint = 1;
    static tCar_spec car;
    tCar_spec* kept = gSelf_car_spec;
    gSelf_car_spec = &car;
    gRace_start_time += 1;  // a new race: the first test only notes the position
    car.pos = {{0, 0, -5}};
    CheckCheckpointCrossings();
    // The move from z = -5 to -15 crosses the gate at -10, which is checkpoint 1, the one due.
    car.pos = {{0, 0, -15}};
    CheckCheckpointCrossings();
    EXPECT_EQ(gCheckpoint, 2);
    // Backwards through the first one again: a warning, nothing passed.
    car.pos = {{0, 0, -5}};
    CheckCheckpointCrossings();
    EXPECT_EQ(gCheckpoint, 2);
    EXPECT_EQ(gLap, 1);
    car.pos = {{0, 0, -25}};
    CheckCheckpointCrossings();  // through both: the next one counts
    // One check passes at most the checkpoint that was due when it began: the gate at -20
    // completes the lap, and the gate at -10, crossed in the same move, does not count for the new
    // one.
    EXPECT_EQ(gCheckpoint, 1);
    EXPECT_EQ(gLap, 2);
    gSelf_car_spec = kept;
}

namespace {

// The pause hides the full-screen tints shown and the resume shows again
// those and only those: a tint made but hidden stays hidden.
class PauseTintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        ASSERT_EQ(BrBegin(), BRE_OK);
        InitTintedPolys();
        // The tests overwrite the global tint slots, so their old numbers are kept and put back at
        // the end.
        kept_[0] = gFull_screen_tints[0];
        kept_[1] = gFull_screen_tints[1];
    }
    void TearDown() override {
        gFull_screen_tints[0] = kept_[0];
        gFull_screen_tints[1] = kept_[1];
        gRace_paused = 0;
        // The tints and their camera have to go while BRender still runs, so both steps come
        // before BrEnd.
        DisposeAllTintedPolys();
        BrActorFree(gTinted_poly_camera);
        gTinted_poly_camera = nullptr;
        BrEnd();
        EndPlatformTest();
    }
    int kept_[2] = {-1, -1};
};

TEST_F(PauseTintTest, TheResumeShowsTheTintsShownBeforeThePauseAndNoOthers) {
    struct {
        const char* what;
        bool made[2], shown[2];
    } cases[] = {
        {"both shown", {true, true}, {true, true}},
        {"first shown, second hidden", {true, true}, {true, false}},
        {"both hidden", {true, true}, {false, false}},
        {"second shown, first never made", {false, true}, {false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 2; i++) {
            // A slot of -1 stands for a tint never made. The last case checks that such a slot
            // neither breaks the pause nor keeps the other tint from returning.
            gFull_screen_tints[i] = c.made[i] ? CreateTintedPoly(0, 0, 64, 48, 0, 0x808080, 128, 0) : -1;
            if (c.shown[i]) ShowTintedPoly(gFull_screen_tints[i]);
        }
        PauseRace();
        EXPECT_EQ(gRace_paused, 1);
        for (int i = 0; i < 2; i++) {
            // The test of made comes first so that visibility is never asked for a slot holding
            // -1.
            EXPECT_FALSE(c.made[i] && IsTintedPolyVisible(gFull_screen_tints[i])) << "paused, tint " << i;
        }
        ResumeRace();
        EXPECT_EQ(gRace_paused, 0);
        for (int i = 0; i < 2; i++) {
            if (c.made[i]) EXPECT_EQ(IsTintedPolyVisible(gFull_screen_tints[i]) != 0, c.shown[i]) << "tint " << i;
        }
        DisposeAllTintedPolys();
    }
}

}  // namespace
