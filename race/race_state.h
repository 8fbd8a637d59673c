// The state of the game and of the race being run that the simulation
// reads: the game state, the countdown, laps and checkpoints, the outcome,
// the skill, the player's upgrade levels and the scene's roots.
#ifndef RACE_RACE_STATE_H
#define RACE_RACE_STATE_H

#include "kit/maths.h"
#include "platform/actor_utilities.h"  // gNon_track_actor
#include "race/game_progress.h"

struct br_actor;
struct br_material;
struct br_pixelmap;

enum tGame_state {
    eGame_intro = 0,
    eGame_after_intro = 1,
    eGame_main_menus = 2,
    eGame_intro_again = 3,
    eGame_start_race = 4,
    eGame_race = 5,
    eGame_quit = 6
};
enum { kUpgrade_armour = 0, kUpgrade_power = 1, kUpgrade_offensive = 2 };

extern int gGame_state;
extern int gRace_outcome;    // -1 while the race runs
extern int gRace_over_time;  // the end-of-race countdown, ms; 0 when none
extern int gCountdown;
// The per-race counts: the player's checkpoint and lap, and the race's.
extern int gCheckpoint;
extern int gCheckpoint_count;
extern int gLap;
extern int gTotal_laps;
extern int gPlayer_upgrade_level[kUpgrade_category_count];
extern int gPlayer_upgrade_ceiling[kUpgrade_category_count];

// A skill level as an index of the general tables (0..2); a level out of
// range reads as 1. SkillIndex is the current game's.
inline int SkillIndexOf(int skill_level) { return skill_level < 0 || skill_level > 2 ? 1 : skill_level; }
inline int SkillIndex() { return SkillIndexOf(gSkill_level); }

// The scene's roots.
extern br_actor* gRoot_actor;
extern br_actor* gEffects_actor;
extern br_matrix34 gCamera_to_world;
extern br_material* gDefault_track_material;

enum { kDepth_bias_root_count = 5, kDepth_shade_table_count = 4 };
// The depth-bias roots: smash pieces, shadows, oil spills, skid marks.
enum { kBias_root_smash = 1, kBias_root_shadows = 2, kBias_root_oil = 3, kBias_root_skids = 4 };
extern br_actor* gDepth_bias_roots[kDepth_bias_root_count];
// DEPTHCUE.TAB, FOG.TAB, ACIDFOG.TAB, BLUEGIT.TAB.
extern br_pixelmap* gDepth_shade_tables[kDepth_shade_table_count];

#endif
