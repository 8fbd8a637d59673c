// The life of a power-up: picked up, used at once or held, used by key,
// ended; network gifts, the held-slot keys, pick-ups that come back, and
// the replay's gain and loss events.
#include <cstdio>
#include <cstring>

#include "ai/pedestrians.h"
#include "cars/car.h"
#include "commands/commands.h"
#include "kit/actor.h"
#include "kit/material.h"
#include "platform/data_files.h"
#include "platform/game_clock.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "race/general_tables.h"
#include "race/race_events.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "replay/pipe_buffer.h"
#include "replay/pipe_search.h"
#include "replay/playback.h"
#include "replay/replay.h"
#include "world/car_appearance.h"
#include "world/powerups/powerup_net.h"
#include "world/powerups/powerup_objects.h"
#include "world/powerups/powerups.h"
#include "world/world.h"

// Power-up numbers, with a negative value for an empty slot. Static storage starts at 0, which
// reads as power-up 0, so ResetPowerupSlots has to run before the slots are used.
int gHeld_slots[kHeld_slot_count];
int gCurrent_slot = -1;
int gUse_key_down = 0;
// Set whenever a slot is left or its power-up ends, so that a key still held down does not set off
// the next one.
int gWait_for_key_release = 0;
int gShow_all_held = 0;
uint32_t gShow_all_held_until = 0;
tPowerup_display gPowerup_displays[kMax_powerup_displays];
int gNumber_of_powerup_displays = 0;
// 0 means that no gift has been scheduled yet.
uint32_t gNext_gift_time = 0;
tPowerup_respawn gPowerup_respawns[kMax_powerup_respawns];

int gInstant_handbrake = 0;
int gSwapped_controls = 0;
float gOpponent_activity_factor = 1.0f;

