/*
 * Runs the car state exchange between this machine, as host or as client, and test peers that
 * collect the datagrams sent to them. Cars on simple bodies are put at chosen distances, a send
 * cycle or a receiver is called directly, and the contents are then read back byte by byte or the
 * car's fields compared. The tests share global player, clock and camera state, so cars that live
 * on a test's stack are set in the player table by hand and in several tests taken out again at
 * the end. Batched contents reach a peer only after a flush, which must come before its datagrams
 * are taken.
 */
#include "network/net_car_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "cars/crush.h"
#include "cars/test_car_test_support.h"
#include "network/net_internal.h"
#include "network/net_physics_pack.h"
#include "network/net_test_support.h"
#include "physics/prax.h"
#include "platform/memory.h"

namespace {

// A car on a free body at x along the x axis.
std::unique_ptr<TestCar> CarAt(float x) {
    // Body matrix and position are both set because the code reads both: the record packs the
    // body, the distance test uses the position. Rest lengths of 1 make a suspension length the
    // same as its fraction.
    auto car = std::make_unique<TestCar>(eDriver_net_human);
    car->At(x, 0, 0).WithBody();
    BrMatrix34Identity(&car->body->matrix);
    car->body->matrix.m[3][0] = x;
    car->pos.v[0] = x;
    car->mechanics.rest_a = car->mechanics.rest_b = 1.0f;
    return car;
}

// The (type, player id) of every contents peer was sent.
std::vector<std::pair<int, int>> Received(tNet_test_peer* peer) {
    // Taking empties the peer, so each call shows only what came since the last one.
    std::vector<std::pair<int, int>> got;
    for (const auto& d : peer->Take()) {
        // Contents start at byte 24 of a datagram and follow each other by their size bytes. A
        // size below 2 ends the walk, which would otherwise never move on.
        for (size_t at = 24; at + 8 <= d.size() && d[at] >= 2; at += d[at]) {
            int type = d[at + 1];
            if (type == eNet_car_state || type == eNet_distant_car) got.push_back({type, (int)Le32(d, at + 4)});
        }
    }
    return got;
}

// The physics clock is global, so it is put back to 0 on both sides of each test.
class NetCarStateTest : public NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        gPhysics_clock = 0;
    }
    void TearDown() override {
        gPhysics_clock = 0;
        NetTest::TearDown();
    }
};

TEST_F(NetCarStateTest, ASendCycleEverySecondFortyMillisecondStep) {
    std::vector<int> due;
    for (uint32_t t = 40; t <= 320; t += 40) {
        gPhysics_clock = t;
        due.push_back(NetCarStateDue());
    }
    // Counted from a send clock of 0: 40 is too early, 80 is due and becomes the new start, 120 is
    // too early again.
    EXPECT_EQ(due, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1}));
    // A clock set back (a new race) is due at once.
    gPhysics_clock = 40;
    // The last cycle was at 320, so the clock now lies behind it.
    EXPECT_EQ(NetCarStateDue(), 1);
}

