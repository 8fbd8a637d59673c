// The opponent list, OPPONENT.TXT.
//
// The first data line gives the count N; then N records, each of these data
// lines: the name (the whole line), the short name (first token), a
// descriptive line, the strength (1..5), a second integer, the network
// availability ("never", "eagle", "hawk", "all"), the car file name (first
// token), four text lines. A line "END" follows the last record.
#ifndef GAME_OPPONENTS_H
#define GAME_OPPONENTS_H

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

// Reads OPPONENT.TXT: fatal error 54 when missing, 55 when the count and
// the records disagree. A car file name holding a path separator or ".."
// is refused.
void LoadOpponents();

#endif
