// The crush: its data file, the impact geometry, recording, denting and
// repair, on small fixtures and on the demo cars.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cars/car_dynamics.h"
#include "cars/cars.h"
#include "cars/cars_test_support.h"
#include "cars/crush/crush_internal.h"
#include "cars/crush/crush_test_support.h"
#include "cars/crush_settings.h"
#include "cars/non_car_objects.h"
#include "physics/prax.h"
#include "platform/memory.h"
#include "platform/platform_test_support.h"
#include "platform/random.h"
#include "platform/vectors.h"

namespace {

using crush::V3;

// A crush data file with a distinct value on every line.
std::string CrushFile(const std::string& version = "VERSION 4", int limits = 1, int entries = 2, int samples = 3,
                      const std::string& first_name = "bodyactor") {
    // The text is built in the order the loader reads it: version, six limit lists, five single
    // numbers, one point, then the entry count and the entries. Each case in the tests below bends
    // one argument and keeps the rest valid.
    std::string t = version + "\n";
    for (int i = 0; i < 6; i++) {
        // A list is its length followed by that many values. Only the sixth list takes its length
        // from the argument: with limits 2 it reads 2, 0.60, 0.61, while the first list stays 1,
        // 0.10.
        t += std::to_string(i == 5 ? limits : 1) + "\n";
        for (int k = 0; k < (i == 5 ? limits : 1); k++) t += std::to_string(0.1 * (i + 1) + 0.01 * k) + "\n";
    }
    // The count is written as given even when the loop below writes no entry, so -1 reaches the
    // loader as a bad count and not as an empty file.
    t += "2.5\n-0.4\n0.45\n1.5\n0.07\n0.1, 0.2, 0.3\n" + std::to_string(entries) + "\n";
    for (int e = 0; e < entries; e++) {
        if (e == 0) {
            t += first_name + "\nsoft\nflap\n3\n4\n5\n1\ndifficult\npoly\n" + std::to_string(samples) + "\n";
            // Samples are numbered from 1, so samples[2] must read back as 3; an index slip in the
            // loader would show.
            for (int s = 0; s < samples; s++) t += std::to_string(s + 1) + "\n";
            t += "0\n";
        } else {
            // The capital letter is deliberate input: the loader must hand the name back in lower
            // case, as part1.
            t += "Part" + std::to_string(e) + "\nvery_hard\ndetach\neasy\njoint_index\n7\nbox\n0\n";
        }
    }
    return t;
}

// Loads crush files from text. The test owns the loaded data through data_: each load disposes of
// the one before, and the last goes in TearDown.
class CrushFileTest : public CarTest {
  protected:
    void SetUp() override {
        CarTest::SetUp();
        // The detach words scale this base: difficult doubles it to 30 and easy halves it to 7.5,
        // which are the thresholds the field test expects.
        gDetach_base_threshold = 15.0f;
    }
    void TearDown() override {
        DisposeCarCrushData(data_, nullptr);
        data_ = nullptr;
        CarTest::TearDown();
    }
    // Writes the text as the car's crush file and returns the loader's result, 0 when the file was
    // read. The path is kept so that a test can derive the name of a file that does not exist.
    int Load(const std::string& text) {
        path_ = Write("CARS/T/T.CRU", text);
        DisposeCarCrushData(data_, nullptr);
        // Cleared before the load, because a load that stops on a fatal error may leave data_ as
        // it was, and TearDown would then dispose of the same block twice.
        data_ = nullptr;
        return LoadCarCrushData(&entries_, path_.c_str(), &space_, &data_);
    }
    std::string path_;
    tCrush_entry_list entries_{};
    tCrush_data* data_ = nullptr;
};

TEST_F(CrushFileTest, EveryLineLandsInItsField) {
    ASSERT_EQ(Load(CrushFile()), 0);
    ASSERT_NE(data_, nullptr);
    // A plain version 4 counts as the old kind; 104 is also version 4 but clears this flag.
    EXPECT_EQ(data_->old_file_version, 1);
    for (int a = 0; a < 3; a++) {
        for (int s = 0; s < 2; s++) {
            EXPECT_EQ(data_->limit_count[a][s], 1);
            // The six lists run axis by axis with two sides each, so list 2 * a + s holds 0.1
            // times its place counted from 1. For a = 1, s = 1 that is the fourth list, 0.4.
            EXPECT_FLOAT_EQ(data_->limits[a][s][0], 0.1f * (float)(2 * a + s + 1));
        }
    }
    EXPECT_FLOAT_EQ(data_->crush_values[0], 2.5f);
    EXPECT_FLOAT_EQ(data_->crush_values[1], -0.4f);
    EXPECT_FLOAT_EQ(data_->crush_values[2], 0.45f);
    EXPECT_FLOAT_EQ(data_->fragility, 1.5f);
    EXPECT_FLOAT_EQ(data_->split_height, 0.07f);
    EXPECT_FLOAT_EQ(data_->kept_side_point.v[2], 0.3f);
    ASSERT_EQ(entries_.count, 2);
    auto* door = static_cast<tCrush_entry*>(entries_.entries[0]);
    EXPECT_STREQ(door->identifier, "bodyactor");
    EXPECT_EQ(door->crush_id, 1);
    // The word soft stands for 2.0; the file gives no number.
    EXPECT_FLOAT_EQ(door->crushability, 2.0f);
    ASSERT_NE(door->flapping_bit, nullptr);
    EXPECT_EQ(door->flapping_bit->vertex_a, 3);
    EXPECT_EQ(door->flapping_bit->vertex_c, 5);
    EXPECT_EQ(door->flapping_bit->flags, 1);
    // No line of the file holds this value: the loader supplies the limit itself.
    EXPECT_EQ(door->flapping_bit->upper_limit, 16380);
    EXPECT_EQ(door->detachable_bit->detach_type, 5);
    EXPECT_FLOAT_EQ(door->detachable_bit->threshold, 30.0f);
    EXPECT_EQ(door->detachable_bit->sample_count, 3);
    EXPECT_EQ(door->detachable_bit->samples[2], 3);
    auto* part = static_cast<tCrush_entry*>(entries_.entries[1]);
    EXPECT_STREQ(part->identifier, "part1");
    EXPECT_EQ(part->crush_id, 2);
    EXPECT_EQ(part->flapping_bit, nullptr);
    EXPECT_EQ(part->detachable_bit->detach_type, 3);
    EXPECT_EQ(part->detachable_bit->joint_vertex, 7);
    EXPECT_FLOAT_EQ(part->detachable_bit->threshold, 7.5f);
    // The ids start again for the next car.
    ASSERT_EQ(Load(CrushFile()), 0);
    // An id that ran on from the first load would be 3 here, since that file had two entries.
    EXPECT_EQ(static_cast<tCrush_entry*>(entries_.entries[0])->crush_id, 1);
}

TEST_F(CrushFileTest, VersionsAndMissingFiles) {
    ASSERT_EQ(Load(CrushFile("VERSION 104")), 0);
    EXPECT_EQ(data_->old_file_version, 0);
    // A separate pointer, so that data_ still holds the first load for TearDown. The missing file
    // must return 1 and leave this one null.
    tCrush_data* none = nullptr;
    EXPECT_EQ(LoadCarCrushData(&entries_, (path_ + "X").c_str(), &space_, &none), 1);
    EXPECT_EQ(none, nullptr);
}

TEST_F(CrushFileTest, BadFilesAreFatalAndNamed) {
    // Each text breaks one rule and names the message it must raise. The last is cut at 60
    // characters: 10 for the version line, 11 for each of four lists, 2 for the fifth count, which
    // leaves 0.50 of the fifth limit. The reader then finds no sixth list.
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {CrushFile("VERSION 5"), "is version 5. Normal people are using version 4"},
        {CrushFile("VERSION 105"), "is version 5"},
        {CrushFile("VERSION"), "is version 0"},
        {CrushFile("VERSION 4 4"), "is version 0"},
        {CrushFile("VERSION 4", 3), "More than 3 crush limits"},
        {CrushFile("VERSION 4", 1, 65), "greater than kDiz_crush_datas"},
        {CrushFile("VERSION 4", 1, 1, 17),
         "Too many sample points in crush data (crush data file 'T.CRU', entry 'bodyactor')"},
        {CrushFile("VERSION 4", 1, 1, 3, std::string(32, 'a')), "more than 31 characters"},
        {CrushFile("VERSION 4", 1, 1, 3, "abc"), "Less than 4 chars"},
        {CrushFile("VERSION 4", 1, -1), "A bad entry count"},
        {CrushFile("VERSION 4", 1, 1, -2), "A bad sample count"},
        {CrushFile().substr(0, 60), "A bad"},
    };
    for (const auto& c : cases) {
        // Only a part of the message is compared, and the whole text is printed on a failure,
        // since the cases have no names.
        EXPECT_NE(FatalMessage([&] { Load(c.text); }).find(c.message), std::string::npos) << c.text;
    }
}

