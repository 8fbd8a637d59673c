// The players' cars loaded from the opponent list as the player list
// changes: the network players' into the network cars' storage space,
// hidden until they race.
#include <gtest/gtest.h>

#include <cstdio>

#include "cars/crush/crush_test_support.h"
#include "game/headup_images.h"
#include "host/host.h"
#include "host/host_net.h"
#include "network/net_internal.h"
#include "network/net_race_setup.h"
#include "network/net_test_support.h"
#include "race/opponent_list.h"

namespace {

// Sets up a game over the host's in-memory net, with a two-entry opponent list in place of the
// game's. The member initialisers save the old list before SetUp overwrites the globals, and
// TearDown puts it back.
class NetPlayerCarsTest : public DemoCrushTest {
  protected:
    tOpponent opponents_[2] = {};
    tOpponent* saved_opponents_ = gOpponents;
    int saved_count_ = gNumber_of_opponents;

    void SetUp() override {
        DemoCrushTest::SetUp();
        HostInit();
        PDInitTimers();
        HostNetUseMemory(1);
        ASSERT_EQ(NetInitialise(), 1);
        // Both entries name the same car file, yet count as different cars: a join is refused by
        // index, not by file.
        for (tOpponent& o : opponents_) std::snprintf(o.car_file_name, sizeof o.car_file_name, "ZIPPER.TXT");
        gOpponents = opponents_;
        gNumber_of_opponents = 2;
        CreateStorageSpace(0, &gCar_storage_space, 2000, 50, 2000, 2000, 50);
        // A storage space that already exists is used as it stands; made_our_space_ records
        // whether TearDown must free the arrays.
        if (gOur_car_storage_space.models == nullptr) {
            CreateStorageSpace(0, &gOur_car_storage_space, 100, 2, 100, 100, 10);
            made_our_space_ = true;
        }
    }
    void TearDown() override {
        // Cars go first, while the player count and the storage space still stand: NetResetState
        // zeroes the count, and this loop would then remove nothing.
        for (int i = 0; i < gNet_player_count; i++) NetRemovePlayerCar(i);
        NetShutdown();
        NetResetState();
        HostNetUseMemory(0);
        EmptyStorageSpace(&gCar_storage_space);
        FreeStorageSpaceArrays(&gCar_storage_space);
        EmptyStorageSpace(&gOur_car_storage_space);
        if (made_our_space_) FreeStorageSpaceArrays(&gOur_car_storage_space);
        gOpponents = saved_opponents_;
        gNumber_of_opponents = saved_count_;
        gNet_cars_loaded = 0;
        DemoCrushTest::TearDown();
    }
    bool made_our_space_ = false;
};

TEST_F(NetPlayerCarsTest, EveryPlayersCarLoadsHiddenUntilHeRaces) {
    ASSERT_NE(NetHostGame(0, nullptr, 0, "GAME", 0), nullptr);
    ASSERT_EQ(gNet_players[0].car, gSelf_car_spec);
    EXPECT_EQ(gSelf_car_spec->driver, eDriver_local_human);
    tNet_test_peer peer;
    peer.Open(2);
    tNet_player joiner = {};
    joiner.id = peer.id;
    // The host has car 0; the same index here would be refused as taken.
    joiner.car_index = 1;
    NetHostAcceptJoin(&joiner, &peer.address);
    ASSERT_EQ(gNet_player_count, 2);
    tCar_spec* car = gNet_players[1].car;
    ASSERT_NE(car, nullptr);
    EXPECT_NE(car, gSelf_car_spec);
    EXPECT_EQ(car->driver, eDriver_net_human);
    EXPECT_EQ(car->hidden, 1);
    // A hidden car is parked far out along x, so 500 tells it from one in the world.
    EXPECT_GT(car->car_master_actor->t.t.mat.m[3][0], 500.0f);
    EXPECT_EQ(gNet_cars_loaded, 1);
    EXPECT_LT(car->first_material, car->last_material);
    EXPECT_LE(car->last_material, gCar_storage_space.materials_count);
    tCar_material_range* ranges[4];
    ASSERT_EQ(NetCarMaterialRanges(ranges, 4), 2);
    EXPECT_EQ(ranges[1]->first, car->first_material);
    EXPECT_LE(ranges[0]->end, car->first_material) << "one space, the own car's first";
    // He races: his car comes back into the world.
    std::vector<uint8_t> status = NetTestDatagram(peer.id, {NetTestContents(eNet_player_status, {6, 0})});
    peer.Send(status);
    NetReceiveMessages();
    EXPECT_EQ(car->hidden, 0);
    EXPECT_LT(car->car_master_actor->t.t.mat.m[3][0], 500.0f);
}

TEST_F(NetPlayerCarsTest, TheNetworkPicturesLoadWithAGameAndGiveWayWhenItIsLeft) {
    ASSERT_NE(NetHostGame(0, nullptr, 0, "GAME", 0), nullptr);
    for (int i = 35; i <= 39; i++) EXPECT_NE(gHeadup_images[i], nullptr) << i;
    // Slot 32 belongs to the single-player set, which makes room while the network's 35 to 39 are
    // in.
    EXPECT_EQ(gHeadup_images[32], nullptr);
    NetLeaveGame(gNet_current_game);
    for (int i = 35; i <= 39; i++) EXPECT_EQ(gHeadup_images[i], nullptr) << i;
    EXPECT_NE(gHeadup_images[32], nullptr);
    // Leaving has loaded pictures again, so they are freed here and the slots cleared, lest a
    // later test find stale pointers.
    for (br_pixelmap*& picture : gHeadup_images) {
        if (picture != nullptr) BrPixelmapFree(picture);
        picture = nullptr;
    }
}

}  // namespace
