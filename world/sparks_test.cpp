/*
 * Checks the spark pool and the shaded line through the globals and pixels they leave behind. The
 * pool tests make sparks through the contact functions, NewSpark or SetSparkFromReplay, then read
 * gSpark_mask, gSparks and gNext_spark. Those about motion and lifetime step time with
 * RenderEffectsFrame in frames of 40 ms. The line tests bypass the pool: they set the projection,
 * draw between camera-space points into a cleared target and look at its pixels. Tests that run
 * several contact cases empty the pool and rewind the ring between them, because that state is
 * global.
 */
#include "world/sparks.h"

#include <cmath>
#include <limits>

#include "cars/test_car_test_support.h"
#include "platform/actor_utilities.h"
#include "world/effects_test_support.h"

namespace {

class SparksTest : public EffectsTest {
  protected:
    // Pushes straight up at a point five units down negative z, so strength is the whole length of
    // the impulse. The velocity is a by-value copy, so whatever the contact function does to it
    // stays in this call.
    void Scrape(float strength, float factor, br_vector3 velocity = br_vector3{{3.0f, 0.0f, 1.0f}}) {
        br_vector3 point{{0.0f, 0.0f, -5.0f}};
        br_vector3 impulse{{0.0f, strength, 0.0f}};
        CreateSparksFromWorldContact(&point, &velocity, &impulse, factor, car_.get());
    }
};

TEST_F(SparksTest, AScrapeBelowTenMakesWorldSparksOnlyAndNoShrapnel) {
    MakeShrapnelPool();
    // The limit applies to strength times factor: 9.9 x 1 = 9.9 and 19 x 0.5 = 9.5 stay under ten,
    // while 10 x 1 = 10 and 40 x 0.5 = 20 reach it. Exactly ten already counts as reaching it.
    const struct {
        float strength, factor;
        bool attached_and_shrapnel;
    } cases[] = {{9.9f, 1.0f, false}, {19.0f, 0.5f, false}, {10.0f, 1.0f, true}, {40.0f, 0.5f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strength * c.factor);
        ResetSparks();
        gNext_spark = 0;
        ResetShrapnel();
        Scrape(c.strength, c.factor);
        int attached = 0, world = 0;
        for (int n = 0; n < kSpark_count; n++) {
            // A slot counts only while its mask bit is set, so the car pointer of a free slot is
            // not looked at.
            if (gSpark_mask & (1u << n)) {
                (gSparks[n].car != nullptr ? attached : world)++;
            }
        }
        // Only an upper bound, so a case that makes no world sparks passes too.
        EXPECT_LE(world, 10);
        EXPECT_EQ(attached > 0, c.attached_and_shrapnel);
        EXPECT_EQ(gShrapnel_mask != 0, c.attached_and_shrapnel);
    }
}

TEST_F(SparksTest, ACarScrapeBelowTenMakesNothingAndAboveAttachesToThePlayersCar) {
    MakeShrapnelPool();
    TestCar other(eDriver_oppo);
    other.Under(gNon_track_actor);
    br_vector3 point{{0.0f, 0.0f, -5.0f}}, velocity{{1.0f, 0.0f, 0.0f}}, impulse{{9.99f, 0.0f, 0.0f}};
    CreateSparksFromCarContact(&point, &velocity, &impulse, &other, car_.get());
    EXPECT_EQ(gSpark_mask, 0u);
    EXPECT_EQ(gShrapnel_mask, 0u);
    // The first contact, at 9.99, must have taken no slot, or the sparks of this one would not
    // begin at slot 0 as checked below.
    impulse.v[0] = 25.0f;
    CreateSparksFromCarContact(&point, &velocity, &impulse, &other, car_.get());
    // The fraction is dropped: 25 / 10 counts as 2, which gives 5.
    EXPECT_EQ(CountBits(gSpark_mask), 5);  // 3 + 25 / 10
    EXPECT_EQ(gSparks[0].car, car_.get());
    EXPECT_EQ(CountBits(gShrapnel_mask), 20);
}

TEST_F(SparksTest, TwoRecordsThatAreNoCarsSparkOnlyWhenOneIsFlagged) {
    MakeShrapnelPool();
    // The third value is the bit next to the flag. It shows that this one bit is tested, not
    // merely whether the flags are non-zero.
    for (uint32_t flags : {0u, kCar_flag_sparky, kCar_flag_sparky >> 1}) {
        SCOPED_TRACE(flags);
        ResetSparks();
        gNext_spark = 0;
        TestCar a(4), b(4);
        a.Under(gNon_track_actor);
        b.Under(gNon_track_actor);
        b.car_flags = flags;
        br_vector3 point{{0.0f, 0.0f, -5.0f}}, velocity{{1.0f, 0.0f, 0.0f}}, impulse{{25.0f, 0.0f, 0.0f}};
        CreateSparksFromCarContact(&point, &velocity, &impulse, &a, &b);
        EXPECT_EQ(CountBits(gSpark_mask), flags == kCar_flag_sparky ? 5 : 0);
    }
}

// None of these impulses has a usable direction. The velocity is compared exactly, not within a
// tolerance, because it has to come back untouched from both contact functions.
TEST_F(SparksTest, AZeroOrNonFiniteImpulseMakesNoSparksAndLeavesTheVelocity) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const br_vector3 impulses[] = {{{0.0f, 0.0f, 0.0f}}, {{nan, 1.0f, 0.0f}}, {{0.0f, inf, 0.0f}}};
    for (const br_vector3& impulse : impulses) {
        br_vector3 point{{0.0f, 0.0f, -5.0f}}, velocity{{3.0f, -1.0f, 2.0f}};
        CreateSparksFromWorldContact(&point, &velocity, &impulse, 5.0f, car_.get());
        CreateSparksFromCarContact(&point, &velocity, &impulse, car_.get(), car_.get());
        EXPECT_EQ(gSpark_mask, 0u);
        EXPECT_EQ(velocity.v[0], 3.0f);
        EXPECT_EQ(velocity.v[1], -1.0f);
        EXPECT_EQ(velocity.v[2], 2.0f);
    }
}

