// Car states sent and received: records built from the cars, far cars in
// short, older states dropped, hidden cars kept hidden.
#include "network/net_car_state.h"

#include <cmath>
#include <cstring>

#include "cars/car.h"
#include "cars/crush.h"
#include "game/camera.h"
#include "network/net_internal.h"
#include "network/net_non_car_state.h"
#include "network/net_physics_pack.h"
#include "physics/prax.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/vectors.h"

using namespace vector_ops;

namespace {

// What is kept per player's car: the time of the last state taken, the
// body's state time (the time of the state it was last moved to) and the
// crush sequence number last heard for it.
struct tCar_exchange {
    int id;
    // Zero until a state is taken, and NetReceiveCarState skips its age test then, so the first
    // state is accepted whatever its time.
    uint32_t state_time;
    // On the host a body time that differs from state_time marks a car the host has moved, and
    // NetSendCarState then sends the owner his own car back.
    uint32_t body_time;
    // Stands in for the crush data's own counters where a car has no crush_data, both in the built
    // record and in the acknowledgement.
    uint16_t crush_sequence;
};

// Entries 0 to gExchange_count - 1 are in use, oldest first; the rest hold stale values that
// Exchange overwrites before handing them out.
tCar_exchange gExchange[kNet_player_capacity];
int gExchange_count = 0;
// The physics clock at the last send cycle, read and moved on by NetCarStateDue alone.
uint32_t gSend_clock = 0;

// Finds the entry of a player or adds a zeroed one, so the result is never null. Adding to a full
// table shifts the entries down, so a pointer kept from an earlier call may then name another
// player's entry; use it before asking for a new id.
tCar_exchange* Exchange(int id) {
    for (int i = 0; i < gExchange_count; i++) {
        if (gExchange[i].id == id) return &gExchange[i];
    }
    if (gExchange_count == kNet_player_capacity) {
        // A full table forgets its oldest entry.
        std::memmove(gExchange, gExchange + 1, sizeof gExchange[0] * (kNet_player_capacity - 1));
        gExchange_count--;
    }
    gExchange[gExchange_count] = {id, 0, 0, 0};
    return &gExchange[gExchange_count++];
}

// Low byte first whatever the machine's byte order, and with no alignment needed: 0x1234 is
// written as 0x34, 0x12.
void Put16(uint8_t* out, uint16_t v) {
    out[0] = (uint8_t)v;
    out[1] = (uint8_t)(v >> 8);
}
void Put32(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; i++) out[i] = (uint8_t)(v >> (8 * i));
}
uint16_t Get16(const uint8_t* in) { return (uint16_t)(in[0] | in[1] << 8); }
// Each byte is widened to unsigned before its shift; a top byte of 0x80 or more shifted as a
// signed int would reach the sign bit.
uint32_t Get32(const uint8_t* in) {
    return (uint32_t)in[0] | (uint32_t)in[1] << 8 | (uint32_t)in[2] << 16 | (uint32_t)in[3] << 24;
}

// Wheels 0 and 1 share one rest length, wheels 2 and 3 the other. Sender and receiver both scale
// by it, so the two must agree on the car's mechanics for a wheel to come out the same.
float AxleLength(const tCar_spec* car, int wheel) { return wheel < 2 ? car->mechanics.rest_a : car->mechanics.rest_b; }

// Packs 0 to 65535 into seven bits, 65535 >> 9 being 127, and keeps 0xFF for a negative amount. An
// amount of 65536 or more would reach the top bit and be read back as -1.
uint8_t ControlByte(int32_t amount) { return amount < 0 ? 0xFF : (uint8_t)((uint32_t)amount >> 9); }
// The nine low bits are lost on the way: 65535 travels as 127 and comes back as 127 * 512 = 65024.
int32_t ControlAmount(uint8_t byte) { return (int8_t)byte < 0 ? -1 : (int32_t)byte * 512; }

