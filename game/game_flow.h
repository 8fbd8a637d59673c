// The game state loop and the race flow: race ends, checkpoints and laps,
// in-race purchases, the start, pausing, the choice of opponents and races.
#ifndef GAME_GAME_FLOW_H
#define GAME_GAME_FLOW_H

#include <cstddef>
#include <cstdint>

struct tNet_player;
struct tRace_info;

enum tRace_result { eRace_abandoned = 0, eRace_left = 1, eRace_lost = 2, eRace_won = 3 };

// Read by the race loop at the end of the frame.
enum {
    kRace_exit_none = 0,
    kRace_exit_to_front_end = 1,  // the race loop returns eRace_left
    kRace_exit_with_outcome = 2,  // the race ends with gRace_outcome as it stands
};
extern int gRace_exit_request;
extern int gRaces_need_loading;
extern int gFirst_menu_visit;
extern uint32_t gCheckpoint_warning_time;
extern int gLast_wrong_checkpoint;
extern uint32_t gLast_checkpoint_time;
extern int gRace_paused;
extern int gTimer_frozen;
extern int gPrepared_net_mode;  // the network mode the game was prepared for

// Runs until gGame_state is 6.
void DoGame();
// The main-menu state: music, the front end's main entry, the next state.
void DoMainMenus();
// State 4: loads, runs and takes apart one race.
void RunRace();
// Starts the end of the race (outcome 0..9); returns the countdown length.
int DeclareRaceOver(int outcome);
// The race loop's result for an outcome: 5, 6 and 7 lose, others win.
int RaceResultForOutcome(int outcome);
// The big head-up image and the sound (0 none) of an outcome.
int RaceOverImage(int outcome, int alternative_ending);
int RaceOverSound(int outcome);

void PassCheckpoint();
void WarnWrongCheckpoint(int checkpoint_index);
void ShowCheckpointMessage(int with_sound);
void BuyArmour();
void BuyPower();
void BuyOffensive();
// One purchase of a category: the head-up text it shows goes to message.
void BuyUpgrade(int category, char* message, size_t size);
void ResetUpgradeLevels();
void NoteUpgradeBought(tNet_player* player, int category);
void JumpTheStart();
void PauseRace();
void ResumeRace();
void ChooseRaceOpponents(tRace_info* race_info);
// The index of an opponent chosen at random for strength (0 any), marked as
// picked; -1 when no opponent is left to choose.
int PickRandomOpponent(int strength);
int PickNextRace(int current_race, int random_choice);
void RepairPlayerCarCommand();
void PassAllCheckpoints();

// The column of the game being played: the skill index, or 3 + the
// network game type.
int GeneralColumn();

// The kind-4 head-up message of the race flow: text, ms.
void ShowRaceFlowMessage(const char* text, int duration_ms);

#endif
