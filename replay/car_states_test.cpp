/*
 * Records short runs of frames with one player and one opponent, then reads the pipe back to check
 * its bytes and the searches over it. CarStatesTest puts its own cars into the game's globals and
 * gives them replay ids; its Frame writes the states and then the time that closes the frame.
 * ReplaySearchTest builds on it with a fixed recording from 1000 to 1400 ms that holds one car
 * incident and one pedestrian incident. The searches get their cursor, direction and time as
 * arguments, so no replay clock is needed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ai/opponent_records.h"
#include "cars/test_car_test_support.h"
#include "kit/actor.h"
#include "replay/pipe_search.h"
#include "replay/pipe_test_support.h"
#include "replay/replay.h"

namespace {

// The cars are members of the fixture while the globals point at them, so the old values are kept
// here and put back at the end.
class CarStatesTest : public PipeTest {
  protected:
    void SetUp() override {
        PipeTest::SetUp();
        saved_self_ = gSelf_car_spec;
        saved_opponents_ = gNum_opponent_specs;
        saved_spec_ = gOpponent_specs[0].car_spec;
        gSelf_car_spec = &player_;
        gNum_opponent_specs = 1;
        gOpponent_specs[0].car_spec = &opponent_;
        player_.At(0.0f, 0.0f, 0.0f).WithBody();
        opponent_.At(0.0f, 0.0f, 0.0f).WithBody();
        // Comes after the globals are set, because the ids follow from a car's category and place
        // in its list.
        InitCarReplayIds();
    }
    void TearDown() override {
        gSelf_car_spec = saved_self_;
        gNum_opponent_specs = saved_opponents_;
        gOpponent_specs[0].car_spec = saved_spec_;
        PipeTest::TearDown();
    }
    // One recorded frame ending at time t.
    void Frame(uint32_t t) {
        // The time must come last: the searches take a chunk's time from the frame-time chunk that
        // closes its frame.
        PipeAllCarStates();
        PipeEvent(kPipe_frame_time, 0, {PipeValue(4, 0, t)});
    }
    std::vector<int> Types() {
        std::vector<int> types;
        for (const tListed_chunk& c : ListPipeChunks()) {
            types.push_back(c.type);
        }
        return types;
    }

    TestCar player_{eDriver_local_human};
    TestCar opponent_{eDriver_oppo};
    tCar_spec* saved_self_ = nullptr;
    int saved_opponents_ = 0;
    tCar_spec* saved_spec_ = nullptr;
};

TEST_F(CarStatesTest, EveryVehicleHasItsReplayId) {
    // The player is category 0, index 0. The opponent is category 2, index 0, hence 512.
    EXPECT_EQ(player_.car_ID, 0);
    EXPECT_EQ(opponent_.car_ID, 2 * 256);
    EXPECT_EQ(CarOfReplayId(0), &player_);
    EXPECT_EQ(CarOfReplayId(512), &opponent_);
    EXPECT_TRUE(player_.damage_piped);
    EXPECT_FALSE(opponent_.damage_piped);
}

TEST_F(CarStatesTest, ACarStateEncodesSpeedRevsGearAndTheFlag) {
    // The words follow from the scaling: 0.125 * 468100 is 58512.5 and is cut to 58512, 12345 / 10
    // is cut to 1234, and gear 0 is stored as 1.
    struct tCase {
        float speed, revs;
        int gear, sliding;
        uint32_t speed_word, word;
    } cases[] = {
        {0.015625f, 5000.0f, 2, 0, 7314, 500 | 3 << 12},
        {0.125f, 12345.0f, 0, 1, 58512, 1234 | 0x800 | 1 << 12},
        {0.0f, 800.0f, -1, 0, 0, 80},
        {1.0f, 30000.0f, 20, 1, 65535, 2047 | 0x800 | 15 << 12},  // beyond the fields: their largest
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.speed_word);
        // Empties the pipe so that the oldest chunk is the one this case records.
        ResetPipeBuffer();
        player_.At(1.0f, 2.0f, 3.0f);
        player_.speed = c.speed;
        player_.revs = c.revs;
        player_.gear = c.gear;
        player_.sliding = c.sliding;
        player_.light_flags = kLight_brake;
        player_.body->velocity = {{4.0f, 5.0f, 6.0f}};
        PipeAllCarStates();
        uint32_t chunk = OldestPipeChunk();
        ASSERT_EQ(PipeChunkType(chunk), kPipe_car_state);
        ASSERT_EQ(PipeChunkCount(chunk), 2u);
        tPipe_reader e = PipeChunkEvents(chunk);
        EXPECT_EQ(e.U32(), 0u);
        br_matrix34 m = e.Matrix();
        EXPECT_EQ(m.m[3][2], 3.0f);
        EXPECT_EQ(e.Vector().v[1], 5.0f);
        EXPECT_EQ(e.U16(), c.speed_word);
        EXPECT_EQ(e.U16(), c.word);
        EXPECT_EQ(e.U32(), uint32_t{kLight_brake});
        // Finding the next car's id here also proves that the player's event has exactly the
        // expected length.
        EXPECT_EQ(e.U32(), 512u);  // the opponent next
    }
}

TEST_F(CarStatesTest, OnlyThePlayersDamageChangesAreRecorded) {
    player_.zorevu_units[3].zorevu_level = 0;
    Frame(40);
    // The baseline is 0, so these levels show up as deltas of 20 and 7. The opponent's changes
    // must leave no trace.
    player_.zorevu_units[3].zorevu_level = 20;
    player_.zorevu_units[5].zorevu_level = 7;
    opponent_.zorevu_units[0].zorevu_level = 50;
    Frame(80);
    Frame(120);
    opponent_.zorevu_units[0].zorevu_level = 60;
    Frame(160);
    // Only the second frame has a damage chunk, since in the third the levels stand still. No
    // transform chunk is listed either, as neither body has children.
    std::vector<int> want = {kPipe_car_state, kPipe_frame_time, kPipe_car_state, kPipe_car_damage, kPipe_frame_time,
                             kPipe_car_state, kPipe_frame_time, kPipe_car_state, kPipe_frame_time};
    EXPECT_EQ(Types(), want);
    // Three steps from the oldest chunk: state, time, state, damage.
    uint32_t damage = NextPipeChunk(NextPipeChunk(NextPipeChunk(OldestPipeChunk())));
    ASSERT_EQ(PipeChunkCount(damage), 1u);
    tPipe_reader e = PipeChunkEvents(damage);
    EXPECT_EQ(e.U32(), 0u);
    int8_t deltas[12];
    for (int8_t& d : deltas) {
        d = static_cast<int8_t>(e.U8());
    }
    EXPECT_EQ(deltas[3], 20);
    EXPECT_EQ(deltas[5], 7);
    EXPECT_EQ(deltas[0], 0);
    EXPECT_FALSE(e.bad);
}

TEST_F(CarStatesTest, CarPartsRecordTheirTransformUnderTheCarsId) {
    tCollision_object part = {};
    br_actor* actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    actor->t.t.mat.m[3][0] = 9.0f;
    part.actor = actor;
    part.owner_kind = 1;
    player_.body->first_child = &part;
    PipeAllCarStates();
    // The part lives on the stack, so it is unhooked before an ASSERT can leave the test early.
    player_.body->first_child = nullptr;
    // Transforms are written last, so their chunk is the one just before the write position.
    uint32_t chunk = PreviousPipeChunk(PipeWritePosition());
    ASSERT_EQ(PipeChunkType(chunk), kPipe_actor_transform);
    tPipe_reader e = PipeChunkEvents(chunk);
    // The event holds the car's id, then the actor's handle, then the matrix.
    EXPECT_EQ(e.U32(), 0u);
    EXPECT_EQ(ReplayObjectOf(e.U32()), actor);
    EXPECT_EQ(e.Matrix().m[3][0], 9.0f);
    BrActorFree(actor);
}

// Frames every 40 ms from 1000 to 1400, the player moving along x by 0.1
// a frame and the opponent parked outside the world.
class ReplaySearchTest : public CarStatesTest {
  protected:
    void SetUp() override {
        CarStatesTest::SetUp();
        pedestrian_ = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        striker_ = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        opponent_.At(1003.0f, 1001.0f, 1002.0f);
        for (uint32_t t = 1000; t <= 1400; t += 40) {
            // The player's x is (t - 1000) / 100, so 2.0 at 1200 and 2.4 at 1240; the expected
            // positions below rest on this.
            player_.At(static_cast<float>(t - 1000) / 100.0f, 0.0f, 0.0f);
            // Incidents are piped before Frame, so they fall into the frame that ends at this t.
            if (t == 1120) {
                br_vector3 point = {{5.0f, 6.0f, 7.0f}};
                PipeCarIncident(&opponent_, &point, 0.25f);
            }
            if (t == 1280) {
                PipePedIncident(pedestrian_, striker_);
            }
            Frame(t);
        }
    }
    void TearDown() override {
        BrActorFree(pedestrian_);
        BrActorFree(striker_);
        CarStatesTest::TearDown();
    }
    br_actor* pedestrian_ = nullptr;
    br_actor* striker_ = nullptr;
};

TEST_F(ReplaySearchTest, TheDepartureIsTheFirstRecordBeyondTheDistanceInTheWindow) {
    // Both limits are strict. At 1200 the squared distance is exactly 4 and does not count, so the
    // departure is at 1240. Starting 200 ms on skips the record at 1200 itself, while a window
    // ending at 1200 still includes it. Backwards from x = 4, 3.2 is too near (0.64) and 2.8 is
    // far enough (1.44).
    struct tCase {
        const char* what;
        int forwards;
        uint32_t now;
        tCar_spec* car;
        br_vector3 reference;
        float distance_squared;
        int offset, window;
        int found;
        br_vector3 position;
        uint32_t time;
    } cases[] = {
        {"forwards", 1, 1000, &player_, {{0, 0, 0}}, 4.0f, 0, 1000, 1, {{2.4f, 0, 0}}, 1240},
        {"from an offset", 1, 1000, &player_, {{0, 0, 0}}, 0.0f, 200, 1000, 1, {{2.4f, 0, 0}}, 1240},
        {"the window ends first: its last record", 1, 1000, &player_, {{0, 0, 0}}, 4.0f, 0, 200, 0, {{2, 0, 0}}, 1200},
        {"nothing ahead: the reference", 1, 1400, &player_, {{7, 8, 9}}, 1.0f, 0, 1000, 0, {{7, 8, 9}}, 0},
        {"backwards", 0, 1400, &player_, {{4, 0, 0}}, 1.0f, 0, 1000, 1, {{2.8f, 0, 0}}, 1280},
        {"outside the world", 1, 1000, &opponent_, {{0, 0, 0}}, 1.0f, 0, 1000, 1, {{3, 1, 2}}, 1040},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the forward searches from 1000 start at the oldest chunk; the others start at the
        // write position.
        uint32_t cursor = c.forwards && c.now == 1000 ? OldestPipeChunk() : PipeWritePosition();
        br_vector3 position;
        // A value other than 0, so the case with nothing ahead shows that the time is really
        // written.
        uint32_t time = 7;
        EXPECT_EQ(FindCarDepartureFrom(cursor, c.forwards, c.now, c.car, &c.reference, c.distance_squared, c.offset,
                                       c.window, &position, &time),
                  c.found);
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(position.v[i], c.position.v[i], 1e-4f);
        }
        EXPECT_EQ(time, c.time);
    }
}

TEST_F(ReplaySearchTest, TheNextIncidentLiesPastTheOffsetInTheDirectionOfPlay) {
    int kind = -1, offset = 0;
    float strength = 0.0f;
    tPiped_incident_subject subject;
    ASSERT_TRUE(FindNextIncidentFrom(OldestPipeChunk(), 1, 1000, 0, &kind, &strength, &subject, &offset));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(strength, 0.25f);
    EXPECT_EQ(subject.car, &opponent_);
    EXPECT_EQ(subject.position.v[2], 7.0f);
    EXPECT_EQ(offset, 120);

    // An offset equal to the last incident's steps past it: 1120 is not beyond 1120, so the one at
    // 1280 comes next.
    ASSERT_TRUE(FindNextIncidentFrom(OldestPipeChunk(), 1, 1000, 120, &kind, &strength, &subject, &offset));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(subject.pedestrian, pedestrian_);
    EXPECT_EQ(subject.striker, striker_);
    EXPECT_EQ(offset, 280);

    // Backwards from 1400 the pedestrian's incident at 1280 is met first, 120 ms back.
    ASSERT_TRUE(FindNextIncidentFrom(PipeWritePosition(), 0, 1400, 0, &kind, &strength, &subject, &offset));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(offset, -120);
    EXPECT_FALSE(FindNextIncidentFrom(PipeWritePosition(), 1, 1400, 0, &kind, &strength, &subject, &offset));

    // A pedestrian gone is no incident.
    ForgetReplayHandle(pedestrian_);
    // The car incident at 1120 is still recorded, but the search ends at the one it cannot
    // resolve.
    EXPECT_FALSE(FindNextIncidentFrom(PipeWritePosition(), 0, 1400, 0, &kind, &strength, &subject, &offset));
}

}  // namespace
