// A car's whole crush state in the network car states: its crush points
// (or, split, its shapes' points), its bend and its split plane, sent to
// players whose copy is stale and rebuilt from them on arrival.
#include <algorithm>
#include <cstring>

#include "cars/car_setup.h"
#include "cars/crush/crush_internal.h"
#include "cars/crush/crush_net_reader.h"
#include "physics/prax.h"

using namespace crush;

namespace {

// Turns a car's crush shapes, bend and split plane into bytes and applies such bytes to another
// copy of the car. UpdateCrushSerial numbers a change and marks the players to be sent it; the
// Pack functions write the state. On arrival ReceiveCarCrushState applies the bend, then the
// split, then the points. That order matters, since UnpackCrushState picks the record's form by
// whether the car is split by then. FinishShapeChange stores the serial, so the same state is not
// applied twice.
constexpr float kPoint_range = 2.5f;
// Above this a record's first byte counts points; at or below, shapes.
constexpr int kMost_split_shapes = 4;

bool IsPolyhedron(const tCollision_shape* s) { return s->type == kShape_polyhedron || s->type == kShape_polygon; }

// The cast holds only for shapes that pass IsPolyhedron; the callers that walk the body's list,
// where other types may stand, test that first.
tConvex_hull* HullOf(tCollision_shape* s) { return &((tCollision_shape_polyhedron*)s)->hull; }

// The room of a body shape of a split car: the capacity of the crush shape
// it belongs to (0 for any other shape).
int CapacityOf(const tCrush_data* data, const tCollision_shape* s) {
    for (int k = 0; k < data->crush_shape_count; k++) {
        const tCrush_shape& shape = data->crush_shapes[k];
        // The body may hold either shape of the pair, so both are compared.
        if (shape.working_shape == s || shape.spare_shape == s) {
            return shape.capacity;
        }
    }
    // With no room, any point count above 0 is refused by UnpackSplitForm.
    return 0;
}

int PolyhedronCount(const tCar_spec* car) {
    int n = 0;
    for (tCollision_shape* s = car->body->shapes; s != nullptr; s = s->next) {
        n += IsPolyhedron(s);
    }
    return n;
}

// Call this after the points are in place, as the bounds are computed from them. The serial goes
// into both counters: the first is the car's own, the second is what ReceiveCarCrushState
// compares. Clearing state_changed keeps UpdateCrushSerial from numbering the received state as a
// new local change.
void FinishShapeChange(tCar_spec* car, uint16_t serial) {
    tCrush_data* data = car->crush_data;
    PRAXCalcObjectBounds(car->body);
    car->body->rest_bounds.min.v[1] = GetCarLowestPoint(car);
    data->net_counters[0] = data->net_counters[1] = serial;
    data->crush_shapes_changed = 0;
    data->state_changed = 0;
}

bool UnpackSplitForm(tCar_spec* car, tCrush_reader& in) {
    tCrush_data* data = car->crush_data;
    int count = in.U8();
    // Fewer shapes than the body has are accepted, and the rest keep their points; more are
    // refused.
    if (count > PolyhedronCount(car)) {
        return false;
    }
    // Every count is checked against its shape before a point is written.
    size_t start = in.bytes.position;
    int k = 0;
    for (tCollision_shape* s = car->body->shapes; s != nullptr && k < count; s = s->next) {
        if (!IsPolyhedron(s)) {
            continue;
        }
        int n = in.U8();
        // A point takes 6 bytes, so 10 points need 60 still to be read.
        if (n > CapacityOf(data, s) || in.Left() < (size_t)n * 6) {
            return false;
        }
        in.bytes.Skip((size_t)n * 6);
        k++;
    }
    // Bytes left over mean the record was made for other shapes, so it is refused as well.
    if (in.Fault() || in.Left() != 0) {
        return false;
    }
    // Back to just after the shape count. The second pass reads the same numbers again and needs
    // no checks of its own.
    in.bytes.position = start;
    k = 0;
    for (tCollision_shape* s = car->body->shapes; s != nullptr && k < count; s = s->next) {
        if (!IsPolyhedron(s)) {
            continue;
        }
        tConvex_hull* hull = HullOf(s);
        hull->point_count = in.U8();
        for (int i = 0; i < hull->point_count; i++) {
            hull->points[i] = in.PackedVector(-kPoint_range, kPoint_range);
        }
        // Prepared only once all of the shape's new points are in.
        PRAXPrepareShape(s);
        k++;
    }
    return true;
}

bool UnpackWholeForm(tCar_spec* car, tCrush_reader& in) {
    tCrush_data* data = car->crush_data;
    int points = CountCrushPoints(car);
    // One byte holds the count modulo 256, so 300 points are sent as 44; the length is compared
    // with the full number. Both are checked before anything is written.
    if (in.U8() != points % 256 || in.Left() != (size_t)points * 6) {
        return false;
    }
    for (int k = 0; k < data->crush_shape_count; k++) {
        tCrush_shape* shape = &data->crush_shapes[k];
        tConvex_hull* hull = HullOf(shape->working_shape);
        for (int i = 0; i < shape->point_count; i++) {
            br_vector3 p = in.PackedVector(-kPoint_range, kPoint_range);
            // The current and committed positions and the hull must agree, or later crushing would
            // start from a different shape than the one that collides.
            shape->points[i].current_position = shape->points[i].committed_position = p;
            hull->points[i] = p;
        }
        hull->point_count = shape->point_count;
        PRAXPrepareShape(shape->working_shape);
    }
    return true;
}

}  // namespace

