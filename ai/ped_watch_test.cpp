/*
 * Checks which pedestrian is watched after the edit keys, after the search round the player's car
 * and with no pedestrians at all, and that a flush makes the cached ground be fetched again. The
 * tests that need walkers call Make first, then set flags or positions directly in
 * gPedestrian_array. The watched index is shared state that outlasts a single key press, so the
 * stepping test brings it to a known start before each case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/ped_figure_test_support.h"
#include "cars/test_car_test_support.h"

namespace {

class PedWatchTest : public PedFigureTest {
  protected:
    void SetUp() override {
        PedFigureTest::SetUp();
        Settings();
    }
    // count walkers on a spot at the origin over a wide floor.
    void Make(int count) {
        br_material* spot = Material("SPOT.MAT", 0xff0000);
        // The count is written negative to get exactly that many walkers: Make(5) writes -5, and
        // the stepping test asserts five.
        Spawns("1\nSPOT.MAT\n0\n0\n-" + std::to_string(count) + "\n0\n0\n");
        br_model* model = Ground("SPOT", 0, 0, 0, 0.2f, spot);
        CreatePedestrian(&model->faces[0], model);
        TrimPedestrianArray();
        // The floor lies 0.01 below the spot, so the two surfaces do not coincide, and it is added
        // only after the walkers are created on the spot.
        Ground("FLOOR", 0, -0.01f, 0, 60, Material("FLOOR.MAT", 0x808080));
    }
    void Active(const std::vector<int>& which) {
        for (int i = 0; i < gPedestrian_count; i++) {
            gPedestrian_array[i].flags &= (uint16_t)~kPed_active;
        }
        for (int i : which) {
            gPedestrian_array[i].flags |= kPed_active;
        }
    }
};

TEST_F(PedWatchTest, TheEditKeysStepRoundToTheNextActivePedestrian) {
    struct Case {
        const char* what;
        std::vector<int> active;
        // The index the case starts from; the expected result is in watched.
        int next;
        int steps;  // negative: the previous-pedestrian key
        int watched;
    };
    // In "previous wraps" the step from 1 passes 0 and 4, both inactive, and stops at 3.
    const Case cases[] = {
        {"next", {1, 3}, 0, 1, 1},
        {"next again", {1, 3}, 1, 1, 3},
        {"next wraps", {1, 3}, 3, 1, 1},
        {"previous wraps", {1, 3}, 1, -1, 3},
        {"none active: round once, where it was", {}, 2, 1, 2},
        {"only itself active: round once", {2}, 2, -1, 2},
    };
    Make(5);
    ASSERT_EQ(gPedestrian_count, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Active(c.active);
        // Walk to the starting index first.
        Active({c.next});
        // With only the starting index active, one step is enough to reach it from elsewhere.
        while (WatchedPedIndex() != c.next) {
            WatchNextActivePed();
        }
        Active(c.active);
        if (c.steps > 0) {
            WatchNextActivePed();
        } else {
            WatchPreviousActivePed();
        }
        EXPECT_EQ(WatchedPedIndex(), c.watched);
        EXPECT_EQ(GetWatchedPedActor(), gPedestrian_array[c.watched].boned_actor);
    }
}

TEST_F(PedWatchTest, WithoutPedestriansNothingIsWatched) {
    EXPECT_EQ(GetWatchedPedActor(), nullptr);
    WatchNextActivePed();
    WatchPreviousActivePed();
    WatchNearestPed();
    EXPECT_EQ(GetWatchedPedActor(), nullptr);
    // WatchNearestPed returns before it wakes anyone.
    EXPECT_EQ(gPed_force_wake, 0);
}

TEST_F(PedWatchTest, TheNearestToThePlayersCarIsWatchedAndAllNearWake) {
    Make(4);
    for (int i = 0; i < 4; i++) {
        // The walkers stand at x = 0, 3, 6 and 9. From the car at (6.5, 0, 1) the squared
        // distances are 43.25, 13.25, 1.25 and 7.25, so index 2 is nearest.
        gPedestrian_array[i].position = {{(float)(i * 3), 0.0f, 0.0f}};
    }
    TestCar car(eDriver_local_human);
    car.pos = {{6.5f, 0.0f, 1.0f}};
    tCar_spec* saved = gSelf_car_spec;
    gSelf_car_spec = &car;
    gPed_force_wake = 0;
    WatchNearestPed();
    // The car is a local of this test, so the global is put back before it goes out of scope.
    gSelf_car_spec = saved;
    EXPECT_EQ(WatchedPedIndex(), 2);
    EXPECT_EQ(gPed_force_wake, 1);
}

TEST_F(PedWatchTest, FlushingTheFaceCachesMakesTheNextFrameFetchFreshFaces) {
    Make(3);
    WakeAllNearPeds();
    Frame();
    Frame();
    int held = 0;
    for (int i = 0; i < gPedestrian_count; i++) {
        held += gPedestrian_array[i].process != nullptr && gPedestrian_array[i].process->node != nullptr;
    }
    // Each walker must hold a process here, as the loops below read through it unchecked.
    ASSERT_EQ(held, 3);
    // Standing in their boxes they query nothing more...
    gPed_face_queries = 0;
    Frame();
    // The queries of a frame with filled nodes are the baseline; after the flush at least one more
    // for each of the three walkers is expected.
    int before = gPed_face_queries;
    FlushPedFaceCaches();
    // Checked before the next frame, which fills the nodes again.
    for (int i = 0; i < gPedestrian_count; i++) {
        EXPECT_EQ(gPedestrian_array[i].process->node, nullptr);
    }
    // ...until the flush: each fills a node of its own again.
    gPed_face_queries = 0;
    Frame();
    EXPECT_GE(gPed_face_queries, before + 3);
    for (int i = 0; i < gPedestrian_count; i++) {
        ASSERT_NE(gPedestrian_array[i].process->node, nullptr);
        EXPECT_EQ(gPedestrian_array[i].process->node->owner, &gPedestrian_array[i]);
    }
}

}  // namespace
