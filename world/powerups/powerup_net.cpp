// The power-ups' network messages.
#include "world/powerups/powerup_net.h"

#include "cars/car.h"
#include "network/net_internal.h"
#include "network/net_wire.h"
#include "network/network.h"
#include "platform/game_clock.h"
#include "platform/shared_records.h"
#include "race/race_options.h"
#include "world/powerups/powerups.h"

namespace {

constexpr int kPowerup_contents_size = 20;
constexpr int kRepulse_contents_size = 12;
constexpr int kRepulse_row = 38;

// Sends nothing if the car has no network player or no contents could be obtained. Both routes
// carry the same layout: the broadcast one fills shared contents, the other builds a guaranteed
// message of its own.
void Send(tCar_spec* car, int powerup, int sub_kind, int time_ms, int broadcast) {
    tNet_player* player = NetPlayerFromCar(car);
    if (player == nullptr) {
        return;
    }
    tNet_contents* contents = nullptr;
    tNet_message* message = nullptr;
    if (broadcast) {
        contents = NetGetBroadcastContents(kNet_powerup_contents_type, 0);
    } else {
        message = NetBuildGuaranteedMessage(kNet_powerup_contents_type, 0);
        contents = message != nullptr ? NetMessageContents(message) : nullptr;
    }
    if (contents == nullptr) {
        return;
    }
    tNet_writer writer = NetContentsWriter(contents);
    // These two bytes follow size and type and bring the values to offset 4, so the total is 4 + 4
    // * 4 = 20, the size that the receiver insists on.
    writer.Zeros(2);
    writer.S32(player->id);
    writer.S32(powerup);
    writer.S32(time_ms);
    writer.S32(sub_kind);
    if (broadcast) {
        NetSendContentsToEverybody(contents);
    } else {
        NetGuaranteeToEverybody(message, nullptr);
    }
}

// A null car or a number outside the car's slots is ignored, because a table number may be valid
// and still have no slot.
void SetEntry(tCar_spec* car, int n, int32_t value) {
    if (car != nullptr && n >= 0 && n < kCar_power_up_slots) {
        car->power_up_slots[n] = value;
    }
}

}  // namespace

void NetSendPowerupMessage(tCar_spec* car, int powerup, int sub_kind, int time_ms) {
    Send(car, powerup, sub_kind, time_ms, 0);
}

void BroadcastHeldPowerups() {
    const uint32_t now = GameClockMs();
    auto held = [now](tCar_spec* car) {
        for (int n = 0; car != nullptr && n < gNumber_of_powerups && n < kCar_power_up_slots; n++) {
            if (car->power_up_slots[n] != 0) {
                // Sends the time left and not the end time, so the two machines' clocks need not
                // agree: an end of 9000 at clock 4000 goes out as 5000, and the receiver adds its
                // own clock.
                Send(car, n, kPowerup_message_held, car->power_up_slots[n] - static_cast<int32_t>(now), 1);
            }
        }
    };
    // The player's own car goes first and is skipped in the loop, so its power-ups are not sent
    // twice.
    held(gSelf_car_spec);
    for (int i = 0; i < gNet_player_count; i++) {
        if (gNet_players[i].car != gSelf_car_spec) {
            held(gNet_players[i].car);
        }
    }
}

void ReceivePowerupMessage(const uint8_t* contents) {
    if (contents == nullptr || contents[0] != kPowerup_contents_size || !gRace_in_progress) {
        return;
    }
    tByte_reader reader = NetContentsReader(contents);
    reader.Skip(2);
    int player_id = reader.S32();
    int n = reader.S32();
    int time_ms = reader.S32();
    int sub_kind = reader.S32();
    tPowerup* p = PowerupOf(n);
    tCar_spec* car = NetCarFromPlayerID(player_id);
    // Checked once after all the reads, before any value is used. The lost sub-kind is the highest
    // one, so 3 is dropped.
    if (reader.fault || p == nullptr || car == nullptr || sub_kind < 0 || sub_kind > kPowerup_message_lost) {
        return;
    }
    if (sub_kind == kPowerup_message_lost) {
        if (!(p->flags & kPowerup_global) && p->lose_action != nullptr) {
            p->lose_action(p, car);
            SetEntry(car, n, 0);
        }
        return;
    }
    if (p->flags & kPowerup_global) {
        // A global power-up is applied through the local player's car, whoever sent it. Only a
        // fresh gain asks for a message; a repeated held report stays silent.
        UsePowerup(gSelf_car_spec, n, 0, sub_kind == kPowerup_message_got ? 1 : 0, time_ms);
    } else if (player_id != gThis_net_player_id) {
        p->car = car;
        if (p->got_action != nullptr) {
            p->got_action(p, car);
        }
        if (p->kind == ePowerup_timed) {
            // Only the slot is written for a remote car: an end time on the local clock if timed,
            // or -1 if lasting, where the sent time plays no part.
            SetEntry(car, n, static_cast<int32_t>(GameClockMs() + time_ms));
        } else if (p->kind == ePowerup_lasting) {
            SetEntry(car, n, -1);
        }
    }
}

void NetSendRepulse(tCar_spec* car, int powerup) {
    tNet_player* player = NetPlayerFromCar(car);
    tNet_message* message = player != nullptr ? NetBuildGuaranteedMessage(kNet_repulse_contents_type, 0) : nullptr;
    if (message == nullptr) {
        return;
    }
    tNet_writer writer = NetContentsWriter(NetMessageContents(message));
    // Two header bytes, these two and two values make the 12 bytes that RepulseFromNet checks for.
    writer.Zeros(2);
    writer.S32(player->id);
    writer.S32(powerup);
    NetGuaranteeToEverybody(message, nullptr);
}

void RepulseFromNet(const uint8_t* contents) {
    if (contents == nullptr || contents[0] != kRepulse_contents_size || !gRace_in_progress) {
        return;
    }
    tByte_reader reader = NetContentsReader(contents);
    reader.Skip(2);
    tCar_spec* car = NetCarFromPlayerID(reader.S32());
    tPowerup* p = PowerupOf(reader.S32());
    // The entry must have the repulse action row, so a message naming another power-up cannot
    // start a repulse.
    if (reader.fault || car == nullptr || p == nullptr || p->action_row != kRepulse_row) {
        return;
    }
    RepulseCars(p, car, 0);
}

// Gives 0 when there is no current game, so callers need not test for one first.
int NetGameGivesGifts() { return gNet_current_game != nullptr && gNet_current_game->options.auto_goody != 0; }
