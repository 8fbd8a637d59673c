// The host's rules of the network game types: scores, wasted cars, the
// winner and the points by place; the tag game's role; race over.
#include "network/net_game_types.h"

#include <cstdio>

#include "cars/car.h"
#include "cars/car_damage.h"
#include "game/game_flow.h"
#include "game/headup.h"
#include "network/net_internal.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "platform/utility.h"
#include "platform/vectors.h"
#include "race/race_state.h"

using namespace vector_ops;

namespace {

enum { kNobody_delay_ms = 500, kRole_pass_ms = 500, kOut_score = -1000000 };

constexpr int kPoints_by_place[13] = {20, 15, 12, 10, 8, 7, 6, 5, 4, 3, 2, 1, 0};

int gWinner_declared = 0;
uint32_t gStatus_clock = 0;
uint32_t gLast_role_pass = 0;
int gPrevious_holder = -1;

int GameType() { return gNet_current_game != nullptr ? gNet_current_game->type : 0; }

void SendRaceOverTo(int player_id, int outcome) {
    if (player_id == gThis_net_player_id) {
        if (gRace_in_progress) DeclareRaceOver(outcome);
        return;
    }
    tNet_message* message = NetBuildGuaranteedMessage(eNet_race_over, 0);
    if (message == nullptr) return;
    tNet_writer writer = NetContentsWriter(NetMessageContents(message));
    writer.Zeros(2);
    writer.S32(outcome);
    NetGuaranteeToPlayer(message, player_id, nullptr);
}

void HeadupTo(int player_id, const char* text) {
    if (player_id == gThis_net_player_id) {
        ShowHeadupMessage(4, 0, 3000, -4, text);
    } else {
        NetSendHeadupToPlayer(text, player_id);
    }
}

void SendTotals() {
    tNet_contents* out = NetGetBroadcastContents(30, 0);
    if (out == nullptr) return;
    tNet_writer writer = NetContentsWriter(out);
    writer.Zeros(2);
    for (int i = 0; i < kNet_max_players; i++) {
        const tNet_player* p = &gNet_players[i];
        bool in = i < gNet_player_count;
        writer.S32(in ? p->races_played : 0);
        writer.S32(in ? p->races_won : 0);
        writer.S32(in ? p->points : 0);
    }
    NetSendContentsToEverybody(out);
    gNet_score_totals_changed = 1;
}

int RunningCars() {
    int n = 0;
    for (int i = 0; i < gNet_player_count; i++) {
        if (gNet_players[i].car != nullptr && !gNet_players[i].knocked_out) n++;
    }
    return n;
}

// A type-0 car just knocked out: its place's points, and the race's end
// when one car or none is left.
void TakeLastManStanding(tNet_player* player) {
    int running = RunningCars();
    player->points += NetPointsForPlace(running);
    if (running == 1) {
        for (int i = 0; i < gNet_player_count; i++) {
            if (gNet_players[i].car != nullptr && !gNet_players[i].knocked_out) NetDeclareWinner(i);
        }
    } else if (running == 0) {
        for (int i = 0; i < gNet_player_count; i++) {
            gNet_players[i].races_played++;
            SendRaceOverTo(gNet_players[i].id, 9);
        }
        SendTotals();
    }
}

void CheckWasted(tNet_player* player, uint32_t now) {
    if (player->car == nullptr || player->knocked_out) return;
    if (!player->car->knocked_out && !IsCarWasted(player->car)) return;
    player->knocked_out = 1;
    NetSendCarWasted(player->id, -1);
    if (GameType() == 0) TakeLastManStanding(player);
    (void)now;
}

void CountWastedByNobody(tNet_player* player, uint32_t now) {
    if (player->wasted_time == 0 || player->wasting_counted || now - player->wasted_time <= kNobody_delay_ms) return;
    player->wasting_counted = 1;
    char text[256];
    std::snprintf(text, sizeof text, "%s %s", player->player_name, GetGameText(172));
    NetSendHeadupToEverybody(text);
    ShowHeadupMessage(4, 0, 3000, -4, text);
    if (GameType() == 1) player->score--;
}

void SendGameStatus() {
    tNet_contents* out = NetGetBroadcastContents(24, 0);
    if (out == nullptr) return;
    tNet_writer writer = NetContentsWriter(out);
    writer.Zeros(2);
    int value = GameType() == 7 && gNet_special_player >= 0 && gNet_special_player < gNet_player_count
                    ? gNet_players[gNet_special_player].id
                    : 0;
    writer.S32(value);
    for (int i = 0; i < kNet_max_players; i++) writer.S32(i < gNet_player_count ? gNet_players[i].score : 0);
    NetSendContentsToEverybody(out);
}

}  // namespace

