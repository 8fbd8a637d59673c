// Network games and players: searching, hosting, joining and leaving, the
// player list, status reports, time-outs and the service step.
#include <cstdio>
#include <cstring>

#include "frontend/frontend.h"
#include "game/headup.h"
#include "game/headup_images.h"
#include "game/race_disposal.h"
#include "host/host.h"
#include "network/net_car_state.h"
#include "network/net_chat.h"
#include "network/net_game_types.h"
#include "network/net_internal.h"
#include "network/net_race_setup.h"
#include "network/net_score_table.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/memory.h"
#include "platform/pd_services.h"
#include "platform/utility.h"
#include "platform/win32_main.h"
#include "race/game_progress.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "world/car_appearance.h"
#include "world/effects.h"
#include "world/powerups/powerup_objects.h"

namespace {

enum {
    kDetails_wait_ms = 10000,
    kJoin_wait_ms = 30000,
    kLeave_wait_ms = 5000,
    kStatus_period_ms = 1000,
    // Tested with >, so the limit is reached when 60000 ms have gone by since a player was last
    // heard.
    kSilence_ms = 59999,
    kRace_flush_ms = 200,
    kUser_name_length = 9,
};

enum { eSearch_ask_next, eSearch_wait_for_details };

tNet_join_callback gJoin_callback = nullptr;
int gSearch_state = eSearch_ask_next;
int gSearch_index = 0;
uint32_t gDetails_asked = 0;
uint32_t gLast_status_report = 0;
// One player list being put together from its separately sent entries; gCollected_filled marks the
// entries that are in, and gCollected_number tells which list they belong to.
tNet_player gCollected[kNet_max_players];
int gCollected_filled[kNet_max_players];
int gCollecting = 0;
int gCollected_number = -1;

// Needs both the mode and the record. Callers ask again after receiving, because a message can end
// the game in between, as a player list without this machine does.
bool InGame() { return gNet_mode != eNet_mode_none && gNet_current_game != nullptr; }

tNet_game_details* NewGameRecord() {
    tNet_game_details* game =
        static_cast<tNet_game_details*>(MemAllocate(sizeof(tNet_game_details), kMem_net_pid_details));
    if (game != nullptr) {
        *game = {};
        game->next_race = -1;
        game->current_race = -1;
    }
    return game;
}

// Sends the whole list to the players after index 0, the host himself, one guaranteed message per
// entry: with 3 players that is 2 * 3 = 6 messages. Every entry repeats the count, its index and
// the list number, so a receiver can assemble them in whatever order they arrive.
void SendListTo(int list_number) {
    for (int to = 1; to < gNet_player_count; to++) {
        for (int index = 0; index < gNet_player_count; index++) {
            tNet_message* message = NetBuildGuaranteedMessage(eNet_player_list, 0);
            if (message == nullptr) return;
            tNet_writer writer = NetContentsWriter(NetMessageContents(message));
            writer.Zeros(2);
            writer.S32(gNet_player_count);
            writer.S32(index);
            writer.S32(list_number);
            NetWritePlayer(&writer, &gNet_players[index]);
            NetGuaranteeToPlayer(message, gNet_players[to].id, nullptr);
        }
    }
}

// A refusal is a player list with no players: count 0 means not admitted, -1 that the car is
// taken. NetReceivePlayerListEntry tells them apart by the sign.
void SendRefusal(const tNet_address* to, int count) {
    tNet_message* message = NetBuildMessage(eNet_player_list, 0);
    if (message == nullptr) return;
    tNet_writer writer = NetContentsWriter(NetMessageContents(message));
    writer.Zeros(2);
    writer.S32(count);
    NetSendMessageToAddress(message, to);
}

// The service work a wait runs inline: receive, report, time out, resend.
void ServiceInline() {
    NetReceiveMessages();
    uint32_t now = PDGetMilliseconds();
    if (InGame() && now - gLast_status_report > kStatus_period_ms) {
        gLast_status_report = now;
        NetSendStatusTable();
    }
    if (InGame()) NetCheckPlayerTimeouts();
    NetResendGuaranteedMessages();
    NetFlushBatches();
}

// The grid laid out again and, once a start was sent, every player but the
// host waited for until his car is loaded.
void RegridAfterListChange() {
    if (gNet_grid_set_up) NetSetUpGrid();
    if (gNet_start_sent) {
        for (int i = 1; i < gNet_player_count; i++) gNet_players[i].awaiting_start = 1;
        gNet_start_pending = 1;
    }
}

}  // namespace

