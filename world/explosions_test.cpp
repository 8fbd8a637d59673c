#include "platform/actor_utilities.h"
#include "platform/game_clock.h"
#include "world/effects_test_support.h"
#include "world/smash_specs.h"

namespace {

class ExplosionTest : public EffectsTest {
  protected:
    void SetUp() override {
        EffectsTest::SetUp();
        InitExplosions();
        for (int f = 0; f < 4; f++) {
            pictures_[f] = BrPixelmapAllocate(BR_PMT_RGB_565, 8, 8, nullptr, 0);
            frames_[f].value = 100;
            frames_[f].pixelmap = pictures_[f];
        }
        spec_.count_range[0] = spec_.count_range[1] = 1;
        spec_.frame_period_ms[0] = spec_.frame_period_ms[1] = 100;
        spec_.scale[0] = spec_.scale[1] = 1.0f;
        spec_.frame_count = 4;
        spec_.frames = frames_;
        list_.count = 1;
        list_.specs = &spec_;
        target_ = BrActorAdd(gNon_track_actor, BrActorAllocate(BR_ACTOR_NONE, nullptr));
        target_->t.t.mat.m[3][2] = -5.0f;
        bounds_.min = br_vector3{{-1.0f, -1.0f, -1.0f}};
        bounds_.max = br_vector3{{1.0f, 1.0f, 1.0f}};
        Now(1000, false);
    }
    void TearDown() override {
        ResetExplosions();
        for (tExplosion& e : gExplosions) {
            BrActorFree(e.sprite);
        }
        EffectsTest::TearDown();
        for (br_pixelmap* p : pictures_) {
            BrPixelmapFree(p);
        }
        gFrame_start_time = gFrame_time = 0;
        gReplay_time = 0;
    }
    // The game clock at ms; a playing replay also puts every sprite in sight.
    void Now(uint32_t ms, bool replay) {
        gAction_replay_playing = replay;
        gReplay_time = ms;
        gFrame_start_time = ms;
        gFrame_time = 0;
    }
    br_pixelmap* pictures_[4] = {};
    tDebris_frame frames_[4];
    tDebris_spec spec_{};
    tDebris_list list_{};
    br_actor* target_ = nullptr;
    br_bounds3 bounds_{};
};

TEST_F(ExplosionTest, WithAllFiftyShowingABurstStartsNothing) {
    for (int i = 0; i < kExplosion_count; i++) {
        SpawnDebris(&list_, target_, &bounds_, nullptr);
    }
    for (const tExplosion& e : gExplosions) {
        ASSERT_NE(e.start_time, 0);
    }
    tExplosion before[kExplosion_count];
    std::memcpy(before, gExplosions, sizeof before);
    SpawnDebris(&list_, target_, &bounds_, nullptr);
    EXPECT_EQ(std::memcmp(before, gExplosions, sizeof before), 0);
    // A finished one is taken again.
    Now(1500, true);
    ProcessExplosions();
    SpawnDebris(&list_, target_, &bounds_, nullptr);
    EXPECT_EQ(gExplosions[1].start_time, 1500);
}

TEST_F(ExplosionTest, NoActorOrANoneCountStartsNothing) {
    SpawnDebris(&list_, nullptr, &bounds_, nullptr);
    spec_.count_range[1] = spec_.count_range[0] = 0;
    SpawnDebris(&list_, target_, &bounds_, nullptr);
    for (const tExplosion& e : gExplosions) {
        EXPECT_EQ(e.start_time, 0);
    }
}

TEST_F(ExplosionTest, AHiddenSpriteComesBackAtTheRightFrameAndFollowsItsActor) {
    SpawnDebris(&list_, target_, &bounds_, nullptr);
    tExplosion* e = &gExplosions[0];
    target_->t.t.mat.m[3][2] = 5.0f;  // behind the camera
    Now(1050, false);
    ProcessExplosions();
    EXPECT_EQ(e->sprite->parent, nullptr);
    target_->t.t.mat.m[3][2] = -5.0f;
    Now(1250, false);
    ProcessExplosions();
    EXPECT_EQ(e->sprite->parent, gNon_track_actor);
    EXPECT_EQ(e->current_frame, 2);
    EXPECT_EQ(e->sprite->material->colour_map, pictures_[2]);
    target_->t.t.mat.m[3][0] = 3.0f;
    ProcessExplosions();
    EXPECT_FLOAT_EQ(e->sprite->t.t.mat.m[3][0], 3.0f + e->offset.v[0]);
    Now(1400, true);
    ProcessExplosions();
    EXPECT_EQ(e->sprite->parent, nullptr);
    EXPECT_EQ(e->finished, 1);
}

TEST_F(ExplosionTest, ReplayRecordsOutsideThePoolAreIgnored) {
    tExplosion record{};
    record.start_time = 5;
    record.frame_count = 100;
    SetExplosionFromReplay(kExplosion_count, &record);
    SetExplosionFromReplay(-1, &record);
    for (const tExplosion& e : gExplosions) {
        EXPECT_EQ(e.start_time, 0);
    }
    br_actor* sprite = gExplosions[3].sprite;
    SetExplosionFromReplay(3, &record);
    EXPECT_EQ(gExplosions[3].sprite, sprite);
    EXPECT_EQ(gExplosions[3].frame_count, 10);
}

}  // namespace
