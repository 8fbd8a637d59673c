// Flapping and detaching parts of the demo cars, the hinged-parts key, a
// heavy blow to a whole car and the full repair after all of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cars/car_contacts.h"
#include "cars/crush/crush_test_support.h"
#include "cars/non_car_objects.h"
#include "kit/kit.h"
#include "physics/collision_pass.h"
#include "physics/prax.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "race/race_state.h"

namespace {

// Drives the crush code on demo cars: it pushes flaps, hangs and detaches parts, deals heavy blows
// and repairs, then checks angles, part states, bodies and counters. The fixture fixes the tuning
// values and the physics clock, and the cases share those globals with the crush code. Starting a
// swing, toggling the hinged parts or queueing a detach only records work; a later update call
// carries it out, so the tests call the two in that order. A part's state reads 0 on the car, 1
// hanging on a joint and 2 fallen free. The last case mixes all of this at random and compares the
// repaired car with the loaded one.
class CrushBitsTest : public DemoCrushPhysicsTest {
  protected:
    // The base fixture goes first, then the globals get fixed values, so that nothing a previous
    // test left in the clock, countdown or net mode leaks in. The detach queue test counts its
    // times from the 5000 set here.
    void SetUp() override {
        DemoCrushPhysicsTest::SetUp();
        gFlap_start_percent = 30.0f;
        gFlap_swing_factor = 0.2f;
        gFlap_gravity = -9.8f;
        gBreak_off_factor = 3.0f;
        gDetach_delay = 2000.0f;
        gPhysics_clock = 5000;
        gCountdown = 0;
        gNet_mode = 0;
        ResetCrushForRace();
    }
    void TearDown() override {
        // Parts go back on while the cars still exist. The self car pointer, which some tests aim
        // at a demo car, is reset before the base fixture tears down.
        for (auto& car : cars_) ReattachAllBits(car.get());
        gSelf_car_spec = &gSelf_car;
        gNet_mode = 0;
        DemoCrushPhysicsTest::TearDown();
    }
    // The demo car's part of that name (after its four-letter prefix).
    br_actor* Part(tCar_spec* car, const char* name) {
        // Stays null when no actor matches. A hanging part has been moved out of the car's tree
        // and is not found here, so tests fetch its pointer beforehand.
        br_actor* found = nullptr;
        crush::ForEachActor(car->car_model_actor, [&](br_actor* a) {
            // The length test comes before the offset of 4, so a short name is never read past its
            // end. Skipping the prefix also skips its fourth character, which changes while a part
            // hangs.
            if (a->identifier != nullptr && std::strlen(a->identifier) > 4 && std::strcmp(a->identifier + 4, name) == 0)
                found = a;
        });
        return found;
    }
    tFlapping_bit* Flap(br_actor* a) { return crush::EntryOf(a)->flapping_bit; }
    tDetachable_bit* Bit(br_actor* a) { return crush::EntryOf(a)->detachable_bit; }
    // The in-plane direction of a flap's hinge frame: pushes along it crease.
    br_vector3 InPlane(br_actor* a) {
        // Takes the hinge as the line from vertex a to vertex b, removes from the panel direction
        // (a to c) its share along the hinge, and flips the rest so that it points from c towards
        // the hinge. Vertex b must differ from a, and c must lie off the hinge line, or a length
        // of zero is divided by.
        tFlapping_bit* f = Flap(a);
        const br_vertex* v = a->model->vertices;
        br_vector3 axis = crush::Sub(v[f->vertex_b].p, v[f->vertex_a].p);
        br_vector3 panel = crush::Sub(v[f->vertex_c].p, v[f->vertex_a].p);
        axis = crush::Scale(axis, 1.0f / crush::Length(axis));
        panel = crush::Scale(panel, 1.0f / crush::Length(panel));
        // With axis (1, 0, 0) and panel (0.6, 0.8, 0) the dot product is 0.6, so m is (0.6, 0, 0)
        // minus the panel, that is (0, -0.8, 0), and (0, -1, 0) once scaled to unit length.
        br_vector3 m = crush::Sub(crush::Scale(axis, crush::Dot(axis, panel)), panel);
        return crush::Scale(m, 1.0f / crush::Length(m));
    }
    // Opens a door-like flap with a crease along its in-plane direction.
    void OpenDoor(tCar_spec* car, br_actor* door) {
        br_vector3 d = InPlane(door);
        // The push creases the panel and queues the event; the flap counts as open only after the
        // update that follows.
        StartFlapSwing(car, door, &d, 0.02f, Flap(door)->vertex_c, 7);
        UpdateSwingingFlaps();
        // A fatal assertion in a helper returns from the helper alone, so the calling test would
        // still run on.
        ASSERT_EQ(Flap(door)->open, 1);
    }
    // The subtraction wraps at 16 bits, which lets a range span angle zero. With a lower limit of
    // 65000 and a range of 1000, angle 100 gives 636 and is inside, while 64900 gives 65436 and is
    // outside.
    bool Inside(const tFlapping_bit* f) { return (uint16_t)(f->hinge_angle - f->lower_limit) <= f->swing_range; }
};

// Turns the push step by step from along the hinge to straight across it. A share of 0.2 must
// still do nothing and 0.3 must crease, so the threshold lies between them.
TEST_F(CrushBitsTest, OnlyAPushAcrossTheHingeCreasesAndOpensAFlap) {
    tCar_spec* car = Car("ZIPPER.TXT");
    br_actor* door = Part(car, "DOOR");
    ASSERT_NE(door, nullptr);
    br_vector3 m = InPlane(door);
    // A unit direction with the given component along the in-plane
    // direction, the rest along the hinge.
    const tFlapping_bit* f = Flap(door);
    br_vector3 axis = crush::Sub(door->model->vertices[f->vertex_b].p, door->model->vertices[f->vertex_a].p);
    axis = crush::Scale(axis, 1.0f / crush::Length(axis));
    const struct {
        float k;
        bool creases;
    } cases[] = {{0.0f, false}, {0.15f, false}, {0.2f, false}, {0.3f, true}, {1.0f, true}};
    for (const auto& c : cases) {
        RepairCarCompletely(car);
        car->crush_clean = 0;
        // This second repair runs with crush_clean at 0, the value a blow leaves, and the snapshot
        // is taken after it. Each case thus compares against a freshly repaired car, with no
        // crease carried over.
        RepairCarCompletely(car);
        std::vector<float> before = Snapshot(car);
        // m and axis are perpendicular unit vectors, so the squares of the two shares add up to 1.
        // For k = 0.3 the share along the hinge is the root of 0.91, about 0.954.
        br_vector3 d = crush::Add(crush::Scale(m, c.k), crush::Scale(axis, std::sqrt(1.0f - c.k * c.k)));
        StartFlapSwing(car, door, &d, 0.02f, f->vertex_c, 3);
        if (!c.creases) {
            // Compared exactly: a refused push may not move a vertex even by rounding.
            EXPECT_EQ(Snapshot(car), before) << c.k;
        }
        EXPECT_EQ(f->bend != 0.0f, c.creases) << c.k;
        // The last two cases both expect 1, so the event count has to be emptied between them and
        // not add up.
        EXPECT_EQ(gFlap_event_count, c.creases ? 1 : 0) << c.k;
        UpdateSwingingFlaps();
        EXPECT_EQ(f->open, c.creases ? 1 : 0) << c.k;
    }
}

// Shakes an open door with random velocities and checks after each update that its angle stays in
// range, then that it stands still without elapsed time and closes on repair.
TEST_F(CrushBitsTest, ASwingingFlapStaysWithinItsLimitsAndNeedsPhysicsTime) {
    tCar_spec* car = Car("ZIPPER.TXT");
    br_actor* door = Part(car, "DOOR");
    OpenDoor(car, door);
    tFlapping_bit* f = Flap(door);
    ASSERT_TRUE(Inside(f));
    // A fixed seed makes a failing frame repeatable.
    SeedRandom(11);
    int changes = 0;
    for (int frame = 0; frame < 1000; frame++) {
        for (float& v : car->body->velocity.v) v = RandomFloatSymmetric(3.0f);
        uint16_t before = f->hinge_angle;
        // On every seventh frame, beginning with frame 0, the clock stands still, so updates with
        // and without elapsed time are mixed.
        gPhysics_clock += frame % 7 == 0 ? 0 : 40;
        UpdateSwingingFlaps();
        changes += f->hinge_angle != before;
        ASSERT_TRUE(Inside(f)) << frame << " angle " << f->hinge_angle << " from " << f->lower_limit << " range "
                               << f->swing_range;
    }
    // Guards against a door that passes the range check merely by not moving.
    EXPECT_GT(changes, 100);
    // A frame without physics time swings nothing, whatever the velocity.
    br_matrix34 placed = door->t.t.mat;
    uint16_t angle = f->hinge_angle;
    // The clock has not advanced since the loop's last update, so even this large velocity has no
    // time to act in.
    car->body->velocity = V3(50.0f, -50.0f, 50.0f);
    UpdateSwingingFlaps();
    EXPECT_EQ(f->hinge_angle, angle);
    EXPECT_EQ(std::memcmp(&placed, &door->t.t.mat, sizeof(placed)), 0);
    // A repair closes it where it was made.
    RepairCarCompletely(car);
    EXPECT_EQ(f->open, 0);
    EXPECT_EQ(f->hinge_angle, 0);
    // (within the packing of the rest positions)
    for (int i = 0; i < 3; i++) EXPECT_NEAR(door->t.t.mat.m[3][i], 0.0f, 40.0f / 65535.0f);
}

TEST_F(CrushBitsTest, TheHingedPartsKeyHangsTheBonnetOnItsHingeAndPutsItBack) {
    tCar_spec* car = Car("ZIPPER.TXT");
    // The key acts on the self car, so the pointer has to name this car before the toggle.
    gSelf_car_spec = car;
    br_actor* bonnet = Part(car, "BONNET");
    // The home parent is noted now, because hanging the bonnet gives it another parent.
    br_actor* body_actor = bonnet->parent;
    ASSERT_NE(Flap(bonnet)->flags, 0);
    // The toggle only queues the change; UpdateCrush is what hangs the bonnet.
    ToggleHingedBits();
    UpdateCrush();
    // It never swings: it hangs from its own body on a hinge.
    EXPECT_EQ(Flap(bonnet)->hinge_angle, 0);
    EXPECT_EQ(Bit(bonnet)->state, 1);
    // Fatal on purpose, since the next line reads slot 0, which holds a body only if something
    // hangs.
    ASSERT_EQ(car->crush_data->hanging_bit_count, 1);
    tCollision_object* body = car->crush_data->hanging_bits[0].body;
    ASSERT_NE(body, nullptr);
    // The hanging body is a child of the car's body in the physics, while the actor it moves sits
    // outside the car's model tree.
    EXPECT_EQ(body->parent, car->body);
    EXPECT_EQ(body->joint->type, kJoint_hinge);
    EXPECT_EQ(bonnet->parent, gNon_track_actor);
    // The fourth character of the name marks a hanging part: 'P' turns into '!' and comes back
    // when the part does.
    EXPECT_EQ(bonnet->identifier[3], '!');
    // Swinging the cars' flaps leaves it alone.
    for (int i = 0; i < 20; i++) {
        gPhysics_clock += 40;
        // The car gets a new speed and 40 ms on every pass, enough for an open flap to swing, so
        // an unchanged angle shows that the bonnet is left out.
        car->body->velocity = V3(0.0f, 0.0f, (float)i);
        UpdateSwingingFlaps();
    }
    EXPECT_EQ(Flap(bonnet)->hinge_angle, 0);
    // The key again: back on the car.
    ToggleHingedBits();
    UpdateCrush();
    EXPECT_EQ(Bit(bonnet)->state, 0);
    EXPECT_EQ(bonnet->parent, body_actor);
    EXPECT_EQ(bonnet->identifier[3], 'P');
    EXPECT_EQ(car->crush_data->hanging_bit_count, 0);
    EXPECT_EQ(BitBodiesInUse(), 0);
    // Not while the race start counts down.
    gCountdown = 3;
    ToggleHingedBits();
    EXPECT_EQ(gFlap_event_count, 0);
}

// Separates two ways for a hang to return null: no room, where the failed flag reads 0, and no
// place for the body, where it reads 1.
TEST_F(CrushBitsTest, HangingTakesAtMostThreeAndAHangThatCannotBePlacedLeavesThePart) {
    tCar_spec* car = Car("ZIPPER.TXT");
    const char* names[] = {"RBUMPER", "FBUMPER", "BONNET", "DOOR"};
    for (int i = 0; i < 4; i++) {
        br_actor* part = Part(car, names[i]);
        // Starts at -1 so that the check for 0 also proves that the call writes the flag.
        int failed = -1;
        tCollision_object* body = HangBitOnJoint(car, part, 0.0f, &failed);
        EXPECT_EQ(failed, 0) << names[i];
        // Only the door, the fourth part, gets no body.
        EXPECT_EQ(body != nullptr, i < 3) << names[i];
        EXPECT_EQ(Bit(part)->state, i < 3 ? 1 : 0) << names[i];
    }
    EXPECT_EQ(car->crush_data->hanging_bit_count, 3);
    EXPECT_EQ(Part(car, "DOOR")->parent, car->car_model_actor);
    // Empties the three places, so that the refusal below can come only from the wall and not from
    // a full list.
    ReattachAllBits(car);
    EXPECT_EQ(BitBodiesInUse(), 0);
    // A wall through the rear bumper: its hang is refused and it stays on.
    static tTest_wall wall;
    ASSERT_TRUE(wall.Add(V3(-100.0f, -100.0f, 0.2f), V3(100.0f, 100.0f, 100.0f)));
    br_actor* rear = Part(car, "RBUMPER");
    // The whole matrix is kept, to show that a refused hang leaves the part exactly where it was,
    // bit for bit.
    br_matrix34 home = rear->t.t.mat;
    int failed = 0;
    EXPECT_EQ(HangBitOnJoint(car, rear, 0.0f, &failed), nullptr);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(Bit(rear)->state, 0);
    EXPECT_EQ(rear->parent, car->car_model_actor);
    EXPECT_EQ(std::memcmp(&home, &rear->t.t.mat, sizeof(home)), 0);
    EXPECT_EQ(car->crush_data->hanging_bit_count, 0);
    EXPECT_EQ(car->body->first_child, nullptr);
    EXPECT_EQ(BitBodiesInUse(), 0);
    // Taken out by hand: the wall is a static local, so its destructor does not run at the end of
    // the test.
    wall.Remove();
}

// A loose part's body takes the hull of its sample points (every sample on
// or inside each face, each hull vertex a sample), or its model's box when
// they make no hull; its centre is its shape's box centre.
TEST_F(CrushBitsTest, ALoosePartTakesTheHullOfItsSamplePoints) {
    tCar_spec* car = Car("ZIPPER.TXT");
    br_actor* part = Part(car, "FBUMPER");
    const br_model* model = part->model;
    // The cases use indices up to 15, so the model needs enough vertices for those to be real
    // ones.
    ASSERT_GE(model->nvertices, 24);
    const struct {
        std::vector<int> samples;
        int type;
    } cases[] = {
        {{}, kShape_box},
        {{0, 1}, kShape_box},                           // too few for a hull
        {{0, 1, 2, 3, 4, 5, 6, 7}, kShape_polyhedron},  // two opposite sides
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, kShape_polyhedron},
        {{8, 9, 10, 11}, kShape_polygon},                    // one side: flat
        {{0, 1, 2, 3, 4, 5, 6, 7, 900}, kShape_polyhedron},  // one beyond the model is passed over
    };
    for (const auto& c : cases) {
        tDetachable_bit* bit = Bit(part);
        // The part's own sample list is overwritten, and this must happen before the detach, which
        // picks the shape from it. The largest case writes 16 indices.
        bit->sample_count = (int)c.samples.size();
        std::copy(c.samples.begin(), c.samples.end(), bit->samples);
        // Passing no corners makes the samples decide the shape; the next test passes corners and
        // gets a box.
        tCollision_object* body = DetachBit(car, part, nullptr);
        ASSERT_NE(body, nullptr) << c.samples.size();
        tCollision_shape* shape = body->shapes;
        ASSERT_EQ(shape->type, c.type) << c.samples.size();
        EXPECT_EQ(shape->next, nullptr);
        br_vector3 centre = crush::Scale(crush::Add(shape->box.min, shape->box.max), 0.5f);
        // The centre must match bit for bit, so it has to be computed as here, adding the box's
        // ends and then halving.
        EXPECT_EQ(std::memcmp(&body->centre_of_mass, &centre, sizeof(centre)), 0);
        if (c.type == kShape_box) {
            EXPECT_EQ(std::memcmp(&shape->box, &model->bounds, sizeof(br_bounds3)), 0);
        } else {
            // The cast serves the flat polygon as well, so both shape types have to keep their
            // hull at the same place in the struct.
            const tConvex_hull* hull = &((tCollision_shape_polyhedron*)shape)->hull;
            // This also holds for the case with 16 samples, so the hull must drop samples that are
            // not corners.
            EXPECT_LE(hull->point_count, 8);
            for (int i = 0; i < hull->point_count; i++) {
                bool sample = false;
                for (int v : c.samples)
                    sample = sample || (v < model->nvertices &&
                                        std::memcmp(&hull->points[i], &model->vertices[v].p, sizeof(br_vector3)) == 0);
                EXPECT_TRUE(sample) << i;
            }
            for (int v : c.samples) {
                if (v >= model->nvertices) continue;
                const br_vector3& p = model->vertices[v].p;
                for (int f = 0; f < hull->face_count; f++) {
                    // The sign of the fourth value differs by shape. In a solid, normal (1, 0, 0)
                    // with 1 holds points with x of at least -1; in a flat one the same numbers
                    // mean the plane x = 1.
                    const br_vector4& plane = hull->faces[f];
                    float value = plane.v[0] * p.v[0] + plane.v[1] * p.v[1] + plane.v[2] * p.v[2];
                    // A solid hull holds its points; a flat one has them in its plane.
                    if (c.type == kShape_polyhedron)
                        EXPECT_GE(value + plane.v[3], -1e-4f) << v << " face " << f;
                    else
                        EXPECT_NEAR(value, plane.v[3], 1e-4f) << v;
                }
                for (int a = 0; a < 3; a++) {
                    EXPECT_GE(p.v[a], shape->box.min.v[a]);
                    EXPECT_LE(p.v[a], shape->box.max.v[a]);
                }
            }
        }
        // The next case detaches the same part again, so it has to be back on the car first.
        ReattachAllBits(car);
        ASSERT_EQ(Bit(part)->state, 0);
    }
}