int gNet_joining = 0;
tNet_game_details* gNet_current_game = nullptr;
// The host stands at index 0 for host and clients alike: loops by which the host addresses the
// others start at 1, and a client judges the host's silence by entry 0.
tNet_player gNet_players[kNet_player_capacity];
int gNet_player_count = 0;
int gNet_special_player = -1;
int gThis_net_player_index = 0;
int gThis_net_player_id = 0;
int gNet_game_over = 0;
int gNet_cars_loaded = 0;
int gNet_host_gone = 0;
int gNet_leaving = 0;
int gNet_refused = 0;
int gNet_refused_car_taken = 0;
int gNet_host_refuses = 0;
int gNet_details_received = 0;
int gNet_start_pending = 0;
// Goes up by one with each list the host sends, so that clients can tell entries of a newer list
// from an older one's.
int gNet_list_number = 0;
tNet_game_details* gNet_pending_game = nullptr;

// Forgets the state without freeing what it points to: the cars and the game record must be
// released first, as NetLeaveGame does, or the pointers are lost.
void NetResetState() {
    NetResetCarStates();
    NetResetChat();
    NetResetGameTypes();
    gNet_mode = eNet_mode_none;
    gNet_joining = 0;
    gNet_current_game = nullptr;
    std::memset(gNet_players, 0, sizeof gNet_players);
    gNet_player_count = 0;
    gThis_net_player_index = 0;
    gThis_net_player_id = 0;
    gNet_host_gone = gNet_leaving = gNet_refused = gNet_refused_car_taken = gNet_host_refuses = 0;
    gNet_details_received = gNet_start_pending = gNet_list_number = 0;
    gNet_pending_game = nullptr;
    gJoin_callback = nullptr;
    gSearch_state = eSearch_ask_next;
    gSearch_index = 0;
    gCollecting = 0;
    gCollected_number = -1;
    gLast_status_report = 0;
    gNet_last_notice = -1;
    NetClearRaceStart();
    gRace_hold_until = 0;
    gNet_own_respawn_hold = 0;
}

// Null for an unknown id. The pointer is into gNet_players, so it does not outlast
// NetPlayersChanged, which can put another player in that place.
tNet_player* NetPlayerFromID(int player_id) {
    for (int i = 0; i < gNet_player_count; i++) {
        if (gNet_players[i].id == player_id) return &gNet_players[i];
    }
    return nullptr;
}

tNet_player* NetPlayerFromAddress(const tNet_address* address) {
    for (int i = 0; i < gNet_player_count; i++) {
        if (NetSameNode(&gNet_players[i].address, address)) return &gNet_players[i];
    }
    return nullptr;
}

tNet_player* NetPlayerFromCar(tCar_spec* car) {
    for (int i = 0; i < gNet_player_count && car != nullptr; i++) {
        if (gNet_players[i].car == car) return &gNet_players[i];
    }
    return nullptr;
}

tCar_spec* NetCarFromPlayerID(int player_id) {
    tNet_player* player = NetPlayerFromID(player_id);
    return player != nullptr ? player->car : nullptr;
}

int NetExtractGameID(const tNet_game_details* game) { return NetAddressID(&game->address); }

void NetObtainUserName() {
    char name[kNet_player_name_capacity];
    std::snprintf(name, sizeof name, "%s", gPlayer_name);
    PDNetObtainSystemUserName(name, sizeof name);
    static_assert((int)kUser_name_length < (int)kPlayer_name_capacity, "the name fits the options' field");
    // Keeps at most 9 characters: HEADBANGER1 becomes HEADBANGE. The copy below takes 10 bytes,
    // the terminator included.
    name[kUser_name_length] = '\0';
    std::memcpy(gPlayer_name, name, kUser_name_length + 1);
}

// A flag, not a count: one enable undoes however many disables came before. NetPlayersChanged ends
// by enabling, so a caller that disabled first finds processing on again after it.
void NetDisableProcessing() { gNet_processing_disabled = 1; }
void NetEnableProcessing() { gNet_processing_disabled = 0; }