// ---------------------------------------------------------------- geometry
float Random01() { return (float)RandomIntInRange(0, 10000) / 10000.0f; }
// Every coordinate lies between -1 and 1, so no two points are further apart than 2 * sqrt(3),
// about 3.46. The tolerance of the sampling test rests on that.
br_vector3 RandomPoint() { return V3(Random01() * 2 - 1, Random01() * 2 - 1, Random01() * 2 - 1); }

// Checks the three distance functions against brute force: the smallest distance from p to a grid
// of samples on the segment, triangle and rectangle. The fixed seed makes a failing trial
// repeatable.
TEST(CrushGeometryTest, DistancesAgreeWithDenseSampling) {
    SeedRandom(7);
    for (int trial = 0; trial < 60; trial++) {
        br_vector3 p = RandomPoint(), a = RandomPoint(), b = RandomPoint(), c = RandomPoint();
        // A rectangle: a right angle at a.
        br_vector3 e1 = crush::Sub(b, a);
        // The first cross product is the normal of the triangle's plane; crossing it with e1 gives
        // the direction in that plane at right angles to e1, on the side of c.
        br_vector3 e2 = crush::Cross(e1, crush::Sub(c, a));
        e2 = crush::Scale(crush::Cross(e2, e1), 1.0f / crush::Length(e1));
        // Makes the second side 0.5 long. The floor of 0.01 keeps the division finite when a, b
        // and c are nearly in line; the side then comes out shorter, which is still a valid
        // rectangle.
        br_vector3 r2 = crush::Add(a, crush::Scale(e2, 0.5f / std::max(crush::Length(e2), 0.01f)));
        float segment = 1e9f, triangle = 1e9f, rectangle = 1e9f;
        // An edge of at most 3.46 gives steps of at most 0.029. The nearest sample is then within
        // about half the sum of two steps, 0.029, of the true nearest point, inside the tolerance
        // of 0.05.
        const int n = 120;
        for (int i = 0; i <= n; i++) {
            float s = (float)i / n;
            segment = std::min(segment, crush::LengthSquared(crush::Sub(p, crush::Add(a, crush::Scale(e1, s)))));
            for (int j = 0; j <= n; j++) {
                float t = (float)j / n;
                br_vector3 q = crush::Add(a, crush::Add(crush::Scale(e1, s), crush::Scale(crush::Sub(r2, a), t)));
                rectangle = std::min(rectangle, crush::LengthSquared(crush::Sub(p, q)));
                // With s and t as weights of the two edges from a, s + t <= 1 is the triangle; the
                // whole square of s and t would be the parallelogram. The rectangle uses the whole
                // square.
                if (s + t <= 1.0f) {
                    br_vector3 w = crush::Add(a, crush::Add(crush::Scale(e1, s), crush::Scale(crush::Sub(c, a), t)));
                    triangle = std::min(triangle, crush::LengthSquared(crush::Sub(p, w)));
                }
            }
        }
        const float tolerance = 0.05f;
        // The functions return squares. The roots are compared so that the tolerance is a length
        // and means the same near the shape and far from it.
        EXPECT_NEAR(std::sqrt(PointSegmentDistanceSquared(&p, &a, &b)), std::sqrt(segment), tolerance) << trial;
        EXPECT_NEAR(std::sqrt(PointTriangleDistanceSquared(&p, &a, &b, &c)), std::sqrt(triangle), tolerance) << trial;
        EXPECT_NEAR(std::sqrt(PointRectangleDistanceSquared(&p, &a, &b, &r2)), std::sqrt(rectangle), tolerance)
            << trial;
    }
}