// With the two corners a detach message brings, the part's body is the
// box between them and its model moves, whole, to be centred on it.
TEST_F(CrushBitsTest, ALoosePartWithCornersIsCentredBetweenThem) {
    tCar_spec* car = Car("ZIPPER.TXT");
    br_actor* part = Part(car, "FBUMPER");
    br_model* model = part->model;
    // A detach with corners moves the model's vertices in place. This copy is both the reference
    // for the check and what is written back at the end.
    std::vector<br_vector3> loaded;
    for (int i = 0; i < model->nvertices; i++) loaded.push_back(model->vertices[i].p);
    const br_bounds3 box = model->bounds;
    const br_vector3 shift = V3(0.01f, -0.02f, 0.005f);
    // The corners of a slightly larger box, given maximum first.
    const br_vector3 corners[2] = {crush::Add(crush::Add(box.max, shift), V3(0.004f, 0.002f, 0.0f)),
                                   crush::Add(crush::Sub(box.min, V3(0.004f, 0.002f, 0.0f)), shift)};
    tCollision_object* body = DetachBit(car, part, corners);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->shapes->type, kShape_box);
    for (int a = 0; a < 3; a++) {
        // The corners come maximum first, so the body's minimum must come from the second one.
        EXPECT_EQ(body->shapes->box.min.v[a], corners[1].v[a]) << a;
        EXPECT_EQ(body->shapes->box.max.v[a], corners[0].v[a]) << a;
        float mid = 0.5f * (corners[0].v[a] + corners[1].v[a]);
        EXPECT_NEAR(body->centre_of_mass.v[a], mid, 1e-6f) << a;
        EXPECT_NEAR(0.5f * (model->bounds.min.v[a] + model->bounds.max.v[a]), mid, 1e-6f) << a;
        for (int i = 0; i < model->nvertices; i++)
            EXPECT_NEAR(model->vertices[i].p.v[a], loaded[i].v[a] + shift.v[a], 1e-6f) << i;
    }
    EXPECT_EQ(Bit(part)->state, 2);
    ReattachAllBits(car);
    // Vertices and bounds go back together, so that the box fits the model again.
    for (int i = 0; i < model->nvertices; i++) model->vertices[i].p = loaded[i];
    model->bounds = box;
}