// Keeps actor and body on the same matrix; a car may lack either of them.
void SetCarPlacement(tCar_spec* car, const br_matrix34* matrix) {
    if (car->car_master_actor != nullptr) car->car_master_actor->t.t.mat = *matrix;
    if (car->body != nullptr) car->body->matrix = *matrix;
}

// The received damage clock against the car's: a small lead repairs the
// car for that long, a large one (a full repair) repairs it whole.
void TakeDamageClock(tCar_spec* car, uint32_t clock) {
    // An equal or older clock does nothing, so a repeated state repairs nothing twice. It also
    // keeps the unsigned subtraction below from wrapping.
    if (clock <= car->repair_time) return;
    uint32_t lead = clock - car->repair_time;
    // With the car at 5000, a clock of 5080 leads by 80 and repairs for 80; a clock of 105000
    // leads by 100000 and repairs the whole car.
    if (lead < 100000) {
        float remaining = 0.0f;
        RepairCarGradually(car, lead, &remaining);
    } else {
        RepairCarCompletely(car);
    }
    car->repair_time = clock;
}

void TakeDamageLevels(tCar_spec* car, const uint8_t* levels) {
    for (int i = 0; i < kZorevu_unit_count; i++) {
        // The levels come from the network as bytes up to 255 and are held to 99 before they reach
        // the car.
        int level = levels[i] > 99 ? 99 : levels[i];
        car->zorevu_units[i].zorevu_level = level;
    }
}

void TakeWheelsAndControls(tCar_spec* car, const uint8_t* c) {
    // The reverse of the scaling in NetBuildCarState, with the fraction lost there: half of a rest
    // length of 1 travels as 127 and comes back as about 0.498.
    for (int i = 0; i < 4; i++) car->suspension_length[i] = (float)c[12 + i] / 255.0f * AxleLength(car, i);
    car->analogue_steer_left = ControlAmount(c[16]);
    car->analogue_accelerate = ControlAmount(c[17]);
    // Only the upper 16 bits of the controls travel; the lower 16 keep what this machine holds.
    car->controls = (car->controls & 0xFFFFu) | (uint32_t)Get16(c + 18) << 16;
    // The revs must be set before the speed revs, which travel as a fraction of them: a ratio of
    // 16383 at 6000 revs gives about 3000.
    car->revs = (float)Get16(c + 26);
    car->speed_revs = (float)Get16(c + 24) / 32767.0f * car->revs;
    car->knocked_out = c[44];
    car->stealworthy = c[45];
    car->light_flags = c[46];
}

// Moves the body to the received state, then derives the car's other placements from it. A car
// without a body, or a tree that will not unpack, leaves actor and position as they were.
void UnpackCarTree(tCar_spec* car, const uint8_t* contents, int size) {
    if (car->body == nullptr) return;
    if (NetUnpackTreeIn(contents + kNet_car_state_fixed, (size_t)(size - kNet_car_state_fixed), car->body,
                        eNet_unpack_physics) < 0) {
        return;
    }
    if (car->car_master_actor != nullptr) car->car_master_actor->t.t.mat = car->body->matrix;
    // The position is the centre of mass carried through the body's matrix, so it has to be worked
    // out again after each unpack.
    car->pos = PointFromFrame(car->body->centre_of_mass, car->body->matrix);
}

float DistanceBetween(const tCar_spec* a, const tCar_spec* b) {
    br_vector3 d = Sub(a->pos, b->pos);
    return Length(d);
}

