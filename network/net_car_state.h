// The cars' states over the network: a send cycle every 80 ms of physics
// time, the host the authority for every car, each client reporting its
// own; a far car travels as a 20-byte heading and position.
//
// The car state record (type 16): 4 player id, 8 state time, 12 four wheel
// values (suspension over the axle's rest length x 255), 16 control word
// (bytes 0 and 1 the left-steer and accelerate amounts >> 9, bytes 2..3 the
// upper half of the control flags), 20 the body's state time, 24 engine
// ratio (speed revs over revs) x 32767, 26 revs, 28 damage clock (the
// car's repair time), 32 the 12 damage levels, 44 knock-out, steal and
// light flags, 48 crush sequence number, 50 flags (bit 3: the 16-byte
// extension of the four wheel tilt levels follows the tree), 52 the packed
// body tree, then the extension, then the crush data flag bits 0..2 name:
// the shape record (when it fits the contents), the bend state and the
// split plane. The crush data goes to every player whose resend mark for
// the car is set, until his acknowledgement (type 42) confirms the car's
// sequence number.
#ifndef NETWORK_NET_CAR_STATE_H
#define NETWORK_NET_CAR_STATE_H

#include <cstdint>

#include "network/network.h"

struct tCar_spec;

enum {
    eNet_car_state = 16,
    eNet_car_timer = 23,
    eNet_crush_ack = 42,
    eNet_distant_car = 45,
    kNet_car_state_fixed = 52,
    kNet_car_state_extension = 16,
    kNet_car_tree_room = 104,
    kNet_send_period = 80,
    kNet_distant_range = 40,
    kNet_extension_travel = 30,
    kNet_watch_own_step = 40,
};

// The client's send cycle (NetSendCarState calls it on a client).
void NetSendOwnCarState(uint32_t physics_time);
// The record of a car (without the size and type bytes' values set):
// its size, made even.
int NetBuildCarState(tCar_spec* car, int player_id, uint32_t time, uint8_t out[256]);
// Receivers of types 16 and 45.
void NetReceiveCarState(const uint8_t* contents, int sender_id);
void NetReceiveDistantCar(const uint8_t* contents);
// The host takes a client's crush acknowledgement (type 42): each car whose
// sequence number it confirms stops sending him its crush data.
void NetReceiveCrushAck(const uint8_t* contents, int sender_id);
// The host takes a client's watching contents (type 47): the id of the
// player whose car he watches; his own car moves its body time on by 40 ms.
void NetReceiveWatching(const uint8_t* contents, int sender_id);
// Forgets the send clock and the states kept per player; the per-race
// reset forgets the states alone (each race's physics clock starts again).
void NetResetCarStates();
void NetForgetCarStates();
// The time of the last state kept for a player's car (0 none) and the
// body's state time there.
uint32_t NetCarStateTime(int player_id);
uint32_t NetCarBodyTime(int player_id);
// Sets the body's state time kept for a player's car (a respawn moves it).
void NetSetCarBodyTime(int player_id, uint32_t time);

#endif