// Both parts are due at once, but the second has to wait until the clock has moved on by 1000,
// from 5000 to 6000; at 5999 it is still on the car.
TEST_F(CrushBitsTest, TwoPartsQueuedTogetherLeaveASecondApart) {
    tCar_spec* car = Car("ZIPPER.TXT");
    br_actor* front = Part(car, "FBUMPER");
    br_actor* rear = Part(car, "RBUMPER");
    QueueBitDetach(front, car, 0.0f, 0);
    QueueBitDetach(rear, car, 0.0f, 0);
    QueueBitDetach(rear, car, 0.0f, 0);  // once only
    // Three calls leave two entries, as a part already waiting is not queued again.
    ASSERT_EQ(gPending_detach_count, 2);
    const struct {
        uint32_t at;
        int front, rear;
    } steps[] = {{5000, 2, 0}, {5999, 2, 0}, {6000, 2, 1}};
    for (const auto& s : steps) {
        gPhysics_clock = s.at;
        UpdatePendingDetaches();
        EXPECT_EQ(Bit(front)->state, s.front) << s.at;  // it falls free
        EXPECT_EQ(Bit(rear)->state, s.rear) << s.at;    // it hangs
    }
    EXPECT_EQ(gPending_detach_count, 0);
    // The free one falls with the physics.
    tCollision_object* body = car->crush_data->loose_bits[0].body;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->list_state, 1);
    // Only the fallen part counts as an active object; the one that hangs on the car does not.
    EXPECT_EQ(gNum_active_non_cars, 1);
    // Row 3 of the matrix is the position, and its second value is the height.
    float y = body->matrix.m[3][1];
    PRAXStep(&gCar_step_callbacks, gPhysics_clock, 200);
    EXPECT_LT(body->matrix.m[3][1], y);
}

