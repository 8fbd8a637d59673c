#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "kit/actor.h"
#include "platform/game_clock.h"
#include "platform/random.h"
#include "replay/pipe_test_support.h"
#include "replay/replay.h"
#include "world/smash_test_support.h"
#include "world/track.h"

namespace {

class SmashPiecesTest : public SmashTest {
  protected:
    void SetUp() override {
        SmashTest::SetUp();
        InitDebrisPool();
    }
    void TearDown() override {
        ProcessDebrisPieces(1);
        std::memset(static_cast<void*>(gDebris_pieces), 0, sizeof(gDebris_pieces));
        std::memset(static_cast<void*>(gDecal_actors), 0, sizeof(gDecal_actors));
        for (br_actor* a : actors_) BrActorFree(a);
        SmashTest::TearDown();
    }
    int InUse() {
        int n = 0;
        for (const tDebris_piece& p : gDebris_pieces) n += p.end_time != 0;
        return n;
    }
    // A ghost-part entry of three pieces of one part actor.
    tShrapnel_spec GhostParts() {
        tShrapnel_spec spec{};
        spec.type = kShrapnel_ghostparts;
        spec.launch = {{0.0f, 0.0f}, 1.0f, 5.0f, 2.0f, 0.0f, 0.3f};
        spec.clump.clumping = kClump_sphere;
        spec.clump.radius = 1.0f;
        spec.lifetime_ms[0] = 100;
        spec.lifetime_ms[1] = 200;
        spec.count_range[0] = spec.count_range[1] = 3;
        br_actor* part = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        part->model = Faces("SPLINTER", 1, nullptr, false);
        actors_.push_back(part);
        parts_[0] = part;
        spec.actors = parts_;
        spec.actor_count = 1;
        return spec;
    }
    std::vector<br_vector3> Throw(tShrapnel_spec* spec, uint32_t seed) {
        br_vector3 v = {{1.0f, 0.0f, 0.0f}}, point = {}, body = {{0.0f, 0.0f, 1.0f}};
        CreateSmashPieces(nullptr, spec, seed, &v, &point, nullptr, nullptr, GameClockMs(), nullptr, nullptr, 10.0f,
                          &body, 0);
        std::vector<br_vector3> velocities;
        for (const tDebris_piece& p : gDebris_pieces) {
            if (p.end_time != 0) velocities.push_back(p.velocity);
        }
        return velocities;
    }
    br_actor* parts_[1];
    std::vector<br_actor*> actors_;
};

TEST_F(SmashPiecesTest, APiecesPriorityDecidesWhoGivesWay) {
    for (int i = 0; i < kDebris_piece_count; i++) {
        ASSERT_NE(NewDebrisPiece(nullptr, 1, 4), nullptr);
    }
    EXPECT_EQ(NewDebrisPiece(nullptr, 2, 3), nullptr);  // a shard finds no room
    EXPECT_EQ(NewDebrisPiece(nullptr, 2, 4), nullptr);  // nor another ghost part
    ProcessDebrisPieces(1);
    EXPECT_EQ(InUse(), 0);
    for (int i = 0; i < kDebris_piece_count; i++) {
        NewDebrisPiece(nullptr, 1, i == 7 ? 3 : 4);
    }
    tDebris_piece* taken = NewDebrisPiece(nullptr, 2, 4);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken, &gDebris_pieces[7]);
    EXPECT_EQ(taken->group, 2);
}

TEST_F(SmashPiecesTest, APieceHidesThenEndsAndARewindEndsItsGroup) {
    tDebris_piece* a = NewDebrisPiece(nullptr, 5, 4);
    tDebris_piece* b = NewDebrisPiece(nullptr, 5, 4);
    uint32_t now = GameClockMs();
    a->hide_time = now;
    a->end_time = now + 100000;
    b->hide_time = now + 100000;
    b->end_time = now + 100000;
    ProcessDebrisPieces(0);
    EXPECT_EQ(a->actor->render_style, BR_RSTYLE_NONE);
    EXPECT_EQ(b->actor->render_style, BR_RSTYLE_FACES);
    // the replay went back before the throw: both pieces of the group end
    a->start_time = now + 50000;
    ProcessDebrisPieces(0);
    EXPECT_EQ(InUse(), 0);
    EXPECT_EQ(a->actor->parent, nullptr);
}

TEST_F(SmashPiecesTest, OneSeedThrowsTheSamePiecesAndLeavesTheGeneratorGoingOn) {
    tShrapnel_spec spec = GhostParts();
    SeedRandom(99);
    std::vector<br_vector3> first = Throw(&spec, 42);
    int after_first = NextRandom();
    ASSERT_EQ(first.size(), 3u);
    ProcessDebrisPieces(1);
    SeedRandom(99);
    std::vector<br_vector3> second = Throw(&spec, 42);
    ASSERT_EQ(second.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(std::memcmp(&first[i], &second[i], sizeof(br_vector3)), 0) << i;
    }
    EXPECT_EQ(NextRandom(), after_first);
    ProcessDebrisPieces(1);
    std::vector<br_vector3> other = Throw(&spec, 43);
    EXPECT_NE(std::memcmp(&first[0], &other[0], sizeof(br_vector3)), 0);
}

