// The host's rules of the network game types: scores, wasted cars, the
// winner and the points by place; the tag game's role; race over.
#include "network/net_game_types.h"

#include <cstdio>

#include "cars/car.h"
#include "cars/car_damage.h"
#include "game/game_flow.h"
#include "game/headup.h"
#include "game/race_map.h"
#include "network/net_internal.h"
#include "network/net_race_setup.h"
#include "physics/prax.h"
#include "platform/draw_2d.h"
#include "platform/game_clock.h"
#include "platform/palettes.h"
#include "platform/pd_services.h"
#include "platform/random.h"
#include "platform/utility.h"
#include "platform/vectors.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "world/car_appearance.h"

using namespace vector_ops;

namespace {

// kOut_score is the score of a knocked-out car in type 0, far below zero so that it ranks under
// the cars still running.
enum { kNobody_delay_ms = 500, kRole_pass_ms = 500, kOut_score = -1000000 };

// Indexed by place from 0, the winner; place 12 and beyond earn nothing.
constexpr int kPoints_by_place[13] = {20, 15, 12, 10, 8, 7, 6, 5, 4, 3, 2, 1, 0};

// Latched by NetDeclareWinner so that a race has one winner, and cleared by NetResetGameTypes.
int gWinner_declared = 0;
// Physics clock at the last status broadcast.
uint32_t gStatus_clock = 0;
// Game clock at the last pass by contact; 0 means there has been none.
uint32_t gLast_role_pass = 0;
// Index of the player who last lost the role by contact, or -1. He cannot take it back until
// NetRunGameTypeRules sees the two cars apart.
int gPrevious_holder = -1;

int GameType() { return gNet_current_game != nullptr ? gNet_current_game->type : 0; }

// This machine's own player is handled by a direct call, and just while a race is running; other
// players get a guaranteed message. The two filler bytes put the outcome at offset 4 of the
// contents.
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

// Slots past the player count are sent as zeros, because the contents have a fixed size whatever
// the number of players.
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
    // The caller has already marked the player as knocked out, so the cars still running equal his
    // place. The first out of four leaves three and earns kPoints_by_place[3] = 10; the third out
    // leaves one and earns 15.
    int running = RunningCars();
    player->points += NetPointsForPlace(running);
    if (running == 1) {
        // The one car left belongs to the winner, whose points are added by NetDeclareWinner.
        for (int i = 0; i < gNet_player_count; i++) {
            if (gNet_players[i].car != nullptr && !gNet_players[i].knocked_out) NetDeclareWinner(i);
        }
    } else if (running == 0) {
        // With no car left there is nobody to declare, so everybody's race is counted here and
        // everybody gets 9, the outcome NetDeclareWinner sends to the losers.
        for (int i = 0; i < gNet_player_count; i++) {
            gNet_players[i].races_played++;
            SendRaceOverTo(gNet_players[i].id, 9);
        }
        SendTotals();
    }
}

// Type 7: the role of a wasted holder goes to the last-placed other racing
// player, else to one drawn at random (again only while the draw names the
// holder and his car runs).
void PassRoleFromWastedHolder(int holder) {
    // A higher ranking is a worse place. The strict comparison leaves a tie with the lower index.
    int last = -1;
    for (int i = 0; i < gNet_player_count; i++) {
        if (i == holder || gNet_players[i].car == nullptr) continue;
        if (last < 0 || gNet_players[i].ranking > gNet_players[last].ranking) last = i;
    }
    // Reached when no other player has a car. The 64 tries bound the loop, and if the draw still
    // names the holder the role stays where it is.
    if (last < 0 && gNet_player_count > 0) {
        tCar_spec* car = gNet_players[holder].car;
        bool running = car != nullptr && !gNet_players[holder].knocked_out;
        last = RandomIntInRange(0, gNet_player_count - 1);
        for (int tries = 0; tries < 64 && last == holder && running && gNet_player_count > 1; tries++) {
            last = RandomIntInRange(0, gNet_player_count - 1);
        }
    }
    if (last >= 0 && last != holder) NetGiveSpecialRole(&gNet_players[last]);
}

