// The game-wide tuning values read from GENERAL.TXT: per skill level (3
// columns) or per skill level and network game type (11 columns).
#ifndef RACE_GENERAL_TABLES_H
#define RACE_GENERAL_TABLES_H

#include "platform/keyboard.h"

enum {
    kSkill_level_count = 3,
    kGeneral_column_count = 11,  // 3 skill levels + 8 network game types
    kLevel_factor_count = 100,
    kGame_action_count = kKey_action_count,
    kPlayer_car_file_capacity = 32
};

extern float gCamera_hither;        // doubled
extern float gChase_camera_hither;  // doubled; the first when the line has one value
extern int gDim_factor;
// The rewards of damage dealt to another car, per skill level: lines 7
// (credits per damage dealt), 9 (seconds per damage dealt), 14 (credits of
// wasting a car, times its toughness squared) and 15 (seconds for wasting
// a car).
extern float gHit_credit_factors[kSkill_level_count];
extern float gHit_time_factors[kSkill_level_count];
extern float gWasted_credit_factors[kSkill_level_count];
extern int gWasted_time_awards[kSkill_level_count];
extern float gWheel_damage_factors[2][kSkill_level_count];
extern int gWheel_damage_values[2][kSkill_level_count];
extern int gCheckpoint_credits[kSkill_level_count];
extern int gJump_start_price[kSkill_level_count];
extern int gCredits_per_second_left[kSkill_level_count];
extern float gPlayer_car_control_values[kSkill_level_count];
extern char gPlayer_car_resolution_file[kPlayer_car_file_capacity];
extern int gOpponent_startup_values[2];
// Upgrade tables: rows armour, power, offensive.
extern int gUpgrade_start_values[3][kGeneral_column_count];  // table 1
extern int gUpgrade_ceilings[3][kGeneral_column_count];      // table 2
extern int gUpgrade_race_levels[3][kGeneral_column_count];   // table 3
extern int gUpgrade_price[kGeneral_column_count];
// The car-recovery and repair prices: a recovery's cost, an upgrade
// level's trade-in value and the repair cost of one damage point, per
// column; and whether repairs cost nothing. GENERAL.TXT has no line for the
// repair costs: they start as the defaults below.
struct tRecovery_prices {
    int trade_in_value[kGeneral_column_count];
    float recovery_cost[kGeneral_column_count];
    float repair_cost_per_point[kGeneral_column_count];
    int free_repairs;
};
// Per skill level (easy, normal, hard), then per network game type 0..7.
constexpr float kDefault_repair_cost_per_point[kGeneral_column_count] = {2.0f, 3.0f, 4.0f, 3.0f, 3.0f, 3.0f,
                                                                         3.0f, 3.0f, 3.0f, 3.0f, 3.0f};
constexpr int kDefault_free_repairs = 0;
inline void SetDefaultRepairPrices(tRecovery_prices* prices) {
    for (int c = 0; c < kGeneral_column_count; c++) {
        prices->repair_cost_per_point[c] = kDefault_repair_cost_per_point[c];
    }
    prices->free_repairs = kDefault_free_repairs;
}
extern tRecovery_prices gGeneral_recovery_prices;
extern float gPowerup_general_rows[2][kGeneral_column_count];
// Geometric tables by upgrade level.
extern float gArmour_level_factors[kLevel_factor_count];
extern float gPower_level_factors[kLevel_factor_count];
extern float gOffensive_level_factors[kLevel_factor_count];
extern int gPowerup_general_value;
extern int gStarting_credits[kSkill_level_count];
extern float gCredit_ceilings[kGeneral_column_count];
// Lines 64..67, two 11-column rows of the cars: row 0 the damage factor
// of a crash, row 1 the offensive difficulty value of a human car.
enum { kCar_row_damage = 0, kCar_row_offensive = 1 };
extern float gCar_general_rows[2][kGeneral_column_count];
extern int gTinted_poly_time_ms;
extern int gPowerup_time_ms;
extern float gDefault_gravity_multiplier;
extern float gDemo_screen_time;
extern float gDemo_nag_time;
extern int gSingle_player_credit_seconds;
extern int gNet_credit_period_ms[8];  // 0: no credits over time
extern int gPowerup_model_value;
extern float gPowerup_model_real;
extern float gPed_hit_value;  // line 82: the tail power-up ball's mass
extern float gPowerup_real_value;

#endif
