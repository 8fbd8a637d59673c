// The time-bonus show at a race's end.
#include "game/race_bonus.h"

#include <cstdio>

#include "game/headup.h"
#include "game/race_loop_internal.h"
#include "game/race_setup.h"
#include "race/game_progress.h"
#include "race/general_tables.h"
#include "race/race_state.h"
#include "sound/sound.h"

// Runs the end-of-race bonus as a small state machine stepped once per call. BeginBonus puts up
// two messages and sets stage 1; UpdateTimeBonus then pays the base award, pauses, turns the race
// time left into gTime_bonus, pauses, and drains that into gCredits. While a stage is active the
// update keeps gRace_over_time topped up, so the end test cannot run out before the show does.
int gBonus_stage = 0;

namespace race_loop {

int gTime_bonus = 0;

namespace {

// One counting step per 15 ms of real time, whatever the frame rate.
enum { kBonus_tick_ms = 15 };

uint32_t gBonus_stage_start = 0;
uint32_t gBonus_tick_time = 0;
int gBonus_slots[2] = {-1, -1};

// Both clocks restart together, so a counting stage does not inherit ticks from the pause before
// it.
void NextBonusStage(uint32_t now) {
    gBonus_stage++;
    gBonus_stage_start = now;
    gBonus_tick_time = now;
}

}  // namespace

void BeginBonus(uint32_t now) {
    // This long time goes to both messages; the next update replaces gRace_over_time with 10000.
    gRace_over_time = (gRace_time_left + 300) * kBonus_tick_ms;
    gBonus_slots[0] = ShowHeadupMessage(9, 0, gRace_over_time, -4, "");
    gBonus_slots[1] = ShowHeadupMessage(10, 0, gRace_over_time, -4, "");
    gTime_bonus = 0;
    gBonus_stage = 1;
    gBonus_stage_start = now;
    gBonus_tick_time = now;
}

void UpdateTimeBonus(uint32_t now) {
    if (gBonus_stage == 0) {
        return;
    }
    int elapsed = Since(now, gBonus_stage_start);
    int per_second = gCredits_per_second_left[SkillIndex()];
    char text[128];
    gRace_over_time = 10000;
    switch (gBonus_stage) {
    case 1:
        if (elapsed > 500) {
            std::snprintf(text, sizeof(text), "%s %d", Text(22), gBase_award);
            ShowText(gBonus_slots[0], text);
            StartSound(gRace_outlet, 8015);
            // Paid once, since the stage moves on in the same call.
            gCredits += gBase_award;
            NextBonusStage(now);
        }
        break;
    case 2:
    case 4:
        if (elapsed > (gBonus_stage == 2 ? 2000 : 1000)) {
            NextBonusStage(now);
        }
        break;
    case 3:
        if (gRace_time_left > 0) {
            int ticks = Since(now, gBonus_tick_time) / kBonus_tick_ms;
            // Only whole ticks are used up: after 40 ms two are counted and 10 ms carry over to
            // the next frame.
            gBonus_tick_time += static_cast<uint32_t>(ticks * kBonus_tick_ms);
            for (int i = 0; i < ticks && gRace_time_left > 0; i++) {
                int taken = gRace_time_left < 1000 ? gRace_time_left : 1000;
                gRace_time_left -= taken;
                // Whole seconds alone earn credits: 2500 ms goes as 1000, 1000 and 500, giving two
                // seconds' worth.
                gTime_bonus += per_second * (taken / 1000);
            }
            std::snprintf(text, sizeof(text), "%s %d", Text(23), gTime_bonus);
            ShowText(gBonus_slots[1], text);
        } else {
            NextBonusStage(now);
        }
        break;
    case 5:
        if (gTime_bonus > 0) {
            int ticks = Since(now, gBonus_tick_time) / kBonus_tick_ms;
            gBonus_tick_time += static_cast<uint32_t>(ticks * kBonus_tick_ms);
            int amount = per_second * ticks;
            // The last step is cut to what remains, so the credits gain exactly the bonus counted.
            if (amount > gTime_bonus) {
                amount = gTime_bonus;
            }
            gTime_bonus -= amount;
            gCredits += amount;
            std::snprintf(text, sizeof(text), "%s %d", Text(23), gTime_bonus);
            ShowText(gBonus_slots[1], text);
        } else {
            NextBonusStage(now);
        }
        break;
    default:
        if (elapsed > 2000) {
            // One millisecond is left so that the end test expires on its next countdown; with
            // stage 0 this function then does nothing.
            gRace_over_time = 1;
            gBonus_stage = 0;
        }
        break;
    }
}

}  // namespace race_loop