TEST(CrushGeometryTest, SimpleCrushMovesByTheFallOffAndStopsAtTheLimitBox) {
    // The radius is a global that the crush code reads, so it is put back after the loop; later
    // tests would otherwise run with the last case's 4.0.
    float saved = gCrush_radius_squared;
    const struct {
        float radius_squared;
        br_vector3 vertex;
        float limits[6];
        float moved;  // along the push
    } cases[] = {
        {0.25f, V3(0, 0, 0), {5, 5, 5, 6, 6, 6}, 0.1f},            // at the impact: the whole push
        {0.25f, V3(0, 0, 1.0f / 6.9f), {5, 5, 5, 6, 6, 6}, 0.0f},  // at 1 / 6.9: nothing
        {0.25f, V3(0, 0, 0), {-1, -1, -1, 1, 1, 1}, 0.0f},         // inside the box: never
        {0.25f, V3(0, 0, 0), {0.05f, -1, -1, 1, 1, 1}, 0.05f},     // stopped at the box's near face
        {4.0f, V3(0, 0, 0.5f), {5, 5, 5, 6, 6, 6}, 0.0f},          // a large radius moves nothing backwards
    };
    for (const auto& c : cases) {
        // The limits are a box, its three lower corner values and then its three upper ones. In
        // the fourth case the push of 0.1 would take the vertex from x = 0 to 0.1, but the box
        // begins at x = 0.05, so it moves 0.05.
        gCrush_radius_squared = c.radius_squared;
        br_model* model = BrModelAllocate("m", 2, 0);
        model->vertices[0].p = c.vertex;
        model->vertices[1].p = V3(0.3f, 0.3f, 0.3f);
        BrModelUpdate(model, BR_MODU_ALL);
        br_vector3 point = V3(0, 0, 0), push = V3(0.1f, 0, 0);
        SimpleCrushModel(model, 1, &point, &push, c.limits);
        // The label is the case's index in the table. It works because c is a reference into the
        // array; a copy would give a meaningless difference.
        EXPECT_NEAR(model->vertices[0].p.v[0] - c.vertex.v[0], c.moved, 1e-6f) << (&c - cases);
        model->custom = nullptr;
        BrModelFree(model);
    }
    gCrush_radius_squared = saved;
}

