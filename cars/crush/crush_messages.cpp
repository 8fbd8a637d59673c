// The crush's network messages: the impacts with which every machine dents
// every car alike, and the host's word on which parts hang, fall free,
// break off and go back, which every machine (the host too) carries out
// when its physics clock reaches the time the message names.
#include <algorithm>
#include <cstring>

#include "cars/car_dynamics.h"
#include "cars/crush/crush_internal.h"
#include "cars/crush/crush_net_reader.h"
#include "cars/non_car_objects.h"
#include "network/network.h"
#include "physics/prax.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/shared_records.h"

using namespace crush;

namespace {

// The ranges over which floats are packed. Packing and unpacking name the same constant, so a
// change here alters what the bytes mean: machines built with different values would read
// different numbers from the same message.
constexpr float kImpact_point_range = 2.5f;
constexpr float kImpact_amount_max = 10.0f;
constexpr float kBit_vector_range = 10.0f;
constexpr float kPush_speed_max = 40.0f;

// Bytes 0 and 1 of contents hold its size and type. Copying starts at byte 2, so the first two
// bytes of the network's own buffer stay as the network made them. The size must be at least 2,
// and a null buffer drops the message without a word.
void SendThroughNetwork(const uint8_t* contents, int route, int player_id) {
    int size = contents[0], type = contents[1];
    auto fill = [&](void* to) { std::memcpy(static_cast<uint8_t*>(to) + 2, contents + 2, (size_t)size - 2); };
    // The types of variable size are sized by their sender: the whole
    // contents, its packed tree with it.
    int payload = type == kCrush_msg_detached_bit || type == kCrush_msg_split_half ? size : 0;
    // On this route the buffer is only filled in; no send call is made here. The same holds for
    // the host route below, while a broadcast is sent as soon as it is filled.
    if (route == eCrush_send_player_batch) {
        if (tNet_contents* out = NetGetToPlayerContents(type, payload, player_id)) {
            fill(out);
        }
        return;
    }
    if (route == eCrush_send_broadcast || route == eCrush_send_host) {
        tNet_contents* out = route == eCrush_send_broadcast ? NetGetBroadcastContents(type, payload)
                                                            : NetGetToHostContents(type, payload);
        if (out != nullptr) {
            fill(out);
            if (route == eCrush_send_broadcast) {
                NetSendContentsToEverybody(out);
            }
        }
        return;
    }
    // The routes left are guaranteed messages, to one player or to everybody. The latter includes
    // this machine, which is how the sender comes to queue and carry out its own part messages
    // like the others.
    tNet_message* message = NetBuildGuaranteedMessage(type, payload);
    if (message == nullptr) {
        return;
    }
    fill(NetMessageContents(message));
    if (route == eCrush_send_player) {
        NetGuaranteeToPlayer(message, player_id, nullptr);
    } else {
        NetGuaranteeToEverybodyAndSelf(message, nullptr);
    }
}

int PlayerIdThroughNetwork(tCar_spec* car) {
    tNet_player* player = NetPlayerFromCar(car);
    return player != nullptr ? player->id : -1;
}

int TreeSizeThroughNetwork(tCollision_object* body) { return NetPackedTreeSize(body); }

// A received tree is read from a copy padded with zeros, so that flags
// that claim more records than came end in the padding, which ends it.
void UnpackTreeThroughNetwork(const uint8_t* packed, tCollision_object* body) {
    uint8_t padded[4 * kMax_packed_tree] = {};
    // This copies the full kMax_packed_tree bytes whatever the tree's real size, so packed must
    // point at that many readable bytes. TakeTree hands over the zero-filled array of a
    // tBody_state, which is that long.
    std::memcpy(padded, packed, kMax_packed_tree);
    // The records are measured first, and a tree that runs on past the largest size is left alone:
    // the body keeps the state it has.
    if (NetPackedRecordSize(padded) <= kMax_packed_tree) {
        NetUnpackPhysicsTree(padded, body, 2);
    }
}

// The entries are matched to the members of tCrush_net_calls by position: send, car from id, id
// from car, pack, size, unpack. A change to the struct's order must be followed here.
constexpr tCrush_net_calls kNetwork_calls = {SendThroughNetwork, NetCarFromPlayerID,     PlayerIdThroughNetwork,
                                             NetPackPhysicsTree, TreeSizeThroughNetwork, UnpackTreeThroughNetwork};

// One received bit message waiting for its apply time.
struct tBit_message {
    br_actor* actor;  // null: every part of the car (message 43)
    tCar_spec* car;
    uint32_t apply_time;
    // Places 0 to 2 hold joint vertices, 3 and 4 the lowest and highest corner of the model's box,
    // as GetBitStateVectors lays them out. A message that carries fewer vectors fills the last
    // places and leaves the others zero.
    br_vector3 vectors[5];
    float push_speed;
};

// The first count entries are in use, in order of arrival. An actor is held at most once per
// queue, but may wait in several queues at a time, for instance to hang and later to break off.
struct tBit_queue {
    tBit_message entries[kMax_bit_messages];
    int count;