// Type 3: a wasted car that passed checkpoints must pass one of them again.
void GiveBackCheckpoint(tNet_player* player) {
    // The low 16 bits of a type 3 score are a mask with one bit for each checkpoint still to pass,
    // hence the clamp to 16.
    int count = gCheckpoint_count < 0 ? 0 : gCheckpoint_count > 16 ? 16 : gCheckpoint_count;
    uint32_t mask = (uint32_t)player->score & 0xFFFFu;
    uint32_t all = count == 16 ? 0xFFFFu : (1u << count) - 1;
    // When every checkpoint is still to be passed there is nothing to give back. This return also
    // guarantees the search below a clear bit to stop at.
    if (count == 0 || (mask & all) == all) return;
    // Starts at a random checkpoint and moves on to the next one already passed. With four
    // checkpoints, mask 1011 and k = 3, it steps through 0 and 1 to 2, and the mask becomes 1111.
    int k = RandomIntInRange(0, count - 1);
    while (mask & (1u << k)) k = (k + 1) % count;
    // The count in the high half is left as it was; NetRunGameTypeRules works it out again from
    // the mask later in the same pass.
    player->score = (int)(((uint32_t)player->score & 0xFFFF0000u) | mask | (1u << k));
}

// Counts the set bits of the mask, so 0 means that all checkpoints have been passed.
int CheckpointsLeft(const tNet_player* player) {
    int count = gCheckpoint_count < 0 ? 0 : gCheckpoint_count > 16 ? 16 : gCheckpoint_count;
    int left = 0;
    for (int k = 0; k < count; k++) left += ((uint32_t)player->score >> k) & 1u;
    return left;
}

// Covers a race already ending for another reason as well as one with a declared winner.
bool RaceEnding() { return gWinner_declared || gRace_over_time != 0; }

// The player's knocked_out flag is the latch: once set, later frames return at the top, so the
// penalties below apply once for each wasting.
void CheckWasted(tNet_player* player, uint32_t now) {
    if (player->car == nullptr || player->knocked_out) return;
    if (!player->car->knocked_out && !IsCarWasted(player->car)) return;
    player->knocked_out = 1;
    NetSendCarWasted(player->id, -1);
    int type = GameType();
    int index = (int)(player - gNet_players);
    if (type == 0) {
        TakeLastManStanding(player);
        // Leaves before a respawn time is set: in type 0 a wasted car stays out.
        return;
    }
    player->respawn_time = now + kNet_respawn_delay_ms;
    // A respawn time of 0 means none is due, so a sum that wraps to exactly 0 is moved to 1.
    if (player->respawn_time == 0) player->respawn_time = 1;
    switch (type) {
    case 2: player->score /= 2; break;
    case 7:
        player->score /= 2;
        // The role can move just when there is somebody else to take it.
        if (index == gNet_special_player && gNet_player_count > 1) PassRoleFromWastedHolder(index);
        break;
    case 3: GiveBackCheckpoint(player); break;
    case 6:
        // In type 6 being wasted counts as being caught.
        if (!player->caught) NetCatchPlayer(player);
        break;
    default: break;
    }
}

// Acts once the wasting is more than 500 ms old and still not counted; a wasting_counted set
// before then suppresses the message and the penalty. The unsigned subtraction stays right when
// the clock wraps.
void CountWastedByNobody(tNet_player* player, uint32_t now) {
    if (player->wasted_time == 0 || player->wasting_counted || now - player->wasted_time <= kNobody_delay_ms) return;
    player->wasting_counted = 1;
    char text[256];
    std::snprintf(text, sizeof text, "%s %s", player->player_name, GetGameText(172));
    NetSendHeadupToEverybody(text);
    ShowHeadupMessage(4, 0, 3000, -4, text);
    // In type 1 a wasting that nobody is credited with costs the player a point.
    if (GameType() == 1) player->score--;
}

// One int whose meaning depends on the game type; NetReceiveGameStatus decodes it and must change
// along with it. Type 2 sends the win target, type 6 a bit for each caught player (players 0 and 2
// give 5), and type 7 the holder's id, or 0 without a holder.
int GameTypeValue() {
    switch (GameType()) {
    case 2: return gNet_win_target;
    case 6: {
        int caught = 0;
        for (int i = 0; i < gNet_player_count; i++) caught |= gNet_players[i].caught ? 1 << i : 0;
        return caught;
    }
    case 7:
        return gNet_special_player >= 0 && gNet_special_player < gNet_player_count
                   ? gNet_players[gNet_special_player].id
                   : 0;
    default: return 0;
    }
}

