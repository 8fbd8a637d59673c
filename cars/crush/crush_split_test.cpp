// Splitting the demo cars in two: the cut of models and shapes, the
// contacts and planes that refuse it, the pool of halves and the rejoin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "cars/car_contacts.h"
#include "cars/crush/crush_test_support.h"
#include "cars/non_car_objects.h"
#include "kit/kit.h"
#include "physics/collision.h"
#include "physics/prax.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "world/powerups/powerup_test_support.h"

namespace {

using crush::Add;
using crush::Cross;
using crush::Dot;
using crush::Length;
using crush::Sub;

// Cuts demo cars with SplitCar and its callers, then checks both halves, the refusals and the
// state after RejoinSplitCar. A typical test builds a plane with Through, cuts, reads the kept
// model with Body and the other with Cut, and rejoins before the next case, because a split car
// refuses another cut. Refused cuts are compared with a Tree or Snapshot taken beforehand. The
// pool of halves, the list of active non-cars and the cached faces are shared by all cars, so
// TearDown rejoins the cars and clears the globals that SetUp prepared.
class CrushSplitTest : public DemoCrushPhysicsTest {
  protected:
    // The base fixture goes first, then the split tuning gets fixed values, so the outcome does
    // not hang on what an earlier test left in these globals.
    void SetUp() override {
        DemoCrushPhysicsTest::SetUp();
        gSplit_edge_factor = 4.0f;
        gSplit_top_factor = 6.0f;
        gSplit_zorevu_min = 20;
        gSplit_zorevu_diz = 40;
        gNet_mode = 0;
        gPhysics_in_collisions = 0;
        gCached_face_count = 0;
    }
    // The cars are rejoined while they still exist: the base TearDown runs last. Whole cars are
    // passed to RejoinSplitCar as well, which has nothing to put back for them.
    void TearDown() override {
        for (auto& car : cars_) RejoinSplitCar(car.get());
        gPhysics_in_collisions = 0;
        gCached_face_count = 0;
        DemoCrushPhysicsTest::TearDown();
    }
    // Each actor's vertices, in the order of the actors' addresses (a part
    // put back may come first among its siblings).
    std::vector<std::pair<br_actor*, std::vector<float>>> Tree(tCar_spec* car) {
        std::vector<std::pair<br_actor*, std::vector<float>>> v;
        crush::ForEachActor(car->car_model_actor, [&](br_actor* a) {
            std::vector<float> p;
            // This loop runs at most once, as m becomes null after the first pass. An actor
            // without a model gives an empty list but still has its entry, so a missing or extra
            // actor shows up in the comparison.
            for (br_model* m = a->model; m != nullptr; m = nullptr)
                for (int i = 0; i < m->nvertices; i++) p.insert(p.end(), m->vertices[i].p.v, m->vertices[i].p.v + 3);
            v.push_back({a, p});
        });
        std::sort(v.begin(), v.end());
        return v;
    }
    // The distance of p from the split plane along its unit normal, with p in the body's frame.
    // Zero or more is the kept side. With normal (0, 1, 0) and fourth number 0.5, a point at
    // height 0.7 gives 0.2 and stays with the car.
    float PlaneSide(tCar_spec* car, const br_vector3& p) {
        const br_vector4& n = car->crush_data->split_plane;
        return n.v[0] * p.v[0] + n.v[1] * p.v[1] + n.v[2] * p.v[2] - n.v[3];
    }
    // Null while the car is whole; after a cut it is the model of the half that left.
    br_model* Cut(tCar_spec* car) { return car->crush_data->split_half_model_actor->model; }
    // The plane in the main model's frame.
    br_vector4 InModel(tCar_spec* car, const br_vector4& plane) {
        br_vector3 o = crush::OffsetFrom(car->car_model_actor, car->car_master_actor);
        br_vector4 p = plane;
        // A point p of the model lies at p + o in the car's frame, so n.(p + o) = d becomes n.p =
        // d - n.o. With normal (0, 1, 0), d 0.5 and an offset of 0.2 upwards, the model sees the
        // plane at 0.3.
        p.v[3] -= plane.v[0] * o.v[0] + plane.v[1] * o.v[1] + plane.v[2] * o.v[2];
        return p;
    }
    // Half the length of the cross product of two sides is a triangle's area. The sum is a double
    // so that many small faces add up without much rounding.
    static double Area(const br_model* m) {
        double sum = 0.0;
        for (int f = 0; f < m->nfaces; f++) {
            const br_face& face = m->faces[f];
            br_vector3 a = m->vertices[face.vertices[0]].p, b = m->vertices[face.vertices[1]].p,
                       c = m->vertices[face.vertices[2]].p;
            sum += 0.5 * Length(Cross(Sub(b, a), Sub(c, a)));
        }
        return sum;
    }
    // A plane through the body box's centre.
    br_vector4 Through(tCar_spec* car, br_vector3 n) {
        // Unit length makes the plane's fourth number a true distance, which the tests rely on
        // when they step 0.01 to either side. The normal passed in must not be zero.
        n = crush::Scale(n, 1.0f / Length(n));
        const br_bounds3& b = car->body->bounds;
        br_vector3 centre = crush::Scale(Add(b.min, b.max), 0.5f);
        return br_vector4{{n.v[0], n.v[1], n.v[2], Dot(n, centre)}};
    }
    tContact Contact(tCar_spec* car, const br_vector3& at, const br_vector3& normal, int kind) {
        tContact c{};
        c.body_a = car->body;
        // Callers give the place in the body's frame, while a contact holds it relative to the
        // centre of mass.
        c.point_a = Sub(at, car->body->centre_of_mass);
        c.normal_a = normal;
        c.kind = kind;
        return c;
    }
};

// Each cut closes its tear: every new vertex of the kept model has a twin
// at the same place in the cut model, and no area is lost or made.
TEST_F(CrushSplitTest, TheHalvesShareTheirTearAndTheWholeArea) {
    // The three axes, an oblique plane, and one facing backwards so that the other end of the car
    // is kept.
    const br_vector3 normals[] = {V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0.6f, 0.2f, -0.8f), V3(-1, 0, 0.3f)};
    tCar_spec* car = Car("ZIPPER.TXT");
    br_model* whole = Body(car);
    // Holds addresses as well as vertices, so the comparison after the rejoin asks for the same
    // actors with exactly the same floats, not just an equal shape.
    auto loaded = Tree(car);
    for (const br_vector3& n : normals) {
        br_vector4 plane = Through(car, n);
        br_vector4 local = InModel(car, plane);
        // Counts the original vertices strictly on the kept side. The twin check below relies on
        // the kept model listing these first and the new tear vertices after them, so its loop
        // starts at kept_side.
        int kept_side = 0;
        for (int i = 0; i < whole->nvertices; i++) {
            const br_vector3& p = whole->vertices[i].p;
            kept_side += local.v[0] * p.v[0] + local.v[1] * p.v[1] + local.v[2] * p.v[2] - local.v[3] > 0.0f;
        }
        ASSERT_EQ(SplitCar(car, &plane, 0), 1) << n.v[0] << " " << n.v[1] << " " << n.v[2];
        br_model* kept = Body(car);
        br_model* cut = Cut(car);
        // The cut builds new models and leaves the loaded one alone, which is why the rejoin can
        // hand back the very same pointer.
        ASSERT_NE(kept, whole);
        ASSERT_NE(cut, nullptr);
        EXPECT_GT(kept->nvertices, kept_side);
        for (int i = kept_side; i < kept->nvertices; i++) {
            bool twin = false;
            for (int k = 0; k < cut->nvertices && !twin; k++) {
                // Compared bit for bit, because with a tolerance a thin crack between the halves
                // would pass.
                twin = std::memcmp(&kept->vertices[i].p, &cut->vertices[k].p, sizeof(br_vector3)) == 0;
            }
            EXPECT_TRUE(twin) << i;
        }
        // Crossed faces are divided into smaller ones, so their area is the same only up to
        // rounding; one part in ten thousand is allowed.
        EXPECT_NEAR(Area(kept) + Area(cut), Area(whole), 1e-4 * Area(whole));
        EXPECT_EQ(car->crush_data->split, 1);
        EXPECT_EQ(SplitHalvesInUse(), 1);
        EXPECT_EQ(gNum_active_non_cars, 1);
        EXPECT_NE(car->body->shapes, nullptr);
        // While split, the body's list no longer starts with the first crush shape's working
        // shape. The rejoin must bring that one back to the head.
        EXPECT_NE(car->body->shapes, car->crush_data->crush_shapes[0].working_shape);
        br_vector3 n3 = V3(plane.v[0], plane.v[1], plane.v[2]);
        // As n is a unit vector, n * (d - 0.01) lies 0.01 short of the plane, on the side cut
        // away, and n * (d + 0.01) lies 0.01 inside the kept side.
        br_vector3 beyond = crush::Scale(n3, plane.v[3] - 0.01f), before = crush::Scale(n3, plane.v[3] + 0.01f);
        EXPECT_EQ(IsPointBeyondSplitPlane(car, &beyond), 1);
        EXPECT_EQ(IsPointBeyondSplitPlane(car, &before), 0);
        // A second cut waits for the rejoin.
        EXPECT_EQ(SplitCar(car, &plane, 0), 0);
        RejoinSplitCar(car);
        EXPECT_EQ(Body(car), whole);
        EXPECT_EQ(Cut(car), nullptr);
        EXPECT_EQ(SplitHalvesInUse(), 0);
        EXPECT_EQ(gNum_active_non_cars, 0);
        EXPECT_EQ(Tree(car), loaded);
        EXPECT_EQ(car->body->shapes, car->crush_data->crush_shapes[0].working_shape);
        // The same point was beyond the plane a moment ago; on a whole car the old plane must no
        // longer count.
        EXPECT_EQ(IsPointBeyondSplitPlane(car, &beyond), 0);
    }
}