    // A null actor never counts as held, so several whole-car entries may wait together until the
    // queue is full.
    bool Holds(const br_actor* actor) const {
        return actor != nullptr &&
               std::any_of(entries, entries + count, [&](const tBit_message& m) { return m.actor == actor; });
    }
    // Full, or the part already waits: dropped.
    void Add(const tBit_message& m) {
        if (count < kMax_bit_messages && !Holds(m.actor)) {
            entries[count++] = m;
        }
    }
    void Forget(const tCar_spec* car) {
        count = (int)(std::remove_if(entries, entries + count, [&](const tBit_message& m) { return m.car == car; }) -
                      entries);
    }
};

// The Receive functions fill these queues and ApplyReceivedBitStates empties them. The entries are
// bare pointers to cars and actors, so they must be forgotten before what they point at goes away.
tBit_queue gHang_queue, gDetach_queue, gBreak_queue, gReattach_queue;

// The signed difference keeps this right when the clock wraps. With an apply time of 0xFFFFFFF0
// and a clock of 0x10 the difference is 32, so it is due; with a clock of 0xFFFFFFE0 it is -16, so
// it is not. The two times must lie less than 2^31 apart.
bool Due(uint32_t apply_time) { return (int32_t)(gPhysics_clock - apply_time) >= 0; }

// Runs apply on each due entry; an entry it returns false for stays, as
// do those not due, in their order.
template <typename Fn>
void ApplyDue(tBit_queue& queue, Fn&& apply) {
    // Entries that stay are moved down in place. kept never passes i, so no unread entry is
    // overwritten: when only the middle one of three is applied, entry 2 moves to place 1 and the
    // count becomes 2.
    int kept = 0;
    for (int i = 0; i < queue.count; i++) {
        tBit_message m = queue.entries[i];
        // The time is tested first, so apply never runs on an entry that is not due.
        if (!Due(m.apply_time) || !apply(m)) {
            queue.entries[kept++] = m;
        }
    }
    queue.count = kept;
}

// The result points into the list itself and holds only until the list is changed, so callers take
// what they need from it before they break off, put back or sort parts.
tHanging_bit* FindListed(tHanging_bit* list, int count, const br_actor* actor) {
    for (int i = 0; i < count; i++) {
        if (list[i].actor == actor) {
            return &list[i];
        }
    }
    return nullptr;
}

// The part of the car with that crush id that can come off, still on the
// car (in its model tree), or null.
br_actor* PartOnCar(tCar_spec* car, int crush_id) {
    br_actor* found = nullptr;
    // The walk cannot be stopped early, so the test on found keeps the first match in depth-first
    // order and passes over later ones with the same id.
    ForEachActor(car->car_model_actor, [&](br_actor* actor) {
        tCrush_entry* entry = EntryOf(actor);
        if (found == nullptr && entry != nullptr && entry->detachable_bit != nullptr && entry->crush_id == crush_id) {
            found = actor;
        }
    });
    return found;
}

br_actor* PartInList(const tHanging_bit* list, int count, int crush_id) {
    for (int i = 0; i < count; i++) {
        tCrush_entry* entry = EntryOf(list[i].actor);
        if (entry != nullptr && entry->crush_id == crush_id) {
            return list[i].actor;
        }
    }
    return nullptr;
}

// A received contents: the right size and type, then a player whose car
// has crush data.
struct tReceived {
    tCrush_reader in;
    tCar_spec* car = nullptr;

    tReceived(const uint8_t* contents, size_t size, size_t expected, int type) : in(contents, size) {
        // The tests run left to right, so the null test precedes the reads, and the two U8 calls
        // take byte 0 (size) and then byte 1 (type). The stated size has to agree with the size
        // that arrived.
        if (contents == nullptr || size != expected || in.U8() != expected || in.U8() != type) {
            in.bytes.fault = true;
            return;
        }
        in.At(4);
        int32_t player_id = in.S32();
        car =
            in.Fault() || gCrush_net.car_from_player_id == nullptr ? nullptr : gCrush_net.car_from_player_id(player_id);
        // A car without crush data counts as a fault, so a receiver that has seen Good may use
        // car->crush_data without a null test of its own.
        if (car == nullptr || car->crush_data == nullptr) {
            in.bytes.fault = true;
            car = nullptr;
        }
    }
    // Later reads can run into a fault too, so receivers ask again after reading the rest and
    // before acting on it.
    bool Good() const { return car != nullptr && !in.Fault(); }
};

// The header of an outgoing contents: its size, type and the car's player.
tCrush_writer Contents(uint8_t* out, size_t size, int type, tCar_spec* car) {
    // Clearing comes first because the writers skip over gaps and optional fields, which then go
    // out as zeros and not as leftover stack bytes.
    std::memset(out, 0, size);
    tCrush_writer w(out, size);
    // The size has one byte. Senders of variable length pass their whole buffer here, and SendBody
    // later puts the true size in its place.
    w.Byte((uint32_t)size);
    w.Byte((uint32_t)type);
    w.At(4);
    int id = gCrush_net.player_id_of_car != nullptr ? gCrush_net.player_id_of_car(car) : -1;
    w.U32((uint32_t)id);
    return w;
}

uint8_t CrushIdOf(const br_actor* actor) {
    tCrush_entry* entry = EntryOf(actor);
    return entry != nullptr ? entry->crush_id : 0;
}

// Messages 36 and 37: a part, its apply time and its five state vectors.
bool SendBitVectors(int type, tCar_spec* car, br_actor* actor, float push_speed, int route, int player_id) {
    br_vector3 vectors[5];
    // A nonzero result means the actor has no state to describe, such as a part that cannot come
    // off. Nothing is sent then.
    if (car == nullptr || GetBitStateVectors(vectors, actor) != 0) {
        return false;
    }
    uint8_t out[kCrush_msg_bit_state_size];
    tCrush_writer w = Contents(out, sizeof(out), type, car);
    w.At(8);
    w.Byte(CrushIdOf(actor));
    w.At(12);
    // The time lies ahead of this clock, which gives the message a chance to reach the others
    // before it is due. One that comes later than that is carried out at the next
    // ApplyReceivedBitStates.
    w.U32(gPhysics_clock + kCrush_apply_delay);
    for (const br_vector3& v : vectors) {
        w.PackedVector(v, -kBit_vector_range, kBit_vector_range);
    }
    // Both messages have the same size; in a break message the place of the push speed stays zero.
    if (type == kCrush_msg_bit_hangs) {
        w.Packed(push_speed, 0.0f, kPush_speed_max);
    }
    gCrush_net.send(out, route, player_id);
    return true;
}

// A received part message's apply time and vectors (36, 37 and 51).
tBit_message ReadBitMessage(tReceived& r, br_actor* actor, int vector_count, bool push) {
    tBit_message m{};
    m.actor = actor;
    m.car = r.car;
    r.in.At(12);
    m.apply_time = r.in.U32();
    // The vectors read go to the end of the array. A count of 5 starts at place 0, a count of 2
    // starts at 3 and fills just the box corners, and a count of 0 reads none.
    for (int i = 5 - vector_count; i < 5; i++) {
        m.vectors[i] = r.in.PackedVector(-kBit_vector_range, kBit_vector_range);
    }
    if (push) {
        m.push_speed = r.in.Packed(0.0f, kPush_speed_max);
    }
    return m;
}

int ReadCrushId(tReceived& r) {
    r.in.At(8);
    return r.in.U8();
}

}  // namespace