// The same heavy impulse is put on a bonnet and on a bumper, and only the bonnet comes off;
// without an impulse the bonnet stays too.
TEST_F(CrushBitsTest, OnlyAHingedPartBreaksOffOnAContact) {
    tCar_spec* car = Car("ZIPPER.TXT");
    const struct {
        const char* name;
        float impulse;
        int breaks;
    } cases[] = {{"BONNET", 1000.0f, 1}, {"BONNET", 0.0f, 0}, {"RBUMPER", 1000.0f, 0}};
    for (const auto& c : cases) {
        br_actor* part = Part(car, c.name);
        tCollision_object* body = HangBitOnJoint(car, part, 0.0f, nullptr);
        ASSERT_NE(body, nullptr);
        tContact contacts[2] = {};
        // The first contact is left zeroed and without impulse, so the call has to look past it to
        // find the one that matters.
        float impulses[2] = {0.0f, c.impulse};
        contacts[1].kind = kContact_joint_axis;
        contacts[1].body_a = body;
        contacts[1].body_b = car->body;
        // The contact's direction lies along the hinge's own axis, reversed.
        contacts[1].normal_a = crush::Scale(body->joint->axis_3, -1.0f);
        EXPECT_EQ(BreakHangingBitOnContact(contacts, impulses, 2), c.breaks) << c.name << " " << c.impulse;
        EXPECT_EQ(Bit(part)->state, c.breaks ? 2 : 1) << c.name;
        EXPECT_EQ(car->crush_data->loose_bit_count, c.breaks) << c.name;
        if (c.breaks) {
            // The body is not replaced when it breaks off: the same one loses its parent and joint
            // and moves to the loose list.
            EXPECT_EQ(body->parent, nullptr);
            EXPECT_EQ(body->joint, nullptr);
            // The impulse is cut to what the break can carry, mass times the factor of 3. A body
            // of mass 2 would bring 1000 down to 6 at most.
            EXPECT_LE(impulses[1], body->mass * gBreak_off_factor + 1e-3f);
        }
        ReattachAllBits(car);
        EXPECT_EQ(BitBodiesInUse(), 0);
    }
}