namespace {

constexpr int kUse_powerup_action = 61;
constexpr int kTimer_toggle_row = 8;
constexpr int kNet_time_bonus_row = 11;
constexpr int kRepulse_row = 38;
constexpr int32_t kFull_tint = 0xFF0000;
// DrawIcon rewrites element 3 while an icon grows or shrinks, so it starts from the full tint.
const int32_t kTint_template[6] = {133, 1, 190, kFull_tint, 0, 0};

int IsLocalPlayer(const tCar_spec* car) { return car != nullptr && car->driver == eDriver_local_human; }
int Tell(const tCar_spec* car) { return gNet_mode != 0 && IsLocalPlayer(car); }

// The player's end-time entries.
int32_t* PlayerEntry(int n) {
    // Null without a player's car or for a number beyond its entries; such power-ups run without
    // an entry.
    return gSelf_car_spec != nullptr && n >= 0 && n < kCar_power_up_slots ? &gSelf_car_spec->power_up_slots[n]
                                                                          : nullptr;
}
void SetPlayerEntry(int n, int32_t value) {
    if (int32_t* entry = PlayerEntry(n)) {
        *entry = value;
    }
}

// UsePowerup sets a start time for timed and lasting kinds only, so an instant one does not become
// active through it.
int Active(const tPowerup* p) { return p->start_time != 0; }

void ShowMessage(const tPowerup* p, int mode) {
    if (mode == 0 || p->name[0] == 0) {
        return;
    }
    char name[kPowerup_name_capacity];
    std::snprintf(name, sizeof name, "%s", p->name);
    // The timer toggle's name is "on/off": the second text while frozen.
    if (p->action_row == kTimer_toggle_row) {
        if (char* slash = std::strchr(name, '/')) {
            *slash = 0;
            if (gRace_events.timer_frozen != nullptr && gRace_events.timer_frozen()) {
                // Source and target overlap in one buffer, hence memmove; the extra byte carries
                // the terminator.
                std::memmove(name, slash + 1, std::strlen(slash + 1) + 1);
            }
        }
    }
    char text[kText_line_capacity];
    // Mode 2 is the one ProcessGifts passes; it puts a game text before the name.
    if (mode == 2) {
        std::snprintf(text, sizeof text, "%s %s", GetGameText(190), name);
    } else {
        std::snprintf(text, sizeof text, "%s", name);
    }
    gRace_events.show_headup_message(4, 0, 3000, -4, text);
}

tPowerup_display* DisplayOf(const tPowerup* p) {
    for (int i = 0; i < gNumber_of_powerup_displays; i++) {
        if (gPowerup_displays[i].powerup == p) {
            return &gPowerup_displays[i];
        }
    }
    return nullptr;
}

void ShowTimer(tPowerup* p, uint32_t now) {
    if (p->kind == ePowerup_instant || p->icon == nullptr || p->hold_value != 0) {
        return;
    }
    if (tPowerup_display* d = DisplayOf(p)) {
        // Also stops an icon that was shrinking after an earlier end: at phase 4 DrawTimerList no
        // longer works out a phase for it.
        d->phase = 4;
        return;
    }
    // With the list full the power-up still runs, only without an icon.
    if (gNumber_of_powerup_displays >= kMax_powerup_displays) {
        return;
    }
    gPowerup_displays[gNumber_of_powerup_displays++] = {p, 0, 1, now, p->billboard};
    std::memcpy(p->billboard_tint, kTint_template, sizeof p->billboard_tint);
    if (p->billboard != nullptr) {
        if (p->billboard->material != nullptr) {
            BrMaterialUpdate(p->billboard->material, BR_MATU_ALL);
        }
        // Hidden until DrawIcon places it and turns the faces on.
        p->billboard->render_style = BR_RSTYLE_NONE;
    }
}

int FirstFilledSlot() {
    for (int i = 0; i < kHeld_slot_count; i++) {
        if (gHeld_slots[i] >= 0) {
            return i;
        }
    }
    return -1;
}

// The slot being left: its power-up ends when it counts uses or the key is
// down; the new selection waits for the key to come up.
void LeaveCurrentSlot() {
    tPowerup* p = PowerupOf(gHeld_slots[gCurrent_slot]);
    if (p != nullptr && (p->hold_value < 0 || gUse_key_down)) {
        EndPowerup(p);
    }
    gWait_for_key_release = 1;
}

void StepSelection(int step) {
    gShow_all_held = 1;
    gShow_all_held_until = GameClockMs() + 3000;
    if (gCurrent_slot < 0) {
        return;
    }
    // k stops short of a full circle, so the current slot is not chosen again. With a single
    // filled slot nothing is left and nothing ends.
    for (int k = 1; k < kHeld_slot_count; k++) {
        // The remainder keeps the sign in C++, so the count is added before the second one: from
        // slot 0 a step of -1 gives -1, then the last slot.
        int slot = ((gCurrent_slot + step * k) % kHeld_slot_count + kHeld_slot_count) % kHeld_slot_count;
        if (gHeld_slots[slot] >= 0) {
            // Must come before the assignment, because it reads gCurrent_slot to find the slot
            // being left.
            LeaveCurrentSlot();
            gCurrent_slot = slot;
            return;
        }
    }
}

void LoseWhere(tCar_spec* car, uint8_t wanted, uint8_t skipped) {
    if (!IsLocalPlayer(car)) {
        return;
    }
    for (int n = 0; n < gNumber_of_powerups && n < kCar_power_up_slots; n++) {
        const uint8_t flags = gPowerups[n].flags;
        // All wanted bits must be set and no skipped bit may be. A wanted value of 0 therefore
        // matches every power-up whose entry is filled.
        if (car->power_up_slots[n] != 0 && (flags & wanted) == wanted && (flags & skipped) == 0) {
            EndPowerup(&gPowerups[n]);
        }
    }
}

int ControlsBlocked() { return gChat_typing != 0; }

// Gifts come only in network games: outside them no draw is taken, so
// that a race's other random draws do not depend on the gift clock.
void ProcessGifts(uint32_t now) {
    if (gNet_mode == 0) {
        return;
    }
    // The first call in a network game only sets the clock; a gift comes after a full interval at
    // the earliest.
    if (gNext_gift_time == 0) {
        gNext_gift_time = now + RandomIntInRange(gGift_interval_min, gGift_interval_diz);
        return;
    }
    // The time is not moved on while something blocks the gift, so one that fell due meanwhile
    // comes with the first free call.
    if (gRace_over_time != 0 || ControlsBlocked() || !NetGameGivesGifts() || now <= gNext_gift_time ||
        gNumber_of_gift_powerups == 0) {
        return;
    }
    gNext_gift_time = now + RandomIntInRange(gGift_interval_min, gGift_interval_diz);
    int pick = RandomIntInRange(0, gNumber_of_gift_powerups - 1);
    PickUpPowerup(gSelf_car_spec, gGift_powerups[pick], 2, 0);
}

void ProcessUseKey() {
    if (gCurrent_slot < 0 || gCountdown != 0 || gRace_over_time != 0 || ControlsBlocked()) {
        return;
    }
    tPowerup* p = PowerupOf(gHeld_slots[gCurrent_slot]);
    if (p == nullptr) {
        return;
    }
    int down = ActionKeyDown(kUse_powerup_action) != 0;
    if (gWait_for_key_release) {
        // The call that sees the key come up returns as well, so a new press counts from the next
        // call on.
        gWait_for_key_release = down;
        return;
    }
    if (down != gUse_key_down) {
        if (!down) {
            gUse_key_down = 0;
            EndPowerup(p);
        } else {
            gUse_key_down = 1;
            // The use may change gCurrent_slot, so the slot is remembered from before it.
            const int slot = gCurrent_slot;
            // A use that fails returns -1 and costs nothing. Uses count upwards: a hold_value of
            // -3 goes through -2 and -1, and at 0 the slot is emptied.
            if (UsePowerup(gSelf_car_spec, PowerupNumber(p), Tell(gSelf_car_spec), 1, 0) >= 0 && p->hold_value < 0) {
                p->held_amount++;
                if (p->held_amount >= 0) {
                    EndPowerup(p);
                    // the action may have emptied the slot itself (the tail's drop)
                    if (gHeld_slots[slot] == PowerupNumber(p)) gHeld_slots[slot] = -1;
                    gWait_for_key_release = 1;
                    gCurrent_slot = FirstFilledSlot();
                    return;
                }
            }
        }
    }
    if (p->hold_value > 0 && gUse_key_down) {
        // A positive amount is a store of milliseconds that runs down only while the key is held:
        // 100 left and a frame of 40 leaves 60.
        p->held_amount -= static_cast<int>(gFrame_time);
        if (p->held_amount <= 0) {
            EndHeldPowerup(p, 1);
        }
    }
}

}  // namespace

