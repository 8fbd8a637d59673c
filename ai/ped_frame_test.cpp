/*
 * Runs the pedestrian code through whole frames and checks the state they leave behind. A test
 * spawns its pedestrians, puts them at chosen spots, sets flags, cars or switches, calls Frame,
 * and then reads the action, flags and process record. The pedestrians, the player's car, the
 * switches and the physics' list are globals shared by the tests, so what a test hangs in them has
 * to be taken out before its own locals go.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/ped_figure_test_support.h"
#include "cars/car_dynamics.h"
#include "cars/test_car_test_support.h"

namespace {

// Pedestrians spawned on a spot of KERB.MAT at the origin, a floor of
// another material under the whole box.
class PedFrameTest : public PedFigureTest {
  protected:
    void SetUp() override {
        PedFigureTest::SetUp();
        Settings();
        kerb_ = Material("KERB.MAT", 0xff0000);
        floor_ = Material("FLOOR.MAT", 0x808080);
    }
    // The count goes into the spawn text behind a minus sign, so Make(101) writes -101. With
    // with_floor false only the kerb spot is there, for tests that lay their own ground or need a
    // hole.
    void Make(int count, bool with_floor = true) {
        Spawns("1\nKERB.MAT\n0\n0\n-" + std::to_string(count) + "\n0\n0\n");
        SpawnOnSpot(kerb_);
        if (with_floor) {
            Ground("FLOOR", 0, 0, 0, 60, floor_);
        }
    }
    tPedestrian& Ped(int i) { return gPedestrian_array[i]; }
    // The position is kept twice and both must agree: the ground lookup reads the pedestrian's
    // own, while the measuring of the way ahead reads the boned actor's.
    void Place(int i, float x, float y, float z) {
        br_vector3 at = {{x, y, z}};
        SetBonedActorPosition(Ped(i).boned_actor, &at, -1);
        Ped(i).position = at;
    }
    br_material* kerb_ = nullptr;
    br_material* floor_ = nullptr;
};

TEST_F(PedFrameTest, TheCameraBoxWakesAndSleeps) {
    // Outer box 11 (6.6 high), inner 7 (4.2 high); the camera at the origin.
    struct Case {
        const char* what;
        float x, y;
        bool active_before;
        bool force_wake;
        int blasted_ms_ago;  // 0: never
        bool active_after;
    };
    // The distances are picked around the two limits: 3 is inside the inner box, 9 lies between 7
    // and 11, 16 is 5 past the outer one, and a height of 7 is just over 6.6. A sleeper wakes by
    // itself between the boxes but not inside the inner one.
    const Case cases[] = {
        {"5 outside the outer box, level", 16, 0, true, true, 0, false},
        {"asleep inside the inner box", 3, 0, false, false, 0, false},
        {"asleep inside the inner box, force-woken", 3, 0, false, true, 0, true},
        {"asleep between the boxes", 9, 0, false, false, 0, true},
        {"awake inside the outer box", 3, 0, true, false, 0, true},
        {"awake, too high", 3, 7.0f, true, false, 0, false},
        {"blasted 7 s ago, outside", 16, 0, true, false, 7000, true},
        {"blasted 8 s ago, outside", 16, 0, true, false, 8000, false},
    };
    Make(1);
    Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place(0, c.x, c.y, 0.0f);
        if (c.active_before) {
            Ped(0).flags |= kPed_active;
        } else {
            Ped(0).flags &= (uint16_t)~kPed_active;
        }
        // last_hit lives in the process record, which a sleeping pedestrian may lack, so one is
        // taken before it is written.
        TakePedProcess(&Ped(0), GameClockMs());
        // The age is counted from the clock one frame length on: for 7000, last_hit lies 7000 ms
        // before GameClockMs() + gFrame_time. A zero stays zero and means no blast.
        Ped(0).process->last_hit = c.blasted_ms_ago != 0 ? GameClockMs() + gFrame_time - (uint32_t)c.blasted_ms_ago : 0;
        if (c.force_wake) {
            WakeAllNearPeds();
        }
        Frame();
        EXPECT_EQ((Ped(0).flags & kPed_active) != 0, c.active_after);
        // A wake request lasts for one frame, whether or not it woke anybody.
        EXPECT_EQ(gPed_force_wake, 0);
    }
}

TEST_F(PedFrameTest, The101stTakesTheLeastRecentlyUsedRecord) {
    Make(101);
    for (int i = 0; i < 101; i++) {
        // Pedestrians 0 to 99 stand at 9.00 to 9.99, between the inner and outer box, so every one
        // of them wakes in the first frame.
        Place(i, 9.0f + 0.01f * (float)i, 0, 0);
        Ped(i).flags &= (uint16_t)~kPed_active;
    }
    // Too far off to wake, so the first frame ends with exactly 100 active.
    Place(100, 30, 0, 0);
    Frame();
    ASSERT_EQ(gPed_active_count, 100);
    tPed_process* fifth = Ped(5).process;
    ASSERT_NE(fifth, nullptr);
    // The fifth falls asleep, keeping its record; the 101st comes close.
    Place(5, 30, 0, 0);
    Place(100, 9, 0, 0);
    Frame();
    // The other 99 were awake in this frame too, which leaves the sleeper's record as the oldest.
    // The move must show on all three sides: the new holder, the record's owner and the former
    // holder.
    EXPECT_EQ(Ped(100).process, fifth);
    EXPECT_EQ(fifth->owner, &Ped(100));
    EXPECT_EQ(Ped(5).process, nullptr);
}

TEST_F(PedFrameTest, OneSpawnedOverAHoleGoesAndOneWalkingOffALedgeFalls) {
    Make(2, false);
    Ground("LEDGE", 0, 0, 0, 1, floor_);
    Place(0, 9, 0.3f, 0);  // nothing below
    Place(1, 30, 0.5f, 0);
    // Asleep and far away, the second one sits out this frame, so the kill count of 1 belongs to
    // the first alone.
    Ped(1).flags &= (uint16_t)~kPed_active;
    Frame();
    EXPECT_TRUE(Ped(0).flags & kPed_removed);
    EXPECT_TRUE(Ped(0).flags & kPed_killed);
    EXPECT_EQ(gPed_killed_count, 1);
    // The second stands on the ledge, then walks off its edge.
    Place(1, 0, 0.2f, 0.3f);
    const br_vector3 ahead = {{0, 0, 1}}, up = {{0, 1, 0}};
    SetBonedActorDirection(Ped(1).boned_actor, &ahead, &up);
    // The ledge is at the origin, inside the inner box, where a sleeper would stay asleep without
    // this.
    WakeAllNearPeds();
    bool fell = false;
    for (int f = 0; f < 60 && !fell; f++) {
        Frame();
        fell = Ped(1).action == ePed_falling;
    }
    EXPECT_TRUE(fell);
    EXPECT_FALSE(Ped(1).flags & kPed_removed);
    // The actor's move is an index into its form's moves, so the number has to be looked up there
    // before it is compared.
    const tBoner_form* form = Ped(1).boned_actor->personality->form;
    EXPECT_EQ(form->moves[Ped(1).boned_actor->move].number, 72);
}

// One that walks off a ledge is handed to the physics once and falls: its
// body is woken, not left resting, where the physics would find it at rest
// at once and it would walk, find no ground and be turned physical again
// every frame.
TEST_F(PedFrameTest, OneWalkingOffALedgeIsTurnedPhysicalOnceAndFalls) {
    Make(1, false);
    Ground("LEDGE", 0, 0, 0, 1, floor_);
    Place(0, 0, 0.2f, 0.3f);
    const br_vector3 ahead = {{0, 0, 1}}, up = {{0, 1, 0}};
    SetBonedActorDirection(Ped(0).boned_actor, &ahead, &up);
    WakeAllNearPeds();
    uint32_t physics_ms = 0;
    // Physics runs before the pedestrians' frame, in steps of 40 ms, and is given the time at
    // which the step begins.
    auto step = [&] {
        PRAXStep(&gCar_step_callbacks, physics_ms, 40);
        physics_ms += 40;
        Frame();
    };
    for (int f = 0; f < 60 && Ped(0).action != ePed_falling; f++) {
        step();
    }
    ASSERT_EQ(Ped(0).action, ePed_falling);
    // Taken at the start of the fall and compared ten steps later: an unchanged value is the sign
    // that the fall was not begun anew.
    const uint16_t sequence = Ped(0).sequence;
    tCollision_object* body = PedBody(Ped(0).boned_actor);
    ASSERT_NE(body, nullptr);
    float height = 0.0f;
    for (int f = 0; f < 10; f++) {
        step();
        // Read after the first step, so the drop checked below is what the remaining nine steps,
        // 360 ms, add.
        if (f == 0) {
            height = body->actor->t.t.mat.m[3][1];
        }
        EXPECT_TRUE(Ped(0).boned_actor->physics_state & kBoner_physics_drives) << f;
        EXPECT_EQ(Ped(0).action, ePed_falling) << f;
    }
    EXPECT_EQ(Ped(0).sequence, sequence);
    EXPECT_LT(body->actor->t.t.mat.m[3][1], height - 0.1f);
    EXPECT_LT(body->velocity.v[1], -0.4f);
}

}  // namespace

namespace {

TEST_F(PedFrameTest, TheHornWithinFiveUnitsMakesAWalkerTurnAwayAndRun) {
    Make(1);
    Place(0, 0, 0.2f, 0);
    const br_vector3 ahead = {{0, 0, 1}}, up = {{0, 1, 0}};
    SetBonedActorDirection(Ped(0).boned_actor, &ahead, &up);
    WakeAllNearPeds();
    Frame();
    ASSERT_EQ(Ped(0).action, ePed_walking);
    TestCar car(eDriver_local_human);
    car.WithBody();
    // Three units along x from the walker, well within the five.
    car.body->matrix.m[3][0] = 3.0f;
    car.body->matrix.m[3][1] = 0.2f;
    car.body->matrix.m[3][2] = 0.0f;
    car.controls = kControl_horn;
    // The global points at a local car from here on, so the old pointer is put back before the
    // test ends. Only EXPECT checks stand in between, as an ASSERT would return early and leave it
    // dangling.
    tCar_spec* saved = gSelf_car_spec;
    gSelf_car_spec = &car;
    Frame();
    EXPECT_EQ(Ped(0).action, ePed_panicking);
    // It faced the car, then the panic ends with it turned about, running.
    bool ran = false;
    for (int f = 0; f < 50 && !ran; f++) {
        Frame();
        ran = Ped(0).action == ePed_running;
    }
    gSelf_car_spec = saved;
    EXPECT_TRUE(ran);
    // The car is on the +x side, so running away means facing close to -x.
    EXPECT_LT(Ped(0).boned_actor->facing.v[0], -0.9f);
}

TEST_F(PedFrameTest, TheHornFartherThanFiveUnitsIsIgnored) {
    Make(1);
    Place(0, 0, 0.2f, 0);
    WakeAllNearPeds();
    Frame();
    TestCar car(eDriver_local_human);
    car.WithBody();
    // Half a unit past the limit.
    car.body->matrix.m[3][0] = 5.5f;
    car.controls = kControl_horn;
    tCar_spec* saved = gSelf_car_spec;
    gSelf_car_spec = &car;
    Frame();
    gSelf_car_spec = saved;
    EXPECT_EQ(Ped(0).action, ePed_walking);
}

}  // namespace

namespace {

// A car on the physics' active list near a walker at the origin: one
// coming at it is fled; one whose pedestrian-kill radius reaches it
// strikes it at once with the ray, and the check ends there.
TEST_F(PedFrameTest, CarsComingAtAWalkerAreFledOrStrikeByTheirKillRadius) {
    struct Case {
        const char* what;
        int driver;
        float x, vx;
        // A squared distance: 6 reaches a walker at 2 (4 < 6) but not one at 3 (9 > 6).
        float kill_radius2;
        int immune;
        bool struck;
        bool fled;
    };
    const Case cases[] = {
        {"a car coming at it", eDriver_oppo, 3, -2, 0, 0, false, true},
        {"a car driving away", eDriver_oppo, 3, 2, 0, 0, false, false},
        {"a standing car, no kill radius", eDriver_oppo, 2, 0, 0, 0, false, false},
        {"a standing car within its kill radius", eDriver_local_human, 2, 0, 6, 0, true, false},
        {"a standing car beyond its kill radius", eDriver_local_human, 3, 0, 6, 0, false, false},
        {"a car coming at it, within its kill radius", eDriver_oppo, 3, -2, 1, 0, true, false},
        {"a non-car with a kill radius", eDriver_non_car, 2, 0, 6, 0, false, false},
        {"ray-immune pedestrians", eDriver_local_human, 2, -2, 6, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case spawns its pedestrian anew, so that no action or flight carries over from the
        // one before.
        DisposePedestrians();
        InitPedProcessCache();
        kerb_ = Material("KERB.MAT", 0xff0000);
        Make(1);
        Place(0, 0, 0.2f, 0);
        WakeAllNearPeds();
        Frame();
        ASSERT_EQ(Ped(0).action, ePed_walking);
        TestCar car(c.driver);
        car.WithBody(1.0f, {{{-0.2f, -0.1f, -0.3f}}, {{0.2f, 0.1f, 0.3f}}});
        // The box's corner lies at 0.04 + 0.01 + 0.09 = 0.14 squared, so 0.15 just encloses it.
        car.body->bounding_radius_squared = 0.15f;
        BrMatrix34Identity(&car.body->matrix);
        car.body->matrix.m[3][0] = c.x;
        car.body->matrix.m[3][1] = 0.2f;
        car.body->velocity = {{c.vx, 0, 0}};
        car.ped_radius_squared = c.kill_radius2;
        ASSERT_EQ(PRAXAddActiveObjectNow(car.body), kPRAX_ok);
        gPed_switches.ray_immunity = c.immune;
        gPed_switches.no_kill = 1;  // the strike counted, the figure kept walking
        // Reset after the settling frame, so that it counts the strikes of the one frame below.
        gPed_kill_radius_strikes = 0;
        Frame();
        bool fled = Ped(0).process != nullptr && (Ped(0).process->avoid & kPed_fleeing) != 0;
        EXPECT_EQ(gPed_kill_radius_strikes, c.struck ? 1 : 0);
        EXPECT_EQ(fled, c.fled);
        gPed_switches.ray_immunity = 0;
        gPed_switches.no_kill = 0;
        // The body belongs to this iteration's car and must leave the physics' list before the car
        // is destroyed.
        PRAXRemoveActiveObject(car.body);
    }
}

}  // namespace
