// The race clock and the end test.
#include "game/race_clock.h"

#include "game/game_flow.h"
#include "game/race_bonus.h"
#include "game/race_loop.h"
#include "game/race_loop_internal.h"
#include "game/race_setup.h"
#include "platform/game_clock.h"
#include "platform/keyboard.h"
#include "platform/shared_records.h"
#include "race/game_progress.h"
#include "race/general_tables.h"
#include "race/race_info.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "sound/sound.h"

// Counts the race time down and decides when the race loop is left. UpdateRaceClock declares the
// race over when time runs out and stands still once gRace_over_time is set, which preserves the
// time left for the bonus. RaceEndTest then fixes the awards once, steps the bonus show, and runs
// gRace_over_time down to the exit.
int gRace_award = 0;
int gCredits_at_race_end = -1;

namespace race_loop {

// Starting at -1 makes the first computed second count as a change.
int gSeconds_left_shown = -1;
int gBase_award = 0;

}  // namespace race_loop

using namespace race_loop;

namespace {

enum { kKey_return = 51, kKey_keypad_enter = 52, kRace_flow_tick_sound = 1001, kRace_over_text = 290 };

}  // namespace

void UpdateRaceClock() {
    if (gAction_replay_playing) {
        ProcessReplayControls(gFrame_time);
        return;
    }
    if (gTimer_frozen || gCountdown != 0 || gRace_over_time != 0) {
        return;
    }
    // Tested before subtracting, so the time left does not go negative. In network games the time
    // is not reduced here, but reaching the limit still ends the race.
    if (gRace_time_left <= static_cast<int>(gFrame_time)) {
        gRace_time_left = 0;
        DeclareRaceOver(5);
    } else if (gNet_mode == 0) {
        gRace_time_left -= static_cast<int>(gFrame_time);
    }
    // Rounded to the nearest second: 10499 ms gives 10 and sounds the first tick, 10500 ms gives
    // 11.
    int seconds = (gRace_time_left + 500) / 1000;
    if (seconds != gSeconds_left_shown) {
        gSeconds_left_shown = seconds;
        if (seconds <= 10) {
            StartSound(gRace_outlet, kRace_flow_tick_sound);
        }
    }
}

int RaceEndTest() {
    if (gGame_state != eGame_race) {
        return 1;
    }
    uint32_t now = GameClockMs();
    if (gRace_over_time != 0 && !gAction_replay_playing && (gNet_mode == 0 || gRace_outcome >= 0)) {
        // The negative credits mark lets this block run once per race end; the credits are noted
        // before the show adds to them.
        if (gNet_mode == 0 && gRace_outcome >= 0 && gRace_outcome <= 3 && gCredits_at_race_end < 0) {
            gCredits_at_race_end = gCredits;
            int triple = RaceKind() == 0 ? gRace_outcome : 0;
            gBase_award = gRace_info.awards[triple][SkillIndex()];
            // With a base of 1000, 50 per second and 12700 ms left, the award is 1000 + 50 * 12 =
            // 1600.
            gRace_award = gBase_award + gCredits_per_second_left[SkillIndex()] * (gRace_time_left / 1000);
            if (!GetRaceVariable(99)) {
                ShowRaceFlowMessage(Text(kRace_over_text), 3000);
            }
        }
        // Must come before the countdown, because an active show refills gRace_over_time here.
        UpdateTimeBonus(now);
        if (gRace_over_time > static_cast<int>(gFrame_time)) {
            // The show starts only when the first countdown has expired. It uses up
            // gRace_time_left, so the second expiry falls through to the exit.
            gRace_over_time -= static_cast<int>(gFrame_time);
        } else if (gNet_mode == 0 && gBonus_stage == 0 && gRace_time_left > 0 && gRace_outcome != 6 &&
                   gCredits_at_race_end >= 0 && !GetRaceVariable(99)) {
            BeginBonus(now);
        } else {
            gRace_over_time = 0;
            return 1;
        }
        // These keys count only during the end countdown, so they do not end a race still being
        // driven.
        if (KeyIsDown(kKey_return) || KeyIsDown(kKey_keypad_enter)) {
            return 1;
        }
    }
    return gRace_exit_request != 0 || gEnd_race_loop != 0;
}
