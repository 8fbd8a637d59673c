// The game's and the race's state.
#include "race/race_state.h"

// Holds the game's state in globals: it starts in eGame_intro with outcome -1, zero counters and
// no root actor.
int gGame_state = eGame_intro;
int gRace_outcome = -1;
int gRace_over_time = 0;
int gCountdown = 0;
int gCheckpoint = 0;
int gCheckpoint_count = 0;
int gLap = 0;
int gTotal_laps = 0;
int gPlayer_upgrade_level[kUpgrade_category_count];
int gPlayer_upgrade_ceiling[kUpgrade_category_count];

br_actor* gRoot_actor = nullptr;
br_actor* gEffects_actor = nullptr;
br_matrix34 gCamera_to_world;
br_material* gDefault_track_material = nullptr;

// Static storage makes the pointers in both arrays null until they are set.
br_actor* gDepth_bias_roots[kDepth_bias_root_count];
br_pixelmap* gDepth_shade_tables[kDepth_shade_table_count];