TEST(CrushGeometryTest, FallOffAndDominantAxis) {
    // The fall-off is 1 - distance / radius, held at 0 beyond the radius. With radius 1, a
    // distance of 0.5 leaves 0.5, and a distance of 2 would give -1 but must give 0.
    br_vector3 impact = V3(0, 0, 0), half = V3(0, 0.5f, 0), far = V3(0, 2, 0);
    EXPECT_FLOAT_EQ(CrushFalloff(&impact, 1, &impact, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(CrushFalloff(&half, 1, &impact, 1.0f), 0.5f);
    EXPECT_EQ(CrushFalloff(&far, 1, &impact, 1.0f), 0.0f);
    EXPECT_EQ(CrushFalloff(&impact, 1, &impact, 0.0f), 0.0f);  // no radius: nothing
    const br_vector3 axes[] = {V3(0.8f, 0.6f, 0), V3(0.6f, 0.8f, 0), V3(0.7f, 0.7f, 0.14f), V3(0, 0, -1)};
    // The sign is ignored, so -1 on z counts as the largest. In the third case x and y tie at 0.7
    // and the answer is z, though z is the smallest: x or y must win outright.
    const int expected[] = {0, 1, 2, 2};
    for (int i = 0; i < 4; i++) EXPECT_EQ(DominantAxis(&axes[i]), expected[i]) << i;
    // Points closer than 0.005 on every axis count once.
    br_vector3 points[3] = {V3(0, 0, 0), V3(0.004f, 0.004f, 0.004f), V3(0.006f, 0, 0)}, out[4];
    // The second point merges with the first. The third is 0.006 from the first on x and so is
    // kept, although it is within 0.005 of the dropped second on every axis: only kept points are
    // compared.
    EXPECT_EQ(ReduceImpactPoints(3, points, out), 2);
}

TEST(CrushGeometryTest, ZoneCodesCountTheBoundariesPassed) {
    // No file limits: per axis the wheel box edge and the body box edge.
    const float lists[3][2][4] = {
        {{0.3f, -0.7f}, {-0.3f, 0.7f}}, {{0.2f, -0.1f}, {0.0f, 0.5f}}, {{0.5f, -1.0f}, {-0.5f, 1.0f}}};
    // The code has two bits for each axis and side, x in the lowest four. A field counts the edges
    // passed, the first side's at or below them and the second's at or above. For x = 0.4 the
    // first side has passed neither 0.3 nor -0.7, giving 0, and the second has passed -0.3, giving
    // 1: the low digit is 4. A point is rigid when no field is 0.
    const int counts[3][2] = {{2, 2}, {2, 2}, {2, 2}};
    const struct {
        br_vector3 p;
        uint16_t code;
        int rigid;
    } cases[] = {
        {V3(0, 0.1f, 0), 0x555, 1},        // inside the wheel box: rigid
        {V3(0.4f, 0.1f, 0), 0x554, 0},     // beyond the wheels on +x
        {V3(-0.4f, 0.1f, 0), 0x551, 0},    // beyond them on -x
        {V3(0, 0.1f, -0.9f), 0x155, 0},    // ahead of the front wheels
        {V3(0.3f, 0.2f, 0.5f), 0x555, 1},  // on the box edges
    };
    for (const auto& c : cases) {
        // Starts at a value that is neither answer, so the function must write 0 as well as 1.
        int rigid = -1;
        EXPECT_EQ(crush::CrushZoneCode(&c.p, lists, counts, &rigid), c.code) << (&c - cases);
        EXPECT_EQ(rigid, c.rigid) << (&c - cases);
    }
}

// ---------------------------------------------------------------- the demo cars
TEST_F(DemoCrushTest, EveryDemoCarHasPreparedCrushData) {
    for (const char* name : {"ZIPPER.TXT", "GRINDER.TXT", "TUMBLER.TXT", "BRUISER.TXT", "WASP.TXT"}) {
        tCar_spec* car = LoadDemo(name, eDriver_oppo);
        ASSERT_NE(car->crush_data, nullptr) << name;
        EXPECT_EQ(car->crush_data->old_file_version, 1);
        EXPECT_EQ(car->crush_data->crush_shape_count, 1);
        // The physics holds the crush's own working shape, not a copy of it. Code that swaps one
        // must swap the other.
        EXPECT_EQ(car->body->shapes, car->crush_data->crush_shapes[0].working_shape);
        ASSERT_NE(crush::EntryOf(car->car_model_actor), nullptr);
        EXPECT_GT(crush::EntryOf(car->car_model_actor)->crushability, 0.0f);
        EXPECT_NE(crush::ModelData(Body(car)), nullptr);
        EXPECT_EQ(car->crush_clean, 1);
    }
}

TEST_F(DemoCrushTest, AnImpactDentsTheModelsAndShapeAndAFullRepairUndoesIt) {
    tCar_spec* car = LoadDemo("ZIPPER.TXT", eDriver_local_human);
    std::vector<float> loaded = Snapshot(car);
    // A hit only records an impact; the models and the shape move in UpdateCrush, which also
    // empties the list, as the check on its car below shows.
    Hit(car, -0.25f, 0.5f);
    UpdateCrush();
    std::vector<float> dented = Snapshot(car);
    EXPECT_NE(dented, loaded);
    EXPECT_EQ(car->crush_clean, 0);
    EXPECT_EQ(gCar_impact_lists[0].car, nullptr);
    // The sideways and upward components of the impulse never move shape
    // points: they move along z alone.
    tCrush_shape* shape = &car->crush_data->crush_shapes[0];
    bool moved = false;
    for (int i = 0; i < shape->point_count; i++) {
        // Only some of the points need to move, so this is gathered over the loop, while x and y
        // must hold for each point, bit for bit.
        moved = moved || shape->points[i].current_position.v[2] != shape->points[i].rest_position.v[2];
        EXPECT_EQ(shape->points[i].current_position.v[0], shape->points[i].rest_position.v[0]);
        EXPECT_EQ(shape->points[i].current_position.v[1], shape->points[i].rest_position.v[1]);
    }
    EXPECT_TRUE(moved);
    // Thirty more hits of rising strength, 0.2 to 1.65, so that the repair has to undo a pile of
    // damage and not one dent.
    for (int k = 0; k < 30; k++) {
        Hit(car, 0.01f * (float)k - 0.2f, 0.2f + 0.05f * (float)k);
        UpdateCrush();
    }
    // Both are set to known values first, so the checks below see what one full repair does: it
    // clears the unit's damage and adds 100000 to the time.
    car->repair_time = 0;
    car->zorevu_units[3].zorevu_level = 40;
    RepairCarCompletely(car);
    EXPECT_EQ(car->zorevu_units[3].zorevu_level, 0);
    EXPECT_EQ(car->repair_time, 100000u);
    EXPECT_EQ(car->crush_clean, 1);
    // Back to the packed rest positions (within their packing step).
    std::vector<float> repaired = Snapshot(car);
    ASSERT_EQ(repaired.size(), loaded.size());
    // Rest positions are stored packed, so the loaded values do not come back exactly. The
    // tolerance is 20 / 65535, about 0.0003, one step of a 16-bit value spread over a range of 20.
    for (size_t i = 0; i < loaded.size(); i++) EXPECT_NEAR(repaired[i], loaded[i], 20.0f / 65535.0f) << i;
    tCrush_model_data* block = crush::ModelData(Body(car));
    for (int i = 0; i < Body(car)->nvertices; i++) {
        br_vector3 rest = crush::RestPosition(&block->vertices[i]);
        // Against the unpacked rest position the match is exact: a repaired vertex must hold that
        // value itself and not one that has merely crept close to it.
        EXPECT_EQ(std::memcmp(&rest, &Body(car)->vertices[i].p, sizeof(rest)), 0);
    }
    for (int i = 0; i < shape->point_count; i++) {
        EXPECT_EQ(std::memcmp(&shape->points[i].current_position, &shape->points[i].rest_position, 12), 0);
    }
    // A second repair only clears the units and counts the time.
    Body(car)->vertices[0].p.v[0] += 1.0f;
    // The car is marked clean by now, so this repair leaves the geometry alone. The vertex moved
    // by 1 just above would be put back if it did not.
    RepairCarCompletely(car);
    EXPECT_EQ(car->repair_time, 200000u);
    EXPECT_EQ(Body(car)->vertices[0].p.v[0], repaired[0] + 1.0f);
}

TEST_F(DemoCrushTest, AGradualRepairFallsToNothingForThePlayerOnly) {
    tCar_spec* player = LoadDemo("ZIPPER.TXT", eDriver_local_human);
    tCar_spec* opponent = LoadDemo("GRINDER.TXT", eDriver_oppo);
    // Gradual repair works only for the car this points at. It is set back at the end, because
    // this car belongs to the test.
    gSelf_car_spec = player;
    for (tCar_spec* car : {player, opponent}) Hit(car, -0.2f, 0.5f);
    UpdateCrush();
    ASSERT_EQ(opponent->crush_clean, 0);
    std::vector<float> before = Snapshot(opponent);
    // The opponent is dented, so the 0 returned here means a refusal and not a finished repair;
    // the unchanged snapshot proves it.
    EXPECT_EQ(RepairCarGradually(opponent, 100, nullptr), 0.0f);
    EXPECT_EQ(Snapshot(opponent), before);
    float last = 1e9f, left = 0.0f;
    int steps = 0;
    // The result is the damage still left, which may never rise from one step to the next. The cap
    // of 1000 steps makes a repair that stalls fail the test and not hang it.
    do {
        left = RepairCarGradually(player, 200, nullptr);
        EXPECT_LE(left, last);
        last = left;
    } while (left > 0.0f && ++steps < 1000);
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(player->crush_clean, 1);
    EXPECT_EQ(RepairCarGraduallyById(0x5FF, 10, nullptr), 0.0f);  // names no car
    tNon_car_spec object = {};                                    // nor does a loose object's id
    gActive_non_car_list[0] = &object;
    gNum_active_non_cars = 1;
    EXPECT_EQ(RepairCarGraduallyById(0x500, 10, nullptr), 0.0f);
    // The object lives on this function's stack, so the list must let go of it before the test
    // returns.
    gNum_active_non_cars = 0;
    gActive_non_car_list[0] = nullptr;
    gSelf_car_spec = &gSelf_car;
}

TEST_F(DemoCrushTest, TheFifthImpactReplacesTheWeakestOnlyWhenStronger) {
    tCar_spec* car = LoadDemo("ZIPPER.TXT", eDriver_local_human);
    // Fills the list's four places, with the weakest, 0.2, in place 1. The hit of 0.1 that follows
    // is weaker than all four and must be dropped.
    for (float s : {0.4f, 0.2f, 0.3f, 0.5f}) Hit(car, 0.0f, s);
    Hit(car, 0.0f, 0.1f);
    tCar_impact_list& list = gCar_impact_lists[0];
    ASSERT_EQ(list.impact_count, 4);
    // The hit's strength is scaled by sqrt(1.25), about 1.118, and by the car's crush term, so
    // place 1 still holds about 0.224 times that term.
    EXPECT_NEAR(list.impacts[1].amount, 0.2f * std::sqrt(1.25f) * car->crush_term, 1e-5f);
    Hit(car, 0.0f, 0.25f);
    // Nothing for a zero impulse, even with no energy floor.
    gCrush_min_contact_energy = -1.0f;
    br_vector3 point = V3(0, 0, 0), none = V3(0, 0, 0);
    RecordCarImpact(car, 1, &point, &none, 1);
    EXPECT_EQ(list.impact_count, 4);
    // The hit of 0.25 took over the place of the 0.2 one; the list neither grew nor moved its
    // other entries along.
    EXPECT_NEAR(list.impacts[1].amount, 0.25f * std::sqrt(1.25f) * car->crush_term, 1e-5f);
    ResetCrushForRace();
}

TEST_F(DemoCrushTest, OpponentFactorAndTheBendThreshold) {
    tCar_spec* car = LoadDemo("ZIPPER.TXT", eDriver_oppo);
    // amount x crush value 1 x factor against the threshold 5.
    const struct {
        // The factor fits 1 + 4.95 * (count - index) / count. First of four gives 5.95, the last
        // gives 2.2375: 2.2 * 2.2375 is 4.92, under the threshold of 5, and 2.3 * 2.2375 is 5.15,
        // over it.
        int race_index, race_count;
        float amount;
        bool dents;
    } cases[] = {
        {0, 0, 4.9f, true},   // no race list: factor 1
        {0, 4, 0.9f, false},  // 0.9 x 5.95 > 5
        {0, 4, 0.8f, true},   // 0.8 x 5.95 < 5
        {3, 4, 2.2f, true},   // last of 4: 1 + 4.95 / 4
        {3, 4, 2.3f, false},
    };
    for (const auto& c : cases) {
        // Both the clean mark and the bend are read after each case, so the car has to start each
        // one whole.
        RepairCarCompletely(car);
        gRace_info.race_index = c.race_index;
        gRace_count = c.race_count;
        tCar_impact_list& list = gCar_impact_lists[0];
        // The list is filled by hand, not through a hit, so that the amount is exactly the case's
        // and no crush term scales it.
        list = tCar_impact_list{};
        list.car = car;
        list.impact_count = 1;
        list.impacts[0].point_count = 1;
        list.impacts[0].points[0] = V3(-0.2f, 0.2f, -0.6f);
        list.impacts[0].centre = list.impacts[0].points[0];
        list.impacts[0].direction = V3(0, 0, 1);
        list.impacts[0].amount = c.amount;
        UpdateCrush();
        // A strong impact makes no dent; it may bend the whole car.
        EXPECT_EQ(car->crush_clean == 0 && !car->crush_data->bent, c.dents) << c.amount << " " << c.race_count;
        // Where a dent is expected the car must not be bent. Where none is expected, either
        // outcome above the threshold will do, a bend or nothing.
        EXPECT_TRUE(!car->crush_data->bent || !c.dents) << c.amount;
    }
    // An impact exactly at the threshold dents.
    RepairCarCompletely(car);
    gRace_count = 0;
    // With no race list the factor is 1, so an amount of 2.0 meets the threshold exactly. Only an
    // amount above it stops the dent.
    gBend_threshold = 2.0f;
    tCar_impact_list& list = gCar_impact_lists[0];
    list.car = car;
    list.impact_count = 1;
    list.impacts[0].amount = 2.0f;
    UpdateCrush();
    EXPECT_EQ(car->crush_clean, 0);
}

// The same impacts must give the same floats on every run, since a shape worked out twice from the
// same hits has to agree.
TEST_F(DemoCrushTest, TwoRunsOfTheSameImpactsGiveTheSameBits) {
    std::vector<float> runs[2];
    for (auto& run : runs) {
        tCar_spec* car = LoadDemo("TUMBLER.TXT", eDriver_local_human);
        for (int k = 0; k < 12; k++) {
            Hit(car, -0.3f + 0.05f * (float)k, 0.1f + 0.07f * (float)k);
            UpdateCrush();
        }
        run = Snapshot(car);
        // Empties the list of active cars so that the second run starts as the first did.
        gNum_active_cars = 0;
    }
    // Compares bytes and not values, so that even 0 and -0 count as different.
    EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(float)), 0);
}

