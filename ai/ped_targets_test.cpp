/*
 * Checks which pedestrians a race makes its targets, and that the marks shown for a kind-5 race
 * follow them. The fixture replaces the race's map-marker callback with one that records each
 * actor and index. Every case points the global race at a local record before spawning, because
 * targets are decided as each pedestrian is made. Two groups of three are spawned in a fixed
 * order, so a record's index tells its group.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ai/ai.h"
#include "ai/ped_figure_test_support.h"
#include "platform/actor_utilities.h"
#include "race/race_events.h"
#include "race/race_info.h"

namespace {

struct tMarked {
    br_actor* actor;
    int index;
};
// At namespace scope so that the replacement callback can reach it without capturing anything.
std::vector<tMarked> gMarked;

class PedTargetsTest : public PedFigureTest {
  protected:
    void SetUp() override {
        PedFigureTest::SetUp();
        // Both groups hold the same single name, so only the group number can tell their
        // pedestrians apart. No animals are listed.
        Settings(PedSettingsText("1\n2, 6, 90, 1, 2\n", "2\n1\nBOB\n1\nBOB\n", "0\n"));
        saved_events_ = gRace_events;
        gRace_events.add_map_marker = [](void*, br_actor* actor, int index) { gMarked.push_back({actor, index}); };
        gMarked.clear();
        saved_race_ = gRace_info.race;
    }
    void TearDown() override {
        // The tests leave this pointing at a local record that no longer exists, so it is put back
        // before the base class cleans up.
        gRace_info.race = saved_race_;
        gRace_events = saved_events_;
        PedFigureTest::TearDown();
    }
    // Three walkers of group 0 on one square, three of group 1 on another.
    void SpawnBothGroups() {
        br_material* a = Material("GA.MAT", 0xff0000);
        br_material* b = Material("GB.MAT", 0x00ff00);
        // Density -3 gives three for the one triangle offered of each square. Square A goes first,
        // so records 0 to 2 are group 0 and 3 to 5 are group 1.
        Spawns("2\nGA.MAT\n0\n0\n-3\n0\n0\nGB.MAT\n0\n1\n-3\n0\n0\n");
        br_model* ground_a = Ground("A", 0, 0, 0, 1, a);
        br_model* ground_b = Ground("B", 5, 0, 0, 1, b);
        CreatePedestrian(&ground_a->faces[0], ground_a);
        CreatePedestrian(&ground_b->faces[0], ground_b);
    }
    tRace_events saved_events_{};
    tRace_record* saved_race_ = nullptr;
};

TEST_F(PedTargetsTest, TheRacesKindMarksItsTargets) {
    struct Case {
        const char* what;
        int kind;
        int target_count;
        std::vector<int> groups;
        int kind_5_group;
        bool group_0, group_1;
        int counted;
        int marked;
    };
    // A target count of -1 takes every group, whereas a positive count takes only the groups
    // listed.
    const Case cases[] = {
        {"an ordinary race", kRace_checkpoints, 0, {}, 0, false, false, 0, 0},
        {"kill every pedestrian", kRace_ped_targets, -1, {}, 0, true, true, 6, 0},
        {"kill group 1", kRace_ped_targets, 1, {1}, 0, false, true, 3, 0},
        {"kill groups 0 and 1", kRace_ped_targets, 2, {0, 1}, 0, true, true, 6, 0},
        {"kill some of group 1, shown on the map", kRace_variable_5, 0, {}, 1, false, true, 0, 3},
        {"kill some of a group nobody is in", kRace_variable_5, 0, {}, 7, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tRace_record race{};
        race.kind = c.kind;
        race.target_count = c.target_count;
        std::vector<int> groups = c.groups;
        // For an empty list the target count is 0 or -1, so the pointer is never followed.
        race.targets = groups.data();
        race.kind_values[0] = 3;
        race.kind_values[1] = 2;
        // Of these three values, the marking reads only this one, as the group to target.
        race.kind_values[2] = c.kind_5_group;
        gRace_info.race = &race;
        gMarked.clear();
        InitPedProcessCache();
        SpawnBothGroups();
        // The records move here, but the marks are kept by index and still match them.
        TrimPedestrianArray();
        ASSERT_EQ(gPedestrian_count, 6);
        for (int i = 0; i < 6; i++) {
            bool expected = i < 3 ? c.group_0 : c.group_1;
            EXPECT_EQ((gPedestrian_array[i].flags & kPed_target) != 0, expected) << i;
        }
        // A kind-5 race flags and marks its targets without adding to this count, hence 0 counted
        // beside 3 marked. Spawning only adds to it, so each case needs it to start from zero.
        EXPECT_EQ(gPed_target_count, c.counted);
        ASSERT_EQ((int)gMarked.size(), c.marked);
        for (const tMarked& m : gMarked) {
            // Each mark stands where its pedestrian does, and follows it.
            EXPECT_EQ(m.actor, PedMapMark(m.index));
            br_vector3 at;
            ActorPositionInWorld(&at, m.actor);
            EXPECT_FLOAT_EQ(at.v[0], gPedestrian_array[m.index].position.v[0]);
            // Shifts only the record; the mark stays behind until MovePedMapMarks copies the
            // position again.
            gPedestrian_array[m.index].position.v[0] += 1.0f;
            MovePedMapMarks();
            ActorPositionInWorld(&at, m.actor);
            EXPECT_FLOAT_EQ(at.v[0], gPedestrian_array[m.index].position.v[0]);
        }
        // This frees the mark actors too, so the pointers in gMarked are stale until the next case
        // clears the list.
        DisposePedestrians();
        for (int i = 0; i < 6; i++) {
            EXPECT_EQ(PedMapMark(i), nullptr);
        }
    }
}

}  // namespace
