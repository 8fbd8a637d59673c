// Skid marks: the chain rules, the strips' texture, the ring and smears.
#include "world/skid_marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "cars/car.h"
#include "cars/test_car_test_support.h"
#include "game/frame_render.h"
#include "game/races.h"
#include "kit/registry.h"
#include "platform/platform_test_support.h"
#include "race/race_state.h"
#include "world/world.h"
#include "world/world_test_support.h"

namespace {

br_vector3 V3(float x, float y, float z) { return br_vector3{{x, y, z}}; }

// Builds a car on level ground with a known skid material, so that a test can drive DoCarWheelSkid
// by hand or call AddSkidmark without a car. TearDown undoes the globals that InitSkids fills.
class SkidMarkTest : public WorldDataTest {
  protected:
    void SetUp() override {
        WorldDataTest::SetUp();
        for (const char* name : {"OILSMEAR.MAT", "GIBSMEAR.MAT", "ROAD_SKID"}) {
            // With these names registered, InitSkids finds both smears and reads no files.
            BrMaterialAdd(BrMaterialAllocate(name));
        }
        road_skid_ = BrMaterialFind("ROAD_SKID");
        InitSkids();
        car_ = std::make_unique<TestCar>();
        car_->At(0.0f, 0.0f, 0.0f);
        // A rest length of 1.0 against a suspension of 0.5 makes all four wheels count as on the
        // ground.
        car_->mechanics.rest_a = car_->mechanics.rest_b = 1.0f;
        for (int i = 0; i < 4; i++) {
            car_->suspension_length[i] = 0.5f;
            car_->wheel_ground_normal[i] = V3(0.0f, 1.0f, 0.0f);
        }
        ResetCarSkids(car_.get());
        kept_modifiers_ = gRace_info.material_modifiers[0];
        gRace_info.material_modifiers[0].skid_material = road_skid_;
    }
    void TearDown() override {
        gRace_info.material_modifiers[0] = kept_modifiers_;
        car_.reset();
        for (tSkidmark& mark : gSkidmarks) {
            // Freeing an actor does not free its model, so the models go first, while the actors
            // still point to them.
            BrModelFree(mark.actor->model);
        }
        BrActorFree(gDepth_bias_roots[kBias_root_skids]);
        gDepth_bias_roots[kBias_root_skids] = nullptr;
        // Null actors and a null root make the next InitSkids allocate afresh instead of using
        // freed ones.
        std::memset(gSkidmarks, 0, sizeof(gSkidmarks));
        for (br_material*& material : gSkid_materials) {
            material = nullptr;  // freed with the registries
        }
        WorldDataTest::TearDown();
    }
    // One physics step of wheel 0 sliding at (x, 0, z).
    void SlideTo(float x, float z) {
        // Assigning 1 sets wheel 0's bit and clears the other three.
        car_->skid_point_set = 1;
        car_->skid_points[0] = V3(x, 0.0f, z);
        DoCarWheelSkid(car_.get(), 0);
    }
    int ShownStrips() const {
        int n = 0;
        for (const tSkidmark& mark : gSkidmarks) {
            n += mark.actor->render_style != BR_RSTYLE_NONE;
        }
        return n;
    }
    static float StripLength(int n) {
        // Row 0 of the matrix spans the strip from start to end, so its length is the strip's.
        const br_matrix34& m = gSkidmarks[n].actor->t.t.mat;
        return std::sqrt(m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1] + m.m[0][2] * m.m[0][2]);
    }
    // The texture u of the strip's start and end edges.
    static void StripU(int n, float* start_u, float* end_u) {
        const br_model* model = gSkidmarks[n].actor->model;
        // Both vertices of an edge carry the same u, so it doesn't matter which of them is written
        // last.
        for (int i = 0; i < 4; i++) {
            (model->vertices[i].p.v[0] > 0.0f ? *end_u : *start_u) = model->vertices[i].map.v[0];
        }
    }

    br_material* road_skid_ = nullptr;
    std::unique_ptr<TestCar> car_;
    tMaterial_modifiers kept_modifiers_;
};

