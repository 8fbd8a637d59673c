// The held-key poll of the race: map scrolling, the horns, automatic
// recovery, the recovery fade, repair, retiring and the recovery asked for;
// and the price helpers recovery and repair share.
#include <cstdio>

#include "cars/car.h"
#include "cars/car_dynamics.h"
#include "cars/cars.h"
#include "commands/car_recovery.h"
#include "commands/commands.h"
#include "commands/held_keys_internal.h"
#include "game/frame_render.h"
#include "game/game_flow.h"
#include "game/headup.h"
#include "game/race_map.h"
#include "network/network.h"
#include "platform/game_clock.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/screen_modes.h"
#include "race/game_progress.h"
#include "race/general_tables.h"
#include "race/race_info.h"
#include "race/race_options.h"
#include "race/race_state.h"

using namespace held_keys;

namespace {

// Does the race work that depends on keys being held, once a frame for the player's car.
// PollHeldKeyCommands scrolls the map, sounds the horns and then passes the frame's times to the
// recovery, fade, repair and retire steps, whose state lives in gRecovery and gRepair.
// ResetHeldKeyCommandsForRace must run before a race, so that no sound, countdown or fade of the
// last one carries over. TakePrice pays for recovery and repair, selling upgrade levels when the
// credits fall short.
enum {
    kSound_horn = 5209,
    kHorn_pitch_base = 12,
    kHorn_pitch_unit = 4096,
    kNormal_speed = 65536,
    kMap_margin = 8,  // pixels kept free right of and below the map
};

// Scaled by the frame time, so the speed does not depend on the frame rate: a 20 ms frame moves
// the map 2 pixels.
constexpr float kMap_scroll_per_ms = 0.1f;

// The player's horn; in a network game every player's car has its own.
tSonk_tag gHorn_tag = 0;
tSonk_tag gNet_horn_tags[kNet_player_capacity] = {};

void ScrollFullScreenMap(uint32_t frame_time) {
    if (gMap_mode != 2) {
        return;
    }
    float step = static_cast<float>(frame_time) * kMap_scroll_per_ms;
    float x = gMap_render_x, y = gMap_render_y;
    // Four actions in a row from kAction_look_first: up, down, left, right. Opposite keys held
    // together cancel out.
    if (ActionKeyDown(kAction_look_first)) {
        y -= step;
    }
    if (ActionKeyDown(kAction_look_first + 1)) {
        y += step;
    }
    if (ActionKeyDown(kAction_look_first + 2)) {
        x -= step;
    }
    if (ActionKeyDown(kAction_look_first + 3)) {
        x += step;
    }
    // Without movement the place is left as it is, and the screen is not set up again each frame.
    if (x == gMap_render_x && y == gMap_render_y) {
        return;
    }
    SetDefaultHeadupMapSize();  // the map's own size bounds its place
    int width = gScreen_layout != nullptr ? gScreen_layout->width : 640;
    int height = gScreen_layout != nullptr ? gScreen_layout->height : 480;
    // The limits are rounded down, the right one to a multiple of 4 and the bottom one to an even
    // number: 640 - 150 - 8 = 482 becomes 480. Places short of the limit keep their fraction, so
    // slow scrolling still adds up.
    float right = static_cast<float>((width - gMap_rectangle[2] - kMap_margin) & ~3);
    float bottom = static_cast<float>((height - gMap_rectangle[3] - kMap_margin) & ~1);
    gMap_render_x = x < 0.0f ? 0.0f : x > right ? right : x;
    gMap_render_y = y < 0.0f ? 0.0f : y > bottom ? bottom : y;
    SetDefaultHeadupMapSize();
    ApplyRenderScreenSize();
}

// Called every frame. A held horn starts again once its sound has ended, and letting go stops it.
// A null car counts as not held, so a horn left sounding is stopped.
void SoundHorn(tSonk_tag* tag, const tCar_spec* car, bool three_d) {
    bool on = car != nullptr && (car->controls & kControl_horn) != 0;
    if (on && !SoundIsPlaying(*tag)) {
        if (!three_d) {
            *tag = StartSound(gInterface_outlet, kSound_horn);
        } else if (car->body != nullptr) {
            // The car's number picks one of eight pitches: number 0 gives 12 * 4096 = 49152,
            // number 4 gives 65536, and number 8 is back at 49152.
            int pitch = ((car->car_ID % 8) + kHorn_pitch_base) * kHorn_pitch_unit;
            *tag = StartSoundAtPoint(gInterface_outlet, kSound_horn, &car->pos, &car->body->velocity, 1, 255, pitch,
                                     kNormal_speed);
        }
    } else if (!on && *tag != 0) {
        StopSoundFully(tag, gInterface_outlet);
    }
}

void Horns() {
    if (gNet_mode == 0) {
        SoundHorn(&gHorn_tag, gSelf_car_spec, false);
        return;
    }
    // Bounded by the array's capacity as well as the player count, since the tags are indexed by
    // player.
    for (int i = 0; i < gNet_player_count && i < kNet_player_capacity; i++) {
        SoundHorn(&gNet_horn_tags[i], gNet_players[i].car, true);
    }
}

}  // namespace

