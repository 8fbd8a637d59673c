// A car's crush state in the network car states: the serial that says a
// copy is stale, the record that rebuilds its shape, its bend and its split
// plane, between a host and a client holding the same demo car.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cars/crush/crush_net_test_support.h"
#include "platform/vectors.h"

namespace {

class CrushStateTest : public CrushNetTest {
  protected:
    void TearDown() override {
        gNet_player_count = 0;
        CrushNetTest::TearDown();
    }
    // The polyhedron points of a car body's shapes, as the physics sees them.
    static std::vector<br_vector3> BodyPoints(const tCar_spec* car) {
        std::vector<br_vector3> points;
        for (tCollision_shape* s = car->body->shapes; s != nullptr; s = s->next) {
            if (s->type != kShape_polyhedron) continue;
            const tConvex_hull& hull = ((tCollision_shape_polyhedron*)s)->hull;
            points.insert(points.end(), hull.points, hull.points + hull.point_count);
        }
        return points;
    }
    static bool SameBits(const std::vector<br_vector3>& a, const std::vector<br_vector3>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(br_vector3)) == 0;
    }
    // Sends the host's whole crush state to the client as a car state does.
    void SendState() {
        In(true);
        uint16_t serial = UpdateCrushSerial(host_);
        uint8_t bend[kBend_state_size], plane[kSplit_plane_size] = {};
        int flags = kCrush_state_record;
        flags |= PackBendState(bend, host_) ? kCrush_state_bent : 0;
        if (host_->crush_data->split) {
            PackSplitPlane(plane, &host_->crush_data->split_plane);
            flags |= kCrush_state_split;
        }
        std::vector<uint8_t> record(CountCrushStateBytes(host_));
        ASSERT_EQ(PackCrushState(record.data(), record.size(), host_), (int)record.size());
        ASSERT_EQ(CrushStateRecordSize(record.data(), record.size()), (int)record.size());
        In(false);
        ReceiveCarCrushState(client_, flags, bend, plane, serial, record.data(), record.size());
        In(true);
    }
    void Dent() {
        Hit(host_, 0.2f, 0.9f);
        UpdateCrush();
        sent_.clear();
    }
};

// A changed serial is odd: +1 from even, +2 from odd; it only moves when
// the shape changed, and then every player is marked for the record.
TEST_F(CrushStateTest, TheSerialMovesToAnOddValueOnlyWhenTheShapeChanged) {
    gNet_player_count = 3;
    gNet_players[1].id = 31;
    gNet_players[2].id = 32;
    InitCarNetCrushState(host_->crush_data);
    tCrush_sync_entry* sync = host_->crush_data->net_sync;
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync[0].player_id, 31);
    EXPECT_EQ(sync[1].player_id, 32);
    EXPECT_EQ(sync[2].player_id, 0);
    // Never dented: no record is due to anyone.
    EXPECT_EQ(UpdateCrushSerial(host_), 0);
    EXPECT_EQ(sync[0].resend + sync[1].resend, 0);
    const struct { uint16_t from, to; } cases[] = {{0, 1}, {1, 3}, {4, 5}, {7, 9}, {65535, 1}};
    for (const auto& c : cases) {
        sync[0].resend = sync[1].resend = 0;
        host_->crush_data->net_counters[0] = c.from;
        Dent();
        EXPECT_EQ(UpdateCrushSerial(host_), c.to) << c.from;
        EXPECT_EQ(UpdateCrushSerial(host_), c.to) << "no change since";
        EXPECT_EQ(sync[0].resend, 1);
        EXPECT_EQ(sync[1].resend, 1);
        EXPECT_EQ(sync[2].resend, 0);
    }
    MarkCrushSyncDirty(nullptr);
}

// After a record the client's shape points are the host's, bit for bit; a
// state with the serial it already holds is skipped.
TEST_F(CrushStateTest, ARecordGivesTheClientTheHostsShapeBitForBit) {
    for (int i = 0; i < 3; i++) {
        Dent();
    }
    ASSERT_FALSE(SameBits(BodyPoints(host_), BodyPoints(client_)));
    EXPECT_EQ(CountCrushStateBytes(host_), 1 + 6 * CountCrushPoints(host_));
    SendState();
    EXPECT_TRUE(SameBits(BodyPoints(host_), BodyPoints(client_)));
    tCrush_data* data = client_->crush_data;
    EXPECT_EQ(data->net_counters[0], host_->crush_data->net_counters[0]);
    EXPECT_EQ(data->net_counters[1], host_->crush_data->net_counters[0]);
    EXPECT_EQ(data->crush_shapes_changed, 0);
    // The same serial again: nothing is read.
    std::vector<uint8_t> junk(CountCrushStateBytes(client_), 0);
    ReceiveCarCrushState(client_, kCrush_state_record, nullptr, nullptr, data->net_counters[1], junk.data(),
                         junk.size());
    EXPECT_TRUE(SameBits(BodyPoints(host_), BodyPoints(client_)));
}