int CountCrushPoints(const tCar_spec* car) {
    const tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    int n = 0;
    for (int k = 0; data != nullptr && k < data->crush_shape_count; k++) {
        n += data->crush_shapes[k].point_count;
    }
    return n;
}

// Entries with player id 0 are passed over, and a null table is accepted.
void MarkCrushSyncDirty(tCrush_sync_entry* sync) {
    for (int i = 0; sync != nullptr && i < kMax_crush_sync_players; i++) {
        if (sync[i].player_id != 0) {
            sync[i].resend = 1;
        }
    }
}

uint16_t UpdateCrushSerial(tCar_spec* car) {
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    if (data == nullptr) {
        return 0;
    }
    if (data->state_changed) {
        uint16_t& serial = data->net_counters[0];
        // A local change makes the serial odd and different: 4 becomes 5, 5 becomes 7, and 65535
        // wraps to 1, so it does not land on 0.
        serial = (uint16_t)(serial + (serial % 2 == 0 ? 1 : 2));
        MarkCrushSyncDirty(data->net_sync);
        // Further calls return the same serial until something changes again.
        data->state_changed = 0;
    }
    return data->net_counters[0];
}

// Must match what PackCrushState writes byte for byte. A split car with shapes of 8 and 10 points
// takes 1 + 49 + 61 = 111 bytes.
int CountCrushStateBytes(const tCar_spec* car) {
    const tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    if (data == nullptr || car->body == nullptr) {
        return 0;
    }
    if (!data->split) {
        return 1 + 6 * CountCrushPoints(car);
    }
    int size = 1;
    for (tCollision_shape* s = car->body->shapes; s != nullptr; s = s->next) {
        if (IsPolyhedron(s)) {
            size += 1 + 6 * HullOf(s)->point_count;
        }
    }
    return size;
}

// Finds a record's length without the car, from its first byte: 20 means 20 points and 121 bytes,
// while 2 means two shapes, each with its own count. Returns 0 if the data ends too early.
int CrushStateRecordSize(const uint8_t* record, size_t size) {
    tCrush_reader in(record, size);
    int count = in.U8();
    if (in.Fault()) {
        return 0;
    }
    if (count > kMost_split_shapes) {
        return size >= 1 + 6 * (size_t)count ? 1 + 6 * count : 0;
    }
    for (int k = 0; k < count; k++) {
        int n = in.U8();
        in.bytes.Skip((size_t)n * 6);
    }
    return in.Fault() ? 0 : (int)in.bytes.position;
}