// Sending, player lookup and tree packing in this file go through this table, so replacing it
// redirects them together. A replacement must supply send, which is called without a test; the
// other entries may be null, and without car_from_player_id no received contents is accepted.
tCrush_net_calls gCrush_net = kNetwork_calls;

void UseNetworkForCrush() { gCrush_net = kNetwork_calls; }

void PackCarImpact(uint8_t out[kCar_impact_record_size], const tCrush_impact* impact) {
    std::memset(out, 0, kCar_impact_record_size);
    tCrush_writer w(out, kCar_impact_record_size);
    // The count is held to at least 1 because UnpackCarImpact refuses a record with none.
    int n = std::clamp(impact->point_count, 1, (int)kMax_impact_points);
    w.Byte((uint32_t)n);
    w.At(2);
    // Every place is written, unused ones with a packed zero vector, so that the amount and
    // direction after them stay at the same offset whatever the count.
    for (int i = 0; i < kMax_impact_points; i++) {
        w.PackedVector(i < n ? impact->points[i] : V3(0.0f, 0.0f, 0.0f), -kImpact_point_range, kImpact_point_range);
    }
    w.Packed(impact->amount, 0.0f, kImpact_amount_max);
    w.PackedVector(impact->direction, -1.0f, 1.0f);
    w.At(36);
    w.U32(impact->seed);
}

int UnpackCarImpact(tCrush_impact* impact, const uint8_t record[kCar_impact_record_size]) {
    tCrush_reader in(record, kCar_impact_record_size);
    int n = in.U8();
    // A count out of range leaves the caller's impact untouched. The test also keeps the loop
    // within the points array and the division by n below away from zero.
    if (n < 1 || n > kMax_impact_points) {
        return 0;
    }
    tCrush_impact out{};
    out.point_count = n;
    in.At(2);
    br_vector3 sum = V3(0.0f, 0.0f, 0.0f);
    // The unused places must be read as well, to bring the reader to the amount behind them; only
    // the first n enter the impact and the sum.
    for (int i = 0; i < kMax_impact_points; i++) {
        br_vector3 p = in.PackedVector(-kImpact_point_range, kImpact_point_range);
        if (i < n) {
            out.points[i] = p;
            sum = Add(sum, p);
        }
    }
    // The centre is not in the record but is worked out again as the mean of the unpacked points:
    // two points with x of 1 and 2 give 1.5. Machines with the same bytes thus get the same
    // centre.
    out.centre = Scale(sum, 1.0f / (float)n);
    out.amount = in.Packed(0.0f, kImpact_amount_max);
    out.direction = in.PackedVector(-1.0f, 1.0f);
    in.At(36);
    out.seed = in.U32();
    *impact = out;
    return 1;
}

// Call this before the impact is applied here, since impact is both input and output: it comes
// back rounded by the packing, with its centre recomputed. Unpacking cannot refuse the record, as
// PackCarImpact clamps the count.
void SendCarImpact(tCar_spec* car, tCrush_impact* impact) {
    uint8_t out[kCrush_msg_impact_size];
    tCrush_writer w = Contents(out, sizeof(out), kCrush_msg_car_impact, car);
    (void)w;
    // The record follows the header, whose last field is the player id in bytes 4 to 7.
    // ReceiveCarImpact reads it from the same offset.
    PackCarImpact(out + 8, impact);
    gCrush_net.send(out, eCrush_send_broadcast, -1);
    // The car here is dented with the very numbers the others receive.
    UnpackCarImpact(impact, out + 8);
}