void NetRemovePlayerCar(int index) {
    tNet_player& player = gNet_players[index];
    if (player.car == nullptr) return;
    DisposeCar(player.car, player.car_index);
    // Other players' car specs are freed here, but this machine's own is not. The test relies on
    // gThis_net_player_index still matching the list that index refers to.
    if (index != gThis_net_player_index) MemFree(player.car);
    player.car = nullptr;
    ResetPipeBuffer();
}

void NetMakeLocalPlayerRecord(const tNet_game_details*, tNet_player* player, int car_index, int host) {
    *player = {};
    player->address = *PDNetLocalAddress();
    player->made_time = PDGetMilliseconds();
    player->last_heard_time = player->made_time;
    player->host = host;
    player->id = PDNetExtractPlayerID();
    std::snprintf(player->player_name, sizeof player->player_name, "%s", gPlayer_name);
    player->player_status = eNet_player_menus;
    player->car_index = car_index;
    player->second_car_index = -1;
    player->race_car_index = -1;
    player->watched_id = player->id;
}

// Replaces the player list by merging the given one with what is known here. The new list is built
// aside in next, matched to the old by id since places can shift; then leavers are cleared away,
// and only then is gNet_players overwritten. The order matters: NetRemovePlayerCar works on the
// old places and the old own index, which is looked up anew afterwards.
void NetPlayersChanged(int count, const tNet_player* players) {
    NetDisableProcessing();
    tNet_player next[kNet_max_players];
    if (count > kNet_max_players) count = kNet_max_players;
    for (int i = 0; i < count; i++) {
        next[i] = players[i];
        // A batch is owned through one entry at a time, so the incoming pointer is dropped and the
        // old entry's is moved across below.
        next[i].batch = nullptr;
        tNet_player* old = NetPlayerFromID(players[i].id);
        if (old != nullptr) {
            // What this machine knows of a player it already had stays.
            next[i].wasted_time = old->wasted_time;
            next[i].player_status = old->player_status;
            next[i].car_index = old->car_index;
            next[i].needs_world_state = old->needs_world_state;
            next[i].score = old->score;
            next[i].credits = old->credits;
            next[i].knocked_out = old->knocked_out;
            next[i].wasting_counted = old->wasting_counted;
            next[i].second_car_index = old->second_car_index;
            next[i].car = old->car;
            next[i].batch = old->batch;
            // With the batch moved, the loop over the old list must not find it there and release
            // it.
            old->batch = nullptr;
        }
    }
    // Players who left: their cars go, their batches unsent.
    for (int i = 0; i < gNet_player_count; i++) {
        if (gNet_players[i].batch != nullptr) NetReleaseMessage(gNet_players[i].batch);
        bool stays = false;
        for (int k = 0; k < count; k++) stays = stays || next[k].id == gNet_players[i].id;
        if (!stays && gNet_players[i].car != nullptr) {
            // what the world still holds of the car goes with it
            ForgetCloakedCar(gNet_players[i].car);
            ForgetCarInMines(gNet_players[i].car);
            RemoveCarBeams(gNet_players[i].car);
        }
        if (!stays) NetRemovePlayerCar(i);
    }
    uint32_t now = PDGetMilliseconds();
    for (int i = 0; i < count; i++) next[i].last_heard_time = now;
    std::memcpy(gNet_players, next, sizeof(tNet_player) * (size_t)count);
    gNet_player_count = count;
    for (int i = 0; i < count; i++) {
        // The own place can move when somebody ahead of this player leaves: in a list of ids 5, 7,
        // 9, player 9 goes from index 2 to 1 when 7 drops out.
        if (gNet_players[i].id == gThis_net_player_id) gThis_net_player_index = i;
    }
    // A joiner taken in by NetHostAcceptJoin comes with a null car and gets it here, once the list
    // and the own index are settled.
    NetLoadPlayerCars();
    NetEnableProcessing();
}

// ---------------------------------------------------------------- searching
void NetStartProducingJoinList(tNet_join_callback callback) {
    gJoin_callback = callback;
    gNet_joining = 1;
    gNet_details_received = 0;
    gSearch_state = eSearch_ask_next;
    gSearch_index = 0;
    gNet_pending_game = nullptr;
    PDNetStartProducingJoinList();
}

void NetEndJoinList() {
    if (!gNet_joining) return;
    NetDisposeGameDetails(gNet_pending_game);
    gNet_pending_game = nullptr;
    gSearch_state = eSearch_ask_next;
    gSearch_index = 0;
    gNet_joining = 0;
    PDNetEndJoinList();
}

