// Track objects with physics: the name rule, activation and its limits,
// loosening and falling, tumbling, settling back into the track, and the
// binding of track actors to specs.
#include "cars/non_car_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cars/car_dynamics_test_support.h"
#include "network/network.h"
#include "physics/collision.h"
#include "platform/actor_utilities.h"
#include "world/track.h"
#include "world/track_columns.h"

namespace {

// Exercises activation, breaking free, tumbling and settling in a small hand-built world with a 2
// x 2 column grid and a single template, spec number 2. SetUp points the global tables at the
// fixture's members; Place hangs a named actor in a column, and the tests then call the
// activation, step, callback and settling functions directly. Because the active list and the
// collision system hold pointers into those members, TearDown empties both before it frees
// anything.
class NonCarTest : public DrivingTest {
  protected:
    void SetUp() override {
        DrivingTest::SetUp();
        ClearActiveNonCars();
        // The two actor globals are replaced for the test, and TearDown puts the saved values
        // back.
        saved_non_track_ = gNon_track_actor;
        saved_track_ = gTrack_actor;
        gNon_track_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        world_ = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        gTrack_actor = world_;
        // A 2 x 2 grid of 10-unit cells from (-10, -10).
        gTrack_spec = tTrack_spec{};
        gTrack_spec.columns_x = gTrack_spec.columns_z = 2;
        gTrack_spec.column_size_x = gTrack_spec.column_size_z = 10.0f;
        gTrack_spec.origin_x = gTrack_spec.origin_z = -10.0f;
        // The grid is reached as columns[z][x] through row pointers. They are members because the
        // global keeps pointing at them after SetUp returns.
        rows_[0] = cells_[0];
        rows_[1] = cells_[1];
        gTrack_spec.columns = rows_;
        for (auto& row : cells_) {
            for (tTrack_column& cell : row) {
                cell = tTrack_column{};
                // Every cell gets an actor of its own under world_, so tests can tell by the
                // parent which column an object returned to, and freeing world_ frees the cells'
                // actors too.
                cell.column_actor = BrActorAdd(world_, BrActorAllocate(BR_ACTOR_NONE, nullptr));
            }
        }
        model_ = BrModelAllocate("POST", 0, 0);
        // A post 0.15 wide and 3 high with its foot at the model's origin.
        BrVector3Set(&model_->bounds.min, -0.075f, 0.0f, -0.075f);
        BrVector3Set(&model_->bounds.max, 0.075f, 3.0f, 0.075f);
        // Forty slots and one spec: number 2, a lamp post held at its foot.
        records_.assign(kReserved_non_car_specs + 1, tNon_car_spec{});
        bodies_.assign(records_.size(), tCollision_object{});
        for (size_t i = 0; i < records_.size(); i++) {
            // Both vectors have their final size before addresses are taken; growing either one
            // later would leave these pointers dangling.
            records_[i].body = &bodies_[i];
            bodies_[i].owner = &records_[i];
            bodies_[i].owner_kind = 1;
            bodies_[i].identifier = 0xFFFF;
        }
        tNon_car_spec* post = &records_[kReserved_non_car_specs];
        post->index = 2;
        post->mass = 8.0f;
        post->jointed_mass = 80.0f;
        // Cosine of 10 degrees, about 0.985. Being below 1, it makes the post start held, with the
        // jointed mass of 80 instead of 8.
        post->release_cos = std::cos(10.0f * 3.14159265f / 180.0f);
        BrVector3Set(&post->inertia_per_mass, 0.75f, 0.004f, 0.75f);
        joint_ = PRAXNewJoint(1, kMem_physics_joint);
        joint_->type = kJoint_ball;
        joint_->entry_count = 0;
        post->world_joint = joint_;
        shape_ = PRAXNewBoxShape(kMem_collision_shape);
        shape_->box = model_->bounds;
        PRAXPrepareShape(shape_);
        post->body->shapes = shape_;
        post->body->bounds = post->body->rest_bounds = model_->bounds;
        BrVector3Set(&post->body->centre_of_mass, 0.0f, 1.5f, 0.0f);
        gNon_car_specs = records_.data();
        gNum_non_car_specs = (int)records_.size();
        std::memset(gNon_car_spec_by_number, 0, sizeof(gNon_car_spec_by_number));
        // Entries count from one, so this 1 leads to the record right after the reserved slots,
        // which is what Post() returns.
        gNon_car_spec_by_number[2] = 1;
        // A start height of 0 puts the fallen-out limit of TrySettle at -10.
        gStart_position = br_vector3{};
    }
    void TearDown() override {
        ClearActiveNonCars();
        // Runs before the shape and the joint are freed, since bodies still registered there refer
        // to both.
        PRAXReset();
        BrActorFree(world_);
        BrActorFree(gNon_track_actor);
        gNon_track_actor = saved_non_track_;
        gTrack_actor = saved_track_;
        gTrack_spec = tTrack_spec{};
        gNon_car_specs = nullptr;
        gNum_non_car_specs = 0;
        std::memset(gNon_car_spec_by_number, 0, sizeof(gNon_car_spec_by_number));
        // Freed once, although activated copies use it too: a slot shares the template's shape
        // list and does not own one.
        PRAXFreeShapeList(shape_);
        PRAXFreeJoint(joint_);
        BrModelFree(model_);
        DrivingTest::TearDown();
    }
    // A track actor standing at (x, 0, z) in its column.
    br_actor* Place(const char* name, float x = 5.0f, float z = 5.0f) {
        br_actor* a = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        // The name must be a writable copy, because activation changes characters in it: the 'x'
        // of a missing spec or the '!' of a loose object.
        a->identifier = BrResStrDup(a, name);
        a->model = model_;
        a->t.type = BR_TRANSFORM_MATRIX34;
        BrMatrix34Identity(&a->t.t.mat);
        a->t.t.mat.m[3][0] = x;
        a->t.t.mat.m[3][2] = z;
        // With the origin at -10 and 10-unit cells, the default position (5, 5) gives 15 / 10 and
        // so falls in cell (1, 1).
        int cx = 0, cz = 0;
        XZToColumnXZ(&cx, &cz, x, z, &gTrack_spec);
        return BrActorAdd(cells_[cz][cx].column_actor, a);
    }
    tNon_car_spec* Post() { return &records_[kReserved_non_car_specs]; }

