/*
 * Exercises the pool of flying debris pieces and the throws that fill it, from single slots up to
 * recorded, replayed and networked throws. The basic fixture builds a one-actor ghost part entry
 * and throws it, reading the resulting velocities back out of the global pool; the host fixture
 * adds a hosted game with one peer and a non-car template. Pool, replay buffer, track spec and
 * memory status are globals, so tests put back what they change, and several empty the pool
 * between throws so that a scan finds the newest pieces alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cars/non_car_objects.h"
#include "kit/actor.h"
#include "network/net_test_support.h"
#include "physics/collision_test_support.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "platform/random.h"
#include "replay/pipe_test_support.h"
#include "replay/playback.h"
#include "replay/replay.h"
#include "world/smash_test_support.h"
#include "world/track.h"
#include "world/track_columns.h"

namespace {

// The fixture owns the part actors that tests hand to shrapnel entries: whatever is pushed onto
// actors_ is freed in TearDown, so a test must not free it as well. parts_ is the storage behind
// spec.actors, which ties an entry's life to the fixture.
class SmashPiecesTest : public SmashTest {
  protected:
    void SetUp() override {
        SmashTest::SetUp();
        InitDebrisPool();
    }
    void TearDown() override {
        // The pieces are ended first, while the part actors they came from still exist. Clearing
        // the two global pools afterwards leaves the next test with zeroed slots, and the source
        // actors go last.
        ProcessDebrisPieces(1);
        std::memset(static_cast<void*>(gDebris_pieces), 0, sizeof(gDebris_pieces));
        std::memset(static_cast<void*>(gDecal_actors), 0, sizeof(gDecal_actors));
        for (br_actor* a : actors_) BrActorFree(a);
        SmashTest::TearDown();
    }
    int InUse() {
        int n = 0;
        // A slot counts as taken while its end_time is not 0, the same test that Throw and
        // Matrices use to skip free slots.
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
        // Equal ends of the range leave nothing to chance in the number of pieces, so tests can
        // ask for exactly 3.
        spec.count_range[0] = spec.count_range[1] = 3;
        br_actor* part = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        part->model = Faces("SPLINTER", 1, nullptr, false);
        actors_.push_back(part);
        parts_[0] = part;
        // The entry points at the fixture's own array, so a second call to GhostParts changes the
        // part that earlier entries see. The earlier actor itself stays alive in actors_ until
        // TearDown.
        spec.actors = parts_;
        spec.actor_count = 1;
        return spec;
    }
    // Throws one entry with fixed motion arguments and gathers velocities by scanning the whole
    // pool. The result holds every live piece in slot order, not just those of this throw, so a
    // test that compares two throws has to empty the pool between them.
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
        // The last two arguments are the group and the priority. Filling every slot at priority 4
        // leaves nothing lower to displace, so both a 3 and another 4 are refused below.
        ASSERT_NE(NewDebrisPiece(nullptr, 1, 4), nullptr);
    }
    EXPECT_EQ(NewDebrisPiece(nullptr, 2, 3), nullptr);  // a shard finds no room
    EXPECT_EQ(NewDebrisPiece(nullptr, 2, 4), nullptr);  // nor another ghost part
    ProcessDebrisPieces(1);
    EXPECT_EQ(InUse(), 0);
    for (int i = 0; i < kDebris_piece_count; i++) {
        // Slot 7 alone holds a priority 3 piece. The next request at priority 4 must therefore
        // reuse exactly that slot and stamp it with its own group, 2.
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
    // The hide time has come but the end is 100000 ms away, so this piece must turn invisible and
    // yet keep its slot. The other piece has both times ahead of it and stays drawn.
    a->hide_time = now;
    a->end_time = now + 100000;
    b->hide_time = now + 100000;
    b->end_time = now + 100000;
    ProcessDebrisPieces(0);
    EXPECT_EQ(a->actor->render_style, BR_RSTYLE_NONE);
    EXPECT_EQ(b->actor->render_style, BR_RSTYLE_FACES);
    // the replay went back before the throw: both pieces of the group end
    a->start_time = now + 50000;
    // The start time now lies 50000 ms ahead of the clock, which is how a piece looks after time
    // has run backwards. Only one of the two pieces is changed, yet both must end, because they
    // share group 5.
    ProcessDebrisPieces(0);
    EXPECT_EQ(InUse(), 0);
    // The slot's actor can still be read after the piece has ended; ending detaches it from the
    // scene.
    EXPECT_EQ(a->actor->parent, nullptr);
}

TEST_F(SmashPiecesTest, OneSeedThrowsTheSamePiecesAndLeavesTheGeneratorGoingOn) {
    tShrapnel_spec spec = GhostParts();
    // Both runs start the shared generator at 99 and throw with seed 42. The pieces must then
    // agree, and so must the first number drawn from the generator after each throw.
    SeedRandom(99);
    std::vector<br_vector3> first = Throw(&spec, 42);
    int after_first = NextRandom();
    ASSERT_EQ(first.size(), 3u);
    ProcessDebrisPieces(1);
    SeedRandom(99);
    std::vector<br_vector3> second = Throw(&spec, 42);
    ASSERT_EQ(second.size(), 3u);
    for (int i = 0; i < 3; i++) {
        // Bytes are compared rather than nearness, because the same seed has to repeat the very
        // same arithmetic.
        EXPECT_EQ(std::memcmp(&first[i], &second[i], sizeof(br_vector3)), 0) << i;
    }
    EXPECT_EQ(NextRandom(), after_first);
    // Without this the scan in Throw would still find the pieces of seed 42, and other[0] could be
    // one of those.
    ProcessDebrisPieces(1);
    std::vector<br_vector3> other = Throw(&spec, 43);
    EXPECT_NE(std::memcmp(&first[0], &other[0], sizeof(br_vector3)), 0);
}

TEST_F(SmashPiecesTest, ALaunchFromItsOwnReferenceStaysFinite) {
    tLaunch_spec launch = {{1.0f, 2.0f}, 1.0f, 0.5f, 1.0f, 1.0f, 0.2f};
    br_vector3 v = {{1.0f, 2.0f, 3.0f}}, here = {{4.0f, 5.0f, 6.0f}}, zero = {};
    for (int i = 0; i < 100; i++) {
        br_vector3 out, spin;
        // The last two points are the same, so a direction taken between them has no length and
        // dividing by it would give infinities or NaNs. The loop repeats the call 100 times so
        // that many random draws are covered.
        CalcLaunchMotion(&launch, &v, &out, &spin, 1.0f, &zero, &here, &here);
        for (int k = 0; k < 3; k++) {
            ASSERT_TRUE(std::isfinite(out.v[k]) && std::isfinite(spin.v[k])) << i;
        }
    }
}

// Copies the transforms of one group's live pieces in slot order. Callers compare two such lists
// index by index, so the pieces must have been given their slots in the same order both times.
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
    // Noted before the throw, since a throw takes the current number for its pieces and then moves
    // the counter on by one.
    int group = gSmash_piece_group;
    uint32_t thrown = GameClockMs();
    ASSERT_EQ(Throw(&spec, 42).size(), 3u);
    EXPECT_EQ(gSmash_piece_group, group + 1);
    // the pieces as they fly 250 ms on
    for (tDebris_piece& p : gDebris_pieces) {
        if (p.end_time == 0) continue;
        p.just_started = 0;
        // One step of 250 ms carries the piece from the throw to the moment at which the replay is
        // asked for below, so the two sets of matrices describe the same instant.
        MoveFlyingPiece(&p, thrown + 250, 250);
    }
    std::vector<br_matrix34> flown = Matrices(group);
    // The matrices are copies by now, so the pool can be emptied. Whatever is found in it later
    // was made by the replay.
    ProcessDebrisPieces(1);
    // the throw's one event: the entry and the recorded arguments
    tPiped_smash_pieces record{};
    tShrapnel_spec* entry = nullptr;
    int events = 0;
    // Walks the recording from its oldest chunk and stops at the end marker or at a chunk of size
    // 0.
    for (uint32_t c = OldestPipeChunk(); c != kPipe_none && GetPipeChunkSize(c) != 0; c = NextPipeChunk(c)) {
        if (PipeChunkType(c) != kPipe_smash_shrapnel) continue;
        tPipe_reader reader = PipeChunkEvents(c);
        // The event starts with a 32-bit handle that leads back to the shrapnel entry; the
        // fixed-size record of arguments follows it. Reading the handle moves reader.at up to that
        // record.
        entry = static_cast<tShrapnel_spec*>(ReplayObjectOf(reader.U32()));
        // Checked first so that the copy can't run past the chunk. The copy itself avoids reading
        // the record through a pointer into the byte stream, which need not be aligned for it.
        ASSERT_GE(reader.size - reader.at, sizeof(record));
        std::memcpy(&record, reader.data + reader.at, sizeof(record));
        // Adds up events rather than chunks, so two throws packed into a single chunk would also
        // be noticed.
        events += (int)PipeChunkCount(c);
    }
    ASSERT_EQ(events, 1);
    EXPECT_EQ(entry, &spec);
    EXPECT_EQ(record.group, group);
    EXPECT_EQ(record.seed, 42u);
    gAction_replay_playing = 1;
    // Puts the generator in an unrelated state. If the replayed pieces still match, they were made
    // from the recorded seed and not from whatever the generator held.
    SeedRandom(7);
    ReplaySmashPieces(thrown + 250, entry, &record, 1);
    std::vector<br_matrix34> replayed = Matrices(group);
    ASSERT_EQ(replayed.size(), flown.size());
    for (size_t i = 0; i < flown.size(); i++) {
        EXPECT_EQ(std::memcmp(&replayed[i], &flown[i], sizeof(br_matrix34)), 0) << i;
    }
    // Replaying reuses the recorded group and must leave the live counter where the original throw
    // put it.
    EXPECT_EQ(gSmash_piece_group, group + 1);
    // The same record with direction -1 takes back the pieces that the forward pass made.
    ReplaySmashPieces(thrown + 250, entry, &record, -1);
    EXPECT_EQ(InUse(), 0);
    gAction_replay_playing = 0;
    DisposeActionReplay();
    PDResetActionReplayBufferForTests();
    HostSetMemoryStatusOverride(nullptr);
    gRace_in_progress = 0;
}

TEST_F(SmashPiecesTest, AThrowInTheReplayIsThrownForwardsAndEndedBackwards) {
    tShrapnel_spec spec = GhostParts();
    tHost_memory_status status = {40000000, 1000, 0, 0};
    HostSetMemoryStatusOverride(&status);
    PDResetActionReplayBufferForTests();
    gRace_in_progress = 1;
    InitActionReplay();
    // Writes the frame time event that closes a frame in the recording. Events piped between two
    // calls belong to the later frame.
    auto end_frame = [](uint32_t t) { PipeEvent(kPipe_frame_time, 0, {PipeValue(4, 0, t)}); };
    uint32_t thrown = GameClockMs();
    // An empty frame 40 ms before the throw gives the replay a place to stand where no piece
    // exists yet.
    end_frame(thrown - 40);
    int group = gSmash_piece_group;
    ASSERT_EQ(Throw(&spec, 42).size(), 3u);
    end_frame(thrown);
    // Ends the live pieces, so that those counted after the jump to the start can come from the
    // replay alone.
    ProcessDebrisPieces(1);
    ASSERT_EQ(ToggleActionReplay(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    JumpReplayToStart(nullptr);
    // The first step covers the empty frame and shows nothing; the second reaches the frame that
    // holds the throw and brings its three pieces.
    MoveReplay(1, nullptr);
    EXPECT_EQ(InUse(), 0);
    MoveReplay(1, nullptr);
    EXPECT_EQ(Matrices(group).size(), 3u);
    // The rate's sign is turned together with the step's direction, and turned back before the
    // next forward step.
    gReplay.rate = -1.0f;
    MoveReplay(-1, nullptr);
    EXPECT_EQ(InUse(), 0);
    // the entry gone: the event applies nothing
    gReplay.rate = 1.0f;
    // The recorded handle no longer leads to an entry, so stepping over the same event again must
    // be harmless and throw nothing.
    ForgetReplayHandle(&spec);
    MoveReplay(1, nullptr);
    EXPECT_EQ(InUse(), 0);
    ASSERT_EQ(ToggleActionReplay(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    DisposeActionReplay();
    PDResetActionReplayBufferForTests();
    HostSetMemoryStatusOverride(nullptr);
    gRace_in_progress = 0;
}

// A host with one other player, and a loose non-car template (number 4)
// for the pieces a throw clones.
class SmashPiecesHostTest : public SmashPiecesTest {
  protected:
    // The order matters: timers and network memory are ready before NetInitialise, and the game is
    // hosted before a second player is announced. The track and non-car globals are saved before
    // they are pointed at this fixture's own arrays.
    void SetUp() override {
        SmashPiecesTest::SetUp();
        HostInit();
        PDInitTimers();
        HostNetUseMemory(1);
        // The two variables are cleared so that the shell that runs the tests can't influence the
        // network set-up.
        unsetenv("RUCKSTORM_NET");
        unsetenv("RUCKSTORM_NET_INSTANCE");
        gNetwork_ini_path_valid = 0;
        ASSERT_EQ(NetInitialise(), 1);
        peer_.Open(2);
        ASSERT_NE(NetHostGame(0, nullptr, 0, "GAME", 0), nullptr);
        // The host's own entry is kept as player 0 and the peer is added as player 1 with its real
        // address, so contents sent to the players arrive at peer_.
        tNet_player players[2] = {gNet_players[0], {}};
        players[1].address = peer_.address;
        players[1].id = peer_.id;
        players[1].car_index = 1;
        NetPlayersChanged(2, players);
        ClearActiveNonCars();
        saved_track_ = gTrack_spec;
        saved_capacity_ = gNon_car_list_capacity;
        saved_non_track_ = gNon_track_actor;
        gNon_track_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        gTrack_spec.non_car_actors = list_;
        gTrack_spec.non_car_count = 0;
        // Matches the length of list_, which is what bounds the slots that thrown pieces may take.
        gNon_car_list_capacity = 8;
        // One record more than the reserved ones: thrown pieces use the reserved records and the
        // template sits just behind them. Both vectors get their final size before the loop links
        // them, since growing either later would leave the body and owner pointers dangling.
        records_.assign(kReserved_non_car_specs + 1, tNon_car_spec{});
        bodies_.assign(records_.size(), tCollision_object{});
        for (size_t i = 0; i < records_.size(); i++) {
            records_[i].body = &bodies_[i];
            bodies_[i].owner = &records_[i];
            bodies_[i].owner_kind = 1;
        }
        tNon_car_spec* block = &records_[kReserved_non_car_specs];
        block->index = 4;
        block->mass = 5.0f;
        block->release_cos = 1.0f;
        BrVector3Set(&block->inertia_per_mass, 0.1f, 0.1f, 0.1f);
        block->body->shapes = BoxShape(Box(-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f));
        gNon_car_specs = records_.data();
        gNum_non_car_specs = (int)records_.size();
        std::memset(gNon_car_spec_by_number, 0, sizeof(gNon_car_spec_by_number));
        // Registers the template under 4, the number that the digits in "&04BLOCK.ACT" refer to.
        gNon_car_spec_by_number[4] = 1;
    }
    void TearDown() override {
        // Active non-cars are dropped before the actors they use are freed. The globals that point
        // into records_ are cleared as well, since that vector dies with the fixture.
        ClearActiveNonCars();
        PRAXReset();
        for (br_actor*& a : list_) {
            if (a != nullptr) BrActorFree(a);
            a = nullptr;
        }
        BrActorFree(gNon_track_actor);
        gNon_track_actor = saved_non_track_;
        gTrack_spec = saved_track_;
        gNon_car_list_capacity = saved_capacity_;
        gNon_car_specs = nullptr;
        gNum_non_car_specs = 0;
        std::memset(gNon_car_spec_by_number, 0, sizeof(gNon_car_spec_by_number));
        NetShutdown();
        NetResetState();
        HostNetUseMemory(0);
        ClearFatalError();
        SmashPiecesTest::TearDown();
    }
    // The type-34 contents the peer was sent.
    std::vector<std::vector<uint8_t>> SentPieces() {
        // Contents may still be waiting in a batch; flushing puts them on their way before the
        // peer's datagrams are taken.
        NetFlushBatches();
        std::vector<std::vector<uint8_t>> sent;
        for (const auto& d : peer_.Take()) {
            // Contents start at byte 24, each led by a length byte and a type byte. A length of 84
            // moves the walk from 24 to 108. A length below 2 ends it, which also keeps a zero
            // from looping forever.
            for (size_t at = 24; at + 2 <= d.size() && d[at] >= 2; at += d[at]) {
                // Contents whose stated length runs past the datagram are left out, so the copy
                // stays inside it.
                if (d[at + 1] == kNet_smash_pieces_contents_type && at + d[at] <= d.size()) {
                    sent.emplace_back(d.begin() + at, d.begin() + at + d[at]);
                }
            }
        }
        return sent;
    }
    tNet_test_peer peer_;
    br_actor* list_[8] = {};
    std::vector<tNon_car_spec> records_;
    std::vector<tCollision_object> bodies_;
    tTrack_spec saved_track_;
    int saved_capacity_ = 0;
    br_actor* saved_non_track_ = nullptr;
};

TEST_F(SmashPiecesHostTest, EachThrownNonCarPieceIsSentToThePlayersAndMadeAlikeThere) {
    br_actor* block = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    // The copy of the name belongs to the actor's own memory and is released with it.
    block->identifier = BrResStrDup(block, "&04BLOCK.ACT");
    block->t.type = BR_TRANSFORM_MATRIX34;
    BrMatrix34Identity(&block->t.t.mat);
    actors_.push_back(block);
    parts_[0] = block;
    gShrapnel_non_cars[0] = block;
    gShrapnel_non_car_count = 1;
    tShrapnel_spec spec{};
    spec.type = kShrapnel_noncars;
    spec.launch = {{0.0f, 0.0f}, 1.0f, 5.0f, 2.0f, 0.0f, 0.3f};
    spec.clump.clumping = kClump_sphere;
    spec.clump.radius = 0.5f;
    spec.count_range[0] = spec.count_range[1] = 2;
    spec.actors = parts_;
    spec.actor_count = 1;
    Throw(&spec, 42);
    ASSERT_EQ(gTrack_spec.non_car_count, 2);
    std::vector<std::vector<uint8_t>> sent = SentPieces();
    ASSERT_EQ(sent.size(), 2u);
    for (int i = 0; i < 2; i++) {
        br_actor* thrown = gTrack_spec.non_car_actors[i];
        ASSERT_NE(thrown, nullptr);
        EXPECT_STREQ(thrown->identifier, i == 0 ? "&04!0000.ACT" : "&04!0001.ACT");
        // The shift binds before the or, so bytes 8 and 9 form a low-byte-first index: 1 and 0
        // give 1. The two digits of the template's number follow at 10 and 11.
        EXPECT_EQ(sent[i][8] | sent[i][9] << 8, i);
        EXPECT_EQ(sent[i][10], '0');
        EXPECT_EQ(sent[i][11], '4');
        // The matrix fills 48 bytes from 12, the velocity 12 bytes from 60 and the spin 12 bytes
        // from 72, which adds up to 84.
        EXPECT_EQ(std::memcmp(sent[i].data() + 12, &thrown->t.t.mat, sizeof(br_matrix34)), 0) << i;
        const tCollision_object* body = records_[kReserved_non_car_specs].body;
        for (const tNon_car_spec& r : records_) {
            if (r.car_master_actor == thrown) body = r.body;
        }
        // The search above starts from the template's body, which was set up with no velocity.
        // Asking for motion here shows that a piece's own record was found and that the comparison
        // below isn't one of zeros.
        EXPECT_GT(BrVector3Length(&body->velocity), 0.0f);
        EXPECT_EQ(std::memcmp(sent[i].data() + 60, &body->velocity, 12), 0) << i;
        EXPECT_EQ(std::memcmp(sent[i].data() + 72, &body->angular_velocity, 12), 0) << i;
    }
    // a client given the contents makes the same pieces
    std::vector<br_matrix34> host_matrices;
    // The matrices are copied out before the host's pieces are destroyed. With list and count back
    // at nothing, the received contents can fill slots 0 and 1 again.
    for (int i = 0; i < 2; i++) host_matrices.push_back(gTrack_spec.non_car_actors[i]->t.t.mat);
    ClearActiveNonCars();
    for (br_actor*& a : list_) {
        if (a != nullptr) BrActorFree(a);
        a = nullptr;
    }
    gTrack_spec.non_car_count = 0;
    for (const auto& contents : sent) NetReceiveSmashPieces(contents.data(), (int)contents.size());
    ASSERT_EQ(gTrack_spec.non_car_count, 2);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(std::memcmp(&gTrack_spec.non_car_actors[i]->t.t.mat, &host_matrices[i], sizeof(br_matrix34)), 0);
    }
    // The block is freed in TearDown, so the global list must not keep pointing at it.
    gShrapnel_non_cars[0] = nullptr;
    gShrapnel_non_car_count = 0;
}

TEST_F(SmashPiecesTest, AThrownNonCarPieceShowsForwardsAndHidesBackwards) {
    br_actor* piece = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    actors_.push_back(piece);
    // Slot 0 is empty on purpose: index 0 is in range but has no actor. With a count of 2, the
    // indexes -1 and 2 fall just outside.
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
    // The first step hides the piece, so a bad index that wrongly showed it would be seen at once.
    // The last step alone, index 1 forwards, may bring it back.
    for (const auto& step : steps) {
        ReplaySmashPieceShown(step.index, step.direction);
        EXPECT_EQ(piece->render_style, step.style) << step.index << " " << step.direction;
    }
    gTrack_spec = saved;
}

}  // namespace

// "actorbased" parts fitted to the contact: a part at (0.5, 0.5, 0) of a
// 1 x 1.5 actor lands on a 2 x 3 contact frame, turned onto its plane.
TEST_F(SmashPiecesTest, ActorBasedPartsAreFittedToTheContactOrNotThrown) {
    // Each contact starts at (10, 0, 0). In the first case its edges are (2, 0, 0) and (0, 3, 0),
    // so it is 2 wide and 3 high. The part sits at 0.5 / 1 of the width and 0.5 / 1.5 of the
    // height, which gives 10 + 1 and 0 + 1, hence (11, 1, 0).
    struct {
        br_vector3 p1, p2, normal;
        int pieces;
        br_vector3 position;
    } cases[] = {
        {{{12.0f, 0.0f, 0.0f}}, {{10.0f, 3.0f, 0.0f}}, {{0.0f, 0.0f, 1.0f}}, 1, {{11.0f, 1.0f, 0.0f}}},
        // a skewed normal is made square to the first edge
        {{{12.0f, 0.0f, 0.0f}}, {{10.0f, 3.0f, 0.0f}}, {{0.5f, 0.0f, 2.0f}}, 1, {{11.0f, 1.0f, 0.0f}}},
        // in the x-z plane facing up: the part's y becomes world -z
        {{{12.0f, 0.0f, 0.0f}}, {{10.0f, 0.0f, -3.0f}}, {{0.0f, 1.0f, 0.0f}}, 1, {{11.0f, 0.0f, -1.0f}}},
        {{{10.0005f, 0.0f, 0.0f}}, {{10.0f, 3.0f, 0.0f}}, {{0.0f, 0.0f, 1.0f}}, 0, {}},  // too narrow
        {{{12.0f, 0.0f, 0.0f}}, {{11.0f, 0.0f, 0.0f}}, {{0.0f, 0.0f, 1.0f}}, 0, {}},     // no height
        {{{12.0f, 0.0f, 0.0f}}, {{10.0f, 3.0f, 0.0f}}, {{1.0f, 0.0f, 0.0f}}, 0, {}},     // normal along the edge
    };
    for (const auto& c : cases) {
        tShrapnel_spec spec = GhostParts();
        spec.clump.clumping = kClump_actor;
        spec.count_range[0] = spec.count_range[1] = -1;
        spec.width = 1.0f;
        spec.height = 1.5f;
        BrMatrix34Translate(&parts_[0]->t.t.mat, 0.5f, 0.5f, 0.0f);
        tSmash_impact_geometry geometry = {{{{10.0f, 0.0f, 0.0f}}, c.p1, c.p2}, c.normal};
        SetSmashImpactGeometry(&geometry);
        Throw(&spec, 7);
        // The throw has already moved the counter on, so its pieces carry the number before it. A
        // case that throws nothing gives an empty list, as the pool was emptied after the case
        // before.
        std::vector<br_matrix34> thrown = Matrices(gSmash_piece_group - 1);
        ASSERT_EQ((int)thrown.size(), c.pieces) << c.p2.v[1];
        for (const br_matrix34& m : thrown) {
            // Row 3 of a BRender matrix holds the translation. The fitting divides and multiplies,
            // so nearness is asked for here instead of equal bytes.
            for (int k = 0; k < 3; k++) EXPECT_NEAR(m.m[3][k], c.position.v[k], 1e-5f) << k;
        }
        ProcessDebrisPieces(1);
    }
    // without a contact the part takes the smash's own frame
    tShrapnel_spec spec = GhostParts();
    spec.clump.clumping = kClump_actor;
    spec.count_range[0] = spec.count_range[1] = -1;
    // Clears the contact that the last case above left set.
    gSmash_contact_flag = 0;
    Throw(&spec, 7);
    EXPECT_EQ(Matrices(gSmash_piece_group - 1).size(), 1u);
}

TEST_F(SmashPiecesTest, AQueuedSmashKeepsACopyOfTheContact) {
    tSmash_impact_geometry geometry = {{{{1.0f, 2.0f, 3.0f}}, {{4.0f, 5.0f, 6.0f}}, {{7.0f, 8.0f, 9.0f}}},
                                       {{0.0f, 1.0f, 0.0f}}};
    SetSmashImpactGeometry(&geometry);
    br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    actor->model = Faces("PANE", 1, nullptr, true);
    actors_.push_back(actor);
    tSmash_level levels[2] = {};
    tTexture_change change{};
    change.levels = levels;
    change.level_count = 2;
    ASSERT_NE(QueuePendingSmash(nullptr, nullptr, nullptr, nullptr, actor, nullptr, &change, 1.0f, 0, 0), nullptr);
    // Wipes the global contact after queueing. The comparison below can then succeed only if the
    // queue kept the values themselves and not a reference to the global.
    gSmash_contact_flag = 0;
    std::memset(&gSmash_impact_geometry, 0, sizeof(gSmash_impact_geometry));
    ASSERT_EQ(gPending_smash_count, 1);
    EXPECT_EQ(gPending_smashes[0].has_geometry, 1);
    EXPECT_EQ(std::memcmp(&gPending_smashes[0].geometry, &geometry, sizeof(geometry)), 0);
    // The entry was queued with the address of a local, so it is removed before the function
    // returns.
    ClearPendingSmashes();
}