TEST_F(SkidMarkTest, ASurfaceChangeEndsTheChain) {
    // The limit angle itself; the cases tilt the previous normal to 0.9 and 1.1 times it, just
    // inside and just outside.
    const float tilt = std::acos(0.997f);
    struct Case {
        const char* what;
        br_vector3 normal, previous_normal, point;
        int ends;
    } cases[] = {
        {"same plane", V3(0, 1, 0), V3(0, 1, 0), V3(0.2f, 0, 0), 0},
        {"normal within cosine 0.997", V3(0, 1, 0), V3(std::sin(tilt * 0.9f), std::cos(tilt * 0.9f), 0), V3(0.2f, 0, 0),
         0},
        {"normal beyond cosine 0.997", V3(0, 1, 0), V3(std::sin(tilt * 1.1f), std::cos(tilt * 1.1f), 0), V3(0.2f, 0, 0),
         1},
        {"a step of 0.009 along the normal", V3(0, 1, 0), V3(0, 1, 0), V3(0.2f, 0.009f, 0), 0},
        {"a step of 0.011 along the normal", V3(0, 1, 0), V3(0, 1, 0), V3(0.2f, 0.011f, 0), 1},
    };
    for (const Case& c : cases) {
        uint16_t strip = kNo_skidmark;
        br_vector3 start{}, last{}, previous = V3(0, 0, 0);
        int ends = AddSkidmark(&strip, &start, &last, road_skid_, &c.point, &c.normal, &previous, &c.previous_normal,
                               0.0f, 0.05f);
        EXPECT_EQ(ends, c.ends) << c.what;
        // The index must be none exactly when the chain ends, since the next step relies on it to
        // start a new strip.
        EXPECT_EQ(strip == kNo_skidmark, c.ends == 1) << c.what;
    }
}

TEST_F(SkidMarkTest, AStraightSkidLaysHalfUnitStripsWhoseTextureRunsOn) {
    // The first call opens the chain and the other 40 add 0.06 each, 2.4 in all. A strip is still
    // stretched at 0.48 and closes at 0.54, which gives four full strips and a last one of 0.24.
    for (int i = 0; i <= 40; i++) {
        SlideTo(0.06f * (float)i, 0.0f);
    }
    int strips = ShownStrips();
    ASSERT_GE(strips, 4);
    float previous_end = 0.0f;
    for (int n = 0; n < strips; n++) {
        float start_u = 0, end_u = 0;
        StripU(n, &start_u, &end_u);
        // The seam test: each strip takes up the texture where the one before left off.
        EXPECT_NEAR(start_u, previous_end, 1e-3f) << "strip " << n;
        EXPECT_NEAR(end_u - start_u, StripLength(n) / 0.05f, 1e-2f) << "strip " << n;
        previous_end = end_u;
        // The last strip is left out of the length bounds because it may be unfinished.
        if (n + 1 < strips) {
            EXPECT_GT(StripLength(n), 0.45f) << "strip " << n;
            EXPECT_LE(StripLength(n), 0.56f) << "strip " << n;
        }
    }
    // The final u times the width gives back the distance slid.
    EXPECT_NEAR(previous_end * 0.05f, 2.4f, 1e-3f);
    EXPECT_EQ(gSkidmarks[0].actor->material, road_skid_);
}

TEST_F(SkidMarkTest, ABendBreaksTheMarkIntoShorterStrips) {
    for (int i = 0; i <= 40; i++) {
        // Each step turns 0.4 radians and covers a chord of about 0.06, just over the minimum
        // step. After four steps a strip is about 0.215 long, and the fifth point lies just over
        // 0.05 off its line, so a new strip begins.
        float a = 0.06f * (float)i / 0.15f;  // a circle of radius 0.15
        SlideTo(0.15f * std::sin(a), 0.15f * (1.0f - std::cos(a)));
    }
    int strips = ShownStrips();
    ASSERT_GE(strips, 6);
    for (int n = 0; n + 1 < strips; n++) {
        EXPECT_LT(StripLength(n), 0.3f) << "strip " << n;
    }
}

TEST_F(SkidMarkTest, StepsUnderTheMinimumAddUp) {
    SlideTo(0.0f, 0.0f);
    SlideTo(0.02f, 0.0f);
    SlideTo(0.04f, 0.0f);
    EXPECT_EQ(ShownStrips(), 0);
    // Measured from the first point, as the two short steps did not move it. The strip covers the
    // whole 0.051.
    SlideTo(0.051f, 0.0f);
    ASSERT_EQ(ShownStrips(), 1);
    EXPECT_NEAR(StripLength(0), 0.051f, 1e-5f);
}

TEST_F(SkidMarkTest, TheHundredAndFirstStripReusesTheFirst) {
    br_vector3 up = V3(0, 1, 0);
    for (int i = 0; i <= kSkidmark_count; i++) {
        // A fresh index on each pass forces a new strip, so 101 passes go once round the ring and
        // one slot further.
        uint16_t strip = kNo_skidmark;
        br_vector3 start{}, last{}, previous = V3((float)i, 0, 0), point = V3((float)i + 0.2f, 0, 0);
        AddSkidmark(&strip, &start, &last, road_skid_, &point, &up, &previous, &up, 0.0f, 0.05f);
        EXPECT_EQ(strip, i % kSkidmark_count);
    }
    EXPECT_EQ(gNext_skidmark, 1);
    // The last strip runs from x = 100 to 100.2, so slot 0 now has its midpoint at 100.1.
    EXPECT_NEAR(gSkidmarks[0].position.v[0], 100.1f, 1e-4f);
}

