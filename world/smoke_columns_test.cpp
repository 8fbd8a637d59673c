/*
 * Checks how smoke columns start, follow a model vertex, run out and come back from a replay. The
 * tests start columns through StartSmokeColumn or the car functions, step time with
 * ProcessVisualEffects in 40 ms frames, and read the result from the shared globals
 * gSmoke_columns, gSmoke_column_mask and gNext_smoke_column. Tests that loop over cases zero the
 * mask and the next index first, so the new column lands in slot 0, where the expectations look. A
 * derived fixture adds a car with a known model, body box and split plane.
 */
#include "cars/crush.h"
#include "platform/actor_utilities.h"
#include "race/race_options.h"
#include "race/race_view.h"
#include "world/effects_test_support.h"

namespace {

class SmokeColumnTest : public EffectsTest {
  protected:
    void SetUp() override {
        EffectsTest::SetUp();
        model_ = BrModelAllocate("column test", 3, 1);
        for (int i = 0; i < 3; i++) {
            // x equals the vertex index, so a column's x position tells which vertex it follows.
            model_->vertices[i].p = br_vector3{{(float)i, 0.5f, -3.0f}};
        }
        object_ = BrActorAdd(gNon_track_actor, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
        object_->model = model_;
    }
    void TearDown() override {
        // object_ still points at model_ while the base class tears down, so the model is freed
        // afterwards.
        EffectsTest::TearDown();
        BrModelFree(model_);
    }
    void ObjectColumn(int level, int vertex, int life) {
        StartSmokeColumn(2, object_, nullptr, nullptr, level, vertex, life);
    }
    br_model* model_ = nullptr;
    br_actor* object_ = nullptr;
};

TEST_F(SmokeColumnTest, TheEleventhColumnTakesTheOldestSlot) {
    for (int i = 0; i < kSmoke_column_count; i++) {
        // The differing lives mark the slots: after one more column slot 0 holds 5000 and slot 1
        // still holds 1001, so the oldest was replaced and not its neighbour.
        ObjectColumn(1, 0, 1000 + i);
    }
    EXPECT_EQ(CountBits(gSmoke_column_mask), kSmoke_column_count);
    ObjectColumn(2, 1, 5000);
    EXPECT_EQ(CountBits(gSmoke_column_mask), kSmoke_column_count);
    EXPECT_EQ(gSmoke_columns[0].life, 5000u);
    EXPECT_EQ(gSmoke_columns[0].smoke_level, 2);
    EXPECT_EQ(gSmoke_columns[1].life, 1001u);
    EXPECT_EQ(gNext_smoke_column, 1);
}

TEST_F(SmokeColumnTest, DousingCutsLongLivesToTwoSecondsAndLeavesShortOnes) {
    const struct {
        int life;
        // 2000 is the limit itself and must come through unchanged; 1500 must not be raised to it.
        unsigned left;
    } cases[] = {{1500, 1500}, {2000, 2000}, {5000, 2000}, {10000000, 2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.life);
        gSmoke_column_mask = 0;
        gNext_smoke_column = 0;
        StartSmokeColumn(1, car_->car_master_actor, car_.get(), nullptr, 1, 0, c.life);
        DouseSmokeColumns(car_.get());
        EXPECT_EQ(gSmoke_columns[0].life, c.left);
    }
}

TEST_F(SmokeColumnTest, WithSmokeOffNoColumnStarts) {
    gSmoke_on = 0;
    ObjectColumn(1, 0, 5000);
    StartCarSmokeColumn(car_.get(), 1, 0, 5000);
    EXPECT_EQ(gSmoke_column_mask, 0u);
}

TEST_F(SmokeColumnTest, AColumnEmitsPuffsFromTwoHundredMsAndEndsWithItsLife) {
    ObjectColumn(2, 1, 400);
    int first_puff_frame = -1;
    // A life of 400 ms is used up in ten 40 ms frames; the limit of 12 leaves a margin and stops
    // the loop if the column does not end.
    for (int frame = 0; frame < 12 && gSmoke_column_mask != 0; frame++) {
        ProcessVisualEffects(40);
        if (first_puff_frame < 0 && gSmoke_puff_mask != 0) {
            first_puff_frame = frame;
        }
    }
    EXPECT_EQ(first_puff_frame, 5);  // 200 ms of 40 ms frames, then one each frame
    EXPECT_EQ(gSmoke_column_mask, 0u);
    // Vertex 1 is at (1, 0.5, -3); the column sits at its x and 0.03 below it.
    EXPECT_FLOAT_EQ(gSmoke_columns[0].position.v[0], 1.0f);
    EXPECT_FLOAT_EQ(gSmoke_columns[0].position.v[1], 0.47f);
}

TEST_F(SmokeColumnTest, AVertexBeyondItsModelEndsTheColumn) {
    ObjectColumn(2, 3, 5000);                                                      // the model has vertices 0..2
    StartSmokeColumn(1, car_->car_master_actor, car_.get(), nullptr, 1, 7, 5000);  // a car model without it
    // The first frame finds the bad vertex and sets the life to 0; the mask is checked after a
    // second frame, and no puff may have appeared by then.
    ProcessVisualEffects(40);
    EXPECT_EQ(gSmoke_columns[0].life, 0u);
    EXPECT_EQ(gSmoke_columns[1].life, 0u);
    ProcessVisualEffects(40);
    EXPECT_EQ(gSmoke_column_mask, 0u);
    EXPECT_EQ(gSmoke_puff_mask, 0u);
}

// The car shows a face whose vertices lie at z 0 (0 and 1) and 1 ahead (2).
class CarColumnTest : public SmokeColumnTest {
  protected:
    void SetUp() override {
        SmokeColumnTest::SetUp();
        car_model_ = BrModelAllocate("car column test", 3, 1);
        const br_vector3 points[3] = {{{-1.0f, 0.5f, 0.0f}}, {{1.0f, 0.5f, 0.0f}}, {{1.0f, 0.5f, -1.0f}}};
        for (int i = 0; i < 3; i++) {
            car_model_->vertices[i].p = points[i];
            car_model_->faces[0].vertices[i] = (br_uint16)i;
        }
        // Keeps BrModelUpdate from merging vertices, since the cases name them by index.
        car_model_->flags |= BR_MODF_DONT_WELD;
        BrModelUpdate(car_model_, BR_MODU_ALL);
        car_->Showing(car_model_);
        car_->crush_data = &crush_;
        car_->body->bounds = br_bounds3{{{-1.0f, -0.1f, -1.0f}}, {{1.0f, 0.6f, 1.0f}}};
        gCockpit_on = 0;
    }
    void TearDown() override {
        gCockpit_on = 0;
        // crush_ is a member of this fixture, so the pointer is taken off the car before the base
        // teardown runs.
        car_->crush_data = nullptr;
        SmokeColumnTest::TearDown();
        BrModelFree(car_model_);
    }
    br_model* car_model_ = nullptr;
    tCrush_data crush_{};
};

// The expected heights start from the vertex height 0.5. Normally 0.03 comes off, giving 0.47; in
// the cockpit view, with the vertex level with the camera, 0.10 comes off, giving 0.40. On its
// roof the car turns the vertex to y -0.5, and 0.07 is -0.5 + 0.6 - 0.03, with 0.6 the top of the
// body box from SetUp.
TEST_F(CarColumnTest, ACarColumnFollowsItsVertexAndItsView) {
    const struct {
        const char* name;
        int vertex;
        int split;  // the car split along x = 0, losing x < 0
        int cockpit;
        int upside_down;
        bool ends;
        float y;
    } cases[] = {
        {"whole", 0, 0, 0, 0, false, 0.47f},
        {"split, kept half", 1, 1, 0, 0, false, 0.47f},
        {"split, lost half", 0, 1, 0, 0, true, 0.0f},
        {"cockpit, beside the head", 1, 0, 1, 0, false, 0.40f},
        {"cockpit, well ahead of the head", 2, 0, 1, 0, false, 0.47f},
        {"on its roof", 1, 0, 0, 1, false, 0.07f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gSmoke_column_mask = 0;
        gNext_smoke_column = 0;
        crush_.split = (uint8_t)c.split;
        // The plane keeps vertex 1 at x 1 and loses vertex 0 at x -1. It is set in the unsplit
        // cases too, where vertex 0 must still smoke.
        crush_.split_plane = br_vector4{{1.0f, 0.0f, 0.0f, 0.0f}};
        gCockpit_on = c.cockpit;
        car_->camera_positions[0] = br_vector3{{0.0f, 0.5f, 0.0f}};
        BrMatrix34Identity(&car_->car_master_actor->t.t.mat);
        if (c.upside_down) {
            BrMatrix34RotateZ(&car_->car_master_actor->t.t.mat, BR_ANGLE_DEG(180));
        }
        StartSmokeColumn(1, car_->car_master_actor, car_.get(), nullptr, 1, c.vertex, 5000);
        ProcessVisualEffects(40);
        EXPECT_EQ(gSmoke_columns[0].life == 0, c.ends);
        // The position of an ended column is not compared, so the height in that case is a filler.
        if (!c.ends) {
            EXPECT_NEAR(gSmoke_columns[0].position.v[1], c.y, 1e-5f);
        }
    }
}

TEST_F(SmokeColumnTest, ADamagedCarSmokesOnceAtItsDarkestLevel) {
    car_->driver = eDriver_local_human;
    // Level 2 fills slot 0 and level 1 later fills slot 1, so a lower number means darker smoke.
    StartCarZorevuSmoke(car_.get(), 0, 2);
    EXPECT_EQ(CountBits(gSmoke_column_mask), 1);
    StartCarZorevuSmoke(car_.get(), 1, 3);  // lighter: the darker one stays
    EXPECT_EQ(CountBits(gSmoke_column_mask), 1);
    StartCarZorevuSmoke(car_.get(), 1, 1);  // darker: the old one gets 2 s
    EXPECT_EQ(CountBits(gSmoke_column_mask), 2);
    EXPECT_EQ(gSmoke_columns[0].life, 2000u);
    EXPECT_EQ(gSmoke_columns[1].smoke_level, 1);
    EXPECT_TRUE(IsCarSmoking(car_.get()));
    RemoveCarSmokeColumns(car_.get());
    EXPECT_EQ(gSmoke_columns[1].life, 0u);
}

TEST_F(SmokeColumnTest, ReplayRecordsOutsideThePoolAreIgnored) {
    tSmoke_column record{};
    record.kind = 2;
    SetSmokeColumnFromReplay(kSmoke_column_count, &record, 100, 1);
    SetSmokeColumnFromReplay(-1, &record, 100, 1);
    // A flame id is 16 times the column plus the sprite, so this one names sprite 0 of the first
    // column past the pool.
    SetFlameFromReplay(16 * kSmoke_column_count, 3, 1.0f, 1.0f, 0.0f, 0.0f);
    SetFlameFromReplay(3, 3, 1.0f, 1.0f, 0.0f, 0.0f);  // sprite 3 of column 0: there are three
    EXPECT_EQ(gSmoke_column_mask, 0u);
    EXPECT_EQ(gSmoke_columns[0].flame_frame[2], 0);
    // A valid index shows that the calls above failed on range alone: with 100 as the third
    // argument bit 4 is set, and with 0 it is cleared again.
    SetSmokeColumnFromReplay(4, &record, 100, 1);
    EXPECT_EQ(gSmoke_column_mask, 1u << 4);
    SetSmokeColumnFromReplay(4, &record, 0, 1);
    EXPECT_EQ(gSmoke_column_mask, 0u);
}

}  // namespace
