// Suspension terms, the starting grid and the reset of a car.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cars/car_setup.h"
#include "cars/cars_test_support.h"
#include "network/network.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/memory.h"

namespace {

// Checks the suspension arithmetic, the grid and start point placement and the full reset on small
// hand-built cars. MakeCar fills a slot of the fixture's own array with an actor, a body and wheel
// data, and RaceOf lists such cars in a race whose entries point into that array, so a race must
// not outlive its fixture or ask for more than eight cars. The tests then place or reset the cars
// and compare the results with numbers worked out by hand. Tear-down disposes of the cars and puts
// the global network mode back for the next test.
class CarSetupTest : public CarTest {
  protected:
    void TearDown() override {
        for (tCar_spec& car : cars_) {
            // Runs before the base class's tear-down, while whatever the base fixture set up is
            // still there.
            DisposeCar(&car, 1);
        }
        gNet_mode = 0;
        CarTest::TearDown();
    }
    // A car with a root actor, a body of the given mass and four wheels at
    // x +-2, z +-3 (physics units), centre of mass at z_cm.
    tCar_spec* MakeCar(int i, int driver, float mass = 2.0f, float z_cm = 0.0f) {
        tCar_spec* car = &cars_[i];
        *car = tCar_spec{};
        car->driver = driver;
        car->car_master_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        // The actor hangs under gNon_track_actor with no rotation or offset set here; tests that
        // need a place write its matrix themselves.
        BrActorAdd(gNon_track_actor, car->car_master_actor);
        auto* body = static_cast<tCollision_object*>(MemAllocate(sizeof(tCollision_object), kMem_collision_object));
        *body = tCollision_object{};
        body->mass = mass;
        // Lower than the wheels reach with the default spring (-0.05), so the body box decides the
        // lowest point until a test raises it.
        body->bounds.min.v[1] = -0.2f;
        body->owner = car;
        car->body = body;
        car->mechanics.ride_height = -1.3f;
        // Wheels 0 and 1 are at positive z, the rear, since cars face along negative z; wheels 2
        // and 3 are the front pair.
        const float places[4][2] = {{-2, 3}, {2, 3}, {-2, -3}, {2, -3}};
        for (int w = 0; w < 4; w++) {
            BrVector3Set(&car->mechanics.wheel_positions[w], places[w][0], car->mechanics.ride_height, places[w][1]);
        }
        car->cmpos.v[2] = z_cm;
        car->mechanics.spring_a = car->mechanics.spring_b = 0.05f;
        car->mechanics.damp_scale = 1.0f;
        return car;
    }
    tRace_info RaceOf(int count, int driver) {
        tRace_info info{};
        info.opponent_count = count;
        for (int i = 0; i < count; i++) {
            info.opponents[i].car = MakeCar(i, driver);
            // Non-negative orders lead to the entry's index, so a test must set a negative one to
            // ask for a start point.
            info.opponents[i].grid_order = i;
        }
        return info;
    }
    static br_vector3 Place(const tCar_spec* car) {
        br_vector3 p;
        BrVector3Copy(&p, (const br_vector3*)car->car_master_actor->t.t.mat.m[3]);
        return p;
    }
    tCar_spec cars_[8] = {};  // cleared: the tear-down disposes of all eight
};

TEST_F(CarSetupTest, SuspensionRatesShareTheMassByTheLevers) {
    tCar_spec* car = MakeCar(0, eDriver_oppo, 4.0f);
    SetCarSuspensionGeometry(car, 1, 1, 1, 0, 0);
    const tCar_mechanics& m = car->mechanics;
    // The spring term for a scale of 1: 0.05 * 6.9 = 0.345.
    float k = 0.05f * 6.9f;
    // The centre of mass half-way between the axles: both take m / 2.
    EXPECT_FLOAT_EQ(m.susp_rate_a, 2.0f * 5.0f / k);
    EXPECT_FLOAT_EQ(m.susp_rate_b, 2.0f * 5.0f / k);
    EXPECT_FLOAT_EQ(m.damping_a, 2.0f * 2.236068f / std::sqrt(k));
    EXPECT_FLOAT_EQ(m.rest_a, k + m.ride_height);
    float rate = m.susp_rate_a, damping = m.damping_a;
    // The 2 is scale_a and the 0.5 is offset_a, so only the rear terms may change; the front rate
    // is checked to be the same as before.
    SetCarSuspensionGeometry(car, 1, 2, 1, 0, 0.5f);
    EXPECT_FLOAT_EQ(m.susp_rate_a, rate / 2);
    EXPECT_FLOAT_EQ(m.damping_a, damping / std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(m.susp_rate_b, rate);
    EXPECT_FLOAT_EQ(m.rest_a, 2 * k + 0.5f + m.ride_height);
    // The lowest point: the body box's bottom when it is lowest, else the
    // rear wheel at full travel.
    EXPECT_FLOAT_EQ(GetCarLowestPoint(car), -0.2f);
    // GetCarLowestPoint sees the raised box at once, but the stored rest_bounds change only when
    // the geometry is set again, hence the second call.
    car->body->bounds.min.v[1] = 0.0f;
    SetCarSuspensionGeometry(car, 1, 2, 1, 0, 0.5f);
    // With rest_a at 0.69 + 0.5 - 1.3 = -0.11 this is -1.19 / 6.9, about -0.172, which lies below
    // the raised box at 0.
    float lowest = (m.ride_height - m.rest_a) * 0.14492753f;
    EXPECT_FLOAT_EQ(GetCarLowestPoint(car), lowest);
    EXPECT_FLOAT_EQ(car->body->rest_bounds.min.v[1], lowest);

    // The centre of mass nearer the front (z -1): the rear's lever ratio
    // r = 4 / 2 gives it a third of the mass.
    tCar_spec* front_heavy = MakeCar(1, eDriver_oppo, 3.0f, -1.0f);
    // Of the mass of 3 the rear gets 3 / (2 + 1) = 1 and the front 3 / (0.5 + 1) = 2, the factors
    // in the two checks below.
    SetCarSuspensionGeometry(front_heavy, 1, 1, 1, 0, 0);
    EXPECT_FLOAT_EQ(front_heavy->mechanics.susp_rate_a, 1.0f * 5.0f / k);
    EXPECT_FLOAT_EQ(front_heavy->mechanics.susp_rate_b, 2.0f * 5.0f / k);
}

TEST_F(CarSetupTest, SixCarsTakeTheirGridSlots) {
    tRace_info info = RaceOf(6, eDriver_oppo);
    BrVector3Set(&info.initial_position, 10.0f, 2.0f, 20.0f);
    info.initial_yaw = 0.0f;
    PlaceAllCarsOnGrid(&info);
    // Offsets from the initial position as x and z: even slots in the first column, odd ones a
    // unit to the side and 0.4 further back.
    const float expected[6][2] = {{0, 0}, {-1, 0.4f}, {0, 2}, {-1, 2.4f}, {0, 4}, {-1, 4.4f}};
    for (int g = 0; g < 6; g++) {
        br_vector3 p = Place(info.opponents[g].car);
        EXPECT_NEAR(p.v[0], 10.0f + expected[g][0], 1e-5) << g;
        EXPECT_NEAR(p.v[1], 2.0f, 1e-5) << g;
        EXPECT_NEAR(p.v[2], 20.0f + expected[g][1], 1e-5) << g;
    }

    // Turned by the grid's yaw: the rows still go back from where the cars
    // face, the columns to the side.
    info.initial_yaw = 90.0f;
    PlaceAllCarsOnGrid(&info);
    // The reset is needed here because placing a car writes only its actor; direction and
    // car_matrix, read below, are filled from the actor by the reset.
    InitialiseAllCars(&info);
    for (int g = 0; g < 6; g++) {
        const tCar_spec* car = info.opponents[g].car;
        br_vector3 p = Place(car), back;
        BrVector3Sub(&back, &p, &info.initial_position);
        // Turning the grid must not change a car's distance from its origin: slot 3 stays at the
        // root of 1 + 5.76, which is 2.6.
        EXPECT_NEAR(BrVector3Length(&back), std::hypot(expected[g][0], expected[g][1]), 1e-4) << g;
        // The first-row car of the same column is the reference, which cancels both the column's
        // side step and its 0.4 set-back.
        br_vector3 row = Place(info.opponents[g % 2].car);
        BrVector3Sub(&back, &p, &row);
        // Measured along the facing direction, so cars further back come out negative: car 5 is in
        // the third row, at -4.
        EXPECT_NEAR(BrVector3Dot(&back, &car->direction), -2.0f * (g / 2), 1e-4) << g;
        // After a quarter turn the cars face along the x axis; the sign is left open.
        EXPECT_NEAR(std::fabs(car->direction.v[0]), 1.0f, 1e-4) << g;
        // Wheels at ride height in the car's frame, suspension at rest.
        br_vector3 wheel;
        BrMatrix34ApplyP(&wheel, &car->mechanics.wheel_positions[0], &car->car_matrix);
        EXPECT_NEAR(wheel.v[1], 2.0f + car->mechanics.ride_height, 1e-4) << g;
        EXPECT_FLOAT_EQ(car->suspension_length[3], car->mechanics.ride_height) << g;
        EXPECT_EQ(car->car_ID, 512 + g) << g;
    }
}

TEST_F(CarSetupTest, StartPointsByNegativeGridOrderAndInNetworkGames) {
    tRace_info info = RaceOf(4, eDriver_oppo);
    info.net_start_count = 4;
    for (int k = 0; k < 4; k++) {
        // The points are 100 apart, so a car near one of them is far outside the 4 unit clearance
        // of the others.
        info.net_start_points[k] = tNet_start_point{100.0f * (float)k, 1.0f, 50.0f, 0.0f};
    }
    // Single player: -n is start point n - 1.
    info.opponents[2].grid_order = -3;
    PlaceAllCarsOnGrid(&info);
    EXPECT_NEAR(Place(info.opponents[2].car).v[0], 200.0f, 1e-4);
    // Entry 0 still has order 0 and so takes grid slot 0, at the race's zeroed initial position.
    EXPECT_NEAR(Place(info.opponents[0].car).v[0], 0.0f, 1e-4);

    // Network: three cars stand by points 0, 1 and 2; the fourth finds 3
    // whichever point the search starts from.
    gNet_mode = 2;
    for (int i = 0; i < 4; i++) {
        // FreeStartPoint counts only network players' cars as standing in the way, so the driver
        // kind has to change too.
        info.opponents[i].car->driver = eDriver_net_human;
    }
    for (int trial = 0; trial < 8; trial++) {
        for (int i = 0; i < 3; i++) {
            br_actor* a = info.opponents[i].car->car_master_actor;
            // One unit off in x and in z gives a squared distance of 2, well under 16, so the
            // point counts as taken without the car being exactly on it.
            BrMatrix34Translate(&a->t.t.mat, 100.0f * (float)i + 1.0f, 1.0f, 51.0f);
        }
        // From the second trial on, car 3 already stands on point 3. It finds the point again only
        // because the search ignores the entry's own car.
        PlaceCarAtGridSlot(&info, 3, 3);
        EXPECT_NEAR(Place(info.opponents[3].car).v[0], 300.0f, 0.05f) << trial;
    }
    // Every point taken: the grid slot.
    info.net_start_count = 3;
    BrVector3Set(&info.initial_position, 5.0f, 0.0f, 5.0f);
    // Shortening the list took point 3 away, so slot 2 applies: first column, second row, two
    // units back from z 5. The wider tolerance leaves room for the packed matrix's rounding.
    PlaceCarAtGridSlot(&info, 3, 2);
    br_vector3 p = Place(info.opponents[3].car);
    EXPECT_NEAR(p.v[0], 5.0f, 0.05f);
    EXPECT_NEAR(p.v[2], 7.0f, 0.05f);
}

TEST_F(CarSetupTest, AResetKeepsNothingOfTheLastRace) {
    tRace_info info = RaceOf(3, eDriver_oppo);
    tCar_spec* car = info.opponents[2].car;
    for (tZorevu_unit& unit : car->zorevu_units) {
        unit.zorevu_level = unit.last_level = unit.smoke_last_level = 77;
    }
    car->speed = 3.0f;
    BrVector3Set(&car->body->velocity, 1, 2, 3);
    BrVector3Set(&car->body->angular_velocity, 4, 5, 6);
    car->knocked_out = car->knocked_out_at_frame_start = 1;
    car->power_up_slots[42] = 9;
    car->power_up_factors[1] = 3.0f;
    car->power_up_values[0] = 2.0f;
    // Flag 0 and flags 1 to 3 are reset by separate statements, so one of each is set.
    car->race_flags[0] = car->race_flags[3] = 1;
    car->controls = 0x40000;
    car->curvature = 0.3f;
    car->revs = 5000.0f;
    car->gear = 3;
    // The reset value is -1, so a 0 here shows that the field really is written.
    car->step_time_override = 0;
    car->last_hit_by = info.opponents[0].car;
    car->oil_spills_touched = 5;
    car->hidden = 1;
    car->old_frame_matrices[7].m[3][0] = 99.0f;
    // The actor's place is the source of the reset pose: it must turn up in pos and in the whole
    // frame history, including the entry spoilt just above.
    BrMatrix34Translate(&car->car_master_actor->t.t.mat, 7.0f, 8.0f, 9.0f);
    InitialiseAllCars(&info);
    for (const tZorevu_unit& unit : car->zorevu_units) {
        EXPECT_EQ(unit.zorevu_level, 0);
        EXPECT_EQ(unit.last_level, 0);
    }
    EXPECT_EQ(car->speed, 0.0f);
    EXPECT_EQ(BrVector3Length(&car->body->velocity), 0.0f);
    EXPECT_EQ(BrVector3Length(&car->body->angular_velocity), 0.0f);
    EXPECT_EQ(car->knocked_out, 0);
    EXPECT_EQ(car->power_up_slots[42], 0);
    EXPECT_EQ(car->power_up_factors[1], 1.0f);
    EXPECT_EQ(car->power_up_values[0], 0.0f);
    EXPECT_EQ(car->race_flags[0], 0);
    EXPECT_EQ(car->race_flags[3], 0);
    EXPECT_EQ(car->controls, 0u);
    EXPECT_EQ(car->curvature, 0.0f);
    EXPECT_EQ(car->revs, 0.0f);
    EXPECT_EQ(car->gear, 0);
    EXPECT_EQ(car->step_time_override, -1);
    EXPECT_EQ(car->analogue_accelerate, -1);
    EXPECT_EQ(car->last_hit_by, nullptr);
    EXPECT_EQ(car->oil_spills_touched, 0u);
    EXPECT_EQ(car->hidden, 0);
    EXPECT_EQ(car->last_impact_direction, 7);
    EXPECT_FLOAT_EQ(car->head_value, -1.0f);
    EXPECT_FLOAT_EQ(car->pos.v[1], 8.0f);
    for (const br_matrix34& old : car->old_frame_matrices) {
        EXPECT_FLOAT_EQ(old.m[3][0], 7.0f);
    }
    // The third car of its driver kind, with two counted before it.
    EXPECT_EQ(car->car_ID, 512 + 2);
    EXPECT_EQ(car->body->faces_stamp, (uint16_t)(gFace_cache_stamp - 2));
    // MakeCar leaves this term at zero, so a positive value shows that the reset worked out the
    // suspension.
    EXPECT_GT(car->mechanics.susp_rate_a, 0.0f);
}

}  // namespace