TEST_F(NetCarStateTest, TheRecordsFixedPartAndExtension) {
    auto car = CarAt(3.0f);
    // Half of the rest length gives 127.5, cut to the 127 expected at byte 14.
    car->suspension_length[2] = 0.5f;
    car->analogue_steer_left = 65535;
    // A negative amount is the special case that travels as 0xFF.
    car->analogue_accelerate = -1;
    // Only the upper half of the controls is sent, so this value arrives as 5.
    car->controls = 0x00050000u;
    car->repair_time = 0x01020304u;
    car->zorevu_units[11].zorevu_level = 77;
    car->knocked_out = 1;
    uint8_t b[256];
    // The tilt limit from both sides: 30 needs no extension, 31 on one wheel adds 16 bytes and
    // sets flag bit 3. The 40 is the packed size of a single free body.
    struct {
        int tilt;
        int size;
        int flags;
    } cases[] = {{30, 52 + 40, 0}, {31, 52 + 40 + 16, 8}};
    for (const auto& c : cases) {
        car->wheel_tilt_levels[1] = c.tilt;
        ASSERT_EQ(NetBuildCarState(car.get(), 77, 1234, b), c.size) << c.tilt;
        EXPECT_EQ(b[0], c.size);
        EXPECT_EQ(b[1], 16);
        EXPECT_EQ(b[50], c.flags);
    }
    // The buffer holds the last case, the one with the extension, hence 108 bytes.
    std::vector<uint8_t> v(b, b + 108);
    EXPECT_EQ(Le32(v, 4), 77u);
    EXPECT_EQ(Le32(v, 8), 1234u);
    EXPECT_EQ(v[14], 127);
    EXPECT_EQ(v[16], 127);
    EXPECT_EQ(v[17], 0xFF);
    EXPECT_EQ(Le16(v, 18), 5);
    EXPECT_EQ(Le32(v, 28), 0x01020304u);
    // The damage levels start at byte 32, so unit 11 is at 43.
    EXPECT_EQ(v[43], 77);
    EXPECT_EQ(v[44], 1);
    EXPECT_EQ(v[52], 0);  // a free body's record
    // The extension follows the tree at 52 + 40 = 92, and wheel 1 is its second 4-byte value.
    EXPECT_EQ(Le32(v, 92 + 4), 31u);
}

TEST_F(NetCarStateTest, FarCarsGoShortAndOwnCarsStayHome) {
    tNet_test_peer a, b;
    a.Open(2);
    b.Open(3);
    HostWith({&a, &b});
    // Host at 0, A at 39, B at -1: A is 39 from the host and 40 from B.
    auto host_car = CarAt(0.0f), a_car = CarAt(39.0f), b_car = CarAt(-1.0f);
    gNet_players[0].car = host_car.get();
    gNet_players[1].car = a_car.get();
    gNet_players[2].car = b_car.get();
    int host = gNet_players[0].id;
    NetSendCarState(80);
    NetFlushBatches();
    using R = std::vector<std::pair<int, int>>;
    // The host's car at 39 goes whole, B's at 40 short. A's own car is missing because its body
    // and state times are both still 0, which means the host has not moved it.
    EXPECT_EQ(Received(&a), (R{{16, host}, {45, b.id}}));
    EXPECT_EQ(Received(&b), (R{{16, host}, {45, a.id}}));
    // A hidden car is not sent at all.
    host_car->hidden = 1;
    NetSendCarState(160);
    NetFlushBatches();
    // Only the hidden car drops out; B's car still goes in the short form.
    EXPECT_EQ(Received(&a), (R{{45, b.id}}));
}

// The same receiver is given a newer state, then an older one, then a newer one for a hidden car,
// and the body's x tells which were taken.
TEST_F(NetCarStateTest, ClientsTakeNewerStatesOnlyAndHiddenCarsStayHidden) {
    tNet_test_peer peer;
    peer.Open(2);
    HostWith({&peer});
    auto sent_car = CarAt(12.0f);
    uint8_t newer[256], older[256];
    ASSERT_EQ(NetBuildCarState(sent_car.get(), peer.id, 400, newer), 92);
    // The older record carries another x, so taking it by mistake would show as 20.
    sent_car->body->matrix.m[3][0] = 20.0f;
    NetBuildCarState(sent_car.get(), peer.id, 360, older);
    // This machine as a client seeing the peer's car.
    gNet_mode = eNet_mode_client;
    gThis_net_player_id = gNet_players[0].id;
    auto car = CarAt(0.0f);
    gNet_players[1].car = car.get();
    NetReceiveCarState(newer, gNet_players[0].id);
    EXPECT_EQ(car->body->matrix.m[3][0], 12.0f);
    // The actor follows the body after the unpacking.
    EXPECT_EQ(car->car_master_actor->t.t.mat.m[3][0], 12.0f);
    EXPECT_EQ(NetCarStateTime(peer.id), 400u);
    NetReceiveCarState(older, gNet_players[0].id);
    EXPECT_EQ(car->body->matrix.m[3][0], 12.0f);
    car->hidden = 1;
    // Now later than 400, so the buffer's name no longer fits: this state is to be taken.
    NetBuildCarState(sent_car.get(), peer.id, 440, older);
    NetReceiveCarState(older, gNet_players[0].id);
    EXPECT_EQ(car->hidden, 1);
    // The hidden car still moves to the new x while its flag stays set.
    EXPECT_EQ(car->body->matrix.m[3][0], 20.0f);
    EXPECT_EQ(NetCarStateTime(peer.id), 440u);
}