void ReceiveCarImpact(const uint8_t* contents, size_t size) {
    tReceived r(contents, size, kCrush_msg_impact_size, kCrush_msg_car_impact);
    if (!r.Good() || gNet_mode == eNet_mode_host) {
        return;
    }
    tCar_spec* car = r.car;
    // A car that this machine's physics moves was dented by its contacts.
    if (car->physics_on || car->race_flags[0] || car->crush_data->split) {
        return;
    }
    tCrush_impact impact;
    if (UnpackCarImpact(&impact, contents + 8)) {
        ApplyImpactToCar(car, car->car_model_actor, &impact);
    }
}

void ReceiveBitHang(const uint8_t* contents, size_t size) {
    tReceived r(contents, size, kCrush_msg_bit_state_size, kCrush_msg_bit_hangs);
    br_actor* actor = r.Good() ? PartOnCar(r.car, ReadCrushId(r)) : nullptr;
    // This runs even when the contents is bad or no part was found. The result is then thrown away
    // by the test below, which also catches a fault met while reading the vectors.
    tBit_message m = ReadBitMessage(r, actor, 5, true);
    if (actor != nullptr && r.Good()) {
        gHang_queue.Add(m);
    }
}

void ReceiveBitDetach(const uint8_t* contents, size_t size) {
    tReceived r(contents, size, kCrush_msg_bit_detaches_size, kCrush_msg_bit_detaches);
    br_actor* actor = r.Good() ? PartOnCar(r.car, ReadCrushId(r)) : nullptr;
    // The two vectors are the box corners and land in places 3 and 4, from where
    // ApplyReceivedBitStates hands them to DetachBit.
    tBit_message m = ReadBitMessage(r, actor, 2, false);
    if (actor != nullptr && r.Good()) {
        gDetach_queue.Add(m);
    }
}

void ReceiveBitBreak(const uint8_t* contents, size_t size) {
    tReceived r(contents, size, kCrush_msg_bit_state_size, kCrush_msg_bit_breaks);
    if (!r.Good()) {
        return;
    }
    tCrush_data* data = r.car->crush_data;
    int crush_id = ReadCrushId(r);
    br_actor* actor = PartInList(data->hanging_bits, data->hanging_bit_count, crush_id);
    tBit_message m = ReadBitMessage(r, actor, 5, false);
    if (!r.Good()) {
        return;
    }
    if (actor == nullptr) {
        // Never seen hanging here: it hangs first, then breaks off in time.
        br_actor* part = PartOnCar(r.car, crush_id);
        int failed = 0;
        // This hang is done at once and not queued, because the break needs the part in the
        // hanging list when its time comes. Without a result there is nothing to break off, so the
        // message is dropped.
        if (part == nullptr || HangBitOnJointAs(r.car, part, 0.0f, &failed, m.vectors) == nullptr) {
            return;
        }
        // The message was read with a null actor; it must name the part before it is queued, or
        // the break would not find its hanging entry.
        m.actor = part;
    }
    gBreak_queue.Add(m);
}

void ReceiveBitReattach(const uint8_t* contents, size_t size) {
    tReceived r(contents, size, kCrush_msg_bit_reattached_size, kCrush_msg_bit_reattached);
    if (!r.Good()) {
        return;
    }
    tCrush_data* data = r.car->crush_data;
    int crush_id = ReadCrushId(r);
    br_actor* actor = PartInList(data->loose_bits, data->loose_bit_count, crush_id);
    // The loose list is tried first, then the hanging one. A part in neither list has nothing to
    // be put back from, and its message is dropped.
    if (actor == nullptr) {
        actor = PartInList(data->hanging_bits, data->hanging_bit_count, crush_id);
    }
    tBit_message m = ReadBitMessage(r, actor, 0, false);
    if (actor != nullptr && r.Good()) {
        gReattach_queue.Add(m);
    }
}

void ReceiveReattachAll(const uint8_t* contents, size_t size) {
    tReceived r(contents, size, kCrush_msg_reattach_all_size, kCrush_msg_reattach_all);
    tBit_message m{};
    // The actor stays null, which stands for the whole car. With no crush id to carry, this
    // message has its apply time at byte 8, where the part messages keep the id.
    m.car = r.car;
    r.in.At(8);
    m.apply_time = r.in.U32();
    if (r.Good()) {
        gReattach_queue.Add(m);
    }
}

void ReceiveToggleHingedBits(const uint8_t* contents, size_t size) {
    tReceived r(contents, size, kCrush_msg_toggle_hinged_size, kCrush_msg_toggle_hinged);
    // Only the host acts on this; on any other machine the message has no effect.
    if (r.Good() && gNet_mode == eNet_mode_host) {
        ToggleCarHingedBits(r.car);
    }
}

