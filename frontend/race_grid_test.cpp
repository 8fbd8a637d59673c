/*
 * Checks that SortRaceGrid orders the opponents by key and puts the player in front, for a short
 * list and for a full one. The tests work on the global gRace_info, so each saves it first and
 * restores it at the end.
 */
#include "frontend/race_grid.h"

#include <gtest/gtest.h>

#include <cstring>

#include "cars/car.h"
#include "race/race_info.h"

namespace {

TEST(SortRaceGrid, OrdersByKeyWithThePlayerInFrontOnce) {
    tRace_info saved = gRace_info;
    tCar_spec a{}, b{}, c{};
    gRace_info.opponent_count = 3;
    gRace_info.opponents[0] = {4, 50, &a};
    // The negative key must come first among the opponents, giving the order b, c, a.
    gRace_info.opponents[1] = {7, -2, &b};
    gRace_info.opponents[2] = {1, 9, &c};
    EXPECT_EQ(SortRaceGrid(), 3);
    ASSERT_EQ(gRace_info.opponent_count, 4);
    EXPECT_EQ(gRace_info.opponents[0].index, -1);
    EXPECT_EQ(gRace_info.opponents[0].car, gSelf_car_spec);
    EXPECT_EQ(gRace_info.opponents[1].car, &b);
    EXPECT_EQ(gRace_info.opponents[2].car, &c);
    EXPECT_EQ(gRace_info.opponents[3].car, &a);
    tRace_opponent after[4];
    std::memcpy(after, gRace_info.opponents, sizeof(after));
    // The player's index of -1 in the list makes the second call return before it sorts or
    // inserts, so nothing may change.
    SortRaceGrid();
    EXPECT_EQ(gRace_info.opponent_count, 4);
    EXPECT_EQ(std::memcmp(after, gRace_info.opponents, sizeof(after)), 0);
    gRace_info = saved;
}

TEST(SortRaceGrid, AFullListKeepsItsBoundsAndTheLowestKeys) {
    tRace_info saved = gRace_info;
    gRace_info.opponent_count = kMax_listed_opponents;
    for (int i = 0; i < kMax_listed_opponents; i++) {
        // Keys run downwards from the list's size to 1, so sorting has to reverse them. The entry
        // with the highest key then gives way to the player.
        gRace_info.opponents[i] = {i, kMax_listed_opponents - i, nullptr};
    }
    SortRaceGrid();
    EXPECT_EQ(gRace_info.opponent_count, kMax_listed_opponents);
    EXPECT_EQ(gRace_info.opponents[0].index, -1);
    EXPECT_EQ(gRace_info.opponents[1].grid_order, 1);
    EXPECT_EQ(gRace_info.opponents[kMax_listed_opponents - 1].grid_order, kMax_listed_opponents - 1);
    gRace_info = saved;
}

}  // namespace
