/*
 * Tests the race set-up from both ends of the network, with test peers standing in for the other
 * machines. Host tests call the set-up functions and read back the contents a peer took; client
 * tests join a game hosted by a peer and feed contents to the receive functions. Some do both in
 * turn: they keep the bytes the host sent, shut the network down, start it again as a client and
 * replay those bytes. Players, race info and clock holds are globals, so a test must reset or
 * restore what it changes.
 */
#include "network/net_race_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "cars/test_car_test_support.h"
#include "kit/actor.h"
#include "kit/kit_memory.h"
#include "network/net_car_state.h"
#include "network/net_game_types.h"
#include "network/net_internal.h"
#include "network/net_non_car_state.h"
#include "network/net_test_support.h"
#include "platform/fuzz_test_support.h"
#include "platform/game_clock.h"
#include "platform/storage.h"
#include "race/game_progress.h"
#include "race/race_info.h"
#include "world/powerups/powerup_net.h"
#include "world/powerups/powerups.h"
#include "world/track.h"

namespace {

class NetRaceSetUpTest : public NetTest {
  protected:
    tNet_test_peer a, b;
    // Owns the cars; the players hold plain pointers into it. Cars are made in player order after
    // the list is emptied, so cars[1] is player 1's car.
    std::vector<std::unique_ptr<TestCar>> cars;
    // Copied when the fixture is constructed, which is before SetUp overwrites gRace_info.
    tRace_info saved_race_ = gRace_info;