void ApplyReceivedBitStates() {
    // The order of the queues matters when several entries for a part are due in one call: the
    // hang goes first, so that the break finds the part in the hanging list, and the reattachment
    // comes last and sees where the part ended up.
    ApplyDue(gHang_queue, [](const tBit_message& m) {
        int failed = 0;
        HangBitOnJointAs(m.car, m.actor, m.push_speed, &failed, m.vectors);
        // Not clear of other bodies yet: tried again next frame.
        return failed == 0;
    });
    ApplyDue(gDetach_queue, [](const tBit_message& m) {
        DetachBit(m.car, m.actor, &m.vectors[3]);
        return true;
    });
    ApplyDue(gBreak_queue, [](const tBit_message& m) {
        tCrush_data* data = m.car->crush_data;
        // A part that no longer hangs here is passed over, and the entry is used up all the same.
        if (tHanging_bit* e = FindListed(data->hanging_bits, data->hanging_bit_count, m.actor)) {
            BreakOffHangingBit(m.car, e->body);
            SortCarBitLists(data);
        }
        return true;
    });
    ApplyDue(gReattach_queue, [](const tBit_message& m) {
        tCrush_data* data = m.car->crush_data;
        // A loose part goes back with a null body argument, a hanging one with the body it hangs
        // by. The lists are sorted only after the entry's parent and body have been read, since
        // sorting may move entries.
        if (m.actor == nullptr) {
            ReattachAllBits(m.car);
        } else if (tHanging_bit* e = FindListed(data->loose_bits, data->loose_bit_count, m.actor)) {
            ReattachBit(m.car, e->parent, m.actor, nullptr);
        } else if (tHanging_bit* h = FindListed(data->hanging_bits, data->hanging_bit_count, m.actor)) {
            ReattachBit(m.car, h->parent, m.actor, h->body);
        }
        SortCarBitLists(data);
        return true;
    });
}

void ResetBitMessageQueues() {
    // Dropping the counts is enough: no code reads past them, and the old entries are overwritten
    // as new ones arrive.
    for (tBit_queue* q : {&gHang_queue, &gDetach_queue, &gBreak_queue, &gReattach_queue}) {
        q->count = 0;
    }
}

void ForgetCarBitMessages(tCar_spec* car) {
    for (tBit_queue* q : {&gHang_queue, &gDetach_queue, &gBreak_queue, &gReattach_queue}) {
        q->Forget(car);
    }
}

namespace crush {

// These answer true from the receipt of a message until it has been carried out. A waiting
// whole-car entry has no actor, so ReattachMessageWaits does not report it for the car's parts.
bool HangMessageWaits(const br_actor* actor) { return gHang_queue.Holds(actor); }
bool DetachMessageWaits(const br_actor* actor) { return gDetach_queue.Holds(actor); }
bool BreakMessageWaits(const br_actor* actor) { return gBreak_queue.Holds(actor); }
bool ReattachMessageWaits(const br_actor* actor) { return gReattach_queue.Holds(actor); }

}  // namespace crush

// A player_id of 0 or more sends to that player alone, a negative one to everybody and this
// machine.
void SendBitState(tCar_spec* car, br_actor* actor, float push_speed, int player_id) {
    SendBitVectors(kCrush_msg_bit_hangs, car, actor, push_speed,
                   player_id >= 0 ? eCrush_send_player : eCrush_send_everybody_and_self, player_id);
}

void SendAllCarsBitStates(int player_id) {
    for (int i = 0; i < gNum_active_cars; i++) {
        tCar_spec* car = gActive_car_list[i];
        tCrush_data* data = car != nullptr && car->driver > 5 ? car->crush_data : nullptr;
        // The null test on data sits in the loop condition, so cars passed over above simply run
        // no rounds. The push speed is sent as 0, as these parts already hang.
        for (int k = 0; data != nullptr && k < data->hanging_bit_count; k++) {
            SendBitState(car, data->hanging_bits[k].actor, 0.0f, player_id);
        }
    }
}

void SendBitBreak(tCar_spec* car, br_actor* actor) {
    SendBitVectors(kCrush_msg_bit_breaks, car, actor, 0.0f, eCrush_send_everybody_and_self, -1);
}

void SendBitDetach(tCar_spec* car, br_actor* actor) {
    if (car == nullptr || actor == nullptr || actor->model == nullptr || EntryOf(actor) == nullptr) {
        return;
    }
    uint8_t out[kCrush_msg_bit_detaches_size];
    tCrush_writer w = Contents(out, sizeof(out), kCrush_msg_bit_detaches, car);
    w.At(8);
    w.Byte(CrushIdOf(actor));
    w.At(12);
    w.U32(gPhysics_clock + kCrush_apply_delay);
    // The corners come from the model's bounds, in the order lowest then highest, which is the
    // order DetachBit is given them in on the receiving side.
    w.PackedVector(actor->model->bounds.min, -kBit_vector_range, kBit_vector_range);
    w.PackedVector(actor->model->bounds.max, -kBit_vector_range, kBit_vector_range);
    gCrush_net.send(out, eCrush_send_everybody_and_self, -1);
}

void SendBitReattach(tCar_spec* car, br_actor* actor) {
    uint8_t out[kCrush_msg_bit_reattached_size];
    tCrush_writer w = Contents(out, sizeof(out), kCrush_msg_bit_reattached, car);
    w.At(8);
    w.Byte(CrushIdOf(actor));
    w.At(12);
    w.U32(gPhysics_clock + kCrush_apply_delay);
    gCrush_net.send(out, eCrush_send_everybody_and_self, -1);
}

void SendReattachAll(tCar_spec* car) {
    uint8_t out[kCrush_msg_reattach_all_size];
    tCrush_writer w = Contents(out, sizeof(out), kCrush_msg_reattach_all, car);
    w.At(8);
    w.U32(gPhysics_clock + kCrush_apply_delay);
    gCrush_net.send(out, eCrush_send_everybody_and_self, -1);
}

void SendToggleHingedBits(tCar_spec* car) {
    uint8_t out[kCrush_msg_toggle_hinged_size];
    // The header is the whole message, so the returned writer is not needed. It goes to the host,
    // the one machine that acts on it.
    Contents(out, sizeof(out), kCrush_msg_toggle_hinged, car);
    gCrush_net.send(out, eCrush_send_host, -1);
}