// Some refusals go by fixed number, so renumbering the table means changing them here too.
// UsePowerup turns a refused number into power-up 0.
int IsPowerupRefused(int n) {
    const tPowerup* p = PowerupOf(n);
    if (p == nullptr) {
        return 1;
    }
    return (GetPedCount() < 1 && (p->flags & kPowerup_needs_peds)) ||
           (gNet_mode != 0 && (p->flags & kPowerup_not_in_net)) || (gNet_mode == 0 && n == 97) ||
           (!gFlame_thrower_on && n == 91) || (!gMines_on && (n == 52 || n == 96)) ||
           (gGore_level > 0 && (n == 4 || n == 57));
}

void PickUpPowerup(tCar_spec* car, int n, int message_mode, int make_current) {
    tPowerup* p = PowerupOf(n);
    if (p == nullptr) {
        return;
    }
    // Nothing to hold, so it is used on the spot; UsePowerup makes its own check for refusal.
    if (p->hold_value == 0) {
        UsePowerup(car, n, Tell(car), message_mode, 0);
        return;
    }
    if (IsPowerupRefused(n)) {
        UsePowerup(car, 0, Tell(car), message_mode, 0);
        return;
    }
    ShowMessage(p, message_mode);
    int slot = -1;
    // A power-up already held is topped up in its own slot; only a new one looks for an empty
    // slot. When none is free, the pick-up is dropped.
    for (int i = 0; i < kHeld_slot_count && slot < 0; i++) {
        slot = gHeld_slots[i] == n ? i : -1;
    }
    if (slot < 0) {
        for (int i = 0; i < kHeld_slot_count && slot < 0; i++) {
            slot = gHeld_slots[i] < 0 ? i : -1;
        }
        if (slot < 0) {
            return;
        }
        // Only a new slot starts from zero. A second pick-up with a hold_value of -3 turns -3 into
        // -6, which is six uses.
        p->held_amount = 0;
    }
    if (slot != gCurrent_slot && gCurrent_slot >= 0) {
        LeaveCurrentSlot();
    }
    if (make_current || gCurrent_slot < 0) {
        gCurrent_slot = slot;
    }
    p->held_amount += p->hold_value;
    gHeld_slots[slot] = n;
}

