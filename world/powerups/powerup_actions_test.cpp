/*
 * Checks the got, lose and periodic actions of single power-up rows, along with the lists and
 * counters they feed. Most tests write an entry with table_.Entry and then run it through
 * RunPowerupRow, or call its actions directly on a car. They compare the returned number, which is
 * -1 for failure, and the globals that changed. The recovery test goes through UsePowerup and
 * ProcessPowerups instead, because there the end of the power-up matters.
 */
#include <gtest/gtest.h>

#include <set>

#include "commands/car_recovery.h"
#include "platform/random.h"
#include "world/powerups/powerup_test_support.h"

namespace {

using PowerupActionsTest = PowerupTest;

// Parameters that every row can read without dividing by nothing.
const std::vector<float> kFloats = {0.5f, 1.5f, 2.0f, 3.0f, 0.0f, 0.0f, 1.0f, 0.5f};

TEST_F(PowerupActionsTest, EveryRowWithALoseActionLeavesTheCarAndTheWorldAsTheyWere) {
    int tried = 0;
    for (int row = 0; row < kPowerup_action_rows; row++) {
        if (gPowerup_actions[row].lose == nullptr) {
            continue;
        }
        SCOPED_TRACE(row);
        // Each row is written to the same entry 10, so a result of 10 is the entry's own number
        // and says nothing about the row.
        tPowerup& p = table_.Entry(10, 20, 0, row, kFloats, {1, 0, 0});
        tRow_run run = RunPowerupRow(&p, &car_);
        EXPECT_EQ(run.got_result, 10);
        EXPECT_EQ(run.after_lose, std::vector<std::string>{});
        tried++;
    }
    // The loop skips rows without a lose action, so the count shows when a row loses its action.
    // Giving one more row a lose action means raising it to 36.
    EXPECT_EQ(tried, 35);
}

TEST_F(PowerupActionsTest, TheHarnessListsWhatEachRowSets) {
    struct tCase {
        int row;
        std::vector<std::string> after_got;
    };
    const tCase cases[] = {
        {1, {"gPed_speed_factor"}},
        {5, {"car"}},
        {6, {"gInstant_handbrake"}},
        {8, {"timer frozen"}},
        {14, {"gOpponent_activity_factor"}},
        {16, {"gGravity_multiplier"}},
        {23, {"gPed_no_kill"}},
        {28, {"gSwapped_controls"}},
        {29, {"gRace_timing_flag"}},
        {43, {"gPed_gravity_factor"}},
        {48, {"gView_wobble_on", "gView_wobble_amplitude"}},
        {55, {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.row);
        tPowerup& p = table_.Entry(10, 20, 0, c.row, kFloats);
        tRow_run run = RunPowerupRow(&p, &car_);
        // The vectors are compared whole, so an extra name or a different order fails as well as a
        // missing one. Row 48 has to report two names in this order.
        EXPECT_EQ(run.after_got, c.after_got);
    }
}

TEST_F(PowerupActionsTest, PlayerOnlyRowsLeaveAnOpponentsRaceAlone) {
    PowerupCar opponent;
    opponent.driver = eDriver_oppo;
    for (int row : {0, 6, 7, 8, 13, 26, 28, 29, 48}) {
        SCOPED_TRACE(row);
        tPowerup& p = table_.Entry(10, 20, 0, row, kFloats, {100, 200});
        tRow_run run = RunPowerupRow(&p, &opponent);
        // The action still counts as used for the opponent; only the player's globals must stay as
        // they were.
        EXPECT_EQ(run.got_result, 10);
        EXPECT_EQ(run.after_got, std::vector<std::string>{});
    }
}

TEST_F(PowerupActionsTest, TheTimerToggleSwitchesTwiceAndLosingItAlwaysUnfreezes) {
    tPowerup& p = table_.Entry(8, 30, 0, 8);
    p.got_action(&p, &car_);
    EXPECT_EQ(gTest_timer_frozen, 1);
    p.got_action(&p, &car_);
    EXPECT_EQ(gTest_timer_frozen, 0);
    // This third call freezes the timer again, so that the lose action has something to undo. The
    // second lose shows that it sets the timer running and does not toggle it.
    p.got_action(&p, &car_);
    p.lose_action(&p, &car_);
    EXPECT_EQ(gTest_timer_frozen, 0);
    p.lose_action(&p, &car_);
    EXPECT_EQ(gTest_timer_frozen, 0);
}

TEST_F(PowerupActionsTest, FreeRecoveriesShowTheirCountAndEndAtNone) {
    ResetFreeRecoveries();
    table_.Entry(26, 0, 0, 26, {}, {2});
    ASSERT_EQ(UsePowerup(&car_, 26, 0, 0, 0), 26);
    EXPECT_EQ(GetFreeRecoveries(), 2);
    ProcessPowerups(40);
    EXPECT_EQ(gPowerups[26].counter, 2);
    ResetFreeRecoveries();
    ProcessPowerups(40);
    // ProcessPowerups tests the counter before it runs the periodic action. The call that brings
    // the counter to 0 therefore leaves the power-up active, and the next call ends it.
    EXPECT_EQ(gPowerups[26].counter, 0);
    EXPECT_NE(gPowerups[26].start_time, 0u);
    ProcessPowerups(40);
    EXPECT_EQ(gPowerups[26].start_time, 0u);
    EXPECT_EQ(car_.power_up_slots[26], 0);
}

TEST_F(PowerupActionsTest, ARandomKickSparesACarWhoseFirstFactorIsAboveOne) {
    tPowerup& p = table_.Entry(30, -1, 0, 30, {2.0f, 4.0f, 0.5f, 0.5f});
    car_.power_up_factors[0] = 1.5f;
    tRow_run run = RunPowerupRow(&p, &car_);
    // A spared car still returns the entry's number, so only the empty list shows that no kick was
    // given.
    EXPECT_EQ(run.got_result, 30);
    EXPECT_EQ(run.after_got, std::vector<std::string>{});
    car_.power_up_factors[0] = 1.0f;
    car_.race_flags[1] = car_.race_flags[2] = 1;  // no crushing, no unit damage
    run = RunPowerupRow(&p, &car_);
    EXPECT_GT(car_.body->velocity.v[1], 0.0f);
}

TEST_F(PowerupActionsTest, AnUpgradeThatCannotRaiseItsCategoryRaisesAnotherAndNamesIt) {
    table_.Entry(67, -1, 0, 46, {}, {1, 0, 0});
    tPowerup& power = table_.Entry(68, -1, 0, 46, {}, {0, 1, 0});
    table_.Entry(69, -1, 0, 46, {}, {0, 0, 1});
    std::set<int> results;
    SeedRandom(7);
    for (int k = 0; k < 24; k++) {
        // Levels 0 and 2 start each round at zero and level 1 at its maximum, so just one of the
        // outer two can rise. The returned number must name that one: 67 for level 0, 69 for level
        // 2.
        car_.upgrade_levels[0] = car_.upgrade_levels[2] = 0;
        car_.upgrade_levels[1] = car_.upgrade_maxima[1];
        int r = power.got_action(&power, &car_);
        results.insert(r);
        EXPECT_EQ(car_.upgrade_levels[1], car_.upgrade_maxima[1]);
        EXPECT_EQ(car_.upgrade_levels[0] + car_.upgrade_levels[2], 1);
        EXPECT_EQ(r == 67, car_.upgrade_levels[0] == 1);
    }
    // With a fixed seed, 24 rounds must reach both of the other categories.
    EXPECT_EQ(results, (std::set<int>{67, 69}));
}

TEST_F(PowerupActionsTest, AnUpgradeWithNothingLeftToRaiseGivesCreditsAndFails) {
    int credits = 0;
    static int* sink;
    // The callback captures nothing, so it reaches the local count through a static pointer.
    sink = &credits;
    gRace_events.award_credits = [](int amount) { *sink += amount; };
    gUpgrade_powerup_credits[0][gSkill_level] = 750.0f;
    tPowerup& all = table_.Entry(86, -1, 0, 46, {}, {1, 1, 1});
    for (int k = 0; k < kUpgrade_kinds; k++) car_.upgrade_levels[k] = car_.upgrade_maxima[k];
    EXPECT_EQ(all.got_action(&all, &car_), -1);
    EXPECT_EQ(credits, 750);
}

TEST_F(PowerupActionsTest, CloakingOutsideANetworkGameChangesNothingButCountsAsUsed) {
    tPowerup& p = table_.Entry(97, 20, 0, 54);
    tRow_run run = RunPowerupRow(&p, &car_);
    EXPECT_EQ(run.got_result, 97);
    EXPECT_EQ(run.after_got, std::vector<std::string>{});
    EXPECT_EQ(CloakedCarCount(), 0);
}

TEST_F(PowerupActionsTest, CloakingInANetworkGameListsAtMostElevenCars) {
    gNet_mode = 2;
    tPowerup& p = table_.Entry(54, 20, 0, 54);
    std::vector<PowerupCar> cars(13);
    for (PowerupCar& c : cars) {
        // All 13 cars get the success number, including those that find the list full.
        EXPECT_EQ(p.got_action(&p, &c), 54);
    }
    EXPECT_EQ(CloakedCarCount(), kMax_cloaked_cars);
    // The list is emptied while the cars it was given still exist.
    ClearCloakedCars();
}

TEST_F(PowerupActionsTest, AViewWobbleOfNoPeriodKeepsTheViewSteady) {
    tPowerup& p = table_.Entry(48, 15, 0, 48, {0.2f, 0.0f, 0.0f});
    ASSERT_EQ(p.got_action(&p, &car_), 48);
    EXPECT_EQ(gView_wobble_period, 0.0f);
    p.periodic_action(&p, 40);  // no division by the empty period
    p.lose_action(&p, &car_);
    EXPECT_EQ(gView_wobble_on, 0);
}

TEST_F(PowerupActionsTest, ARepulseOfNoRangeHitsNothing) {
    tPowerup& p = table_.Entry(38, -1, -3, 38, {15.0f, 0.3f, 1.0f, 0.0f});
    EXPECT_EQ(p.got_action(&p, &car_), -1);
}

TEST_F(PowerupActionsTest, ANetworkTimeBonusGivesTheGeneralPowerupAndNeverItself) {
    int saved = gNet_time_bonus_powerup;
    gNet_mode = 2;
    tPowerup& bonus = table_.Entry(11, -1, 0, 11, {}, {10, 30});
    table_.Entry(74, -1, 0, 1, {0.5f});
    gNet_time_bonus_powerup = 74;
    EXPECT_EQ(bonus.got_action(&bonus, &car_), 74);
    EXPECT_EQ(gPed_speed_factor, 0.5f);
    // Naming the bonus as its own gift must fail with -1 and not call itself again. The setting is
    // put back afterwards by hand.
    gNet_time_bonus_powerup = 11;
    EXPECT_EQ(bonus.got_action(&bonus, &car_), -1);
    gNet_time_bonus_powerup = saved;
}

TEST_F(PowerupActionsTest, PedestrianRowsThatFindNobodyFail) {
    for (int row : {37, 45, 49, 50}) {
        SCOPED_TRACE(row);
        tPowerup& p = table_.Entry(40, -1, -3, row, kFloats);
        EXPECT_EQ(p.got_action(&p, &car_), -1);
    }
}

}  // namespace
