// The crush's network messages between a host and a client holding the same
// demo car: their bytes, the dents both machines make from one impact, and
// the host's word on parts, carried out everywhere at one physics time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cars/crush/crush_net_test_support.h"
#include "platform/vectors.h"
#include "race/race_state.h"

namespace {

// A field's packed bytes (little-endian values over a range).
std::vector<uint8_t> PackedBytes(const br_vector3& v, float range) {
    uint16_t p[3];
    PackVectorInRange(p, &v, -range, range);
    return {(uint8_t)p[0],        (uint8_t)(p[0] >> 8), (uint8_t)p[1],
            (uint8_t)(p[1] >> 8), (uint8_t)p[2],        (uint8_t)(p[2] >> 8)};
}

class CrushMessagesTest : public CrushNetTest {
  protected:
    int CrushId(const char* part) { return crush::EntryOf(Part(host_, part))->crush_id; }
    std::vector<uint8_t> BitVectors(const char* part, int count) {
        br_vector3 v[5];
        EXPECT_EQ(GetBitStateVectors(v, Part(host_, part)), 0);
        std::vector<uint8_t> out;
        for (int i = 5 - count; i < 5; i++) {
            std::vector<uint8_t> b = PackedBytes(v[i], 10.0f);
            out.insert(out.end(), b.begin(), b.end());
        }
        return out;
    }
};

// Every field of every message at its offset: a table of each sender's
// contents against bytes written out by hand (vectors of the car's own
// parts packed alongside).
TEST_F(CrushMessagesTest, EveryFieldStandsAtItsOffsetLittleEndian) {
    tCrush_impact impact{};
    impact.point_count = 2;
    impact.points[0] = V3(2.5f, -2.5f, 1.25f);
    impact.points[1] = V3(-1.25f, 2.5f, -2.5f);
    impact.amount = 10.0f;
    impact.direction = V3(1.0f, -1.0f, 0.5f);
    impact.seed = 0xA1B2C3D4u;
    const uint8_t id[4] = {kOwner_id, 0, 0, 0};
    const std::vector<uint8_t> apply = {0x00, 0x14, 0x00, 0x00};  // 5000 + 120
    auto header = [&](int size, int type) {
        std::vector<uint8_t> b(size, 0);
        b[0] = (uint8_t)size;
        b[1] = (uint8_t)type;
        std::copy(id, id + 4, b.begin() + 4);
        return b;
    };
    auto put = [](std::vector<uint8_t>& b, int at, const std::vector<uint8_t>& bytes) {
        std::copy(bytes.begin(), bytes.end(), b.begin() + at);
    };
    std::vector<uint8_t> m32 = header(48, 32);
    put(m32, 8, {2});
    put(m32, 10, {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xBF, 0x00, 0x40, 0xFF, 0xFF, 0x00, 0x00});
    put(m32, 34, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xBF});
    put(m32, 44, {0xD4, 0xC3, 0xB2, 0xA1});
    std::vector<uint8_t> m36 = header(48, 36);
    put(m36, 8, {(uint8_t)CrushId("BONNET")});
    put(m36, 12, apply);
    put(m36, 16, BitVectors("BONNET", 5));
    put(m36, 46, {0xFF, 0xFF});
    std::vector<uint8_t> m37 = m36;
    m37[1] = 37;
    put(m37, 46, {0x00, 0x00});
    std::vector<uint8_t> m38 = header(16, 38);
    put(m38, 8, {(uint8_t)CrushId("RBUMPER")});
    put(m38, 12, apply);
    std::vector<uint8_t> m43 = header(12, 43);
    put(m43, 8, apply);
    std::vector<uint8_t> m44 = header(8, 44);
    std::vector<uint8_t> m51 = header(28, 51);
    put(m51, 8, {(uint8_t)CrushId("RBUMPER")});
    put(m51, 12, apply);
    put(m51, 16, BitVectors("RBUMPER", 2));
    // A loose part and a split half as bodies, their trees (here: their
    // places) at (1, 2, 3).
    gNet_mode = 0;
    tCollision_object* loose = DetachBit(host_, Part(host_, "FBUMPER"), nullptr);
    gNet_mode = eNet_mode_host;
    ASSERT_NE(loose, nullptr);
    BrMatrix34Translate(&loose->matrix, 1.0f, 2.0f, 3.0f);
    const std::vector<uint8_t> place = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40};
    const std::vector<uint8_t> time = {0x04, 0x03, 0x02, 0x01};
    std::vector<uint8_t> m39 = header(46, 39);
    put(m39, 8, {(uint8_t)CrushId("FBUMPER")});
    put(m39, 10, PackedBytes(loose->shapes->box.min, 10.0f));
    put(m39, 16, PackedBytes(loose->shapes->box.max, 10.0f));
    put(m39, 24, time);
    put(m39, 32, {1});  // its name carries the detached mark
    put(m39, 34, place);
    float line[3] = {1.0f, 0.0f, 0.0f};
    br_vector4 plane;
    ASSERT_EQ(ComputeSplitPlane(host_, 0, line, &plane), 1);
    std::vector<uint8_t> m41 = header(34, 41);
    put(m41, 8, time);
    put(m41, 14, PackedBytes(V3(plane.v[0], plane.v[1], plane.v[2]), 1.0f));
    uint16_t offset = PackFloatInRange(plane.v[3], -2.5f, 2.5f);
    put(m41, 20, {(uint8_t)offset, (uint8_t)(offset >> 8)});
    put(m41, 22, place);
    auto split = [&] {
        ASSERT_EQ(SplitCar(host_, &plane, 0), 1);
        tNon_car_spec* half = host_->crush_data->split_half_record;
        BrMatrix34Translate(&half->body->matrix, 1.0f, 2.0f, 3.0f);
        SendSplitHalf(half, 0x01020304, kClient_id);
    };
    const struct {
        const char* name;
        std::function<void()> send;
        int route, player;
        std::vector<uint8_t> bytes;
        // Bytes the message does not give a meaning (the unused points).
        int skip_from, skip_to;
    } cases[] = {
        {"32 car impact", [&] { SendCarImpact(host_, &impact); }, eCrush_send_broadcast, -1, m32, 22, 34},
        {"36 bit hangs", [&] { SendBitState(host_, Part(host_, "BONNET"), 40.0f, kClient_id); }, eCrush_send_player,
         kClient_id, m36, 0, 0},
        {"37 bit breaks off", [&] { SendBitBreak(host_, Part(host_, "BONNET")); }, eCrush_send_everybody_and_self, -1,
         m37, 0, 0},
        {"38 bit re-attached", [&] { SendBitReattach(host_, Part(host_, "RBUMPER")); }, eCrush_send_everybody_and_self,
         -1, m38, 0, 0},
        {"43 re-attach all", [&] { SendReattachAll(host_); }, eCrush_send_everybody_and_self, -1, m43, 0, 0},
        {"44 toggle hinged bits", [&] { SendToggleHingedBits(host_); }, eCrush_send_host, -1, m44, 0, 0},
        {"51 bit detaches", [&] { SendBitDetach(host_, Part(host_, "RBUMPER")); }, eCrush_send_everybody_and_self, -1,
         m51, 0, 0},
        {"39 detached bit", [&] { SendDetachedBit(static_cast<tNon_car_spec*>(loose->owner), 0x01020304, -1); },
         eCrush_send_broadcast, -1, m39, 0, 0},
        {"41 split half", split, eCrush_send_player_batch, kClient_id, m41, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent_.clear();
        c.send();
        ASSERT_EQ(sent_.size(), 1u);
        EXPECT_EQ(sent_[0].route, c.route);
        if (c.route == eCrush_send_player || c.route == eCrush_send_player_batch) {
            EXPECT_EQ(sent_[0].player_id, c.player);
        }
        std::vector<uint8_t> got = sent_[0].bytes;
        ASSERT_EQ(got.size(), c.bytes.size());
        for (size_t i = 0; i < got.size(); i++) {
            if ((int)i >= c.skip_from && (int)i < c.skip_to) continue;
            EXPECT_EQ(got[i], c.bytes[i]) << "offset " << i;
        }
    }
    // The impact's unpacked form: its points, their mean and the seed.
    tCrush_impact back;
    ASSERT_EQ(UnpackCarImpact(&back, m32.data() + 8), 1);
    EXPECT_EQ(back.point_count, 2);
    EXPECT_FLOAT_EQ(back.points[0].v[0], 2.5f);
    EXPECT_FLOAT_EQ(back.centre.v[1], 0.0f);
    EXPECT_FLOAT_EQ(back.amount, 10.0f);
    EXPECT_EQ(back.seed, 0xA1B2C3D4u);
    // A point count outside 1..4 unpacks as nothing.
    for (int n : {0, 5, 255}) {
        m32[8] = (uint8_t)n;
        EXPECT_EQ(UnpackCarImpact(&back, m32.data() + 8), 0) << n;
    }
}

