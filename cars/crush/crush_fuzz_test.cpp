// Hostile crush messages, crush-state records and replay payloads: cut
// short, too long, random, with ids and counts out of range. Each is
// dropped whole or applied as a sound message would be; none faults
// memory or ends the game (run under the sanitizers too).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "cars/crush/crush_net_test_support.h"
#include "platform/fuzz_test_support.h"

namespace {

// Feeds damaged input to the code that reads crush data from the network and from replays, and
// checks that what is refused changes nothing. The fixture gets real messages from the host's own
// send functions, which collect in sent_, and Offer hands each variant to both worlds. The first
// test varies those messages and then repairs both cars, the second varies packed crush-state
// records and compares hull points around each refusal, and the third feeds payloads to the replay
// functions for a real model. The random sources start from fixed seeds, so a failing input comes
// back on the next run.
class CrushFuzzTest : public CrushNetTest {
  protected:
    // A sound contents of each kind, as the host builds them.
    std::vector<std::vector<uint8_t>> SoundContents() {
        // Building the messages uses up the host car: it loses its door and is cut in two along
        // the way, so call this once in a test.
        sent_.clear();
        tCrush_impact impact{};
        impact.point_count = 2;
        impact.points[1] = V3(0.1f, 0.0f, -0.3f);
        impact.amount = 0.5f;
        impact.direction = V3(0.0f, 0.0f, 1.0f);
        SendCarImpact(host_, &impact);
        SendBitState(host_, Part(host_, "RBUMPER"), 5.0f, -1);
        SendBitBreak(host_, Part(host_, "FBUMPER"));
        SendBitReattach(host_, Part(host_, "RBUMPER"));
        SendReattachAll(host_);
        SendToggleHingedBits(host_);
        SendBitDetach(host_, Part(host_, "DOOR"));
        // A loose part, its matrix and a split half.
        int mode = gNet_mode;
        // The part is detached with the net mode at 0 and announced by the explicit send below;
        // the caller counts on exactly ten contents.
        gNet_mode = 0;
        tCollision_object* body = DetachBit(host_, Part(host_, "DOOR"), nullptr);
        gNet_mode = mode;
        EXPECT_NE(body, nullptr);
        SendDetachedBit(static_cast<tNon_car_spec*>(body->owner), (int32_t)(gPhysics_clock + 80), -1);
        // This one is laid out by hand: size in byte 0, type in byte 1, player id from byte 4,
        // crush id in byte 8. The id is written as one byte because the zero fill supplies the
        // other three.
        std::vector<uint8_t> matrix(kCrush_msg_bit_matrix_size, 0);
        matrix[0] = kCrush_msg_bit_matrix_size;
        matrix[1] = kCrush_msg_bit_matrix;
        matrix[4] = kOwner_id;
        matrix[8] = crush::EntryOf(Part(host_, "DOOR"))->crush_id;
        sent_.push_back({matrix, eCrush_send_broadcast, -1});
        float line[3] = {1.0f, 0.0f, 0.0f};
        br_vector4 plane;
        EXPECT_EQ(ComputeSplitPlane(host_, 0, line, &plane), 1);
        EXPECT_EQ(SplitCar(host_, &plane, 0), 1);
        SendSplitHalf(host_->crush_data->split_half_record, -1, -1);
        std::vector<std::vector<uint8_t>> out;
        for (const tSent_contents& s : sent_) out.push_back(s.bytes);
        sent_.clear();
        return out;
    }
    // Hands a contents to both worlds and lets any due work happen.
    void Offer(std::vector<uint8_t> c, size_t size) {
        c.resize(std::max<size_t>(c.size(), 2));
        // The receivers get a separate copy of just the offered length, so that a read past the
        // stated size can be caught as an overrun. A 20-byte contents offered with size 5 becomes
        // a 5-byte buffer, and size 0 an empty one.
        std::vector<uint8_t> exact(c.begin(), c.begin() + std::min(size, c.size()));
        for (bool host : {true, false}) {
            In(host);
            // Each receiver of every type, whatever the type byte says.
            ReceiveCarImpact(exact.data(), exact.size());
            ReceiveBitHang(exact.data(), exact.size());
            ReceiveBitDetach(exact.data(), exact.size());
            ReceiveBitBreak(exact.data(), exact.size());
            ReceiveBitReattach(exact.data(), exact.size());
            ReceiveReattachAll(exact.data(), exact.size());
            ReceiveToggleHingedBits(exact.data(), exact.size());
            ReceiveDetachedBit(exact.data(), exact.size());
            ReceiveDetachedBitMatrix(exact.data(), exact.size());
            ReceiveSplitHalf(exact.data(), exact.size());
        }
        In(true);
    }
};

TEST_F(CrushFuzzTest, HostileMessagesAreDroppedOrAppliedSafely) {
    tTest_random random{0x9E3779B9u};
    std::vector<std::vector<uint8_t>> sound = SoundContents();
    // Seven plain sends, the loose part, its matrix and the split half make ten. A kind that
    // stopped being sent would otherwise go untested without notice.
    ASSERT_EQ(sound.size(), 10u);
    for (const std::vector<uint8_t>& c : sound) {
        // Cut short at every length, and one or two bytes too long.
        for (size_t n = 0; n < c.size(); n++) Offer(c, n);
        for (size_t extra : {1u, 2u}) {
            std::vector<uint8_t> longer = c;
            for (size_t i = 0; i < extra; i++) longer.push_back(random.Byte());
            // The size byte is brought into line with the real length, so the message agrees with
            // itself and is wrong only for its type.
            longer[0] = (uint8_t)longer.size();
            Offer(longer, longer.size());
        }
        // Unknown players, parts out of range, and random bodies of the
        // right size and type.
        for (int32_t id : {0, -1, 12, kOwner_id + 1, 0x7FFFFFFF}) {
            std::vector<uint8_t> other = c;
            // Overwrites all four bytes of the id, so every sound contents must be at least eight
            // bytes long.
            std::memcpy(&other[4], &id, 4);
            Offer(other, other.size());
        }
        for (uint8_t crush_id : {0, 200, 233, 255}) {
            // Byte 8 exists only in contents of nine bytes or more; the shorter kinds carry no
            // part to falsify.
            if (c.size() <= 8) break;
            std::vector<uint8_t> other = c;
            other[8] = crush_id;
            Offer(other, other.size());
        }
        for (int i = 0; i < 200; i++) {
            std::vector<uint8_t> noise = random.Bytes(c.size());
            // Keeping the size and type bytes lets the noise get past a check of the header and
            // reach the code that reads the body.
            noise[0] = c[0];
            noise[1] = c[1];
            if (i % 2 == 0) std::memcpy(&noise[4], &c[4], 4);                     // a known player
            if (i % 4 == 0 && c.size() > 12) std::memcpy(&noise[12], &c[12], 4);  // due soon
            Offer(noise, noise.size());
            // Runs a frame in 10 of the 200 rounds (i = 0, 20, ... 180), so that work queued by
            // earlier noise is carried out in the middle of the stream and not only at its end.
            if (i % 20 == 0) Frame(kCrush_apply_delay);
        }
    }
    for (int i = 0; i < 300; i++) {
        std::vector<uint8_t> noise = random.Bytes(random.Next() % 64);
        Offer(noise, noise.size());
    }
    Frame(kCrush_apply_delay);
    Frame();
    // Still whole enough to be put back.
    for (tCar_spec* car : {host_, client_}) {
        In(car == host_);
        gNet_mode = 0;
        RepairCarCompletely(car);
        EXPECT_EQ(car->crush_data->hanging_bit_count + car->crush_data->loose_bit_count, 0);
    }
}

TEST_F(CrushFuzzTest, HostileCrushStateRecordsChangeNothingUnlessTheyFit) {
    tTest_random random{0x2545F491u};
    Hit(host_, 0.2f, 0.9f);
    UpdateCrush();
    sent_.clear();
    std::vector<uint8_t> sound(CountCrushStateBytes(host_));
    ASSERT_EQ(PackCrushState(sound.data(), sound.size(), host_), (int)sound.size());
    // A byte image of the body's polyhedron points, with each hull's point count, so that a change
    // to a single coordinate shows up in a plain vector comparison.
    auto points = [](const tCar_spec* car) {
        std::vector<uint8_t> bytes;
        for (tCollision_shape* s = car->body->shapes; s != nullptr; s = s->next) {
            if (s->type != kShape_polyhedron) continue;
            const tConvex_hull& h = ((tCollision_shape_polyhedron*)s)->hull;
            const uint8_t* p = reinterpret_cast<const uint8_t*>(h.points);
            bytes.insert(bytes.end(), p, p + sizeof(br_vector3) * h.point_count);
            bytes.push_back((uint8_t)h.point_count);
        }
        return bytes;
    };
    auto offer = [&](const std::vector<uint8_t>& record) {
        std::vector<uint8_t> before = points(client_);
        CrushStateRecordSize(record.data(), record.size());
        // The serial is worked out afresh for each offer, because an earlier record that was
        // accepted may have moved the counter.
        uint16_t serial = (uint16_t)(client_->crush_data->net_counters[1] + 2);
        // Only a refusal is checked: a return of 0 must leave every point as it was. Random bytes
        // that happen to fit may change the car.
        if (UnpackCrushState(client_, record.data(), record.size(), serial) == 0) {
            EXPECT_EQ(points(client_), before) << record.size();
        }
    };
    // The record of a car that is not split.
    for (size_t n = 0; n < sound.size(); n++) offer(std::vector<uint8_t>(sound.begin(), sound.begin() + n));
    std::vector<uint8_t> longer = sound;
    longer.push_back(0);
    offer(longer);
    // Split records start with a byte of at most 4, as asserted further down, so these values lie
    // on both sides of that limit.
    for (int first : {0, 1, 4, 5, 255}) {
        std::vector<uint8_t> other = sound;
        other[0] = (uint8_t)first;
        offer(other);
    }
    for (int i = 0; i < 300; i++) offer(random.Bytes(random.Next() % 400));
    // The split form, against a split car: shape counts and point counts
    // past what its shapes hold.
    float line[3] = {1.0f, 0.0f, 0.0f};
    br_vector4 plane;
    ASSERT_EQ(ComputeSplitPlane(client_, 0, line, &plane), 1);
    // Both cars are cut by the one plane computed from the client, so the host's record describes
    // a car split as the client's is.
    ASSERT_EQ(SplitCar(client_, &plane, 0), 1);
    ASSERT_EQ(SplitCar(host_, &plane, 0), 1);
    std::vector<uint8_t> split(CountCrushStateBytes(host_));
    ASSERT_EQ(PackCrushState(split.data(), split.size(), host_), (int)split.size());
    ASSERT_LE(split[0], 4);
    for (size_t n = 0; n < split.size(); n++) offer(std::vector<uint8_t>(split.begin(), split.begin() + n));
    for (int count : {0, 4, 200, 255}) {
        std::vector<uint8_t> other = split;
        other[1] = (uint8_t)count;
        offer(other);
    }
    for (int i = 0; i < 300; i++) {
        std::vector<uint8_t> noise = random.Bytes(random.Next() % 200);
        // Brings the first byte into 0 to 4, the range of a split record; wholly random bytes
        // would seldom land there. An empty record has no first byte to adjust.
        if (!noise.empty()) noise[0] %= 5;
        offer(noise);
    }
    // Bend bytes and split planes of any value.
    for (int i = 0; i < 100; i++) {
        std::vector<uint8_t> bend = random.Bytes(kBend_state_size), cut = random.Bytes(kSplit_plane_size);
        ReceiveCarCrushState(client_, (int)(random.Next() & 7), bend.data(), cut.data(), (uint16_t)(2 * i + 1), nullptr,
                             0);
    }
}

TEST_F(CrushFuzzTest, HostileReplayPayloadsAreSkippedOrApplied) {
    tTest_random random{0x1234567u};
    br_model* model = Body(host_);
    uint32_t handle = ReplayModelHandle(model);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(ReplayModelFromHandle(handle), model);
    EXPECT_EQ(ReplayModelFromHandle(handle + 4096), nullptr);
    for (int i = 0; i < 400; i++) {
        // Two lengths follow the model's vertex count and the third is random, from 0 to 63. Even
        // rounds also carry the real handle, so each length is tried with and without it: i = 0
        // gives 10 + 2n bytes with the handle, i = 4 gives 4 + 6n with it, i = 3 and i = 1 the
        // same lengths without.
        size_t n = i % 3 == 0 ? 10 + 2 * model->nvertices : i % 3 == 1 ? 4 + 6 * model->nvertices : random.Next() % 64;
        std::vector<uint8_t> payload = random.Bytes(n);
        if (i % 2 == 0 && n >= 4) std::memcpy(payload.data(), &handle, 4);
        ReplayCrush(payload.data(), payload.size());
        UnreplayCrush(payload.data(), payload.size());
        ReplayVertexOffsets(payload.data(), payload.size());
        UnreplayVertexOffsets(payload.data(), payload.size());
    }
}

}  // namespace