// Splitting the player's car, and rejoining it, loses its power-ups but the
// global ones.
TEST_F(CrushSplitTest, SplittingOrRejoiningThePlayersCarLosesAllButGlobalPowerups) {
    tCar_spec* car = Car("ZIPPER.TXT");
    car->driver = eDriver_local_human;
    tCar_spec* saved_self = gSelf_car_spec;
    // The loss concerns the player's own car, so the demo car takes that place for the length of
    // the test.
    gSelf_car_spec = car;
    PowerupTableForTest table;
    table.Entry(20, 0, 0, -1);
    // Differs from entry 20 only in its flag, so the flag alone must explain why one slot is
    // emptied and the other is not.
    table.Entry(21, 0, 0, -1).flags = kPowerup_global;
    UsePowerup(car, 20, 0, 0, 0);
    UsePowerup(car, 21, 0, 0, 0);
    br_vector4 plane = Through(car, V3(1, 0, 0));
    ASSERT_EQ(SplitCar(car, &plane, 0), 1);
    EXPECT_EQ(car->power_up_slots[20], 0);
    EXPECT_EQ(car->power_up_slots[21], -1);
    // Taken a second time, since the split has already emptied this slot and the rejoin must be
    // seen to empty it by itself.
    UsePowerup(car, 20, 0, 0, 0);
    RejoinSplitCar(car);
    EXPECT_EQ(car->power_up_slots[20], 0);
    EXPECT_EQ(car->power_up_slots[21], -1);
    // The pointer is a global and would otherwise go on pointing at this test's car.
    gSelf_car_spec = saved_self;
}

