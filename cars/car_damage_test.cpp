// The damage units: hits on one unit, wasting and knock-out, the face of
// the body box an impact lands on and the clauses it sets off, wobbling
// wheels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cars/car_damage_test_support.h"
#include "cars/car_dynamics.h"
#include "game/race_headups.h"
#include "race/race_info.h"
#include "race/race_state.h"

namespace {

// Levels go in directly and come out after one hit. An amount under 10 that would reach 99 is
// refused outright rather than trimmed: 90 and 9 would make 99, so the level stays 90, while 90
// and 8 gives 98. With 10 or more the sum is cut to 99. The largest int is among the amounts
// because adding it to 20 naively would overflow.
TEST_F(DamageTest, AHitOnAUnitFollowsTheUnitRules) {
    struct Case {
        const char* what;
        int driver;
        int unit;
        int level;
        int amount;
        int blocked;  // the third race flag
        int net_mode;
        int expected;
    };
    const Case cases[] = {
        {"95 and 7 stays 95", eDriver_oppo, eUnit_steering, 95, 7, 0, 0, 95},
        {"95 and 10 gives 99", eDriver_oppo, eUnit_steering, 95, 10, 0, 0, 99},
        {"90 and 9 stays 90: 99 takes 10", eDriver_oppo, eUnit_steering, 90, 9, 0, 0, 90},
        {"90 and 8 gives 98", eDriver_oppo, eUnit_steering, 90, 8, 0, 0, 98},
        {"below 5 is dropped", eDriver_oppo, eUnit_lf_brake, 20, 4, 0, 0, 20},
        {"5 counts", eDriver_oppo, eUnit_lf_brake, 20, 5, 0, 0, 25},
        {"a huge amount stops at 99", eDriver_oppo, eUnit_lf_brake, 20, 2147483647, 0, 0, 99},
        {"a human's driver unit is never hit", eDriver_local_human, eUnit_driver, 0, 50, 0, 0, 0},
        {"a network human's driver unit neither", eDriver_net_human, eUnit_driver, 0, 50, 0, 0, 0},
        {"an opponent's driver unit is", eDriver_oppo, eUnit_driver, 0, 50, 0, 0, 50},
        {"blocked damage", eDriver_oppo, eUnit_lf_brake, 20, 50, 1, 0, 20},
        {"a network client's car takes the hit", eDriver_net_human, eUnit_lf_brake, 20, 50, 0, eNet_mode_client, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tCar_spec* car = MakeCar(c.driver);
        car->zorevu_units[c.unit].zorevu_level = c.level;
        car->race_flags[2] = c.blocked;
        // The mode matters for the client row: the hit still lands there, 20 and 50 giving 70. It
        // is the wasting check that a client skips, not the damage.
        gNet_mode = c.net_mode;
        ZorevuCarUnit(car, c.unit, c.amount);
        EXPECT_EQ(car->zorevu_units[c.unit].zorevu_level, c.expected);
        // Put back inside the loop because MakeCar for the next row runs before that row sets its
        // own mode, and so that the mode does not leak into later tests.
        gNet_mode = eNet_mode_none;
    }
}

// Separates two results: IsCarWasted returning 1, and the car really being marked as out. They
// differ for a car with the fourth race flag set, which counts as wasted but stays in the race.
TEST_F(DamageTest, TheEngineGearboxDriverOrAllFourWheelsWasteACar) {
    struct Case {
        const char* what;
        std::vector<int> units_at_99;
        int net_mode;
        int cannot_be_knocked_out;  // the fourth race flag
        int wasted;
        int knocked_out;
    };
    const Case cases[] = {
        {"nothing at 99", {}, 0, 0, 0, 0},
        {"the engine", {eUnit_engine}, 0, 0, 1, 1},
        {"the transmission", {eUnit_transmission}, 0, 0, 1, 1},
        {"the driver", {eUnit_driver}, 0, 0, 1, 1},
        {"four wheels", {eUnit_lf_wheel, eUnit_rf_wheel, eUnit_lr_wheel, eUnit_rr_wheel}, 0, 0, 1, 1},
        {"three wheels", {eUnit_lf_wheel, eUnit_rf_wheel, eUnit_lr_wheel}, 0, 0, 0, 0},
        {"four brakes", {eUnit_lf_brake, eUnit_rf_brake, eUnit_lr_brake, eUnit_rr_brake}, 0, 0, 0, 0},
        {"the steering", {eUnit_steering}, 0, 0, 0, 0},
        {"a network client", {eUnit_engine}, eNet_mode_client, 0, 0, 0},
        {"a network host", {eUnit_engine}, eNet_mode_host, 0, 1, 1},
        {"a car that cannot be knocked out", {eUnit_engine}, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tCar_spec* car = MakeCar(eDriver_oppo);
        car->race_flags[3] = c.cannot_be_knocked_out;
        for (int unit : c.units_at_99) {
            // Written straight into the unit, because ZorevuCarUnit runs the wasting check itself
            // and would knock the car out before the call under test.
            car->zorevu_units[unit].zorevu_level = 99;
        }
        gNet_mode = c.net_mode;
        EXPECT_EQ(IsCarWasted(car), c.wasted);
        EXPECT_EQ(car->knocked_out, c.knocked_out);
        // The second call returns 0 once the car is out. A car that cannot be knocked out is never
        // marked, so its row (wasted 1, knocked out 0) expects 1 again.
        EXPECT_EQ(IsCarWasted(car), c.wasted && !c.knocked_out) << "a car out already is not wasted again";
        gNet_mode = eNet_mode_none;
    }
}

// Goes through ZorevuCarUnit alone, so it covers the whole chain from a hit, through the wasting
// check, to the knock-out and the race outcome.
TEST_F(DamageTest, WastingThePlayersCarEndsTheRaceLostAndTheLastOpponentsWins) {
    tCar_spec* player = MakePlayer();
    ZorevuCarUnit(player, eUnit_engine, 99);
    EXPECT_EQ(player->knocked_out, 1);
    EXPECT_EQ(gRace_outcome, 6);

    // The first half left outcome 6 behind. It is cleared, and a fresh player car replaces the one
    // knocked out, so that the second half starts with the player still racing.
    gRace_outcome = -1;
    gRace_over_time = 0;
    gSelf_car_spec = MakePlayer();
    tCar_spec* opponent = MakeCar(eDriver_oppo);
    tRace_record race{};
    race.kind = 0;
    gRace_info.race = &race;
    // With a single opponent listed, knocking it out leaves none remaining, which is what ends a
    // race of kind 0 with outcome 2.
    gRace_info.opponent_count = 1;
    gRace_info.opponents[0].car = opponent;
    ZorevuCarUnit(opponent, eUnit_transmission, 99);
    EXPECT_EQ(opponent->knocked_out, 1);
    EXPECT_EQ(gRace_outcome, 2);
    // The count is not reset between the halves, so it holds the player's knock-out and the
    // opponent's.
    EXPECT_EQ(gKnock_out_count, 2);
    // The record is a local of this test; the global would otherwise keep pointing at it after the
    // test returns.
    gRace_info.race = nullptr;
    gRace_info.opponent_count = 0;
    gRace_info.opponents[0].car = nullptr;
}

// All points but the last lie on the surface, at distance 0 from their face. Edge points touch two
// faces and corner points three, so those rows show the order of preference: z, then x, then y.
TEST_F(DamageTest, TheNearestFaceOfTheBoxGivesTheDirectionTiesToZThenX) {
    // A box 2 wide, 4 high and 6 long: x -1..1, y -2..2, z -3..3.
    br_bounds3 box = {{{-1.0f, -2.0f, -3.0f}}, {{1.0f, 2.0f, 3.0f}}};
    struct Case {
        const char* what;
        br_vector3 point;
        int direction;
        // Each is (point - min) / (max - min). The rear face row has y = 1 in -2..2, so 3 / 4 =
        // 0.75; the left face row has z = 1.5 in -3..3, so 4.5 / 6 = 0.75. The point at x = -1.2
        // would give -0.1 and is held at 0.
        float fractions[3];
    };
    const Case cases[] = {
        {"front face", {{0.0f, 0.0f, -3.0f}}, eImpact_front, {0.5f, 0.5f, 0.0f}},
        {"rear face", {{0.0f, 1.0f, 3.0f}}, eImpact_rear, {0.5f, 0.75f, 1.0f}},
        {"left face", {{-1.0f, 0.0f, 1.5f}}, eImpact_left, {0.0f, 0.5f, 0.75f}},
        {"right face", {{1.0f, 0.0f, -1.5f}}, eImpact_right, {1.0f, 0.5f, 0.25f}},
        {"bottom face", {{0.0f, -2.0f, 0.0f}}, eImpact_bottom, {0.5f, 0.0f, 0.5f}},
        {"top face", {{0.5f, 2.0f, 0.0f}}, eImpact_top, {0.75f, 1.0f, 0.5f}},
        {"front-left edge: z", {{-1.0f, 0.0f, -3.0f}}, eImpact_front, {0.0f, 0.5f, 0.0f}},
        {"rear-top edge: z", {{0.0f, 2.0f, 3.0f}}, eImpact_rear, {0.5f, 1.0f, 1.0f}},
        {"left-bottom edge: x", {{-1.0f, -2.0f, 0.0f}}, eImpact_left, {0.0f, 0.0f, 0.5f}},
        {"right-top edge: x", {{1.0f, 2.0f, 0.0f}}, eImpact_right, {1.0f, 1.0f, 0.5f}},
        {"a corner: z", {{1.0f, 2.0f, 3.0f}}, eImpact_rear, {1.0f, 1.0f, 1.0f}},
        {"the other corner", {{-1.0f, -2.0f, -3.0f}}, eImpact_front, {0.0f, 0.0f, 0.0f}},
        {"outside the box the fraction stays within 0..1", {{-1.2f, 0.0f, 0.0f}}, eImpact_left, {0.0f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled with a value outside 0..1, so an axis the function fails to write shows up as a
        // mismatch.
        float fractions[3] = {-1.0f, -1.0f, -1.0f};
        EXPECT_EQ(ImpactDirectionInBox(&box, &c.point, fractions), c.direction);
        for (int i = 0; i < 3; i++) {
            EXPECT_FLOAT_EQ(fractions[i], c.fractions[i]) << i;
        }
    }
    // An axis of no size has the fraction 0.
    br_bounds3 flat = {{{-1.0f, 0.0f, -3.0f}}, {{1.0f, 0.0f, 3.0f}}};
    br_vector3 on = {{0.0f, 0.0f, 0.0f}};
    float fractions[3];
    // Top and bottom coincide here and are both at distance 0, against 1 for x and 3 for z; the
    // bottom wins that tie. The y fraction must not come from a division by the zero height.
    EXPECT_EQ(ImpactDirectionInBox(&flat, &on, fractions), eImpact_bottom);
    EXPECT_EQ(fractions[1], 0.0f);
}

// A strength of 0.2 gives 0.2 x 10 x 5.95 = 11.9, cut to 11. Halved for the bottom it is 5.95, cut
// to 5, which just passes the minimum of 5 for a hit.
TEST_F(DamageTest, AnImpactSetsOffTheClausesOfItsDirection) {
    // An opponent (its amounts follow no chance): v x 10 x (1 + 4.95) with
    // no races listed. Its left side: the front half hurts the left front
    // wheel, the back half the left rear; its bottom hurts the gearbox.
    tZorevu_clause left[2] = {};
    left[0].condition_count = 1;
    // A condition is an axis, a comparison and a limit: here the z fraction below 0.5, and in the
    // second clause above 0.5. The point at z = -0.5 has the fraction 0.25 and picks the left
    // front wheel; z = 0.5 has 0.75 and picks the left rear.
    left[0].conditions[0] = {2, 0, 0.5f};
    left[0].effect_count = 1;
    left[0].effects[0] = {eUnit_lf_wheel, 1.0f};
    left[1].condition_count = 1;
    left[1].conditions[0] = {2, 1, 0.5f};
    left[1].effect_count = 1;
    left[1].effects[0] = {eUnit_lr_wheel, 1.0f};
    tZorevu_clause bottom = {};
    // With no conditions the clause applies wherever on the bottom the contact lands.
    bottom.effect_count = 1;
    bottom.effects[0] = {eUnit_transmission, 1.0f};
    struct Case {
        const char* what;
        br_vector3 point;
        float strength;
        // Decides whether the direction is remembered, and for the bottom also whether the damage
        // is whole or halved. The left rear row has it clear and still takes the full 11.
        int first;
        int unit;
        int expected;
        int direction;  // stored
    };
    const Case cases[] = {
        {"left front", {{-0.5f, 0.0f, -0.5f}}, 0.2f, 1, eUnit_lf_wheel, 11, eImpact_left},
        {"left rear", {{-0.5f, 0.0f, 0.5f}}, 0.2f, 0, eUnit_lr_wheel, 11, eImpact_none},
        {"the bottom with the flag set", {{0.0f, -0.3f, 0.0f}}, 0.2f, 1, eUnit_transmission, 11, eImpact_bottom},
        {"the bottom with the flag clear takes half",
         {{0.0f, -0.3f, 0.0f}},
         0.2f,
         0,
         eUnit_transmission,
         5,
         eImpact_none},
        {"nothing without strength", {{-0.5f, 0.0f, -0.5f}}, 0.0f, 0, eUnit_lf_wheel, 0, eImpact_none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tCar_spec* car = MakeCar(eDriver_oppo);
        car->zorevu_clauses[eImpact_left] = {2, left};
        car->zorevu_clauses[eImpact_bottom] = {1, &bottom};
        // The vector points up in each row, even for hits on the left side: the face comes from
        // the point, and the vector supplies the strength.
        br_vector3 vector = {{0.0f, c.strength, 0.0f}};
        ApplyImpactZorevu(car, &c.point, &vector, c.first);
        EXPECT_EQ(car->zorevu_units[c.unit].zorevu_level, c.expected);
        EXPECT_EQ(car->last_impact_direction, c.direction);
        if (c.direction != eImpact_none) {
            // These expectations follow from a body box of -0.5..0.5 in x and -1..1 in z. The left
            // front point gives 0 and 0.25.
            EXPECT_FLOAT_EQ(car->impact_fractions[0], c.point.v[0] + 0.5f);
            EXPECT_FLOAT_EQ(car->impact_fractions[2], (c.point.v[2] + 1.0f) / 2.0f);
        }
        // The car holds pointers to this test's local clauses, so they are taken off before those
        // locals go out of scope.
        car->zorevu_clauses[eImpact_left] = {0, nullptr};
        car->zorevu_clauses[eImpact_bottom] = {0, nullptr};
    }
    // The first damaging contact of a frame is the one remembered.
    tCar_spec* car = MakeCar(eDriver_oppo);
    br_vector3 vector = {{0.0f, 0.2f, 0.0f}};
    br_vector3 front = {{0.0f, 0.0f, -1.0f}}, top = {{0.0f, 0.3f, 0.0f}};
    ApplyImpactZorevu(car, &front, &vector, 1);
    // Passes first as 1 again, so that only the direction already stored can keep the top from
    // replacing the front.
    ApplyImpactZorevu(car, &top, &vector, 1);
    EXPECT_EQ(car->last_impact_direction, eImpact_front);
}

// Squaring 1e30 exceeds the range of a float, and converting such an amount to int is undefined,
// so it has to be limited beforehand. The player's car is included because its damage also depends
// on a chance, which must be certain at this strength.
TEST_F(DamageTest, AHugeImpactClampsItsAmountsAndThePlayersChance) {
    tZorevu_clause clause = {};
    clause.effect_count = 1;
    clause.effects[0] = {eUnit_rf_brake, 1.0f};
    for (int driver : {eDriver_oppo, eDriver_local_human}) {
        tCar_spec* car = driver == eDriver_local_human ? MakePlayer() : MakeCar(driver);
        car->zorevu_clauses[eImpact_front] = {1, &clause};
        br_vector3 point = {{0.0f, 0.0f, -1.0f}};
        br_vector3 vector = {{1.0e30f, 0.0f, 1.0e30f}};
        ApplyImpactZorevu(car, &point, &vector, 1);
        EXPECT_EQ(car->zorevu_units[eUnit_rf_brake].zorevu_level, 99) << driver;
        car->zorevu_clauses[eImpact_front] = {0, nullptr};
    }
}

// These commands bypass the rules of ZorevuCarUnit: an amount of 3 counts although it is below 5,
// and the human's driver unit is hurt too. From 3, adding 200 is capped at 99.
TEST_F(DamageTest, TheUnitCommandsHurtThePlayersCarUpTo99) {
    tCar_spec* player = MakePlayer();
    void (*const commands[])(int) = {ZorevuPlayerEngine,  ZorevuPlayerTransmission, ZorevuPlayerDriver,
                                     ZorevuPlayerLFWheel, ZorevuPlayerLFBrake,      ZorevuPlayerLRBrake,
                                     ZorevuPlayerLRWheel, ZorevuPlayerRFWheel,      ZorevuPlayerRFBrake,
                                     ZorevuPlayerRRBrake, ZorevuPlayerRRWheel};
    // Runs parallel to the commands above: entry i is the unit that command i must hurt, so the
    // two lists have to be changed together.
    const int units[] = {eUnit_engine,   eUnit_transmission, eUnit_driver,   eUnit_lf_wheel,
                         eUnit_lf_brake, eUnit_lr_brake,     eUnit_lr_wheel, eUnit_rf_wheel,
                         eUnit_rf_brake, eUnit_rr_brake,     eUnit_rr_wheel};
    for (int i = 0; i < 11; i++) {
        commands[i](3);
        EXPECT_EQ(player->zorevu_units[units[i]].zorevu_level, 3) << i;
        commands[i](200);
        EXPECT_EQ(player->zorevu_units[units[i]].zorevu_level, 99) << i;
    }
    // Steering is the one unit without a command, so it must be untouched after all eleven have
    // run.
    EXPECT_EQ(player->zorevu_units[eUnit_steering].zorevu_level, 0);
    // Engine, transmission, driver and all four wheels stand at 99 by now, yet the commands never
    // run the wasting check.
    EXPECT_EQ(player->knocked_out, 0) << "the commands waste nothing";
}

// Equal bounds take the chance out of the amounts. The engine is hit repeatedly until it reaches
// 80, here 16 hits of 5, while each other unit is hit once.
TEST_F(DamageTest, RandomDamageHitsEveryUnitAndTheEngineUntil80) {
    tCar_spec* car = MakeCar(eDriver_oppo);
    ZorevuCarRandomly(car, 5, 5);
    EXPECT_EQ(car->zorevu_units[eUnit_engine].zorevu_level, 80);
    for (int u = 1; u < kZorevu_unit_count; u++) {
        EXPECT_EQ(car->zorevu_units[u].zorevu_level, 5) << u;
    }
    EXPECT_FLOAT_EQ(car->impact_strength, 0.5f);
    // At most 30 hits in all on the engine.
    tCar_spec* other = MakeCar(eDriver_oppo);
    // Hits of 0 can never bring the engine to 80, so only the limit on the number of hits ends the
    // loop.
    ZorevuCarRandomly(other, 0, 0);
    EXPECT_EQ(other->zorevu_units[eUnit_engine].zorevu_level, 0);
}

// Wheels of damaged units lean and wobble; the tilt stays that of the
// level, however many frames pass, and goes with a repair.
TEST_F(DamageTest, DamagedWheelsTiltByTheirLevelAndStraightenWhenRepaired) {
    tCar_spec* car = MakePlayer();
    br_actor* wheel = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    BrMatrix34Identity(&wheel->t.t.mat);
    car->wheel_actors[0] = wheel;
    car->driven_wheel_circumference = 2.0f;
    car->anim_driven_spin[0] = 0;
    gActive_car_list[0] = car;
    gNum_active_cars = 1;
    // A camera 5 units behind the car sees it.
    br_actor* saved_camera = gCamera;
    gCamera = BrActorAllocate(BR_ACTOR_CAMERA, nullptr);
    // The last row of the matrix is its translation. The car faces -z, so z = 5 is behind it.
    gCamera_to_world.m[3][2] = 5.0f;
    // Level 30 is the last without a tilt; the lean grows with the levels above it, so 56 counts
    // as 26.
    car->zorevu_units[eUnit_lf_wheel].zorevu_level = 30;
    TiltZorevudWheels();
    EXPECT_EQ(car->wheel_zorevu_offsets[0], 0.0f);
    car->zorevu_units[eUnit_lf_wheel].zorevu_level = 56;  // 56 mod 8 = 0: 26 x 0.4 degrees about z
    TiltZorevudWheels();
    // A second frame at the same level must give the same matrix bit for bit. Turning the already
    // tilted wheel again would double the 10.4 degrees to 20.8.
    br_matrix34 once = wheel->t.t.mat;
    TiltZorevudWheels();
    EXPECT_EQ(std::memcmp(&once, &wheel->t.t.mat, sizeof(once)), 0);
    // 0.32 x sin(10.4 degrees), about 0.058.
    float expected = 2.0f * 0.16f * std::sin(26.0f * 0.4f * 3.14159265f / 180.0f);
    EXPECT_NEAR(car->wheel_zorevu_offsets[0], expected, 1e-4f);
    car->zorevu_units[eUnit_lf_wheel].zorevu_level = 0;
    TiltZorevudWheels();
    EXPECT_EQ(car->wheel_zorevu_offsets[0], 0.0f);
    // An upright wheel has 1 and 0 here; at 10.4 degrees the first would be about 0.984, well
    // outside the tolerance.
    EXPECT_NEAR(wheel->t.t.mat.m[0][0], 1.0f, 1e-4f);
    EXPECT_NEAR(wheel->t.t.mat.m[0][1], 0.0f, 1e-4f);
    // Out of sight, nothing changes.
    car->zorevu_units[eUnit_lf_wheel].zorevu_level = 56;
    // At 40 units the car is no longer treated as seen, so the wheel stays upright although its
    // unit is back at 56.
    gCamera_to_world.m[3][2] = 40.0f;
    TiltZorevudWheels();
    EXPECT_NEAR(wheel->t.t.mat.m[0][1], 0.0f, 1e-4f);
    BrActorFree(gCamera);
    gCamera = saved_camera;
    // Takes the car off the active list, so that a later pass over the active cars does not reach
    // this one and its freed wheel.
    gActive_car_list[0] = nullptr;
    gNum_active_cars = 0;
    BrActorFree(wheel);
}

}  // namespace
