// The host's states of the track's moving objects (type 17, sent with every
// car-state cycle): 4 u32 the object's index in the track's non-car table,
// 8 the physics time, 16 u16 flags (bit 0 the actor's name marks it moved,
// bit 1 at rest, bit 2 loose of its joint), 18 its packed body tree.
// Receivers place an object that has no body here, or bring it into the
// physics when the player's car is near.
#ifndef NETWORK_NET_NON_CAR_STATE_H
#define NETWORK_NET_NON_CAR_STATE_H

#include <cstdint>

#include "network/network.h"

struct tNon_car_spec;

enum {
    eNet_non_car_state = 17,
    kNet_non_car_head = 18,
    kNet_non_car_tree_room = 72,
    kNet_non_car_near = 30,
};

// One object's state to every other player; the host sends each moving
// track object's with its car states.
void NetSendNonCarState(tNon_car_spec* object, int index, uint32_t physics_time);
void NetSendNonCarStates(uint32_t physics_time);
void NetReceiveNonCarState(const tNet_contents* contents);

#endif