// Sends heading, position and damage clock only. The receiver rebuilds the rotation from the
// heading, so pitch and roll are lost, and body velocities, wheels and damage levels are not sent.
void SendDistantCar(tCar_spec* car, int player_id, int recipient_id) {
    tNet_contents* out = NetGetToPlayerContents(eNet_distant_car, 0, recipient_id);
    if (out == nullptr) return;
    const br_matrix34& m = car->car_master_actor->t.t.mat;
    // Takes the angle about the y axis from the matrix's third row; NetReceiveDistantCar turns it
    // back with BrMatrix34RotateY.
    br_angle heading = BrRadianToAngle(std::atan2(m.m[2][0], m.m[2][2]));
    br_vector3 position = V3(m.m[3][0], m.m[3][1], m.m[3][2]);
    uint16_t packed[3];
    // The range must match the one in NetReceiveDistantCar. Sixteen bits over 1000 units give
    // steps of about 0.015.
    PackVectorInRange(packed, &position, -500.0f, 500.0f);
    Put16(out + 2, heading);
    Put32(out + 4, (uint32_t)player_id);
    // The position fills bytes 8 to 13; the damage clock starts at 16, leaving 14 and 15
    // unwritten.
    for (int a = 0; a < 3; a++) Put16(out + 8 + 2 * a, packed[a]);
    Put32(out + 16, car->repair_time);
}

void CopyRecord(const uint8_t* record, int size, tNet_contents* out) {
    // Bytes 0 and 1 of the destination are left as NetGet gave them, hence the copy from byte 2.
    // The size must be at least 2, or the unsigned length would wrap.
    if (out != nullptr) std::memcpy(out + 2, record + 2, (size_t)size - 2);
}

void SendTimeSync(int recipient_id) {
    // A negative recipient means the host; NetSendOwnCarState passes -1.
    tNet_contents* out = recipient_id < 0 ? NetGetToHostContents(eNet_time_sync, 0)
                                          : NetGetToPlayerContents(eNet_time_sync, 0, recipient_id);
    if (out != nullptr) Put32(out + 4, gRace_start_time);
}

// The crush data after the record (its size so far): the shape record when
// it fits, the bend state and the split plane; the size now.
int AppendCrushData(tCar_spec* car, uint8_t* record, int size) {
    uint8_t* flags = record + 50;
    const tCrush_data* data = car->crush_data;
    if (data == nullptr) return size;
    // The size has to fit one byte and is made even at the end, so 254 is the largest allowed. A
    // record of 92 bytes leaves a room of 162.
    int room = 254 - size;
    int bend_size = data->bent ? kBend_state_size : 0;
    int plane_size = data->split ? kSplit_plane_size : 0;
    int shape = CountCrushStateBytes(car);
    // The bend state and the plane have their room set aside first; a shape record that would
    // crowd them out is left off and its flag stays clear.
    if (shape > 0 && shape <= room - bend_size - plane_size) {
        size += PackCrushState(record + size, (size_t)shape, car);
        *flags |= kCrush_state_record;
    }
    if (data->bent && PackBendState(record + size, car) && size + kBend_state_size <= 254) {
        size += kBend_state_size;
        *flags |= kCrush_state_bent;
    }
    if (data->split && size + kSplit_plane_size <= 254) {
        PackSplitPlane(record + size, &data->split_plane);
        size += kSplit_plane_size;
        *flags |= kCrush_state_split;
    }
    // Crush parts may add up to an odd size. Byte 0 still holds the size without them, so it is
    // written again after the padding.
    size += size & 1;
    record[0] = (uint8_t)size;
    return size;
}

// A car that is null, has no crush data, no sync table or no entry for the player gives null. A
// result that is not null therefore also proves that car and car->crush_data exist, which callers
// rely on.
tCrush_sync_entry* SyncEntry(tCar_spec* car, int player_id) {
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    for (int i = 0; data != nullptr && data->net_sync != nullptr && i < kMax_crush_sync_players; i++) {
        if (data->net_sync[i].player_id == player_id) return &data->net_sync[i];
    }
    return nullptr;
}

// Whether a received record's crush part lies within its size.
bool CrushDataFits(const uint8_t* c, int at, int size) {
    int flags = c[50] & 7;
    if (flags & kCrush_state_record) {
        int record_size = CrushStateRecordSize(c + at, (size_t)(size - at));
        if (record_size <= 0) return false;
        at += record_size;
    }
    if (flags & kCrush_state_bent) at += kBend_state_size;
    if (flags & kCrush_state_split) at += kSplit_plane_size;
    return at <= size;
}

