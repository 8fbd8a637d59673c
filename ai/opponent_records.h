// The opponent records, the vehicle categories every other module addresses
// cars by, and the race-start set-up of the opponents.
#ifndef AI_OPPONENT_RECORDS_H
#define AI_OPPONENT_RECORDS_H

#include <cstdint>

#include "ai/opponent_paths.h"
#include "kit/maths.h"

struct tCar_spec;
struct tRace_info;

// The high byte of a car's car_ID; the low byte is its index in the category.
enum tVehicle_type {
    eVehicle_self,
    eVehicle_net_player,
    eVehicle_opponent,
    eVehicle_cop,
    eVehicle_drone,
    eVehicle_non_car
};

enum tOpponent_objective {
    eObjective_none,
    eObjective_complete_race,
    eObjective_pursue_and_twat,
    eObjective_run_away,
    eObjective_get_near_player,
    eObjective_levitate,
    eObjective_knackered,
    eObjective_frozen,
    eObjective_stay_put,
    eObjective_return_to_start
};

// The status codes of GetOpponentStatus (the remark groups of STATUS.TXT).
enum {
    eOpponent_status_racing = 0,
    eOpponent_status_pursuing = 1,
    eOpponent_status_running_away = 2,
    eOpponent_status_other = 3,
    eOpponent_status_frozen = 4,
    eOpponent_status_struggling = 5,
    eOpponent_status_countdown = 6,
    eOpponent_status_waiting = 7,
    eOpponent_status_knocked_out = 8
};

enum {
    kMax_opponent_specs = 30,
    kMax_cop_specs = 10,
    kOpponent_route_capacity = 12,
    kOpponent_car_id_base = 0x200,
    // The player's car and every opponent's.
    kWatchable_car_capacity = 1 + kMax_opponent_specs
};

// tOpponent_spec flags.
enum {
    kOpponent_choose_objective = 0x1,
    kOpponent_knackered_handled = 0x4,
    kOpponent_materialised = 0x8,
    kOpponent_cheating = 0x20,
    kOpponent_was_pursuing = 0x80,
    kOpponent_moved = 0x100,
    kOpponent_player_spotted = 0x200,
    kOpponent_sighting_decided = 0x400
};

struct tRoute_entry {
    int16_t section;
    uint8_t direction;  // 1 from the section's first node to its second
};

// The path follower's state.
struct tFollow_block {
    int16_t current_section;
    uint32_t struggle_start;  // 0 when not struggling
    uint32_t follow_start;
    uint32_t corner_check_start;
    uint32_t off_path_since;
    int32_t off_path_flip;
    float target_speed;
    float speed_integral;
    float last_speed_error;
    int16_t struggle_section;
    uint32_t follow_flags;  // low byte the struggle count; kFollow_* bits
    br_vector3 cheat_target;
    int32_t cheat_approaching;
    // The corner arc being driven.
    float arc_centre[2];  // x, z
    float arc_radius;
    float arc_tangent_length;
    float arc_width;
    int16_t arc_exit_section;
};

// follow_flags bits above the struggle count.
enum {
    kFollow_moved = 0x100,
    kFollow_on_section = 0x200,
    kFollow_cheaty = 0x400,
    kFollow_on_arc = 0x800,
    kFollow_arc_side = 0x1000
};

enum tPursuit_state { ePCS_what_now, ePCS_following_trail, ePCS_following_line_of_sight, ePCS_backing_up };

// The pursuit state.
struct tPursuit_block {
    tCar_spec* pursued_car;
    uint32_t next_sight_check;
    uint32_t backing_up_since;
    uint32_t last_collided_with_pursuee;
    uint32_t last_seen;
    uint32_t last_far_from_pursuee;
    // Nodes 10000 (the car) and 10001 (the aim point) joined by section 10000.
    tOpponent_path_node private_nodes[2];
    tOpponent_path_section private_section;
    uint8_t pursuit_state;  // tPursuit_state
};

struct tOpponent_spec {
    int32_t index;      // into gOpponents
    int32_t objective;  // tOpponent_objective
    tCar_spec* car_spec;
    float aggression;
    float distance_to_player;
    uint32_t next_reaction_check;
    uint32_t next_repair_check;
    int32_t repair_interval;
    uint32_t last_repair_time;
    uint32_t run_from_time;
    uint32_t next_visibility_check;
    uint32_t last_near_player_time;
    uint32_t objective_start_time;
    uint32_t objective_timeout;
    int32_t route_count;
    tRoute_entry next_section[kOpponent_route_capacity];
    uint32_t flags;
    int32_t attitude;  // 0..3
    uint8_t race_route_finished;
    uint8_t race_section_seen;
    tFollow_block follow;
    tPursuit_block pursuit;
    uint32_t run_away_until;
};

extern tOpponent_spec gOpponent_specs[kMax_opponent_specs];
extern tOpponent_spec gCop_specs[kMax_cop_specs];
extern int gNum_opponent_specs;
extern int gNum_cop_specs;

// The AI clock and frame.
extern uint32_t gAI_time;
extern uint32_t gAI_frame_period;
extern float gAI_frame_seconds;
extern int gAI_first_frame;

// Race-start values.
extern int gBig_bang;
extern float gNear_player_distance;
extern int gPursuit_decay;
extern float gCos_30;
extern uint32_t gNext_pursuit_decay;

// The cars the watch key cycles: the player's car, then each opponent's.
extern tCar_spec* gOpponent_cars[kWatchable_car_capacity];
extern int gOpponent_car_count;

// Race start, after the cars are loaded: one record per opponent of the
// grid, their attitudes, and the physics set rebuilt.
void InitOpponents(tRace_info* race_info);

int GetCarCount(int category);
// Null for a drone, a category out of range or an index past its count.
tCar_spec* GetCarSpec(int category, int index);
const char* GetCarName(int category, int index);
tOpponent_spec* GetOpponentSpecOfCar(const tCar_spec* car);
// The replay shows (materialised not 0) or hides an opponent's car.
void SetOpponentVisibilityFromReplay(tOpponent_spec* spec, int materialised);
// What an opponent is doing, as a status code (0..8).
int GetOpponentStatus(const tCar_spec* car);

#endif