void NetDisposeGameDetails(tNet_game_details* game) {
    if (game != nullptr) MemFree(game);
}

// Takes one small step per call and does not block. Games are asked in turn by gSearch_index; an
// answered one goes to the join callback, and one that stays silent for more than 10 seconds is
// passed over, its record being used again for the next. At the end of the list the search begins
// again at index 0.
void NetSearchStep() {
    if (gSearch_state == eSearch_ask_next) {
        if (gNet_pending_game == nullptr) gNet_pending_game = NewGameRecord();
        if (gNet_pending_game == nullptr) return;
        if (PDNetGetNextJoinGame(gNet_pending_game, gSearch_index)) {
            tNet_message* message = NetBuildMessage(eNet_details_request, 0);
            if (message != nullptr) NetSendMessageToAddress(message, &gNet_pending_game->address);
            gNet_details_received = 0;
            gDetails_asked = PDGetMilliseconds();
            gSearch_state = eSearch_wait_for_details;
            gSearch_index++;
        } else {
            gSearch_index = 0;
            NetDisposeGameDetails(gNet_pending_game);
            gNet_pending_game = nullptr;
        }
        return;
    }
    if (gNet_details_received) {
        tNet_game_details* found = gNet_pending_game;
        // Cleared before the callback, which takes over the record: a callback that ends the
        // search would otherwise have NetEndJoinList free the record in its hands.
        gNet_pending_game = nullptr;
        if (gJoin_callback != nullptr) {
            gJoin_callback(found);
        } else {
            NetDisposeGameDetails(found);
        }
        gSearch_state = eSearch_ask_next;
    } else if (PDGetMilliseconds() - gDetails_asked > kDetails_wait_ms) {
        gSearch_state = eSearch_ask_next;
    }
}

// ---------------------------------------------------------------- hosting and joining
tNet_game_details* NetHostGame(int game_type, const tNet_settings* settings, int start_value, const char* name,
                               int car_index) {
    tNet_game_details* game = NewGameRecord();
    if (game == nullptr) return nullptr;
    // Keeps NetService out while the record and the list are half made; NetPlayersChanged below
    // lets it in again.
    NetDisableProcessing();
    PDNetHostGame(game, &game->address);
    std::snprintf(game->name, sizeof game->name, "%s", name != nullptr && name[0] != '\0' ? name : "HOST");
    game->host_id = PDNetExtractPlayerID();
    game->player_count = 1;
    game->start_value = start_value;
    if (settings != nullptr) game->options = *settings;
    game->starting_credits = game->options.starting_credits;
    game->type = game_type;
    game->not_started = 1;
    gNet_current_game = game;
    gNet_start_pending = gCollecting = gNet_host_gone = 0;
    // An empty old list and the own id set beforehand let NetPlayersChanged treat the host as a
    // newcomer and still find his index.
    gNet_player_count = 0;
    gThis_net_player_index = 0;
    gThis_net_player_id = game->host_id;
    tNet_player self;
    NetMakeLocalPlayerRecord(game, &self, car_index, 1);
    NetPlayersChanged(1, &self);
    uint32_t now = PDGetMilliseconds();
    for (tNet_player& player : gNet_players) {
        player.last_heard_time = now;
        player.player_status = eNet_player_menus;
    }
    gNet_mode = eNet_mode_host;
    gNet_host_refuses = 0;
    gLast_status_report = now;
    // Has to follow the mode: the same call in NetLeaveGame, made with the mode cleared, loads the
    // single-player pictures instead.
    LoadNetHeadupPictures();
    return game;
}