// A received record's crush part, read within its size; false when it does
// not fit.
bool TakeCrushData(tCar_spec* car, const uint8_t* c, int at, int size) {
    // Only bits 0 to 2 name crush parts; bit 3 belongs to the wheel extension and is masked out.
    // The parts are read in the order AppendCrushData wrote them.
    int flags = c[50] & 7;
    if (flags == 0) return true;
    const uint8_t* record = nullptr;
    int record_size = 0;
    if (flags & kCrush_state_record) {
        record_size = CrushStateRecordSize(c + at, (size_t)(size - at));
        if (record_size <= 0) return false;
        record = c + at;
        at += record_size;
    }
    const uint8_t* bend = nullptr;
    const uint8_t* plane = nullptr;
    if (flags & kCrush_state_bent) {
        if (at + kBend_state_size > size) return false;
        bend = c + at;
        at += kBend_state_size;
    }
    if (flags & kCrush_state_split) {
        if (at + kSplit_plane_size > size) return false;
        plane = c + at;
    }
    // Nothing is applied until each named part has proved to fit. A car without crush data passes
    // over the parts and still reports success.
    if (car->crush_data != nullptr) {
        ReceiveCarCrushState(car, flags, bend, plane, Get16(c + 48), record, (size_t)record_size);
    }
    return true;
}

}  // namespace

int NetCarStateDue() {
    // With the last cycle at 80, a clock of 120 is too early and 160 is due. A clock behind the
    // last cycle is due at once.
    if (gPhysics_clock - gSend_clock < (uint32_t)kNet_send_period && gPhysics_clock >= gSend_clock) return 0;
    // The next period counts from now, not from when the cycle fell due: one taken at 130 is
    // followed by one at 210 or later.
    gSend_clock = gPhysics_clock;
    return 1;
}

// Leaves the car unchanged but may add the player to the exchange table. Crush data is not part of
// the result; AppendCrushData puts it behind the returned size.
int NetBuildCarState(tCar_spec* car, int player_id, uint32_t time, uint8_t out[256]) {
    // Gaps and padding in the record go out as zeros instead of whatever was on the caller's
    // stack.
    std::memset(out, 0, 256);
    out[1] = eNet_car_state;
    Put32(out + 4, (uint32_t)player_id);
    Put32(out + 8, time);
    bool extension = false;
    for (int i = 0; i < 4; i++) {
        float limit = AxleLength(car, i);
        float value = limit > 0.0f ? car->suspension_length[i] / limit * 255.0f : 0.0f;
        // The value is held to 0..255 while still a float, because converting a float outside the
        // target's range is undefined. The fraction is cut off: 127.5 becomes 127.
        out[12 + i] = (uint8_t)(value < 0.0f ? 0.0f : value > 255.0f ? 255.0f : value);
        // One wheel above 30 is enough to bring the extension with the levels of all four.
        if (car->wheel_tilt_levels[i] > kNet_extension_travel) extension = true;
    }
    out[16] = ControlByte(car->analogue_steer_left);
    out[17] = ControlByte(car->analogue_accelerate);
    Put16(out + 18, (uint16_t)(car->controls >> 16));
    tCar_exchange* exchange = Exchange(player_id);
    // Tells the receiver which body state this record rests on. The host refuses a client's state
    // whose body time is behind its own, and a client replaces its own body only for a newer one.
    Put32(out + 20, exchange->body_time);
    // With no revs there is nothing to divide by, and the ratio goes as 0. Half the revs give
    // 16383.
    float ratio = car->revs > 0.0f ? car->speed_revs / car->revs : 0.0f;
    Put16(out + 24, (uint16_t)(ratio < 0.0f ? 0 : ratio > 1.0f ? 32767 : (int)(ratio * 32767.0f)));
    Put16(out + 26, (uint16_t)(car->revs < 0.0f ? 0.0f : car->revs > 65535.0f ? 65535.0f : car->revs));
    Put32(out + 28, car->repair_time);
    for (int i = 0; i < kZorevu_unit_count; i++) out[32 + i] = (uint8_t)car->zorevu_units[i].zorevu_level;
    out[44] = (uint8_t)(car->knocked_out != 0);
    out[45] = (uint8_t)(car->stealworthy != 0);
    out[46] = (uint8_t)car->light_flags;
    Put16(out + 48, car->crush_data != nullptr ? car->crush_data->net_counters[0] : exchange->crush_sequence);
    int size = kNet_car_state_fixed;
    if (car->body != nullptr) {
        int tree = NetPackPhysicsTree(car->body, out + size, kNet_car_tree_room);
        // The receiver finds the extension and the crush data by the tree's size, so a tree that
        // does not come out at its expected size stops the program.
        if (tree != NetPackedTreeSize(car->body)) FatalError(114, "in car object data");
        size += tree;
    }
    if (extension) {
        out[50] |= 8;
        for (int i = 0; i < 4; i++) Put32(out + size + 4 * i, (uint32_t)car->wheel_tilt_levels[i]);
        size += kNet_car_state_extension;
    }
    // A 40-byte tree gives 52 + 40 = 92, or 108 with the extension. Even a tree of 104 bytes with
    // the extension makes 172, which still fits the size byte.
    size += size & 1;
    out[0] = (uint8_t)size;
    return size;
}