void SendGameStatus() {
    tNet_contents* out = NetGetBroadcastContents(24, 0);
    if (out == nullptr) return;
    tNet_writer writer = NetContentsWriter(out);
    writer.Zeros(2);
    writer.S32(GameTypeValue());
    // Scores go by slot, not by id, so they fit the receiver only if its player table has the same
    // order.
    for (int i = 0; i < kNet_max_players; i++) writer.S32(i < gNet_player_count ? gNet_players[i].score : 0);
    NetSendContentsToEverybody(out);
}

// Type 4: the one player with the lowest score still in is out, unless he
// is the last.
void EliminateLowest(int index) {
    // A negative score marks a player already out, so this counts his rivals still in. That count
    // is also his place: with five left, others is 4 and he earns 8 points.
    int others = 0, other = -1;
    for (int i = 0; i < gNet_player_count; i++) {
        if (i != index && gNet_players[i].score >= 0) {
            others++;
            other = i;
        }
    }
    if (others == 0) return;
    tNet_player* player = &gNet_players[index];
    if (player->car != nullptr) KnockOutCar(player->car);
    player->knocked_out = 1;
    player->score = -1;
    player->points += NetPointsForPlace(others);
    // A single rival left has won. The eliminated player then hears of it through the race-over
    // outcome and not through the event below.
    if (others == 1) {
        NetDeclareWinner(other);
        return;
    }
    NetSendGameEventToPlayer(player->id, eNet_event_eliminated, 0, 0, 0, 0);
    char text[256];
    std::snprintf(text, sizeof text, "%s %s", player->player_name, GetGameText(184));
    NetSendHeadupToEverybody(text);
    ShowHeadupMessage(4, 0, 3000, -4, text);
}

void WriteGameEvent(tNet_contents* c, int kind, int v0, int v1, int v2, int v3) {
    // The fields start at offset 4, after the size, the type and two filler bytes; c[0], the size
    // byte, must already be set because it bounds the writer.
    tNet_writer writer(c, 4, c[0]);
    writer.S32(kind);
    for (int v : {v0, v1, v2, v3}) writer.S32(v);
}

tNet_message* BuildGameEvent(int kind, int v0, int v1, int v2, int v3) {
    tNet_message* message = NetBuildGuaranteedMessage(eNet_game_event, 0);
    if (message != nullptr) WriteGameEvent(NetMessageContents(message), kind, v0, v1, v2, v3);
    return message;
}

}  // namespace

int gNet_win_target = 0;
int gNet_paused = 0;
int gNet_pause_wait_due = 0;

// Holds the game here while paused and does the network's work itself, since the resume arrives as
// a message and the connections must not time out meanwhile. The static flag stops a second wait
// from starting inside the first.
void NetWaitForResume() {
    static int waiting = 0;
    if (!gNet_pause_wait_due || waiting) return;
    gNet_pause_wait_due = 0;
    waiting = 1;
    NetFullScreenMessage(228, 1);
    while (gNet_paused && gGame_state != eGame_main_menus && gRace_outcome != 4 && !gNet_host_gone &&
           gNet_mode != eNet_mode_none) {
        NetReceiveMessages();
        // Handling a message can end the network game, so the mode is tested again before the
        // player checks below.
        if (gNet_mode == eNet_mode_none) break;
        NetCheckPlayerTimeouts();
        NetResendGuaranteedMessages();
        NetFlushBatches();
        if (CheckQuitKeys()) NetFullScreenMessage(228, 1);
        NetWaitStep();
    }
    // The loop can also end without a resume, as when the host is gone, so the flag is cleared
    // here in either case.
    gNet_paused = 0;
    waiting = 0;
    ClearEntireScreen();
    if (gBack_screen != nullptr) FadeInFromBlack();
}

// Tells whether score a beats score b. In type 6 a score is the inverted clock at the catch,
// compared unsigned, so a later catch leads: ~5000 is less than ~1000. In type 3 fewer checkpoints
// left leads, and in the other types the higher score does.
int NetScoreLeads(int type, int a, int b) {
    if (type == 6) return (uint32_t)a < (uint32_t)b;
    return type == 3 ? a < b : a > b;
}