// Each wheel probe follows its wheel: it joins, after the other shapes,
// the body on whose side of the plane its wheel lies, and only that one.
TEST_F(CrushSplitTest, EachWheelProbeGoesWithTheSideOfItsWheel) {
    tCar_spec* car = Car("ZIPPER.TXT");
    tCrush_data* data = car->crush_data;
    const br_bounds3& b = car->body->bounds;
    // Halfway between the roof of the body box and the top of the first wheel probe, or the floor
    // of the box if that is higher. With a roof at 1.2 and a probe top at 0.4 the cut lies at 0.8,
    // clear of the wheels. The normal of the last case points down, so what lies below the cut is
    // kept.
    float above_wheels = 0.5f * (b.max.v[1] + std::max(b.min.v[1], data->wheel_probes[0]->box.max.v[1]));
    const struct {
        br_vector4 plane;
        int kept;
    } cases[] = {
        {Through(car, V3(0, 0, 1)), 2},
        {Through(car, V3(0, 0, -1)), 2},
        {Through(car, V3(-1, 0, 0)), 2},
        {br_vector4{{0.0f, -1.0f, 0.0f, -above_wheels}}, 4},  // the top off: the wheels stay
    };
    // Gathers the wheel probes in a body's shape list and checks their order on the way: once one
    // probe has been found, a shape that is not a probe clears probes_last.
    auto probes_in = [&](tCollision_object* body) {
        std::vector<tCollision_shape*> found;
        bool probes_last = true;
        for (tCollision_shape* s = body->shapes; s != nullptr; s = s->next) {
            bool probe = std::find(std::begin(data->wheel_probes), std::end(data->wheel_probes), s) !=
                         std::end(data->wheel_probes);
            if (probe) found.push_back(s);
            probes_last = probes_last && (probe || found.empty());
        }
        EXPECT_TRUE(probes_last);
        return found;
    };
    for (const auto& c : cases) {
        ASSERT_EQ(SplitCar(car, &c.plane, 0), 1) << c.plane.v[0] << " " << c.plane.v[1] << " " << c.plane.v[2];
        ASSERT_EQ(gNum_active_non_cars, 1);
        // The assertion before this makes entry 0 the only active non-car, so it must be the half
        // just cut off.
        tCollision_object* half = gActive_non_car_list[0]->body;
        std::vector<tCollision_shape*> kept = probes_in(car->body), cut = probes_in(half);
        EXPECT_EQ((int)kept.size(), c.kept);
        EXPECT_EQ((int)cut.size(), 4 - c.kept);
        for (tCollision_shape* probe : data->wheel_probes) {
            // The probe's first point is what decides its side, and it is tested against the same
            // plane the cut used.
            const br_vector3& wheel = ((tCollision_shape_wire_frame*)probe)->points[0];
            bool on_car = std::find(kept.begin(), kept.end(), probe) != kept.end();
            bool on_half = std::find(cut.begin(), cut.end(), probe) != cut.end();
            // Unequal flags mean exactly one of the bodies has the probe: neither lost nor shared.
            EXPECT_NE(on_car, on_half);
            EXPECT_EQ(on_car, PlaneSide(car, wheel) >= 0.0f);
        }
        // The half still has shapes of its own before the probes.
        ASSERT_NE(half->shapes, nullptr);
        EXPECT_EQ(half->shapes->type, kShape_polyhedron);
        RejoinSplitCar(car);
        // On a whole car the probes are not in the body's list at all; they join it for the time
        // of the split only.
        EXPECT_TRUE(probes_in(car->body).empty());
    }
}

