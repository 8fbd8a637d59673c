/*
 * Checks the opponent set-up, the category lookups, the staggered start and the status codes
 * against a small made-up grid, and separately the car health figure. The fixture points the race
 * globals at its own five opponents, so each test can alter the grid or the skill level, call
 * InitOpponents and compare the records with values worked out by hand. The health test needs none
 * of this and builds its own cars.
 */
#include "ai/opponent_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ai/ai.h"
#include "cars/car.h"
#include "cars/car_damage.h"
#include "cars/non_car_objects.h"
#include "network/network.h"
#include "platform/random.h"
#include "race/game_progress.h"
#include "race/opponent_list.h"
#include "race/race_info.h"
#include "race/race_state.h"

namespace {

// Lends its members to the game's globals for the length of one test. The records keep pointers
// into cars_, so nothing set up here may be used after the fixture has gone.
class OpponentRecordsTest : public ::testing::Test {
  protected:
    enum { kOpponents = 5 };
    void SetUp() override {
        saved_info_ = gRace_info;
        saved_self_ = gSelf_car_spec;
        saved_opponents_ = gOpponents;
        saved_count_ = gNumber_of_opponents;
        // A fixed seed makes the random picks and delays repeat from run to run.
        SeedRandom(7);
        std::memset(&race_, 0, sizeof(race_));
        std::memset(listed_, 0, sizeof(listed_));
        gOpponents = listed_;
        gNumber_of_opponents = kOpponents;
        gSelf_car_spec = &player_;
        gRace_info = tRace_info{};
        gRace_info.race = &race_;
        for (int i = 0; i < kOpponents; i++) {
            cars_[i] = tCar_spec{};
            std::snprintf(cars_[i].driver_name, sizeof(cars_[i].driver_name), "Driver %d", i);
            // Strength 3 adds 0.25 * 2 = 0.5 to the aggression sum, the baseline that the
            // aggression test compares with.
            listed_[i].strength_rating = 3;
            gRace_info.opponents[i] = {i, -1 - i, &cars_[i]};
        }
        gRace_info.opponent_count = kOpponents;
        // InitOpponents makes opponent records in this mode alone; the network test overrides it.
        gNet_mode = 0;
        gCountdown = 0;
        // InitOpponents reads this variable and not the real clock, so the tests can expect exact
        // times.
        gAI_time = 1000;
    }
    void TearDown() override {
        gRace_info = saved_info_;
        gSelf_car_spec = saved_self_;
        gOpponents = saved_opponents_;
        gNumber_of_opponents = saved_count_;
        // The tables still hold pointers to cars that are about to be destroyed; zero counts keep
        // later lookups from reaching them.
        gNum_opponent_specs = 0;
        gOpponent_car_count = 0;
        gNet_mode = 0;
    }
    tRace_record race_;
    tOpponent listed_[kOpponents];
    tCar_spec cars_[kOpponents];
    tCar_spec player_{};
    tRace_info saved_info_;
    tCar_spec* saved_self_;
    tOpponent* saved_opponents_;
    int saved_count_;
};

TEST_F(OpponentRecordsTest, EachGridOpponentGetsARecordAndAnIdByItsPlaceAmongOpponents) {
    // An entry without an opponent (and so without a car) is skipped; the
    // ids stay consecutive.
    gRace_info.opponents[1].index = -1;
    // Emptying the second grid place separates the two numberings: car 2 becomes record 1 with ID
    // 0x201, yet its index into gOpponents stays 2.
    gRace_info.opponents[1].car = nullptr;
    InitOpponents(&gRace_info);
    ASSERT_EQ(gNum_opponent_specs, kOpponents - 1);
    const int expected_cars[] = {0, 2, 3, 4};
    for (int i = 0; i < gNum_opponent_specs; i++) {
        EXPECT_EQ(gOpponent_specs[i].car_spec, &cars_[expected_cars[i]]);
        EXPECT_EQ(cars_[expected_cars[i]].car_ID, 0x200 + i);
        EXPECT_EQ(gOpponent_specs[i].index, expected_cars[i]);
        EXPECT_EQ(gOpponent_specs[i].flags, static_cast<uint32_t>(kOpponent_materialised | kOpponent_choose_objective));
        // The clock at set-up plus the hold, written out because the constant is private to the
        // source file.
        EXPECT_EQ(gOpponent_specs[i].run_from_time, 1000u + 268435455u);
        EXPECT_EQ(listed_[expected_cars[i]].pursuit_level, 10);
    }
    // The watch list: the player's car first, then the opponents'.
    ASSERT_EQ(gOpponent_car_count, kOpponents);
    EXPECT_EQ(gOpponent_cars[0], &player_);
    EXPECT_EQ(gOpponent_cars[1], &cars_[0]);
    EXPECT_EQ(gOpponent_cars[2], &cars_[2]);
    EXPECT_EQ(GetCarCount(eVehicle_opponent), kOpponents - 1);
    EXPECT_EQ(GetCarSpec(eVehicle_opponent, 1), &cars_[2]);
    EXPECT_EQ(GetOpponentSpecOfCar(&cars_[2]), &gOpponent_specs[1]);
    // The player's ID is still zero, which is the eVehicle_self category and has no table to
    // search.
    EXPECT_EQ(GetOpponentSpecOfCar(&player_), nullptr);
}

TEST_F(OpponentRecordsTest, CategoriesCountAndNameTheirCars) {
    InitOpponents(&gRace_info);
    EXPECT_EQ(GetCarCount(eVehicle_self), 1);
    EXPECT_EQ(GetCarSpec(eVehicle_self, 0), &player_);
    EXPECT_EQ(GetCarCount(eVehicle_net_player), 0);
    EXPECT_EQ(GetCarCount(eVehicle_cop), 0);
    EXPECT_EQ(GetCarCount(eVehicle_drone), 0);
    // This passes through PDEnterDebugger before null comes back, so the test relies on that call
    // returning.
    EXPECT_EQ(GetCarSpec(eVehicle_drone, 0), nullptr);
    // The first index past the end; together with -1 below it tests both sides of the bounds
    // check.
    EXPECT_EQ(GetCarSpec(eVehicle_opponent, kOpponents), nullptr);
    EXPECT_EQ(GetCarSpec(eVehicle_opponent, -1), nullptr);
    // A value that names no category counts as 0, so even index 0 is refused.
    EXPECT_EQ(GetCarSpec(9, 0), nullptr);
    EXPECT_STREQ(GetCarName(eVehicle_opponent, 3), "Driver 3");
    // The lookup yields no car, and the name falls back to the placeholder instead of null.
    EXPECT_STREQ(GetCarName(eVehicle_opponent, 99), "???");
    EXPECT_STREQ(GetCarName(eVehicle_cop, 0), "Faceless Cop");
    EXPECT_STREQ(GetCarName(eVehicle_drone, 0), "Innocent Civilian");
    EXPECT_EQ(GetCarName(eVehicle_non_car, 0), nullptr);
}

// The loose objects' category is the active non-car list, in its order.
TEST_F(OpponentRecordsTest, TheNonCarCategoryIsTheActiveObjectList) {
    tNon_car_spec objects[2] = {};
    gActive_non_car_list[0] = &objects[0];
    gActive_non_car_list[1] = &objects[1];
    gNum_active_non_cars = 2;
    EXPECT_EQ(GetCarCount(eVehicle_non_car), 2);
    for (int i = 0; i < 2; i++) {
        // The result is typed as a car but really points to a loose object, so it is compared
        // through the vehicle head that both share.
        EXPECT_EQ(static_cast<tVehicle_head*>(GetCarSpec(eVehicle_non_car, i)), &objects[i]) << i;
    }
    EXPECT_EQ(GetCarSpec(eVehicle_non_car, 2), nullptr);
    EXPECT_EQ(GetOpponentSpecOfCar(GetCarSpec(eVehicle_non_car, 0)), nullptr);
    // The pointers are still in the list at this stage; the count alone must make them
    // unreachable.
    gNum_active_non_cars = 0;
    EXPECT_EQ(GetCarCount(eVehicle_non_car), 0);
    EXPECT_EQ(GetCarSpec(eVehicle_non_car, 0), nullptr);
    // The objects are local to this test, so the global list must not keep their addresses.
    gActive_non_car_list[0] = gActive_non_car_list[1] = nullptr;
}

// The grid still lists five opponents; the mode alone keeps them out. The one watchable car left
// is the player's.
TEST_F(OpponentRecordsTest, ANetworkGameHasNoOpponents) {
    gNet_mode = 2;
    InitOpponents(&gRace_info);
    EXPECT_EQ(GetCarCount(eVehicle_opponent), 0);
    EXPECT_EQ(gOpponent_car_count, 1);
}

TEST_F(OpponentRecordsTest, AttitudesFollowTheRaceNastiness) {
    struct Case {
        int racing;
        float nastiness;
        // How many opponents must end at each attitude. Which ones they are is random, so the test
        // compares totals.
        int twos, ones, threes;
    } cases[] = {
        {4, 1.0f, 2, 0, 0},   // trunc 2.4 and trunc 0.8
        {5, 1.0f, 3, 1, 0},   // trunc 3.0 and trunc 1.0
        {5, 10.0f, 0, 0, 5},  // nasty races: every opponent pursues
    };
    for (const Case& c : cases) {
        // Shortens the grid without altering its entries, so the cases can use different numbers
        // of cars.
        gRace_info.opponent_count = c.racing;
        race_.real_value = c.nastiness;
        // Starts each case afresh, since set-up rebuilds the records and their attitudes.
        InitOpponents(&gRace_info);
        int counts[4] = {};
        for (int i = 0; i < gNum_opponent_specs; i++) {
            counts[gOpponent_specs[i].attitude]++;
        }
        EXPECT_EQ(counts[2], c.twos) << c.racing << " at " << c.nastiness;
        EXPECT_EQ(counts[1], c.ones) << c.racing << " at " << c.nastiness;
        EXPECT_EQ(counts[3], c.threes) << c.racing << " at " << c.nastiness;
    }
}

TEST_F(OpponentRecordsTest, BigBangFallsWithSkillAndAggressionRisesWithStrength) {
    gRace_count = 10;
    // At index 0, p is 2 and its tens floor to 0, so the skill level alone moves gBig_bang, by 10
    // a step from 70.
    gRace_info.race_index = 0;
    // Strength 5 adds 0.25 * 4 = 1.0 where the others add 0.5. At skill level 1 that gives 2.5 / 3
    // against 2.0 / 3.
    listed_[0].strength_rating = 5;
    race_.real_value = 1.0f;
    const int expected[] = {70, 60, 50};
    for (int skill = 0; skill < 3; skill++) {
        gSkill_level = skill;
        InitOpponents(&gRace_info);
        EXPECT_EQ(gBig_bang, expected[skill]);
        EXPECT_FLOAT_EQ(gOpponent_specs[0].aggression, (1.0f + 0.5f * skill + 1.0f) / 3.0f);
        EXPECT_FLOAT_EQ(gOpponent_specs[1].aggression, (1.0f + 0.5f * skill + 0.5f) / 3.0f);
    }
    // TearDown does not touch the skill level, so it is set here for the tests that follow.
    gSkill_level = 1;
}

TEST_F(OpponentRecordsTest, StaggeredStartsAreCappedByTheSecondsLeft) {
    InitOpponents(&gRace_info);
    // The cap of 1000 ms equals the smallest possible draw, so each release time is known exactly.
    StaggerOpponentStarts(1.0f);
    for (int i = 0; i < gNum_opponent_specs; i++) {
        EXPECT_EQ(gOpponent_specs[i].run_from_time, gAI_time + 1000);
    }
    // A second call replaces the earlier times. The cap of 3000 ms lies above the largest draw, so
    // the range is all that can be checked.
    StaggerOpponentStarts(3.0f);
    for (int i = 0; i < gNum_opponent_specs; i++) {
        EXPECT_GE(gOpponent_specs[i].run_from_time, gAI_time + 1000);
        EXPECT_LE(gOpponent_specs[i].run_from_time, gAI_time + 2500);
    }
}

TEST_F(OpponentRecordsTest, StatusFollowsTheStartTheStruggleAndTheObjective) {
    InitOpponents(&gRace_info);
    tOpponent_spec* opponent = &gOpponent_specs[0];
    tCar_spec* car = opponent->car_spec;
    // The opponent is also still held at this stage, which shows that the countdown takes priority
    // over waiting.
    gCountdown = 3;
    EXPECT_EQ(GetOpponentStatus(car), eOpponent_status_countdown);
    gCountdown = 0;
    EXPECT_EQ(GetOpponentStatus(car), eOpponent_status_waiting);
    // Zero lies before the clock's 1000, so the opponent counts as released and the rows below
    // reach the later tests.
    opponent->run_from_time = 0;
    const struct {
        int objective;
        // Any value other than 0 means struggling; 500 is just a sample time.
        uint32_t struggle_start;
        int status;
    } cases[] = {
        {eObjective_complete_race, 0, eOpponent_status_racing},
        {eObjective_pursue_and_twat, 0, eOpponent_status_pursuing},
        {eObjective_run_away, 0, eOpponent_status_running_away},
        {eObjective_frozen, 0, eOpponent_status_frozen},
        {eObjective_get_near_player, 0, eOpponent_status_other},
        {eObjective_complete_race, 500, eOpponent_status_struggling},
        {eObjective_get_near_player, 500, eOpponent_status_other},
    };
    for (const auto& c : cases) {
        opponent->objective = c.objective;
        opponent->follow.struggle_start = c.struggle_start;
        EXPECT_EQ(GetOpponentStatus(car), c.status) << c.objective << " " << c.struggle_start;
    }
    // Set last because it outranks everything before it, including the struggle left by the final
    // row.
    car->knocked_out = 1;
    EXPECT_EQ(GetOpponentStatus(car), eOpponent_status_knocked_out);
}

TEST(CarHealth, TheWorstPartDecidesOnceItIsBadlyDamaged) {
    struct Case {
        // Damage levels, then the expected health. One part at 80 gives 100 - 80 = 20, though the
        // mean damage is 20. One part at 40 gives 90, which is 100 less the mean of the four
        // figures, 10. The wheels enter that mean as a single figure.
        int engine, transmission, driver, wheels, health;
    } cases[] = {
        {80, 0, 0, 0, 20}, {60, 60, 60, 60, 40}, {10, 10, 10, 10, 90}, {0, 0, 0, 0, 100},
        {0, 0, 0, 99, 1},  {75, 75, 75, 75, 25}, {40, 0, 0, 0, 90},
    };
    for (const Case& c : cases) {
        // A new car for each row, so the knocked_out set at the end of one does not carry into the
        // next.
        tCar_spec car{};
        car.zorevu_units[eUnit_engine].zorevu_level = c.engine;
        car.zorevu_units[eUnit_transmission].zorevu_level = c.transmission;
        car.zorevu_units[eUnit_driver].zorevu_level = c.driver;
        for (int unit : {eUnit_lf_wheel, eUnit_rf_wheel, eUnit_lr_wheel, eUnit_rr_wheel}) {
            car.zorevu_units[unit].zorevu_level = c.wheels;
        }
        // Brakes and steering do not count.
        car.zorevu_units[eUnit_steering].zorevu_level = 99;
        EXPECT_EQ(CalcCarHealth(&car), c.health) << c.engine << " " << c.transmission << " " << c.wheels;
        // Being knocked out overrides the damage: even the undamaged row must now give 0.
        car.knocked_out = 1;
        EXPECT_EQ(CalcCarHealth(&car), 0);
    }
}

}  // namespace