// A bent host car bends the client's the same way; a bend that already
// matches changes nothing, and a car bent here but not there straightens.
TEST_F(CrushStateTest, ABendReachesTheClientAndAMatchingOneChangesNothing) {
    const br_bounds3& box = host_->body->bounds;
    br_vector3 point = V3(0.0f, box.max.v[1], host_->crush_data->crush_values[2]);
    BendCar(host_, 3640, 0, 0, &point, box.min.v[2], 0);
    ASSERT_TRUE(host_->crush_data->bent);
    SendState();
    tCrush_data* data = client_->crush_data;
    ASSERT_TRUE(data->bent);
    EXPECT_EQ(data->bend.angles[0], 3640);
    EXPECT_EQ(data->bend.at_lower, 0);
    EXPECT_TRUE(SameBits(BodyPoints(host_), BodyPoints(client_)));
    std::vector<float> before = Snapshot(client_);
    host_->crush_data->state_changed = 1;
    SendState();
    EXPECT_EQ(Snapshot(client_), before);
    // Straight again on the host: the client straightens step by step.
    RepairCarCompletely(host_);
    host_->crush_data->state_changed = 1;
    SendState();
    EXPECT_FALSE(data->bent);
}

// Each bend byte puts the bend point where the angle's direction asks; a
// byte naming no angle or several bends nothing.
TEST_F(CrushStateTest, TheBendByteChoosesTheBendPointAndABadOneIsDropped) {
    const br_bounds3 box = client_->body->bounds;
    float rear_z = client_->crush_data->crush_values[1], front_z = client_->crush_data->crush_values[2];
    const struct {
        uint8_t flags;
        uint16_t angle;
        bool bends;
        int axis;  // of the point that the angle moves (-1: none checked)
        float at;  // that coordinate
        float z;   // the plane
    } cases[] = {
        {kBend_pitch, 3640, true, 1, box.max.v[1], front_z},
        {kBend_pitch, 61896, true, 1, box.min.v[1], front_z},
        {kBend_rear | kBend_pitch, 61896, true, 1, box.max.v[1], rear_z},
        {kBend_rear | kBend_yaw, 3640, true, 0, box.max.v[0], rear_z},
        {kBend_yaw, 3640, true, 0, box.min.v[0], front_z},
        {kBend_roll, 3640, true, 0, (box.min.v[0] + box.max.v[0]) * 0.5f, front_z},
        {0, 3640, false, -1, 0, 0},
        {kBend_rear, 3640, false, -1, 0, 0},
        {kBend_pitch | kBend_yaw, 3640, false, -1, 0, 0},
        {0x10 | kBend_pitch, 3640, false, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << (int)c.flags << " angle " << c.angle);
        tCrush_data* data = client_->crush_data;
        data->received_bend[0] = c.flags;
        data->received_bend[1] = (uint8_t)c.angle;
        data->received_bend[2] = (uint8_t)(c.angle >> 8);
        ApplyNetworkBend(client_);
        ASSERT_EQ(data->bent != 0, c.bends);
        if (c.bends) {
            // Within the shape's quantisation, which moves the box a little.
            EXPECT_NEAR(data->bend.point.v[c.axis], c.at, 1e-4f);
            EXPECT_FLOAT_EQ(data->bend.point.v[2], c.z);
            RepairCarCompletely(client_);
        }
    }
}

// A split host car splits the client along the same plane and its split
// record shapes the client's halves; the same plane again changes nothing,
// a plane no split could make is dropped, and a whole host rejoins it.
TEST_F(CrushStateTest, ASplitReachesTheClientOnceAndABadPlaneIsDropped) {
    float line[3] = {1.0f, 0.0f, 0.0f};
    br_vector4 plane;
    ASSERT_EQ(ComputeSplitPlane(host_, 0, line, &plane), 1);
    ASSERT_EQ(SplitCar(host_, &plane, 0), 1);
    SendState();
    tCrush_data* data = client_->crush_data;
    ASSERT_TRUE(data->split);
    EXPECT_EQ(std::memcmp(&data->split_plane, &plane, sizeof(plane)), 0);
    // The halves' points as packed: the cut makes them unquantised.
    std::vector<br_vector3> sent = BodyPoints(host_);
    for (br_vector3& p : sent) {
        uint16_t packed[3];
        PackVectorInRange(packed, &p, -2.5f, 2.5f);
        UnpackVectorInRange(&p, packed, -2.5f, 2.5f);
    }
    EXPECT_TRUE(SameBits(sent, BodyPoints(client_)));
    br_model* kept = Body(client_);
    host_->crush_data->state_changed = 1;
    SendState();
    EXPECT_EQ(Body(client_), kept);
    RejoinSplitCar(host_);
    SendState();
    EXPECT_FALSE(data->split);
    // Off the car's model: refused.
    br_vector4 off = {{1.0f, 0.0f, 0.0f, 2.4f}};
    PackSplitPlane(data->received_plane, &off);
    ApplyNetworkSplit(client_);
    EXPECT_FALSE(data->split);
}

}  // namespace
