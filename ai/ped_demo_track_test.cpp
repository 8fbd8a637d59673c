/*
 * Runs the demo's track with its pedestrians and checks the outcome: how many figures there are,
 * where they walk and stand, that a repeated run matches, and that the walkers' race can be
 * finished. The fixture loads the track before each test; two of the tests throw that load away
 * and load again, disposing in the order the fixture's TearDown uses. Where figures have to move,
 * the test places the camera, calls WakeAllNearPeds and then calls Frame in a loop. Results are
 * read from gPedestrian_array, or from gPed_active_list for the figures awake.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ai/drones.h"
#include "ai/ped_dustbowl_test_support.h"
#include "ai/ped_test_support.h"
#include "game/frame_render.h"
#include "game/picking.h"
#include "game/races.h"
#include "race/race_events_test_support.h"
#include "race/race_info.h"

namespace {

class PedDemoTrackTest : public PedDustbowlTest {};

TEST_F(PedDemoTrackTest, TheKerbsHoldWalkersAndTheGroundAnimals) {
    int walkers = 0, animals = 0;
    for (int i = 0; i < gPedestrian_count; i++) {
        // The personality's name alone sorts them: FIDO is an animal and any other name counts as
        // a walker.
        std::string name = gPedestrian_array[i].boned_actor->personality->name;
        (name == "FIDO" ? animals : walkers)++;
    }
    EXPECT_GE(walkers, 35);
    EXPECT_LE(walkers, 45);
    EXPECT_GE(animals, 3);
    EXPECT_LE(animals, 15);
}

TEST_F(PedDemoTrackTest, WalkersWakeWalkStayOnTheGroundAndSleepAgain) {
    // The camera over the start straight.
    CameraAt(0, 1, -4);
    WakeAllNearPeds();
    std::vector<br_vector3> start;
    for (int i = 0; i < gPedestrian_count; i++) {
        start.push_back(gPedestrian_array[i].position);
    }
    for (int f = 0; f < 250; f++) {
        Frame();
    }
    ASSERT_GT(gPed_active_count, 10);
    int walked = 0;
    for (tPedestrian* p = gPed_active_list; p != nullptr; p = p->next_active) {
        // The active list runs through the array's own records, so the pointer difference is the
        // index that start was filled by.
        int i = (int)(p - gPedestrian_array);
        float dx = p->position.v[0] - start[i].v[0], dz = p->position.v[2] - start[i].v[2];
        // The squared distance on the level, so the bar is half a unit: dx = dz = 0.4 gives 0.32
        // and counts, dx = dz = 0.3 gives 0.18 and does not.
        walked += dx * dx + dz * dz > 0.25f;
        // A removed figure may still count as having walked, but its height is not held against
        // the ground.
        if (p->flags & kPed_removed) {
            continue;
        }
        br_vector3 probe = p->position;
        // The query looks downwards, so it starts half a unit up to have the surface below it even
        // when the root is level with the ground.
        probe.v[1] += 0.5f;
        // Its root, which stands its clearance above its feet, is not under the ground.
        EXPECT_GE(p->position.v[1], FindGroundHeight(&probe) - 0.01f) << p->boned_actor->personality->name << " " << i;
    }
    EXPECT_GT(walked, 5);
    // With the camera this far off, a single frame has to put all the figures to sleep, and a
    // sleeping figure must have given back its actor set (a negative number).
    CameraAt(1000, 1, 1000);
    Frame();
    EXPECT_EQ(gPed_active_count, 0);
    for (int i = 0; i < gPedestrian_count; i++) {
        EXPECT_LT(gPedestrian_array[i].boned_actor->actor_set, 0);
    }
}

TEST_F(PedDemoTrackTest, TwoRunsWalkTheSameToTheBit) {
    auto run = [&] {
        DisposePedestrians();
        DisposeTrack(&gTrack_spec);
        DisposeOpponentPaths();
        DisposeDrones();
        EmptyStorageSpace(&gTrack_storage_space);
        gTrack_spec = tTrack_spec{};
        // Seeded before the load as well as the frames, so that random numbers drawn while the
        // figures are created repeat too. The clock is put back for the same reason.
        SeedRandom(11);
        InitPedProcessCache();
        LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info_);
        gFrame_start_time = 10000;
        CameraAt(0, 1, -4);
        WakeAllNearPeds();
        for (int f = 0; f < 150; f++) {
            Frame();
        }
        std::vector<float> positions;
        for (int i = 0; i < gPedestrian_count; i++) {
            for (float v : gPedestrian_array[i].position.v) {
                positions.push_back(v);
            }
        }
        return positions;
    };
    std::vector<float> first = run();
    std::vector<float> second = run();
    // The sizes must agree first, because memcmp reads the first run's length from both buffers.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

// The material of the surface straight below a figure.
std::string GroundMaterialUnder(const tPedestrian* pedestrian) {
    br_vector3 probe = pedestrian->position;
    probe.v[1] += 0.5f;
    // The height is dropped; the call is made for gGround_material, which it leaves set to the
    // surface it found. A surface with no material or no name gives an empty string, which passes
    // both name checks in the test below.
    FindGroundHeight(&probe);
    return gGround_material != nullptr && gGround_material->identifier != nullptr ? gGround_material->identifier : "";
}

TEST_F(PedDemoTrackTest, AnimalsKeepOffTheKerbsAndTheRoad) {
    // Every figure awake for a minute and a half.
    CameraAt(10, 1, -8);
    WakeAllNearPeds();
    int animals = 0;
    for (int f = 0; f <= 2250; f++) {
        // Looking on each fifth frame, from 0 to 2250, gives 451 looks at each animal that is not
        // removed.
        if (f % 5 == 0) {
            for (int i = 0; i < gPedestrian_count; i++) {
                const tPedestrian* p = &gPedestrian_array[i];
                if (std::string(p->boned_actor->personality->name) != "FIDO" || (p->flags & kPed_removed)) {
                    continue;
                }
                // Counted on the first frame alone, so this is a number of animals and not of
                // looks.
                animals += f == 0;
                std::string ground = GroundMaterialUnder(p);
                // rfind from position 0 can match only at the start, so it returns 0 just for
                // names that begin with ROAD and npos for the rest.
                ASSERT_NE(ground.rfind("ROAD", 0), 0u) << "frame " << f << " animal " << i;
                ASSERT_NE(ground.rfind("1KERB", 0), 0u) << "frame " << f << " animal " << i;
            }
        }
        Frame();
    }
    EXPECT_GE(animals, 3);
}

// The car, as the camera, in the walkers' race of the demo's list: it makes
// for the nearest target walker still up and strikes it once within reach,
// which needs the walker to stand in the physics (a walker left asleep has
// no body there). Every target goes down in time and the race ends.
TEST_F(PedDemoTrackTest, EveryWalkerOfTheWalkersRaceCanBeRunDownAndTheRaceEnds) {
    tRace_record* races = nullptr;
    int race_count = 0;
    LoadRaces(&races, &race_count, -1);
    tRace_record* walkabout = nullptr;
    for (int r = 0; r < race_count; r++) {
        if (std::strcmp(races[r].name, "Dustbowl Walkabout") == 0) {
            walkabout = &races[r];
        }
    }
    ASSERT_NE(walkabout, nullptr);
    ASSERT_EQ(walkabout->kind, kRace_ped_targets);
    RecordedRaceEvents events;
    tRace_record* saved_race = gRace_info.race;
    gRace_info.race = walkabout;
    // The fixture loaded the track before this race was set, so the figures are made afresh with
    // it in place, and the number of targets is read after that.
    DisposePedestrians();
    DisposeTrack(&gTrack_spec);
    DisposeOpponentPaths();
    DisposeDrones();
    EmptyStorageSpace(&gTrack_storage_space);
    gTrack_spec = tTrack_spec{};
    InitPedProcessCache();
    LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info_);
    const int targets = gPed_target_count;
    EXPECT_GE(targets, 35);
    br_vector3 car = {{0.0f, 1.0f, -4.0f}};
    CameraAt(car.v[0], car.v[1], car.v[2]);
    WakeAllNearPeds();
    const float step = 0.2f, reach = 0.3f;  // 5 units a second, a car's half width
    // Within the race's time at the hardest skill, before any time awarded.
    for (uint32_t spent = 0; spent < 180000 && gPed_killed_count < targets; spent += gFrame_time) {
        Frame();
        tPedestrian* nearest = nullptr;
        float best = 0.0f;
        for (int i = 0; i < gPedestrian_count; i++) {
            tPedestrian* p = &gPedestrian_array[i];
            if (!(p->flags & kPed_target) || p->health <= 0 || (p->flags & kPed_removed)) {
                continue;
            }
            float dx = p->position.v[0] - car.v[0], dz = p->position.v[2] - car.v[2];
            float d = std::sqrt(dx * dx + dz * dz);
            if (nearest == nullptr || d < best) {
                nearest = p;
                best = d;
            }
        }
        if (nearest == nullptr) {
            break;
        }
        if (best <= reach) {
            // Without a body the walker is not struck; the car waits where it is and tries again
            // next frame. The loop still adds the frame's time, so a walker that never gets a body
            // ends in a failed count and not an endless loop.
            if (PedBody(nearest->boned_actor) != nullptr) {
                ZorevuPed(nearest, 1000.0f, -1, -1, nullptr);
            }
            continue;
        }
        // The car stops half a reach short of the walker: from 1.0 away it moves 0.2, from 0.32
        // away it moves 0.17 and ends 0.15 off. Since best is above reach here, the divisions
        // below cannot be by zero.
        float move = std::min(step, best - reach * 0.5f);
        car.v[0] += (nearest->position.v[0] - car.v[0]) / best * move;
        car.v[2] += (nearest->position.v[2] - car.v[2]) / best * move;
        CameraAt(car.v[0], car.v[1], car.v[2]);
    }
    int without_set = 0;
    for (int i = 0; i < gPedestrian_count; i++) {
        const tPedestrian* p = &gPedestrian_array[i];
        // For the failure message: targets still up with no actor set are asleep, which tells a
        // waking fault from a striking one.
        without_set += (p->flags & kPed_target) && p->health > 0 && p->boned_actor->actor_set < 0;
    }
    EXPECT_EQ(gPed_killed_count, targets) << without_set << " walkers up hold no actor set";
    EXPECT_EQ(events.Values("race_over"), std::vector<int>{1});
    // Put back before DisposeRaces, since gRace_info.race points into the records being disposed
    // of.
    gRace_info.race = saved_race;
    DisposeRaces(races, race_count);
}

}  // namespace