    br_actor* world_ = nullptr;
    br_actor* saved_non_track_ = nullptr;
    br_actor* saved_track_ = nullptr;
    tTrack_column cells_[2][2];
    tTrack_column* rows_[2];
    br_model* model_ = nullptr;
    tPhysics_joint* joint_ = nullptr;
    tCollision_shape* shape_ = nullptr;
    std::vector<tNon_car_spec> records_;
    std::vector<tCollision_object> bodies_;
};

// The two parsers are checked side by side because they are independent: "&07A0001" has replay id
// 1 although no spec claims 7, and "&02A00" finds its spec with six characters while the id needs
// eight. In "&02A0005.ACT" the suffix is ignored.
TEST_F(NonCarTest, TheNameGivesTheSpecAndTheReplayId) {
    struct {
        const char* name;
        bool spec;
        uint16_t replay_id;
    } cases[] = {
        {"&02A0005.ACT", true, 5},
        {"&02A0123", true, 123},
        {"&02!0042", true, 42},
        {"&02A00", true, kNo_replay_id},    // too short for the replay id
        {"&02A0x12", true, kNo_replay_id},  // no digits there
        {"&07A0001", false, 1},             // no spec claims 7
        {"&00A0001", false, 1},
        {"&a2A0001", false, 1},  // no digits for the number
        {"&02", false, kNo_replay_id},
        {"&", false, kNo_replay_id},
        {"", false, kNo_replay_id},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NonCarTemplateOfName(c.name) != nullptr, c.spec) << c.name;
        EXPECT_EQ(NonCarReplayIdOfName(c.name), c.replay_id) << c.name;
    }
    EXPECT_EQ(NonCarTemplateOfName(nullptr), nullptr);
}

TEST_F(NonCarTest, AnActorWithoutASpecIsMarkedAndNeverTriedAgain) {
    for (const char* name : {"&07A0001", "&a2A0001"}) {
        br_actor* a = Place(name);
        EXPECT_EQ(ActivateNonCarObject(a), nullptr) << name;
        EXPECT_EQ(a->identifier[1], 'x') << name;
        EXPECT_EQ(gNum_active_non_cars, 0);
    }
    // With nothing after the first character there is no place for the mark, so the name has to
    // stay unchanged.
    br_actor* shortest = Place("&");
    EXPECT_EQ(ActivateNonCarObject(shortest), nullptr);
    EXPECT_STREQ(shortest->identifier, "&");
}

