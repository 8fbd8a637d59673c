// Bending a demo car and straightening it, the snapping of the bend
// angles an impact asks for, and the bends that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cars/crush/crush_test_support.h"
#include "physics/prax.h"

namespace {

// The physics is reset at both ends of a test, so no body of one test is still registered in the
// next.
class CrushBendTest : public DemoCrushTest {
  protected:
    void SetUp() override {
        DemoCrushTest::SetUp();
        InitCrush();
        PRAXReset();
    }
    void TearDown() override {
        PRAXReset();
        DemoCrushTest::TearDown();
    }
    // Everything a bend moves: vertices, shape points (with their count),
    // wheel places, suspension points and the centre of mass.
    struct tState {
        // Vertices are held apart from the rest because they alone come back through the packed
        // store and need a tolerance.
        std::vector<float> vertices;
        std::vector<float> points;
        std::vector<float> wheels;
        br_vector3 centre;
        float steering;
    };
    tState State(tCar_spec* car) {
        tState s;
        s.vertices = Snapshot(car);
        // Cuts the first shape's points, three floats each, off the end of the snapshot. They are
        // kept in points instead, where a bend may change their number.
        s.vertices.resize(s.vertices.size() - 3 * car->crush_data->crush_shapes[0].point_count);
        const tCrush_shape& shape = car->crush_data->crush_shapes[0];
        for (int i = 0; i < shape.point_count; i++)
            s.points.insert(s.points.end(), shape.points[i].current_position.v, shape.points[i].current_position.v + 3);
        for (int w = 0; w < 4; w++) {
            s.wheels.insert(s.wheels.end(), car->wheel_actors[w]->t.t.mat.m[3], car->wheel_actors[w]->t.t.mat.m[3] + 3);
            s.wheels.insert(s.wheels.end(), car->mechanics.wheel_positions[w].v,
                            car->mechanics.wheel_positions[w].v + 3);
        }
        s.centre = car->body->centre_of_mass;
        s.steering = car->zorevu_steering_offset;
        return s;
    }
    // The vertices within the given distance, the rest exactly as before.
    void ExpectStateBack(const tState& after, const tState& before, float within) {
        // The sizes must match before the loop, which indexes both lists. Points, wheels and
        // centre are then compared exactly, because UnbendCar writes back plain copies of them.
        ASSERT_EQ(after.vertices.size(), before.vertices.size());
        for (size_t i = 0; i < after.vertices.size(); i++)
            ASSERT_NEAR(after.vertices[i], before.vertices[i], within) << i;
        EXPECT_EQ(after.points, before.points);
        EXPECT_EQ(after.wheels, before.wheels);
        EXPECT_EQ(std::memcmp(&after.centre, &before.centre, sizeof(before.centre)), 0);
        EXPECT_EQ(after.steering, 0.0f);
    }
};

TEST_F(CrushBendTest, ABendStraightensBackToTheCarBeforeIt) {
    tCar_spec* car = Car("ZIPPER.TXT");
    tCrush_data* data = car->crush_data;
    const br_bounds3& box = car->car_main_model_actor->model->bounds;
    const struct {
        uint16_t pitch, yaw;
        bool rear;
        uint32_t step;
        int steps;  // to straighten
    } cases[] = {
        {12740, 0, true, 2000, 1},  // 16000 a step
        {12740, 0, false, 1000, 2},
        {0, 56436, true, 500, 3},  // -9100: the rear's yaw steers
        {0, 9100, false, 2000, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch + c.yaw);
        tState before = State(car);
        // The plane's z is taken straight from crush_values, since BendCar compares it exactly
        // with crush_values[1] to decide whether yaw affects the steering.
        br_vector3 point = V3(0.0f, box.max.v[1], c.rear ? data->crush_values[1] : data->crush_values[2]);
        float far_z = c.rear ? box.max.v[2] : box.min.v[2];
        BendCar(car, c.pitch, c.yaw, 0, &point, far_z, 0);
        ASSERT_EQ(data->bent, 1);
        tState bent = State(car);
        EXPECT_NE(bent.vertices, before.vertices);
        EXPECT_GT(bent.points.size(), before.points.size());  // cut at the plane
        EXPECT_NE(bent.wheels, before.wheels);
        // The steering is expected to be off for a yaw at the rear plane and for no other case of
        // the table.
        EXPECT_EQ(car->zorevu_steering_offset != 0.0f, c.rear && c.yaw != 0);
        // A second bend is refused.
        BendCar(car, 3640, 0, 0, &point, far_z, 0);
        EXPECT_EQ(State(car).vertices, bent.vertices);
        int steps = 0;
        float left;
        // Ends after ten steps at the latest, so a repair that never reaches zero fails the count
        // below instead of hanging the test.
        do {
            left = StraightenBentCar(car, c.step, nullptr);
            steps++;
        } while (left > 0.0f && steps < 10);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(data->bent, 0);
        // Unbending only marks the collision shape for a rebuild. It is done here, before the
        // state is compared and the next case bends the same car.
        RebuildCarCrushShape(car);
        ExpectStateBack(State(car), before, 0.001f);
    }
}

TEST_F(CrushBendTest, AFullRepairTakesABendBack) {
    tCar_spec* car = Car("GRINDER.TXT");
    tState before = State(car);
    const br_bounds3& box = car->car_main_model_actor->model->bounds;
    br_vector3 point = V3(box.min.v[0], 0.0f, car->crush_data->crush_values[1]);
    // 0xE002 is a yaw of -8190. The last argument asks for random damage on top of the bend, so
    // the repair has to undo both.
    BendCar(car, 0, 0xE002, 0, &point, box.max.v[2], 1);
    ASSERT_EQ(car->crush_data->bent, 1);
    RepairCarCompletely(car);
    EXPECT_EQ(car->crush_data->bent, 0);
    // The tolerance, about 0.0003, applies to the vertices; everything else must match exactly.
    ExpectStateBack(State(car), before, 20.0f / 65535.0f);
}

TEST_F(CrushBendTest, ASplitCarOrABendWithoutRoomIsNeverBent) {
    tCar_spec* car = Car("ZIPPER.TXT");
    tCrush_data* data = car->crush_data;
    br_model* main = car->car_main_model_actor->model;
    // A copy, not a reference, because the third case flattens the model's own bounds and they are
    // put back from here.
    const br_bounds3 box = main->bounds;
    br_vector3 point = V3(0.0f, 0.0f, data->crush_values[2]);
    const struct {
        int split;
        float far_z;
        // The three cases in turn: a split car, a far end on the plane itself so that the blend
        // has no depth, and a box without width.
        bool flat;
    } cases[] = {{1, box.min.v[2], false}, {0, data->crush_values[2], false}, {0, box.min.v[2], true}};
    for (const auto& c : cases) {
        data->split = (uint8_t)c.split;
        if (c.flat) main->bounds.max.v[0] = main->bounds.min.v[0];
        std::vector<float> before = Snapshot(car);
        BendCar(car, 8190, 0, 0, &point, c.far_z, 0);
        EXPECT_EQ(data->bent, 0);
        EXPECT_EQ(Snapshot(car), before);
        // The cases share one car, so the flag and the bounds are restored before the next one.
        data->split = 0;
        main->bounds = box;
    }
}

TEST_F(CrushBendTest, BendAnglesSnapToTheirLimitsOrTwentyDegrees) {
    const struct {
        // The limit is tested with "greater than": 12741 snaps to 12740, while 12740 itself is
        // rounded down to 10920, three times 3640. 32760 falls to neither limit and, being nine
        // times 3640, stays as it is.
        int angle, limit, snapped;
    } cases[] = {
        {12741, 12740, 12740}, {32759, 12740, 12740}, {12740, 12740, 10920}, {32760, 12740, 32760},
        {32761, 12740, 52796}, {52795, 12740, 52796}, {52796, 12740, 50960}, {9101, 9100, 9100},
        {32760, 9100, 32760},  {56435, 9100, 56436},  {3641, 9100, 3640},    {-1, 9100, 65520},
        {0, 9100, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(SnapBendAngle(c.angle, c.limit), c.snapped) << c.angle;
}

}  // namespace