// The host's car is hit: it dents itself with the impact as the client
// receives it, so both hold the same vertices and shape points, bit for bit.
TEST_F(CrushMessagesTest, HostAndClientDentTheCarFromOneQuantisedImpact) {
    std::vector<float> before = Snapshot(host_);
    ASSERT_EQ(before, Snapshot(client_));
    for (int i = 0; i < 3; i++) {
        In(true);
        Hit(host_, -0.4f + 0.4f * (float)i, 0.9f);
        Frame();
    }
    std::vector<float> host = Snapshot(host_), client = Snapshot(client_);
    EXPECT_NE(host, before);
    EXPECT_EQ(host, client);
    // The client's own physics does not move its copy: a copy it moves
    // itself keeps its own dents.
    client_->physics_on = 1;
    In(true);
    Hit(host_, 0.1f, 0.9f);
    Frame();
    EXPECT_NE(Snapshot(host_), Snapshot(client_));
}

// A part queued to hang on the host hangs on both machines at the host's
// clock + 120 ms, not before; then it breaks off and goes back alike.
TEST_F(CrushMessagesTest, HostAndClientHangBreakAndReattachAPartAtTheSameTime) {
    In(true);
    QueueBitDetach(Part(host_, "RBUMPER"), host_, 0.0f, 1);
    uint32_t due = gPhysics_clock + 40 + kCrush_apply_delay;
    while (gPhysics_clock + 40 < due) {
        Frame();
        ASSERT_EQ(State(host_, "RBUMPER"), 0);
        ASSERT_EQ(State(client_, "RBUMPER"), 0);
    }
    Frame();
    EXPECT_EQ(gPhysics_clock, due);
    EXPECT_EQ(State(host_, "RBUMPER"), 1);
    EXPECT_EQ(State(client_, "RBUMPER"), 1);
    EXPECT_EQ(client_->crush_data->hanging_bit_count, 1);
    // The host alone decides the break: both break it off 120 ms on.
    In(true);
    SendBitBreak(host_, Part(host_, "RBUMPER"));
    Deliver();
    Frame(kCrush_apply_delay - 40);
    EXPECT_EQ(State(client_, "RBUMPER"), 1);
    Frame();
    EXPECT_EQ(State(host_, "RBUMPER"), 2);
    EXPECT_EQ(State(client_, "RBUMPER"), 2);
    EXPECT_EQ(client_->crush_data->loose_bit_count, 1);
    // Put back, the one part, then every part.
    SendBitReattach(host_, Part(host_, "RBUMPER"));
    Deliver();
    Frame(kCrush_apply_delay);
    EXPECT_EQ(State(host_, "RBUMPER"), 0);
    EXPECT_EQ(State(client_, "RBUMPER"), 0);
    for (tCar_spec* car : {host_, client_}) {
        In(car == host_);
        DetachBit(car, Part(car, "FBUMPER"), nullptr);
    }
    In(true);
    SendReattachAll(host_);
    Deliver();
    Frame(kCrush_apply_delay);
    EXPECT_EQ(State(host_, "FBUMPER"), 0);
    EXPECT_EQ(State(client_, "FBUMPER"), 0);
    EXPECT_EQ(BitBodiesInUse(), 0);
}