// The first object uses the template record, and the next forty take slots 0 to 39 in order. These
// 41 are well below the active list's limit of 99, so the refusal that follows comes from the lack
// of slots, which marks the name.
TEST_F(NonCarTest, ASpecServesItsTemplateAndFortySlotsThenRefuses) {
    std::vector<br_actor*> actors;
    for (int i = 0; i < kReserved_non_car_specs + 1; i++) {
        char name[16];
        std::snprintf(name, sizeof(name), "&02A%04d", i);
        // The objects stand 0.01 apart, from x -5 to -4.6, so all of them start in the same
        // column.
        br_actor* a = Place(name, -5.0f + 0.01f * (float)i, 5.0f);
        tNon_car_spec* slot = ActivateNonCarObject(a);
        ASSERT_NE(slot, nullptr) << i;
        EXPECT_EQ(slot, i == 0 ? Post() : &records_[i - 1]);
        EXPECT_EQ(slot->driver, eDriver_non_car);
        EXPECT_EQ(slot->car_master_actor, a);
        EXPECT_EQ(slot->car_ID, (uint16_t)(i % 1000));
        EXPECT_EQ(a->parent, gNon_track_actor);
        if (i > 0) {
            EXPECT_NE(slot->body, Post()->body) << "a slot keeps its own body";
        }
        EXPECT_EQ(slot->body->shapes, shape_);
        actors.push_back(a);
    }
    EXPECT_EQ(gNum_active_non_cars, kReserved_non_car_specs + 1);
    br_actor* one_more = Place("&02A0099");
    EXPECT_EQ(ActivateNonCarObject(one_more), nullptr);
    EXPECT_EQ(one_more->identifier[1], 'x');
    // Refused by the search for an existing slot, before any template is looked up.
    EXPECT_EQ(ActivateNonCarObject(actors[3]), nullptr) << "already active";
}

TEST_F(NonCarTest, AnActivatedBodyIsMarkedWokenAndGetsItsOffset) {
    // A template whose body still holds the values of an earlier life.
    Post()->body->activated = 0;
    Post()->body->wake_value = 3.0f;
    Post()->body->rest_offset = br_vector3{{1.0f, 2.0f, 3.0f}};
    // The first name takes the template with its stale body, the second a copied slot with a
    // rebuilt one, so both ways into SetUpBody are covered.
    for (const char* name : {"&02A0001", "&02A0002"}) {
        SCOPED_TRACE(name);
        tNon_car_spec* slot = ActivateNonCarObject(Place(name));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->body->activated, 1);
        EXPECT_EQ(slot->body->wake_value, 10000.0f);
        EXPECT_EQ(slot->body->rest_offset.v[0], 0.0f);
        EXPECT_EQ(slot->body->rest_offset.v[1], -0.057971016f);
        EXPECT_EQ(slot->body->rest_offset.v[2], 0.0f);
    }
}

TEST_F(NonCarTest, AFullActiveListLeavesTheObjectStanding) {
    // The same record can fill the whole list: it has no actor, so the search for an existing slot
    // finds no match and the count alone causes the refusal.
    for (int i = 0; i < kMax_active_non_cars; i++) {
        gActive_non_car_list[i] = &records_[0];
    }
    gNum_active_non_cars = kMax_active_non_cars;
    br_actor* a = Place("&02A0001");
    br_actor* parent = a->parent;
    EXPECT_EQ(ActivateNonCarObject(a), nullptr);
    EXPECT_EQ(a->parent, parent);
    EXPECT_EQ(a->identifier[1], '0') << "not marked: it may be tried again";
    EXPECT_EQ(gNum_active_non_cars, kMax_active_non_cars);
    ClearActiveNonCars();
}

// The same actor is touched twice. Outside a step it must be left alone, and the second touch
// shows that the first refusal did not mark its name.
TEST_F(NonCarTest, TouchingActivatesOnlyDuringAStep) {
    br_actor* a = Place("&02A0001");
    EXPECT_EQ(OnNonCarTouched(a), 0);
    EXPECT_EQ(gNum_active_non_cars, 0);
    gPhysics_stepping = 1;
    EXPECT_EQ(OnNonCarTouched(a), 1);
    // Lowered at once, since the flag is a global that later calls would also see.
    gPhysics_stepping = 0;
    EXPECT_EQ(gNum_active_non_cars, 1);
}

