// Mines over the network: message 49 tells a laying or a blast, with the
// mine body's packed physics state.
#include <cstring>

#include "cars/car.h"
#include "network/net_physics_pack.h"
#include "network/net_wire.h"
#include "network/network.h"
#include "physics/prax.h"
#include "platform/byte_reader.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/shared_records.h"
#include "world/powerups/mine_internal.h"
#include "world/powerups/powerup_objects.h"
#include "world/powerups/powerups.h"
#include "world/world.h"

namespace {

// Sends a mine's state as a fixed 72-byte message and turns received ones back into layings,
// blasts or body states. Fill writes the message both for the broadcast and for the host's updates
// to nearby players, and LayMineFromNet reads the same layout. The physics part of a received
// message is parked in the mine until ApplyMineNetPhysics runs. The tree begins at byte 12 because
// 2 bytes at the front and the 10 written by Fill (1 + 1 + 2 + 2 + 4) come first, which leaves it
// 60.
enum {
    kMine_message_type = kNet_mine_contents_type,
    kMine_message_size = 72,
    kMine_tree_offset = 12,
    kMine_tree_room = kMine_message_size - kMine_tree_offset,
};
constexpr float kNearby_squared = 20.0f * 20.0f;

void Fill(tNet_contents* contents, int slot, int32_t time) {
    const tMine& mine = gMines[slot];
    tNet_player* layer = mine.layer != nullptr ? NetPlayerFromCar(mine.layer) : nullptr;
    tNet_writer writer(contents, 2, kMine_message_size);
    writer.U8((uint8_t)slot);
    writer.U8(mine.laying_count);
    writer.U16((uint16_t)(int16_t)mine.powerup);
    writer.U16((uint16_t)(int16_t)(layer != nullptr ? layer->id : -1));
    writer.S32(time);
    // Clears the whole tree room before packing, so a mine without a body still sends defined
    // bytes.
    writer.Zeros(kMine_tree_room);
    if (mine.body != nullptr) {
        NetPackPhysicsTree(mine.body, contents + kMine_tree_offset, kMine_tree_room);
    }
}

}  // namespace

void SendMineMessage(int slot, int32_t time) {
    if (slot < 0 || slot >= kMine_count) {
        return;
    }
    tNet_contents* contents = NetGetBroadcastContents(kMine_message_type, kMine_message_size);
    if (contents == nullptr) {
        return;
    }
    Fill(contents, slot, time);
    NetSendContentsToEverybody(contents);
}

void NetSendNearbyMines() {
    if (gNet_mode != eNet_mode_host) {
        return;
    }
    for (int i = 0; i < kMine_count; i++) {
        const tMine& mine = gMines[i];
        if (!(mine.flags & kMine_in_use) || (mine.flags & kMine_blown_up) || mine.body == nullptr) {
            continue;
        }
        const br_matrix34& m = mine.body->actor->t.t.mat;
        for (int p = 0; p < gNet_player_count; p++) {
            tCar_spec* car = gNet_players[p].car;
            if (p == gThis_net_player_index || car == nullptr || car->car_master_actor == nullptr) {
                continue;
            }
            const br_matrix34& c = car->car_master_actor->t.t.mat;
            float dx = c.m[3][0] - m.m[3][0], dy = c.m[3][1] - m.m[3][1], dz = c.m[3][2] - m.m[3][2];
            // Squares are compared to spare the root: offsets of 12, 16 and 0 give 400, which is
            // not over the limit, so the player is still told.
            if (dx * dx + dy * dy + dz * dz > kNearby_squared) {
                continue;
            }
            tNet_contents* contents =
                NetGetToPlayerContents(kMine_message_type, kMine_message_size, gNet_players[p].id);
            if (contents != nullptr) {
                Fill(contents, i, 0);
            }
        }
    }
}

void LayMineFromNet(const uint8_t* contents, int sender_id) {
    if (contents == nullptr || contents[0] != kMine_message_size) {
        return;
    }
    tByte_reader reader(contents, 2, kMine_message_size);
    int slot = reader.U8();
    uint8_t count = reader.U8();
    int powerup = (int16_t)reader.U16();
    reader.U16();
    int32_t time = reader.S32();
    tCar_spec* sender = NetCarFromPlayerID(sender_id);
    if (reader.fault || slot >= kMine_count || sender == nullptr || powerup < 0 || powerup >= gNumber_of_powerups ||
        gMines[slot].body == nullptr) {
        return;
    }
    tMine* mine = &gMines[slot];
    uint32_t now = GameClockMs();
    bool live = (mine->flags & kMine_in_use) && !(mine->flags & kMine_blown_up);
    if (time == -1) {
        // An older laying than the one here has nothing left to blow up.
        if ((mine->flags & kMine_in_use) && (int8_t)(count - mine->laying_count) < 0) {
            return;
        }
        if (!(mine->flags & kMine_in_use)) {
            tMine_laying laying = {};
            laying.f[0] = 1000.0f;
            laying.powerup = powerup;
            // LayMineAt adds one to the count, so starting one lower lands on the sender's; a
            // count of 0 starts from 255 and wraps back to 0.
            mine->laying_count = (uint8_t)(count - 1);
            LayMineAt(slot, sender, &laying);
        }
        // If the laying above failed, the slot is still not in use and BlowUpMine returns without
        // doing anything.
        if (!(mine->flags & kMine_blown_up)) {
            BlowUpMine(slot, now);
        }
        return;
    }
    if (!live || mine->laying_count != count) {
        tMine_laying laying = {};
        // A life of 1000 s keeps the local timer out of the way, so the blast message can come
        // first.
        laying.f[0] = 1000.0f;
        laying.powerup = powerup;
        mine->laying_count = (uint8_t)(count - 1);
        LayMineAt(slot, sender, &laying);
    }
    // Must come after LayMineAt, which resets the mine and with it any waiting state. The whole
    // message is kept, so the tree stays at its usual offset, and a later message replaces one not
    // yet applied.
    std::memcpy(mine->net_state, contents, kMine_message_size);
    mine->net_state_waiting = 1;
}

void ApplyMineNetPhysics() {
    for (tMine& mine : gMines) {
        if (!mine.net_state_waiting) {
            continue;
        }
        // Cleared before the checks, so state for a mine that has since blown up is dropped and
        // not tried again.
        mine.net_state_waiting = 0;
        if (mine.body != nullptr && (mine.flags & kMine_in_use) && !(mine.flags & kMine_blown_up) &&
            NetTreeSizeIn(mine.net_state + kMine_tree_offset, kMine_tree_room) > 0) {
            NetUnpackTreeIn(mine.net_state + kMine_tree_offset, kMine_tree_room, mine.body, 2);
        }
    }
}
