// Body trees packed into network records and back.
#include "network/net_physics_pack.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "network/network.h"
#include "physics/prax.h"
#include "platform/errors.h"

namespace {

// Largest turn rate a 16-bit code can carry, in either direction. The full span is twice this,
// 78.539816, and the 0.012732396 in NetPackRate is one over that span.
constexpr float kRate_limit = 39.269909f;
// Bounds the recursion on received bytes, so a long chain of children cannot use up the stack. The
// root is at depth 0.
constexpr int kMax_tree_depth = 16;

int JointKind(const tCollision_object* body) { return body->joint != nullptr ? body->joint->type : kJoint_none; }

// The kind alone decides a record's length, so reader and writer agree without a length field. An
// unknown kind gives -1, which is fatal when packing and drops the tree when receiving.
int RecordSize(int kind) {
    switch (kind) {
    case kJoint_none: return kNet_free_record;
    case kJoint_four_rows:
    case kJoint_ball: return kNet_ball_record;
    case kJoint_hinge:
    case kJoint_paired_hinge: return kNet_hinge_record;
    default: return -1;
    }
}

// Place in the parent's child list, counted from 0; a body without a parent has 0. The receiver
// finds the matching body by this number, so both machines must keep the children in the same
// order.
int ChildIndex(const tCollision_object* body) {
    if (body->parent == nullptr) return 0;
    int index = 0;
    for (const tCollision_object* c = body->parent->first_child; c != nullptr && c != body; c = c->next) index++;
    return index;
}

void WriteF32(uint8_t* out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    // Bytes go out lowest first by shifting, so the format does not depend on the machine's byte
    // order.
    for (int i = 0; i < 4; i++) out[i] = (uint8_t)(bits >> (8 * i));
}
void WriteU16(uint8_t* out, uint16_t value) {
    out[0] = (uint8_t)value;
    out[1] = (uint8_t)(value >> 8);
}
float ReadF32At(const uint8_t* in) {
    uint32_t bits = (uint32_t)in[0] | (uint32_t)in[1] << 8 | (uint32_t)in[2] << 16 | (uint32_t)in[3] << 24;
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
uint16_t ReadU16At(const uint8_t* in) { return (uint16_t)(in[0] | in[1] << 8); }

void ReadOrientation(uint16_t orientation[4], const uint8_t* in) {
    for (int i = 0; i < 4; i++) orientation[i] = ReadU16At(in + 2 * i);
}

// One body's record; its size, or -1 when room is too small.
int PackRecord(tCollision_object* body, uint8_t* out, int room) {
    int kind = JointKind(body);
    int size = RecordSize(kind);
    if (size < 0) PRAXFatalError(9, "netphys got messed up");
    if (room < size) return -1;
    std::memset(out, 0, (size_t)size);
    out[0] = (uint8_t)kind;
    out[1] = (uint8_t)ChildIndex(body);
    uint16_t orientation[4];
    NetPackOrientation(orientation, &body->matrix);
    // A free record has its rates at 2, velocity at 8, orientation at 20 and position at 28, and
    // ends at 40. A ball record has its rates at 2 and orientation at 8, and ends at 16. A hinge
    // record has one rate at 2 and its orientation at 4, and ends at 12.
    int at = 2;
    if (kind == kJoint_hinge || kind == kJoint_paired_hinge) {
        // The turn along the hinge axis is enough; UnpackRecord takes the remainder from the
        // parent.
        WriteU16(out + at, NetPackRate(BrVector3Dot(&body->angular_velocity, &body->joint->axis_3)));
        at += 2;
    } else {
        for (int a = 0; a < 3; a++, at += 2) WriteU16(out + at, NetPackRate(body->angular_velocity.v[a]));
    }
    if (kind == kJoint_none) {
        for (int a = 0; a < 3; a++, at += 4) WriteF32(out + at, body->velocity.v[a]);
    }
    for (int i = 0; i < 4; i++, at += 2) WriteU16(out + at, orientation[i]);
    if (kind == kJoint_none) {
        for (int a = 0; a < 3; a++, at += 4) WriteF32(out + at, body->matrix.m[3][a]);
    }
    return size;
}

// Writes the body, then each child with its whole subtree. The children bit is set on a parent and
// the sibling bit on a child that another follows. A free root with two ball children takes 40 +
// 16 + 16 = 72 bytes; the root has the children bit, and the first child alone has the sibling
// bit.
int PackTree(tCollision_object* body, uint8_t* out, int room, bool sibling_follows) {
    int size = PackRecord(body, out, room);
    if (size < 0) return -1;
    // The flags are added after PackRecord, which stores the bare kind in this byte.
    if (body->first_child != nullptr) out[0] |= kNet_record_children;
    if (sibling_follows) out[0] |= kNet_record_sibling;
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        int part = PackTree(child, out + size, room - size, child->next != nullptr);
        if (part < 0) return -1;
        size += part;
    }
    return size;
}

// A free record's velocity and position are raw floats.
bool FreeRecordFinite(const uint8_t* in) {
    // Velocity at 8, 12 and 16, position at 28, 32 and 36. The other numbers are 16-bit codes,
    // which cannot decode to infinity or NaN.
    const int kFloats[] = {8, 12, 16, 28, 32, 36};
    for (int at : kFloats) {
        if (!std::isfinite(ReadF32At(in + at))) return false;
    }
    return true;
}

// Measures a received tree without touching a body, and gives -1 when it is too deep, cut short,
// of unknown kind or holds a float that is not finite. Two bytes are needed at least, for the kind
// and the child index.
int TreeSize(const uint8_t* packed, size_t available, int depth) {
    if (depth > kMax_tree_depth || available < 2) return -1;
    int kind = packed[0] & kNet_record_kind_mask;
    int size = RecordSize(kind);
    if (size < 0 || (size_t)size > available) return -1;
    if (kind == kJoint_none && !FreeRecordFinite(packed)) return -1;
    if ((packed[0] & kNet_record_children) == 0) return size;
    for (;;) {
        const uint8_t* child = packed + size;
        // Each part is at most what was left, so the subtraction cannot fall below zero. A child
        // that passes has its first byte inside the buffer, which the sibling test below relies
        // on.
        int part = TreeSize(child, available - (size_t)size, depth + 1);
        if (part < 0) return -1;
        size += part;
        if ((child[0] & kNet_record_sibling) == 0) return size;
    }
}

// The world position and velocity of a jointed body from its parent's
// unpacked state: the joint's two points meet, and the body moves with the
// parent's point plus its own turn about it.
void FollowParent(tCollision_object* body, br_matrix34* placement, const tCollision_object* parent,
                  const br_matrix34* parent_placement) {
    const tPhysics_joint* joint = body->joint;
    br_vector3 on_body, anchor;
    BrMatrix34ApplyP(&on_body, &joint->body_point, placement);
    BrMatrix34ApplyP(&anchor, &joint->parent_point, parent_placement);
    // The orientation is already unpacked, so a plain shift brings the body's joint point onto the
    // parent's.
    for (int a = 0; a < 3; a++) placement->m[3][a] += anchor.v[a] - on_body.v[a];

    br_vector3 parent_centre, centre, parent_turn, turn, arm, spin;
    BrMatrix34ApplyP(&parent_centre, &parent->centre_of_mass, parent_placement);
    BrMatrix34ApplyP(&centre, &body->centre_of_mass, placement);
    // Angular velocities are kept in body axes and are turned into world axes before the cross
    // products.
    BrMatrix34ApplyV(&parent_turn, &parent->angular_velocity, parent_placement);
    BrMatrix34ApplyV(&turn, &body->angular_velocity, placement);
    body->velocity = parent->velocity;
    BrVector3Set(&arm, anchor.v[0] - parent_centre.v[0], anchor.v[1] - parent_centre.v[1],
                 anchor.v[2] - parent_centre.v[2]);
    // For example, a parent turning at 2 about y, with the joint 1 along x from its centre, adds
    // -2 along z to the velocity.
    BrVector3Cross(&spin, &parent_turn, &arm);
    for (int a = 0; a < 3; a++) body->velocity.v[a] += spin.v[a];
    BrVector3Set(&arm, centre.v[0] - anchor.v[0], centre.v[1] - anchor.v[1], centre.v[2] - anchor.v[2]);
    BrVector3Cross(&spin, &turn, &arm);
    for (int a = 0; a < 3; a++) body->velocity.v[a] += spin.v[a];
}

// Sets the body's velocities and its actor's matrix for either target, but the body's own matrix
// for eNet_unpack_physics alone. The resulting placement is handed back separately, so that
// children follow the unpacked parent even when its matrix was left as it was.
void UnpackRecord(const uint8_t* in, tCollision_object* body, int target, const tCollision_object* parent,
                  const br_matrix34* parent_placement, br_matrix34* placement) {
    int kind = in[0] & kNet_record_kind_mask;
    uint16_t orientation[4];
    *placement = body->matrix;
    if (kind == kJoint_none) {
        for (int a = 0; a < 3; a++) body->angular_velocity.v[a] = NetUnpackRate(ReadU16At(in + 2 + 2 * a));
        for (int a = 0; a < 3; a++) body->velocity.v[a] = ReadF32At(in + 8 + 4 * a);
        ReadOrientation(orientation, in + 20);
        NetUnpackOrientation(placement, orientation);
        for (int a = 0; a < 3; a++) placement->m[3][a] = ReadF32At(in + 28 + 4 * a);
    } else if (kind == kJoint_four_rows || kind == kJoint_ball) {
        for (int a = 0; a < 3; a++) body->angular_velocity.v[a] = NetUnpackRate(ReadU16At(in + 2 + 2 * a));
        ReadOrientation(orientation, in + 8);
        NetUnpackOrientation(placement, orientation);
    } else {
        ReadOrientation(orientation, in + 4);
        NetUnpackOrientation(placement, orientation);
        // The parent's turn in this body's axes, its part along the hinge
        // replaced by the received rate.
        br_vector3 world_turn, turn;
        const br_vector3* axis = &body->joint->axis_3;
        if (parent != nullptr) {
            BrMatrix34ApplyV(&world_turn, &parent->angular_velocity, parent_placement);
            BrMatrix34TApplyV(&turn, &world_turn, placement);
        } else {
            BrVector3Set(&turn, 0.0f, 0.0f, 0.0f);
        }
        // If the parent's turn along the axis is 3 and the received rate is 5, extra is 2 and the
        // sum along the axis becomes 5. This holds for an axis of unit length.
        float extra = NetUnpackRate(ReadU16At(in + 2)) - BrVector3Dot(&turn, axis);
        for (int a = 0; a < 3; a++) body->angular_velocity.v[a] = turn.v[a] + extra * axis->v[a];
    }
    // A jointed root has no parent here and keeps its present position and velocity; its record
    // carries neither.
    if (kind != kJoint_none && parent != nullptr && body->joint != nullptr) {
        FollowParent(body, placement, parent, parent_placement);
    }
    if (target == eNet_unpack_physics) body->matrix = *placement;
    if (body->actor != nullptr) BrMatrix34Copy(BodyActorMatrix(body), placement);
}

tCollision_object* ChildWithIndex(tCollision_object* body, int index) {
    int at = 0;
    for (tCollision_object* c = body->first_child; c != nullptr; c = c->next, at++) {
        if (at == index) return c;
    }
    return nullptr;
}

// Unpacks a tree already checked whole by TreeSize; its size.
int UnpackTree(const uint8_t* packed, tCollision_object* body, int target, const tCollision_object* parent,
               const br_matrix34* parent_placement) {
    int size = RecordSize(packed[0] & kNet_record_kind_mask);
    br_matrix34 placement;
    // A record with no matching body is passed over, but its size still counts, so the records
    // after it are read from the right place.
    if (body != nullptr) UnpackRecord(packed, body, target, parent, parent_placement, &placement);
    if ((packed[0] & kNet_record_children) == 0) return size;
    for (;;) {
        const uint8_t* record = packed + size;
        tCollision_object* child = body != nullptr ? ChildWithIndex(body, record[1]) : nullptr;
        // The parent is unpacked before its children because FollowParent reads its new velocity
        // and placement.
        size += UnpackTree(record, child, target, body, &placement);
        if (child != nullptr) child->at_rest = body->at_rest;
        if ((record[0] & kNet_record_sibling) == 0) return size;
    }
}

}  // namespace