int NetPointsForPlace(int place) {
    if (place < 0) place = 0;
    if (place > 12) place = 12;
    return kPoints_by_place[place];
}

// A place is the number of players with a strictly better score, so ties share one: 50, 50 and 30
// points rank 0, 0 and 2.
void NetRankPlayers() {
    for (int i = 0; i < gNet_player_count; i++) {
        int place = 0;
        for (int j = 0; j < gNet_player_count; j++) {
            if (NetScoreLeads(GameType(), gNet_players[j].score, gNet_players[i].score)) place++;
        }
        gNet_players[i].ranking = place;
    }
}

void NetDeclareWinner(int index) {
    // Later calls in the same race fall through here, so wins and points are not added twice.
    if (gWinner_declared || index < 0 || index >= gNet_player_count) return;
    gWinner_declared = 1;
    RefreshNetHeadup();
    tNet_player* winner = &gNet_players[index];
    int type = GameType();
    SendRaceOverTo(winner->id, 8);
    winner->races_won++;
    // In types 0 and 4 the losers were paid as they went out, so just the winner is paid here. The
    // other types pay everybody by ranking in the loop below, which is why the ranking must be
    // fresh by then.
    if (type == 0 || type == 4) winner->points += NetPointsForPlace(0);
    NetRankPlayers();
    char text[256];
    std::snprintf(text, sizeof text, "%s %s", winner->player_name, GetGameText(189));
    for (int i = 0; i < gNet_player_count; i++) {
        tNet_player* p = &gNet_players[i];
        if (type != 0 && type != 4) p->points += NetPointsForPlace(p->ranking);
        p->races_played++;
        // The winner has already been sent outcome 8; he still needed his race counted above.
        if (i == index) continue;
        SendRaceOverTo(p->id, 9);
        HeadupTo(p->id, text);
    }
    // Sent last so that the totals include every change made above.
    SendTotals();
}

// The target is one more than half of the sum, capped by the game's setting. With best 5, second
// 3, 4 markers and variable 0 it is 12 / 2 + 1 = 7; a setting of 6 would lower it to 6.
int NetWinTarget(int best, int second, int markers, int variable, int setting) {
    int target = (best + second + markers - variable) / 2 + 1;
    return target < setting ? target : setting;
}

