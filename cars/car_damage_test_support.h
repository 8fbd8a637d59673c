// Shared helpers of the damage tests: cars with a body on a box, the game
// globals the damage reads set to plain values (and put back afterwards).
#ifndef CARS_CAR_DAMAGE_TEST_SUPPORT_H
#define CARS_CAR_DAMAGE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "cars/car.h"
#include "cars/car_contacts.h"
#include "cars/car_damage.h"
#include "cars/test_car_test_support.h"
#include "game/frame_render.h"
#include "game/game_flow.h"
#include "game/race_headups.h"
#include "game/race_setup.h"
#include "kit/actor.h"
#include "network/network.h"
#include "physics/prax.h"
#include "platform/random.h"
#include "race/game_progress.h"
#include "race/general_tables.h"
#include "race/race_info.h"
#include "race/race_state.h"

// Gives each damage test a known race state and cars to hit, so that results depend on the test's
// own inputs. SetUp first keeps copies of the globals that will be restored, then fills in plain
// values; TearDown destroys the cars and puts the copies back. MakeCar builds a car the fixture
// owns, and MakePlayer also points gSelf_car_spec at it.
class DamageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_self_ = gSelf_car_spec;
        saved_info_ = gRace_info;
        std::memcpy(saved_rows_, gCar_general_rows, sizeof(saved_rows_));
        saved_camera_ = gCamera_to_world;
        // The copies above must come first: the race fields below lie inside gRace_info, so a
        // later save would keep the test's values.
        gNet_mode = eNet_mode_none;
        gSkill_level = 1;
        gRace_count = 0;
        gRace_info.race_index = 0;
        gRace_info.opponent_count = 0;
        gRace_info.race = nullptr;
        gRace_outcome = -1;
        gRace_over_time = 0;
        gTimer_frozen = 0;
        gCredits = 0;
        gRace_time_left = 0;
        gKnock_out_count = 0;
        for (int c = 0; c < kGeneral_column_count; c++) {
            gCar_general_rows[kCar_row_damage][c] = 1.0f;
            gCar_general_rows[kCar_row_offensive][c] = 1.0f;
        }
        // Every skill level gets the same awards, so gSkill_level does not affect which values a
        // test sees.
        for (int s = 0; s < kSkill_level_count; s++) {
            gHit_credit_factors[s] = 10.0f;
            gHit_time_factors[s] = 0.5f;
            gWasted_credit_factors[s] = 1000.0f;
            gWasted_time_awards[s] = 30;
        }
        for (int i = 0; i < kLevel_factor_count; i++) {
            gArmour_level_factors[i] = gOffensive_level_factors[i] = 1.0f;
        }
        BrMatrix34Identity(&gCamera_to_world);
        for (tMaterial_modifiers& m : gRace_info.material_modifiers) {
            m = tMaterial_modifiers{1.0f, 1.0f, 1.0f, 0.0f, -1, -1, -1, 0.0f, 0, nullptr};
        }
        ResetContactSmashCalls();
        // A fixed seed gives each test the same random sequence, whatever ran before it.
        SeedRandom(1);
    }
    void TearDown() override {
        // After MakePlayer, gSelf_car_spec dangles from here until the next line restores it.
        made_.clear();
        gSelf_car_spec = saved_self_;
        gRace_info = saved_info_;
        std::memcpy(gCar_general_rows, saved_rows_, sizeof(saved_rows_));
        gCamera_to_world = saved_camera_;
        gNet_mode = eNet_mode_none;
        gRace_outcome = -1;
        gRace_over_time = 0;
        gKnock_out_count = 0;
        ResetContactSmashCalls();
    }

    // A car on a box 1 wide, 0.6 high and 2 long about its origin, its
    // centre of mass at the origin, standing still at the world's origin.
    tCar_spec* MakeCar(int driver) {
        // The vector holds pointers, so cars handed out earlier stay where they are when it grows.
        // They live until TearDown.
        made_.push_back(std::make_unique<TestCar>(driver));
        TestCar* car = made_.back().get();
        car->At(0.0f, 0.0f, 0.0f).WithBody(1.0f, {{{-0.5f, -0.3f, -1.0f}}, {{0.5f, 0.3f, 1.0f}}});
        car->crush_term = 0.7f;
        car->mass_multiplier = 1.0f;
        car->last_impact_direction = eImpact_none;
        for (float& f : car->power_up_factors) {
            f = 1.0f;
        }
        return car;
    }
    // The player's car.
    tCar_spec* MakePlayer() {
        tCar_spec* car = MakeCar(eDriver_local_human);
        // A second call moves gSelf_car_spec to the newer car; the earlier one stays alive in
        // made_.
        gSelf_car_spec = car;
        return car;
    }

  private:
    std::vector<std::unique_ptr<TestCar>> made_;
    tCar_spec* saved_self_ = nullptr;
    tRace_info saved_info_;
    float saved_rows_[2][kGeneral_column_count];
    br_matrix34 saved_camera_;
};

#endif