// Maps the rate range onto 0 to 65534, rounded to the nearest code. The limits keep a larger rate
// from wrapping round in 16 bits: 50 is sent as 39.27.
uint16_t NetPackRate(float rate) {
    if (rate > kRate_limit) rate = kRate_limit;
    if (rate < -kRate_limit) rate = -kRate_limit;
    return (uint16_t)(uint32_t)((rate + kRate_limit) * 0.012732396f * 65534.0f + 0.5f);
}

float NetUnpackRate(uint16_t code) { return (float)code * (1.0f / 65535.0f) * 78.539816f - kRate_limit; }

// Values are clamped first, so a quaternion part slightly beyond 1 through rounding still gives a
// valid code: 1.0 becomes 65534 and -1.0 becomes 0.
uint16_t NetPackUnit(float value) {
    if (value > 1.0f) value = 1.0f;
    if (value < -1.0f) value = -1.0f;
    return (uint16_t)(uint32_t)((value + 1.0f) * 0.5f * 65534.0f + 0.5f);
}

float NetUnpackUnit(uint16_t code) { return (float)code * (1.0f / 65535.0f) * 2.0f - 1.0f; }

void NetPackOrientation(uint16_t orientation[4], const br_matrix34* matrix) {
    br_quat q;
    BrMatrix34ToQuat(&q, matrix);
    orientation[0] = NetPackUnit(q.x);
    orientation[1] = NetPackUnit(q.y);
    orientation[2] = NetPackUnit(q.z);
    orientation[3] = NetPackUnit(q.w);
}