// One pass of the rules over all players. Values that the whole table decides, such as the win
// target and a missing role holder, are settled before the loop; eliminating the lowest and the
// type 1 win wait until after it, when each score is up to date.
void NetRunGameTypeRules() {
    uint32_t now = GameClockMs();
    int type = GameType();
    int setting = gNet_current_game != nullptr ? gNet_current_game->options.race_end_target : 0;
    if (type == 2) {
        int best = 0, second = 0;
        for (int i = 0; i < gNet_player_count; i++) {
            int score = gNet_players[i].score;
            if (score > best) {
                // The old best must move down to second before it is overwritten.
                second = best;
                best = score;
            } else if (score > second) {
                second = score;
            }
        }
        gNet_win_target = NetWinTarget(best, second, gMap_marker_count, GetRaceVariable(1), setting);
    }
    if (type == 7) {
        // Frees the previous holder to take the role again once the cars are at least 2 units
        // apart or either car is gone. Without this wait the role could bounce back while the two
        // are still touching.
        if (gPrevious_holder >= 0 && gPrevious_holder < gNet_player_count && gNet_special_player >= 0) {
            const tCar_spec* previous = gNet_players[gPrevious_holder].car;
            const tCar_spec* holder = gNet_players[gNet_special_player].car;
            if (previous == nullptr || holder == nullptr || Length(Sub(previous->pos, holder->pos)) >= 2.0f) {
                gPrevious_holder = -1;
            }
        }
        // At the start, or whenever nobody holds the role, it goes to the worst-ranked player, the
        // lowest index among equals.
        if (gNet_special_player < 0 && gNet_player_count > 0) {
            NetRankPlayers();
            int last = 0;
            for (int i = 1; i < gNet_player_count; i++) {
                if (gNet_players[i].ranking > gNet_players[last].ranking) last = i;
            }
            NetGiveSpecialRole(&gNet_players[last]);
        }
    }
    int lowest = -1, lowest_count = 0;
    for (int i = 0; i < gNet_player_count; i++) {
        tNet_player* p = &gNet_players[i];
        // The signed difference keeps the test right across a clock wrap: now = 5 against a time
        // of 0xFFFFFFF0 gives 21, so the respawn is due.
        if (p->respawn_time != 0 && (int32_t)(now - p->respawn_time) >= 0) NetRespawnCar(p);
        CountWastedByNobody(p, now);
        // Runs before the switch, so a type 0 car wasted in this frame gets kOut_score at once.
        CheckWasted(p, now);
        switch (type) {
        case 0:
            if (p->car != nullptr) p->score = p->knocked_out ? kOut_score : CalcCarHealth(p->car);
            break;
        case 2:
            if (p->score >= gNet_win_target && !RaceEnding()) NetDeclareWinner(i);
            break;
        case 3: {
            int left = CheckpointsLeft(p);
            // The count goes above the mask, so comparing whole scores compares checkpoints left
            // first: three left with mask 0x16 is stored as 0x30016.
            p->score = (int)(((uint32_t)p->score & 0xFFFFu) | (uint32_t)left << 16);
            if (left == 0 && !RaceEnding()) NetDeclareWinner(i);
            break;
        }
        case 4:
            // Already eliminated, so he must not be taken for the lowest again.
            if (p->score < 0) break;
            if (lowest < 0 || p->score < gNet_players[lowest].score) {
                lowest = i;
                lowest_count = 1;
            } else if (p->score == gNet_players[lowest].score) {
                // A shared lowest score eliminates nobody; the players stay in until one of them
                // is alone at the bottom.
                lowest_count++;
            }
            break;
        case 7:
            if (i != gNet_special_player) break;
            // The holder's score is the time he has held the role, summed from frame times, and
            // stands still during a pause or once the race is ending.
            if (!gRace_paused && !RaceEnding()) p->score += (int)gFrame_time;
            if (p->score >= setting && !RaceEnding()) NetDeclareWinner(i);
            break;
        default: break;
        }
    }
    if (type == 4 && lowest >= 0 && lowest_count == 1) EliminateLowest(lowest);
    if (type == 1 && gNet_current_game != nullptr && !gWinner_declared) {
        // If several players reach the target in one pass, the lowest index wins.
        for (int i = 0; i < gNet_player_count; i++) {
            if (gNet_players[i].score >= setting) {
                NetDeclareWinner(i);
                break;
            }
        }
    }
}

// The rules run on each call, while the broadcast goes out at most once in 80 ms of physics time.
// A clock that has moved back behind gStatus_clock does not hold it up.
void NetSendGameStatus() {
    if (gNet_mode != eNet_mode_host || !gRace_in_progress) return;
    NetRunGameTypeRules();
    if (gPhysics_clock - gStatus_clock < 80 && gPhysics_clock >= gStatus_clock) return;
    gStatus_clock = gPhysics_clock;
    SendGameStatus();
}

void NetSendRaceOver(tNet_game_details*, int outcome) {
    // Cleared even when there is nobody else to tell.
    gNet_start_pending = 0;
    if (gNet_player_count <= 1) return;
    tNet_message* message = NetBuildGuaranteedMessage(eNet_race_over, 0);
    if (message == nullptr) return;
    tNet_writer writer = NetContentsWriter(NetMessageContents(message));
    writer.Zeros(2);
    writer.S32(outcome);
    NetGuaranteeToEverybody(message, nullptr);
}

// The player must be an element of gNet_players, since his index comes from pointer arithmetic.
// Giving the role to its present holder does nothing, so the messages are not repeated.
void NetGiveSpecialRole(tNet_player* player) {
    int index = (int)(player - gNet_players);
    if (index < 0 || index >= gNet_player_count || index == gNet_special_player) return;
    gNet_special_player = index;
    // Restores all cars first, so the old holder loses the green before the new one gets it.
    RestoreNetCarMaterials();
    if (player->car != nullptr) SetCarSolidGreen(player->car);
    char text[256];
    std::snprintf(text, sizeof text, "%s %s", player->player_name, GetGameText(187));
    for (int i = 0; i < gNet_player_count; i++) HeadupTo(gNet_players[i].id, i == index ? GetGameText(188) : text);
}