int PackCrushState(uint8_t* out, size_t capacity, const tCar_spec* car) {
    int size = CountCrushStateBytes(car);
    // Checked before the first write, so a buffer that is too small gets nothing rather than part
    // of a record.
    if (size == 0 || (size_t)size > capacity) {
        return 0;
    }
    const tCrush_data* data = car->crush_data;
    tCrush_writer w(out, capacity);
    if (!data->split) {
        w.Byte((uint32_t)CountCrushPoints(car) % 256);
        for (int k = 0; k < data->crush_shape_count; k++) {
            const tCrush_shape& shape = data->crush_shapes[k];
            for (int i = 0; i < shape.point_count; i++) {
                // The points carry no labels. The receiver reads them in the same order of shapes
                // and points, using its own counts.
                w.PackedVector(shape.points[i].committed_position, -kPoint_range, kPoint_range);
            }
        }
        return size;
    }
    w.Byte((uint32_t)PolyhedronCount(car));
    for (tCollision_shape* s = car->body->shapes; s != nullptr; s = s->next) {
        if (IsPolyhedron(s)) {
            tConvex_hull* hull = HullOf(s);
            w.Byte((uint32_t)hull->point_count);
            for (int i = 0; i < hull->point_count; i++) {
                w.PackedVector(hull->points[i], -kPoint_range, kPoint_range);
            }
        }
    }
    return size;
}

// The form follows the receiver's own split flag, not the record. Both forms check everything
// before writing, so on a 0 the points and serial are as before.
int UnpackCrushState(tCar_spec* car, const uint8_t* record, size_t size, uint16_t serial) {
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    if (data == nullptr || car->body == nullptr || record == nullptr) {
        return 0;
    }
    tCrush_reader in(record, size);
    if (!(data->split ? UnpackSplitForm(car, in) : UnpackWholeForm(car, in))) {
        return 0;
    }
    FinishShapeChange(car, serial);
    return 1;
}

int PackBendState(uint8_t out[kBend_state_size], const tCar_spec* car) {
    // Cleared first, so a car that is not bent sends zeros, which name no axis and are ignored by
    // ApplyNetworkBend.
    std::memset(out, 0, kBend_state_size);
    const tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    if (data == nullptr || !data->bent) {
        return 0;
    }
    const tCrush_bend& b = data->bend;
    // One angle is sent: the first that is not zero, in the order pitch, yaw, roll.
    int angle = b.angles[0] != 0 ? 0 : b.angles[1] != 0 ? 1 : 2;
    tCrush_writer w(out, kBend_state_size);
    w.Byte((b.at_lower ? (uint32_t)kBend_rear : 0u) | (uint32_t)(kBend_pitch << angle));
    w.U16(b.angles[angle]);
    return 1;
}

void PackSplitPlane(uint8_t out[kSplit_plane_size], const br_vector4* plane) {
    tCrush_writer w(out, kSplit_plane_size);
    // A unit normal's parts fit in -1 to 1; the distance gets the wider range of the points.
    // UnpackSplitPlane must use the same ranges and order.
    w.PackedVector(V3(plane->v[0], plane->v[1], plane->v[2]), -1.0f, 1.0f);
    w.Packed(plane->v[3], -kPoint_range, kPoint_range);
}

void UnpackSplitPlane(br_vector4* plane, const uint8_t packed[kSplit_plane_size]) {
    tCrush_reader in(packed, kSplit_plane_size);
    br_vector3 n = in.PackedVector(-1.0f, 1.0f);
    *plane = br_vector4{{n.v[0], n.v[1], n.v[2], in.Packed(-kPoint_range, kPoint_range)}};
}

