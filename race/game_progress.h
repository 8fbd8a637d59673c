// The game's progress: the player, credits, skill level, the current race,
// the cars owned and the upgrade levels. Saved games copy it field by field.
#ifndef RACE_GAME_PROGRESS_H
#define RACE_GAME_PROGRESS_H

#include <cstdint>

enum {
    kPlayer_name_capacity = 14,  // as the saved game holds it
    kPlayer_car_name_capacity = 32,
    kRace_name_capacity = 32,
    kCars_owned_capacity = 59,   // a count and 59 indices fill 240 bytes
    kUpgrade_category_count = 3  // armour, power, offensive
};

struct tGame_progress {
    char car_name[kPlayer_car_name_capacity];  // the player's car
    char race_name[kRace_name_capacity];       // NoteCurrentRaceName
    int races_completed;
    int second_count;  // a second progress count, kept with saved games
    int cars_owned_count;
    int cars_owned[kCars_owned_capacity];  // opponent indices
    int chosen_car;                        // opponent index of the player's car
    int upgrade_levels[kUpgrade_category_count];
    int upgrade_ceilings[kUpgrade_category_count];
    int game_loaded;   // set when a saved game was restored
    int unsaved_game;  // progress made since the last save
};

extern tGame_progress gProgress;
extern char gPlayer_name[kPlayer_name_capacity];
extern int gCredits;
extern int gSkill_level;   // 0..2
extern int gCurrent_race;  // index in the races list
// Set once a new game has been begun in the menus; a new game clears it.
extern int gGame_in_progress;
// Every race and car open: set when the career is complete and by the main
// menu's cheat code. Not saved: the saved-game record has no field for it.
extern int gAll_cars_open;
// The upgrade levels and ceilings of the race being driven.
extern int gRace_upgrade_levels[kUpgrade_category_count];
extern int gRace_upgrade_ceilings[kUpgrade_category_count];

// The player's name before the options give one.
extern const char kDefault_player_name[];

#endif
