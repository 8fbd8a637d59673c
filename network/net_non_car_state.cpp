// The track's moving objects over the network: the host's states and their
// placing or unpacking on the other machines.
#include "network/net_non_car_state.h"

#include <cstring>

#include "cars/car.h"
#include "cars/non_car_objects.h"
#include "kit/actor.h"
#include "network/net_internal.h"
#include "network/net_physics_pack.h"
#include "physics/non_car_spec.h"
#include "platform/errors.h"
#include "platform/utility.h"
#include "platform/vectors.h"
#include "world/track.h"

using namespace vector_ops;

namespace {

enum { kFlag_moved = 1, kFlag_at_rest = 2, kFlag_loose = 4 };

// The index stands for the object on the wire, so sender and receiver need the same table in the
// same order. Returns -1 for an actor that is not listed, or when there is no table.
int TrackIndexOf(const br_actor* actor) {
    for (int i = 0; i < gTrack_spec.non_car_count && gTrack_spec.non_car_actors != nullptr; i++) {
        if (gTrack_spec.non_car_actors[i] == actor) return i;
    }
    return -1;
}

// A record without a body is passed over, so NetReceiveNonCarState can unpack into the result
// without testing for one.
tNon_car_spec* ActiveRecordOf(const br_actor* actor) {
    for (int i = 0; i < gNum_active_non_cars && i < kMax_active_non_cars; i++) {
        tNon_car_spec* record = gActive_non_car_list[i];
        if (record != nullptr && record->car_master_actor == actor && record->body != nullptr) return record;
    }
    return nullptr;
}

// Four characters are needed because identifier[3], the moved mark, is read and written.
bool Named(const br_actor* actor) { return actor->identifier != nullptr && std::strlen(actor->identifier) >= 4; }

bool OwnCarNear(const br_actor* actor) {
    if (gSelf_car_spec == nullptr) return false;
    const float* t = actor->t.t.mat.m[3];
    return Length(Sub(gSelf_car_spec->pos, V3(t[0], t[1], t[2]))) < (float)kNet_non_car_near;
}

}  // namespace

void NetSendNonCarState(tNon_car_spec* object, int index, uint32_t physics_time) {
    // Measured first because the size of the contents is fixed when they are reserved. The 72
    // bytes hold, for example, a free body of 40 and two ball-jointed children of 16.
    int tree = NetPackedTreeSize(object->body);
    if (tree > kNet_non_car_tree_room) FatalError(114, "in non_car object data");
    tNet_contents* out = NetGetBroadcastContents(eNet_non_car_state, kNet_non_car_head + tree);
    if (out == nullptr) return;
    br_actor* actor = object->car_master_actor;
    int flags = (Named(actor) && actor->identifier[3] == '!' ? kFlag_moved : 0) |
                (object->rest_flag ? kFlag_at_rest : 0) | (object->is_free ? kFlag_loose : 0);
    tNet_writer writer(out, 4, out[0]);
    writer.U32((uint32_t)index);
    writer.U32(physics_time);
    writer.Zeros(4);
    writer.U16((uint16_t)flags);
    if (NetPackPhysicsTree(object->body, out + kNet_non_car_head, kNet_non_car_tree_room) != tree) {
        FatalError(114, "in non_car object data");
    }
    NetSendContentsToEverybody(out);
}

void NetSendNonCarStates(uint32_t physics_time) {
    for (int i = 0; i < gNum_active_non_cars && i < kMax_active_non_cars; i++) {
        tNon_car_spec* object = gActive_non_car_list[i];
        if (object == nullptr || object->body == nullptr || object->driver != eDriver_non_car) continue;
        int index = TrackIndexOf(object->car_master_actor);
        if (index >= 0) NetSendNonCarState(object, index, physics_time);
    }
}

void NetReceiveNonCarState(const tNet_contents* c) {
    int size = c[0];
    tByte_reader reader = NetContentsReader(c);
    reader.Skip(2);
    int index = (int)reader.U32();
    // Passes the physics time at 8 and the four zero bytes at 12, which brings the reader to the
    // flags at 16.
    reader.Skip(8);
    int flags = reader.U16();
    // The tree is checked whole before the actor or its name is touched, so a state dropped below
    // changes nothing.
    int tree = size > kNet_non_car_head ? NetTreeSizeIn(c + kNet_non_car_head, (size_t)(size - kNet_non_car_head)) : -1;
    // An index of 2^31 or more turns negative in the cast to int and is refused here too.
    if (reader.fault || tree < 0 || index < 0 || index >= gTrack_spec.non_car_count ||
        gTrack_spec.non_car_actors == nullptr || gTrack_spec.non_car_actors[index] == nullptr) {
        DebugPrintf("Net: dropped a state of non-car object %d", index);
        return;
    }
    br_actor* actor = gTrack_spec.non_car_actors[index];
    if (Named(actor)) actor->identifier[3] = (flags & kFlag_moved) ? '!' : 'x';
    tNon_car_spec* object = ActiveRecordOf(actor);
    // Activation needs a digit as the second character, as in &04!CRATE, and the player's own car
    // within 30 units.
    if (object == nullptr && Named(actor) && actor->identifier[1] >= '0' && actor->identifier[1] <= '9' &&
        OwnCarNear(actor)) {
        ActivateNonCarObject(actor);
        // Looked up again because activation may leave no record with a body; the object is then
        // merely placed.
        object = ActiveRecordOf(actor);
    }
    if (object == nullptr) {
        // Starts from the actor's present matrix because a jointed record carries no position, and
        // NetUnpackPlacement then keeps this one.
        br_matrix34 placed = actor->t.t.mat;
        if (NetUnpackPlacement(c + kNet_non_car_head, &placed) > 0) MoveActorToTrackColumn(actor, &placed);
        return;
    }
    object->is_free = (flags & kFlag_loose) != 0;
    object->rest_flag = (flags & kFlag_at_rest) != 0;
    NetUnpackTreeIn(c + kNet_non_car_head, (size_t)(size - kNet_non_car_head), object->body, eNet_unpack_physics);
}