// With a step of 0.02, 0.013 goes up to 0.02. A value just outside the range is pulled in, so
// -0.005 becomes 0 and 0.104 becomes 0.1, but a full step outside, at -0.02 or 0.12, is refused.
// In a range shorter than the step, 0.005 between 0 and 0.01 ends on 0.01.
TEST_F(CrushSplitTest, SnappingToTheGrid) {
    const struct {
        float value, low, high;
        int on;
        float snapped;
    } cases[] = {
        {0.013f, 0.0f, 0.1f, 1, 0.02f}, {-0.005f, 0.0f, 0.1f, 1, 0.0f}, {0.104f, 0.0f, 0.1f, 1, 0.1f},
        {-0.02f, 0.0f, 0.1f, 0, 0.0f},  {0.12f, 0.0f, 0.1f, 0, 0.0f},   {0.005f, 0.0f, 0.01f, 1, 0.01f},
        {0.3f, 0.3f, 0.3f, 0, 0.0f},  // a range of no size is off the grid
        {0.3f, 0.4f, 0.2f, 0, 0.0f},
    };
    for (const auto& c : cases) {
        float v = c.value;
        ASSERT_EQ(SnapToGrid(&v, 0.02f, c.low, c.high), c.on) << c.value << " " << c.low << " " << c.high;
        // After a refusal the value is not looked at, so callers should use it only when the
        // result is 1.
        if (c.on) {
            EXPECT_NEAR(v, c.snapped, 1e-6f) << c.value;
        }
    }
}

// A vertical line through the box is quantised alike every time; one whose
// mean lies outside the shrunk box, or a line of no direction, is refused.
TEST_F(CrushSplitTest, PlanesOutsideTheShrunkBoxAreRefused) {
    tCar_spec* car = Car("ZIPPER.TXT");
    const br_bounds3& b = car->body->bounds;
    // The cases are measured from the middle cx in parts of the width w. The middle half reaches
    // 0.25 w to each side: with w 1.6 that is 0.4, so an offset of 0.1 w (0.16) passes and 0.3 w
    // (0.48) does not.
    float cx = (b.min.v[0] + b.max.v[0]) * 0.5f, w = b.max.v[0] - b.min.v[0];
    const struct {
        float line[3];
        int ok;
    } cases[] = {
        {{1.0f, 0.0f, cx}, 1},
        {{1.0f, 0.1f, cx + 0.1f * w}, 1},
        {{1.0f, 0.0f, cx + 0.3f * w}, 0},  // outside the middle half
        {{1.0f, 0.0f, b.max.v[0] + 0.1f}, 0},
        {{0.0005f, 0.0005f, 0.0f}, 0},
    };
    for (const auto& c : cases) {
        br_vector4 first, again;
        ASSERT_EQ(ComputeSplitPlane(car, 0, c.line, &first), c.ok) << c.line[0] << " " << c.line[2];
        // A refused line gives no plane to compare.
        if (!c.ok) continue;
        ComputeSplitPlane(car, 0, c.line, &again);
        // The two results must agree in every bit, not just nearly, and the zero height in the
        // normal checked below keeps the plane upright.
        EXPECT_EQ(std::memcmp(&first, &again, sizeof(first)), 0);
        EXPECT_NEAR(Length(V3(first.v[0], first.v[1], first.v[2])), 1.0f, 1e-3f);
        EXPECT_NEAR(first.v[1], 0.0f, 1e-4f);
    }
    // With 1 as the second argument the pointer is read as a single height instead of a line; half
    // a unit above the roof there is nothing to cut.
    float too_high = b.max.v[1] + 0.5f;
    br_vector4 plane;
    EXPECT_EQ(ComputeSplitPlane(car, 1, &too_high, &plane), 0);
    // The line is one that was accepted above, so the bend flag alone causes this refusal.
    car->crush_data->bent = 1;
    EXPECT_EQ(ComputeSplitPlane(car, 0, cases[0].line, &plane), 0);
    // The flag was raised by hand with no bend behind it, so it is lowered again before teardown.
    car->crush_data->bent = 0;
}

