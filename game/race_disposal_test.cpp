// Disposing of cars and bodies; texture sizes for the renderer.
#include <gtest/gtest.h>

#include "cars/cars.h"
#include "game/race_disposal.h"
#include "kit/kit.h"
#include "physics/physics_interface.h"
#include "physics/prax.h"
#include "platform/memory.h"
#include "race/game_progress.h"
#include "race/race_info.h"
#include "race/race_state.h"

namespace {

// Checks the rounding of texture sizes, the disposal of one car and the disposal of a race's cars,
// on objects the tests fill in by hand. The results are read back from the objects and from shared
// globals such as gLoaded_cars and gProgress. The first test puts its global back, and the second
// empties the car slot it used.
TEST(RaceDisposalTest, TextureSizesArePowersOfTwoOnA3DCard) {
    struct Row {
        int size, card, software;
    };
    // The sizes sit on and around the edges: 64 stays 64 on a card, 65 goes up to 128, 513 to
    // 1024, and zero or a negative size gives 1.
    const Row rows[] = {{100, 128, 100}, {64, 64, 64},  {1, 1, 1},       {0, 1, 0},
                        {-3, 1, -3},     {65, 128, 65}, {513, 1024, 513}};
    int saved = gTextures_power_of_two;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        gTextures_power_of_two = 1;
        EXPECT_EQ(RoundTextureSizeForRenderer(row.size), row.card);
        EXPECT_EQ(RoundTextureHeightForRenderer(row.size), row.card);
        gTextures_power_of_two = 0;
        EXPECT_EQ(RoundTextureSizeForRenderer(row.size), row.software);
    }
    gTextures_power_of_two = saved;
}

TEST(RaceDisposalTest, ACarIsDisposedOfOnce) {
    static tCar_spec car;
    car = tCar_spec{};
    car.driver = eDriver_oppo;
    car.anim_slot = 3;
    gLoaded_cars[3] = &car;
    car.car_master_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    ASSERT_NE(car.car_master_actor, nullptr);
    car.car_master_actor->model = nullptr;
    car.zorevu_clauses[2].count = 1;
    car.zorevu_clauses[2].clauses =
        static_cast<tZorevu_clause*>(MemAllocate(sizeof(tZorevu_clause), kMem_zorevu_clauses));
    auto* body = static_cast<tCollision_object*>(MemAllocate(sizeof(tCollision_object), kMem_collision_object));
    *body = tCollision_object{};
    car.body = body;

    DisposeCar(&car, 1);
    EXPECT_EQ(gLoaded_cars[3], nullptr);
    EXPECT_EQ(car.car_master_actor, nullptr);
    EXPECT_EQ(car.zorevu_clauses[2].clauses, nullptr);
    EXPECT_EQ(car.zorevu_clauses[2].count, 0);
    EXPECT_EQ(car.body, nullptr);

    // Already disposed of: nothing is touched.
    tZorevu_clause marker = {};
    // The first disposal left the car not loaded. A second one that went on regardless would clear
    // this pointer and the slot set below, and the expectations would catch it.
    car.zorevu_clauses[0].clauses = &marker;
    gLoaded_cars[3] = &car;
    DisposeCar(&car, 1);
    EXPECT_EQ(car.zorevu_clauses[0].clauses, &marker);
    EXPECT_EQ(gLoaded_cars[3], &car);
    gLoaded_cars[3] = nullptr;
    car.zorevu_clauses[0].clauses = nullptr;
    DisposeCar(nullptr, 0);
}

TEST(RaceDisposalTest, DisposingOfTheRaceCarsKeepsTheUpgradeLevels) {
    tRace_info race_info = {};
    // Entry 0 has no car, so the disposal must pass over a gap before it reaches entry 1.
    race_info.opponent_count = 2;
    auto* opponent = static_cast<tCar_spec*>(MemAllocate(sizeof(tCar_spec), kMem_oppo_car_spec));
    *opponent = tCar_spec{};
    opponent->car_master_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    race_info.opponents[1].car = opponent;
    for (int k = 0; k < kUpgrade_category_count; k++) {
        // Level and ceiling differ in each category, so a swapped pair or a shifted index shows
        // up: category 0 holds 1 and 4.
        gPlayer_upgrade_level[k] = 1 + k;
        gPlayer_upgrade_ceiling[k] = 4 + k;
    }
    DisposeRaceCars(&race_info);
    EXPECT_EQ(race_info.opponents[1].car, nullptr);
    for (int k = 0; k < kUpgrade_category_count; k++) {
        EXPECT_EQ(gProgress.upgrade_levels[k], 1 + k);
        EXPECT_EQ(gProgress.upgrade_ceilings[k], 4 + k);
    }
}

}  // namespace