    void SetUp() override {
        NetTest::SetUp();
        gRace_info = tRace_info{};
        gRace_info.initial_yaw = 0.0f;
    }
    void TearDown() override {
        // The fixture owns the cars, so the players let go of them before the base class tears the
        // network down.
        for (int i = 0; i < gNet_player_count; i++) gNet_players[i].car = nullptr;
        gRace_info = saved_race_;
        // Not part of gRace_info, so restoring that does not undo a hold set by a start message.
        gRace_hold_until = 0;
        NetTest::TearDown();
    }
    TestCar* NewCar() {
        // Each car has its own allocation, so pointers already handed out stay valid when the
        // vector grows.
        cars.push_back(std::make_unique<TestCar>(eDriver_net_human));
        cars.back()->At(0, 0, 0).WithBody();
        return cars.back().get();
    }
    // Hosting with two peers, every player with a car.
    void Host(int grid_start = 0) {
        a.Open(2);
        b.Open(3);
        // Player 0 is this machine, 1 is peer a and 2 is peer b; the tests index gNet_players by
        // this order.
        HostWith({&a, &b});
        gNet_current_game->options.grid_start = grid_start;
        for (int i = 0; i < 3; i++) gNet_players[i].car = NewCar();
    }
    // The contents of type in what a peer took, in order.
    static std::vector<std::vector<uint8_t>> ContentsOf(tNet_test_peer& peer, int type) {
        std::vector<std::vector<uint8_t>> found;
        // Contents still waiting in a batch have not reached a peer yet, so they are sent off
        // first. Take then empties the peer: contents of other types are discarded, and a second
        // call sees only what was sent in between.
        NetFlushBatches();
        for (const std::vector<uint8_t>& d : peer.Take()) {
            // The count is at byte 20, and a value of 255 is read as up to two contents. The
            // contents start at byte 24, each with its size in the first byte and its type in the
            // second: after one of 8 bytes at 24 the next is at 32.
            int count = Le16(d, 20) == 255 ? 2 : Le16(d, 20);
            size_t at = 24;
            for (int n = 0; n < count && at + 2 <= d.size(); n++) {
                if (d[at + 1] == type) found.emplace_back(d.begin() + (long)at, d.begin() + (long)at + d[at]);
                // A size below 2 cannot cover its own size and type bytes, so the walk jumps past
                // the end instead of reading the same place again.
                at += d[at] < 2 ? d.size() : d[at];
            }
        }
        return found;
    }
    // This machine becomes player 1 of three in a game hosted by peer a.
    void JoinAsClient() {
        a.Open(2);
        b.Open(3);
        // Static because gNet_current_game keeps pointing at it after this function returns; the
        // assignment below wipes what an earlier join left.
        static tNet_game_details game;
        game = {};
        game.address = a.address;
        // Differs from the race number in the start message, so a test can tell that the message
        // set it.
        game.next_race = -1;
        gNet_current_game = &game;
        gNet_mode = eNet_mode_client;
        gThis_net_player_id = PDNetExtractPlayerID();
        tNet_player players[3] = {};
        players[0].address = a.address;
        players[0].id = a.id;
        players[0].host = 1;
        players[1].address = *PDNetLocalAddress();
        players[1].id = gThis_net_player_id;
        players[2].address = b.address;
        players[2].id = b.id;
        // Fills gNet_players from a list without cars, so the cars are attached afterwards.
        NetPlayersChanged(3, players);
        for (int i = 0; i < 3; i++) gNet_players[i].car = NewCar();
    }
    // The largest difference between matching elements of the two matrices; exactly 0 means the
    // same placement.
    static float Gap(const br_matrix34& m, const br_matrix34& n) {
        float worst = 0.0f;
        for (int r = 0; r < 4; r++) {
            for (int c = 0; c < 3; c++) worst = std::fmax(worst, std::fabs(m.m[r][c] - n.m[r][c]));
        }
        return worst;
    }
};

TEST_F(NetRaceSetUpTest, TheGridFollowsThePlayersOrUnderTheGridStartSettingARandomOne) {
    Host(0);
    NetSetUpGrid();
    // The count takes in this machine's own car as well as the two peers' cars.
    EXPECT_EQ(gRace_info.opponent_count, 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(gNet_players[i].race_car_index, i);
        EXPECT_EQ(gNet_players[i].grid_index, i);
        EXPECT_EQ(gNet_players[i].grid_placed, 1);
        EXPECT_EQ(gRace_info.opponents[i].car, gNet_players[i].car);
        EXPECT_EQ(gRace_info.opponents[i].index, -1);
        EXPECT_EQ(Gap(gNet_players[i].grid_matrix, gNet_players[i].car->car_master_actor->t.t.mat), 0.0f);
    }
    EXPECT_NE(Gap(gNet_players[0].grid_matrix, gNet_players[1].grid_matrix), 0.0f);
    gNet_current_game->options.grid_start = 1;
    int reordered = 0;
    for (int race = 0; race < 10; race++) {
        // Without this the next set-up would belong to the same race, and players already placed
        // would keep their slots.
        NetClearRaceStart();
        NetSetUpGrid();
        int slots = 0;
        for (int i = 0; i < 3; i++) {
            const tNet_player& p = gNet_players[i];
            EXPECT_EQ(gRace_info.opponents[p.race_car_index].car, p.car);
            // One bit for each slot: slots 0, 1 and 2 give 1 + 2 + 4 = 7, and a slot used twice
            // would leave a bit out.
            slots |= 1 << p.grid_index;
            reordered += p.race_car_index != i;
        }
        EXPECT_EQ(slots, 7) << "every slot once";
    }
    // A random order may happen to equal the player order, so only one change over the ten races
    // is asked for.
    EXPECT_GT(reordered, 0);
}

TEST_F(NetRaceSetUpTest, ALateJoinerTakesTheLowestFreeSlotAndTheOthersStay) {
    Host(0);
    NetSetUpGrid();
    br_matrix34 second = gNet_players[2].car->car_master_actor->t.t.mat;
    tCar_spec* left_car = gNet_players[1].car;
    // Taken off the player before he leaves, so that the same car can be given to the joiner
    // below.
    gNet_players[1].car = nullptr;
    NetPlayerLeft(a.id);
    ASSERT_EQ(gNet_player_count, 2);
    // Peer b moves down to player index 1 but keeps grid slot 2, so the two numbers no longer
    // agree.
    EXPECT_EQ(gNet_players[1].grid_index, 2);
    // Copying the present entries carries their grid slots along; the empty third entry has not
    // been placed.
    tNet_player players[3] = {gNet_players[0], gNet_players[1], {}};
    players[2].address = a.address;
    // A new id makes him a different player from the one who left.
    players[2].id = a.id + 10;
    players[2].car = left_car;
    NetPlayersChanged(3, players);
    // The race start was not cleared, so only the joiner is placed: slots 0 and 2 are taken and he
    // gets 1.
    NetSetUpGrid();
    EXPECT_EQ(gNet_players[0].grid_index, 0);
    EXPECT_EQ(gNet_players[1].grid_index, 2);
    EXPECT_EQ(gNet_players[2].grid_index, 1);
    EXPECT_EQ(gNet_players[2].grid_placed, 1);
    EXPECT_EQ(Gap(gNet_players[1].car->car_master_actor->t.t.mat, second), 0.0f);
}

TEST_F(NetRaceSetUpTest, TheStartMessageCarriesTheGridAndAClientPlacesEveryCar) {
    Host(0);
    NetSetUpGrid();
    gNet_players[2].second_car_index = 5;
    gNet_current_game->next_race = 2;
    NetStartRace();
    EXPECT_EQ(gNet_start_sent, 1);
    EXPECT_EQ(gNet_current_game->not_started, 0);
    std::vector<std::vector<uint8_t>> starts = ContentsOf(a, eNet_start_race);
    ASSERT_EQ(starts.size(), 1u);
    std::vector<uint8_t> start = starts[0];
    // The size does not depend on the player count: 6 bytes of head and room for 12 entries of 20
    // make 246.
    ASSERT_EQ(start.size(), 246u);
    // Byte 2 is the number of entries, byte 3 tells whether the host's race is running and byte 4
    // is the race.
    EXPECT_EQ(start[2], 3);
    EXPECT_EQ(start[3], 0);
    EXPECT_EQ(start[4], 2);
    // The player index is in the low seven bits, so the top bit is masked off.
    for (int i = 0; i < 3; i++) EXPECT_EQ(start[6 + 20 * i] & 0x7F, i);
    // Entry 2 starts at 6 + 40 = 46 and its second byte, 47, is the second car as a signed value.
    EXPECT_EQ((int8_t)start[6 + 20 * 2 + 1], 5);
    br_matrix34 placed[3];
    // Copied by value, because the host's cars are destroyed before the client's are compared with
    // them.
    for (int i = 0; i < 3; i++) placed[i] = gNet_players[i].car->car_master_actor->t.t.mat;
    NetShutdown();
    NetResetState();
    cars.clear();
    ASSERT_EQ(NetInitialise(), 1);

    // A client takes it: every car where the host put it, the hold by
    // whether the host's race runs.
    struct {
        int host_running;
        uint32_t hold;
    } cases[] = {{0, 0}, {1, 1000}};
    for (const auto& c : cases) {
        NetResetState();
        cars.clear();
        JoinAsClient();
        // Only this byte differs between the passes. A running race means this client is late, and
        // he is held for the 1000 ms of kNet_late_join_hold_ms.
        start[3] = (uint8_t)c.host_running;
        NetReceiveStartRace(start.data());
        EXPECT_EQ(gNet_start_received, 1);
        EXPECT_EQ(gRace_hold_until, c.hold);
        EXPECT_EQ(gNet_current_game->next_race, 2);
        EXPECT_EQ(gRace_info.opponent_count, 3);
        for (int i = 0; i < 3; i++) {
            // The placement has been through the message, so a small difference is allowed where
            // the host's own check is exact.
            EXPECT_LT(Gap(gNet_players[i].car->car_master_actor->t.t.mat, placed[i]), 0.002f) << i;
            EXPECT_EQ(gRace_info.opponents[i].car, gNet_players[i].car);
        }
        EXPECT_EQ(gNet_players[2].second_car_index, 5);
        // A later one in the same race only changes second cars.
        cars[0]->At(50, 0, 0);
        // Byte 7 is the second car of entry 0. The start was already received, so the car moved to
        // x = 50 must stay there.
        start[6 + 1] = 7;
        NetReceiveStartRace(start.data());
        EXPECT_EQ(gNet_players[0].second_car_index, 7);
        EXPECT_EQ(gNet_players[0].car->car_master_actor->t.t.mat.m[3][0], 50.0f);
        // Back to -1 as a signed byte for the next pass, which uses the same buffer.
        start[6 + 1] = 0xFF;
        for (int i = 0; i < 3; i++) gNet_players[i].car = nullptr;
    }
}

TEST_F(NetRaceSetUpTest, AStartThatDoesNotFitIsDroppedAndACarlessPlayerEndsTheGame) {
    JoinAsClient();
    std::vector<uint8_t> start = NetTestContents(eNet_start_race, {});
    struct {
        // With three players and 12 entries: 13 is more than the message holds, -1 goes out as
        // byte 255, and indexes 3 and 0x7F name no player. The bad index is in the second entry,
        // so a sound first entry must not be applied either.
        int count, index;
    } bad[] = {{13, 0}, {-1, 0}, {3, 3}, {2, 0x7F}};
    for (const auto& c : bad) {
        start[2] = (uint8_t)c.count;
        start[6] = 0;
        start[6 + 20] = (uint8_t)c.index;
        NetReceiveStartRace(start.data());
        EXPECT_EQ(gNet_start_received, 0) << c.count << " " << c.index;
        EXPECT_EQ(gRace_info.opponent_count, 0);
    }
    // The contents now fit, with entries for players 0 and 1, so the missing car is the only
    // reason for refusal.
    start[2] = 2;
    start[6 + 20] = 1;
    gNet_players[1].car = nullptr;
    NetReceiveStartRace(start.data());
    EXPECT_EQ(gNet_start_received, 0);
    EXPECT_EQ(gNet_last_notice, 89);
    EXPECT_EQ(gGame_state, eGame_main_menus);
}

TEST_F(NetRaceSetUpTest, APlayerJoiningAPendingStartIsReadyOnceHisCarIsLoaded) {
    Host(0);
    NetSetUpGrid();
    NetStartRace();
    // Drops the first start-race message, so that later checks see only what the join brings
    // about.
    a.Take();
    b.Take();
    tNet_test_peer c;
    c.Open(4);
    tNet_player joiner = {};
    joiner.id = c.id;
    joiner.car_index = 9;
    NetHostAcceptJoin(&joiner, &c.address);
    ASSERT_EQ(gNet_player_count, 4);
    EXPECT_EQ(gNet_start_pending, 1);
    // The join makes every remote player waited for again, not just the new one; player 0 is the
    // host himself.
    for (int i = 1; i < 4; i++) EXPECT_EQ(gNet_players[i].awaiting_start, 1) << i;
    // No car for the joiner yet: he is still waited for.
    NetRaceSetUpStep();
    EXPECT_EQ(gNet_players[3].awaiting_start, 1);
    EXPECT_EQ(gNet_start_pending, 1);
    // Peer a has a car, so he is told he is ready even while the joiner holds up the start.
    EXPECT_EQ(ContentsOf(a, eNet_player_ready).size(), 1u);
    gNet_players[3].car = NewCar();
    // With the last car loaded, this one step both readies the joiner and fires the pending start.
    NetRaceSetUpStep();
    EXPECT_EQ(gNet_start_pending, 0);
    std::vector<std::vector<uint8_t>> ready = ContentsOf(c, eNet_player_ready);
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ((int)Le32(ready[0], 4), c.id);
    std::vector<std::vector<uint8_t>> start = ContentsOf(b, eNet_start_race);
    ASSERT_FALSE(start.empty());
    // The last start counts four players, so it was laid out after the join.
    EXPECT_EQ(start.back()[2], 4);
    EXPECT_EQ(gNet_players[3].grid_index, 3);
}

TEST_F(NetRaceSetUpTest, ARespawnPutsTheCarBackOnEveryMachine) {
    Host(0);
    gNet_current_game->type = 1;
    NetSetUpGrid();
    br_matrix34 slot = gNet_players[1].car->car_master_actor->t.t.mat;
    // Away from the slot, so that the return to it can be seen.
    cars[1]->At(30, 1, 40);
    gNet_players[1].knocked_out = 1;
    gNet_players[1].respawn_time = 5;
    gRace_in_progress = 1;
    NetRespawnCar(&gNet_players[1]);
    EXPECT_EQ(gNet_players[1].knocked_out, 0);
    EXPECT_EQ(gNet_players[1].respawn_time, 0u);
    EXPECT_EQ(Gap(gNet_players[1].car->car_master_actor->t.t.mat, slot), 0.0f);
    std::vector<std::vector<uint8_t>> respawns = ContentsOf(b, eNet_respawn);
    ASSERT_EQ(respawns.size(), 1u);
    std::vector<uint8_t> respawn = respawns[0];
    // Byte 12 is the player index. It was peer a's on the host; on the client below, index 1 is
    // this machine's own player.
    EXPECT_EQ(respawn[12], 1);
    NetShutdown();
    NetResetState();
    cars.clear();
    ASSERT_EQ(NetInitialise(), 1);
    JoinAsClient();
    gRace_in_progress = 1;
    cars[1]->At(-20, 0, 0);
    gNet_players[1].knocked_out = 1;
    NetReceiveRespawn(respawn.data());
    EXPECT_LT(Gap(gNet_players[1].car->car_master_actor->t.t.mat, slot), 0.002f);
    EXPECT_EQ(gNet_players[1].knocked_out, 0);
    // A respawn naming no player or with a bad packing word changes nothing.
    for (int at : {12, 8}) {
        // A fresh copy, so one field is wrong in each pass: byte 12 names player 9 of three, byte
        // 8 spoils the packing word.
        std::vector<uint8_t> bad = respawn;
        bad[at] = 9;
        cars[1]->At(-20, 0, 0);
        NetReceiveRespawn(bad.data());
        EXPECT_EQ(gNet_players[1].car->car_master_actor->t.t.mat.m[3][0], -20.0f) << at;
    }
}

TEST_F(NetRaceSetUpTest, ARespawnEmptiesTheOwnIconSlotsAndAnnouncesTheHeldPowerups) {
    Host(0);
    gNet_current_game->type = 1;
    NetSetUpGrid();
    gRace_in_progress = 1;
    tPowerup table[4] = {};
    tPowerup* saved = gPowerups;
    int saved_count = gNumber_of_powerups;
    gPowerups = table;
    gNumber_of_powerups = 4;
    // A slot holds the time at which its powerup ends. Five seconds ahead of the clock, powerup 3
    // of player 2 counts as held throughout the test.
    gNet_players[2].car->power_up_slots[3] = (int32_t)GameClockMs() + 5000;
    for (int own : {0, 1}) {
        SCOPED_TRACE(own);
        // Called only to empty peer b, so that the count below belongs to this respawn alone.
        ContentsOf(b, eNet_respawn);
        gHeld_slots[0] = 3;
        NetRespawnCar(&gNet_players[own ? 0 : 1]);
        // Only one's own respawn empties the icon slots.
        EXPECT_EQ(gHeld_slots[0], own ? -1 : 3);
        std::vector<std::vector<uint8_t>> held = ContentsOf(b, kNet_powerup_contents_type);
        // The announcement covers what other players hold: player 2 is not the one respawned, yet
        // his powerup is sent, with his id at byte 4 and the powerup index at byte 8.
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(Le32(held[0], 4), (uint32_t)gNet_players[2].id);
        EXPECT_EQ(Le32(held[0], 8), 3u);
    }
    // The start of a race already running announces them too, not before.
    NetStartRace();
    EXPECT_EQ(ContentsOf(b, kNet_powerup_contents_type).size(), 1u);
    gRace_in_progress = 0;
    NetStartRace();
    EXPECT_EQ(ContentsOf(b, kNet_powerup_contents_type).size(), 0u);
    gHeld_slots[0] = -1;
    // The table is local to this test, so the global must not point at it after the return.
    gPowerups = saved;
    gNumber_of_powerups = saved_count;
}

TEST_F(NetRaceSetUpTest, ALateJoinerGetsTheMovedObjectsOnceHeRaces) {
    br_actor* moved = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    br_actor* still = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    moved->identifier = BrResStrDup(nullptr, "&02!CRATE");
    still->identifier = BrResStrDup(nullptr, "&03xBOX");
    moved->identifier[3] = '!';
    BrMatrix34Translate(&moved->t.t.mat, 3, 4, 5);
    // The message names an object by its place in this table, so the moved one is expected as
    // index 1.
    br_actor* table[2] = {still, moved};
    gTrack_spec.non_car_actors = table;
    gTrack_spec.non_car_count = 2;
    Host(0);
    gRace_in_progress = 1;
    gNet_players[2].needs_world_state = 1;
    gNet_players[2].player_status = eNet_player_menus;
    NetRaceSetUpStep();
    // The request is kept, not dropped, while the player is still in the menus.
    EXPECT_EQ(gNet_players[2].needs_world_state, 1) << "not racing yet";
    gNet_players[2].player_status = eNet_player_racing;
    NetRaceSetUpStep();
    EXPECT_EQ(gNet_players[2].needs_world_state, 0);
    std::vector<std::vector<uint8_t>> placements = ContentsOf(b, eNet_non_car_placement);
    // Only the object with '!' as the fourth character of its identifier is sent.
    ASSERT_EQ(placements.size(), 1u);
    EXPECT_EQ(Le32(placements[0], 8), 1u);
    EXPECT_EQ(Le16(placements[0], 60), 1);
    EXPECT_TRUE(ContentsOf(a, eNet_non_car_placement).empty());

    NetShutdown();
    NetResetState();
    cars.clear();
    ASSERT_EQ(NetInitialise(), 1);
    JoinAsClient();
    // Puts the object back in its unmoved state, so both the position and the mark must come from
    // the message.
    BrMatrix34Identity(&moved->t.t.mat);
    moved->identifier[3] = 'x';
    NetReceiveNonCarPlacement(placements[0].data());
    EXPECT_EQ(moved->t.t.mat.m[3][1], 4.0f);
    EXPECT_EQ(moved->identifier[3], '!');
    std::vector<uint8_t> bad = placements[0];
    // Index 2 is one past the end of the two-entry table.
    bad[8] = 2;
    NetReceiveNonCarPlacement(bad.data());
    gTrack_spec.non_car_actors = nullptr;
    gTrack_spec.non_car_count = 0;
    BrActorFree(moved);
    BrActorFree(still);
}

TEST_F(NetRaceSetUpTest, StartModeMarkedOutAndMaterialRanges) {
    Host(0);
    gNet_current_game->start_value = 1;
    EXPECT_EQ(NetGameStartMode(), 1);
    gNet_players[2].knocked_out = 1;
    EXPECT_EQ(NetPlayerMarkedOut(gNet_players[2].car), 1);
    EXPECT_EQ(NetPlayerMarkedOut(gNet_players[1].car), 0);
    gNet_players[1].car->first_material = 10;
    gNet_players[1].car->last_material = 20;
    tCar_material_range* ranges[4];
    // One range for each player's car; the 4 is only the room in the array.
    ASSERT_EQ(NetCarMaterialRanges(ranges, 4), 3);
    EXPECT_EQ(ranges[1]->first, 10);
    EXPECT_EQ(ranges[1]->end, 20);
    // The ranges point into the cars, so the shift by 5 changes the car itself: first_material
    // goes from 10 to 5.
    ShiftCarMaterialRanges(ranges, 3, 0, 5);
    EXPECT_EQ(gNet_players[1].car->first_material, 5);
    // The count stops at the room given, although three cars have ranges.
    EXPECT_EQ(NetCarMaterialRanges(ranges, 1), 1);
}

TEST_F(NetRaceSetUpTest, HostileRaceContentsFromTheHostNeverHarm) {
    JoinAsClient();
    gRace_in_progress = 1;
    const int types[] = {eNet_start_race, eNet_respawn,      eNet_non_car_placement, 24,
                         eNet_game_event, eNet_player_ready, eNet_non_car_state,     eNet_car_state,
                         eNet_distant_car};
    int starts = 0;
    for (uint32_t seed = 1; seed <= 8; seed++) {
        // Fixed seeds give the same messages on every run, so a failure can be repeated.
        tTest_random random = {seed * 2654435761u};
        gNet_current_game->type = (int)(seed % 8);
        for (int n = 0; n < 150; n++) {
            int type = types[random.Next() % 9];
            // Two of the types vary in length and need a size here; the others pass 0.
            int sized = type == eNet_non_car_state ? 18 + 40
                        : type == eNet_car_state   ? 52 + (int)(random.Next() % 200)
                                                   : 0;
            // The payload leaves out the size and type bytes, so payload[n] is byte n + 2 of the
            // contents.
            std::vector<uint8_t> payload = random.Bytes((size_t)NetMessageContentsSize(type, sized) - 2);
            if (type == eNet_car_state && n % 2) {
                // A sound free-body tree, so that the crush and extension flags are read.
                payload[50] = payload[51] = 0;
                // Bytes 4 to 7 of the contents, lowest byte first: the id of a real player, which
                // random bytes would hardly ever hit.
                payload[2] = (uint8_t)gNet_players[n % 3].id;
                payload[3] = (uint8_t)(gNet_players[n % 3].id >> 8);
                payload[4] = (uint8_t)(gNet_players[n % 3].id >> 16);
                payload[5] = (uint8_t)(gNet_players[n % 3].id >> 24);
            }
            if (type == eNet_game_event) payload[2] = payload[2] == eNet_event_pause ? 0 : payload[2] % 8;
            // Payload byte 0 is the entry count. Half of the starts get 0 to 3, since few random
            // bytes would fit a game of three.
            if (type == eNet_start_race && n % 2) payload[0] %= 4;
            // Otherwise every start after the first accepted one would only change second cars and
            // the placing code would run no more.
            if (type == eNet_start_race && n % 3 == 0) gNet_start_received = 0;
            // Sent as a datagram from the host, so the message goes through the whole receive
            // path.
            a.Send(NetTestDatagram(a.id, {NetTestContents(type, payload, sized)}));
            NetReceiveMessages();
            ASSERT_EQ(gNet_player_count, 3);
            ASSERT_EQ(gNet_mode, eNet_mode_client);
            ASSERT_LE(gRace_info.opponent_count, 3);
            // Adds the flag after every message, so this counts messages handled while a start
            // stood received, not the starts themselves.
            starts += gNet_start_received;
        }
    }
    EXPECT_GT(starts, 0) << "some starts fit";
    for (int i = 0; i < 3; i++) {
        const br_matrix34& m = gNet_players[i].car->car_master_actor->t.t.mat;
        for (int r = 0; r < 4; r++) {
            // Random floats can be infinite or not a number; none may end up in a car's placement.
            for (int c = 0; c < 3; c++) EXPECT_TRUE(std::isfinite(m.m[r][c]));
        }
    }
    gRace_in_progress = 0;
}

}  // namespace
