/*
 * Throws pieces at flat ground through CreateShrapnel and checks the slots, mask and actors that
 * result, then ages them with MoveShrapnel or places them with SetShrapnelFromReplay. The fixture
 * takes its pool from MakeShrapnelPool and supplies the default material itself, so InitShrapnel
 * is not called. The tests read and set the ring's globals directly.
 */
#include "platform/actor_utilities.h"
#include "world/effects_test_support.h"

namespace {

class ShrapnelTest : public EffectsTest {
  protected:
    void SetUp() override {
        EffectsTest::SetUp();
        MakeShrapnelPool();
        default_material_ = BrMaterialAllocate("M14.MAT");
        gDefault_shrapnel_material = default_material_;
    }
    void TearDown() override {
        EffectsTest::TearDown();
        gDefault_shrapnel_material = nullptr;
        BrMaterialFree(default_material_);
    }
    void Throw(float strength, tCar_spec* a = nullptr, tCar_spec* b = nullptr) {
        br_vector3 point{{1.0f, 2.0f, 3.0f}}, velocity{{0.0f, -1.0f, 0.0f}}, normal{{0.0f, 1.0f, 0.0f}};
        CreateShrapnel(&point, &velocity, &normal, strength, a, b, 0, nullptr);
    }
    br_material* default_material_ = nullptr;
};

TEST_F(ShrapnelTest, TwelvePiecesPerWholeTenOfStrengthAtMostTwenty) {
    // 9.99 is below the threshold, 19.9 counts as one whole ten, and 20 would give 24 but for the
    // cap.
    const struct {
        float strength;
        int pieces;
    } cases[] = {{9.99f, 0}, {10.0f, 12}, {19.9f, 12}, {20.0f, 20}, {100.0f, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strength);
        ResetShrapnel();
        // Set by hand, because ResetShrapnel leaves the ring position alone.
        gNext_shrapnel = 0;
        Throw(c.strength);
        EXPECT_EQ(CountBits(gShrapnel_mask), c.pieces);
        EXPECT_EQ(gNext_shrapnel, c.pieces);
    }
}

TEST_F(ShrapnelTest, TheThirtyFirstPieceTakesTheOldestSlotAndPiecesJoinTheScene) {
    Throw(20.0f);
    Throw(12.0f);  // slots 20..29, then 0 and 1 again
    EXPECT_EQ(CountBits(gShrapnel_mask), kShrapnel_count);
    EXPECT_EQ(gNext_shrapnel, 2);
    for (const tShrapnel& s : gShrapnel) {
        EXPECT_EQ(s.actor->parent, gNon_track_actor);
        EXPECT_EQ(s.actor->t.t.mat.m[3][2], 3.0f);
    }
}

TEST_F(ShrapnelTest, ACarWithoutShrapnelMaterialsThrowsTheDefaultOne) {
    // Both cars have a count of zero, so whichever one the random pick names, the default material
    // results.
    tCar_spec bare{};
    Throw(20.0f, &bare, &bare);
    for (int n = 0; n < 20; n++) {
        EXPECT_EQ(gShrapnel[n].actor->material, default_material_);
    }
}

TEST_F(ShrapnelTest, PiecesFlyForASecondThenLeaveTheScene) {
    Throw(10.0f);
    gPhysics_time_left = 1;
    int frames = 0;
    while (gShrapnel_mask != 0 && frames < 100) {
        MoveShrapnel(40);
        frames++;
    }
    // Age is 1000 after 25 ageing frames, which is not yet over the limit; the 26th makes it 1040.
    EXPECT_EQ(frames, 28);  // the birth frame, 26 frames to pass 1000 ms, one to take it away
    for (const tShrapnel& s : gShrapnel) {
        EXPECT_EQ(s.actor->parent, nullptr);
    }
}

TEST_F(ShrapnelTest, ReplayRecordsOutsideThePoolAreIgnored) {
    br_vector3 p{{1.0f, 1.0f, 1.0f}};
    SetShrapnelFromReplay(kShrapnel_count, &p, 0, nullptr);
    SetShrapnelFromReplay(0x7FFF, &p, 0, nullptr);
    // The low 15 bits of -1 name slot 0x7FFF, but the sign alone is enough to refuse it.
    SetShrapnelFromReplay(-1, &p, 0, nullptr);
    EXPECT_EQ(gShrapnel_mask, 0u);
    SetShrapnelFromReplay(0x8000 | 5, &p, 300, default_material_);
    EXPECT_EQ(gShrapnel_mask, 1u << 5);
    EXPECT_EQ(gShrapnel[5].age, 300);
}

}  // namespace
