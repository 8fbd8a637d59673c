/*
 * Drives the rebuild of the physics set with three test cars and checks the car list, the cars'
 * physics_on and the physics module's own active list against each other. The fixture points the
 * game's globals at its cars, one as the player's and two as materialised opponents, with a race
 * in progress. Each test then changes one condition, such as hiding a car or playing a replay, and
 * requests an update, since a rebuild without a request does nothing. As the globals are shared
 * between tests, TearDown restores or clears them.
 */
#include "ai/physics_set.h"

#include <gtest/gtest.h>

#include "ai/ai.h"
#include "ai/opponent_records.h"
#include "cars/car_dynamics.h"
#include "cars/test_car_test_support.h"
#include "game/game_main.h"
#include "game/races.h"
#include "kit/kit.h"
#include "network/network.h"
#include "physics/physics_interface.h"
#include "physics/prax.h"
#include "race/race_info.h"
#include "replay/replay.h"

namespace {

class PhysicsSetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PRAXSetWorkspace(gPhysics_workspace, kPhysics_workspace_size);
        // Empties the active list, so the body counts in each test start from zero.
        PRAXReset();
        saved_self_ = gSelf_car_spec;
        saved_info_ = gRace_info;
        gRace_info.opponent_count = 0;
        // A car without a body would be refused by the rebuild, so each one gets a body here.
        for (TestCar& car : cars_) {
            car.At(0.0f, 0.0f, 0.0f).WithBody(1.0f);
        }
        cars_[0].driver = eDriver_local_human;
        gSelf_car_spec = &cars_[0];
        // The grid's first entry is the player's own car.
        for (int i = 0; i < kCars; i++) {
            gRace_info.opponents[gRace_info.opponent_count++].car = &cars_[i];
        }
        // The opponents' records drive their cars; all start materialised.
        gNum_opponent_specs = kCars - 1;
        // The record index is one behind the car index: gOpponent_specs[0] steers cars_[1].
        for (int i = 1; i < kCars; i++) {
            gOpponent_specs[i - 1] = tOpponent_spec{};
            gOpponent_specs[i - 1].car_spec = &cars_[i];
            gOpponent_specs[i - 1].flags = kOpponent_materialised;
        }
        // With a race in progress a request rebuilds at once, so most tests need no separate
        // rebuild call.
        gRace_in_progress = 1;
        gOpponent_physics_changed = 0;
    }
    void TearDown() override {
        // The active list must let go of the cars' bodies before the fixture's cars are destroyed.
        PRAXReset();
        gNum_opponent_specs = 0;
        gAction_replay_playing = 0;
        gNet_mode = 0;
        gNet_player_count = 0;
        gRace_in_progress = 0;
        gNum_active_cars = 0;
        gRace_info = saved_info_;
        gSelf_car_spec = saved_self_;
    }
    static int ActiveBodies() {
        int count = 0;
        // Counts every active body, whether it belongs to a car or not.
        for (tCollision_object* body = PRAXFirstActiveObject(); body != nullptr; body = PRAXNextActiveObject(body)) {
            count++;
        }
        return count;
    }
    enum { kCars = 3 };
    TestCar cars_[kCars];  // the player's, then the opponents'
    tCar_spec* saved_self_ = nullptr;
    tRace_info saved_info_;
};

TEST_F(PhysicsSetTest, AtRaceStartThePlayersAndTheOpponentsCarsAreMovingBodies) {
    RequestOpponentPhysicsUpdate();
    EXPECT_EQ(gOpponent_physics_changed, 0);
    ASSERT_EQ(gNum_active_cars, kCars);
    for (int i = 0; i < kCars; i++) {
        // The list order is the order of the offers: the player's car first, then the opponents by
        // record.
        EXPECT_EQ(gActive_car_list[i], &cars_[i]);
        EXPECT_EQ(cars_[i].physics_on, 1);
        // State 2 is what a body has after being added as moving; 0 below means it is not on the
        // list.
        EXPECT_EQ(PRAXGetObjectState(cars_[i].body), 2) << i;
    }
    EXPECT_EQ(ActiveBodies(), kCars);
    // A second request changes nothing and lists nobody twice.
    RequestOpponentPhysicsUpdate();
    EXPECT_EQ(gNum_active_cars, kCars);
    EXPECT_EQ(ActiveBodies(), kCars);
}