TEST_F(NetCarStateTest, ADistantCarIsPlacedFromItsHeading) {
    tNet_test_peer peer;
    peer.Open(2);
    HostWith({&peer});
    auto far = CarAt(0.0f);
    // The short form is read from the actor's matrix, so heading and place are set there and not
    // on the body.
    BrMatrix34RotateY(&far->car_master_actor->t.t.mat, 0x3000);
    far->car_master_actor->t.t.mat.m[3][0] = 100.0f;
    far->car_master_actor->t.t.mat.m[3][2] = -250.0f;
    // The position decides only the distance, here about 269 from the peer's car and so well past
    // 40.
    far->pos = {{100.0f, 0.0f, -250.0f}};
    auto mine = CarAt(0.0f);
    gNet_players[0].car = far.get();
    gNet_players[1].car = mine.get();
    NetSendCarState(80);
    NetFlushBatches();
    std::vector<uint8_t> contents;
    for (const auto& d : peer.Take()) {
        for (size_t at = 24; at + 2 <= d.size() && d[at] >= 2; at += d[at]) {
            // Copies the contents with its size and type bytes, as the receiver expects to read
            // it.
            if (d[at + 1] == eNet_distant_car) contents.assign(d.begin() + (long)at, d.begin() + (long)at + d[at]);
        }
    }
    ASSERT_EQ(contents.size(), 20u);
    // The roles change here: the captured contents are handed to a client whose own player is the
    // peer.
    gNet_mode = eNet_mode_client;
    gThis_net_player_id = peer.id;
    auto seen = CarAt(0.0f);
    gNet_players[0].car = seen.get();
    NetReceiveDistantCar(contents.data());
    const br_matrix34& m = seen->car_master_actor->t.t.mat;
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) EXPECT_NEAR(m.m[r][c], far->car_master_actor->t.t.mat.m[r][c], 1e-3) << r << c;
    }
    // The tolerance allows for the packing: 1000 units over 16 bits are steps of about 0.015.
    EXPECT_NEAR(m.m[3][0], 100.0f, 0.02f);
    EXPECT_NEAR(m.m[3][2], -250.0f, 0.02f);
    // Body and actor are given the same matrix, so they must agree exactly.
    EXPECT_EQ(seen->body->matrix.m[3][2], m.m[3][2]);
}

