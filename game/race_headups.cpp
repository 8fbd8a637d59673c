// The race's head-up texts and its notices.
#include "game/race_headups.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "ai/pedestrians.h"
#include "cars/car_damage.h"
#include "game/headup.h"
#include "game/race_loop_internal.h"
#include "game/race_setup.h"
#include "network/network.h"
#include "platform/game_clock.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "platform/win32_main.h"
#include "race/game_progress.h"
#include "race/opponent_list.h"
#include "race/race_info.h"
#include "race/race_state.h"
#include "sound/sound.h"

// Turns the race's figures into the texts on screen, rebuilt once a frame by UpdateRaceHeadups.
// Credits and time left go through gShown_credits and gShown_time_left, which roll towards the
// true values. Knock-out notices wait in a small queue: QueueKnockOutNotice adds at the end, and
// UpdateRaceHeadups shows the entry at the front and later drops it. RaceKind decides which texts
// a race gets; a network race gets the score list instead.
int gShown_credits = 0;
int gShown_time_left = 0;
int gKnock_out_queue[kKnock_out_queue_capacity];
int gKnock_out_count = 0;
uint32_t gKnock_out_shown_time = 0;

using namespace race_loop;

namespace {

enum { kBackground_kind = 4, kBackground_text = 139, kKnock_out_drop_ms = 5000 };
// The countdown's counts: the text-table entries of big messages 4 (go) to 9.
enum { kCountdown_kind = 5, kCountdown_ms = 800, kCountdown_entry = 4 };

uint32_t gBackground_notice_time = 0;
int gBackground_notice_up = 0;

}  // namespace

namespace race_loop {

// Posts the notice again at intervals of 500 ms while the application stays in the background.
// gBackground_notice_up lets the first one appear at once and limits the clearing to the return.
void BackgroundNotice() {
    uint32_t now = GameClockMs();
    if (PDIsAppInBackground()) {
        if (!gBackground_notice_up || Since(now, gBackground_notice_time) >= 500) {
            ShowHeadupMessage(kBackground_kind, 0, 250, -4, Text(kBackground_text));
            gBackground_notice_time = now;
            gBackground_notice_up = 1;
        }
    } else if (gBackground_notice_up) {
        ClearHeadupSlotOfKind(kBackground_kind);
        gBackground_notice_up = 0;
    }
}

}  // namespace race_loop

void QueueKnockOutNotice(int opponent_index) {
    // gKnock_out_shown_time belongs to the entry at the front, so it restarts when that entry
    // changes: on a drop, or on the first entry. With five waiting, the four newer ones move down
    // and the new one goes to index 4.
    if (gKnock_out_count == kKnock_out_queue_capacity) {
        std::memmove(gKnock_out_queue, gKnock_out_queue + 1, sizeof(int) * (kKnock_out_queue_capacity - 1));
        gKnock_out_count--;
        gKnock_out_shown_time = GameClockMs();
    } else if (gKnock_out_count == 0) {
        gKnock_out_shown_time = GameClockMs();
    }
    gKnock_out_queue[gKnock_out_count++] = opponent_index;
}

void UpdateRaceHeadups() {
    // Keeps the division below from a zero frame time.
    uint32_t frame = gFrame_time != 0 ? gFrame_time : 1;
    float gap = static_cast<float>(gCredits - gShown_credits);
    // A gap above 1.2 credits per millisecond is closed in steps, a smaller one at once. With a 40
    // ms frame and a gap of 1000, the step is 0.0012 * 2000 * 40 = 96.
    if (std::fabs(gap) / static_cast<float>(frame) > 1.2f) {
        float step = 0.0012f * (std::fabs(gap) + 1000.0f) * static_cast<float>(frame);
        // A long frame could overshoot: 500 ms and a gap of 1000 give 1200, cut to 1000.
        if (step > std::fabs(gap)) {
            step = std::fabs(gap);
        }
        gShown_credits += static_cast<int>(gap > 0 ? step : -step);
    } else {
        gShown_credits = gCredits;
    }
    if (gNet_mode != 0) {
        DrawNetScoreList(gShown_credits);
        return;
    }
    if (gCountdown != 0) {
        float left = 7.5f - static_cast<float>(RaceElapsedMs()) / 1000.0f;
        int n = left > 0.0f ? static_cast<int>(left) : 0;
        // Counts above 5 pass silently. At 1.6 seconds into the race, left is 5.9 and n is 5.
        // Storing 0 in gCountdown ends the countdown.
        if (n != gCountdown && n <= 5) {
            gCountdown = n;
            // Not a big message: those give way to higher numbers for two
            // seconds, which would swallow the counts that follow.
            ShowHeadupTextEntry(kCountdown_kind, 0, kCountdown_ms, n + kCountdown_entry);
            StartSound(gRace_outlet, 8000 + n);
        }
    }
    // Added time counts up by ten times the frame time, 400 for a frame of 40 ms; a drop shows at
    // once.
    if (gRace_time_left - gShown_time_left > static_cast<int>(10 * frame)) {
        gShown_time_left += static_cast<int>(10 * frame);
    } else {
        gShown_time_left = gRace_time_left;
    }
    char text[256];
    if (gShown_credits < 0) {
        std::snprintf(text, sizeof(text), "\xF8%d\xFA %s", -gShown_credits, Text(17));
    } else {
        std::snprintf(text, sizeof(text), "\xF8%d\xFA %s", gShown_credits, Text(gShown_credits >= 100000 ? 47 : 16));
    }
    ShowText(gRace_headup_slots.credits, text);
    int kind = RaceKind();
    if (kind == 0 || kind == 2) {
        std::snprintf(text, sizeof(text), "\xF8%d\xFA/\xF8%d\xFA %s", gPed_killed_count,
                      kind == 0 ? gPedestrian_count : gPed_target_count, Text(18));
        ShowText(gRace_headup_slots.pedestrians, text);
    }
    if (kind == 0 || kind == 1) {
        uint32_t now = GameClockMs();
        // The next notice gets its own five seconds from now, however long it has waited in the
        // queue.
        if (gKnock_out_count > 0 && Since(now, gKnock_out_shown_time) > kKnock_out_drop_ms) {
            std::memmove(gKnock_out_queue, gKnock_out_queue + 1, sizeof(int) * (kKnock_out_queue_capacity - 1));
            gKnock_out_count--;
            gKnock_out_shown_time = now;
        }
        if (gKnock_out_count > 0) {
            int index = gKnock_out_queue[0];
            const char* name =
                gOpponents != nullptr && index >= 0 && index < gNumber_of_opponents ? gOpponents[index].name : "";
            // Blinks: 150 ms with the name, 150 ms empty.
            if ((now / 150) % 2 == 0) {
                std::snprintf(text, sizeof(text), "\xF9%s %s", name, Text(46));
            } else {
                text[0] = 0;
            }
        } else {
            int count = gRace_info.opponent_count;
            std::snprintf(text, sizeof(text), "%s \xF8%d\xFA/\xF8%d", Text(19), count - CountRemainingOpponents(),
                          count);
        }
        ShowText(gRace_headup_slots.opponents, text);
    }
    FormatRaceTime(text, gShown_time_left, 0, 1, 0);
    ShowText(gRace_headup_slots.time, text);
    if (kind == 0 || kind == 3) {
        std::snprintf(text, sizeof(text), "%s \xF8%d\xFA/\xF8%d \xFA%s \xF8%d\xFA/\xF8%d", Text(21), gCheckpoint,
                      gCheckpoint_count, Text(20), gLap, gTotal_laps);
        ShowText(gRace_headup_slots.checkpoint, text);
    }
}
