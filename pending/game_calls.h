// Game-flow functions and records of modules built elsewhere (the race
// loop, the game's data files, the camera, the race view, the head-up
// display). The placeholders are in pending/game.cpp.
#ifndef PENDING_GAME_CALLS_H
#define PENDING_GAME_CALLS_H

#include <cstdint>

struct tCar_spec;

// ---- game progress (saved games copy it)
enum { kUpgrade_category_count = 3, kPlayer_name_capacity = 14 };
struct tGame_progress {
    int races_completed;
    int chosen_car;  // opponent index of the player's car
    int cars_owned_count;
    int game_loaded;
    int unsaved_game;
    int upgrade_levels[kUpgrade_category_count];
    int upgrade_ceilings[kUpgrade_category_count];
};
extern tGame_progress gProgress;
extern int gCredits;
extern int gSkill_level;   // 0..2
extern int gCurrent_race;  // index in the races list

// ---- general parameters (GENERAL.TXT)
enum { kGeneral_columns = 11 };  // three skill levels, then eight network game types
extern float gCamera_hither;
extern float gYon;           // the far distance
extern float gCamera_angle;  // degrees
extern int gCheckpoint_credits[3];
extern int gJump_start_price[3];
extern int gStarting_credits[3];
extern int gUpgrade_start_values[kUpgrade_category_count][kGeneral_columns];    // upgrade table 1
extern int gUpgrade_ceiling_values[kUpgrade_category_count][kGeneral_columns];  // upgrade table 2
extern int gUpgrade_race_values[kUpgrade_category_count][kGeneral_columns];     // upgrade table 3
extern int gUpgrade_price[kGeneral_columns];
extern float gBase_gravity_multiplier;
void LoadGeneralParameters();
void FinishLoadingGeneral();
void LoadKeyMapping();

// ---- races list, race information, opponents, game texts
enum { kRace_opponent_capacity = 16, kRace_name_size = 32 };
struct tRace_record {
    char name[kRace_name_size];
    int play_count;
    int opponent_count;
    int listed_opponent_count;
    int listed_opponents[kRace_opponent_capacity];  // -s: a random opponent of strength s
    int kind;  // 0 checkpoints, 1 kill the marked opponents, 3 a second checkpoint kind
    int start_times[3];
    int alternative_ending;
};
struct tRace_opponent {
    int index;  // in gOpponents; -1 while unfilled
    int grid_order;
    tCar_spec* car_spec;
};
struct tRace_info {
    int race_index;
    int lap_count;
    int checkpoint_count;
    int start_times[3];  // seconds, per skill level
    int number_of_racers;
    tRace_opponent opponents[kRace_opponent_capacity];
    tRace_record* race_record;
};
extern tRace_record* gRaces;
extern int gRace_count;
extern tRace_info gRace_info;
struct tOpponent {
    char name[24];
    int strength_rating;  // 1..5
    int picked;
    int races_entered;
};
extern tOpponent* gOpponents;
extern int gNumber_of_opponents;
void LoadRaces(tRace_record* races, int* count, int game_type);
void FillRaceInfo(int race_index, tRace_info* race_info);
void NoteCurrentRaceName();
void ClearCarSlots();
void LoadMiscStrings();

// ---- options, saved games
extern int gAuto_load;
extern int gScreen_size;
extern int gCamera_type;
int LoadOptions();
int SaveOptions();
void AppendSavedGame();
void LoadLatestSavedGame();

// ---- race main loop (returns 0 abandoned, 1 left, 2 lost, 3 won)
int RaceMainLoop();
// While not 0 the frame is not drawn and purchases are refused.
extern uint32_t gRace_frozen_until;

// ---- camera, race view, depth effects
void SetCameraMode(int mode);
void InitGraphicsFrameTables();
void SetUpRenderBuffers(int x, int y, int width, int height);
void CreatePickCamera();
void ResetScreenShake();
void ApplyRenderScreenSize();
void InitDepthEffects();

// ---- head-up display, map and status displays
void InitHeadups();
void LoadHeadupImages();
void ResetHeadups();
int ShowHeadupMessage(int kind, int flash_rate, int duration_ms, int font, const char* text);
void ShowBigHeadupMessage(int n);
void AwardCredits(int amount);
int SpendCredits(int amount);
void CreateHeadupCamera();
void CreateLineModel();
void CreateHeadupModels();
void LoadStatusDisplays();
void ClearMapMarkers();
void SetDefaultHeadupMapSize();
extern int gMap_mode;  // 1 race view, 2 full-screen map

#endif