// One good record is spoiled in a different way for each case; the car must stay at x = 5 with a
// finite velocity.
TEST_F(NetCarStateTest, BadStatesAreIgnored) {
    tNet_test_peer peer;
    peer.Open(2);
    HostWith({&peer});
    auto car = CarAt(5.0f);
    gNet_players[1].car = car.get();
    auto sent = CarAt(9.0f);
    uint8_t b[256];
    NetBuildCarState(sent.get(), peer.id, 80, b);
    struct {
        const char* what;
        int id;
        // Sent as if from this player; the host takes a state only from the car's owner.
        int sender;
        int tree_kind;
        int float_at;  // a float of the body's record replaced, 0 none
        float value;
    } cases[] = {
        {"unknown player", 12345, 12345, 0, 0, 0.0f},
        {"another's car", peer.id, 999, 0, 0, 0.0f},
        {"bad joint kind", peer.id, peer.id, 7, 0, 0.0f},
        {"position not a number", peer.id, peer.id, 0, 52 + 28, std::numeric_limits<float>::quiet_NaN()},
        {"infinite position", peer.id, peer.id, 0, 52 + 36, -std::numeric_limits<float>::infinity()},
        {"infinite velocity", peer.id, peer.id, 0, 52 + 12, std::numeric_limits<float>::infinity()},
    };
    for (const auto& c : cases) {
        uint8_t bad[256];
        std::memcpy(bad, b, sizeof bad);
        // The id lies at bytes 4 to 7, low byte first.
        bad[4] = (uint8_t)c.id;
        bad[5] = (uint8_t)(c.id >> 8);
        bad[6] = (uint8_t)(c.id >> 16);
        bad[7] = (uint8_t)(c.id >> 24);
        // The first byte of the packed tree, its joint kind; 0 is what a free body has, so cases
        // with 0 leave it unchanged.
        bad[52] = (uint8_t)c.tree_kind;
        if (c.float_at != 0) std::memcpy(bad + c.float_at, &c.value, 4);
        NetReceiveCarState(bad, c.sender);
        EXPECT_EQ(car->body->matrix.m[3][0], 5.0f) << c.what;
        EXPECT_TRUE(std::isfinite(car->body->velocity.v[1])) << c.what;
    }
    // From the car's own player, the host takes it.
    NetReceiveCarState(b, peer.id);
    // The unspoiled record is taken, which shows that the refusals above came from the changes and
    // not from the record itself.
    EXPECT_EQ(car->body->matrix.m[3][0], 9.0f);
}

}  // namespace

