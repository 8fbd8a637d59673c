// Bodies packed for the network: a record per body of a tree, its form by
// the body's joint (a free body 40 bytes, kinds 2 and 3 16, kinds 1 and 4
// 12), byte 0 the joint kind with bit 7 "children follow" and bit 6 "a
// sibling follows this subtree", byte 1 the body's index among its
// parent's children.
//
// Quaternions pack by 65534 and unpack by 65535 as the format has it; the
// unpacked quaternion is then normalised, since every body's orientation
// goes through the round trip at each physics step of a network game and
// would otherwise shrink its matrix a little each time.
#ifndef NETWORK_NET_PHYSICS_PACK_H
#define NETWORK_NET_PHYSICS_PACK_H

#include <cstddef>
#include <cstdint>

#include "kit/maths.h"

struct tCollision_object;

enum {
    kNet_free_record = 40,
    kNet_ball_record = 16,
    kNet_hinge_record = 12,
    kNet_record_children = 0x80,
    kNet_record_sibling = 0x40,
    kNet_record_kind_mask = 0x0F,
};
// Where an unpacked orientation and position go.
enum { eNet_unpack_display = 1, eNet_unpack_physics = 2 };

uint16_t NetPackRate(float rate);
float NetUnpackRate(uint16_t code);
uint16_t NetPackUnit(float value);
float NetUnpackUnit(uint16_t code);

// The size of the packed tree in the first `available` bytes, or -1 when
// it has a bad joint kind, nests too deep or does not fit.
int NetTreeSizeIn(const uint8_t* packed, size_t available);
// NetUnpackPhysicsTree over the first `available` bytes: -1 (logged, the
// body untouched) for a tree that does not fit or whose root index is not
// the body's.
int NetUnpackTreeIn(const uint8_t* packed, size_t available, tCollision_object* body, int target);
// The orientation and, for a free body, the position of one record into
// matrix; the record's size, or -1 for a bad joint kind.
int NetUnpackPlacement(const uint8_t* packed, br_matrix34* matrix);

#endif