void GivePowerup(tCar_spec* car, int n) { PickUpPowerup(car, n, 1, 1); }

int UsePowerup(tCar_spec* car, int n, int tell, int message_mode, int time_left) {
    tPowerup* p = PowerupOf(n);
    if (p == nullptr || p->kind == ePowerup_unused) {
        return -1;
    }
    if (IsPowerupRefused(n)) {
        n = 0;
        p = &gPowerups[0];
    }
    // ProcessPowerups ends a power-up whose counter is 0, so -1 stands for no count. It is set
    // before the got action, which may put in a real one.
    p->counter = -1;
    for (int i = 0; i < gNumber_of_powerups; i++) {
        tPowerup* other = &gPowerups[i];
        // Power-ups that share a group bit exclude each other. The old ones end before the got
        // action runs, so that their lose actions cannot undo the new effect. Using the same one
        // again does not end it first.
        if (other != p && Active(other) && (other->group_mask & p->group_mask) != 0) {
            EndPowerup(other);
        }
    }
    const int time_bonus = gNet_mode != 0 && p->action_row == kNet_time_bonus_row;
    p->car = car;
    // The action may return another number, as an upgrade does when it raises a different
    // category. From here on q and r stand for what really took effect, and -1 leaves without
    // timer or message.
    int r = p->got_action != nullptr ? p->got_action(p, car) : n;
    tPowerup* q = PowerupOf(r);
    if (q == nullptr) {
        return -1;
    }
    if (message_mode != 0 && q->hold_value == 0 && !time_bonus) {
        ShowMessage(q, message_mode);
    }
    int32_t* entry = PlayerEntry(r);
    // Recorded only while the player's entry is 0, so using it again during its run adds no event.
    // This has to come before the entry is filled below.
    if ((q->flags & kPowerup_in_replay) && entry != nullptr && *entry == 0) {
        PipeLosePowerup(r, car);
    }
    const uint32_t now = GameClockMs();
    if (q->kind == ePowerup_timed) {
        q->start_time = now;
        // In a network game a use without tell runs for the time_left handed in: at clock 10000
        // with 4000 left it ends at 14000.
        q->end_time = now + (!tell && gNet_mode != 0 ? time_left : q->duration);
        SetPlayerEntry(r, static_cast<int32_t>(q->end_time));
    } else if (q->kind == ePowerup_lasting) {
        q->start_time = now;
        // There is no end time to store, but the entry must not be 0, or LoseWhere would pass over
        // it.
        SetPlayerEntry(r, -1);
    }
    q->car = car;
    if (q->cam_sequence >= 0) {
        PratcamEvent(q->cam_sequence);
    }
    // A different power-up in r is not announced here, and neither are the time bonus and repulse
    // rows.
    if (gNet_mode != 0 && tell && r == n && !time_bonus && q->action_row != kRepulse_row) {
        NetSendPowerupMessage(car, r, kPowerup_message_got, q->kind == ePowerup_timed ? q->duration : 0);
    }
    ShowTimer(q, now);
    return r;
}

