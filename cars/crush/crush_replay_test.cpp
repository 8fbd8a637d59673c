// The crush's replay payloads and their playback both ways on a demo car:
// dents, vertex offsets, flap turns and splits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cars/crush/crush_test_support.h"

namespace {

// A coordinate packed over -10..10 in 16 bits.
constexpr float kQuantum = 20.0f / 65535.0f;

class CrushReplayTest : public DemoCrushPhysicsTest {
  protected:
    static std::vector<br_vector3> Copy(const br_model* m) {
        std::vector<br_vector3> v;
        for (int i = 0; i < m->nvertices; i++) v.push_back(m->vertices[i].p);
        return v;
    }
    static float Farthest(const std::vector<br_vector3>& a, const br_model* m) {
        float most = 0.0f;
        for (int i = 0; i < m->nvertices; i++)
            for (int k = 0; k < 3; k++) most = std::max(most, std::fabs(a[i].v[k] - m->vertices[i].p.v[k]));
        return most;
    }
    static void Unmark(br_model* m) {
        m->flags &= (br_uint16)~BR_MODF_CUSTOM;
        m->custom = nullptr;
        if (auto* data = crush::ModelData(m)) data->changed = 0;
    }
    static bool Marked(const br_model* m) { return (m->flags & BR_MODF_CUSTOM) != 0; }
};

// The payload sizes, and a dent played backwards then forwards again
// lands each vertex within its quantisation.
TEST_F(CrushReplayTest, ADentPlaysBackwardsAndForwardsWithinItsQuantisation) {
    tCar_spec* car = Car("ZIPPER.TXT");
    br_model* model = Body(car);
    std::vector<br_vector3> whole = Copy(model);
    std::vector<float> pushes(model->nvertices);
    br_vector3 direction = V3(0.0f, -0.6f, 0.8f);  // length 1: the pushes stand
    for (int i = 0; i < model->nvertices; i++) {
        pushes[i] = i % 3 == 0 ? 0.0f : 0.001f * (float)(i % 17);
        model->vertices[i].p = crush::Add(model->vertices[i].p, crush::Scale(direction, pushes[i]));
    }
    std::vector<br_vector3> dented = Copy(model);
    std::vector<uint8_t> payload(10 + 2 * model->nvertices + 8);
    ASSERT_EQ(RecordCrushForReplay(payload.data(), payload.size(), model, &direction, pushes.data()),
              10u + 2u * model->nvertices);
    payload.resize(10 + 2 * model->nvertices);
    UnreplayCrush(payload.data(), payload.size());
    EXPECT_LT(Farthest(whole, model), kQuantum);
    ReplayCrush(payload.data(), payload.size());
    EXPECT_LT(Farthest(dented, model), kQuantum);
    // A payload that does not fit its model is skipped: one byte short, or
    // a model the table no longer holds.
    std::vector<br_vector3> now = Copy(model);
    UnreplayCrush(payload.data(), payload.size() - 2);
    EXPECT_EQ(Farthest(now, model), 0.0f);
    ForgetReplayModel(model);
    UnreplayCrush(payload.data(), payload.size());
    EXPECT_EQ(Farthest(now, model), 0.0f);
    EXPECT_EQ(RecordCrushForReplay(payload.data(), 9 + 2 * model->nvertices, model, &direction, pushes.data()), 0u);
}

// A dent of all zero pushes moves nothing and still marks the model changed.
TEST_F(CrushReplayTest, AnAllZeroDentOnlyMarksTheModelChanged) {
    tCar_spec* car = Car("ZIPPER.TXT");
    br_model* model = Body(car);
    std::vector<float> pushes(model->nvertices, 0.0f);
    br_vector3 direction = V3(1.0f, 0.0f, 0.0f);
    std::vector<uint8_t> payload(10 + 2 * model->nvertices);
    ASSERT_EQ(RecordCrushForReplay(payload.data(), payload.size(), model, &direction, pushes.data()), payload.size());
    std::vector<br_vector3> before = Copy(model);
    Unmark(model);
    ReplayCrush(payload.data(), payload.size());
    EXPECT_EQ(Farthest(before, model), 0.0f);
    EXPECT_TRUE(Marked(model));
}

// Vertex offsets (bends and repairs) forwards then backwards.
TEST_F(CrushReplayTest, VertexOffsetsAddAndTakeAwayAlike) {
    tCar_spec* car = Car("ZIPPER.TXT");
    br_model* model = Body(car);
    std::vector<br_vector3> whole = Copy(model), offsets;
    for (int i = 0; i < model->nvertices; i++) offsets.push_back(V3(0.01f * (float)(i % 5), -0.02f, 0.0f));
    std::vector<uint8_t> payload(4 + 6 * model->nvertices);
    ASSERT_EQ(PackVerticesForReplay(payload.data(), payload.size(), model, offsets.data()), payload.size());
    ReplayVertexOffsets(payload.data(), payload.size());
    float moved = 0.0f;
    for (int i = 0; i < model->nvertices; i++)
        moved = std::max(moved, std::fabs(model->vertices[i].p.v[1] - whole[i].v[1]));
    EXPECT_NEAR(moved, 0.02f, kQuantum);
    UnreplayVertexOffsets(payload.data(), payload.size());
    EXPECT_LT(Farthest(whole, model), 1e-5f);
}

// A flap angle replayed past its limits stands as recorded.
TEST_F(CrushReplayTest, AFlapAngleReplayedPastItsLimitsIsNotClamped) {
    tCar_spec* car = Car("ZIPPER.TXT");
    br_actor* door = nullptr;
    crush::ForEachActor(car->car_model_actor, [&](br_actor* a) {
        tCrush_entry* e = crush::EntryOf(a);
        if (e != nullptr && e->flapping_bit != nullptr && e->flapping_bit->flags == 0) door = a;
    });
    ASSERT_NE(door, nullptr);
    tFlapping_bit* flap = crush::EntryOf(door)->flapping_bit;
    ASSERT_EQ(flap->upper_limit, 16380);
    ReplayFlapAngle(door, 20000);
    EXPECT_EQ(flap->hinge_angle, 20000);
    br_matrix34 turned = door->t.t.mat;
    ReplayFlapAngle(door, -25000);
    EXPECT_EQ(flap->hinge_angle, (uint16_t)-5000);
    ReplayFlapAngle(door, 5000);
    EXPECT_EQ(flap->hinge_angle, 0);
    EXPECT_NE(std::memcmp(&turned, &door->t.t.mat, sizeof(turned)), 0);
}

// A split replayed then undone gives back the car's own models.
TEST_F(CrushReplayTest, ASplitReplayedThenUndoneGivesBackTheOriginalModels) {
    tCar_spec* car = Car("ZIPPER.TXT");
    tCar_detail_list* list = crush::DetailList(car->car_model_actor);
    br_model* originals[2] = {list->models[0], list->models[1]};
    std::vector<br_vector3> whole = Copy(originals[0]);
    float line[3] = {1.0f, 0.0f, 0.0f};
    br_vector4 plane;
    ASSERT_EQ(ComputeSplitPlane(car, 0, line, &plane), 1);
    ReplaySplit(car, &plane);
    EXPECT_NE(list->models[0], originals[0]);
    EXPECT_EQ(car->car_model_actor->model, list->models[0]);
    ASSERT_NE(car->crush_data->split_half_model_actor->model, nullptr);
    EXPECT_FALSE(car->crush_data->split);  // only shown split
    ReplaySplit(car, &plane);              // already shown split: nothing more
    RestoreCarOriginalModels(car);
    EXPECT_EQ(list->models[0], originals[0]);
    EXPECT_EQ(list->models[1], originals[1]);
    EXPECT_EQ(car->car_model_actor->model, originals[0]);
    EXPECT_EQ(car->crush_data->split_half_model_actor->model, nullptr);
    EXPECT_LT(Farthest(whole, originals[0]), kQuantum);
    RestoreCarOriginalModels(car);  // nothing to undo
    EXPECT_EQ(list->models[0], originals[0]);
}

// A part's models made two-sided as when it opened; a car's faces then go
// back to their own sides, the single-sided ones ('S') one-sided again.
TEST_F(CrushReplayTest, ModelFlagsMakeAPartTwoSidedAndTheCarsFacesGoBack) {
    tCar_spec* car = Car("ZIPPER.TXT");
    br_model* model = Body(car);
    std::vector<br_material*> single;
    for (int f = 0; f < model->nfaces; f++) {
        br_material* m = model->faces[f].material;
        if (m != nullptr && m->identifier != nullptr && m->identifier[0] == 'S') single.push_back(m);
    }
    ASSERT_FALSE(single.empty());
    for (br_material* m : single) ASSERT_EQ(m->flags & BR_MATF_TWO_SIDED, 0u);
    ReplayPartTwoSided(car->car_model_actor);
    for (br_material* m : single) EXPECT_NE(m->flags & BR_MATF_TWO_SIDED, 0u);
    ReplayCarFacesRestored(car);
    for (br_material* m : single) EXPECT_EQ(m->flags & BR_MATF_TWO_SIDED, 0u);
    ReplayPartTwoSided(nullptr);
    ReplayCarFacesRestored(nullptr);
}

}  // namespace
