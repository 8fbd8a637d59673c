// Shared fixture of the effect tests: the kit's renderer, a world root with
// the non-track actor, a camera at the origin looking along -z, and one car
// (the player's and the viewed one) with its actor and a physics body; every
// effect pool empty and the generator seeded.
#ifndef WORLD_EFFECTS_TEST_SUPPORT_H
#define WORLD_EFFECTS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "cars/car.h"
#include "cars/test_car_test_support.h"
#include "game/depth_effects.h"
#include "game/game_main.h"
#include "game/options.h"
#include "kit/registry.h"
#include "kit/render.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/platform_test_support.h"
#include "platform/random.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "world/effects.h"
#include "world/sparks.h"

class EffectsTest : public ::testing::Test {
  protected:
    enum { kWidth = 16, kHeight = 16 };

    void SetUp() override {
        ResetPlatformForTest();
        BrRegistriesClear();
        ASSERT_EQ(BrRendererBegin(BR_PMT_RGB_565, BR_PMT_DEPTH_16, nullptr, 0), (br_error)BRE_OK);
        colour_ = BrPixelmapAllocate(BR_PMT_RGB_565, kWidth, kHeight, nullptr, 0);
        depth_ = BrPixelmapMatch(colour_, BR_PMMATCH_DEPTH_16);
        // The race view's origin: the centre.
        colour_->origin_x = kWidth / 2;
        colour_->origin_y = kHeight / 2;
        gRoot_actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        gNon_track_actor = BrActorAdd(gRoot_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
        gEffects_actor = BrActorAdd(gRoot_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
        camera_ = BrActorAdd(gRoot_actor, BrActorAllocate(BR_ACTOR_CAMERA, nullptr));
        br_camera* c = static_cast<br_camera*>(camera_->type_data);
        c->type = BR_CAMERA_PERSPECTIVE;
        c->field_of_view = BR_ANGLE_DEG(90);
        c->hither_z = 0.1f;
        c->yon_z = 100.0f;
        c->aspect = 1.0f;
        gCamera = camera_;
        BrMatrix34Identity(&gCamera_to_world);
        car_ = std::make_unique<TestCar>(eDriver_local_human);
        car_->Under(gNon_track_actor).WithBody();
        body_ = car_->body;
        body_->surface_level = kNo_surface_level;
        BrMatrix34Identity(&body_->matrix);
        gSelf_car_spec = gViewed_car = car_.get();
        gSmoke_on = 1;
        gAction_replay_playing = 0;
        gPhysics_time_left = 1;
        ResetSparks();
        gNext_spark = 0;
        gSmoke_puff_mask = 0;
        gNext_smoke_puff = 0;
        gSmoke_column_mask = 0;
        gNext_smoke_column = 0;
        gShrapnel_mask = 0;
        gNext_shrapnel = 0;
        std::memset(gShrapnel, 0, sizeof gShrapnel);
        std::memset(gSmoke_columns, 0, sizeof gSmoke_columns);
        std::memset(gExplosions, 0, sizeof gExplosions);
        gSplash_mask = 0;
        gNext_splash = 0;
        gSplash_image_count = 0;
        std::memset(gSplashes, 0, sizeof gSplashes);
        SeedRandom(1);
    }
    void TearDown() override {
        for (tShrapnel& s : gShrapnel) {
            if (s.actor != nullptr) {
                if (s.actor->parent != nullptr) {
                    BrActorRemove(s.actor);
                }
                BrActorFree(s.actor);
            }
        }
        std::memset(gShrapnel, 0, sizeof gShrapnel);
        std::memset(gSmoke_columns, 0, sizeof gSmoke_columns);
        std::memset(gExplosions, 0, sizeof gExplosions);
        std::memset(gSplashes, 0, sizeof gSplashes);
        gShrapnel_mask = gSmoke_column_mask = gSplash_mask = gSmoke_puff_mask = 0;
        gSplash_image_count = 0;
        ResetSparks();
        gAction_replay_playing = 0;
        gSelf_car_spec = gViewed_car = nullptr;
        gCamera = nullptr;
        BrActorFree(gRoot_actor);
        gRoot_actor = gNon_track_actor = gEffects_actor = nullptr;
        BrPixelmapFree(depth_);
        BrPixelmapFree(colour_);
        BrRendererEnd();
        BrRegistriesClear();
        EndPlatformTest();
    }
    // A new pool of fragment actors (no models: the data folder has none).
    void MakeShrapnelPool() {
        for (tShrapnel& s : gShrapnel) {
            s.actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
            s.spin_axis = br_vector3{{1.0f, 0.0f, 0.0f}};
        }
    }
    int CountBits(uint32_t mask) { return __builtin_popcount(mask); }
    // Draws the sparks or smoke of one frame through the fixture's camera.
    void RenderEffectsFrame(uint32_t frame_time) {
        BrSceneBegin(gRoot_actor, camera_, colour_, depth_);
        RenderSparks(colour_, depth_, camera_, &gCamera_to_world, frame_time);
        RenderSmoke(colour_, depth_, camera_, &gCamera_to_world, frame_time);
        BrSceneEnd();
    }
    // Pixels and depths by their place from the top left (what the scenes
    // queued drawn first).
    uint16_t Pixel(int x, int y) {
        BrRenderFlush();
        uint16_t p;
        std::memcpy(&p, static_cast<uint8_t*>(colour_->pixels) + y * colour_->row_bytes + 2 * x, 2);
        return p;
    }
    void SetDepth(int x, int y, uint16_t value) {
        BrRenderFlush();
        std::memcpy(static_cast<uint8_t*>(depth_->pixels) + y * depth_->row_bytes + 2 * x, &value, 2);
    }

    br_pixelmap* colour_ = nullptr;
    br_pixelmap* depth_ = nullptr;
    br_actor* camera_ = nullptr;
    std::unique_ptr<TestCar> car_;
    tCollision_object* body_ = nullptr;  // the car's
};

#endif