// Returns 0 when out has been filled and 1 when the actor has no crush entry, no model or no
// detachable part; out is untouched then.
int GetBitStateVectors(br_vector3 out[5], const br_actor* actor) {
    tCrush_entry* entry = EntryOf(actor);
    const br_model* model = actor != nullptr ? actor->model : nullptr;
    if (entry == nullptr || model == nullptr || entry->detachable_bit == nullptr) {
        return 1;
    }
    // An index at or past the model's vertex count gives the origin and not a read beyond the
    // array.
    auto vertex = [&](int i) { return i < model->nvertices ? model->vertices[i].p : V3(0.0f, 0.0f, 0.0f); };
    // A flap is described by three vertices, another part by its joint vertex alone. The spare
    // places are zeroed so that the message has the same layout for both.
    if (const tFlapping_bit* flap = entry->flapping_bit) {
        out[0] = vertex(flap->vertex_a);
        out[1] = vertex(flap->vertex_b);
        out[2] = vertex(flap->vertex_c);
    } else {
        out[0] = vertex(entry->detachable_bit->joint_vertex);
        out[1] = out[2] = V3(0.0f, 0.0f, 0.0f);
    }
    out[3] = model->bounds.min;
    out[4] = model->bounds.max;
    return 0;
}

void InitCarNetCrushState(tCrush_data* data) {
    if (data == nullptr) {
        return;
    }
    data->net_counters[0] = data->net_counters[1] = 0;
    if (gNet_mode != eNet_mode_host) {
        return;
    }
    // The table is allocated once per crush data and only cleared on later calls, so calling this
    // again does not allocate anew.
    if (data->net_sync == nullptr) {
        data->net_sync = static_cast<tCrush_sync_entry*>(
            MemAllocate(sizeof(tCrush_sync_entry) * kMax_crush_sync_players, kMem_crush_data));
    }
    std::memset(data->net_sync, 0, sizeof(tCrush_sync_entry) * kMax_crush_sync_players);
    int players = std::min(gNet_player_count, (int)kNet_player_capacity);
    // Player 0 is skipped and player i gets entry i - 1: with three players, entries 0 and 1 hold
    // the ids of players 1 and 2 and the rest stay zero. The loop stops at the shorter of the two
    // arrays.
    for (int i = 1; i < players && i <= kMax_crush_sync_players; i++) {
        data->net_sync[i - 1].player_id = gNet_players[i].id;
    }
}

// ---- loose parts and split halves as bodies

namespace {

// A received body state waiting for its time.
struct tBody_state {
    tCollision_object* body;
    uint32_t apply_time;
    // The tree's real size is not stored; the bytes behind it are zero, and the unpacking finds
    // the end from the records.
    uint8_t tree[kMax_packed_tree];
};

constexpr int kMax_body_states = kMax_bit_bodies + 4;
tBody_state gBody_states[kMax_body_states];
int gBody_state_count;
bool gTree_fault_logged;

// The tree part of a received contents: its size must be the size this
// machine's body packs to, else the contents is dropped (logged once: a
// peer's message never ends the game).
bool TreeFits(tCollision_object* body, size_t tree_size) {
    // Without a size function the answer is -1, which fits nothing. Passing this test also proves
    // that the tree fits the fixed array TakeTree copies it into.
    int expected = gCrush_net.tree_size != nullptr ? gCrush_net.tree_size(body) : -1;
    if (expected >= 0 && expected <= kMax_packed_tree && (size_t)expected == tree_size) {
        return true;
    }
    if (!gTree_fault_logged) {
        gTree_fault_logged = true;
        DebugPrintf("Net contents dropped: packed tree size mismatch in a crush body message");
    }
    return false;
}

// The tree goes into the body at once, or at its time.
void TakeTree(tCollision_object* body, const uint8_t* tree, size_t size, int32_t apply_time, bool now) {
    // The size must have passed TreeFits, since the copy below does not test it. The empty braces
    // zero the whole array first, which gives the tree its zero tail.
    tBody_state state{body, (uint32_t)apply_time, {}};
    std::memcpy(state.tree, tree, size);
    // An apply time of -1 means on arrival. SendAllDetachedBits and SendAllSplitHalves use it to
    // pass on a state as it stands.
    if (now || apply_time == -1) {
        if (gCrush_net.unpack_tree != nullptr) {
            gCrush_net.unpack_tree(state.tree, body);
        }
        return;
    }
    // A later state for the same body replaces the one waiting.
    for (int i = 0; i < gBody_state_count; i++) {
        if (gBody_states[i].body == body) {
            gBody_states[i] = state;
            return;
        }
    }
    if (gBody_state_count < kMax_body_states) {
        gBody_states[gBody_state_count++] = state;
    }
}

// The packed tree of a body after a contents head: its size, 0 when there
// is none to send.
int PackTree(tCollision_object* body, uint8_t* out) {
    // A missing pack function, a failure or a size out of range all come out as 0, and the
    // contents then goes out with its head alone.
    int size = gCrush_net.pack_tree != nullptr ? gCrush_net.pack_tree(body, out, kMax_packed_tree) : -1;
    return size > 0 && size <= kMax_packed_tree ? size : 0;
}

void SendBody(uint8_t* out, size_t size, int player_id) {
    // This replaces the full buffer size that Contents wrote with the length really used. It is
    // one byte, so head and tree together must stay below 256.
    out[0] = (uint8_t)size;
    gCrush_net.send(out, player_id >= 0 ? eCrush_send_player_batch : eCrush_send_broadcast, player_id);
}

tCollision_shape* FirstShape(tCollision_object* body) { return body != nullptr ? body->shapes : nullptr; }

}  // namespace

