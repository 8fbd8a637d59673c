// What the held-key poll's files share: the recovery and repair state, the
// price helpers and the poll's steps.
#ifndef COMMANDS_HELD_KEYS_INTERNAL_H
#define COMMANDS_HELD_KEYS_INTERNAL_H

#include <cstdint>

#include "sound/sound.h"

struct tCar_spec;

namespace held_keys {

enum {
    kAction_repair = 45,
    kAction_recover = 60,
    kCode_return = 51,
    kNotice_kind = 4,
    kNotice_font = -4,
};

struct tRecovery_state {
    int requested;             // carried out in this frame's poll
    int32_t auto_countdown;    // ms; 0 none
    uint32_t last_stuck_test;  // platform ms
    uint32_t fade_start;       // race ms; 0 no fade
    int fade_placed;           // the fade has put the car back
    int automatic;             // an automatic recovery is under way
    int countdown_message;     // the network countdown is shown
    int too_late_to_cancel;
    int was_free;         // nothing was charged
    uint32_t retire_end;  // platform ms; 0 closed
};
extern tRecovery_state gRecovery;

struct tRepair_state {
    int auto_repair;        // keeps repairing without the key
    int key_held;           // in the previous frame
    int released;           // the key has been released once
    uint32_t release_time;  // game clock ms
    int measured;           // remaining holds the crush left at the last step
    float remaining;
    int hold_total;   // credits of this hold
    int point_carry;  // 0..99
    tSonk_tag sound;
};
extern tRepair_state gRepair;

// The race time now (ms since the race began, at the frame's end).
uint32_t RaceTimeNow();
// Signed a - b of two u32 clocks.
inline int32_t Since(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }
// A notice of the commands (slot kind 4, font -4).
void Notice(const char* text, int duration, int may_queue);
void NoticeText(int text, int duration, int may_queue);
void NoticeTextAndNumber(int text, int number, int duration, int may_queue);

// While the price (whole credits) is above the credits, upgrade levels of
// the player's car are sold one at a time, at random, for their trade-in
// value until the price is covered or none is left; then it is taken.
void SellUpgradesToCover(int price);
void TakePrice(int price);
// The recovery cost of this race (skill level or network game type).
int RecoveryCost();
// A network game's race hold is pending.
int RaceHeld();
// This player's network record carries its recovery mark.
int MyRecoveryMark();

// The palette factor (0..256) of the recovery fade at elapsed ms (0 or
// more): darkening for 500 ms, black, then brightening from 1000 to 256 at 2000.
int RecoveryFadeFactor(int32_t elapsed);

// The poll's steps, in order.
void AutomaticRecoveryStep(uint32_t race_time, uint32_t frame_time);
void RecoveryFadeStep(uint32_t race_time);
void RepairStep(uint32_t frame_time);
void RetireStep();
void CarryOutRecoveryStep();
// The player retires: knocked out, the host told.
void Retire();

// Stops a sound until it no longer plays (0 after).
void StopSoundFully(tSonk_tag* tag, tSonk_outlet* outlet);

}  // namespace held_keys

#endif
