// The network race's set-up: players' cars, the grid, the start-race
// message, respawns, ready contents and the late joiners' world state.
#include "network/net_race_setup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cars/car.h"
#include "cars/car_loader.h"
#include "cars/car_setup.h"
#include "cars/crush.h"
#include "commands/car_recovery.h"
#include "game/game_flow.h"
#include "game/game_main.h"
#include "game/headup_images.h"
#include "kit/actor.h"
#include "network/net_car_state.h"
#include "network/net_internal.h"
#include "physics/prax.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "platform/storage.h"
#include "platform/utility.h"
#include "platform/vectors.h"
#include "race/game_progress.h"
#include "race/opponent_list.h"
#include "race/race_info.h"
#include "race/race_state.h"
#include "world/effects.h"
#include "world/powerups/powerup_net.h"
#include "world/powerups/powerups.h"
#include "world/smash.h"
#include "world/track.h"

// Set once NetSetUpGrid has laid out the grid for this race, and cleared by NetClearRaceStart.
// While it is 0 the next call lays out the grid afresh; after that a call just places cars that
// have no slot yet.
int gNet_grid_set_up = 0;
int gNet_start_sent = 0;
// On a client, set when the first start-race contents has been applied. Later ones then change
// second_car_index and nothing else, so cars already racing aren't put back on the grid.
int gNet_start_received = 0;
uint32_t gNet_own_respawn_hold = 0;
uint32_t gRace_hold_until = 0;

namespace {

// Tests the game pointer too, so callers can read gNet_current_game straight after it.
bool IsHost() { return gNet_mode == eNet_mode_host && gNet_current_game != nullptr; }

// The start-race entry's player byte: bit 7 the packer's shift flag.
enum { kEntry_shift_flag = 0x80 };

// Writes the rotation words and then the translation words, 16 bits each; UnpackPlacement reads
// them in the same order. The flag PackMatrix sets isn't among these bytes, so the caller has to
// send it separately for UnpackMatrix at the other end.
void PackPlacement(uint8_t* out, const br_matrix34* matrix, int* flag) {
    tPacked_matrix packed;
    PackMatrix(&packed, flag, matrix);
    tNet_writer writer(out, sizeof packed);
    for (uint16_t v : packed.rotation) writer.U16(v);
    for (uint16_t v : packed.translation) writer.U16(v);
}

void UnpackPlacement(br_matrix34* matrix, const uint8_t* in, int flag) {
    tByte_reader reader(in, sizeof(tPacked_matrix));
    tPacked_matrix packed;
    for (uint16_t& v : packed.rotation) v = reader.U16();
    for (uint16_t& v : packed.translation) v = reader.U16();
    UnpackMatrix(matrix, &packed, flag);
}

// The placement is held in three places, the actor, the physics body and pos, and they have to
// agree. Row 3 of the matrix is the translation, which is what pos takes.
void PlaceCar(tCar_spec* car, const br_matrix34* matrix) {
    if (car->car_master_actor != nullptr) car->car_master_actor->t.t.mat = *matrix;
    if (car->body != nullptr) car->body->matrix = *matrix;
    for (int a = 0; a < 3; a++) car->pos.v[a] = matrix->m[3][a];
}

// Relies on the caller having checked car_index against gNumber_of_opponents. Our own car goes
// into gSelf_car_spec with number 0; another player's gets memory of its own and his index plus 1,
// so player 0 seen from a client is 1. Null means that this memory couldn't be had.
tCar_spec* LoadPlayerCar(tNet_player* player, bool own) {
    const tOpponent& opponent = gOpponents[player->car_index];
    if (own) {
        LoadCar(opponent.car_file_name, eDriver_local_human, gSelf_car_spec, 0, player->player_name,
                &gCar_storage_space);
        return gSelf_car_spec;
    }
    auto* car = static_cast<tCar_spec*>(MemAllocate(sizeof(tCar_spec), kMem_net_car_spec));
    if (car == nullptr) return nullptr;
    LoadCar(opponent.car_file_name, eDriver_net_human, car, (int)(player - gNet_players) + 1, player->player_name,
            &gCar_storage_space);
    return car;
}

// The lowest grid slot no other placed player holds; -1 none.
int FreeGridSlot(const tNet_player* player) {
    for (int slot = 0; slot < kNet_max_players; slot++) {
        bool taken = false;
        for (int i = 0; i < gNet_player_count; i++) {
            const tNet_player& other = gNet_players[i];
            // grid_index counts just for players with grid_placed set, and the player's own old
            // slot doesn't block him. With slots 0 and 2 held by others the answer is 1.
            taken = taken || (&other != player && other.grid_placed && other.grid_index == slot);
        }
        if (!taken) return slot;
    }
    return -1;
}

void QueueNonCarPlacements(int player_id) {
    for (int i = 0; i < gTrack_spec.non_car_count && gTrack_spec.non_car_actors != nullptr; i++) {
        br_actor* actor = gTrack_spec.non_car_actors[i];
        if (actor == nullptr || actor->identifier == nullptr || std::strlen(actor->identifier) < 4) continue;
        char mark = actor->identifier[3];
        if (mark != '!' && mark != '&') continue;
        tNet_contents* out = NetGetToPlayerContents(eNet_non_car_placement, 0, player_id);
        if (out == nullptr) return;
        // The index is at byte 8, twelve floats fill 12 to 59 and the mark is at 60, 1 for '!' and
        // 0 for '&'. NetReceiveNonCarPlacement reads this same layout.
        tNet_writer writer(out, 8, out[0]);
        writer.S32(i);
        for (int row = 0; row < 4; row++) {
            for (int column = 0; column < 3; column++) writer.F32(actor->t.t.mat.m[row][column]);
        }
        writer.U16(mark == '!');
    }
}

void SendWorldState(tNet_player* player) {
    QueueNonCarPlacements(player->id);
    SendAllDetachedBits(player->id);
    SendAllSplitHalves(player->id);
    SendAllCarsBitStates(player->id);
    NetSendSmashStates(player->id);
    NetFlushBatches();
    // Cleared so that NetRaceSetUpStep, which tests it at each step, doesn't send all this again.
    player->needs_world_state = 0;
    NetFlushBatches();
}

void SendReady(tNet_player* player) {
    tNet_message* message = NetBuildGuaranteedMessage(eNet_player_ready, 0);
    if (message == nullptr) return;
    tNet_writer writer(NetMessageContents(message), 4, NetMessageContents(message)[0]);
    writer.S32(player->id);
    NetGuaranteeToPlayer(message, player->id, nullptr);
}

}  // namespace