// One send cycle. A client reports its own car; the host goes through each car and chooses for
// each recipient between nothing, the short form, the plain record and the record with crush data.
void NetSendCarState(uint32_t physics_time) {
    if (gNet_mode != eNet_mode_host) {
        NetSendOwnCarState(physics_time);
        return;
    }
    // Recipients are counted from 1 here and below, since entry 0 is the host itself.
    for (int r = 1; r < gNet_player_count; r++) SendTimeSync(gNet_players[r].id);
    uint8_t record[256];
    for (int p = 0; p < gNet_player_count; p++) {
        tNet_player* owner = &gNet_players[p];
        tCar_spec* car = owner->car;
        if (car == nullptr || car->hidden) continue;
        tCar_exchange* exchange = Exchange(owner->id);
        // The host's own car never gets a body time from a received state, so it is given the
        // present time here.
        if (owner->host) exchange->body_time = physics_time;
        if (car->crush_data != nullptr && car->crush_data->state_changed) {
            UpdateCrushSerial(car);
            tCrush_sync_entry* own = SyncEntry(car, owner->id);
            // The owner's mark is cleared after the serial's update, as his own car goes back to
            // him without crush data.
            if (own != nullptr) own->resend = 0;
        }
        int size = NetBuildCarState(car, owner->id, physics_time, record);
        // Both forms are built once per car and shared by the recipients; the plain record must
        // stay unchanged beside the longer one.
        uint8_t with_crush[256];
        std::memcpy(with_crush, record, sizeof with_crush);
        int crush_size = AppendCrushData(car, with_crush, size);
        for (int r = 1; r < gNet_player_count; r++) {
            tNet_player* recipient = &gNet_players[r];
            if (r == p) {
                // Its own car goes back only when the host has moved it.
                if (exchange->body_time != exchange->state_time) {
                    CopyRecord(record, size, NetGetToPlayerContents(eNet_car_state, size, recipient->id));
                }
                continue;
            }
            // The car a player watches goes to him whole wherever it is.
            if (recipient->watched_id != owner->id && recipient->car != nullptr &&
                DistanceBetween(car, recipient->car) >= (float)kNet_distant_range) {
                SendDistantCar(car, owner->id, recipient->id);
                continue;
            }
            tCrush_sync_entry* sync = SyncEntry(car, recipient->id);
            // Sending does not clear the mark, so the crush data repeats each cycle until the
            // number is confirmed and a lost packet does no harm.
            if (sync != nullptr && sync->resend) {
                CopyRecord(with_crush, crush_size, NetGetToPlayerContents(eNet_car_state, crush_size, recipient->id));
            } else {
                CopyRecord(record, size, NetGetToPlayerContents(eNet_car_state, size, recipient->id));
            }
        }
    }
    NetSendNonCarStates(physics_time);
}