TEST_F(SparksTest, TheThirtyThirdSparkTakesTheFirstSlot) {
    for (int i = 0; i < kSpark_count; i++) {
        // The x position carries the index, so the checks below can tell which spark a slot holds.
        NewSpark(kSpark_life_ms)->position = br_vector3{{(float)i, 0.0f, 0.0f}};
    }
    EXPECT_EQ(gSpark_mask, 0xFFFFFFFFu);
    EXPECT_EQ(gNext_spark, 0);
    // Slot 0 is still alive here, and is overwritten all the same. Slot 1 keeps its spark, so only
    // one is lost.
    NewSpark(kSpark_life_ms)->position = br_vector3{{99.0f, 0.0f, 0.0f}};
    EXPECT_EQ(gSparks[0].position.v[0], 99.0f);
    EXPECT_EQ(gSparks[1].position.v[0], 1.0f);
    EXPECT_EQ(gNext_spark, 1);
}

TEST_F(SparksTest, TheStreakGrowsForAHundredAndFiftyMsThenKeepsItsLength) {
    tSpark* s = NewSpark(kSpark_life_ms);
    // Clears the time owed from birth, so that the age after each frame is a plain multiple of 40
    // ms.
    s->pending_time = 0;
    s->position = br_vector3{{0.0f, 0.0f, -5.0f}};
    s->velocity = br_vector3{{2.0f, 0.0f, 0.0f}};
    s->surface_normal = br_vector3{{0.0f, 1.0f, 0.0f}};
    for (int frame = 1; frame <= 8; frame++) {
        // Taken before the frame, since the tail follows the velocity used for the move and the
        // frame may change it.
        br_vector3 v = s->velocity;
        v.v[1] = 0.0f;  // the part along the normal goes before the move
        RenderEffectsFrame(40);
        // The third frame gives 120 ms and the fourth is held at 150 instead of 160. In the first
        // frame, x velocity 2 gives a tail of -2 x 40 / 1000 = -0.08.
        float age = std::fmin(150.0f, 40.0f * frame);
        SCOPED_TRACE(frame);
        EXPECT_NEAR(s->tail.v[0], -v.v[0] * age / 1000.0f, 1e-5f);
        EXPECT_NEAR(s->tail.v[2], -v.v[2] * age / 1000.0f, 1e-5f);
    }
}

