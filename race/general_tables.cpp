// The game-wide tuning values.
#include "race/general_tables.h"

// Storage for the tuning values, read elsewhere as plain globals. Apart from
// gGeneral_recovery_prices they have no initialiser, so they hold zero until they are filled. In
// an 11-column table network game type t is column 3 + t, so type 7 is column 10.
float gCamera_hither;
float gChase_camera_hither;
int gDim_factor;
float gHit_credit_factors[kSkill_level_count];
float gHit_time_factors[kSkill_level_count];
float gWasted_credit_factors[kSkill_level_count];
int gWasted_time_awards[kSkill_level_count];
float gWheel_damage_factors[2][kSkill_level_count];
int gWheel_damage_values[2][kSkill_level_count];
int gCheckpoint_credits[kSkill_level_count];
int gJump_start_price[kSkill_level_count];
int gCredits_per_second_left[kSkill_level_count];
float gPlayer_car_control_values[kSkill_level_count];
char gPlayer_car_resolution_file[kPlayer_car_file_capacity];
int gOpponent_startup_values[2];
int gUpgrade_start_values[3][kGeneral_column_count];
int gUpgrade_ceilings[3][kGeneral_column_count];
int gUpgrade_race_levels[3][kGeneral_column_count];
int gUpgrade_price[kGeneral_column_count];
// The lambda runs once, at static initialisation. The empty braces zero the trade-in values and
// recovery costs, then the default repair costs go in, such as 4.0 for column 2. Code that fills
// the other prices must leave these in place.
tRecovery_prices gGeneral_recovery_prices = [] {
    tRecovery_prices prices{};
    SetDefaultRepairPrices(&prices);
    return prices;
}();
float gUpgrade_powerup_credits[2][kGeneral_column_count];
float gArmour_level_factors[kLevel_factor_count];
float gPower_level_factors[kLevel_factor_count];
float gOffensive_level_factors[kLevel_factor_count];
int gNet_time_bonus_powerup;
int gStarting_credits[kSkill_level_count];
float gCredit_ceilings[kGeneral_column_count];
float gCar_general_rows[2][kGeneral_column_count];
int gTinted_poly_time_ms;
int gPickup_respawn_ms;
float gDefault_gravity_multiplier;
float gDemo_screen_time;
float gDemo_nag_time;
int gSingle_player_credit_seconds;
int gNet_credit_period_ms[8];
int gTail_link_count;
float gTail_link_mass;
float gTail_ball_mass;
float gMine_mass;