// A break for a part the client never saw hang hangs it first, then
// breaks it at the apply time.
TEST_F(CrushMessagesTest, ABreakForAPartNeverSeenHangingHangsItFirst) {
    gNet_mode = 0;
    ASSERT_NE(HangBitOnJoint(host_, Part(host_, "FBUMPER"), 0.0f, nullptr), nullptr);
    In(true);
    SendBitBreak(host_, Part(host_, "FBUMPER"));
    Deliver();
    EXPECT_EQ(State(client_, "FBUMPER"), 1);
    Frame(kCrush_apply_delay);
    EXPECT_EQ(State(host_, "FBUMPER"), 2);
    EXPECT_EQ(State(client_, "FBUMPER"), 2);
}

// A hang the client cannot place clear of other bodies waits and is tried
// again each frame.
TEST_F(CrushMessagesTest, AHangThatCannotBePlacedYetIsRetriedEachFrame) {
    static tTest_wall wall;
    ASSERT_TRUE(wall.Add(V3(49.0f, -100.0f, 0.2f), V3(51.0f, 100.0f, 100.0f)));
    In(true);
    SendBitState(host_, Part(host_, "RBUMPER"), 0.0f, -1);
    Deliver();
    Frame(kCrush_apply_delay);
    EXPECT_EQ(State(host_, "RBUMPER"), 1);
    for (int i = 0; i < 3; i++) {
        Frame();
        EXPECT_EQ(State(client_, "RBUMPER"), 0);
    }
    wall.Remove();
    Frame();
    EXPECT_EQ(State(client_, "RBUMPER"), 1);
}