namespace held_keys {

uint32_t RaceTimeNow() { return gFrame_start_time + gFrame_time - gRace_start_time; }

void Notice(const char* text, int duration, int may_queue) {
    PlaceHeadupMessage(kNotice_kind, 0, duration, kNotice_font, text, may_queue);
}

void NoticeText(int text, int duration, int may_queue) { Notice(GetGameText(text), duration, may_queue); }

void NoticeTextAndNumber(int text, int number, int duration, int may_queue) {
    char line[256];
    std::snprintf(line, sizeof(line), "%s %d", GetGameText(text), number);
    Notice(line, duration, may_queue);
}

// r counts down from the whole price: with a price of 1000 and a trade-in value of 400 it goes
// 600, 200, -200, so three levels are sold.
void SellUpgradesToCover(int price) {
    tCar_spec* car = gSelf_car_spec;
    if (car == nullptr) {
        return;
    }
    int trade_in = gGeneral_recovery_prices.trade_in_value[GeneralColumn()];
    for (int r = price; r > 0;) {
        int any = 0;
        for (int level : car->upgrade_levels) {
            any |= level > 0;
        }
        // Without this stop, a car with no levels left would keep the random pick below repeating
        // for ever.
        if (!any) {
            break;
        }
        // The pick may hit a kind with no level left; the loop then draws again and nothing is
        // sold.
        int k = RandomIntInRange(0, kUpgrade_kinds - 1);
        if (car->upgrade_levels[k] <= 0) {
            continue;
        }
        car->upgrade_levels[k]--;
        // The player's own record of the levels follows the car's, but never drops below 0.
        if (car == gSelf_car_spec && gPlayer_upgrade_level[k] > 0) {
            gPlayer_upgrade_level[k]--;
        }
        gCredits += trade_in;
        r -= trade_in;
        // A trade-in value of nothing would never cover the price.
        if (trade_in <= 0) {
            break;
        }
    }
}

void TakePrice(int price) {
    if (price > gCredits) {
        SellUpgradesToCover(price);
    }
    // The full price is spent even if selling could not cover it.
    SpendCredits(price);
}

// The signed difference keeps working when the clock wraps: at 0xFFFFFFF0 with an end at 0x10 it
// is -32, still held. An end of 0 means no hold.
int RaceHeld() { return gNet_mode != 0 && gRace_hold_until != 0 && Since(GameClockMs(), gRace_hold_until) < 0; }

void StopSoundFully(tSonk_tag* tag, tSonk_outlet* outlet) {
    // Bounded at eight tries, so a sound that keeps reporting itself as playing cannot hang the
    // game.
    for (int tries = 0; tries < 8 && SoundIsPlaying(*tag); tries++) {
        StopSound(*tag);
        if (outlet != nullptr) {
            StopOutletSounds(outlet);
        }
    }
    *tag = 0;
}

}  // namespace held_keys

void PollHeldKeyCommands() {
    tCar_spec* car = gSelf_car_spec;
    if (car == nullptr) {
        return;
    }
    uint32_t race_time = RaceTimeNow();
    ScrollFullScreenMap(gFrame_time);
    Horns();
    AutomaticRecoveryStep(race_time, gFrame_time);
    RecoveryFadeStep(race_time);
    RepairStep(gFrame_time);
    RetireStep();
    // Comes last, so a recovery asked for by a key row or an earlier step is carried out in the
    // same frame.
    CarryOutRecoveryStep();
}

void ShowTimedKeyCommandNotices(uint32_t race_time) { ShowRecoveryCountdown(race_time); }

void ResetHeldKeyCommandsForRace() {
    gRecovery = tRecovery_state{};
    gRecovery.countdown_message = 1;
    // Stopped before the state is cleared: the tag is kept in gRepair, and without it the sound
    // could no longer be reached.
    StopSoundFully(&gRepair.sound, nullptr);
    gRepair = tRepair_state{};
    StopSoundFully(&gHorn_tag, nullptr);
    for (tSonk_tag& tag : gNet_horn_tags) {
        StopSoundFully(&tag, nullptr);
    }
    gCar_recovery_fading = 0;
    ResetFreeRecoveries();
    if (gSelf_car_spec != nullptr) {
        gSelf_car_spec->recovery_due_time = 0;
        ResetRecoveryPositions(gSelf_car_spec);
    }
    for (int i = 0; i < gRace_info.opponent_count && i < kMax_listed_opponents; i++) {
        tCar_spec* other = gRace_info.opponents[i].car;
        // The player's own car was reset above and is not done twice.
        if (other != nullptr && other != gSelf_car_spec) {
            other->recovery_due_time = 0;
            ResetRecoveryPositions(other);
        }
    }
}