TEST_F(SparksTest, ASparkWithANormalSlidesInItsPlaneAndOneWithoutFalls) {
    tSpark* sliding = NewSpark(kSpark_life_ms);
    sliding->pending_time = 0;
    sliding->position = br_vector3{{0.0f, 0.0f, -5.0f}};
    sliding->velocity = br_vector3{{1.0f, 0.0f, 0.0f}};
    sliding->surface_normal = br_vector3{{0.0f, 1.0f, 0.0f}};
    tSpark* falling = NewSpark(kSpark_life_ms);
    *falling = *sliding;
    // Must follow the copy, which would bring the normal back. It leaves the normal as the only
    // difference between the two sparks.
    falling->surface_normal = br_vector3{{0.0f, 0.0f, 0.0f}};
    for (int frame = 0; frame < 10; frame++) {
        RenderEffectsFrame(40);
    }
    EXPECT_EQ(gSparks[0].position.v[1], 0.0f);
    EXPECT_LT(gSparks[1].position.v[1], -0.002f);
}

TEST_F(SparksTest, ASparkDiesAfterItsLifeAndTheReplayFreezesSparks) {
    tSpark* s = NewSpark(kSpark_life_ms);
    s->pending_time = 0;
    s->position = br_vector3{{0.0f, 0.0f, -5.0f}};
    s->velocity = br_vector3{{1.0f, 1.0f, 0.0f}};
    RenderEffectsFrame(40);
    gAction_replay_playing = 1;
    br_vector3 kept = s->position;
    int life = s->life;
    // These 30 frames add up to 1200 ms, more than a whole life of 1000 ms, so a spark that aged
    // during the replay would be gone by the end.
    for (int frame = 0; frame < 30; frame++) {
        RenderEffectsFrame(40);
    }
    EXPECT_EQ(std::memcmp(&kept, &s->position, sizeof kept), 0);
    EXPECT_EQ(s->life, life);
    EXPECT_EQ(gSpark_mask, 1u);
    gAction_replay_playing = 0;
    // One live frame has used 40 ms, so 960 ms remain, or 24 frames. The limit of 30 only keeps a
    // spark that never dies from hanging the test.
    for (int frame = 0; frame < 30 && gSpark_mask != 0; frame++) {
        RenderEffectsFrame(40);
    }
    EXPECT_EQ(gSpark_mask, 0u);
}

TEST_F(SparksTest, ReplayRecordsOutsideThePoolAreIgnored) {
    br_vector3 p{{1.0f, 2.0f, 3.0f}}, tail{{0.0f, 0.0f, 0.0f}};
    // The low bytes are 32, the first slot past the end, and 255 twice. The last two also have
    // bits set above the low byte.
    for (int id : {32, 0x1FF, -1}) {
        SetSparkFromReplay(id, &p, &tail);
    }
    EXPECT_EQ(gSpark_mask, 0u);
    // Low byte 3 is the slot and the next byte, 1, is the kind.
    SetSparkFromReplay(0x103, &p, &tail);
    EXPECT_EQ(gSpark_mask, 1u << 3);
    EXPECT_EQ(gSparks[3].kind, 1);
    EXPECT_EQ(gSparks[3].position.v[2], 3.0f);
}

// The shaded line through a small target: a table whose row r maps every
// pixel to index r, drawn with the grey palette.
class ShadedLineTest : public EffectsTest {
  protected:
    // The base set-up runs first, since the camera and both buffers come from it. With no palette
    // an entry is shown as a grey of its own value, so a pixel tells which table row drew it.
    // All-ones depth is the farthest value, which lets the first streak pass everywhere.
    void SetUp() override {
        EffectsTest::SetUp();
        BrRenderPaletteSet(nullptr);
        table_ = BrPixelmapAllocate(BR_PMT_INDEX_8, 256, 256, nullptr, 0);
        for (int r = 0; r < 256; r++) {
            for (int i = 0; i < 256; i++) {
                // Steps by row_bytes, as a pixelmap row may be longer than its width. Equal
                // entries across a row make the result independent of the pixel drawn over.
                static_cast<uint8_t*>(table_->pixels)[r * table_->row_bytes + i] = (uint8_t)r;
            }
        }
        SetShadedLineProjection(static_cast<br_camera*>(camera_->type_data), colour_);
        BrPixelmapFill(colour_, 0);
        BrPixelmapFill(depth_, 0xFFFFFFFFu);
    }
    void TearDown() override {
        BrPixelmapFree(table_);
        EffectsTest::TearDown();
    }
    // Reads the lowest five bits, enough for a grey, and stretches 0..31 to 0..255; 16 becomes
    // 131.
    int Grey(int x, int y) { return (Pixel(x, y) & 31) * 255 / 31; }
    // Relies on a target cleared to 0. A streak pixel that comes out as 0 is not counted.
    int Changed() {
        int n = 0;
        for (int y = 0; y < kHeight; y++) {
            for (int x = 0; x < kWidth; x++) {
                n += Pixel(x, y) != 0;
            }
        }
        return n;
    }
    br_pixelmap* table_ = nullptr;
};