void NetLoadPlayerCars() {
    if (gOpponents == nullptr || gCar_storage_space.models == nullptr) return;
    for (int i = 0; i < gNet_player_count; i++) {
        tNet_player* player = &gNet_players[i];
        // The function can be called again: players who have a car are skipped, and one whose load
        // gave null is tried afresh next time. The range check has to come before LoadPlayerCar,
        // which indexes gOpponents with car_index.
        if (player->car != nullptr || player->car_index < 0 || player->car_index >= gNumber_of_opponents) continue;
        tCar_spec* car = LoadPlayerCar(player, i == gThis_net_player_index);
        if (car == nullptr) continue;
        player->car = car;
        // A player who isn't racing yet has his car kept out of the world. The -1 below says that
        // it has no grid entry until NetSetUpGrid gives it one.
        if (player->player_status < eNet_player_racing) NetHideCar(car);
        player->race_car_index = -1;
        gNet_cars_loaded = 1;
    }
}

int NetGameStartMode() { return gNet_current_game != nullptr ? gNet_current_game->start_value : 0; }

int NetPlayerMarkedOut(tCar_spec* car) {
    tNet_player* player = NetPlayerFromCar(car);
    return player != nullptr && player->knocked_out;
}

int NetCarMaterialRanges(tCar_material_range** ranges, int max) {
    static_assert(sizeof(tCar_material_range) == 2 * sizeof(uint16_t), "a range is the car's two material indices");
    int n = 0;
    for (int i = 0; i < gNet_player_count && n < max; i++) {
        tCar_spec* car = gNet_players[i].car;
        if (car == nullptr) continue;
        ranges[n++] = reinterpret_cast<tCar_material_range*>(&car->first_material);
    }
    return n;
}

void LoadNetHeadupPictures() {
    NetDisableProcessing();
    LoadHeadupMessageImages();
    NetEnableProcessing();
}