void NetSendOwnCarState(uint32_t physics_time) {
    tNet_player* me = NetPlayerFromID(gThis_net_player_id);
    if (me == nullptr || me->car == nullptr || me->car->hidden) return;
    SendTimeSync(-1);
    uint8_t record[256];
    tCar_spec* car = me->car;
    if (car->crush_data != nullptr && car->crush_data->state_changed) UpdateCrushSerial(car);
    int size = NetBuildCarState(car, me->id, physics_time, record);
    // The crush data goes along while the car's number differs from the one last seen in a host's
    // state of this car, which NetReceiveCarState keeps in the second counter.
    if (car->crush_data != nullptr && car->crush_data->net_counters[0] != car->crush_data->net_counters[1]) {
        size = AppendCrushData(car, record, size);
    }
    CopyRecord(record, size, NetGetToHostContents(eNet_car_state, size));
    int others = gNet_player_count - 1;
    if (others <= 0) return;
    // The contents are sized by the player count: with three players, a 12-byte head and two
    // entries of 8 bytes make 28.
    tNet_contents* ack = NetGetToHostContents(eNet_crush_ack, gNet_player_count);
    if (ack == nullptr) return;
    Put32(ack + 4, (uint32_t)me->id);
    ack[8] = (uint8_t)others;
    int at = 12;
    for (int i = 0; i < gNet_player_count; i++) {
        if (gNet_players[i].id == me->id) continue;
        Put32(ack + at, (uint32_t)gNet_players[i].id);
        tCar_spec* other = gNet_players[i].car;
        // Without crush data the number last heard is confirmed instead, so the host does not go
        // on sending data this machine has nowhere to put.
        uint16_t held = other != nullptr && other->crush_data != nullptr ? other->crush_data->net_counters[1]
                                                                         : Exchange(gNet_players[i].id)->crush_sequence;
        Put16(ack + at + 4, held);
        at += 8;
    }
}