// Runs on the host for a join request. A known id is ignored, so a repeated request does not add
// the player twice. The joiner is put at the end of the list, NetPlayersChanged sees to his car,
// and the new list goes out to the clients, the newcomer among them, for whom it is the
// acceptance.
void NetHostAcceptJoin(const tNet_player* joiner, const tNet_address* sender) {
    if (NetPlayerFromID(joiner->id) != nullptr) return;
    if ((gRace_in_progress && gNet_current_game->options.open_game == 0) || gNet_player_count >= kNet_max_players ||
        gNet_host_refuses) {
        SendRefusal(sender, 0);
        return;
    }
    for (int i = 0; i < gNet_player_count; i++) {
        if (joiner->car_index >= 0 && gNet_players[i].car_index == joiner->car_index) {
            SendRefusal(sender, -1);
            return;
        }
    }
    int car = joiner->car_index;
    if (car < 0) {
        // A joiner without a car is given a free one; with none he is refused.
        MarkNetCarsAvailable(gNet_current_game->options.car_choice);
        car = PickRandomNetCar();
        if (car < 0) {
            SendRefusal(sender, 0);
            return;
        }
    } else if (car < kNet_car_slot_capacity) {
        gNet_car_slots[car] = kNet_car_taken;
    }
    tNet_player players[kNet_max_players];
    std::memcpy(players, gNet_players, sizeof(tNet_player) * (size_t)gNet_player_count);
    tNet_player& added = players[gNet_player_count];
    added = *joiner;
    // The address the request came from replaces the one the joiner wrote about himself; his car
    // and batch pointers mean nothing on this machine.
    added.address = *sender;
    added.car_index = car;
    added.player_status = eNet_player_menus;
    added.last_heard_time = PDGetMilliseconds();
    added.host = 0;
    added.car = nullptr;
    added.batch = nullptr;
    if (added.player_name[0] == '\0') {
        std::snprintf(added.player_name, sizeof added.player_name, "%s %d", "PLAYER", gNet_player_count);
    }
    NetPlayersChanged(gNet_player_count + 1, players);
    gNet_current_game->player_count = gNet_player_count;
    SendListTo(++gNet_list_number);
    RegridAfterListChange();
}

void NetReceivePlayerListEntry(const tNet_contents*, int list_count, int index, int list_number,
                               const tNet_player* player) {
    if (list_count <= 0) {
        gNet_refused = 1;
        gNet_refused_car_taken = list_count < 0;
        return;
    }
    // Entries of an older list that arrive late are dropped; a newer list throws away what was
    // gathered. With entry 0 of list 4 in, entry 1 of list 5 clears the marks and list 4 is not
    // finished.
    if (gCollecting && list_number < gCollected_number) return;
    if (!gCollecting || list_number > gCollected_number) {
        gCollecting = 1;
        gCollected_number = list_number;
        std::memset(gCollected_filled, 0, sizeof gCollected_filled);
    }
    gCollected[index] = *player;
    gCollected_filled[index] = 1;
    for (int i = 0; i < list_count; i++) {
        if (!gCollected_filled[i]) return;
    }
    gCollecting = 0;
    int found = 0;
    for (int i = 0; i < list_count; i++) found = found || gCollected[i].id == gThis_net_player_id;
    if (!found) {
        // Left without us: the game goes on without this machine.
        NetLeaveGame(gNet_current_game);
        NetBackToMenus(91);
        return;
    }
    NetPlayersChanged(list_count, gCollected);
    // Stamped again because NetPlayersChanged sets the times before it loads the cars, and the
    // time spent loading is not the host's silence.
    gNet_players[0].last_heard_time = PDGetMilliseconds();
}

// Asks the host to take this player in and waits up to 30 seconds for the answer. Returns 0 once a
// player list has come, -4 when the car is taken, -2 for another refusal and -1 when no answer
// came or the host went. After -2 and -1 the game record has been freed and must not be used;
// after -4 it is still the current game and the mode is still client.
int NetJoinGame(tNet_game_details* game, int car_index) {
    gNet_mode = eNet_mode_client;
    gNet_current_game = game;
    gThis_net_player_id = PDNetExtractPlayerID();
    gNet_player_count = 0;
    gNet_refused = gNet_refused_car_taken = gNet_host_gone = 0;
    gCollecting = 0;
    tNet_message* message = NetBuildGuaranteedMessage(eNet_join_request, 0);
    if (message != nullptr) {
        tNet_writer writer = NetContentsWriter(NetMessageContents(message));
        writer.Zeros(2);
        tNet_player self;
        NetMakeLocalPlayerRecord(game, &self, car_index, 0);
        NetWritePlayer(&writer, &self);
        NetGuaranteeToAddress(message, &game->address);
    }
    uint32_t start = HostTimeMs();
    // The player count leaves 0 when NetReceivePlayerListEntry has a full list; the mode and game
    // set above are what make InGame() true for ServiceInline meanwhile.
    while (gNet_player_count == 0 && !gNet_refused && !gNet_host_gone && HostTimeMs() - start < kJoin_wait_ms) {
        ServiceInline();
        NetWaitStep();
    }
    NetDisableProcessing();
    uint32_t now = PDGetMilliseconds();
    for (tNet_player& player : gNet_players) {
        player.last_heard_time = now;
        player.player_status = eNet_player_menus;
    }
    if (gNet_player_count != 0) {
        LoadHeadupMessageImages();
        return 0;
    }
    if (gNet_refused && gNet_refused_car_taken) return -4;
    int result = gNet_refused ? -2 : -1;
    gNet_mode = eNet_mode_none;
    gNet_current_game = nullptr;
    NetDisposeGameDetails(game);
    return result;
}