// Works in two ways. The first call of a race clears the placings and, if grid_start is set,
// shuffles the order; later calls leave placed cars in their slots and place just the newcomers.
// race_car_index is renumbered for the listed players each time, because the opponents list is
// rebuilt in player order.
void NetSetUpGrid() {
    NetDisableProcessing();
    bool first = !gNet_grid_set_up;
    if (first) {
        for (int i = 0; i < gNet_player_count; i++) {
            gNet_players[i].wasted_time = 0;
            gNet_players[i].grid_placed = 0;
            gNet_players[i].wasting_counted = 0;
        }
    }
    int count = std::min(gNet_player_count, (int)kMax_listed_opponents);
    for (int i = 0; i < count; i++) {
        gRace_info.opponents[i] = {-1, RandomIntInRange(0, 99), gNet_players[i].car};
    }
    int order[kNet_max_players];
    for (int i = 0; i < count; i++) order[i] = i;
    if (first && gNet_current_game != nullptr && gNet_current_game->options.grid_start != 0) {
        // order[entry] is a player index. Random keys 70, 20, 50 for players 0 to 2 give the order
        // 1, 2, 0, so entry 0 is player 1. The list is rearranged through a copy, since order
        // refers to the positions before the move.
        std::stable_sort(order, order + count, [](int a, int b) {
            return gRace_info.opponents[a].grid_order < gRace_info.opponents[b].grid_order;
        });
        tRace_opponent sorted[kNet_max_players];
        for (int i = 0; i < count; i++) sorted[i] = gRace_info.opponents[order[i]];
        for (int i = 0; i < count; i++) gRace_info.opponents[i] = sorted[i];
    }
    for (int entry = 0; entry < count; entry++) {
        tNet_player* player = &gNet_players[order[entry]];
        player->race_car_index = entry;
        tCar_spec* car = player->car;
        if (car == nullptr || (!first && player->grid_placed)) continue;
        int slot = FreeGridSlot(player);
        if (slot < 0) FatalError(110);
        PlaceCarAtGridSlot(&gRace_info, entry, slot);
        player->grid_index = slot;
        player->grid_placed = 1;
        // Kept for later: NetRespawnCar returns cars here in game types 2 to 4, and the start and
        // respawn messages fall back on it for a car without an actor.
        if (car->car_master_actor != nullptr) player->grid_matrix = car->car_master_actor->t.t.mat;
        if (!first) InitialiseCarForNet(car);
    }
    gRace_info.opponent_count = count;
    gNet_grid_set_up = 1;
    NetEnableProcessing();
}

void NetStartRace() {
    if (!IsHost()) return;
    gNet_current_game->not_started = 0;
    gNet_start_pending = 0;
    gNet_start_sent = 1;
    tNet_message* message = NetBuildGuaranteedMessage(eNet_start_race, 0);
    if (message == nullptr) return;
    tNet_contents* c = NetMessageContents(message);
    int count = std::min(gRace_info.opponent_count, (int)kNet_max_players);
    if (count < 0) count = 0;
    c[2] = (uint8_t)count;
    c[3] = (uint8_t)(gRace_in_progress != 0);
    // Negative means that the next race isn't chosen yet. The host picks it now so that the
    // clients take the same one from byte 4.
    if (gNet_current_game->next_race < 0) {
        gNet_current_game->next_race = PickNextRace(gNet_current_game->current_race, 1);
    }
    c[4] = (uint8_t)(int8_t)gNet_current_game->next_race;
    for (int entry = 0; entry < count; entry++) {
        uint8_t* out = c + kNet_start_entries_at + kNet_start_entry_size * entry;
        tNet_player* player = nullptr;
        // Entries follow the grid list, which may have been shuffled, so the player is looked up
        // by race_car_index first and by position if nobody has that entry.
        for (int i = 0; i < gNet_player_count && player == nullptr; i++) {
            if (gNet_players[i].race_car_index == entry) player = &gNet_players[i];
        }
        if (player == nullptr) player = &gNet_players[entry];
        int flag = 0;
        tCar_spec* car = player->car;
        const br_matrix34* placement =
            car != nullptr && car->car_master_actor != nullptr ? &car->car_master_actor->t.t.mat : &player->grid_matrix;
        PackPlacement(out + 2, placement, &flag);
        // Player 3 with the shift flag set goes out as 0x83, which leaves 7 bits for the index.
        out[0] = (uint8_t)((int)(player - gNet_players) | (flag ? kEntry_shift_flag : 0));
        out[1] = (uint8_t)(int8_t)player->second_car_index;
    }
    NetGuaranteeToEverybody(message, nullptr);
    if (gRace_in_progress) BroadcastHeldPowerups();
}