// Checks the whole record first, then drops states with the wrong sender or an older time, and
// only then applies the rest. What is applied depends on whether the car is hidden, whether this
// is the host and whether the car is its own.
void NetReceiveCarState(const uint8_t* c, int sender_id) {
    int size = c[0];
    // A size below the fixed part gives -1 and so is dropped below, before the subtraction could
    // go negative.
    int tree = size >= kNet_car_state_fixed ? NetTreeSizeIn(c + kNet_car_state_fixed, (size_t)(size - 52)) : -1;
    int crush_at = kNet_car_state_fixed + tree + ((c[50] & 8) ? kNet_car_state_extension : 0);
    if (tree < 0 || crush_at > size || !CrushDataFits(c, crush_at, size)) {
        DebugPrintf("Net: dropped a car state of %d bytes", size);
        return;
    }
    int id = (int32_t)Get32(c + 4);
    tNet_player* player = NetPlayerFromID(id);
    if (player == nullptr || player->car == nullptr) return;
    // Only the host speaks for another player's car.
    if (gNet_mode == eNet_mode_host && sender_id != id) return;
    tCar_spec* car = player->car;
    tCar_exchange* exchange = Exchange(id);
    uint32_t time = Get32(c + 8);
    uint32_t body_time = Get32(c + 20);
    // States can arrive out of order, and an older one would move the car back. An equal time is
    // let through.
    if (exchange->state_time != 0 && time < exchange->state_time) return;
    exchange->crush_sequence = Get16(c + 48);
    bool own = id == gThis_net_player_id;
    if (car->hidden) {
        // The hidden flag is lifted for the unpacking alone. A hidden car keeps up its body,
        // wheels and damage levels, while its body time, damage clock and crush data are left
        // alone.
        car->hidden = 0;
        UnpackCarTree(car, c, size);
        car->hidden = 1;
        exchange->state_time = time;
        for (int i = 0; i < 4; i++) car->suspension_length[i] = (float)c[12 + i] / 255.0f * AxleLength(car, i);
        TakeDamageLevels(car, c + 32);
        return;
    }
    if (gNet_mode == eNet_mode_host) {
        if (own) return;
        uint16_t sequence = Get16(c + 48);
        // The client had not yet taken the body the host moved: with the host at 440, a report
        // resting on 400 would undo the move. Its crush number still counts as a confirmation.
        if (body_time < exchange->body_time) {
            tCrush_sync_entry* sync = SyncEntry(car, sender_id);
            if (sync != nullptr && car->crush_data->net_counters[0] == sequence) sync->resend = 0;
            return;
        }
        // Both times become the state's own, which tells NetSendCarState that the host has not
        // moved the car since.
        exchange->state_time = time;
        exchange->body_time = time;
        UnpackCarTree(car, c, size);
        if (car->crush_data != nullptr && sequence != car->crush_data->net_counters[0]) {
            TakeCrushData(car, c, crush_at, size);
            car->crush_data->net_counters[0] = sequence;
            // The other players now need the new crush data. Marking comes first and the sender's
            // mark is cleared after it, or he would be sent his own.
            MarkCrushSyncDirty(car->crush_data->net_sync);
            tCrush_sync_entry* sync = SyncEntry(car, sender_id);
            if (sync != nullptr) sync->resend = 0;
        }
        TakeWheelsAndControls(car, c);
        return;
    }
    exchange->state_time = time;
    tNet_player* me = NetPlayerFromID(gThis_net_player_id);
    if (me != nullptr && me->watched_id == id) FindCarInNetGameToWatch(id);
    if (own) {
        if (car->crush_data != nullptr) car->crush_data->net_counters[1] = Get16(c + 48);
        // A client drives its own car, so the host's body replaces it only when the host has moved
        // it on to a newer time.
        if (body_time > exchange->body_time) {
            exchange->body_time = body_time;
            UnpackCarTree(car, c, size);
        }
        return;
    }
    exchange->body_time = body_time;
    UnpackCarTree(car, c, size);
    TakeWheelsAndControls(car, c);
    TakeDamageClock(car, Get32(c + 28));
    // The levels come after the clock, so the received ones stand whatever the repair did.
    TakeDamageLevels(car, c + 32);
    if (car->crush_data != nullptr && Get16(c + 48) != car->crush_data->net_counters[1]) {
        TakeCrushData(car, c, crush_at, size);
    }
}

void NetReceiveCrushAck(const uint8_t* c, int sender_id) {
    tByte_reader reader = NetContentsReader(c);
    reader.Skip(2);
    int id = reader.S32();
    int count = reader.U8();
    reader.Skip(3);
    // Each entry takes 8 bytes, and the count is checked against the bytes left before any entry
    // is read. A player can confirm only in his own name.
    if (reader.fault || id != sender_id || count > kNet_max_players || (size_t)count * 8 > reader.Left()) {
        DebugPrintf("Net: dropped a crush acknowledgement of %d entries", count);
        return;
    }
    for (int i = 0; i < count; i++) {
        int player_id = reader.S32();
        uint16_t sequence = reader.U16();
        reader.Skip(2);
        tCar_spec* car = NetCarFromPlayerID(player_id);
        tCrush_sync_entry* sync = SyncEntry(car, sender_id);
        // Only the car's present number clears the mark; a confirmation of an older one leaves the
        // crush data repeating. A found entry means that the car and its crush data exist.
        if (sync != nullptr && car->crush_data->net_counters[0] == sequence) sync->resend = 0;
    }
}