// A hard push from above splits at the split height, unless one contact of
// the set lies below it; a car that is tougher than the push stays whole.
TEST_F(CrushSplitTest, OneContactBelowTheSplitHeightSpoilsTheSet) {
    tCar_spec* car = Car("BRUISER.TXT");
    const br_bounds3& b = car->body->bounds;
    // Set to the middle of the box so that the heights below do not depend on the car's own data.
    float h = car->crush_data->split_height = 0.5f * (b.min.v[1] + b.max.v[1]);
    std::vector<float> loaded = Snapshot(car);
    // The first case fails on height alone, with one strong contact 0.05 too low. The second has
    // both at good heights but a feeble push. The third combines good heights with the strong push
    // and splits.
    const struct {
        float second_y;
        float impulse;
        int splits;
    } cases[] = {
        {h - 0.05f, 1e6f, 0},
        {h + 0.02f, 0.011f, 0},
        {h + 0.02f, 1e6f, 1},
    };
    for (const auto& c : cases) {
        tContact contacts[3] = {Contact(car, V3(0.0f, h + 0.05f, 0.0f), V3(0, -1, 0), 1),
                                Contact(car, V3(0.02f, c.second_y, 0.05f), V3(0, -1, 0), 1),
                                Contact(car, V3(0.0f, h - 1.0f, 0.0f), V3(0, -1, 0), 1)};
        float impulses[3] = {c.impulse, c.impulse, 0.001f};  // the third is too weak to count
        ASSERT_EQ(SplitCarByContacts(contacts, impulses, 3), c.splits) << c.second_y;
        EXPECT_EQ(car->crush_data->split, c.splits);
        if (c.splits) {
            // Either half may be the kept one, so the plane is (0, 1, 0) with h or (0, -1, 0) with
            // -h; the absolute values accept both.
            EXPECT_EQ(std::fabs(car->crush_data->split_plane.v[1]), 1.0f);
            EXPECT_NEAR(std::fabs(car->crush_data->split_plane.v[3]), h, 0.02f);
            // The car keeps its kept-side point, and takes damage.
            EXPECT_GE(PlaneSide(car, car->crush_data->kept_side_point), 0.0f);
            EXPECT_GT(car->zorevu_units[0].zorevu_level, 0);
            RejoinSplitCar(car);
        } else {
            // A refused set must leave the car's geometry exactly as loaded, which also gives the
            // next case a clean start.
            EXPECT_EQ(Snapshot(car), loaded);
        }
    }
}

