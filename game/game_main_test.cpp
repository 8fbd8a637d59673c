// The game's lights and roots.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/game_main.h"
#include "kit/kit.h"
#include "platform/platform_test_support.h"
#include "platform/shared_records.h"
#include "race/general_tables.h"
#include "race/race_state.h"

namespace {

// Every test starts with its own empty root actor in gRoot_actor, which CreateCameras,
// CreateRootActors and AttachGameLights hang their actors under.
class SceneSetUpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gRoot_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        ASSERT_NE(gRoot_actor, nullptr);
    }
    void TearDown() override {
        // The lights are switched off while their actors still exist, since freeing the root
        // further down also frees a light attached to it.
        for (int i = 0; i < gLight_count; i++) {
            BrLightDisable(gLights[i]);
        }
        gLight_count = 0;
        // Cameras outside the tree first: the root takes the others with it.
        for (br_actor*& camera : gCamera_list) {
            // CreateCameras leaves gCamera_list[0] without a parent, so freeing the root would not
            // reach it. The test has to come before the root is freed, because it reads the parent
            // of each camera.
            if (camera != nullptr && camera->parent == nullptr) {
                BrActorFree(camera);
            }
            camera = nullptr;
        }
        BrActorFree(gRoot_actor);
        gRoot_actor = nullptr;
        // These pointed into the freed tree, so they are cleared before the next test.
        gCamera = nullptr;
        gRearview_camera = nullptr;
        gSelf = nullptr;
    }
};

TEST_F(SceneSetUpTest, TheCamerasTakeTheGeneralValues) {
    float saved_angle = gCamera_angle;
    float saved_hither = gCamera_hither;
    float saved_yon = gYon;
    gCamera_angle = 90.0f;
    gCamera_hither = 0.5f;
    gYon = 200.0f;
    CreateCameras();
    ASSERT_NE(gCamera, nullptr);
    EXPECT_EQ(gCamera, gCamera_list[1]);
    EXPECT_EQ(gCamera->parent, gRoot_actor);
    EXPECT_EQ(gCamera_list[0]->parent, nullptr);
    ASSERT_NE(gRearview_camera, nullptr);
    EXPECT_EQ(gRearview_camera->parent, gRoot_actor);
    const br_camera* race = static_cast<const br_camera*>(gCamera->type_data);
    const br_camera* rear = static_cast<const br_camera*>(gRearview_camera->type_data);
    EXPECT_EQ(race->type, BR_CAMERA_PERSPECTIVE);
    // 90 x 182.0444 is 16383.996, and the fraction is cut off rather than rounded up to 16384.
    EXPECT_EQ(race->field_of_view, 16383);  // 90 x 182.0444, whole
    EXPECT_FLOAT_EQ(race->hither_z, 0.5f);
    EXPECT_FLOAT_EQ(race->yon_z, 200.0f);
    // The rear-view camera sees half as far: a gYon of 200 gives it 100.
    EXPECT_FLOAT_EQ(rear->yon_z, 100.0f);
    EXPECT_FLOAT_EQ(race->aspect, 640.0f / 480.0f);
    gCamera_angle = saved_angle;
    gCamera_hither = saved_hither;
    gYon = saved_yon;
}

TEST_F(SceneSetUpTest, TheCarRootHasFourChildren) {
    CreateRootActors();
    ASSERT_NE(gSelf, nullptr);
    EXPECT_EQ(gSelf->parent, gRoot_actor);
    EXPECT_STREQ(gSelf->identifier, "self");
    // The count includes gSelf itself, so its four children make 5.
    EXPECT_EQ(BrActorCount(gSelf), 5u);
}

TEST_F(SceneSetUpTest, TheLightsHangUnderTheRootWithoutTheirFirstChild) {
    br_actor* light = BrActorAllocate(BR_ACTOR_LIGHT, nullptr);
    ASSERT_NE(light, nullptr);
    // The light gets a child only so that its removal by AttachGameLights can be seen.
    BrActorAdd(light, BrActorAllocate(BR_ACTOR_NONE, nullptr));
    gLights[0] = light;
    gLight_count = 1;
    // Counted beforehand, so the check holds whatever number of lights is already on.
    br_uint32 enabled = BrLightEnabledCount();
    AttachGameLights();
    EXPECT_EQ(light->parent, gRoot_actor);
    EXPECT_EQ(light->children, nullptr);
    EXPECT_EQ(BrLightEnabledCount(), enabled + 1);
}

TEST(QuitGameTest, AQuitDuringTheShutdownEndsWith702) {
    ResetPlatformForTest();
    // The quit request waits in the queue: the shutdown's message drain
    // takes it and quits again.
    HostPostQuit();
    EXPECT_EQ(ExitCodeOf([] { QuitGame(); }), kExit_shutdown_reentered);
    EndPlatformTest();
}

TEST(QuitGameTest, AnOrderlyQuitEndsWithZero) {
    ResetPlatformForTest();
    // No quit request is waiting here, so the message drain finds nothing to re-enter the
    // shutdown.
    EXPECT_EQ(ExitCodeOf([] { QuitGame(); }), 0);
    EndPlatformTest();
}

}  // namespace