TEST_F(PhysicsSetTest, AHiddenPlayersCarLeavesTheSetAndOtherBodiesStay) {
    // It has no owner and is no car's body, so the rebuild never collects it as part of the old
    // set.
    tCollision_object other = {};
    br_actor* other_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    other.actor = other_actor;
    other.mass = 1.0f;
    ASSERT_EQ(PRAXAddActiveObject(&other), kPRAX_ok);
    RequestOpponentPhysicsUpdate();
    cars_[0].hidden = 1;
    RequestOpponentPhysicsUpdate();
    EXPECT_EQ(gNum_active_cars, kCars - 1);
    // The list closes up: without the player's car the first opponent moves to slot 0.
    EXPECT_EQ(gActive_car_list[0], &cars_[1]);
    EXPECT_EQ(cars_[0].physics_on, 0);
    EXPECT_EQ(PRAXGetObjectState(cars_[0].body), 0);
    // A body that is not a car of the race keeps its place on the list.
    EXPECT_NE(PRAXGetObjectState(&other), 0);
    // Two opponents and the extra body make three, which equals kCars although one car has left.
    EXPECT_EQ(ActiveBodies(), kCars);
    // The list still holds a local body with this actor, so it is emptied before the actor is
    // freed.
    PRAXReset();
    BrActorFree(other_actor);
}

TEST_F(PhysicsSetTest, OutsideTheRaceLoopARequestWaitsForTheRebuild) {
    gRace_in_progress = 0;
    RequestOpponentPhysicsUpdate();
    EXPECT_EQ(gOpponent_physics_changed, 1);
    EXPECT_EQ(ActiveBodies(), 0);
    RebuildOpponentPhysicsList();
    EXPECT_EQ(gOpponent_physics_changed, 0);
    EXPECT_EQ(gNum_active_cars, kCars);
    // Without a request nothing is rebuilt.
    cars_[0].hidden = 1;
    // The player's car would now be left out, so an unchanged count of 3 proves that the call
    // returned early.
    RebuildOpponentPhysicsList();
    EXPECT_EQ(gNum_active_cars, kCars);
}

// An opponent that is not materialised leaves the set, all of them while a
// replay plays; in a client game a network car 11 units from the player's
// and the viewed car stays out, one within 10 joins.
TEST_F(PhysicsSetTest, TheSetFollowsMaterialisingReplaysAndNearNetworkCars) {
    RequestOpponentPhysicsUpdate();
    gOpponent_specs[0].flags &= ~kOpponent_materialised;
    RequestOpponentPhysicsUpdate();
    EXPECT_EQ(gNum_active_cars, kCars - 1);
    EXPECT_EQ(cars_[1].physics_on, 0);
    EXPECT_EQ(PRAXGetObjectState(cars_[1].body), 0);
    // The opponent's materialised flag is still clear here; the replay alone brings the car back.
    gAction_replay_playing = 1;
    RequestOpponentPhysicsUpdate();
    EXPECT_EQ(gNum_active_cars, kCars);
    EXPECT_EQ(cars_[1].physics_on, 1);
    gAction_replay_playing = 0;

    TestCar far_car(eDriver_net_human), near_car(eDriver_net_human);
    // Both are measured from the player's car at the origin: 11 squared is 121, over the limit of
    // 100, while 9 squared is 81 and under it.
    far_car.At(11.0f, 0.0f, 0.0f).WithBody(1.0f);
    near_car.At(0.0f, 0.0f, 9.0f).WithBody(1.0f);
    tCar_spec* saved_viewed = gViewed_car;
    // Watching the player's own car leaves a single distance test to decide.
    gViewed_car = &cars_[0];
    gNet_mode = eNet_mode_client;
    gNet_player_count = 3;
    // Entry 0 is this player, whom the network loop skips because the car was already offered.
    gThis_net_player_index = 0;
    gNet_players[0].car = &cars_[0];
    gNet_players[1].car = &far_car;
    gNet_players[2].car = &near_car;
    RequestOpponentPhysicsUpdate();
    EXPECT_EQ(far_car.physics_on, 0);
    EXPECT_EQ(near_car.physics_on, 1);
    EXPECT_EQ(PRAXGetObjectState(far_car.body), 0);
    EXPECT_NE(PRAXGetObjectState(near_car.body), 0);
    // These two cars are locals, so the player table must drop them before the test returns.
    gNet_players[1].car = gNet_players[2].car = nullptr;
    gViewed_car = saved_viewed;
    // Takes the near car's body off the active list while the car still exists.
    PRAXReset();
}

}  // namespace