namespace {

// A state at 40000 must not make the states of the next race, which start again at low times, look
// old.
TEST_F(NetCarStateTest, ANewRaceTakesStatesFromItsOwnClock) {
    tNet_test_peer peer;
    peer.Open(2);
    HostWith({&peer});
    auto car = CarAt(5.0f);
    gNet_players[1].car = car.get();
    auto sent = CarAt(9.0f);
    uint8_t b[256];
    NetBuildCarState(sent.get(), peer.id, 40000, b);
    NetReceiveCarState(b, peer.id);
    ASSERT_EQ(NetCarStateTime(peer.id), 40000u);
    // The next race's physics clock starts again from 0.
    NetInitRaceState();
    sent->body->matrix.m[3][0] = 3.0f;
    NetBuildCarState(sent.get(), peer.id, 80, b);
    // Its time of 80 would be refused against 40000 if the kept state had outlived the reset.
    NetReceiveCarState(b, peer.id);
    EXPECT_EQ(car->body->matrix.m[3][0], 3.0f);
}

// The flags byte of every car state peer was sent about the car of id.
std::vector<int> CrushFlagsTo(tNet_test_peer* peer, int id) {
    NetFlushBatches();
    std::vector<int> flags;
    for (const auto& d : peer->Take()) {
        // At least 52 bytes must be left, because the flags are read at byte 50. Masking with 7
        // leaves the crush bits and drops the extension's.
        for (size_t at = 24; at + 52 <= d.size() && d[at] >= 2; at += d[at]) {
            if (d[at + 1] == eNet_car_state && (int)Le32(d, at + 4) == id) flags.push_back(d[at + 50] & 7);
        }
    }
    return flags;
}

// Follows one change of a car's crush data through sending, repeating, confirming and a second
// change, as seen by the third player, B.
TEST_F(NetCarStateTest, CrushDataRepeatsUntilThePlayerConfirmsIt) {
    tNet_test_peer a, b;
    a.Open(2);
    b.Open(3);
    HostWith({&a, &b});
    std::vector<std::unique_ptr<TestCar>> cars;
    for (int i = 0; i < 3; i++) {
        // The cars stand 2 apart, well inside 40, so they go whole; the short form carries no
        // crush data.
        cars.push_back(CarAt(2.0f * (float)i));
        gNet_players[i].car = cars.back().get();
    }
    tCrush_data crush = {};
    cars[1]->crush_data = &crush;
    // Gives the crush data its sync table, which the test has to free itself at the end.
    InitCarNetCrushState(&crush);
    crush.state_changed = 1;
    uint32_t t = 80;
    auto cycle = [&]() {
        // The clock moves by a full period each cycle, so state times keep rising as in a race.
        gPhysics_clock = t;
        t += 80;
        NetSendCarState(gPhysics_clock);
    };
    cycle();
    EXPECT_EQ(CrushFlagsTo(&b, a.id), std::vector<int>{kCrush_state_record});
    // The change raised the number to 1, the one B has to confirm.
    EXPECT_EQ(crush.net_counters[0], 1);
    cycle();
    EXPECT_EQ(CrushFlagsTo(&b, a.id), std::vector<int>{kCrush_state_record}) << "not confirmed yet";
    // An acknowledgement of an older number changes nothing; of this one, the
    // crush data stops.
    for (uint16_t confirmed : {0, 1}) {
        // Sized for three players: a head and one entry for each of the two others.
        std::vector<uint8_t> ack = NetTestContents(eNet_crush_ack, {}, 3);
        tNet_writer writer(ack.data(), 4, ack.size());
        writer.S32(b.id);
        writer.U8(2);
        writer.Zeros(3);
        writer.S32(a.id);
        writer.U16(confirmed);
        writer.Zeros(2);
        writer.S32(gNet_players[0].id);
        writer.U16(0);
        NetReceiveCrushAck(ack.data(), b.id);
        cycle();
        // Confirming 0 leaves the data coming, confirming 1 stops it; the car itself is still
        // sent, with its crush flags at 0.
        EXPECT_EQ(CrushFlagsTo(&b, a.id), std::vector<int>{confirmed ? 0 : kCrush_state_record}) << confirmed;
    }
    // A new change: odd again, and sent again.
    crush.state_changed = 1;
    cycle();
    // The second change moves the number from 1 to 3, so the earlier confirmation no longer
    // matches.
    EXPECT_EQ(crush.net_counters[0], 3);
    EXPECT_EQ(CrushFlagsTo(&b, a.id), std::vector<int>{kCrush_state_record});
    // An acknowledgement naming another sender, or more entries than it holds, is dropped.
    std::vector<uint8_t> bad = NetTestContents(eNet_crush_ack, {}, 1);
    tNet_writer writer(bad.data(), 4, bad.size());
    writer.S32(b.id);
    // Claims 9 entries of 8 bytes, far more than the contents hold, so it must be dropped as a
    // whole.
    writer.U8(9);
    NetReceiveCrushAck(bad.data(), b.id);
    cycle();
    EXPECT_EQ(CrushFlagsTo(&b, a.id), std::vector<int>{kCrush_state_record});
    // The sync table is allocated apart from the crush data, which lives on the stack and does not
    // free it.
    MemFree(crush.net_sync);
    // The crush data is destroyed before the cars, as it was declared after them, so the car must
    // let go of it first.
    cars[1]->crush_data = nullptr;
    for (int i = 0; i < 3; i++) gNet_players[i].car = nullptr;
}

// This machine as a client of the host peer, listed second, the other
// peer third.
void JoinAsClient(tNet_test_peer* host, tNet_test_peer* other) {
    // Static because the global keeps pointing to it after this function returns. It is cleared on
    // each call so that nothing carries over from another test.
    static tNet_game_details game;
    game = {};
    game.address = host->address;
    gNet_current_game = &game;
    gNet_mode = eNet_mode_client;
    gThis_net_player_id = PDNetExtractPlayerID();
    tNet_player players[3] = {};
    players[0].address = host->address;
    players[0].id = host->id;
    players[1].address = *PDNetLocalAddress();
    // This machine is entry 1, so its own car is gNet_players[1] in the client tests.
    players[1].id = gThis_net_player_id;
    players[2].address = other->address;
    players[2].id = other->id;
    NetPlayersChanged(3, players);
}

// The two other players have no car here, and each must still get an entry.
TEST_F(NetCarStateTest, AClientsAcknowledgementHoldsAnEntryForEveryOtherPlayer) {
    tNet_test_peer host, other;
    host.Open(2);
    other.Open(3);
    JoinAsClient(&host, &other);
    auto car = CarAt(0);
    gNet_players[1].car = car.get();
    NetSendOwnCarState(80);
    NetFlushBatches();
    std::vector<uint8_t> ack;
    for (const auto& d : host.Take()) {
        for (size_t at = 24; at + 2 <= d.size() && d[at] >= 2; at += d[at]) {
            if (d[at + 1] == eNet_crush_ack) ack.assign(d.begin() + (long)at, d.begin() + (long)at + d[at]);
        }
    }
    // 12 bytes of head and two entries of 8.
    ASSERT_EQ(ack.size(), 28u);
    EXPECT_EQ((int)Le32(ack, 4), gThis_net_player_id);
    EXPECT_EQ(ack[8], 2);
    // Entries start at 12 and 20, in the order of the player table with this client left out.
    EXPECT_EQ((int)Le32(ack, 12), host.id);
    EXPECT_EQ((int)Le32(ack, 20), other.id);
    // The car is destroyed when the test ends, so the table must not keep it.
    gNet_players[1].car = nullptr;
    gNet_current_game = nullptr;
}

// A watching contents from a sender naming a player, its payload as sent.
std::vector<uint8_t> Watching(int id) {
    std::vector<uint8_t> contents = NetTestContents(eNet_watching, {});
    // The payload starts at byte 4, behind size, type and two unused bytes.
    tNet_writer writer(contents.data(), 4, contents.size());
    writer.S32(id);
    return contents;
}

// Every contents of type peer was sent, whole.
std::vector<std::vector<uint8_t>> ContentsOf(tNet_test_peer* peer, int type) {
    // Flushes by itself, so a caller needs no flush between sending and looking.
    NetFlushBatches();
    std::vector<std::vector<uint8_t>> got;
    for (const auto& d : peer->Take()) {
        for (size_t at = 24; at + 2 <= d.size() && d[at] >= 2; at += d[at]) {
            if (d[at + 1] == type) got.emplace_back(d.begin() + (long)at, d.begin() + (long)(at + d[at]));
        }
    }
    return got;
}

TEST_F(NetCarStateTest, AClientAsksTheHostGuaranteedForTheCarItWatches) {
    tNet_test_peer host, other;
    host.Open(2);
    other.Open(3);
    JoinAsClient(&host, &other);
    NetSendWatching(other.id);
    // The choice is kept locally at once, without waiting for the host.
    EXPECT_EQ(gNet_players[1].watched_id, other.id);
    EXPECT_EQ(NetGuaranteeCount(), 1);
    NetFlushBatches();
    auto got = host.Take();
    ASSERT_EQ(got.size(), 1u);
    const std::vector<uint8_t>& d = got[0];
    // 24 bytes of datagram head, 8 of watching contents and 4 of the guarantee number behind it.
    ASSERT_EQ(d.size(), 24u + 8 + 4);
    EXPECT_EQ(Le16(d, 20), 2);
    EXPECT_EQ(d[24], 8);
    EXPECT_EQ(d[25], eNet_watching);
    EXPECT_EQ((int)Le32(d, 28), other.id);
    // The second contents starts at 24 + 8 = 32, so its type is at 33.
    EXPECT_EQ(d[33], eNet_guarantee_number);
    // The request goes to the host alone; the other client hears nothing of it.
    EXPECT_TRUE(ContentsOf(&other, eNet_watching).empty());
    gNet_current_game = nullptr;
}

// The same request is sent twice, before and during a race, and only the second may change the
// watched id.
TEST_F(NetCarStateTest, TheHostRecordsWhoseCarAClientWatchesWhileARaceRuns) {
    tNet_test_peer a, b;
    a.Open(2);
    b.Open(3);
    HostWith({&a, &b});
    // As a client sends it: guaranteed, its number behind it.
    auto request = [&](uint8_t number) {
        std::vector<uint8_t> guarantee = NetTestContents(eNet_guarantee_number, {});
        guarantee[2] = number;
        return NetTestDatagram(a.id, {Watching(b.id), guarantee}, 255);
    };
    gRace_in_progress = 0;
    a.Send(request(1));
    NetReceiveMessages();
    EXPECT_EQ(gNet_players[1].watched_id, 0) << "no race runs";
    // Called only to empty the peer, so that the count of acknowledgements below starts at zero.
    ContentsOf(&a, eNet_acknowledge);
    gRace_in_progress = 1;
    // A new number, so that it is not taken for a repeat of the first request.
    a.Send(request(2));
    NetReceiveMessages();
    EXPECT_EQ(gNet_players[1].watched_id, b.id);
    EXPECT_EQ(gNet_players[2].watched_id, 0);
    // Only a player who watches his own car has his body time moved, and A watches B.
    EXPECT_EQ(NetCarBodyTime(b.id), 0u) << "another's car keeps its time";
    EXPECT_EQ(NetCarBodyTime(a.id), 0u);
    // Acknowledged like any guaranteed contents.
    auto acks = ContentsOf(&a, eNet_acknowledge);
    ASSERT_EQ(acks.size(), 1u);
    // The acknowledgement names the number of the second request.
    EXPECT_EQ(Le16(acks[0], 2), 2);
}

// Watching one's own car moves its body time on, so that the host sends it
// back to him with the next cycle.
TEST_F(NetCarStateTest, WatchingOnesOwnCarBringsItsStateBack) {
    tNet_test_peer a;
    a.Open(2);
    HostWith({&a});
    auto host_car = CarAt(0.0f), a_car = CarAt(5.0f);
    gNet_players[0].car = host_car.get();
    gNet_players[1].car = a_car.get();
    auto sent = CarAt(6.0f);
    uint8_t b[256];
    NetBuildCarState(sent.get(), a.id, 400, b);
    NetReceiveCarState(b, a.id);
    // An accepted state sets body time and state time alike to 400, so the car does not go back
    // yet.
    ASSERT_EQ(NetCarBodyTime(a.id), 400u);
    NetSendCarState(480);
    EXPECT_EQ(ContentsOf(&a, eNet_car_state).size(), 1u) << "the host's car only";
    NetReceiveWatching(Watching(a.id).data(), a.id);
    EXPECT_EQ(gNet_players[1].watched_id, a.id);
    // 400 plus the step of 40, now ahead of the state time.
    EXPECT_EQ(NetCarBodyTime(a.id), 440u);
    NetSendCarState(560);
    auto states = ContentsOf(&a, eNet_car_state);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ((int)Le32(states[1], 4), a.id);
    // Byte 20 carries the moved body time, which is later than the client's own and makes it take
    // the body back.
    EXPECT_EQ(Le32(states[1], 20), 440u);
    gNet_players[0].car = gNet_players[1].car = nullptr;
}

// Far cars go short, but the one a player watches goes whole.
TEST_F(NetCarStateTest, TheCarAPlayerWatchesGoesToHimWhole) {
    tNet_test_peer a, b;
    a.Open(2);
    b.Open(3);
    HostWith({&a, &b});
    // B is 100 from the host and 99 from A, so both pairs are far apart.
    auto host_car = CarAt(0.0f), a_car = CarAt(1.0f), b_car = CarAt(100.0f);
    gNet_players[0].car = host_car.get();
    gNet_players[1].car = a_car.get();
    gNet_players[2].car = b_car.get();
    int host = gNet_players[0].id;
    using R = std::vector<std::pair<int, int>>;
    NetSendCarState(80);
    NetFlushBatches();
    EXPECT_EQ(Received(&a), (R{{16, host}, {45, b.id}}));
    // Empties B's queue of the first cycle, so the check after the second sees that one alone.
    Received(&b);
    NetReceiveWatching(Watching(b.id).data(), a.id);
    NetSendCarState(160);
    NetFlushBatches();
    EXPECT_EQ(Received(&a), (R{{16, host}, {16, b.id}}));
    // Watching works one way: A now gets B's car whole, while B, who watches nobody, still gets
    // both others short.
    EXPECT_EQ(Received(&b), (R{{45, host}, {45, a.id}}));
    gNet_players[0].car = gNet_players[1].car = gNet_players[2].car = nullptr;
}

// On a client each state of the car it watches goes to the camera.
TEST_F(NetCarStateTest, AClientViewsTheWatchedCarWhenItsStateArrives) {
    tNet_test_peer host, other;
    host.Open(2);
    other.Open(3);
    JoinAsClient(&host, &other);
    gRace_in_progress = 1;
    auto host_car = CarAt(0.0f), own_car = CarAt(3.0f), other_car = CarAt(6.0f);
    gNet_players[0].car = host_car.get();
    gNet_players[1].car = own_car.get();
    gNet_players[2].car = other_car.get();
    // The camera's car is global and outlives the test, so it is saved here and put back at the
    // end.
    tCar_spec* viewed = gViewed_car;
    gViewed_car = own_car.get();
    NetSendWatching(other.id);
    auto sent = CarAt(7.0f);
    uint8_t b[256];
    NetBuildCarState(sent.get(), host.id, 80, b);
    NetReceiveCarState(b, host.id);
    // A state of the host's car arrives first and must leave the view alone, as the client watches
    // the third player.
    EXPECT_EQ(gViewed_car, own_car.get()) << "not the watched car";
    NetBuildCarState(sent.get(), other.id, 80, b);
    NetReceiveCarState(b, host.id);
    EXPECT_EQ(gViewed_car, other_car.get());
    gViewed_car = viewed;
    for (int i = 0; i < 3; i++) gNet_players[i].car = nullptr;
    gNet_current_game = nullptr;
}

TEST_F(NetCarStateTest, BadWatchingContentsChangeNothing) {
    tNet_test_peer a, b, stranger;
    a.Open(2);
    b.Open(3);
    stranger.Open(4);
    HostWith({&a, &b});
    gRace_in_progress = 1;
    std::vector<uint8_t> short_one = {4, eNet_watching, 0, 0};
    std::vector<uint8_t> cut_id = Watching(a.id);
    // A size byte of 6 leaves two bytes of the id, so the reader runs out within it.
    cut_id[0] = 6;
    struct {
        const char* what;
        std::vector<uint8_t> contents;
        int sender;
        // Cases with a peer pass through the whole receiving path; those without show that the
        // receiver refuses them by itself.
        tNet_test_peer* from;  // the socket it comes through; null: to the receiver
    } cases[] = {
        {"names no player", Watching(12345), a.id, &a},
        {"names no player, directly", Watching(-1), a.id, nullptr},
        {"short", short_one, a.id, nullptr},
        {"id cut short", cut_id, a.id, nullptr},
        {"short datagram", short_one, a.id, &a},
        {"sender not in the game", Watching(a.id), stranger.id, &stranger},
        {"sender not in the game, directly", Watching(a.id), stranger.id, nullptr},
        {"another's id from the sender's address", Watching(a.id), b.id, &a},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < gNet_player_count; i++) gNet_players[i].watched_id = 0;
        // A starting time of 400 makes a wrongly accepted request for A's own car visible as 440.
        NetSetCarBodyTime(a.id, 400);
        if (c.from != nullptr) {
            c.from->Send(NetTestDatagram(c.sender, {c.contents}));
            NetReceiveMessages();
        } else {
            NetReceiveWatching(c.contents.data(), c.sender);
        }
        // Each player is checked, not only the sender, since a request could also land on the
        // wrong one.
        for (int i = 0; i < gNet_player_count; i++) EXPECT_EQ(gNet_players[i].watched_id, 0) << c.what << " " << i;
        EXPECT_EQ(NetCarBodyTime(a.id), 400u) << c.what;
    }
    // A client takes no watching contents: only the host sends states.
    gNet_mode = eNet_mode_client;
    a.Send(NetTestDatagram(a.id, {Watching(a.id)}));
    NetReceiveMessages();
    // The same request would have been taken by a host during a race; in client mode neither the
    // watched id nor the body time moves.
    EXPECT_EQ(gNet_players[1].watched_id, 0);
    EXPECT_EQ(NetCarBodyTime(a.id), 400u);
}

}  // namespace