void SendDetachedBit(tNon_car_spec* record, int32_t apply_time, int player_id) {
    tCar_spec* car = LooseBitCar(record);
    tCollision_shape* shape = car != nullptr ? FirstShape(record->body) : nullptr;
    if (shape == nullptr || EntryOf(record->car_master_actor) == nullptr) {
        return;
    }
    uint8_t out[kCrush_msg_detached_bit_head + kMax_packed_tree];
    tCrush_writer w = Contents(out, sizeof(out), kCrush_msg_detached_bit, car);
    w.At(8);
    w.Byte(CrushIdOf(record->car_master_actor));
    w.At(10);
    w.PackedVector(shape->box.min, -kBit_vector_range, kBit_vector_range);
    w.PackedVector(shape->box.max, -kBit_vector_range, kBit_vector_range);
    w.At(24);
    w.U32((uint32_t)apply_time);
    w.At(32);
    const char* name = record->car_master_actor->identifier;
    // The flag is 1 when the fourth character of the identifier is an exclamation mark, as in
    // "abc!". The length is tested first so that a shorter name is not read past its end.
    w.Byte(name != nullptr && std::strlen(name) >= 4 && name[3] == '!' ? 1 : 0);
    int tree = PackTree(record->body, out + kCrush_msg_detached_bit_head);
    SendBody(out, kCrush_msg_detached_bit_head + tree, player_id);
}

void SendAllDetachedBits(int player_id) {
    for (int i = 0; i < gNum_active_non_cars; i++) {
        if (gActive_non_car_list[i] != nullptr && gActive_non_car_list[i]->driver == 2) {
            SendDetachedBit(gActive_non_car_list[i], -1, player_id);
        }
    }
}

void SendSplitHalf(tNon_car_spec* record, int32_t apply_time, int player_id) {
    tCar_spec* car = SplitHalfCar(record);
    if (car == nullptr || car->crush_data == nullptr || !car->crush_data->split) {
        return;
    }
    uint8_t out[kCrush_msg_split_half_head + kMax_packed_tree];
    tCrush_writer w = Contents(out, sizeof(out), kCrush_msg_split_half, car);
    w.At(8);
    w.U32((uint32_t)apply_time);
    // Byte 12, which the receiver reads as flags, is skipped and stays zero, so the state waits
    // for its apply time unless that is -1.
    w.At(14);
    uint8_t plane[kSplit_plane_size];
    PackSplitPlane(plane, &car->crush_data->split_plane);
    for (uint8_t b : plane) {
        w.Byte(b);
    }
    int tree = PackTree(record->body, out + kCrush_msg_split_half_head);
    SendBody(out, kCrush_msg_split_half_head + tree, player_id);
}

void SendAllSplitHalves(int player_id) {
    for (int i = 0; i < gNum_active_non_cars; i++) {
        if (gActive_non_car_list[i] != nullptr && gActive_non_car_list[i]->driver == 3) {
            SendSplitHalf(gActive_non_car_list[i], -1, player_id);
        }
    }
}

void ReceiveDetachedBit(const uint8_t* contents, size_t size) {
    size_t head = kCrush_msg_detached_bit_head;
    size_t tree = size >= head ? size - head : 0;
    // The length varies with the tree, so one between the bare head and the head plus the largest
    // tree is taken as expected. For others 0 is passed, which a contents that is too long does
    // not match.
    tReceived r(contents, size, size >= head && size <= head + kMax_packed_tree ? size : 0, kCrush_msg_detached_bit);
    if (!r.Good()) {
        return;
    }
    int crush_id = ReadCrushId(r);
    r.in.At(10);
    // The corners are kept in packed form because they are compared in that form with this
    // machine's own box further down.
    uint16_t box[6];
    for (uint16_t& b : box) {
        b = r.in.U16();
    }
    r.in.At(24);
    int32_t apply_time = r.in.S32();
    r.in.At(32);
    int flags = r.in.U8();
    tCrush_data* data = r.car->crush_data;
    br_actor* actor = PartInList(data->loose_bits, data->loose_bit_count, crush_id);
    tHanging_bit* hanging = nullptr;
    if (actor == nullptr) {
        actor = PartInList(data->hanging_bits, data->hanging_bit_count, crush_id);
        hanging = FindListed(data->hanging_bits, data->hanging_bit_count, actor);
    }
    br_actor* on_car = actor == nullptr ? PartOnCar(r.car, crush_id) : nullptr;
    if (r.in.Fault() || (actor == nullptr && on_car == nullptr)) {
        return;
    }
    // The tree must fit the body before anything happens to the part.
    tHanging_bit* loose = FindListed(data->loose_bits, data->loose_bit_count, actor);
    // A loose or hanging part already has a body; a part still on the car gets one only from
    // DetachBit, so it is null here. It is read now because hanging points into a list that the
    // break and the sort below may change.
    tCollision_object* body = loose != nullptr ? loose->body : hanging != nullptr ? hanging->body : nullptr;
    if (body != nullptr && !TreeFits(body, tree)) {
        return;
    }
    if (hanging != nullptr) {
        // It hangs here: it breaks off at once.
        BreakOffHangingBit(r.car, body);
        SortCarBitLists(data);
    } else if (on_car != nullptr) {
        br_vector3 corners[2];
        UnpackVectorInRange(&corners[0], box, -kBit_vector_range, kBit_vector_range);
        UnpackVectorInRange(&corners[1], box + 3, -kBit_vector_range, kBit_vector_range);
        body = DetachBit(r.car, on_car, corners);
        // The tree size of a part just detached can be compared only now that its body exists. On
        // a mismatch the part stays off the car without the received state.
        if (body == nullptr || !TreeFits(body, tree)) {
            return;
        }
    }
    // The box where it differs from what this machine would send.
    if (tCollision_shape* shape = FirstShape(body); shape != nullptr && shape->type == kShape_box) {
        float* values[6] = {&shape->box.min.v[0], &shape->box.min.v[1], &shape->box.min.v[2],
                            &shape->box.max.v[0], &shape->box.max.v[1], &shape->box.max.v[2]};
        for (int i = 0; i < 6; i++) {
            // Many floats share one 16-bit code. A local value that packs to the received code is
            // kept as it is, and only one that differs is replaced, so a box that already agrees
            // loses no precision.
            if (PackFloatInRange(*values[i], -kBit_vector_range, kBit_vector_range) != box[i]) {
                *values[i] = UnpackFloatInRange(box[i], -kBit_vector_range, kBit_vector_range);
            }
        }
        // What is derived from the box is brought up to date, the shape first and then the bounds
        // of the body that holds it.
        PRAXPrepareShape(shape);
        PRAXCalcObjectBounds(body);
    }
    TakeTree(body, contents + head, tree, apply_time, (flags & 2) != 0);
}