// ---------------------------------------------------------------- leaving
void NetPlayerLeft(int player_id) {
    tNet_player* leaver = NetPlayerFromID(player_id);
    if (leaver == nullptr || leaver - gNet_players == gThis_net_player_index) return;
    tNet_player players[kNet_max_players];
    int count = 0;
    for (int i = 0; i < gNet_player_count; i++) {
        // The order is kept, so the host remains at index 0.
        if (gNet_players[i].id != player_id) players[count++] = gNet_players[i];
    }
    NetPlayersChanged(count, players);
    if (gNet_current_game != nullptr) gNet_current_game->player_count = gNet_player_count;
    SendListTo(++gNet_list_number);
    RegridAfterListChange();
}

// Ends the current game, whichever record is passed. Announces the departure, waits up to 5
// seconds for the guaranteed messages to be settled, then releases batches, cars and record.
// Called again without a game it does nothing.
void NetLeaveGame(tNet_game_details*) {
    if (gNet_mode == eNet_mode_none) return;
    gNet_leaving = 1;
    if (gNet_mode == eNet_mode_host) {
        // Joins that come in during the wait below are refused, as the wait still receives
        // messages.
        gNet_host_refuses = 1;
        NetFlushBatches();
        tNet_message* message = NetBuildGuaranteedMessage(eNet_host_quits, 0);
        if (message != nullptr) NetGuaranteeToEverybody(message, nullptr);
    } else if (!gNet_host_gone) {
        tNet_message* message = NetBuildGuaranteedMessage(eNet_leaving, 0);
        if (message != nullptr) NetGuaranteeToHost(message, nullptr);
        char text[256];
        std::snprintf(text, sizeof text, "%s %s", gNet_players[gThis_net_player_index].player_name, GetGameText(74));
        NetSendHeadupToAllPlayers(text);
    }
    NetFlushBatches();
    uint32_t start = HostTimeMs();
    while (NetGuaranteeCount() > 0 && HostTimeMs() - start < kLeave_wait_ms) {
        ServiceInline();
        NetWaitStep();
    }
    // Must come before the count is zeroed; after that the cars and batches could not be found.
    for (int i = 0; i < gNet_player_count; i++) {
        if (gNet_players[i].batch != nullptr) NetReleaseMessage(gNet_players[i].batch);
        gNet_players[i].batch = nullptr;
        NetRemovePlayerCar(i);
    }
    gGame_state = eGame_main_menus;
    NetDisposeGameDetails(gNet_current_game);
    gNet_current_game = nullptr;
    gNet_mode = eNet_mode_none;
    gNet_player_count = 0;
    gNet_leaving = 0;
    // The single-player pictures come back.
    LoadNetHeadupPictures();
}

void NetWaitStep() {
    PDServiceMessages();
    HostSleep(1);
}

void NetBackToMenus(int text_number) {
    NetFullScreenMessage(text_number, 0);
    gGame_state = eGame_main_menus;
}

// ---------------------------------------------------------------- status and time-outs
int NetMyPlayerStatus() { return InGame() ? gNet_players[gThis_net_player_index].player_status : 0; }

void NetSendStatusTable() {
    if (!InGame()) return;
    if (gNet_mode == eNet_mode_host) {
        // The statuses go by place in the list without ids, so the sum of the ids goes ahead of
        // them to mark which players the table speaks of: ids 10 and 20 give 30.
        int sum = 0;
        for (int i = 0; i < gNet_player_count; i++) sum += gNet_players[i].id;
        tNet_contents* contents = NetGetBroadcastContents(eNet_status_table, gNet_player_count);
        if (contents != nullptr) {
            tNet_writer writer = NetContentsWriter(contents);
            writer.Zeros(2);
            writer.S32(sum);
            writer.U8((uint8_t)gNet_player_count);
            for (int i = 0; i < gNet_player_count; i++) writer.U8((uint8_t)gNet_players[i].player_status);
        }
        NetSendContentsToEverybody(contents);
    } else {
        tNet_message* message = NetBuildMessage(eNet_player_status, 0);
        if (message != nullptr) {
            NetPut16Contents(NetMessageContents(message), 2,
                             (uint16_t)gNet_players[gThis_net_player_index].player_status);
            NetSendMessageToHost(message);
        }
    }
    NetFlushBatches();
}

