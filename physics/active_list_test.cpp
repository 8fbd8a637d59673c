/*
 * Checks the list of active bodies from outside, through the result codes of the PRAX calls and
 * the list fields those calls leave in each body. The fixture resets the library around every
 * test, and Listed() turns the list into a vector so that its contents and order can be compared.
 * The tests that raise gPhysics_in_collisions stand in for a running collision pass: most
 * additions and removals then wait in queues until the flag is lowered and CarryOutQueuedChanges()
 * is called, in that order, while the Now variants act at once. The rest cover setters, numbered
 * parameters, the switched-off library and energy.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "physics/physics_internal.h"
#include "physics/physics_test_support.h"

namespace {

// State lives in globals, so each test depends on the resets here and on putting
// gPhysics_in_collisions back to 0 before it drains the queues.
class ActiveListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PRAXReset();
        // The handler throws, which lets PhysicsErrorOf turn a fatal error into a value to
        // compare.
        PRAXSetErrorHandler(ThrowingPhysicsHandler);
    }
    void TearDown() override {
        // A failed ASSERT leaves a test early, possibly with the pass flag still raised; it is
        // lowered before the reset so that nothing carries over to the next test.
        gPhysics_in_collisions = 0;
        gPhysics_add_now = 0;
        PRAXReset();
    }
    // Walks the list from head to tail. Bodies still waiting in the addition queue do not appear,
    // which is how the tests tell queued from listed.
    std::vector<tCollision_object*> Listed() {
        std::vector<tCollision_object*> out;
        for (tCollision_object* b = PRAXFirstActiveObject(); b != nullptr; b = PRAXNextActiveObject(b)) {
            out.push_back(b);
        }
        return out;
    }
};

// The list holds 100 bodies, and the 101st exists to be refused.
TEST_F(ActiveListTest, AddingGivesItsResultCodes) {
    std::vector<std::unique_ptr<tTest_body>> bodies;
    for (int i = 0; i < 101; i++) {
        bodies.push_back(std::make_unique<tTest_body>());
    }
    for (int i = 0; i < 100; i++) {
        ASSERT_EQ(PRAXAddActiveObject(bodies[i]->get()), kPRAX_ok);
    }
    EXPECT_EQ(PRAXFreeSlotCount(), 0);
    EXPECT_EQ(PRAXAddActiveObject(bodies[100]->get()), kPRAX_no_free_slot);
    // The list is still full here, so a listed body must be recognised before a lack of slots is
    // reported; otherwise this would answer kPRAX_no_free_slot.
    EXPECT_EQ(PRAXAddActiveObject(bodies[3]->get()), kPRAX_already_listed);
    EXPECT_EQ(PRAXRemoveActiveObject(bodies[100]->get()), kPRAX_not_listed);
    EXPECT_EQ(PRAXRemoveActiveObject(bodies[3]->get()), kPRAX_ok);
    EXPECT_EQ(PRAXFreeSlotCount(), 1);
    // The slot given up by body 3 is the only free one, so this addition proves that removal makes
    // a slot usable again.
    EXPECT_EQ(PRAXAddActiveObject(bodies[100]->get()), kPRAX_ok);
    EXPECT_EQ(Listed().size(), 100u);
}

TEST_F(ActiveListTest, AFreshBodyRestsAfterTheHead) {
    tTest_body a, b, c;
    PRAXAddActiveObject(a.get());
    PRAXAddActiveObject(b.get());
    PRAXAddActiveObject(c.get());
    // The head stays put and each new body goes in right behind it: a, then a b, then a c b.
    EXPECT_EQ(Listed(), (std::vector<tCollision_object*>{a.get(), c.get(), b.get()}));
    EXPECT_EQ(PRAXGetObjectState(b.get()), kSlot_resting);
    EXPECT_TRUE(b->flags & kBody_resting_on_list);
    // A list_state of 1 means on the list; the tests below also meet 2 for waiting to be added and
    // 0 for neither.
    EXPECT_EQ(b->list_state, 1);
    EXPECT_EQ(b->previous, c.get());
    // Removing the middle body links its neighbours both ways.
    PRAXRemoveActiveObject(c.get());
    EXPECT_EQ(Listed(), (std::vector<tCollision_object*>{a.get(), b.get()}));
    EXPECT_EQ(b->previous, a.get());
    // Taking off the head must promote the next body and clear its previous link, as nothing
    // precedes it any more.
    PRAXRemoveActiveObject(a.get());
    EXPECT_EQ(PRAXFirstActiveObject(), b.get());
    EXPECT_EQ(b->previous, nullptr);
    EXPECT_EQ(PRAXGetObjectState(a.get()), 0);
}

TEST_F(ActiveListTest, ChangesDuringAPassWaitForItsEnd) {
    tTest_body a, b, c;
    PRAXAddActiveObject(a.get());
    gPhysics_in_collisions = 1;
    EXPECT_EQ(PRAXAddActiveObject(b.get()), kPRAX_ok);
    // The kPRAX_ok above means only that the addition was queued. The body is not on the list yet,
    // so Listed() still finds a alone.
    EXPECT_EQ(b->list_state, 2);
    EXPECT_EQ(Listed().size(), 1u);
    br_vector3 v;
    BrVector3Set(&v, 1, 2, 3);
    // A queued body already accepts settings, and they must survive until it is listed. The
    // may-rest argument of 1 is the exception, as checked at the end.
    EXPECT_EQ(PRAXSetObjectMoving(b.get(), &v, nullptr, 1), kPRAX_ok);
    EXPECT_EQ(PRAXSetObjectParameter(b.get(), 0, 0.5), kPRAX_ok);
    // Goes past the queue: c is listed while the pass still runs, making two with a.
    EXPECT_EQ(PRAXAddActiveObjectNow(c.get()), kPRAX_ok);
    EXPECT_EQ(Listed().size(), 2u);
    EXPECT_EQ(PRAXRemoveActiveObject(a.get()), kPRAX_ok);
    // The removal of a is only queued, so a is still counted.
    EXPECT_EQ(Listed().size(), 2u);
    gPhysics_in_collisions = 0;
    CarryOutQueuedChanges();
    // Order is checked along with membership: b ends up in front of c although c reached the list
    // first.
    EXPECT_EQ(Listed(), (std::vector<tCollision_object*>{b.get(), c.get()}));
    EXPECT_EQ(PRAXGetObjectState(b.get()), kSlot_moving);
    EXPECT_FLOAT_EQ(b->velocity.v[2], 3.0f);
    EXPECT_FLOAT_EQ(PRAXGetObjectParameter(b.get(), 0), 0.5f);
    // A queued addition sets the body moving with may-rest 0.
    EXPECT_FALSE(b->slot->slot_flags & kSlot_may_rest);
    EXPECT_EQ(gQueued_add_count, 0);
    EXPECT_EQ(gQueued_removal_count, 0);
}

TEST_F(ActiveListTest, ACancelledAdditionLeavesNoTrace) {
    tTest_body a;
    gPhysics_in_collisions = 1;
    PRAXAddActiveObject(a.get());
    // Removing a body whose addition is still queued undoes it at once, clearing slot and state
    // without waiting for the drain. The drain below must then not bring the body back.
    EXPECT_EQ(PRAXRemoveActiveObject(a.get()), kPRAX_ok);
    EXPECT_EQ(a->slot, nullptr);
    EXPECT_EQ(a->list_state, 0);
    gPhysics_in_collisions = 0;
    CarryOutQueuedChanges();
    EXPECT_TRUE(Listed().empty());
}

TEST_F(ActiveListTest, AListedBodyAskedForAgainDuringAPassKeepsItsSlot) {
    tTest_body a;
    PRAXAddActiveObject(a.get());
    tPhysics_active_slot* slot = a->slot;
    gPhysics_in_collisions = 1;
    // The refusal comes immediately, not at the drain, and must leave no queue entry that could
    // give the body a second slot.
    EXPECT_EQ(PRAXAddActiveObject(a.get()), kPRAX_already_listed);
    EXPECT_EQ(a->slot, slot);
    gPhysics_in_collisions = 0;
    CarryOutQueuedChanges();
    EXPECT_EQ(a->slot, slot);
    EXPECT_EQ(a->list_state, 1);
}

TEST_F(ActiveListTest, AQueuedBodyFindingTheListFullIsLeftOff) {
    std::vector<std::unique_ptr<tTest_body>> bodies;
    for (int i = 0; i < 100; i++) {
        bodies.push_back(std::make_unique<tTest_body>());
        PRAXAddActiveObject(bodies.back()->get());
    }
    tTest_body late;
    gPhysics_in_collisions = 1;
    // During a pass the full list goes unnoticed, so the caller gets kPRAX_ok. The failure shows
    // only after the drain, in the body's null slot and state of 0.
    EXPECT_EQ(PRAXAddActiveObject(late.get()), kPRAX_ok);
    gPhysics_in_collisions = 0;
    CarryOutQueuedChanges();
    EXPECT_EQ(late->slot, nullptr);
    EXPECT_EQ(late->list_state, 0);
    EXPECT_EQ(PRAXGetObjectState(late.get()), 0);
}

// Each queue takes 100 entries, and the 101st request reports kPhysics_error_list_queue_full.
TEST_F(ActiveListTest, QueuesThatWouldOverflowAreAFatalError) {
    std::vector<std::unique_ptr<tTest_body>> bodies;
    for (int i = 0; i < 101; i++) {
        bodies.push_back(std::make_unique<tTest_body>());
    }
    gPhysics_in_collisions = 1;
    for (int i = 0; i < 100; i++) {
        ASSERT_EQ(PRAXAddActiveObject(bodies[i]->get()), kPRAX_ok);
    }
    EXPECT_EQ(PhysicsErrorOf([&] { PRAXAddActiveObject(bodies[100]->get()); }), kPhysics_error_list_queue_full);
    // One body is asked for 100 times and each request is accepted, so repeats are not merged and
    // the next one overflows.
    for (int i = 0; i < 100; i++) {
        ASSERT_EQ(PRAXRemoveActiveObject(bodies[100]->get()), kPRAX_ok);
    }
    EXPECT_EQ(PhysicsErrorOf([&] { PRAXRemoveActiveObject(bodies[100]->get()); }), kPhysics_error_list_queue_full);
    // The bodies are locals and die before TearDown runs, so the queues and the bodies' list
    // fields are cleared by hand while the bodies still exist.
    gPhysics_in_collisions = 0;
    gQueued_add_count = 0;
    gQueued_removal_count = 0;
    for (auto& b : bodies) {
        (*b)->slot = nullptr;
        (*b)->list_state = 0;
    }
}

TEST_F(ActiveListTest, SettersNeedAListedBody) {
    tTest_body a;
    br_matrix34 m;
    BrMatrix34Translate(&m, 5, 0, 0);
    EXPECT_EQ(PRAXSetObjectResting(a.get()), kPRAX_not_listed);
    EXPECT_EQ(PRAXSetObjectMoving(a.get(), nullptr, nullptr, 0), kPRAX_not_listed);
    EXPECT_EQ(PRAXSetObjectMatrix(a.get(), &m), kPRAX_not_listed);
    EXPECT_EQ(PRAXSetObjectParameter(a.get(), 0, 1.0), kPRAX_not_listed);
    // The getter has no result code; for an unlisted body it answers 0.
    EXPECT_FLOAT_EQ(PRAXGetObjectParameter(a.get(), 0), 0.0f);
    PRAXAddActiveObject(a.get());
    EXPECT_EQ(PRAXSetObjectMatrix(a.get(), &m), kPRAX_ok);
    // Row 3 of the matrix holds the translation, and the new placement is seen in the trial
    // matrix.
    EXPECT_FLOAT_EQ(a.trial().m[3][0], 5.0f);
    br_vector3 w;
    BrVector3Set(&w, 0, 1, 0);
    EXPECT_EQ(PRAXSetObjectMoving(a.get(), nullptr, &w, 1), kPRAX_ok);
    EXPECT_FALSE(a->flags & kBody_resting_on_list);
    EXPECT_TRUE(a->slot->slot_flags & kSlot_may_rest);
    EXPECT_FLOAT_EQ(a->angular_velocity.v[1], 1.0f);
    BrMatrix34Translate(&m, 9, 0, 0);
    // A matrix may be set only on a resting body. The refused call must change nothing, so the
    // trial matrix keeps 5 rather than 9.
    EXPECT_EQ(PRAXSetObjectMatrix(a.get(), &m), kPRAX_not_resting);
    EXPECT_FLOAT_EQ(a.trial().m[3][0], 5.0f);
    EXPECT_EQ(PRAXSetObjectResting(a.get()), kPRAX_ok);
    EXPECT_EQ(PRAXGetObjectState(a.get()), kSlot_resting);
}

TEST_F(ActiveListTest, AddingMovingSetsMatrixAndVelocities) {
    tTest_body a;
    br_matrix34 m;
    BrMatrix34Translate(&m, 0, 3, 0);
    br_vector3 v;
    BrVector3Set(&v, 2, 0, 0);
    EXPECT_EQ(PRAXAddMovingObject(a.get(), &m, &v, nullptr), kPRAX_ok);
    EXPECT_EQ(PRAXGetObjectState(a.get()), kSlot_moving);
    EXPECT_FLOAT_EQ(a.trial().m[3][1], 3.0f);
    EXPECT_FLOAT_EQ(a->velocity.v[0], 2.0f);
    // A second addition is refused even with a matrix and velocity supplied.
    EXPECT_EQ(PRAXAddMovingObject(a.get(), &m, &v, nullptr), kPRAX_already_listed);
    tTest_body b;
    gPhysics_in_collisions = 1;
    EXPECT_EQ(PRAXAddMovingObjectNow(b.get(), &m, nullptr, nullptr), kPRAX_ok);
    // State 1 rather than 2: the body was listed directly, despite the pass.
    EXPECT_EQ(b->list_state, 1);
    gPhysics_in_collisions = 0;
}

TEST_F(ActiveListTest, ParametersSetTheirFieldsAndFlags) {
    tTest_body a;
    PRAXAddActiveObject(a.get());
    tPhysics_active_slot* slot = a->slot;
    // Each row names one on/off parameter and the single flag it drives, in the slot or in the
    // body. The 0 in the other column makes that comparison pass trivially.
    struct {
        int parameter;
        uint16_t slot_flag;
        uint32_t body_flag;
    } flags[] = {
        {1, kSlot_update_tree, 0},       {3, 0, kBody_no_world_faces}, {4, 0, kBody_not_own_candidate},
        {5, 0, kBody_no_joint_contacts}, {6, kSlot_record_replay, 0},  {7, kSlot_special_volumes, 0},
    };
    for (const auto& f : flags) {
        EXPECT_EQ(PRAXSetObjectParameter(a.get(), f.parameter, 1), kPRAX_ok);
        EXPECT_FLOAT_EQ(PRAXGetObjectParameter(a.get(), f.parameter), 1.0f) << f.parameter;
        EXPECT_EQ(slot->slot_flags & f.slot_flag, f.slot_flag);
        EXPECT_EQ(a->flags & f.body_flag, f.body_flag);
    }
    // Clearing one flag leaves the others.
    EXPECT_EQ(PRAXSetObjectParameter(a.get(), 1, 0), kPRAX_ok);
    // Compares the whole word, so a stray bit such as may-rest would fail too.
    EXPECT_EQ(slot->slot_flags, kSlot_record_replay | kSlot_special_volumes);
    EXPECT_FLOAT_EQ(a->surface_level, kNo_surface_level);
    gFace_cache_stamp = 7;
    PRAXSetObjectParameter(a.get(), 3, 0);
    // Changing parameter 3 sets the body's stamp to 7 - 2 = 5, out of step with the global face
    // cache stamp.
    EXPECT_EQ(a->faces_stamp, 5);
    EXPECT_FALSE(a->flags & kBody_no_world_faces);
    PRAXSetObjectParameter(a.get(), 0, 0.25);
    PRAXSetObjectParameter(a.get(), 2, 3.0);
    PRAXSetObjectParameter(a.get(), 8, 1.5);
    EXPECT_FLOAT_EQ(slot->gravity_factor, 0.25f);
    EXPECT_FLOAT_EQ(slot->drag_factor, 3.0f);
    EXPECT_FLOAT_EQ(PRAXGetObjectParameter(a.get(), 8), 1.5f);
    EXPECT_EQ(PRAXSetObjectParameter(a.get(), 9, 1), kPRAX_bad_parameter);
    EXPECT_EQ(PRAXSetObjectParameter(a.get(), -1, 1), kPRAX_bad_parameter);
    // An unknown parameter reads as 5, unlike the 0 given for an unlisted body.
    EXPECT_FLOAT_EQ(PRAXGetObjectParameter(a.get(), 9), 5.0f);
}

TEST_F(ActiveListTest, AnOffLibraryAnswersNothing) {
    tTest_body a;
    PRAXAddActiveObject(a.get());
    PRAXDisable();
    EXPECT_EQ(PRAXFirstActiveObject(), nullptr);
    EXPECT_EQ(PRAXGetObjectState(a.get()), 0);
    EXPECT_EQ(PRAXFreeSlotCount(), 0);
    tTest_body b;
    EXPECT_EQ(PRAXAddActiveObject(b.get()), 0);
    EXPECT_EQ(b->list_state, 0);
    // Reset turns the library back on with an empty list: a is gone and all 100 slots are free.
    PRAXReset();
    EXPECT_EQ(PRAXFirstActiveObject(), nullptr);
    EXPECT_EQ(PRAXFreeSlotCount(), 100);
}

TEST_F(ActiveListTest, EnergyCountsSpeedAndSpin) {
    tTest_body a, child;
    a->mass = 2.0f;
    BrVector3Set(&a->velocity, 3, 0, 0);
    BrVector3Set(&a->inertia, 1, 2, 3);
    BrVector3Set(&a->angular_velocity, 1, 1, 1);
    // There is no factor of one half: 2 * 3 * 3 = 18 for speed plus 1 + 2 + 3 = 6 for spin gives
    // 24.
    EXPECT_FLOAT_EQ(PRAXObjectEnergy(a.get()), 2 * 9 + 1 + 2 + 3);
    PRAXAddChild(a.get(), child.get());
    BrVector3Set(&child->velocity, 0, 1, 0);
    // The tree total adds the child's own energy, 1 for its unit speed, to the parent's 24.
    EXPECT_FLOAT_EQ(PRAXTreeEnergy(a.get()), 24 + 1);
}

}  // namespace