int NetPointsForPlace(int place) {
    if (place < 0) place = 0;
    if (place > 12) place = 12;
    return kPoints_by_place[place];
}

void NetRankPlayers() {
    for (int i = 0; i < gNet_player_count; i++) {
        int place = 0;
        for (int j = 0; j < gNet_player_count; j++) {
            if (gNet_players[j].score > gNet_players[i].score) place++;
        }
        gNet_players[i].ranking = place;
    }
}

void NetDeclareWinner(int index) {
    if (gWinner_declared || index < 0 || index >= gNet_player_count) return;
    gWinner_declared = 1;
    RefreshNetHeadup();
    tNet_player* winner = &gNet_players[index];
    int type = GameType();
    SendRaceOverTo(winner->id, 8);
    winner->races_won++;
    if (type == 0 || type == 4) winner->points += NetPointsForPlace(0);
    NetRankPlayers();
    char text[256];
    std::snprintf(text, sizeof text, "%s %s", winner->player_name, GetGameText(189));
    for (int i = 0; i < gNet_player_count; i++) {
        tNet_player* p = &gNet_players[i];
        if (type != 0 && type != 4) p->points += NetPointsForPlace(p->ranking);
        p->races_played++;
        if (i == index) continue;
        SendRaceOverTo(p->id, 9);
        HeadupTo(p->id, text);
    }
    SendTotals();
}

void NetRunGameTypeRules() {
    uint32_t now = GameClockMs();
    int type = GameType();
    for (int i = 0; i < gNet_player_count; i++) {
        tNet_player* p = &gNet_players[i];
        CountWastedByNobody(p, now);
        CheckWasted(p, now);
        if (type == 0 && p->car != nullptr) p->score = p->knocked_out ? kOut_score : CalcCarHealth(p->car);
    }
    if (type == 7 && gPrevious_holder >= 0 && gPrevious_holder < gNet_player_count && gNet_special_player >= 0) {
        const tCar_spec* previous = gNet_players[gPrevious_holder].car;
        const tCar_spec* holder = gNet_players[gNet_special_player].car;
        if (previous == nullptr || holder == nullptr || Length(Sub(previous->pos, holder->pos)) >= 2.0f) {
            gPrevious_holder = -1;
        }
    }
    if (type == 1 && gNet_current_game != nullptr && !gWinner_declared) {
        for (int i = 0; i < gNet_player_count; i++) {
            if (gNet_players[i].score >= gNet_current_game->options.race_end_target) {
                NetDeclareWinner(i);
                break;
            }
        }
    }
}

void NetSendGameStatus() {
    if (gNet_mode != eNet_mode_host || !gRace_in_progress) return;
    NetRunGameTypeRules();
    if (gPhysics_clock - gStatus_clock < 80 && gPhysics_clock >= gStatus_clock) return;
    gStatus_clock = gPhysics_clock;
    SendGameStatus();
}

void NetSendRaceOver(tNet_game_details*, int outcome) {
    gNet_start_pending = 0;
    if (gNet_player_count <= 1) return;
    tNet_message* message = NetBuildGuaranteedMessage(eNet_race_over, 0);
    if (message == nullptr) return;
    tNet_writer writer = NetContentsWriter(NetMessageContents(message));
    writer.Zeros(2);
    writer.S32(outcome);
    NetGuaranteeToEverybody(message, nullptr);
}

void NetGiveSpecialRole(tNet_player* player) {
    int index = (int)(player - gNet_players);
    if (index < 0 || index >= gNet_player_count || index == gNet_special_player) return;
    gNet_special_player = index;
    char text[256];
    std::snprintf(text, sizeof text, "%s %s", player->player_name, GetGameText(187));
    for (int i = 0; i < gNet_player_count; i++) HeadupTo(gNet_players[i].id, i == index ? GetGameText(188) : text);
}

void NetPassSpecialRoleOnContact(tNet_player* toucher) {
    if (gNet_mode != eNet_mode_host || toucher == nullptr) return;
    uint32_t now = GameClockMs();
    int index = (int)(toucher - gNet_players);
    if (gNet_special_player < 0 || index == gNet_special_player || index == gPrevious_holder) return;
    if (gLast_role_pass != 0 && now - gLast_role_pass <= kRole_pass_ms) return;
    gPrevious_holder = gNet_special_player;
    gLast_role_pass = now;
    NetGiveSpecialRole(toucher);
}

void NetResetGameTypes() {
    gWinner_declared = 0;
    gLast_role_pass = 0;
    gPrevious_holder = -1;
}