TEST_F(DemoCrushTest, ANewerVersionFileDentsItsModelsButNeverItsShape) {
    tCar_spec* car = LoadDemo("ZIPPER.TXT", eDriver_local_human);
    // Changed after the load, so this car differs from the others in this flag alone. Its models
    // still dent, but its collision shape is neither replaced nor marked for a rebuild.
    car->crush_data->old_file_version = 0;
    std::vector<float> loaded = Snapshot(car);
    tCollision_shape* shapes = car->body->shapes;
    Hit(car, -0.25f, 0.5f);
    UpdateCrush();
    EXPECT_NE(Snapshot(car), loaded);
    EXPECT_EQ(car->body->shapes, shapes);
    EXPECT_EQ(car->crush_data->crush_shapes_changed, 0);
}

}  // namespace

namespace {

// Adds nothing to its base; it gives the leak test a suite name of its own, by which it can be
// picked or left out.
class DemoCrushLeakTest : public DemoCrushTest {};

TEST_F(DemoCrushLeakTest, LoadsAndDisposalsLeaveNothingBehind) {
    const char* const names[] = {"ZIPPER.TXT", "GRINDER.TXT", "TUMBLER.TXT", "BRUISER.TXT", "WASP.TXT"};
    // One cycle loads, dents and disposes of five cars. The dent matters: it takes the crush code
    // through the work that a plain load would not reach.
    auto cycle = [&] {
        for (const char* name : names) {
            tCar_spec car{};
            LoadCar(name, eDriver_oppo, &car, 1, "Tester", &space_);
            Hit(&car, 0.0f, 0.5f);
            UpdateCrush();
            DisposeCar(&car, 1);
            EmptyStorageSpace(&space_);
        }
    };
    // The first rounds grow the kit's and the storage's tables, and such a
    // table may grow once more later. The allocator's per-thread caches hold
    // up to seven freed chunks of each size, which the in-use figure counts,
    // so a window may seem to grow by a few hundred bytes; a block left behind
    // by each load would grow every window of 50 loads by 50 chunks of at
    // least 32 bytes.
    for (int i = 0; i < 4; i++) cycle();
    br_uint32 blocks = BrMemBlockCount();
    // Larger than any window could grow, so the first window always replaces it.
    long smallest = 1L << 40;
    for (int window = 0; window < 3; window++) {
        long before = (long)mallinfo2().uordblks;
        for (int i = 0; i < 10; i++) cycle();
        // The smallest of three windows counts. A table that grows once spoils one window only,
        // while a leak in each load shows in all three.
        smallest = std::min(smallest, (long)mallinfo2().uordblks - before);
    }
    // Ten cycles of five cars make the 50 loads, so the bound is 1600 bytes.
    EXPECT_LT(smallest, 50 * 32);
    EXPECT_EQ(BrMemBlockCount(), blocks) << "every block the loads made was freed";
}

}  // namespace

