// The opponents' path network: nodes joined by straight sections, read from
// the race file with the track, and the nearest-section search.
#ifndef AI_OPPONENT_PATHS_H
#define AI_OPPONENT_PATHS_H

#include <cstdint>

#include "kit/maths.h"
#include "platform/packed_file.h"

struct tPursuee_trail;

enum {
    kMax_sections_per_node = 8,
    kMax_cop_start_points = 10,
    // Section types; a type of 1000 or more in the file marks a one-way section.
    kSection_normal = 0,
    kSection_race_line = 1,
    kSection_cheat_only = 2,
    kOne_way_type_offset = 1000,
    // Section numbers besides the graph's own indices.
    kPrivate_section_number = 10000,
    kTrail_section_base = 15000,
    kRoute_section_base = 20000,
    kPrivate_node_first = 10000,
    kPrivate_node_second = 10001
};

struct tOpponent_path_node {
    br_vector3 p;
    int16_t sections[kMax_sections_per_node];  // in the order they were read
    uint8_t number_of_sections;
};

// Speeds in m/s by direction of travel: [0] second node to first, [1]
// first to second; 255 no limit.
struct tOpponent_path_section {
    int16_t node_indices[2];
    uint8_t min_speed[2];
    uint8_t diz_speed[2];
    float width;  // half-width of the lane, world units
    float length;
    uint8_t type;     // kSection_normal, kSection_race_line, kSection_cheat_only
    uint8_t one_way;  // entered only at its first node
};

struct tCop_start_point {
    br_vector3 p;
    br_vector3 direction;  // horizontal, across the nearest section
};

extern tOpponent_path_node* gOpponent_path_nodes;
extern int gNum_opponent_path_nodes;
extern tOpponent_path_section* gOpponent_path_sections;
extern int gNum_opponent_path_sections;
// A bit per node for the route search (null without sections).
extern uint8_t* gOpponent_path_node_visited;
extern tCop_start_point gCop_start_points[kMax_cop_start_points];
extern int gNum_cop_start_points;
extern int gSpecial_cop_start_point;  // -1 none

// The race file's opponent path section, from the line after its start
// line to its end line. A count out of range or a node number outside the
// node array is fatal (the file and its line are named).
void LoadInOppoPaths(tFile_handle file);

// The section nearest point (trail null), or the nearest segment of a
// trail (15000 + i). Heights count double. Writes the section's unit
// direction, the nearest point and its distance; -1 (nothing written)
// without candidates.
int FindNearestSection(const tPursuee_trail* trail, const br_vector3* point, br_vector3* direction, br_vector3* nearest,
                       float* distance);

#endif