TEST_F(CrushBitsTest, AHeavyBlowIsDeferredDuringAStepAndDrawsAlikeFromTheNameHash) {
    tCar_spec* car = Car("ZIPPER.TXT");
    // While this flag is set a blow is only noted. The three blows share one entry, which keeps
    // the largest amount, 0.7, and not the last, 0.5.
    gPhysics_stepping = 1;
    CrushCarFromImpact(car, 0.3f);
    CrushCarFromImpact(car, 0.7f);
    CrushCarFromImpact(car, 0.5f);
    gPhysics_stepping = 0;
    ASSERT_EQ(gDeferred_crush_count, 1);
    EXPECT_EQ(gDeferred_crushes[0].amount, 0.7f);
    // Still marked clean, which shows that none of the noted blows has been carried out.
    EXPECT_EQ(car->crush_clean, 1);
    // Two machines of a network game: the same parts and dents, bit for bit.
    gNet_mode = 2;
    std::vector<float> runs[2];
    int loose[2];
    for (int r = 0; r < 2; r++) {
        ReattachAllBits(car);
        car->crush_clean = 0;
        RepairCarCompletely(car);
        car->crush_data->name_hash = 0x1234;
        // The seeds differ, 0 and 77, so equal results can come only from the name hash that both
        // runs share.
        SeedRandom((uint32_t)r * 77u);  // whatever the generator held
        CrushCarFromImpact(car, 0.8f);
        runs[r] = Snapshot(car);
        loose[r] = car->crush_data->loose_bit_count;
    }
    // Exact equality of floats is intended, since two machines have to end up with the same car.
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(loose[0], loose[1]);
    EXPECT_EQ(car->crush_clean, 0);
    // A car with one entry draws crush id 1 every time.
    gNet_mode = 0;
    int entries = car->crush_data->entry_count;
    car->crush_data->entry_count = 1;
    BlowOffRandomBits(car);
    for (int id : gBlown_crush_ids) EXPECT_EQ(id, 1);
    // The true count is put back before TearDown reattaches the car's parts.
    car->crush_data->entry_count = entries;
}