void NetUnpackOrientation(br_matrix34* matrix, const uint16_t orientation[4]) {
    br_quat q = {NetUnpackUnit(orientation[0]), NetUnpackUnit(orientation[1]), NetUnpackUnit(orientation[2]),
                 NetUnpackUnit(orientation[3])};
    br_vector3 translation;
    // BrQuatToMatrix34 overwrites the translation row, so it is saved and put back. Callers rely
    // on that for records that carry no position.
    BrVector3Set(&translation, matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]);
    // The four parts were rounded separately, so the quaternion is brought back to unit length
    // before it becomes a rotation.
    BrQuatNormalise(&q, &q);
    BrQuatToMatrix34(matrix, &q);
    for (int a = 0; a < 3; a++) matrix->m[3][a] = translation.v[a];
}

// Must count the same records as PackTree, because senders reserve this many bytes before packing.
int NetPackedTreeSize(tCollision_object* body) {
    int size = RecordSize(JointKind(body));
    if (size < 0) PRAXFatalError(9, "netphys got messed up");
    for (tCollision_object* child = body->first_child; child != nullptr; child = child->next) {
        size += NetPackedTreeSize(child);
    }
    return size;
}

// Returns the bytes written, or -1 when the tree does not fit; the buffer may then be partly
// filled.
int NetPackPhysicsTree(tCollision_object* body, uint8_t* out, int room) {
    if (out == nullptr || room < 0) return -1;
    return PackTree(body, out, room, false);
}