namespace {

TEST_F(DemoCrushTest, AShapeThatCannotBeFreedIsRejectedAndTheOldOneKept) {
    PRAXReset();
    tCar_spec* car = LoadDemo("ZIPPER.TXT", eDriver_local_human);
    Hit(car, -0.25f, 0.5f);
    UpdateCrush();
    // Two walls closer together than the car is wide.
    static tTest_wall walls[2];
    ASSERT_TRUE(walls[0].Add(V3(-100.0f, -100.0f, -100.0f), V3(-0.05f, 100.0f, 100.0f)));
    ASSERT_TRUE(walls[1].Add(V3(0.05f, -100.0f, -100.0f), V3(100.0f, 100.0f, 100.0f)));
    // Puts the car at the origin, in the gap of 0.1 between the walls, where no push can free it
    // from both.
    BrMatrix34Identity(&car->body->matrix);
    ASSERT_EQ(PRAXAddActiveObject(car->body), kPRAX_ok);
    tCollision_shape* shapes = car->body->shapes;
    // A copy, because trying to push the car out moves the matrix itself; a rejected rebuild has
    // to put it back bit for bit.
    br_matrix34 placement = car->body->matrix;
    // A rebuild after a repair pushes the car out of other bodies.
    car->crush_data->crush_shapes_changed = kCrush_rebuild | kCrush_copy_points;
    // 1 means that the new shape was refused: the body keeps its old shape and its old place.
    EXPECT_EQ(RebuildCarCrushShape(car), 1);
    EXPECT_EQ(car->body->shapes, shapes);
    EXPECT_EQ(std::memcmp(&car->body->matrix, &placement, sizeof(placement)), 0);
    // After the race the physics is off and its list is not walked (the cars
    // are freed one by one, each repaired first): the rebuild stands.
    PRAXDisable();
    car->crush_data->crush_shapes_changed = kCrush_rebuild | kCrush_copy_points;
    EXPECT_EQ(RebuildCarCrushShape(car), 0);
    EXPECT_EQ(std::memcmp(&car->body->matrix, &placement, sizeof(placement)), 0);
    PRAXReset();
    // The rebuild above was accepted, so the old shape goes back first. The last check then shows
    // that this rebuild, with the walls gone, is the one that replaced it.
    car->body->shapes = shapes;
    for (tTest_wall& wall : walls) wall.Remove();
    EXPECT_EQ(RebuildCarCrushShape(car), 0);
    EXPECT_NE(car->body->shapes, shapes);
    PRAXReset();
}

}  // namespace