void EndPowerup(tPowerup* p) {
    if (p == nullptr) {
        return;
    }
    // The effect is undone only if the power-up was running. The replay event, the network message
    // and the cleared entry follow in either case.
    if (Active(p) && p->lose_action != nullptr) {
        p->lose_action(p, p->car);
    }
    if (p->flags & kPowerup_in_replay) {
        PipePowerupEffect(PowerupNumber(p), p->car);
    }
    if (gNet_mode != 0) {
        NetSendPowerupMessage(p->car, PowerupNumber(p), kPowerup_message_lost, 0);
    }
    SetPlayerEntry(PowerupNumber(p), 0);
    if (p->hold_value == 0) {
        if (tPowerup_display* d = DisplayOf(p)) {
            // DrawTimerList leaves phase 4 alone, so the phase must change for shrinking to start.
            // The entry stays listed until that drawing removes it.
            d->phase = 3;
            d->direction = -1;
            d->phase_time = GameClockMs();
        }
    }
    // Cleared after the lose action, which therefore still finds the power-up active.
    p->start_time = 0;
}

void EmptyHeldSlotsOf(int n) {
    for (int& slot : gHeld_slots) {
        if (slot == n) {
            slot = -1;
        }
    }
    // The current slot must not stay on an emptied one, so it moves to the first filled slot, or
    // to -1 when none is left.
    if (gCurrent_slot >= 0 && gHeld_slots[gCurrent_slot] < 0) {
        gCurrent_slot = FirstFilledSlot();
    }
}

void EndHeldPowerup(tPowerup* p, int free_slot) {
    if (p->hold_value < 0 || gUse_key_down) {
        EndPowerup(p);
    }
    gWait_for_key_release = 1;
    if (free_slot && gCurrent_slot >= 0) {
        // Empties the current slot without looking at p, so a caller that asks for this must pass
        // the current slot's power-up.
        gHeld_slots[gCurrent_slot] = -1;
        gCurrent_slot = FirstFilledSlot();
    }
}

void ProcessPowerups(uint32_t period) {
    const uint32_t now = GameClockMs();
    ProcessGifts(now);
    if (gNet_mode != 0) {
        RefreshCloakedCars();
    }
    for (int n = 0; n < gNumber_of_powerups; n++) {
        tPowerup* p = &gPowerups[n];
        if (!Active(p)) {
            continue;
        }
        // Held power-ups are exempt from both tests and end through the key or their held_amount.
        // The periodic action is not run in the call that ends a power-up.
        if ((p->kind == ePowerup_timed && now >= p->end_time && p->hold_value == 0) ||
            (p->counter == 0 && p->hold_value == 0)) {
            EndPowerup(p);
        } else if (p->periodic_action != nullptr) {
            p->periodic_action(p, period);
        }
    }
    // Comes after the loop, so a power-up started by the key gets its first periodic action in the
    // next call.
    ProcessUseKey();
}

void CancelAllPowerups() {
    for (int n = 0; n < gNumber_of_powerups; n++) {
        if (Active(&gPowerups[n])) {
            EndPowerup(&gPowerups[n]);
        }
    }
}

// Power-ups with the global flag stay; the flagged variant below ends only those that carry its
// flag.
void LoseAllPowerups(tCar_spec* car) { LoseWhere(car, 0, kPowerup_global); }
void LoseFlaggedPowerups(tCar_spec* car) { LoseWhere(car, kPowerup_lost_when_flagged, 0); }

void ResetPowerupSlots() {
    for (int& slot : gHeld_slots) {
        slot = -1;
    }
    gCurrent_slot = -1;
    gUse_key_down = 0;
    gWait_for_key_release = 0;
}