// Reports a changed status at once, without waiting for the one-second report, and shows or hides
// the own car to suit. Statuses above racing, apart from the race menu, leave the car as it is.
void NetSetMyStatus(int status) {
    if (!InGame() || gNet_players[gThis_net_player_index].player_status == status) return;
    gNet_players[gThis_net_player_index].player_status = status;
    NetSendStatusTable();
    tCar_spec* car = gNet_players[gThis_net_player_index].car;
    if (car == nullptr) return;
    if (status == eNet_player_racing || status == eNet_player_race_menu) {
        NetShowCar(car);
    } else if (status < eNet_player_racing) {
        NetHideCar(car);
    }
}

void NetCheckPlayerTimeouts() {
    uint32_t now = PDGetMilliseconds();
    if (gNet_mode == eNet_mode_client) {
        if (gNet_host_gone || gNet_player_count == 0) return;
        if (now - gNet_players[0].last_heard_time > kSilence_ms) {
            gNet_host_gone = 1;
            NetBackToMenus(91);
        }
        return;
    }
    if (gNet_mode != eNet_mode_host) return;
    for (int i = 1; i < gNet_player_count; i++) {
        if (now - gNet_players[i].last_heard_time <= kSilence_ms) continue;
        char text[256];
        std::snprintf(text, sizeof text, "%s %s", gNet_players[i].player_name, GetGameText(90));
        // Name and id are read before NetPlayerLeft, which rebuilds the list and can put another
        // player at this index.
        int id = gNet_players[i].id;
        NetSendHeadupToEverybody(text);
        NetPlayerLeft(id);
        i--;
    }
}

// ---------------------------------------------------------------- start, end and service
int NetInitialise() {
    // Opened again from the menus: the old socket and pools go first.
    NetShutdown();
    gNet_processing_disabled = 0;
    gNet_service_guard = 0;
    NetFreeMessages();
    NetMakePools();
    NetResetState();
    NetClearGuarantees();
    NetForgetDroppedSenders();
    // PDNetInitialise gives 0 for success, the reverse of this function's own result.
    gNet_initialised = PDNetInitialise() == 0;
    if (!gNet_initialised) NetFreeMessages();
    if (gNet_initialised) {
        MakeSmokeShadeTable();
        LoadTauntLines();
        LoadNetHeadupDigits();
    }
    return gNet_initialised;
}

void NetShutdown() {
    if (!gNet_initialised) return;
    PDNetShutdown();
    NetFreeMessages();
    NetClearGuarantees();
    FreeTauntLines();
    DisposeNetHeadupDigits();
    gNet_initialised = 0;
}

// The periodic step: searching or playing, then resending and flushing. The guard turns away a
// nested call made while this one is still at work, and the disable flag one made while the list
// is being rebuilt. no_receive holds back receiving in a game but not in a search.
void NetService(int no_receive) {
    if (gNet_service_guard || gNet_processing_disabled || !gNet_initialised) return;
    gNet_service_guard = 1;
    uint32_t now = PDGetMilliseconds();
    if (gNet_joining) {
        NetSearchStep();
        NetReceiveMessages();
    } else if (InGame()) {
        if (!no_receive) NetReceiveMessages();
        if (InGame() && now - gLast_status_report > kStatus_period_ms) {
            gLast_status_report = now;
            NetSendStatusTable();
        }
        if (InGame()) NetCheckPlayerTimeouts();
        if (InGame()) NetRaceSetUpStep();
    }
    if (gNet_joining || InGame()) {
        NetResendGuaranteedMessages();
        // Outside a race batches go out on each pass; during one they gather until more than 200
        // ms have passed since the last flush.
        if (!gRace_in_progress || now - gNet_last_flush > kRace_flush_ms) NetFlushBatches();
    }
    gNet_service_guard = 0;
}