// A hit against a world edge cuts through the contact only when the two
// faces of the edge meet at more than 10 degrees.
TEST_F(CrushSplitTest, OnlyASharpEdgeCutsTheCar) {
    tCar_spec* car = Car("ZIPPER.TXT");
    const br_bounds3& b = car->body->bounds;
    // On the side of the box at half height, and 0.01 off the middle lengthwise, so that the cut's
    // position can be told from a zero.
    br_vector3 at = V3(b.max.v[0], 0.5f * (b.min.v[1] + b.max.v[1]), 0.5f * (b.min.v[2] + b.max.v[2]) + 0.01f);
    const struct {
        float degrees;
        int splits;
    } cases[] = {{9.0f, 0}, {30.0f, 1}, {90.0f, 1}};
    for (const auto& c : cases) {
        // Each normal is turned by half the angle, one to each side, so the two differ by the
        // whole of it: 30 degrees gives 15 and -15.
        float half = c.degrees * 0.5f * 3.14159265f / 180.0f;
        const br_vector3 normals[2] = {V3(std::cos(half), 0, std::sin(half)), V3(std::cos(half), 0, -std::sin(half))};
        for (int f = 0; f < 2; f++) {
            tCollision_face& face = gCached_faces[f];
            face = tCollision_face{};
            // Vertices 0 and 1 are the same in both faces and form the upright edge through the
            // contact. The vertices do not change between cases; only the stored normals carry the
            // angle.
            face.vertices[0] = V3(at.v[0], at.v[1] - 1.0f, at.v[2]);
            face.vertices[1] = V3(at.v[0], at.v[1] + 1.0f, at.v[2]);
            face.vertices[2] = V3(at.v[0] + 1.0f, at.v[1], at.v[2] + (f ? -1.0f : 1.0f));
            face.normal = normals[f];
        }
        gCached_face_count = 2;
        car->body->faces_start = 0;
        // The range is half open: start 0 and end 2 give the body both cached faces.
        car->body->faces_end = 2;
        tContact contact = Contact(car, at, V3(-1, 0, 0), kContact_edge_edge);
        float impulse = 1e6f;
        ASSERT_EQ(SplitCarByContacts(&contact, &impulse, 1), c.splits) << c.degrees;
        if (c.splits) {
            // Across the car's length, through the contact.
            const br_vector4& p = car->crush_data->split_plane;
            EXPECT_NEAR(std::fabs(p.v[2]), 1.0f, 1e-3f);
            EXPECT_NEAR(std::fabs(p.v[3]), std::fabs(at.v[2]), 0.02f);
            // The next angle needs a whole car, as a split one would refuse it.
            RejoinSplitCar(car);
        }
    }
}

// Three halves serve every split: the fourth takes back the first in use,
// the fifth the next; running ids go on and wrap from 19999 to 10000.
TEST_F(CrushSplitTest, TheFourthSplitReclaimsAHalfInPoolOrder) {
    std::vector<tCar_spec*> cars;
    // Five separate cars, two more than there are halves, from two car files in turn.
    for (int i = 0; i < 5; i++) cars.push_back(Car(i % 2 ? "GRINDER.TXT" : "ZIPPER.TXT"));
    auto split = [&](tCar_spec* car) {
        br_vector4 plane = Through(car, V3(1, 0, 0));
        return SplitCar(car, &plane, 0);
    };
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(split(cars[i]), 1);
        EXPECT_EQ(SplitHalfId(cars[i]), 10000 + i);
    }
    // Not while the physics is in its collision pass: the car stays whole.
    gPhysics_in_collisions = 1;
    // Taken before the refused attempt, so that a cut begun and then given up would show.
    std::vector<float> before = Snapshot(cars[3]);
    EXPECT_EQ(split(cars[3]), 0);
    EXPECT_EQ(cars[3]->crush_data->split, 0);
    EXPECT_EQ(Snapshot(cars[3]), before);
    gPhysics_in_collisions = 0;
    ASSERT_EQ(split(cars[3]), 1);
    EXPECT_EQ(SplitHalfId(cars[0]), 0);
    // The ids run on without a gap after 10002, so the attempt refused above used none up.
    EXPECT_EQ(SplitHalfId(cars[3]), 10003);
    // Taking a half back also unhooks its actor from the scene, though the car that lost it still
    // counts as split until it is rejoined.
    EXPECT_EQ(cars[0]->crush_data->split_half_actor->parent, nullptr);
    ASSERT_EQ(split(cars[4]), 1);
    EXPECT_EQ(SplitHalfId(cars[1]), 0);
    // The reclaiming goes round the pool: cars[1] lost its half this time, while cars[2], cut
    // before cars[3], keeps its own.
    EXPECT_NE(SplitHalfId(cars[2]), 0);
    EXPECT_EQ(SplitHalvesInUse(), 3);
    EXPECT_EQ(gNum_active_non_cars, 3);
    // A car whose half was taken still rejoins whole.
    RejoinSplitCar(cars[0]);
    EXPECT_EQ(cars[0]->crush_data->split, 0);
    EXPECT_EQ(crush::DetailList(cars[0]->car_model_actor)->models[0], Body(cars[0]));
    // This car had no half left to give back, so the number in use must not fall; a drop here
    // would mean another car's half was released.
    EXPECT_EQ(SplitHalvesInUse(), 3);
    // cars[0] is already whole, so this also rejoins a car that is not split.
    for (tCar_spec* car : cars) RejoinSplitCar(car);
    EXPECT_EQ(SplitHalvesInUse(), 0);

    // Starts the counter at its last value: the first cut takes 19999 and the next must get 10000,
    // not 20000.
    crush::gNext_split_half_id = 19999;
    ASSERT_EQ(split(cars[0]), 1);
    ASSERT_EQ(split(cars[1]), 1);
    EXPECT_EQ(SplitHalfId(cars[0]), 19999);
    EXPECT_EQ(SplitHalfId(cars[1]), 10000);
}