int NetTreeSizeIn(const uint8_t* packed, size_t available) {
    if (packed == nullptr) return -1;
    return TreeSize(packed, available, 0);
}

// The callers hand whole trees or buffers that end in zeros, which end any
// tree.
int NetPackedRecordSize(const uint8_t* packed) { return NetTreeSizeIn(packed, INT_MAX); }

// Checks the tree whole before the first write, so a refused one leaves the body unchanged. With a
// null body it just returns the size.
int NetUnpackTreeIn(const uint8_t* packed, size_t available, tCollision_object* body, int target) {
    int size = NetTreeSizeIn(packed, available);
    if (size < 0) {
        DebugPrintf("Net: dropped a physics tree (bad joint kind, size or number)");
        return -1;
    }
    // The root's index must match too, or a tree packed from another child of the same parent
    // would be applied to this body.
    if (body != nullptr && packed[1] != ChildIndex(body)) {
        DebugPrintf("Net: dropped a physics tree (index %d for a body of index %d)", packed[1], ChildIndex(body));
        return -1;
    }
    // A placeholder: the root is unpacked with no parent, so this matrix is not read.
    br_matrix34 none;
    BrMatrix34Identity(&none);
    UnpackTree(packed, body, target, nullptr, &none);
    return size;
}

int NetUnpackPhysicsTree(const uint8_t* packed, tCollision_object* body, int target) {
    return NetUnpackTreeIn(packed, INT_MAX, body, target);
}

// Reads the first record alone, without a body, and ignores its children. The caller must have
// checked that the record is complete, and must pass a matrix whose translation may stand, since a
// jointed record does not replace it.
int NetUnpackPlacement(const uint8_t* packed, br_matrix34* matrix) {
    int kind = packed[0] & kNet_record_kind_mask;
    int size = RecordSize(kind);
    if (size < 0) return -1;
    uint16_t orientation[4];
    // The orientation sits behind the rates and, in a free record, the velocity as well: at 20 for
    // a free body, 4 for a hinge and 8 for a ball.
    int at = kind == kJoint_none ? 20 : (kind == kJoint_hinge || kind == kJoint_paired_hinge) ? 4 : 8;
    ReadOrientation(orientation, packed + at);
    NetUnpackOrientation(matrix, orientation);
    if (kind == kJoint_none) {
        for (int a = 0; a < 3; a++) matrix->m[3][a] = ReadF32At(packed + 28 + 4 * a);
    }
    return size;
}