// The split chances are 0, -25, 100 and 250 percent, so the outcome is certain in each row and the
// five seeds must agree. The first row has no chance of a split, so only its good health keeps it
// from bending.
TEST_F(CrushBitsTest, AHeavyBlowBendsOnlyABadlyDamagedCarThatItDoesNotSplit) {
    tCar_spec* car = Car("ZIPPER.TXT");
    const struct {
        int level;        // of every unit: 20 leaves 80 % health, 80 leaves 20 %
        float fragility;  // x 25: the percent chance of a split instead
        bool bends;
    } cases[] = {{20, 0.0f, false}, {80, 0.0f, true}, {80, -1.0f, true}, {80, 4.0f, false}, {80, 10.0f, false}};
    for (const auto& c : cases) {
        for (int tries = 0; tries < 5; tries++) {
            // An earlier blow may have knocked parts off, so they return before the repair and
            // each try starts from a whole car.
            ReattachAllBits(car);
            car->crush_clean = 0;
            RepairCarCompletely(car);
            for (tZorevu_unit& unit : car->zorevu_units) unit.zorevu_level = c.level;
            car->crush_data->fragility = c.fragility;
            SeedRandom((uint32_t)tries);
            CrushCarFromImpact(car, 0.5f);
            EXPECT_EQ(car->crush_data->bent, c.bends ? 1 : 0) << c.level << " " << c.fragility << " " << tries;
            EXPECT_EQ(car->crush_clean, 0);
        }
    }
}

// After any mix of dents, creases, swings, hangs, breaks, falls, heavy
// blows, bends and a split, a full
// repair gives back the loaded car: vertices, shape points, the actor tree
// and empty part lists; and races of it leave no block behind.
// The gradual repair of a hanging part: the car's body model with the
// part's attach points pushed aside along x, and one of its own vertices.
class GradualBitRepairTest : public CrushBitsTest {
  protected:
    void SetUp() override {
        CrushBitsTest::SetUp();
        car_ = Car("ZIPPER.TXT");
        gSelf_car_spec = car_;
        bumper_ = Part(car_, "FBUMPER");
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // bumper hanging.
        ASSERT_NE(HangBitOnJoint(car_, bumper_, 0.0f, nullptr), nullptr);
        body_ = Body(car_);
    }
    void PushAttachPoints(float by) {
        tDetachable_bit* bit = Bit(bumper_);
        body_->vertices[bit->parent_vertex_min].p.v[0] += by;
        // Both attach points can be the same vertex. Without this test a push of 0.05 would then
        // move it by 0.1.
        if (bit->parent_vertex_diz != bit->parent_vertex_min) body_->vertices[bit->parent_vertex_diz].p.v[0] += by;
        // The vertices are changed directly, so the car has to be marked as crushed by hand.
        car_->crush_clean = 0;
    }
    // A vertex of the body far from both attach points, pushed aside by a lot.
    void DentFarAway() {
        // The distance is measured from the first attach point only. This function does not clear
        // crush_clean, so it relies on PushAttachPoints being called before it.
        const br_vector3& near = body_->vertices[Bit(bumper_)->parent_vertex_min].p;
        int far = 0;
        for (int i = 0; i < body_->nvertices; i++)
            if (crush::LengthSquared(crush::Sub(body_->vertices[i].p, near)) >
                crush::LengthSquared(crush::Sub(body_->vertices[far].p, near)))
                far = i;
        body_->vertices[far].p.v[1] += 0.5f;
    }
    tCar_spec* car_ = nullptr;
    br_actor* bumper_ = nullptr;
    br_model* body_ = nullptr;
};

TEST_F(GradualBitRepairTest, AHangingPartComesBackOnceItsAttachPointsAreBack) {
    PushAttachPoints(0.05f);
    // The dent of 0.5 loses only about 0.05 in five steps, so there is still something left to
    // repair after the bumper is back.
    DentFarAway();
    // 200 ms a step: 0.01 back per step; within 0.0145 after four steps.
    for (int call = 1; call <= 5; call++) {
        float left = RepairCarGradually(car_, 200, nullptr);
        EXPECT_GT(left, 0.0f) << call;
        // The fourth call brings the points to about 0.01 but leaves the part hanging; the fifth
        // finds them near enough and puts it back.
        EXPECT_EQ(Bit(bumper_)->state, call < 5 ? 1 : 0) << call;
    }
    EXPECT_EQ(bumper_->parent, car_->car_model_actor);
    EXPECT_EQ(car_->crush_data->hanging_bit_count, 0);
    EXPECT_EQ(BitBodiesInUse(), 0);
}