// Places another player's car from the short form. This machine's own car is left alone.
void NetReceiveDistantCar(const uint8_t* c) {
    tNet_player* player = NetPlayerFromID((int32_t)Get32(c + 4));
    if (player == nullptr || player->car == nullptr || player->id == gThis_net_player_id) return;
    tCar_spec* car = player->car;
    br_matrix34 m;
    BrMatrix34RotateY(&m, Get16(c + 2));
    uint16_t packed[3] = {Get16(c + 8), Get16(c + 10), Get16(c + 12)};
    br_vector3 position;
    UnpackVectorInRange(&position, packed, -500.0f, 500.0f);
    // The rotation is built first and its translation row then overwritten with the position.
    for (int a = 0; a < 3; a++) m.m[3][a] = position.v[a];
    SetCarPlacement(car, &m);
    car->pos = position;
    TakeDamageClock(car, Get32(c + 16));
}

void NetSendWatching(int player_id) {
    if (gNet_mode == eNet_mode_none) return;
    tNet_player* me = NetPlayerFromID(gThis_net_player_id);
    // Kept here as well as sent, because NetReceiveCarState on this client compares it with the id
    // of each state that arrives.
    if (me != nullptr) me->watched_id = player_id;
    tNet_message* message = NetBuildGuaranteedMessage(eNet_watching, 0);
    if (message == nullptr) return;
    tNet_writer writer = NetContentsWriter(NetMessageContents(message));
    writer.Zeros(2);
    writer.S32(player_id);
    NetGuaranteeToHost(message, nullptr);
}

void NetReceiveWatching(const uint8_t* c, int sender_id) {
    tByte_reader reader = NetContentsReader(c);
    reader.Skip(2);
    int id = reader.S32();
    tNet_player* sender = NetPlayerFromID(sender_id);
    // Both the sender and the player he names must be in the game; otherwise no watched id and no
    // body time changes.
    if (reader.fault || sender == nullptr || NetPlayerFromID(id) == nullptr) {
        DebugPrintf("Net: dropped a watching contents from %d", sender_id);
        return;
    }
    sender->watched_id = id;
    // His own car: a body time the host has moved sends it back to him.
    if (id == sender_id) NetSetCarBodyTime(id, NetCarBodyTime(id) + kNet_watch_own_step);
}

void NetResetCarStates() {
    gExchange_count = 0;
    gSend_clock = 0;
}

// A new race's clock starts below the old state times, and its states would be refused as older if
// the entries stayed.
void NetForgetCarStates() { gExchange_count = 0; }

// Searches without adding an entry, unlike Exchange; an unknown player gives 0, the same as one
// with no state yet.
uint32_t NetCarStateTime(int player_id) {
    for (int i = 0; i < gExchange_count; i++) {
        if (gExchange[i].id == player_id) return gExchange[i].state_time;
    }
    return 0;
}

uint32_t NetCarBodyTime(int player_id) {
    for (int i = 0; i < gExchange_count; i++) {
        if (gExchange[i].id == player_id) return gExchange[i].body_time;
    }
    return 0;
}

// Adds an entry if the player has none, so the time is kept even before his first state.
void NetSetCarBodyTime(int player_id, uint32_t time) { Exchange(player_id)->body_time = time; }

// Car states go through in any mode because their receiver tells host and client apart itself; the
// other types are taken by one side only and ignored elsewhere, as are unknown types.
void NetReceivedOtherContents(int type, const tNet_contents* contents, int sender_id) {
    switch (type) {
    case eNet_car_state: NetReceiveCarState(contents, sender_id); break;
    case eNet_non_car_state:
        if (gNet_mode == eNet_mode_client) NetReceiveNonCarState(contents);
        break;
    case eNet_crush_ack:
        if (gNet_mode == eNet_mode_host) NetReceiveCrushAck(contents, sender_id);
        break;
    case eNet_distant_car:
        if (gNet_mode == eNet_mode_client) NetReceiveDistantCar(contents);
        break;
    case eNet_watching:
        if (gNet_mode == eNet_mode_host) NetReceiveWatching(contents, sender_id);
        break;
    default: break;
    }
}
