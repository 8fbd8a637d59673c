// The races list (RACES.TXT, NETRACES.TXT), the race groups and the
// current race's information.
//
// A race record in the file, one data line per item: the name line (the
// whole line); one line of two name tokens; the opponent count; the
// listed-opponent count n, then n lines of one opponent index each; the
// race's real; one line of integers ended by a negative one (the extra
// list); one line of two integers (the lap count and the network group
// start); the kind; one line of three starting times in seconds (per skill);
// by kind one line of values: kinds 1 and 2 a count and that many target
// integers, kind 4 two integers, kind 5 three, kinds 0 and 3 one; one line
// of three awards (triple 0, per skill), and for kind 0 two more such lines;
// a file name or "none"; an integer whose lowest bit is the flag. The list
// ends with a line "END".
#ifndef GAME_RACES_H
#define GAME_RACES_H

#include "kit/maths.h"
#include "world/track.h"

struct br_pixelmap;
struct tCar_spec;
struct tRace_group;

enum {
    kRace_name_field = 32,
    kRace_file_name_capacity = 32,
    kMax_listed_opponents = 16,
    kMax_race_count = 100,  // the saved games keep 100 play counts
    kMax_race_targets = 100,
    kRace_award_triples = 3,
    kRace_info_award_triples = 4,
    kMax_net_start_points = 24
};

enum {
    kRace_checkpoints = 0,
    kRace_kill_targets,
    kRace_ped_targets,
    kRace_checkpoints_2,
    kRace_variable_4,
    kRace_variable_5
};

struct tRace_record {
    char name[kRace_name_field];
    char name_tokens[2][kRace_name_field];     // the two tokens of the second line
    char file_name[kRace_file_name_capacity];  // "" for "none"
    int play_count;
    int opponent_count;
    int listed_count;
    int listed[kMax_listed_opponents];  // -s: a random opponent of strength s
    float real_value;                   // the opponents' nastiness
    int extra_count;
    int* extra_values;  // kMem_misc
    int lap_count;
    int network_group_start;
    int kind;
    int target_count;                    // kinds 1 and 2; negative: every one
    int* targets;                        // kMem_misc
    int kind_values[3];                  // kinds 0, 3, 4 and 5
    int start_times[3];                  // seconds per skill level
    int awards[kRace_award_triples][3];  // [triple][skill]
    int flag;
    tRace_group* group;
};

struct tRace_group {
    int first_race;
    int count;
};

struct tRace_opponent {
    int index;       // into gOpponents; negative: a random one of that strength
    int grid_order;  // listed entries -1, -2, ...; random picks 0..99
    tCar_spec* car;
};

struct tNet_start_point {
    float x, y, z;
    float direction;  // degrees
};

struct tRace_info {
    int race_index;
    int lap_count;
    int checkpoint_count;  // the track part, filled by the track loader
    int start_times[3];
    int awards[kRace_info_award_triples][3];  // [outcome][skill]
    int opponent_count;
    tRace_opponent opponents[kMax_listed_opponents];
    tRace_record* race;
    // ---- the track part, filled by the track loader
    tCheckpoint checkpoints[kMax_checkpoints];
    br_vector3 initial_position;
    float initial_yaw;
    br_matrix34 map_transform;
    br_pixelmap* map_image;
    int net_start_count;
    tNet_start_point net_start_points[kMax_net_start_points];
    tMaterial_modifiers material_modifiers[kMaterial_modifier_count];
};

extern tRace_record* gRaces;  // kMem_misc
extern int gRace_count;
extern tRace_group* gRace_groups;  // kMem_misc
extern int gRace_group_count;
// The record of gCurrent_race (kept with the game progress).
extern tRace_record* gCurrent_race_record;
extern int gStart_race;  // the front end's current start race
extern tRace_info gRace_info;

// Reads the races list for a game type (-1 all: RACES.TXT; 3, 4, 5 also
// RACES.TXT; 0, 1, 2, 6, 7 NETRACES.TXT) into a new array of records and
// builds the race groups; fatal error 50 when the file is missing. With a
// single game type only races of kind 0 are kept. A listed-opponent count
// above 16, a target count above 100 or more than 100 races is refused.
void LoadRaces(tRace_record** races, int* count, int game_type);
// Frees a list made by LoadRaces.
void DisposeRaces(tRace_record* races, int count);
void FillRaceInfo(int race_index, tRace_info* info);
// Copies the race's second name token into the game progress.
void NoteCurrentRaceName(const tRace_info* info);

#endif