// A shape's cut never writes past either side's room, and each side keeps
// its own points with the new points near the plane.
TEST_F(CrushSplitTest, AShapeCutStopsAtEachSidesRoom) {
    tCollision_shape* shape = PRAXNewPolyhedronShape(24, kMem_crush_data);
    tConvex_hull* hull = &((tCollision_shape_polyhedron*)shape)->hull;
    hull->point_count = 24;
    for (int i = 0; i < 24; i++) {
        // Twelve steps make a full turn, so i from 12 to 23 goes round again at the same angles:
        // two rings, one at height -1 and one at 1, with the plane midway between them.
        float a = (float)i * 6.2831855f / 12.0f;
        hull->points[i] = V3(std::cos(a), i < 12 ? -1.0f : 1.0f, std::sin(a));
    }
    // The points were written by hand, so the shape is prepared before it is cut.
    PRAXPrepareShape(shape);
    const br_vector4 plane = {{0.0f, 1.0f, 0.0f, 0.0f}};
    // The first cut has ample room and gives the full counts that the tight rooms are measured
    // against.
    br_vector3 all_kept[128], all_cut[128];
    int whole_kept, whole_cut;
    ASSERT_TRUE(crush::SplitShapePoints(shape, all_kept, 128, &whole_kept, all_cut, 128, &whole_cut, plane));
    // More than 16 on each side makes the {16, 16} case below really run out of room.
    EXPECT_GT(whole_kept, 16);
    EXPECT_GT(whole_cut, 16);
    const int rooms[][2] = {{64, 64}, {16, 16}, {5, 30}, {30, 4}};
    for (const auto& room : rooms) {
        // Two more than the largest room of 64, so that the guard at index room still lies inside
        // the array.
        br_vector3 kept[66], cut[66];
        // A guard point just past each side's room; if the cut wrote one point too many, its 99
        // would be gone.
        kept[room[0]] = cut[room[1]] = V3(99, 99, 99);
        int nk, nc;
        ASSERT_TRUE(crush::SplitShapePoints(shape, kept, room[0], &nk, cut, room[1], &nc, plane));
        // Running out of room shortens the list but the call still succeeds. In the {5, 30} case
        // the kept side stops at 5, and that does not limit the cut side.
        EXPECT_EQ(nk, std::min(room[0], whole_kept));
        EXPECT_EQ(nc, std::min(room[1], whole_cut));
        EXPECT_EQ(kept[room[0]].v[0], 99.0f);
        EXPECT_EQ(cut[room[1]].v[0], 99.0f);
        // Strictly above, and strictly below for the other side: even the new points stay off the
        // plane itself.
        for (int i = 0; i < nk; i++) EXPECT_GT(kept[i].v[1], 0.0f);
        for (int i = 0; i < nc; i++) EXPECT_LT(cut[i].v[1], 0.0f);
    }
    PRAXFreeShape(shape);
}