void ResetPowerupsForRace() {
    int set = gNet_mode != 0 ? 1 : 0;
    // Set 1 serves network games and set 0 the others. If the table lacks the set, the pointer is
    // null and ScheduleRespawn brings nothing back.
    gCurrent_pickup_set = set < gNumber_of_pickup_sets ? gPickup_sets[set] : nullptr;
    for (int n = 0; n < gNumber_of_powerups; n++) {
        // Cleared without running lose actions, so effects still in force are not undone here;
        // CancelAllPowerups is what runs them.
        gPowerups[n].start_time = 0;
        gPowerups[n].counter = -1;
    }
    std::memset(gPowerup_respawns, 0, sizeof gPowerup_respawns);
    for (int i = 0; i < gNumber_of_powerup_displays; i++) {
        // The billboards are hidden while the count still reaches them; once it is 0,
        // DrawTimerList would not touch them again.
        if (gPowerup_displays[i].billboard != nullptr) {
            gPowerup_displays[i].billboard->render_style = BR_RSTYLE_NONE;
        }
    }
    ResetPowerupSlots();
    gNumber_of_powerup_displays = 0;
    gShow_all_held = 0;
    gShow_all_held_until = 0;
    ClearCloakedCars();
    ClearBeams();
    gNext_gift_time = 0;
}

void ToggleShowHeldPowerups() {
    gShow_all_held = !gShow_all_held;
    if (gShow_all_held) {
        gShow_all_held_until = GameClockMs() + 3000;
    }
}
void SelectPreviousPowerup() { StepSelection(-1); }
void SelectNextPowerup() { StepSelection(1); }

void ScheduleRespawn(int n, br_actor* actor) {
    // Only numbers marked in the current pick-up set come back.
    if (actor == nullptr || gCurrent_pickup_set == nullptr || PowerupOf(n) == nullptr || !gCurrent_pickup_set[n]) {
        return;
    }
    for (tPowerup_respawn& r : gPowerup_respawns) {
        // A null actor marks a free entry. With none free the object is not scheduled.
        if (r.actor == nullptr) {
            r = {actor, n, GameClockMs() + gPickup_respawn_ms + gTinted_poly_time_ms / 2};
            return;
        }
    }
}

void ProcessPowerupObjects(uint32_t) {
    UpdateBeams(GameClockMs());
    const uint32_t now = GameClockMs();
    for (tPowerup_respawn& r : gPowerup_respawns) {
        if (r.actor != nullptr && now >= r.time) {
            r.actor->render_style = BR_RSTYLE_FACES;
            PipePowerupObjectShown(r.actor);
            // Clears the actor, which frees the entry and keeps the object from being shown twice.
            r = {};
        }
    }
}

// ---- the replay's events: the got action forwards for a gain, the lose
// action for a loss, and the other way round backwards

namespace {

void PlayEvent(uint8_t* event, int got) {
    // The number is read before the car id, in the order they are stored. Nothing is changed until
    // both reads and both lookups have succeeded.
    tPipe_reader r = ReplayEventReader(event);
    uint32_t n = r.U32();
    uint32_t car_id = r.U32();
    tPowerup* p = PowerupOf(static_cast<int>(n));
    tCar_spec* car = CarOfReplayId(car_id & 0xffff);
    if (r.bad || p == nullptr || car == nullptr) {
        return;
    }
    p->car = car;
    if (got && p->got_action != nullptr) {
        // The action is called directly and not through UsePowerup or EndPowerup, so playback
        // starts no timer, sends no network message and records no new event from those two.
        p->got_action(p, car);
    } else if (!got && p->lose_action != nullptr) {
        p->lose_action(p, car);
    }
}

}  // namespace

void ReplayPowerupGain(uint8_t** event) { PlayEvent(*event, 1); }
// Going backwards over a gain has to undo it, so it runs the lose action; a loss runs the got
// action again.
void UnreplayPowerupGain(uint8_t** event, uint8_t*) { PlayEvent(*event, 0); }
void ReplayPowerupLoss(uint8_t** event) { PlayEvent(*event, 0); }
void UnreplayPowerupLoss(uint8_t** event, uint8_t*) { PlayEvent(*event, 1); }