TEST_F(NonCarTest, AStruckLampPostLoosensThenFallsFreeWithItsFreeMass) {
    br_actor* a = Place("&02A0001");
    tNon_car_spec* post = ActivateNonCarObject(a);
    ASSERT_NE(post, nullptr);
    tCollision_object* body = post->body;
    EXPECT_EQ(body->world_joint, joint_) << "held by its foot";
    EXPECT_FLOAT_EQ(body->mass, 80.0f);
    EXPECT_EQ(body->moved_callback, BreakObjectFreeWhenTilted);
    // The first step on a held post writes the loosened mark into its name, while the joint still
    // keeps it from gaining downward speed.
    StepNonCar(post, 0.04f);
    EXPECT_EQ(a->identifier[3], '&');
    EXPECT_EQ(body->velocity.v[1], 0.0f) << "held: no fall";
    // Upright it stays held; tilted past 10 degrees it breaks free.
    BreakObjectFreeWhenTilted(body);
    EXPECT_EQ(body->world_joint, joint_);
    // The cosine of 20 degrees is 0.940, below the release value of 0.985. The call replaces the
    // whole matrix, translation included.
    BrMatrix34RotateZ(&a->t.t.mat, BR_ANGLE_DEG(20));
    BreakObjectFreeWhenTilted(body);
    EXPECT_EQ(body->world_joint, nullptr);
    EXPECT_EQ(body->moved_callback, nullptr);
    body->at_rest = 0;
    StepNonCar(post, 0.04f);
    EXPECT_EQ(a->identifier[3], '!');
    EXPECT_FLOAT_EQ(body->mass, 8.0f);
    // The inertia follows the change of mass: 6 now, where the held post had 0.75 * 80 = 60.
    EXPECT_FLOAT_EQ(body->inertia.v[0], 0.75f * 8.0f);
    // 10 physics units per second squared: 1.4492754 world units.
    const float g = 0.04f * 10.0f / 6.9f;
    EXPECT_NEAR(body->velocity.v[1], -g, 1e-6f);
    EXPECT_NEAR(body->gravity_step.v[1], -g, 1e-7f);
    for (int i = 0; i < 24; i++) {
        StepNonCar(post, 0.04f);
    }
    // With the step before the loop this makes 25 steps of 0.04 s, one second of fall, so the
    // expected speed is about 1.449 units per second, with one percent allowed.
    EXPECT_NEAR(body->velocity.v[1], -25.0f * g, 25.0f * g * 0.01f);
}

TEST_F(NonCarTest, NothingFree_NothingDividedByZero) {
    br_actor* a = Place("&02!0001");  // free from the start
    // The '!' in the name selects this free mass, so mass and inertia are both zero in the body.
    // Dividing by either would show up below as an infinity or NaN.
    Post()->mass = 0.0f;
    Post()->inertia_per_mass = br_vector3{};
    tNon_car_spec* post = ActivateNonCarObject(a);
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->body->world_joint, nullptr);
    post->body->velocity = {{3.0f, 1.0f, 0.0f}};
    post->body->angular_velocity = {{1.0f, 0.0f, 0.0f}};
    for (int i = 0; i < 5; i++) {
        StepNonCar(post, 0.04f);
    }
    for (int k = 0; k < 3; k++) {
        EXPECT_TRUE(std::isfinite(post->body->velocity.v[k]));
        EXPECT_TRUE(std::isfinite(post->body->angular_velocity.v[k]));
    }
}