// The host alone decides, and clients learn the holder from the game status. A touch is ignored
// while nobody has the role, when it comes from the holder or the previous holder, and within 500
// ms of the last pass.
void NetPassSpecialRoleOnContact(tNet_player* toucher) {
    if (gNet_mode != eNet_mode_host || toucher == nullptr) return;
    uint32_t now = GameClockMs();
    int index = (int)(toucher - gNet_players);
    if (gNet_special_player < 0 || index == gNet_special_player || index == gPrevious_holder) return;
    if (gLast_role_pass != 0 && now - gLast_role_pass <= kRole_pass_ms) return;
    // Must be saved before NetGiveSpecialRole overwrites gNet_special_player.
    gPrevious_holder = gNet_special_player;
    gLast_role_pass = now;
    NetGiveSpecialRole(toucher);
}

// Needed before another race: with gWinner_declared still set, NetDeclareWinner would return at
// once.
void NetResetGameTypes() {
    gWinner_declared = 0;
    gNet_win_target = 0;
    gNet_paused = gNet_pause_wait_due = 0;
    gLast_role_pass = 0;
    gPrevious_holder = -1;
}

// Runs on the host when a player is caught and on clients when the status bits say so. Repeated
// calls do nothing, which lets the client apply the same bits with each status.
void NetCatchPlayer(tNet_player* player) {
    if (player == nullptr || player->caught) return;
    player->caught = 1;
    if (player->car != nullptr) SetCarSolidGreen(player->car);
    if (gNet_mode == eNet_mode_host) {
        char text[256];
        std::snprintf(text, sizeof text, "%s %s", player->player_name, GetGameText(185));
        for (int i = 0; i < gNet_player_count; i++) {
            HeadupTo(gNet_players[i].id, &gNet_players[i] == player ? GetGameText(186) : text);
        }
    }
    // The inverted clock makes a later catch the smaller unsigned number, the order NetScoreLeads
    // expects. It is set before the check below, which may declare a winner and rank by it.
    player->score = (int)~GameClockMs();
    if (gNet_mode == eNet_mode_host && gRace_in_progress) NetCheckLastUncaught();
}

void RestoreNetCarMaterials() {
    for (int i = 0; i < gNet_player_count; i++) {
        if (gNet_players[i].car != nullptr) RestoreCarBodyMaterials(gNet_players[i].car);
    }
}

// The last player still free wins; if none is free the win goes to player 0. A player alone in the
// game does not end it.
void NetCheckLastUncaught() {
    if (GameType() != 6 || gNet_mode != eNet_mode_host) return;
    int free_count = 0, last = -1;
    for (int i = 0; i < gNet_player_count; i++) {
        if (!gNet_players[i].caught) {
            free_count++;
            last = i;
        }
    }
    if (free_count <= 1 && gNet_player_count > 1) NetDeclareWinner(last >= 0 ? last : 0);
}

void NetReceiveGameStatus(const tNet_contents* c) {
    tByte_reader reader = NetContentsReader(c);
    reader.Skip(2);
    int value = reader.S32();
    int scores[kNet_max_players];
    for (int& score : scores) score = reader.S32();
    // Everything is read before anything is applied, so a status cut short changes nothing.
    if (reader.fault) return;
    switch (GameType()) {
    case 2: gNet_win_target = value; break;
    case 6:
        for (int i = 0; i < gNet_player_count; i++) {
            // Bits can catch a player but not free him; a cleared bit is ignored.
            if ((value >> i) & 1) NetCatchPlayer(&gNet_players[i]);
        }
        break;
    case 7: {
        tNet_player* holder = NetPlayerFromID(value);
        // An id that matches no player gives -1, no holder. Materials are touched just when the
        // holder changes, not with each status.
        int index = holder != nullptr ? (int)(holder - gNet_players) : -1;
        if (index != gNet_special_player) {
            RestoreNetCarMaterials();
            if (holder != nullptr && holder->car != nullptr) SetCarSolidGreen(holder->car);
            gNet_special_player = index;
        }
        break;
    }
    default: break;
    }
    // Comes after the catches, so the host's scores replace the ones NetCatchPlayer took from the
    // local clock.
    for (int i = 0; i < gNet_player_count; i++) gNet_players[i].score = scores[i];
}

