// The game's progress record.
#include "race/game_progress.h"

// Shared globals that start with no credits, skill level 1 and race 0; gProgress and the upgrade
// arrays start zeroed.
const char kDefault_player_name[] = "RIR ARUZAV";

tGame_progress gProgress;
char gPlayer_name[kPlayer_name_capacity] = "RIR ARUZAV";
int gCredits = 0;
int gSkill_level = 1;
int gCurrent_race = 0;
int gGame_in_progress = 0;
int gAll_cars_open = 0;
int gRace_upgrade_levels[kUpgrade_category_count];
int gRace_upgrade_ceilings[kUpgrade_category_count];