TEST_F(SkidMarkTest, ASmearedTyreLaysSmearUntilItIsUsedUp) {
    // Five steps of 0.1 should use this up. The first frame lays nothing, and the remaining frames
    // show that the chain has ended.
    car_->smear_left[0] = 0.5f;
    car_->skid_point_set = 0;
    for (int i = 0; i <= 20; i++) {
        car_->car_master_actor->t.t.mat.m[3][2] = -0.1f * (float)i;
        // Cleared again on each pass because a smeared wheel sets its own bit. Left set, it would
        // look like a real slide and go on marking after the smear ran out.
        car_->skid_point_set = 0;
        DoCarWheelSkid(car_.get(), 0);
    }
    int strips = ShownStrips();
    ASSERT_GE(strips, 1);
    EXPECT_EQ(gSkidmarks[0].actor->material, gSkid_materials[0]);
    EXPECT_EQ(car_->smear_left[0], 0.0f);
    float laid = 0.0f;
    for (int n = 0; n < strips; n++) {
        laid += StripLength(n);
    }
    // The tolerance allows one extra step of 0.1, in case rounding leaves a trace of smear after
    // the fifth.
    EXPECT_NEAR(laid, 0.5f, 0.11f);
    EXPECT_EQ(car_->skid_in_progress & 1u, 0u);
    // A wheel in the air lays nothing.
    car_->smear_left[1] = 1.0f;
    // Equal to the rest length, and the comparison is strict, so the wheel counts as off the
    // ground.
    car_->suspension_length[1] = 1.0f;
    DoCarWheelSkid(car_.get(), 1);
    EXPECT_EQ(car_->skid_in_progress & 2u, 0u);
}

TEST_F(SkidMarkTest, DegenerateStripsAndBadIndicesAreHarmless) {
    br_vector3 up = V3(0, 1, 0);
    uint16_t strip = kNo_skidmark;
    br_vector3 start{}, last{}, previous = V3(1, 0, 0), tiny = V3(1.0005f, 0, 0);
    // A length of 0.0005 is under the 0.001 minimum, so the strip is laid as the tiny square and
    // still takes slot 0.
    AddSkidmark(&strip, &start, &last, road_skid_, &tiny, &up, &previous, &up, 0.0f, 0.05f);
    ASSERT_EQ(strip, 0);
    EXPECT_FLOAT_EQ(gSkidmarks[0].actor->t.t.mat.m[0][0], 0.001f);
    // Along the normal: a width direction is still found.
    strip = kNo_skidmark;
    // The rise of 0.005 is under the 0.01 limit, so this is still the same surface, and it is long
    // enough to need a width direction although the cross product is zero.
    br_vector3 along_up = V3(1, 0.005f, 0), flat_start = V3(1, 0, 0);
    br_vector3 steep = V3(0, 1, 0);
    AddSkidmark(&strip, &start, &last, road_skid_, &along_up, &steep, &flat_start, &steep, 0.0f, 0.05f);
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 3; c++) {
            EXPECT_TRUE(std::isfinite(gSkidmarks[1].actor->t.t.mat.m[r][c]));
        }
    }
    br_matrix34 m;
    BrMatrix34Identity(&m);
    SetSkidmarkFromReplay(-1, &m, road_skid_);
    SetSkidmarkFromReplay(kSkidmark_count, &m, road_skid_);
    HideSkidmark(kSkidmark_count);
    HideSkidmark(-5);
    // The two strips laid above are still the only ones shown, so the four calls with bad indices
    // changed nothing.
    EXPECT_EQ(ShownStrips(), 2);
    SetSkidmarkFromReplay(7, &m, road_skid_);
    EXPECT_EQ(ShownStrips(), 3);
    HideSkidmark(7);
    ResetSkidmarks();
    EXPECT_EQ(ShownStrips(), 0);
}

TEST_F(SkidMarkTest, AMissingSmearPictureIsFatalByName) {
    // OILSMEAR.MAT stays registered, so just the second smear has to be built, and its picture is
    // what the fatal text must name.
    BrMaterialRemove(BrMaterialFind("GIBSMEAR.MAT"));
    std::string text = FatalText([] { InitSkids(); });
    EXPECT_NE(text.find("GIBSMEAR.PIX"), std::string::npos) << text;
}

}  // namespace