void ReceiveDetachedBitMatrix(const uint8_t* contents, size_t size) {
    tReceived r(contents, size, kCrush_msg_bit_matrix_size, kCrush_msg_bit_matrix);
    if (!r.Good() || gNet_mode == eNet_mode_host) {
        return;
    }
    tCrush_data* data = r.car->crush_data;
    // Only loose parts are looked up, so a matrix for a part that hangs or is still on the car is
    // dropped.
    br_actor* actor = PartInList(data->loose_bits, data->loose_bit_count, ReadCrushId(r));
    r.in.At(12);
    // The matrix is gathered in a local first, so a fault halfway through leaves the actor's
    // transform as it was.
    br_matrix34 m;
    for (int row = 0; row < 4; row++) {
        for (int col = 0; col < 3; col++) {
            m.m[row][col] = r.in.Finite();
        }
    }
    if (actor != nullptr && !r.in.Fault()) {
        // The kind is set along with the matrix, because the transform is a union whose type tells
        // how to read it.
        actor->t.type = BR_TRANSFORM_MATRIX34;
        actor->t.t.mat = m;
    }
}

void ReceiveSplitHalf(const uint8_t* contents, size_t size) {
    size_t head = kCrush_msg_split_half_head;
    size_t tree = size >= head ? size - head : 0;
    tReceived r(contents, size, size >= head && size <= head + kMax_packed_tree ? size : 0, kCrush_msg_split_half);
    if (!r.Good()) {
        return;
    }
    r.in.At(8);
    int32_t apply_time = r.in.S32();
    r.in.At(12);
    int flags = r.in.U8();
    r.in.At(14);
    uint8_t packed[kSplit_plane_size];
    for (uint8_t& b : packed) {
        b = r.in.U8();
    }
    tCrush_data* data = r.car->crush_data;
    if (r.in.Fault()) {
        return;
    }
    // A car still whole here is split first, along the received plane, so that there is a half to
    // take the state. When it is already split the received plane is not used.
    if (!data->split) {
        br_vector4 plane;
        UnpackSplitPlane(&plane, packed);
        if (!PlaneCrossesMainModel(r.car, plane) || !SplitCar(r.car, &plane, 0)) {
            return;
        }
    }
    tCollision_object* body = data->split_half_record != nullptr ? data->split_half_record->body : nullptr;
    if (body != nullptr && TreeFits(body, tree)) {
        TakeTree(body, contents + head, tree, apply_time, (flags & 2) != 0);
    }
}

void ApplyReceivedBodyStates() {
    int kept = 0;
    for (int i = 0; i < gBody_state_count; i++) {
        // States not yet due are moved down in place, as in ApplyDue. A due state leaves the queue
        // even when there is no unpack function to hand it to.
        tBody_state& s = gBody_states[i];
        if (!Due(s.apply_time)) {
            gBody_states[kept++] = s;
        } else if (gCrush_net.unpack_tree != nullptr) {
            gCrush_net.unpack_tree(s.tree, s.body);
        }
    }
    gBody_state_count = kept;
}

namespace crush {

// A body going back to its pool takes its waiting state with it.
void ForgetBodyState(const tCollision_object* body) {
    // Without this, a body handed out again from its pool could be given the state meant for the
    // part that had it before. The other states keep their order.
    int kept = 0;
    for (int i = 0; i < gBody_state_count; i++) {
        if (gBody_states[i].body != body) {
            gBody_states[kept++] = gBody_states[i];
        }
    }
    gBody_state_count = kept;
}

void ResetBodyStates() {
    gBody_state_count = 0;
    // The next size mismatch is logged again after a reset.
    gTree_fault_logged = false;
}

}  // namespace crush