void ApplyNetworkBend(tCar_spec* car) {
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    if (data == nullptr || car->body == nullptr) {
        return;
    }
    tCrush_reader in(data->received_bend, kBend_state_size);
    int flags = in.U8();
    uint16_t angle = in.U16();
    int kind = flags & ~kBend_rear;
    // One angle named, and no other bit.
    int axis = kind == kBend_pitch ? 0 : kind == kBend_yaw ? 1 : kind == kBend_roll ? 2 : -1;
    if (axis < 0) {
        return;
    }
    bool rear = (flags & kBend_rear) != 0;
    if (data->bent) {
        // The same bend is already in place, so bending again would only repeat the work.
        if (data->bend.at_lower == rear && data->bend.angles[axis] == angle) {
            return;
        }
        // The old bend comes out first, so the new one starts from a straight car.
        StraightenBentCar(car, 2000, nullptr);
    }
    const br_bounds3& box = car->body->bounds;
    br_vector3 point = V3(0.0f, 0.0f, rear ? data->crush_values[1] : data->crush_values[2]);
    float far_z = rear ? box.max.v[2] : box.min.v[2];
    // Angles up to 32759 count as positive and from 32761 as negative; 32760 is neither and is
    // named separately below.
    bool positive = angle <= 32759, negative = angle >= 32761;
    uint16_t angles[3] = {0, 0, 0};
    angles[axis] = angle;
    if (axis == 0) {
        // A pitch of 100 takes the bottom of the box at the rear and the top at the front. Yaw
        // picks its side the other way round.
        point.v[1] = (negative && rear) || (positive && !rear) || angle == 32760 ? box.max.v[1] : box.min.v[1];
    } else if (axis == 1) {
        point.v[0] = (positive && rear) || (negative && !rear) || angle == 32760 ? box.max.v[0] : box.min.v[0];
    } else {
        point.v[0] = (box.min.v[0] + box.max.v[0]) * 0.5f;
        point.v[1] = (box.min.v[1] + box.max.v[1]) * 0.5f;
    }
    BendCar(car, angles[0], angles[1], angles[2], &point, far_z, 0);
}

void ApplyNetworkSplit(tCar_spec* car) {
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    if (data == nullptr) {
        return;
    }
    br_vector4 plane;
    UnpackSplitPlane(&plane, data->received_plane);
    // The same bytes unpack to the same floats, so an exact comparison can spot a plane that is
    // already in use.
    if (data->split && std::memcmp(&plane, &data->split_plane, sizeof(plane)) == 0) {
        return;
    }
    // A plane no split of this car could make is dropped.
    if (!PlaneCrossesMainModel(car, plane)) {
        return;
    }
    // SplitCar refuses a car that is already split, so the old halves are joined first. This comes
    // after the plane check, so a dropped plane leaves the present split alone.
    if (data->split) {
        RejoinSplitCar(car);
    }
    SplitCar(car, &plane, 0);
}

void ReceiveCarCrushState(tCar_spec* car, int flags, const uint8_t bend[kBend_state_size],
                          const uint8_t plane[kSplit_plane_size], uint16_t serial, const uint8_t* record,
                          size_t record_size) {
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    if (data == nullptr || car->body == nullptr) {
        return;
    }
    // Flags, bend and plane are stored even if the serial turns out to be known already.
    data->received_flags = (uint8_t)flags;
    if (bend != nullptr) {
        std::memcpy(data->received_bend, bend, kBend_state_size);
    }
    if (plane != nullptr) {
        std::memcpy(data->received_plane, plane, kSplit_plane_size);
    }
    if (serial == data->net_counters[1]) {
        return;
    }
    // A flag without its bytes counts as not bent, and the car is then straightened. The split
    // below is handled in the same way.
    if ((flags & kCrush_state_bent) && bend != nullptr) {
        ApplyNetworkBend(car);
    } else if (data->bent) {
        StraightenCarStep(car);
    }
    if ((flags & kCrush_state_split) && plane != nullptr) {
        ApplyNetworkSplit(car);
    } else if (data->split) {
        RejoinSplitCar(car);
    }
    // Last, because bending, splitting and rejoining change the shapes that these points are
    // written into.
    if ((flags & kCrush_state_record) && record != nullptr) {
        UnpackCrushState(car, record, record_size, serial);
    }
}
