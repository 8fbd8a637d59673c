// SAVEDGAMES.ARS: every saved game, one 808-byte record after another,
// little-endian, field by field:
//   0 magic 0x12345678 | 4 player name (14) | 18 car name (32) | 50 date (32)
//   82 time (34) | 116 play counts of 100 races (i32 each) | 516 credits
//   520 skill level | 524 races completed | 528 a second progress count
//   532 cars owned: count, then 59 opponent indices (i32 each)
//   772 chosen car | 776 race index | 780 race record (its index again)
//   784 upgrade levels (3 x i32) | 796 upgrade ceilings (3 x i32)
// Texts are zero-terminated within their fields.
#ifndef GAME_SAVED_GAMES_H
#define GAME_SAVED_GAMES_H

#include <cstddef>
#include <cstdint>

#include "race/game_progress.h"
#include "race/race_info.h"

enum { kSaved_game_size = 808, kSaved_game_magic = 0x12345678, kSaved_date_capacity = 32, kSaved_time_capacity = 34 };

struct tSaved_game {
    uint32_t magic;
    char player_name[kPlayer_name_capacity];
    char car_name[kPlayer_car_name_capacity];
    char date[kSaved_date_capacity];
    char time[kSaved_time_capacity];
    int32_t play_counts[kMax_race_count];
    int32_t credits;
    int32_t skill_level;
    int32_t races_completed;
    int32_t second_count;
    int32_t cars_owned_count;
    int32_t cars_owned[kCars_owned_capacity];
    int32_t chosen_car;
    int32_t race_index;
    int32_t race_record;
    int32_t upgrade_levels[kUpgrade_category_count];
    int32_t upgrade_ceilings[kUpgrade_category_count];
};

// The record as stored (kSaved_game_size bytes), and back. Decoding reads
// the size bytes at bytes: 0, and a cleared record (which
// RestoreSavedGame refuses), when they are fewer than a record; the checks
// of a whole record's fields are RestoreSavedGame's.
void EncodeSavedGame(const tSaved_game* game, uint8_t* bytes);
int DecodeSavedGame(const uint8_t* bytes, size_t size, tSaved_game* game);

// Fills a record from the game progress (texts cut to their fields).
void FillSavedGame(tSaved_game* game);
// Appends the current game (not in a network game): the file is rewritten
// whole through a temporary file, and the unsaved-game flag is cleared only
// when that worked. A trailing partial record is dropped. 1 when written.
int AppendSavedGame();
// Reads the file into memory: the record count (0 when there is no file).
// A list already loaded is fatal.
int LoadSavedGamesList();
void DisposeSavedGamesList();
// Index 0 is the newest (the last in the file); null outside the list.
const tSaved_game* GetSavedGame(int index);
// 0 for a record that is not a sound saved game of this races list and
// opponent list (magic, texts, race, skill, cars); otherwise copies it
// into the progress and returns 1.
int RestoreSavedGame(const tSaved_game* game);
int RestoreSavedGameByIndex(int index);
// Restores the newest saved game, if any: 1 when one was restored.
int LoadLatestSavedGame();

#endif