TEST_F(GradualBitRepairTest, TheCrushOnAHangingPartIsMeasuredAndSteppedBack) {
    // At 0.01 per 200 ms the two calls below take back 0.04 in all, which leaves the attach points
    // about 0.46 away.
    PushAttachPoints(0.5f);  // far enough to keep it hanging
    tCrush_model_data* block = crush::ModelData(bumper_->model);
    ASSERT_NE(block, nullptr);
    br_vector3 rest = crush::RestPosition(&block->vertices[0]);
    bumper_->model->vertices[0].p.v[2] = rest.v[2] + 0.03f;
    float out = 0.0f;
    RepairCarGradually(car_, 200, &out);
    ASSERT_EQ(Bit(bumper_)->state, 1);
    EXPECT_NEAR(bumper_->model->vertices[0].p.v[2], rest.v[2] + 0.02f, 1e-6f);
    // The value reported is what remains on the part after the step, 0.03 less 0.01, and not the
    // much larger push on the body.
    EXPECT_NEAR(out, 0.02f, 1e-6f);
    out = 0.0f;
    // 600 ms would allow 0.03 but only 0.02 is left, so the vertex has to stop exactly at rest and
    // not overshoot.
    RepairCarGradually(car_, 600, &out);
    EXPECT_EQ(bumper_->model->vertices[0].p.v[2], rest.v[2]);
    EXPECT_EQ(out, 0.0f);
}