// A joining player is told of every hanging part of every car, once each.
TEST_F(CrushMessagesTest, AJoiningPlayerGetsOneHangMessagePerHangingPart) {
    gNet_mode = 0;
    for (const char* part : {"RBUMPER", "BONNET"}) {
        ASSERT_NE(HangBitOnJoint(host_, Part(host_, part), 0.0f, nullptr), nullptr);
    }
    In(true);
    SendAllCarsBitStates(kClient_id);
    ASSERT_EQ(sent_.size(), 2u);
    for (const tSent_contents& s : sent_) {
        EXPECT_EQ(s.bytes[1], kCrush_msg_bit_hangs);
        EXPECT_EQ(s.route, eCrush_send_player);
        EXPECT_EQ(s.player_id, kClient_id);
    }
    Deliver();
    Frame(kCrush_apply_delay);
    EXPECT_EQ(State(client_, "RBUMPER"), 1);
    EXPECT_EQ(State(client_, "BONNET"), 1);
}

// A client's hinged-parts key goes to the host, which hangs the bonnet on
// both machines through its own message.
TEST_F(CrushMessagesTest, AClientsHingedPartsKeyIsTheHostsToCarryOut) {
    In(false);
    gSelf_car_spec = client_;
    gCountdown = 0;
    ToggleHingedBits();
    gSelf_car_spec = &gSelf_car;
    EXPECT_EQ(gFlap_event_count, 0);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].route, eCrush_send_host);
    Deliver();
    Frame();  // the host's flap event queues the part, then sends its hang
    Frame(kCrush_apply_delay);
    EXPECT_EQ(State(host_, "BONNET"), 1);
    EXPECT_EQ(State(client_, "BONNET"), 1);
}

// A loose part travels as a body: the client's part comes off at once
// with the host's box and tree, a later state waits for its time, and a
// tree of another size is dropped.
TEST_F(CrushMessagesTest, ALoosePartReachesTheClientAsABodyAtItsTime) {
    gNet_mode = 0;
    tCollision_object* body = DetachBit(host_, Part(host_, "RBUMPER"), nullptr);
    ASSERT_NE(body, nullptr);
    auto* record = static_cast<tNon_car_spec*>(body->owner);
    In(true);
    body->matrix.m[3][0] = 3.0f;
    SendDetachedBit(record, -1, kClient_id);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].bytes.size(), (size_t)kCrush_msg_detached_bit_head + 12);
    EXPECT_EQ(sent_[0].route, eCrush_send_player_batch);
    Deliver();
    ASSERT_EQ(State(client_, "RBUMPER"), 2);
    tCollision_object* copy = client_->crush_data->loose_bits[0].body;
    EXPECT_EQ(copy->matrix.m[3][0], 3.0f);
    for (int a = 0; a < 3; a++) {
        EXPECT_NEAR(copy->shapes->box.min.v[a], body->shapes->box.min.v[a], 20.0f / 65535.0f);
        EXPECT_NEAR(copy->shapes->box.max.v[a], body->shapes->box.max.v[a], 20.0f / 65535.0f);
    }
    // A state for later.
    body->matrix.m[3][0] = 4.0f;
    SendDetachedBit(record, (int32_t)(gPhysics_clock + kCrush_apply_delay), -1);
    Deliver();
    EXPECT_EQ(copy->matrix.m[3][0], 3.0f);
    Frame(kCrush_apply_delay);
    EXPECT_EQ(copy->matrix.m[3][0], 4.0f);
    // The tree of another size: dropped whole.
    body->matrix.m[3][0] = 5.0f;
    SendDetachedBit(record, -1, -1);
    ASSERT_EQ(sent_.size(), 1u);
    sent_[0].bytes.resize(sent_[0].bytes.size() - 2);
    sent_[0].bytes[0] = (uint8_t)sent_[0].bytes.size();
    Deliver();
    EXPECT_EQ(copy->matrix.m[3][0], 4.0f);
    // Every loose part to a joining player (the two worlds here share one
    // list of loose objects: both cars' parts).
    SendAllDetachedBits(kClient_id);
    EXPECT_EQ(sent_.size(), 2u);
    sent_.clear();
}

