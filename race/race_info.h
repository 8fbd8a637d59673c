// The current race's information and the records it points into: the
// races list, checkpoints and the surfaces' material modifiers. Filled by
// the race set-up and the track loader; read by the whole simulation.
#ifndef RACE_RACE_INFO_H
#define RACE_RACE_INFO_H

#include "kit/maths.h"

struct br_material;
struct br_pixelmap;
struct tCar_spec;
struct tRace_group;

enum {
    kMax_checkpoints = 10,
    kMax_checkpoint_quads = 4,
    // Entries 0..9 come from the track file; entry 10 holds fixed values
    // (the built-in default special volume's surface).
    kMaterial_modifier_file_count = 10,
    kFixed_material_modifier = 10,
    kMaterial_modifier_count = 11
};

struct tCheckpoint {
    int checkpoint_values[3];
    int quad_count;                              // 1..4
    br_vector3 quads[kMax_checkpoint_quads][4];  // corners p0..p3
    br_vector3 normals[kMax_checkpoint_quads];   // (p1 - p0) x (p2 - p0)
    br_vector3 centre;                           // of every corner
    br_vector2 map_position;                     // the race view's
};

struct tMaterial_modifiers {
    float contact_friction;
    float tyre_grip;
    float downforce_factor;
    float bump_factor;
    int tyre_sound;  // sound id, -1 none
    int impact_sound;
    int scrape_sound;
    float spark_factor;
    int dust_index;
    br_material* skid_material;  // or null
};

// The material-modifier entry of a surface material: a name beginning with
// a digit d selects entry d, anything else (or no material) entry 0.
int MaterialModifierIndex(const br_material* material);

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

// The race's kind (kRace_...); 0 before a race is chosen.
inline int RaceKind() { return gRace_info.race != nullptr ? gRace_info.race->kind : 0; }

// The race's modifiers of a surface entry; an index out of range reads
// entry 0.
inline tMaterial_modifiers* MaterialModifiers(int index) {
    return &gRace_info.material_modifiers[index >= 0 && index < kMaterial_modifier_count ? index : 0];
}

#endif