// A model whose tear would cross more edges than the cut can hold is left
// alone: nothing is made.
TEST_F(CrushSplitTest, AModelWithTooManyCrossingEdgesIsNotCut) {
    // Each strip adds an upright and a diagonal edge that cross the plane, plus one last upright.
    // 200 strips give 401 crossings, within the 512 the cut can hold; 300 give 601, too many.
    for (int strips : {200, 300}) {
        br_model* model = BrModelAllocate("STRIP", 2 * (strips + 1), 2 * strips);
        for (int i = 0; i <= strips; i++) {
            model->vertices[2 * i].p = V3((float)i * 0.001f, -0.1f, 0.0f);
            model->vertices[2 * i + 1].p = V3((float)i * 0.001f, 0.1f, 0.0f);
        }
        for (int i = 0; i < strips; i++) {
            model->faces[2 * i].vertices[0] = (br_uint16)(2 * i);
            model->faces[2 * i].vertices[1] = (br_uint16)(2 * i + 1);
            model->faces[2 * i].vertices[2] = (br_uint16)(2 * i + 2);
            model->faces[2 * i + 1].vertices[0] = (br_uint16)(2 * i + 1);
            model->faces[2 * i + 1].vertices[1] = (br_uint16)(2 * i + 3);
            model->faces[2 * i + 1].vertices[2] = (br_uint16)(2 * i + 2);
        }
        const br_vector4 plane = {{0.0f, 1.0f, 0.0f, 0.0f}};
        int crossing = crush::CountCrossingEdges(model, plane);
        // Counting stops one past the limit, so 601 crossings are reported as 513, which is enough
        // to refuse.
        EXPECT_EQ(crossing, std::min(2 * strips + 1, 513));
        br_model *kept, *cut;
        bool made = crush::SplitModel(model, &kept, &cut, plane, false);
        EXPECT_EQ(made, crossing <= 512);
        if (made) {
            // Every triangle is crossed: one corner comes off as a triangle and the rest becomes
            // two, so the 400 faces of 200 strips turn into 1200.
            EXPECT_EQ(kept->nfaces + cut->nfaces, 3 * 2 * strips);
            for (br_model* m : {kept, cut}) {
                // A model is taken out of the registry before it is freed. The strip itself was
                // never added, so at the end it is only freed.
                BrModelRemove(m);
                BrModelFree(m);
            }
        } else {
            EXPECT_EQ(kept, nullptr);
            EXPECT_EQ(cut, nullptr);
            // On a car the split is refused before anything is cut.
            tCar_spec* car = Car("ZIPPER.TXT");
            tCar_detail_list* list = crush::DetailList(car->car_model_actor);
            br_model* body = list->models[0];
            // The strip stands in for the body's main model, so SplitCar meets the same overfull
            // tear.
            list->models[0] = model;
            std::vector<float> before = Snapshot(car);
            tCollision_shape* shapes = car->body->shapes;
            br_vector4 across = {{0.0f, 1.0f, 0.0f, 0.0f}};
            // The strip is crossed at height 0 of its own frame. SplitCar takes planes in the
            // car's frame, so the distance is the model's offset: InModel's sum the other way
            // round.
            across.v[3] = crush::OffsetFrom(car->car_model_actor, car->car_master_actor).v[1];
            EXPECT_EQ(SplitCar(car, &across, 1), 0);
            EXPECT_EQ(car->crush_data->split, 0);
            EXPECT_EQ(list->models[0], model);
            EXPECT_EQ(car->body->shapes, shapes);
            EXPECT_EQ(Snapshot(car), before);
            EXPECT_EQ(SplitHalvesInUse(), 0);
            // The refusal comes before damage is dealt, too.
            EXPECT_EQ(car->zorevu_units[0].zorevu_level, 0);
            // The car gets its own model back before the strip is freed, or it would hold a dead
            // pointer.
            list->models[0] = body;
        }
        BrModelFree(model);
    }
}

// The random split of a heavy blow draws alike after the same seed.
TEST_F(CrushSplitTest, TheRandomSplitDrawsAlikeAfterTheSameSeed) {
    tCar_spec* car = Car("ZIPPER.TXT");
    int splits = 0;
    for (uint32_t seed = 1; seed < 40; seed++) {
        br_vector4 planes[2];
        std::vector<float> cut[2];
        for (int run = 0; run < 2; run++) {
            // The seed is set before both runs, so they draw the same numbers. The multiplication
            // wraps in 32 bits and spreads the small seeds far apart.
            SeedRandom(seed * 2654435761u);
            SplitCarAtRandomAngle(car);
            // All zeros stand for no split, so a seed that splits in one run but not in the other
            // fails the comparison.
            planes[run] = car->crush_data->split ? car->crush_data->split_plane : br_vector4{};
            if (car->crush_data->split) {
                br_model* m = Cut(car);
                for (int i = 0; i < m->nvertices; i++)
                    cut[run].insert(cut[run].end(), m->vertices[i].p.v, m->vertices[i].p.v + 3);
                EXPECT_NEAR(planes[run].v[1], 0.0f, 1e-4f);
                // Without this the second run would start from a split car and could not repeat
                // the first.
                RejoinSplitCar(car);
            }
        }
        EXPECT_EQ(std::memcmp(&planes[0], &planes[1], sizeof(br_vector4)), 0) << seed;
        EXPECT_EQ(cut[0], cut[1]) << seed;
        splits += !cut[0].empty();
    }
    // At least six of the 39 seeds must split, or the test would mostly be comparing empty lists.
    EXPECT_GT(splits, 5);
}

}  // namespace