TEST_F(CrushBitsTest, AFullRepairAfterARandomMixGivesBackTheLoadedCar) {
    // What is remembered of one actor. The name is a copy, because hanging a part rewrites the
    // actor's own identifier.
    struct tPlace {
        br_actor* actor;
        br_actor* parent;
        br_matrix34 m;
        std::string name;
        std::vector<float> vertices;
    };
    auto places = [&](tCar_spec* car) {
        std::vector<tPlace> v;
        crush::ForEachActor(car->car_model_actor, [&](br_actor* a) {
            tPlace p{a, a->parent, {}, a->identifier != nullptr ? a->identifier : "", {}};
            BrTransformToMatrix34(&p.m, &a->t);
            tCar_detail_list* list = crush::DetailList(a);
            // Both detail levels are recorded; an actor without a list, or a level without a
            // model, adds no vertices.
            for (int level = 0; list != nullptr && level < 2; level++) {
                br_model* m = list->models[level];
                for (int i = 0; m != nullptr && i < m->nvertices; i++)
                    p.vertices.insert(p.vertices.end(), m->vertices[i].p.v, m->vertices[i].p.v + 3);
            }
            v.push_back(p);
        });
        // A part put back comes first among its siblings: the order is no
        // part of the car.
        std::sort(v.begin(), v.end(), [](const tPlace& a, const tPlace& b) { return a.name < b.name; });
        return v;
    };
    br_uint32 blocks = 0;
    int hung = 0, fell = 0, opened = 0, bent = 0, split = 0;
    for (int race = 0; race < 20; race++) {
        tCar_spec* car = Car(race % 2 ? "GRINDER.TXT" : "ZIPPER.TXT");
        // Tree and shape points are copied before the first random step, as the reference for the
        // repair.
        std::vector<tPlace> tree = places(car);
        std::vector<tCrush_shape_point> points(
            car->crush_data->crush_shapes[0].points,
            car->crush_data->crush_shapes[0].points + car->crush_data->crush_shapes[0].point_count);
        SeedRandom(1000u + (uint32_t)race);
        // Always below the 40 steps, so each race reaches its attempt to split.
        int split_at = RandomIntInRange(2, 12);
        for (int step = 0; step < 40; step++) {
            if (step == split_at) {
                // A heavy blast's cut, or else one through the box's middle.
                SplitCarAtRandomAngle(car);
                const br_bounds3& box = car->body->bounds;
                // The cut runs across x at the middle of the box: from -0.5 to 0.7 that is 0.1. It
                // is tried only if the random cut did not split the car.
                float line[3] = {1.0f, 0.0f, 0.5f * (box.min.v[0] + box.max.v[0])};
                br_vector4 plane;
                if (!car->crush_data->split && ComputeSplitPlane(car, 0, line, &plane)) SplitCar(car, &plane, 1);
                split += car->crush_data->split;
            }
            switch (RandomIntInRange(0, 6)) {
            case 5: CrushCarFromImpact(car, RandomFloatInRange(0.1f, 1.0f)); break;
            case 6: {
                const br_bounds3& box = car->car_main_model_actor->model->bounds;
                // A negative bend angle wraps when cast to 16 bits: -9100 becomes 56436, the same
                // turn the other way.
                br_vector3 point = V3(0.0f, box.max.v[1], car->crush_data->crush_values[1]);
                BendCar(car, (uint16_t)SnapBendAngle(RandomIntInRange(-12740, 12740), 12740),
                        (uint16_t)SnapBendAngle(RandomIntInRange(-9100, 9100), 9100), 0, &point, box.max.v[2], 0);
                break;
            }
            case 0: Hit(car, RandomFloatSymmetric(0.3f), RandomFloatInRange(0.1f, 3.0f)); break;
            case 1: {
                br_actor* door = Part(car, "DOOR");
                if (door == nullptr) break;  // blown off
                br_vector3 d = InPlane(door);
                StartFlapSwing(car, door, &d, RandomFloatInRange(0.001f, 0.05f), Flap(door)->vertex_c, (uint32_t)step);
                break;
            }
            // The result is ignored here and in the detach below, since the random mix may ask for
            // a part that is already off.
            case 2: HangBitOnJoint(car, Part(car, RandomIntInRange(0, 1) ? "RBUMPER" : "BONNET"), 0.0f, nullptr); break;
            case 3: DetachBit(car, Part(car, "FBUMPER"), nullptr); break;
            default:
                // A draw of 4 ends up here. Slot 0 holds a body only while something hangs.
                if (car->crush_data->hanging_bit_count > 0) {
                    BreakOffHangingBit(car, car->crush_data->hanging_bits[0].body);
                    SortCarBitLists(car->crush_data);
                }
                break;
            }
            for (float& v : car->body->velocity.v) v = RandomFloatSymmetric(2.0f);
            // Flaps need elapsed time to swing, so the clock moves on before the update.
            gPhysics_clock += 40;
            UpdateCrush();
            // These totals grow on each step for as long as a part is off or a flap open, so they
            // count steps and not events.
            hung += car->crush_data->hanging_bit_count;
            fell += car->crush_data->loose_bit_count;
            opened += car->crush_data->open_flap_count;
            bent += car->crush_data->bent;
        }
        RepairCarCompletely(car);
        const tCrush_shape& shape = car->crush_data->crush_shapes[0];
        ASSERT_EQ(shape.point_count, (int)points.size());
        // The shape points must return exactly, all 12 bytes of the three floats, while the
        // vertices below are allowed about 0.0003.
        for (int i = 0; i < shape.point_count; i++) {
            EXPECT_EQ(std::memcmp(&shape.points[i].current_position, &points[i].current_position, 12), 0) << i;
        }
        std::vector<tPlace> now = places(car);
        ASSERT_EQ(now.size(), tree.size()) << race;
        for (size_t i = 0; i < tree.size(); i++) {
            // The repair has to bring back the very same actors under the same parents, not equal
            // copies.
            EXPECT_EQ(now[i].actor, tree[i].actor);
            EXPECT_EQ(now[i].parent, tree[i].parent);
            EXPECT_EQ(now[i].name, tree[i].name);
            ASSERT_EQ(now[i].vertices.size(), tree[i].vertices.size());
            for (size_t k = 0; k < tree[i].vertices.size(); k++)
                ASSERT_NEAR(now[i].vertices[k], tree[i].vertices[k], 20.0f / 65535.0f) << now[i].name << " " << k;
            for (int r = 0; r < 4; r++)
                for (int c = 0; c < 3; c++)
                    EXPECT_NEAR(now[i].m.m[r][c], tree[i].m.m[r][c], 40.0f / 65535.0f) << now[i].name;
        }
        EXPECT_EQ(car->crush_data->hanging_bit_count, 0);
        EXPECT_EQ(car->crush_data->loose_bit_count, 0);
        EXPECT_EQ(car->crush_data->open_flap_count, 0);
        EXPECT_EQ(car->body->first_child, nullptr);
        EXPECT_EQ(BitBodiesInUse(), 0);
        EXPECT_EQ(SplitHalvesInUse(), 0);
        EXPECT_EQ(gNum_active_non_cars, 0);
        EXPECT_EQ(car->crush_data->split, 0);
        // After a split the body must use the working shape of its first crush shape again.
        EXPECT_EQ(car->body->shapes, car->crush_data->crush_shapes[0].working_shape);
        // Leave some of it for the disposal to take back.
        if (race % 3 == 0) {
            DetachBit(car, Part(car, "FBUMPER"), nullptr);
            HangBitOnJoint(car, Part(car, "RBUMPER"), 0.0f, nullptr);
            float line[3] = {1.0f, 0.0f, 0.5f * (car->body->bounds.min.v[0] + car->body->bounds.max.v[0])};
            br_vector4 plane;
            if (ComputeSplitPlane(car, 0, line, &plane)) SplitCar(car, &plane, 0);
        }
        // The car is disposed of first, then the fixture's own records of it are dropped, so that
        // TearDown does not visit a car that is gone.
        gNum_active_cars = 0;
        DisposeCar(car, (int)cars_.size());
        loaded_.pop_back();
        cars_.pop_back();
        EmptyStorageSpace(&space_);
        EXPECT_EQ(BitBodiesInUse(), 0);
        // By the end of race 1 both car files have been loaded once, so blocks kept from a first
        // load are in the baseline. Each later race must come back to that same number.
        if (race == 1) {
            blocks = BrMemBlockCount();
        } else if (race > 1) {
            EXPECT_EQ(BrMemBlockCount(), blocks) << race;
        }
    }
    // These floors prove that the mix really hung, dropped, opened, bent and split things;
    // otherwise the repair checks could pass on cars that were hardly touched.
    EXPECT_GT(hung, 20);
    EXPECT_GT(fell, 20);
    EXPECT_GT(opened, 20);
    EXPECT_GT(bent, 20);
    EXPECT_GT(split, 5);
}

}  // namespace
