// The depth effect on the race's cars at each detail level and on the
// smashables' materials, which the world's actor trees do not hold.
#include <gtest/gtest.h>

#include "cars/car_loader.h"
#include "cars/test_car_test_support.h"
#include "game/depth_effects.h"
#include "game/race_view_test_support.h"
#include "kit/kit.h"
#include "race/race_info.h"
#include "world/smash_specs.h"

namespace {

class DepthEffectMaterialsTest : public RaceViewTest {
  protected:
    void SetUp() override {
        RaceViewTest::SetUp();
        kept_race_info_ = gRace_info;
        gRace_info = tRace_info{};
        ResetSmashMaterialList();
    }
    void TearDown() override {
        ResetSmashMaterialList();
        gRace_info = tRace_info{};  // the test's car is gone
        SetDepthEffect(kDepth_effect_none, nullptr, 3, 3, 0, 0, 0);
        gRace_info = kept_race_info_;
        RaceViewTest::TearDown();
    }
    // A one-face model in its own material.
    br_model* FaceModel(const char* name, br_material* material) {
        br_model* model = BrModelAllocate(name, 3, 1);
        model->faces[0].material = material;
        models_.push_back(model);
        return model;
    }
    static bool Fogged(const br_material* material) { return (material->flags & kMaterial_fog_flag) != 0; }
    tRace_info kept_race_info_;
};

TEST_F(DepthEffectMaterialsTest, EveryDetailLevelOfAGridCarIsFoggedAndTheCarLeftAtLevelZero) {
    // The car stands outside the world's trees: only its grid entry reaches it.
    br_material* near = Material("near", 0xFF0000);
    br_material* far = Material("far", 0x00FF00);
    TestCar car;
    car.Showing(FaceModel("near", near));
    tCar_detail_list details = {};
    details.models[0] = car.car_master_actor->model;
    details.models[1] = FaceModel("far", far);
    car.car_master_actor->user = &details;
    car.car_model_actor = car.car_master_actor;
    car.detail_level_count = 2;
    car.current_detail_level = 1;
    car.car_master_actor->model = details.models[1];
    gRace_info.opponent_count = 2;  // the second entry has no car yet
    gRace_info.opponents[0].car = &car;
    SetDepthEffect(kDepth_effect_fog, nullptr, 3, 3, 0, 0, 0);
    EXPECT_TRUE(Fogged(near));
    EXPECT_TRUE(Fogged(far));
    EXPECT_EQ(car.current_detail_level, 0);
    EXPECT_EQ(car.car_master_actor->model, details.models[0]);
    SetDepthEffect(kDepth_effect_none, nullptr, 3, 3, 0, 0, 0);
    EXPECT_FALSE(Fogged(near));
    EXPECT_FALSE(Fogged(far));
    car.car_master_actor->user = nullptr;
}

TEST_F(DepthEffectMaterialsTest, TheListedSmashMaterialsAreFoggedAndForgottenOnesSkipped) {
    br_material* shard = Material("shard", 0x0000FF);
    br_material* gone = Material("gone", 0x0000FF);
    AddSmashMaterial(shard);
    AddSmashMaterial(gone);
    ForgetSmashMaterial(gone);
    SetDepthEffect(kDepth_effect_darkness, nullptr, 2, 4, 0, 0, 0);
    EXPECT_TRUE(Fogged(shard));
    EXPECT_FALSE(Fogged(gone));
    EXPECT_EQ(gSmash_material_list[1], nullptr);
}

}  // namespace