TEST_F(NonCarTest, TumblingNeverPassesTwentyRadiansASecond) {
    br_actor* a = Place("&02!0001");
    tNon_car_spec* post = ActivateNonCarObject(a);
    ASSERT_NE(post, nullptr);
    tCollision_object* body = post->body;
    br_vector3 blow = {{50.0f, 0.0f, 0.0f}};
    // Without cached faces a blow turns nothing.
    body->contact_bits = 1;
    body->faces_start = body->faces_end = 0;
    SpinBodyFromImpulse(body, &blow, 1.0f, 0.1f);
    EXPECT_EQ(body->angular_velocity.v[2], 0.0f);
    // One upward-facing face is placed in the cache by hand. The range from 0 to 1 and the current
    // stamp below make it the body's only cached face.
    tCollision_face& ground = gCached_faces[0];
    ground = tCollision_face{};
    ground.normal = {{0.0f, 1.0f, 0.0f}};
    gCached_face_count = 1;
    body->faces_start = 0;
    body->faces_end = 1;
    body->faces_stamp = gFace_cache_stamp;
    // Blows of growing strength; the spin grows until the cap.
    float last = 0.0f;
    for (int i = 1; i <= 20; i++) {
        // Cleared each round, so that every blow is measured alone and the cap is not reached by
        // adding spins together.
        body->angular_velocity = br_vector3{};
        SpinBodyFromImpulse(body, &blow, 4.0f * (float)i, 0.1f);
        last = BrVector3Length(&body->angular_velocity);
        EXPECT_LE(last, 20.0f + 1e-3f) << i;
    }
    // The last factor is 80. This shows that the cap is actually reached, which the upper bound in
    // the loop alone would not prove.
    EXPECT_NEAR(last, 20.0f, 1e-3f);
    // A body already turning that way about the blow's axis takes no more.
    float turning = body->angular_velocity.v[2];
    SpinBodyFromImpulse(body, &blow, 40.0f, 0.1f);
    EXPECT_EQ(body->angular_velocity.v[2], turning);
    // Below the threshold nothing changes; nor without contact or rest.
    br_vector3 before = body->angular_velocity;
    // 0.05 lies under the threshold of 0.1. The spin is compared byte by byte, so even a rounding
    // change would fail the test.
    br_vector3 tap = {{0.05f, 0.0f, 0.0f}};
    SpinBodyFromImpulse(body, &tap, 5.0f, 0.1f);
    EXPECT_EQ(std::memcmp(&before, &body->angular_velocity, sizeof(before)), 0);
    body->contact_bits = 0;
    body->at_rest = 0;
    SpinBodyFromImpulse(body, &blow, 5.0f, 0.1f);
    EXPECT_EQ(std::memcmp(&before, &body->angular_velocity, sizeof(before)), 0);
}

TEST_F(NonCarTest, AnObjectSettlesOnceASecondIntoItsColumnWhenNoMovingCarTouchesIt) {
    // Against the car (at the origin), in the cell (0, 0).
    br_actor* a = Place("&02!0001", 0.1f, 0.2f);
    tNon_car_spec* post = ActivateNonCarObject(a);
    ASSERT_NE(post, nullptr);
    post->body->at_rest = 1;
    // body() is the car's body. The car has to count as moving, because TouchesMovingCar skips
    // cars at rest.
    body()->at_rest = 0;
    SettleNonCarObjects(999);
    EXPECT_EQ(gNum_active_non_cars, 1) << "the timer has not reached a second";
    // 999 + 1 reaches the period of 1000, so a check runs and refuses the object. The timer starts
    // again from zero even so, which is why the next check takes the 600 + 400 below.
    SettleNonCarObjects(1);
    EXPECT_EQ(gNum_active_non_cars, 1) << "a moving car touches it";
    // The car moves away: the next check, a second later, settles it.
    placement().m[3][0] = 30.0f;
    SettleNonCarObjects(600);
    EXPECT_EQ(gNum_active_non_cars, 1);
    SettleNonCarObjects(400);
    EXPECT_EQ(gNum_active_non_cars, 0);
    EXPECT_EQ(post->driver, eDriver_non_car_unused);
    int cx = 0, cz = 0;
    XZToColumnXZ(&cx, &cz, a->t.t.mat.m[3][0], a->t.t.mat.m[3][2], &gTrack_spec);
    EXPECT_EQ(a->parent, cells_[cz][cx].column_actor);
    // x 0.1 lies 10.1 from the grid's origin, which is column 1, and z 0.2 likewise gives row 1.
    EXPECT_EQ(cx, 1);
    EXPECT_EQ(cz, 1);
    EXPECT_EQ(PRAXGetObjectState(post->body), 0);
}

// Same position as in the test before; only the car's at_rest differs, so the result depends on
// that flag and not on the overlap.
TEST_F(NonCarTest, AnObjectAgainstARestingCarSettles) {
    br_actor* a = Place("&02!0001", 0.1f, 0.2f);
    tNon_car_spec* post = ActivateNonCarObject(a);
    ASSERT_NE(post, nullptr);
    post->body->at_rest = 1;
    body()->at_rest = 1;
    SettleNonCarObjects(1000);
    EXPECT_EQ(gNum_active_non_cars, 0);
}