namespace {

TEST_F(DemoCrushTest, ABallNoLongerDentsAndARepairMakesItACarAgain) {
    InitCrush();
    tCar_spec* car = LoadDemo("WASP.TXT", eDriver_local_human);
    br_model* main = car->car_main_model_actor->model;
    br_vector3 centre = crush::Scale(crush::Add(main->bounds.min, main->bounds.max), 0.5f);
    // Half the diagonal of the model's box, taken before the change because the change moves the
    // vertices. A box of 0.6 by 0.3 by 0.6 has a diagonal of 0.9 and gives a radius of 0.45.
    float radius = crush::Length(crush::Sub(main->bounds.max, main->bounds.min)) * 0.5f;
    TurnCarIntoBall(car);
    for (int i = 0; i < main->nvertices; i++) {
        EXPECT_NEAR(crush::Length(crush::Sub(main->vertices[i].p, centre)), radius, 1e-5f) << i;
    }
    ASSERT_NE(car->body->shapes, nullptr);
    EXPECT_EQ(car->body->shapes->type, kShape_sphere);
    EXPECT_EQ(car->body->shapes->next, nullptr);
    EXPECT_FLOAT_EQ(car->body->mass, 50.0f);
    // Taken after the change, so the hit that follows must leave the ball as it is, not the car as
    // it was.
    std::vector<float> ball = Snapshot(car);
    Hit(car, 0.0f, 0.5f);
    UpdateCrush();
    EXPECT_EQ(Snapshot(car), ball);
    // The race start clears the flags; a full repair after a dent brings
    // the crush shapes back.
    car->race_flags[0] = car->race_flags[1] = 0;
    // This hit is needed because a full repair of a car marked clean does not touch its geometry;
    // the ball shape would stay.
    Hit(car, 0.0f, 0.5f);
    UpdateCrush();
    RepairCarCompletely(car);
    EXPECT_EQ(car->body->shapes, car->crush_data->crush_shapes[0].working_shape);
}

}  // namespace

