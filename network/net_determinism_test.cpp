// The datagrams a client took, recorded with their frame numbers and fed
// to a fresh client running the same frames, give the same cars bit for
// bit; the client's last view of every car is the host's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "cars/test_car_test_support.h"
#include "network/net_car_state.h"
#include "network/net_internal.h"
#include "network/net_test_support.h"
#include "physics/prax.h"
#include "platform/game_clock.h"

namespace {

enum { kFrames = 60, kFrame_ms = 40 };

struct tRecorded {
    int frame;
    std::vector<uint8_t> bytes;
};

class NetDeterminismTest : public NetTest {
  protected:
    std::vector<std::unique_ptr<TestCar>> cars;

    void TearDown() override {
        for (int i = 0; i < gNet_player_count; i++) gNet_players[i].car = nullptr;
        gPhysics_clock = 0;
        gRace_in_progress = 0;
        NetTest::TearDown();
    }
    void GiveCars() {
        cars.clear();
        for (int i = 0; i < 3; i++) {
            cars.push_back(std::make_unique<TestCar>(eDriver_net_human));
            cars.back()->At(0, 0, 0).WithBody();
            BrMatrix34Identity(&cars.back()->body->matrix);
            cars.back()->mechanics.rest_a = cars.back()->mechanics.rest_b = 1.0f;
            gNet_players[i].car = cars.back().get();
        }
    }
    // Car i of the host's script at a frame: round a circle, turning.
    static void Move(tCar_spec* car, int i, int frame) {
        float a = 0.05f * (float)frame + 2.0f * (float)i;
        br_matrix34& m = car->body->matrix;
        BrMatrix34RotateY(&m, BrRadianToAngle(a));
        m.m[3][0] = 10.0f * std::cos(a) + (float)i;
        m.m[3][1] = 0.5f * (float)i;
        m.m[3][2] = 10.0f * std::sin(a);
        car->body->velocity = {{-std::sin(a), 0.1f, std::cos(a)}};
        car->body->angular_velocity = {{0.0f, 0.05f * (float)i, 0.0f}};
        car->car_master_actor->t.t.mat = m;
        car->pos = {{m.m[3][0], m.m[3][1], m.m[3][2]}};
    }
};

TEST_F(NetDeterminismTest, RecordedDatagramsReplayedGiveTheSameCarsBitForBit) {
    // The host's run: what peer a (a client) is sent, frame by frame.
    tNet_test_peer a, b;
    a.Open(2);
    b.Open(3);
    HostWith({&a, &b});
    int host_id = gNet_players[0].id;
    GiveCars();
    gRace_in_progress = 1;
    std::vector<tRecorded> recorded;
    br_matrix34 host_view[3];
    for (int frame = 0; frame < kFrames; frame++) {
        gPhysics_clock = (uint32_t)(kFrame_ms * (frame + 1));
        for (int i = 0; i < 3; i++) Move(cars[(size_t)i].get(), i, frame);
        if (NetCarStateDue()) NetSendCarState(gPhysics_clock);
        NetFlushBatches();
        for (std::vector<uint8_t>& d : a.Take()) recorded.push_back({frame, d});
        b.Take();
    }
    for (int i = 0; i < 3; i++) host_view[i] = cars[(size_t)i]->body->matrix;
    ASSERT_GT(recorded.size(), 20u);

    // Each client run: this machine is a's player, the host a peer.
    tNet_test_peer host;
    host.Open(4);
    auto run = [&](std::vector<br_matrix34>* frames) {
        for (int i = 0; i < gNet_player_count; i++) gNet_players[i].car = nullptr;
        NetShutdown();
        NetResetState();
        EXPECT_EQ(NetInitialise(), 1);
        gRace_start_time = 0;
        static tNet_game_details game;
        game = {};
        game.address = host.address;
        gNet_current_game = &game;
        gNet_mode = eNet_mode_client;
        gThis_net_player_id = a.id;
        tNet_player players[3] = {};
        players[0].address = host.address;
        players[0].id = host_id;
        players[1].address = *PDNetLocalAddress();
        players[1].id = a.id;
        players[2].address = b.address;
        players[2].id = b.id;
        NetPlayersChanged(3, players);
        GiveCars();
        gRace_in_progress = 1;
        size_t next = 0;
        for (int frame = 0; frame < kFrames; frame++) {
            gPhysics_clock = (uint32_t)(kFrame_ms * (frame + 1));
            for (; next < recorded.size() && recorded[next].frame == frame; next++) host.Send(recorded[next].bytes);
            NetReceiveMessages();
            for (int i = 0; i < 3; i++) frames->push_back(cars[(size_t)i]->body->matrix);
        }
        host.Take();
    };
    std::vector<br_matrix34> first, second;
    run(&first);
    run(&second);
    ASSERT_EQ(first.size(), second.size());
    for (size_t k = 0; k < first.size(); k++) {
        ASSERT_EQ(std::memcmp(&first[k], &second[k], sizeof(br_matrix34)), 0)
            << "frame " << k / 3 << " car " << k % 3 << ": " << first[k].m[3][0] << " " << second[k].m[3][0];
    }
    // The other players' cars end where the host last sent them: positions
    // exact, the turn within the packing.
    for (int i : {0, 2}) {
        const br_matrix34& seen = first[first.size() - 3 + (size_t)i];
        for (int c = 0; c < 3; c++) {
            EXPECT_EQ(seen.m[3][c], host_view[i].m[3][c]) << i;
            for (int r = 0; r < 3; r++) EXPECT_NEAR(seen.m[r][c], host_view[i].m[r][c], 2e-4f) << i;
        }
    }
}

}  // namespace