void NetClearRaceStart() {
    gNet_grid_set_up = 0;
    gNet_start_sent = 0;
    gNet_start_received = 0;
    gNet_start_pending = 0;
}

void NetReceiveStartRace(const tNet_contents* c) {
    if (gNet_mode != eNet_mode_client || gNet_current_game == nullptr) return;
    int count = (int8_t)c[2];
    if (count < 0 || count > kNet_max_players) {
        DebugPrintf("Net: dropped a start-race contents of %d grid entries", count);
        return;
    }
    count = std::min(count, gNet_player_count);
    // The indices are checked in a pass of their own before an entry is applied, so a contents
    // with a bad one leaves the players as they were.
    for (int entry = 0; entry < count; entry++) {
        int index = c[kNet_start_entries_at + kNet_start_entry_size * entry] & ~kEntry_shift_flag;
        if (index >= gNet_player_count) {
            DebugPrintf("Net: dropped a start-race contents naming player %d of %d", index, gNet_player_count);
            return;
        }
    }
    for (int entry = 0; entry < count; entry++) {
        const uint8_t* in = c + kNet_start_entries_at + kNet_start_entry_size * entry;
        tNet_player* player = &gNet_players[in[0] & ~kEntry_shift_flag];
        player->second_car_index = (int8_t)in[1];
        if (gNet_start_received) continue;
        if (player->car == nullptr) {
            NetBackToMenus(89);
            return;
        }
        gRace_info.opponents[entry] = {-1, -1, player->car};
        player->race_car_index = entry;
        player->wasted_time = 0;
        player->wasting_counted = 0;
        player->caught = 0;
        bool own = player - gNet_players == gThis_net_player_index;
        // When our race is already running our own car is being driven, so it gets its grid entry
        // but isn't moved or initialised again.
        if (own && gRace_in_progress) continue;
        br_matrix34 matrix;
        UnpackPlacement(&matrix, in + 2, (in[0] & kEntry_shift_flag) != 0);
        PlaceCar(player->car, &matrix);
        InitialiseCarForNet(player->car);
    }
    if (gNet_start_received) return;
    gRace_info.opponent_count = count;
    gNet_current_game->next_race = (int8_t)c[4];
    gNet_start_received = 1;
    // The hold applies when the host's race was under way and ours isn't, which is a late join; a
    // start made together gives 0.
    gRace_hold_until = c[3] && !gRace_in_progress ? kNet_late_join_hold_ms : 0;
}

void NetResetCarForRespawn(tCar_spec* car) {
    RemoveCarSmokeColumns(car);
    LoseAllPowerups(car);
    InitialiseCarForNet(car);
    RepairCarCompletely(car);
    // NetRespawnCar and NetReceiveRespawn both come through here, for whichever car respawns. The
    // hold and the powerup slots belong to this machine's player, so they are left alone for other
    // cars.
    if (car == gNet_players[gThis_net_player_index].car) {
        gNet_own_respawn_hold = GameClockMs() + kNet_respawn_hold_ms;
        ResetPowerupSlots();
    }
}

void NetRespawnCar(tNet_player* player) {
    if (!IsHost() || player->car == nullptr) return;
    tCar_spec* car = player->car;
    player->knocked_out = 0;
    player->respawn_time = 0;
    int type = gNet_current_game->type;
    int entry = player->race_car_index;
    // Types 2 to 4 go back to the saved grid matrix. In the others the car is set on its slot
    // through gRace_info, provided that the entry still refers to this car; PlaceCar then copies
    // the actor's new matrix to the body and pos.
    if (type >= 2 && type <= 4) {
        PlaceCar(car, &player->grid_matrix);
    } else if (entry >= 0 && entry < gRace_info.opponent_count && gRace_info.opponents[entry].car == car &&
               car->car_master_actor != nullptr) {
        PlaceCarAtGridSlot(&gRace_info, entry, player->grid_index);
        PlaceCar(car, &car->car_master_actor->t.t.mat);
    }
    NetResetCarForRespawn(car);
    bool own = player - gNet_players == gThis_net_player_index;
    if (own) RecoverCarNow(car);
    NetSetCarBodyTime(player->id, NetRaceTime() + 100);
    gNet_start_pending = 0;
    gNet_start_sent = 1;
    tNet_message* message = NetBuildGuaranteedMessage(eNet_respawn, 0);
    if (message != nullptr) {
        tNet_contents* c = NetMessageContents(message);
        int flag = 0;
        // Read after the car was placed and RecoverCarNow had its turn, so the clients get where
        // it ended up.
        br_matrix34 placed = car->car_master_actor != nullptr ? car->car_master_actor->t.t.mat : player->grid_matrix;
        PackPlacement(c + 14, &placed, &flag);
        // The race flag is at byte 4, the shift flag at 8 and the player index at 12, with the
        // packed placement from 14. NetReceiveRespawn passes over the race flag and goes by its
        // own gRace_in_progress.
        tNet_writer writer(c, 4, c[0]);
        writer.S32(gRace_in_progress != 0);
        writer.S32(flag);
        writer.U8((uint8_t)(player - gNet_players));
        NetGuaranteeToEverybody(message, nullptr);
    }
    if (gRace_in_progress) BroadcastHeldPowerups();
    if (own) gCredits = gNet_current_game->starting_credits;
}