namespace {

// The car's parts as prepared: each actor with a crush entry, its detailed
// model and its place in the car's frame.
struct tPrepared_part {
    // Both pointers are borrowed from the car and hold only while it is loaded.
    tCrush_entry* entry;
    br_model* model;
    br_vector3 at;
};

std::vector<tPrepared_part> PreparedParts(tCar_spec* car) {
    std::vector<tPrepared_part> parts;
    crush::ForEachActor(car->car_model_actor, [&](br_actor* actor) {
        tCar_detail_list* list = crush::DetailList(actor);
        // An actor without a list, an entry or a detailed model is left out. The null test of the
        // list has to come first, since the other two read through it.
        if (list != nullptr && list->crush_entry != nullptr && list->models[0] != nullptr) {
            // The root is its own frame, so its place is zero by definition; the others are
            // measured from it.
            br_vector3 at =
                actor == car->car_model_actor ? V3(0.0f, 0.0f, 0.0f) : crush::OffsetFrom(actor, car->car_model_actor);
            parts.push_back({list->crush_entry, list->models[0], at});
        }
    });
    return parts;
}

TEST_F(DemoCrushTest, ThePreparationWorksOnTheDetailedModelsOfBodyAndWheels) {
    struct Case {
        const char* name;
        float x, y_low, y_high, z;  // the wheel box's edges in the zone lists
    };
    const Case cases[] = {
        {"ZIPPER.TXT", 0.162f, 0.110f, 0.0f, 0.265f},  {"GRINDER.TXT", 0.200f, 0.150f, 0.0f, 0.325f},
        {"TUMBLER.TXT", 0.176f, 0.130f, 0.0f, 0.290f}, {"BRUISER.TXT", 0.212f, 0.160f, 0.0f, 0.350f},
        {"WASP.TXT", 0.150f, 0.100f, 0.0f, 0.250f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tCar_spec* car = LoadDemo(c.name, eDriver_oppo);
        tCrush_data* data = car->crush_data;
        // The wheels' models widen the wheel box: its edges lead the lists.
        EXPECT_NEAR(data->zones[0][0][0], c.x, 1e-4f);
        // The first edge of each list is the wheel box's. Side 0 is passed at or below its edge
        // and side 1 at or above, so the first car's box runs from -0.162 to 0.162 on x and from 0
        // to 0.110 on y.
        EXPECT_NEAR(data->zones[0][1][0], -c.x, 1e-4f);
        EXPECT_NEAR(data->zones[1][0][0], c.y_low, 1e-4f);
        EXPECT_NEAR(data->zones[1][1][0], c.y_high, 1e-4f);
        EXPECT_NEAR(data->zones[2][0][0], c.z, 1e-4f);
        std::vector<tPrepared_part> parts = PreparedParts(car);
        ASSERT_GE(parts.size(), 5u) << "the body and the four wheels at least";
        const br_bounds3& box = car->body->rest_bounds;
        br_vector3 size = crush::Sub(box.max, box.min);
        // The mass is spread evenly over the box of the whole car, not over its real volume.
        float density = car->body->mass / (size.v[0] * size.v[1] * size.v[2]);
        for (const tPrepared_part& part : parts) {
            br_vector3 s = crush::Sub(part.model->bounds.max, part.model->bounds.min);
            // A part weighs its own box times that density, but at least 0.01. With a density of
            // 1000, a part of 0.1 on each side weighs 1, and a flat one with no volume weighs
            // 0.01.
            EXPECT_FLOAT_EQ(part.entry->bit_mass, std::max(0.01f, s.v[0] * s.v[1] * s.v[2] * density))
                << part.entry->identifier;
        }
        // Each dentable point takes the crushability of the nearest vertex
        // of any part, body and wheels included, and its code from the zones.
        const tCrush_shape& shape = data->crush_shapes[0];
        int softened = 0;
        for (int i = 0; i < shape.point_count; i++) {
            const tCrush_shape_point& point = shape.points[i];
            int rigid;
            EXPECT_EQ(point.zone_code,
                      crush::CrushZoneCode(&point.rest_position, data->zones, data->zone_count, &rigid));
            // A point inside the wheel box never dents: its factor is 0 whatever vertex lies
            // nearest.
            if (rigid) {
                EXPECT_EQ(point.crush_factor, 0.0f);
                continue;
            }
            float best = FLT_MAX, factor = 1.0f;
            for (const tPrepared_part& part : parts) {
                for (int v = 0; v < part.model->nvertices; v++) {
                    // The point is brought into the part's frame by subtracting the part's offset.
                    // Squares are enough here, as only the order of the distances matters.
                    float d = crush::LengthSquared(
                        crush::Sub(crush::Sub(point.rest_position, part.at), part.model->vertices[v].p));
                    // On a tie the first vertex found wins, so the parts must be walked in the
                    // same order as in the preparation.
                    if (d < best) {
                        best = d;
                        factor = part.entry->crushability;
                    }
                }
            }
            // Exact, because the factor is copied from an entry and not computed.
            EXPECT_EQ(point.crush_factor, factor) << "point " << i;
            softened++;
        }
        // Guards against a pass with nothing checked, as would happen if every point were rigid.
        EXPECT_GT(softened, 0);
    }
}

}  // namespace
