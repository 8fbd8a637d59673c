// Which car the camera watches: the watch key's cycling through the cars
// or the network players, and watching the others after the race is over
// in a network game.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "ai/opponent_records.h"
#include "cars/car.h"
#include "game/camera.h"
#include "game/headup.h"
#include "network/network.h"
#include "platform/game_clock.h"
#include "platform/utility.h"
#include "race/race_state.h"

// Moves the camera between cars along two paths. One steps to the next opponent or network player
// after the car now in view. The other waits ten seconds after a network race ends, then follows
// the leader or a picked player and repeats a message with the name. A host or a lone player
// changes the view at once, while a client sends the host a player id and changes the view when
// the reply arrives. Both paths share the id of the pending request.
int gWatch_others = 0;
// -1 stands for the leader, whoever that is at the moment, and 0 and up for an entry of
// gNet_players. -2 is set just before WatchNextPlayer, whose increment turns it into -1.
int gWatch_index = -1;
// Where cycling resumes when the viewed car is not in the list; -1 starts it at entry 0.
int gWatch_cycle_index = -1;
// The player id a client last asked the host for, or -1 when no request is pending. It is an id,
// not an index into gNet_players.
int gWatch_request_id = -1;

namespace {

enum {
    kWatch_delay_ms = 10000,
    kWatch_message_period_ms = 1000,
    kWatch_message_ms = 500,
    kWatch_text = 217,
    kWatch_leader_text = 218,
    kNet_game_special_role = 7,
};

int gWatch_started = 0;
uint32_t gWatch_start_time = 0;
uint32_t gWatch_message_time = 0;

// Clamped so that loops and index checks against it stay inside gNet_players.
int NetPlayerCount() { return std::clamp(gNet_player_count, 0, static_cast<int>(kNet_player_capacity)); }

int NetGameType() { return gNet_current_game != nullptr ? gNet_current_game->type : -1; }

int NetPlayerOfId(int id) {
    for (int i = 0; i < NetPlayerCount(); i++) {
        if (gNet_players[i].id == id) {
            return i;
        }
    }
    return -1;
}

// In the special role game a valid gNet_special_player is the leader whatever the rankings.
// Otherwise the lowest ranking wins, and the strict comparison gives a tie to the earlier entry:
// rankings 3, 1, 1 yield index 1. Without players the result is -1.
int NetLeaderIndex() {
    int count = NetPlayerCount();
    if (NetGameType() == kNet_game_special_role && gNet_special_player >= 0 && gNet_special_player < count) {
        return gNet_special_player;
    }
    int leader = -1;
    for (int i = 0; i < count; i++) {
        if (leader < 0 || gNet_players[i].ranking < gNet_players[leader].ranking) {
            leader = i;
        }
    }
    return leader;
}

// The entry after the one whose car is viewed (or after the remembered one
// when the viewed car is not listed), skipping entries without a car; -1
// when none has one.
int NextWatchable(int count, tCar_spec* (*car_of)(int)) {
    int current = gWatch_cycle_index;
    for (int i = 0; i < count; i++) {
        if (car_of(i) != nullptr && car_of(i) == gViewed_car) {
            current = i;
        }
    }
    // With current 2 and count 3 the steps try 0, 1 and then 2 itself, so a sole watchable car is
    // found again. The modulo also brings a remembered index back in range after the list has
    // shrunk, and a count of 0 never reaches it.
    for (int step = 1; step <= count; step++) {
        int index = ((current < 0 ? -1 : current) + step) % count;
        tCar_spec* car = car_of(index);
        if (car != nullptr && car->car_master_actor != nullptr) {
            return index;
        }
    }
    return -1;
}

tCar_spec* OpponentCarAt(int index) { return gOpponent_cars[index]; }

tCar_spec* NetPlayerCarAt(int index) { return gNet_players[index].car; }

// A host views the player's car; a client asks the host for it unless that
// player is the one already asked for.
void WatchNetPlayer(int player) {
    if (player < 0) {
        return;
    }
    tNet_player* record = &gNet_players[player];
    if (gNet_mode == eNet_mode_client) {
        // UpdateNetWatching can come here on each call until the leader's car is in view; without
        // this test a client would repeat the same request every time.
        if (record->id != gWatch_request_id) {
            gWatch_request_id = record->id;
            NetSendWatching(record->id);
        }
    } else if (record->car != nullptr && record->car->car_master_actor != nullptr) {
        ViewCar(record->car);
    }
}

void ShowWatchMessage(uint32_t now) {
    // A clock that reads earlier than the last stamp shows the message at once.
    if (now >= gWatch_message_time && now - gWatch_message_time < kWatch_message_period_ms) {
        return;
    }
    gWatch_message_time = now;
    if (gRace_outcome != -1) {
        return;
    }
    int leader = gWatch_index == -1;
    int player = leader ? NetLeaderIndex() : gWatch_index;
    if (player < 0 || player >= NetPlayerCount()) {
        return;
    }
    char text[kHeadup_text_capacity];
    std::snprintf(text, sizeof(text), "%s %.*s", GetGameText(leader ? kWatch_leader_text : kWatch_text),
                  static_cast<int>(kNet_player_name_capacity), gNet_players[player].player_name);
    ShowHeadupMessage(6, 0, kWatch_message_ms, -4, text);
}

}  // namespace