void NetReceiveRespawn(const tNet_contents* c) {
    tByte_reader reader = NetContentsReader(c);
    reader.Skip(2);
    reader.S32();
    int flag = reader.S32();
    int index = reader.U8();
    if (reader.fault || index >= gNet_player_count || (flag != 0 && flag != 1)) {
        DebugPrintf("Net: dropped a respawn naming player %d", index);
        return;
    }
    tNet_player* player = &gNet_players[index];
    if (player->car == nullptr || !gRace_in_progress) return;
    br_matrix34 matrix;
    UnpackPlacement(&matrix, c + 14, flag);
    PlaceCar(player->car, &matrix);
    NetResetCarForRespawn(player->car);
    player->wasted_time = 0;
    player->knocked_out = 0;
    if (index == gThis_net_player_index) gCredits = gNet_current_game->starting_credits;
}

void NetReceivePlayerReady(const tNet_contents* c) {
    tByte_reader reader = NetContentsReader(c);
    reader.Skip(2);
    tNet_player* player = NetPlayerFromID(reader.S32());
    if (!reader.fault && player != nullptr) player->awaiting_start = 0;
}

void NetRaceSetUpStep() {
    if (!IsHost()) return;
    for (int i = 1; i < gNet_player_count; i++) {
        tNet_player* player = &gNet_players[i];
        // The loop starts at 1 because the host is player 0. A player whose car isn't loaded here
        // keeps awaiting_start, and while one player has it set, the pending start below is held
        // back for everybody.
        if (player->awaiting_start && player->car != nullptr) {
            SendReady(player);
            player->awaiting_start = 0;
        }
    }
    if (gNet_start_pending) {
        bool waiting = false;
        for (int i = 1; i < gNet_player_count; i++) waiting = waiting || gNet_players[i].awaiting_start;
        if (!waiting) {
            // A car loaded since the last lay-out takes its slot first.
            if (gNet_grid_set_up) NetSetUpGrid();
            NetStartRace();
        }
    }
    if (!gRace_in_progress) return;
    for (int i = 1; i < gNet_player_count; i++) {
        tNet_player* player = &gNet_players[i];
        // A late joiner is sent the world as it stands once his status has reached racing, and not
        // before.
        if (player->needs_world_state && player->player_status == eNet_player_racing) SendWorldState(player);
    }
}

void NetReceiveNonCarPlacement(const tNet_contents* c) {
    tByte_reader reader = NetContentsReader(c);
    reader.Skip(6);
    int index = reader.S32();
    br_matrix34 matrix;
    for (int row = 0; row < 4; row++) {
        for (int column = 0; column < 3; column++) matrix.m[row][column] = ReadF32(&reader);
    }
    int moved = reader.U16();
    if (reader.fault || index < 0 || index >= gTrack_spec.non_car_count || gTrack_spec.non_car_actors == nullptr) {
        DebugPrintf("Net: dropped a placement of non-car object %d", index);
        return;
    }
    br_actor* actor = gTrack_spec.non_car_actors[index];
    if (actor == nullptr) return;
    actor->t.t.mat = matrix;
    // A moved object takes the '!' mark here as on the host; the 0 sent for an '&' object leaves
    // the identifier alone.
    if (moved && actor->identifier != nullptr && std::strlen(actor->identifier) >= 4) actor->identifier[3] = '!';
}