TEST_F(NonCarTest, AnObjectFallenOutOfTheWorldRestsAndABrokenOneIsReset) {
    br_actor* low = Place("&02!0001", 5.0f, 5.0f);
    br_actor* broken = Place("&02!0002", -5.0f, 5.0f);
    tNon_car_spec* a = ActivateNonCarObject(low);
    tNon_car_spec* b = ActivateNonCarObject(broken);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Half a unit below the limit of -10. Neither object is put to rest by the test, so TrySettle
    // has to do it.
    low->t.t.mat.m[3][1] = -10.5f;
    broken->t.t.mat.m[3][0] = std::nanf("");
    SettleNonCarObjects(1000);
    EXPECT_EQ(gNum_active_non_cars, 0);
    // The NaN is replaced by the fixed x position of a reset object, and the object still settles
    // in the same check.
    EXPECT_EQ(broken->t.t.mat.m[3][0], 2000.0f);
}

TEST_F(NonCarTest, ATriggeredObjectStartsFromContactExceptOnANetworkClient) {
    tPhysics_joint* slide = PRAXNewJoint(1, kMem_physics_joint);
    slide->type = kJoint_translation;
    slide->axis_3 = {{0.0f, 1.0f, 0.0f}};
    tTranslation_joint_params params = {{2.0f, 1.0f, 1.0f, 1.0f}, 2000};
    Post()->world_joint = slide;
    Post()->translation_params = &params;
    // A release_cos of 1 makes the object loose without dropping its joint, which a triggered
    // object needs in order to move along its slide.
    Post()->release_cos = 1.0f;  // loose at once, on its slide
    Post()->push_count = 3;
    Post()->spec_flags = kNon_car_triggered | kNon_car_contact_trigger;
    br_actor* a = Place("&02A0001");
    tNon_car_spec* barrier = ActivateNonCarObject(a);
    ASSERT_NE(barrier, nullptr);
    EXPECT_EQ(barrier->body->world_joint, slide) << "the slide stays";
    struct {
        int net_mode;
        bool starts;
    } cases[] = {{eNet_mode_client, false}, {eNet_mode_none, true}, {eNet_mode_host, true}};
    int saved = gNet_mode;
    for (const auto& c : cases) {
        gNet_mode = c.net_mode;
        // Each case starts from a cleared trigger state and push counter; the kind flags above bit
        // 15 must survive, or the contact would have nothing to trigger.
        barrier->spec_flags &= ~0xffffu;
        barrier->trigger_time = 0;
        barrier->body->velocity = br_vector3{};
        barrier->body->at_rest = 0;
        barrier->body->contact_bits = 1;
        StepNonCar(barrier, 0.04f);
        EXPECT_EQ((barrier->spec_flags & kNon_car_trigger_state) != 0, c.starts) << c.net_mode;
        barrier->spec_flags &= ~0xffffu;
        // After the contact path, the same rule is checked on the direct call, which must set the
        // state to exactly 1 unless this is a client.
        TriggerNonCar(barrier);
        EXPECT_EQ(barrier->spec_flags & kNon_car_trigger_state, c.net_mode == eNet_mode_client ? 0u : 1u);
    }
    gNet_mode = saved;
    // The template gets its own joint back, and the list and the collision system are emptied
    // before slide is freed, because the activated body still points to it. params is a local, so
    // its pointer must go as well.
    Post()->world_joint = joint_;
    Post()->translation_params = nullptr;
    ClearActiveNonCars();
    PRAXReset();
    PRAXFreeJoint(slide);
}

TEST_F(NonCarTest, AnActorWhoseNumberNoSpecClaimedBindsToNoSlot) {
    br_actor* listed[2] = {Place("&05A0000"), Place("&02A0001")};
    tTrack_spec spec{};
    spec.non_car_count = 2;
    spec.non_car_actors = listed;
    BindNonCarActors(&spec);
    // The unclaimed number has entry 0, and the index formula would turn that into
    // kReserved_non_car_specs - 1, the last slot. This catches a binding that skips the zero
    // check.
    EXPECT_EQ(records_[kReserved_non_car_specs - 1].body->actor, nullptr) << "the reserved slot stays free";
    EXPECT_EQ(Post()->body->actor, listed[1]);
}

}  // namespace