TEST_F(SmashPiecesTest, ALaunchFromItsOwnReferenceStaysFinite) {
    tLaunch_spec launch = {{1.0f, 2.0f}, 1.0f, 0.5f, 1.0f, 1.0f, 0.2f};
    br_vector3 v = {{1.0f, 2.0f, 3.0f}}, here = {{4.0f, 5.0f, 6.0f}}, zero = {};
    for (int i = 0; i < 100; i++) {
        br_vector3 out, spin;
        CalcLaunchMotion(&launch, &v, &out, &spin, 1.0f, &zero, &here, &here);
        for (int k = 0; k < 3; k++) {
            ASSERT_TRUE(std::isfinite(out.v[k]) && std::isfinite(spin.v[k])) << i;
        }
    }
}

std::vector<br_matrix34> Matrices(int group) {
    std::vector<br_matrix34> matrices;
    for (const tDebris_piece& p : gDebris_pieces) {
        if (p.end_time != 0 && p.group == group) matrices.push_back(p.actor->t.t.mat);
    }
    return matrices;
}

TEST_F(SmashPiecesTest, ARecordedThrowPlaysForwardsAsThrownThenBackwardsEnds) {
    tShrapnel_spec spec = GhostParts();
    HostSetMemoryStatusOverride(nullptr);
    tHost_memory_status status = {40000000, 1000, 0, 0};
    HostSetMemoryStatusOverride(&status);
    PDResetActionReplayBufferForTests();
    gRace_in_progress = 1;
    InitActionReplay();
    int group = gSmash_piece_group;
    uint32_t thrown = GameClockMs();
    ASSERT_EQ(Throw(&spec, 42).size(), 3u);
    EXPECT_EQ(gSmash_piece_group, group + 1);
    // the pieces as they fly 250 ms on
    for (tDebris_piece& p : gDebris_pieces) {
        if (p.end_time == 0) continue;
        p.just_started = 0;
        MoveFlyingPiece(&p, thrown + 250, 250);
    }
    std::vector<br_matrix34> flown = Matrices(group);
    ProcessDebrisPieces(1);
    // the throw's one event: the entry and the recorded arguments
    tPiped_smash_pieces record{};
    tShrapnel_spec* entry = nullptr;
    int events = 0;
    for (uint32_t c = OldestPipeChunk(); c != kPipe_none && GetPipeChunkSize(c) != 0; c = NextPipeChunk(c)) {
        if (PipeChunkType(c) != kPipe_smash_shrapnel) continue;
        tPipe_reader reader = PipeChunkEvents(c);
        entry = static_cast<tShrapnel_spec*>(ReplayObjectOf(reader.U32()));
        ASSERT_GE(reader.size - reader.at, sizeof(record));
        std::memcpy(&record, reader.data + reader.at, sizeof(record));
        events += (int)PipeChunkCount(c);
    }
    ASSERT_EQ(events, 1);
    EXPECT_EQ(entry, &spec);
    EXPECT_EQ(record.group, group);
    EXPECT_EQ(record.seed, 42u);
    gAction_replay_playing = 1;
    SeedRandom(7);
    ReplaySmashPieces(thrown + 250, entry, &record, 1);
    std::vector<br_matrix34> replayed = Matrices(group);
    ASSERT_EQ(replayed.size(), flown.size());
    for (size_t i = 0; i < flown.size(); i++) {
        EXPECT_EQ(std::memcmp(&replayed[i], &flown[i], sizeof(br_matrix34)), 0) << i;
    }
    EXPECT_EQ(gSmash_piece_group, group + 1);
    ReplaySmashPieces(thrown + 250, entry, &record, -1);
    EXPECT_EQ(InUse(), 0);
    gAction_replay_playing = 0;
    DisposeActionReplay();
    PDResetActionReplayBufferForTests();
    HostSetMemoryStatusOverride(nullptr);
    gRace_in_progress = 0;
}

TEST_F(SmashPiecesTest, AThrownNonCarPieceShowsForwardsAndHidesBackwards) {
    br_actor* piece = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    actors_.push_back(piece);
    br_actor* list[2] = {nullptr, piece};
    tTrack_spec saved = gTrack_spec;
    gTrack_spec.non_car_actors = list;
    gTrack_spec.non_car_count = 2;
    const struct {
        int index, direction;
        br_uint8 style;
    } steps[] = {{1, -1, BR_RSTYLE_NONE},
                 {2, 1, BR_RSTYLE_NONE},
                 {-1, 1, BR_RSTYLE_NONE},
                 {0, 1, BR_RSTYLE_NONE},
                 {1, 1, BR_RSTYLE_DEFAULT}};
    for (const auto& step : steps) {
        ReplaySmashPieceShown(step.index, step.direction);
        EXPECT_EQ(piece->render_style, step.style) << step.index << " " << step.direction;
    }
    gTrack_spec = saved;
}

}  // namespace