TEST_F(ShadedLineTest, AStreakRunsThroughTheRowsFromTailToHead) {
    // y = 0 at depth 2: the middle row, from x -1.5 to 1.5 (pixels 2 .. 14).
    br_vector3 tail{{-1.5f, 0.0f, -2.0f}}, head{{1.5f, 0.0f, -2.0f}};
    // With 256 rows the last point lands at 0.999 x 256 = 255.7, so row 255 and still inside the
    // table.
    EXPECT_EQ(DrawShadedLine3D(&tail, &head, colour_, depth_, table_), 1);
    int y = kHeight / 2;
    int last = -1;
    for (int x = 2; x <= 13; x++) {
        SCOPED_TRACE(x);
        EXPECT_GE(Grey(x, y), last);
        last = Grey(x, y);
    }
    EXPECT_LT(Grey(2, y), 16);
    EXPECT_GT(Grey(13, y), 200);
}

TEST_F(ShadedLineTest, AStreakIsDepthTested) {
    br_vector3 tail{{-1.5f, 0.0f, -2.0f}}, head{{1.5f, 0.0f, -2.0f}};
    BrPixelmapFill(depth_, 100);  // a wall nearer than the streak
    EXPECT_EQ(DrawShadedLine3D(&tail, &head, colour_, depth_, table_), 0);
    EXPECT_EQ(Changed(), 0);
    BrPixelmapFill(depth_, 0xFFFFFFFFu);
    DrawShadedLine3D(&tail, &head, colour_, depth_, table_);
    EXPECT_GE(Changed(), 12);
    // The streak's own depth now stops a second one behind it.
    BrPixelmapFill(colour_, 0);
    // Twice as far and twice as wide, so it projects onto the same pixels as the near streak and
    // is hidden along its whole length.
    br_vector3 far_tail{{-3.0f, 0.0f, -4.0f}}, far_head{{3.0f, 0.0f, -4.0f}};
    EXPECT_EQ(DrawShadedLine3D(&far_tail, &far_head, colour_, depth_, table_), 0);
    EXPECT_EQ(Changed(), 0);
}

TEST_F(ShadedLineTest, ASegmentBehindTheHitherPlaneOrOffScreenDrawsNothing) {
    const struct {
        br_vector3 a, b;
    } cases[] = {
        {{{0.0f, 0.0f, 1.0f}}, {{0.5f, 0.0f, -0.05f}}},    // behind the hither plane
        {{{30.0f, 0.0f, -2.0f}}, {{40.0f, 1.0f, -2.0f}}},  // off to the right
        {{{-1.0f, 9.0f, -2.0f}}, {{1.0f, 8.0f, -2.0f}}},   // above
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DrawShadedLine3D(&c.a, &c.b, colour_, depth_, table_), 0);
    }
    EXPECT_EQ(Changed(), 0);
    // One end behind: drawn up to the plane.
    br_vector3 behind{{0.0f, 0.0f, 1.0f}}, ahead{{0.0f, -1.0f, -2.0f}};
    // The end at z = 1 lies behind the eye and cannot be projected, so the segment has to be cut
    // at the hither plane first.
    EXPECT_EQ(DrawShadedLine3D(&behind, &ahead, colour_, depth_, table_), 1);
    EXPECT_GT(Changed(), 0);
}

}  // namespace
