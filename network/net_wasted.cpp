// Cars wasted in a network game: the message everybody (and this machine)
// gets, its scoring and its notices; and the oil spills that travel with it.
#include <cstdio>
#include <cstring>

#include "cars/car_damage.h"
#include "commands/commands.h"
#include "game/headup.h"
#include "network/net_internal.h"
#include "platform/game_clock.h"
#include "platform/utility.h"
#include "race/race_state.h"

namespace {

enum { kCombined_notice_ms = 1000, kNobody = -1, kNotice_ms = 3000 };

// The last notice's time and two ids, kept so that the next one can be recognised as its mirror
// image.
uint32_t gLast_notice_time = 0;
int gLast_notice_victim = 0;
int gLast_notice_culprit = 0;
uint32_t gLast_wasted_another = 0;
uint32_t gLast_was_wasted = 0;

// A time of 0 means it has not happened yet. The unsigned subtraction survives a clock wrap: from
// 0xFFFFFF00 to 0x100 is 512 ms.
bool Within(uint32_t then, uint32_t now, uint32_t ms) { return then != 0 && now - then <= ms; }

void ShowNotice(const tNet_player* victim, int culprit_id, uint32_t now) {
    const tNet_player* culprit = NetPlayerFromID(culprit_id);
    char text[256];
    // The ids are compared crosswise: after victim 7, culprit 9 at 5000, victim 9, culprit 7 at
    // 5800 is 800 ms later and gets the combined wording.
    if (victim->id == gLast_notice_culprit && culprit_id == gLast_notice_victim &&
        Within(gLast_notice_time, now, kCombined_notice_ms)) {
        std::snprintf(text, sizeof text, "%s %s %s %s", victim->player_name, GetGameText(126),
                      culprit != nullptr ? culprit->player_name : GetGameText(216), GetGameText(127));
    } else {
        std::snprintf(text, sizeof text, "%s %s %s", victim->player_name, GetGameText(171),
                      culprit != nullptr ? culprit->player_name : GetGameText(216));
    }
    ShowHeadupMessage(4, 0, kNotice_ms, -4, text);
    gLast_notice_time = now;
    gLast_notice_victim = victim->id;
    gLast_notice_culprit = culprit_id;
}

}  // namespace

void NetSendCarWasted(int victim_id, int aggressor_id) {
    tNet_message* message = NetBuildGuaranteedMessage(eNet_wasted, 0);
    if (message == nullptr) return;
    tNet_writer writer = NetContentsWriter(NetMessageContents(message));
    // NetReceivedWasted skips these two bytes and then reads the ids in this order, so both must
    // change together.
    writer.Zeros(2);
    writer.S32(victim_id);
    writer.S32(aggressor_id);
    NetGuaranteeToEverybodyAndSelf(message, nullptr);
}

void NetReceivedWasted(const tNet_contents* contents) {
    tByte_reader reader = NetContentsReader(contents);
    reader.Skip(2);
    int victim_id = reader.S32();
    int culprit_id = reader.S32();
    tNet_player* victim = NetPlayerFromID(victim_id);
    // Nothing has been changed yet, so a contents too short or an unknown victim is dropped whole.
    if (reader.fault || victim == nullptr) return;
    uint32_t now = GameClockMs();
    victim->knocked_out = 1;
    if (gNet_mode == eNet_mode_client && victim->car != nullptr) ReceiveCarKnockOut(victim->car);
    if (victim_id == gThis_net_player_id) {
        if (gNet_current_game != nullptr && gNet_current_game->type == 0) {
            ShowBigHeadupMessage(28);
            gRace_over_time = 1;
        } else {
            // If this player wasted another at 5000 and is wasted at 5600, 25 replaces 24; the
            // culprit branch below does the same for the opposite order.
            ShowBigHeadupMessage(Within(gLast_wasted_another, now, kCombined_notice_ms) ? 25 : 24);
            gLast_was_wasted = now;
        }
    }
    // An earlier time is kept, and wasting_counted stays clear, so a later message that names a
    // culprit can still score.
    if (culprit_id == kNobody) {
        if (victim->wasted_time == 0) victim->wasted_time = now;
        return;
    }
    // A repeated message stops here, so one wasting gives one point and one notice; the steps
    // above do run again.
    if (victim->wasting_counted) return;
    tNet_player* culprit = NetPlayerFromID(culprit_id);
    // Just the host adds the point here, and only in type 1; a culprit id that matches no player
    // still leads to a notice, with game text 216 for the name.
    if (culprit != nullptr && gNet_mode == eNet_mode_host && gNet_current_game != nullptr &&
        gNet_current_game->type == 1) {
        culprit->score++;
    }
    victim->wasted_time = now;
    victim->wasting_counted = 1;
    ShowNotice(victim, culprit_id, now);
    if (culprit_id == gThis_net_player_id) {
        PratcamEvent(0);
        gLast_wasted_another = now;
        ShowBigHeadupMessage(Within(gLast_was_wasted, now, kCombined_notice_ms) ? 25 : 20);
    }
}

void NetSendOilSpill(tCar_spec* car, float full_size, float growth_rate, float current_size) {
    // A car without a player record has no id to send, so its spill is not announced. Unlike the
    // wasted message, this one is not sent to this machine itself.
    tNet_player* player = NetPlayerFromCar(car);
    if (player == nullptr) return;
    tNet_message* message = NetBuildGuaranteedMessage(eNet_oil_spill, 0);
    if (message == nullptr) return;
    tNet_writer writer = NetContentsWriter(NetMessageContents(message));
    writer.Zeros(2);
    writer.S32(player->id);
    for (float value : {full_size, growth_rate, current_size}) writer.F32(value);
    NetGuaranteeToEverybody(message, nullptr);
}
