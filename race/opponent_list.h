// The opponent list the game reads at start-up: who the opponents are and
// their cars' files.
#ifndef RACE_OPPONENT_LIST_H
#define RACE_OPPONENT_LIST_H

#include <cstdint>

enum {
    kOpponent_name_capacity = 24,
    kOpponent_short_name_capacity = 16,
    kOpponent_text_capacity = 32,
    kOpponent_car_file_capacity = 32,
    kOpponent_text_line_count = 4,
    kMax_opponent_count = 1000
};

enum { kNet_avail_never = 0, kNet_avail_eagle, kNet_avail_hawk, kNet_avail_all };

struct tOpponent {
    char name[kOpponent_name_capacity];
    char short_name[kOpponent_short_name_capacity];
    char car_name[kOpponent_text_capacity];  // the descriptive line
    char car_file_name[kOpponent_car_file_capacity];
    char text_lines[kOpponent_text_line_count][kOpponent_text_capacity];
    int strength_rating;  // 1..5
    int second_value;
    int network_availability;  // kNet_avail_..., -1 for an unknown word
    int picked;                // chosen for this race
    int races_taken_part_in;
    uint8_t pursuit_level;  // 0..100, the opponents' own
    int text_chunk_count;
    void* text_chunks;
};

extern tOpponent* gOpponents;  // kMem_oppo_array
extern int gNumber_of_opponents;

#endif
