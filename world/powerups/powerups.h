// The power-ups: the table read from the power-up file, their life on the
// cars (picked up, used, held, lost), their head-up icons and their actions.
#ifndef WORLD_POWERUPS_POWERUPS_H
#define WORLD_POWERUPS_POWERUPS_H

#include <cstdint>

struct br_actor;
struct br_pixelmap;
struct tCar_spec;
struct tPowerup;

enum ePowerup_kind { ePowerup_unused = 0, ePowerup_instant = 1, ePowerup_timed = 2, ePowerup_lasting = 3 };

enum {
    kPowerup_name_capacity = 32,
    kMin_powerups = 98,
    kMax_powerups = 100,
    kPowerup_action_rows = 56,
    kHeld_slot_count = 20,
    kMax_powerup_displays = 20,
    kMax_powerup_respawns = 100,
    kIcon_frame_set_count = 3,
};

// Flags of an entry.
enum {
    kPowerup_global = 0x01,
    kPowerup_not_in_net = 0x02,
    kPowerup_lost_when_flagged = 0x04,
    kPowerup_needs_peds = 0x40,
    kPowerup_in_replay = 0x80,
};

// The three actions an entry's row gives it.
typedef int tGot_proc(tPowerup* powerup, tCar_spec* car);
typedef void tLose_proc(tPowerup* powerup, tCar_spec* car);
typedef void tPeriodic_proc(tPowerup* powerup, uint32_t period);

struct tPowerup {
    int kind;             // ePowerup_...
    uint32_t start_time;  // non-zero while active
    int duration;         // ms
    uint32_t end_time;
    uint16_t group_mask;
    br_pixelmap* icon;
    int frame_set;  // 0 "CIRCLES", 1 "SQUARES", 2 "DIAMONDS"
    int float_param_count;
    int int_param_count;
    int* int_params;
    int counter;  // shown when positive; -1 none; set 0 by an action to end it
    int cam_sequence;
    int held_amount;  // ms left, or minus the uses left
    int hold_value;   // 0 used at once; positive ms; negative uses per pick-up
    uint8_t flags;
    tGot_proc* got_action;
    tLose_proc* lose_action;
    tPeriodic_proc* periodic_action;
    float* float_params;
    tCar_spec* car;
    char name[kPowerup_name_capacity];
    br_actor* billboard;
    int32_t billboard_tint[6];
    int action_row;  // the action table's row, -1 none
};

struct tPowerup_action_row {
    tGot_proc* got;
    tLose_proc* lose;
    tPeriodic_proc* periodic;
};
extern const tPowerup_action_row gPowerup_actions[kPowerup_action_rows];

// ---- the table (powerup_table.cpp)
extern tPowerup* gPowerups;
extern int gNumber_of_powerups;
extern uint8_t** gPickup_sets;
extern int gNumber_of_pickup_sets;
extern uint8_t* gCurrent_pickup_set;
extern int gGift_interval_min;
extern int gGift_interval_diz;
extern int* gGift_powerups;
extern int gNumber_of_gift_powerups;
extern br_pixelmap* gIcon_frame_sets[kIcon_frame_set_count];
extern int gIcon_frame_size;
extern const char* gPowerup_file_name;

// Reads the icons and the power-up file (fatal error 25 when the file is
// missing; 115 naming the file and line for a value that does not fit).
void LoadPowerups();
// Frees the table and its billboards (the table can be loaded again).
void DisposePowerupTable();
// The head-up billboard of an icon, and its freeing.
br_actor* MakeIconBillboard(br_pixelmap* icon);
void FreeIconBillboard(br_actor* actor);
// The entry of number n, or null outside the table.
tPowerup* PowerupOf(int n);
int PowerupNumber(const tPowerup* powerup);

// ---- life (powerup_life.cpp)
struct tPowerup_display {
    tPowerup* powerup;
    int phase;      // 0..3 growing in or shrinking out, 4 steady
    int direction;  // +1 growing in, -1 shrinking out
    uint32_t phase_time;
    br_actor* billboard;
};
struct tPowerup_respawn {
    br_actor* actor;
    int powerup;
    uint32_t time;
};
extern int gHeld_slots[kHeld_slot_count];
extern int gCurrent_slot;
extern int gUse_key_down;
extern int gWait_for_key_release;
extern int gShow_all_held;
extern uint32_t gShow_all_held_until;
extern tPowerup_display gPowerup_displays[kMax_powerup_displays];
extern int gNumber_of_powerup_displays;
extern uint32_t gNext_gift_time;
extern tPowerup_respawn gPowerup_respawns[kMax_powerup_respawns];

// A car takes power-up n: message mode 0 none, 1 its name, 2 game text 190
// and its name.
void PickUpPowerup(tCar_spec* car, int n, int message_mode, int make_current);
// Runs power-up n now: the number that took effect, or -1.
int UsePowerup(tCar_spec* car, int n, int tell, int message_mode, int time_left);
// Whether the rules refuse power-up n at this moment.
int IsPowerupRefused(int n);
void EndPowerup(tPowerup* powerup);
// Empties every held slot holding power-up n; the current one moves to the
// first filled slot when it was among them.
void EmptyHeldSlotsOf(int n);
void EndHeldPowerup(tPowerup* powerup, int free_slot);
// The player's car loses what it holds: all but the global ones, or only
// those flagged to be lost.
void LoseAllPowerups(tCar_spec* car);
void LoseFlaggedPowerups(tCar_spec* car);
void ResetPowerupSlots();
// The held power-ups' key commands.
void ToggleShowHeldPowerups();
void SelectPreviousPowerup();
void SelectNextPowerup();
// A taken pick-up comes back later when n belongs to the current set.
void ScheduleRespawn(int n, br_actor* actor);

// Pushes the other cars near the user away (a repulse): the power-up's
// number, or -1 when none was near; tell sends it to the other machines.
int RepulseCars(tPowerup* powerup, tCar_spec* user, int tell);

// ---- the replay's events 52 (gain) and 53 (loss): id the power-up, the
// car's replay id after it
void ReplayPowerupGain(uint8_t** event);
void UnreplayPowerupGain(uint8_t** event, uint8_t* earlier);
void ReplayPowerupLoss(uint8_t** event);
void UnreplayPowerupLoss(uint8_t** event, uint8_t* earlier);

// ---- flags and factors the actions set for their readers
extern float gCop_speed_factor;    // the cops' speed
extern float gCar_contact_factor;  // read by the car contacts and the mines
extern int gRace_timing_flag;      // the race flow's timing
extern int gPalette_cycling;
extern int gView_wobble_on;  // the race view shows its wobble
extern float gView_wobble_amplitude;
extern float gView_wobble_period;
extern float gView_wobble_phase;

#endif