tCar_spec* FindNetLeaderCar() {
    int leader = NetLeaderIndex();
    return leader >= 0 ? gNet_players[leader].car : nullptr;
}

void ClearNetWatching() {
    gWatch_others = 0;
    gWatch_index = -1;
    gWatch_cycle_index = -1;
    gWatch_request_id = -1;
    // The start time needs no reset, since the next start stamps it again.
    gWatch_started = 0;
    gWatch_message_time = 0;
}

// Meant to be called repeatedly. While gRace_over_time is 0 each call resets the state; the first
// call after that stamps the start, so a stamp of 50000 starts the watching at 60000.
void UpdateNetWatching() {
    if (gNet_mode == eNet_mode_none || (NetGameType() != 0 && NetGameType() != 4)) {
        return;
    }
    if (gRace_over_time == 0) {
        ClearNetWatching();
        return;
    }
    uint32_t now = RaceElapsedMs();
    if (!gWatch_started) {
        gWatch_started = 1;
        gWatch_start_time = now;
    }
    // The signed difference makes a clock that went back below the start count as still waiting,
    // not as a huge elapsed time.
    if (static_cast<int32_t>(now - gWatch_start_time) < kWatch_delay_ms) {
        return;
    }
    if (!gWatch_others) {
        gWatch_others = 1;
        gWatch_index = -2;
        // From -2 this lands on the leader. The branch below does the same when the picked index
        // has dropped off the list, or when the leader has changed and the camera must follow.
        WatchNextPlayer();
    } else if (gWatch_index >= NetPlayerCount() || (gWatch_index < 0 && FindNetLeaderCar() != gViewed_car)) {
        gWatch_index = -2;
        WatchNextPlayer();
    }
    ShowWatchMessage(now);
}

void WatchNextPlayer() {
    if (!gWatch_others) {
        return;
    }
    // The cycle runs leader, 0, 1 and so on to the last player, then back to the leader.
    gWatch_index++;
    if (gWatch_index >= NetPlayerCount()) {
        gWatch_index = -1;
    }
    WatchNetPlayer(gWatch_index < 0 ? NetLeaderIndex() : gWatch_index);
}

void FindCarInNetGameToWatch(int player_id) {
    int player = NetPlayerOfId(player_id);
    if (player < 0) {
        return;
    }
    // Cleared before the test for an unchanged car: a reply naming the car already in view must
    // still end the request, or WatchNextCar would stay blocked on a client.
    if (player_id == gWatch_request_id) {
        gWatch_request_id = -1;
    }
    tCar_spec* car = gNet_players[player].car;
    // The network reports the watched car with every state it receives:
    // only a change of car moves the camera.
    if (car == nullptr || car->car_master_actor == nullptr || car == gViewed_car) {
        return;
    }
    gWatch_cycle_index = player;
    ViewCar(car);
}

void WatchNextCar() {
    if (gNet_mode == eNet_mode_client) {
        if (gWatch_request_id != -1) {
            return;  // the host has not answered the last request yet
        }
        int next = NextWatchable(NetPlayerCount(), NetPlayerCarAt);
        if (next >= 0) {
            // The view and gWatch_cycle_index stay as they are here; FindCarInNetGameToWatch
            // changes them when the reply comes.
            gWatch_request_id = gNet_players[next].id;
            NetSendWatching(gWatch_request_id);
        }
        return;
    }
    int host = gNet_mode == eNet_mode_host;
    int count = host ? NetPlayerCount() : std::clamp(gOpponent_car_count, 0, static_cast<int>(kWatchable_car_capacity));
    int next = NextWatchable(count, host ? NetPlayerCarAt : OpponentCarAt);
    if (next < 0) {
        return;
    }
    gWatch_cycle_index = next;
    tCar_spec* car = host ? gNet_players[next].car : gOpponent_cars[next];
    // Names are cut at their fields, terminated or not.
    char name[kHeadup_text_capacity];
    if (host) {
        std::snprintf(name, sizeof(name), "%.*s", static_cast<int>(kNet_player_name_capacity),
                      gNet_players[next].player_name);
    } else {
        std::snprintf(name, sizeof(name), "%.*s", static_cast<int>(kCar_name_capacity), car->name);
    }
    ShowHeadupMessage(4, 0, 2000, -3, name);
    ViewCar(car);
}