// An event for this machine's own player skips the network: it is built in a local buffer, whose
// first byte gives its size of 24, and handed to NetGameEvent as if received.
void NetSendGameEventToPlayer(int player_id, int kind, int v0, int v1, int v2, int v3) {
    if (player_id == gThis_net_player_id) {
        uint8_t local[24] = {24, eNet_game_event};
        WriteGameEvent(local, kind, v0, v1, v2, v3);
        NetGameEvent(local, gThis_net_player_id);
        return;
    }
    tNet_message* message = BuildGameEvent(kind, v0, v1, v2, v3);
    if (message != nullptr) NetGuaranteeToPlayer(message, player_id, nullptr);
}

void NetSendGameEventToEverybody(int kind, int v0, int v1, int v2, int v3) {
    tNet_message* message = BuildGameEvent(kind, v0, v1, v2, v3);
    if (message != nullptr) NetGuaranteeToEverybody(message, nullptr);
}

// On the host the event is handled on the spot with the host as sender; on a client it goes out as
// a guaranteed message.
void NetSendGameEventToHost(int kind, int argument) {
    if (gNet_mode == eNet_mode_none) return;
    if (gNet_mode == eNet_mode_host) {
        NetSendGameEventToPlayer(gThis_net_player_id, kind, argument, 0, 0, 0);
        return;
    }
    tNet_message* message = BuildGameEvent(kind, argument, 0, 0, 0);
    if (message != nullptr) NetGuaranteeToHost(message, nullptr);
}

void NetGameEvent(const tNet_contents* c, int sender_id) {
    tByte_reader reader = NetContentsReader(c);
    reader.Skip(2);
    int kind = reader.S32();
    int value = reader.S32();
    if (reader.fault) return;
    int type = GameType();
    // Only the host pauses and resumes a race.
    bool from_host = gNet_mode == eNet_mode_client && gNet_player_count > 0 && sender_id == gNet_players[0].id;
    // A client takes player 0 as the host. On the host itself from_host is false, so a pause or
    // resume passed to this function has no effect there.
    if ((kind == eNet_event_pause || kind == eNet_event_resume) && !from_host) return;
    switch (kind) {
    case eNet_event_retired: {
        // The car that retires is the sender's own; the value in the message is not used.
        tCar_spec* car = NetCarFromPlayerID(sender_id);
        if (car != nullptr && !car->knocked_out) KnockOutCar(car);
        break;
    }
    case eNet_event_pause:
        // The wait runs once the received messages are handled.
        if (!gNet_paused) gNet_paused = gNet_pause_wait_due = 1;
        break;
    case eNet_event_resume: gNet_paused = 0; break;
    case eNet_event_checkpoint:
    case eNet_event_wrong_checkpoint:
    case eNet_event_eliminated:
        // These three events have a meaning in types 3 to 5 and are dropped in the others.
        if (type < 3 || type > 5) break;
        if (kind == eNet_event_checkpoint) {
            ShowCheckpointMessage(1);
        } else if (kind == eNet_event_wrong_checkpoint) {
            WarnWrongCheckpoint(value);
        } else {
            ShowBigHeadupMessage(26);
            // The event is addressed to the eliminated player, so it is this machine's own player
            // who is marked as out.
            gNet_players[gThis_net_player_index].knocked_out = 1;
        }
        break;
    default: break;
    }
}

// Indices into gNet_players, most points first; valid up to the player count after
// NetSortPlayersByPoints.
int gNet_points_order[kNet_player_capacity];

// An insertion sort that leaves the player table itself in place. Equal points keep their table
// order: 10, 30 and 30 give the order 1, 2, 0.
void NetSortPlayersByPoints() {
    for (int i = 0; i < gNet_player_count; i++) {
        int at = i;
        while (at > 0 && gNet_players[gNet_points_order[at - 1]].points < gNet_players[i].points) {
            gNet_points_order[at] = gNet_points_order[at - 1];
            at--;
        }
        gNet_points_order[at] = i;
    }
}