// The loose part's placement from message 40 (never on the host, never
// with a value that is not a number).
TEST_F(CrushMessagesTest, ALoosePartsMatrixIsTakenOnlyWhenFinite) {
    for (tCar_spec* car : {host_, client_}) {
        In(car == host_);
        ASSERT_NE(DetachBit(car, Part(car, "FBUMPER"), nullptr), nullptr);
    }
    std::vector<uint8_t> m(kCrush_msg_bit_matrix_size, 0);
    m[0] = kCrush_msg_bit_matrix_size;
    m[1] = kCrush_msg_bit_matrix;
    m[4] = kOwner_id;
    m[8] = (uint8_t)CrushId("FBUMPER");
    for (int i = 0; i < 12; i++) {
        float v = (float)(i + 1);
        std::memcpy(&m[12 + 4 * i], &v, 4);
    }
    br_actor* part = Part(client_, "FBUMPER");
    br_matrix34 before = part->t.t.mat;
    std::vector<uint8_t> bad = m;
    float nan = std::nanf("");
    std::memcpy(&bad[12 + 4 * 7], &nan, 4);
    In(false);
    ReceiveDetachedBitMatrix(bad.data(), bad.size());
    EXPECT_EQ(std::memcmp(&before, &part->t.t.mat, sizeof(before)), 0);
    In(true);
    br_matrix34 host_before = Part(host_, "FBUMPER")->t.t.mat;
    ReceiveDetachedBitMatrix(m.data(), m.size());
    EXPECT_EQ(std::memcmp(&host_before, &Part(host_, "FBUMPER")->t.t.mat, sizeof(host_before)), 0);
    In(false);
    ReceiveDetachedBitMatrix(m.data(), m.size());
    EXPECT_EQ(part->t.t.mat.m[0][0], 1.0f);
    EXPECT_EQ(part->t.t.mat.m[3][2], 12.0f);
}

// A split half splits a whole client car along its plane and places the
// client's half as the host's.
TEST_F(CrushMessagesTest, ASplitHalfSplitsTheClientAndPlacesItsHalf) {
    float line[3] = {1.0f, 0.0f, 0.0f};
    br_vector4 plane;
    ASSERT_EQ(ComputeSplitPlane(host_, 0, line, &plane), 1);
    ASSERT_EQ(SplitCar(host_, &plane, 0), 1);
    tNon_car_spec* half = host_->crush_data->split_half_record;
    ASSERT_NE(half, nullptr);
    half->body->matrix.m[3][1] = 7.0f;
    SendAllSplitHalves(kClient_id);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].bytes.size(), (size_t)kCrush_msg_split_half_head + 12);
    Deliver();
    tCrush_data* data = client_->crush_data;
    ASSERT_TRUE(data->split);
    EXPECT_EQ(std::memcmp(&data->split_plane, &plane, sizeof(plane)), 0);
    ASSERT_NE(data->split_half_record, nullptr);
    EXPECT_EQ(data->split_half_record->body->matrix.m[3][1], 7.0f);
}

// The client hangs a part on the joint the host's vectors give, not on
// one of its own making.
TEST_F(CrushMessagesTest, AHangTakesItsJointFromTheReceivedVectors) {
    In(true);
    SendBitState(host_, Part(host_, "RBUMPER"), 0.0f, kClient_id);
    ASSERT_EQ(sent_.size(), 1u);
    std::vector<uint8_t> anchor = PackedBytes(V3(0.1f, 0.2f, 0.3f), 10.0f);
    std::copy(anchor.begin(), anchor.end(), sent_[0].bytes.begin() + 16);
    Deliver();
    Frame(kCrush_apply_delay);
    ASSERT_EQ(State(client_, "RBUMPER"), 1);
    const br_vector3& point = client_->crush_data->hanging_bits[0].body->joint->body_point;
    EXPECT_NEAR(point.v[0], 0.1f, 20.0f / 65535.0f);
    EXPECT_NEAR(point.v[1], 0.2f, 20.0f / 65535.0f);
    EXPECT_NEAR(point.v[2], 0.3f, 20.0f / 65535.0f);
}

}  // namespace
