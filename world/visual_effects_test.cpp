// The whole effects scene: every pool kept full for many frames.
#include <cstring>
#include <vector>

#include "kit/kit_memory.h"
#include "platform/actor_utilities.h"
#include "platform/game_clock.h"
#include "platform/win32_main.h"
#include "world/effects_test_support.h"
#include "world/smash_specs.h"

namespace {

// Counts the kit's allocations while installed.
const br_allocator* gPrevious_allocator = nullptr;
int gAllocations = 0;
// Counts the call, then forwards it to the allocator that was in place before. gPrevious_allocator
// must therefore be set before kCounting is installed, or the first call goes through a null
// pointer.
void* CountingAllocate(br_size_t size, br_uint8 mem_class) {
    gAllocations++;
    return gPrevious_allocator->allocate(size, mem_class);
}
// Blocks always come from and return to the previous allocator, so a block may be allocated before
// the swap and freed during it, or the reverse. Frees are not counted.
void CountingFree(void* block) { gPrevious_allocator->free(block); }
br_size_t CountingInquire(br_uint8 mem_class) { return gPrevious_allocator->inquire(mem_class); }
br_uint32 CountingAlign(br_uint8 mem_class) { return gPrevious_allocator->align(mem_class); }
const br_allocator kCounting = {"counting", CountingAllocate, CountingFree, CountingInquire, CountingAlign};

// Fixture that holds one emitter for each kind of effect and a Frame() step that refills, advances
// and draws them all.
class VisualEffectsSceneTest : public EffectsTest {
  protected:
    void SetUp() override {
        EffectsTest::SetUp();
        MakeShrapnelPool();
        smoke_picture_ = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 4, nullptr, 0);
        BrPixelmapFill(smoke_picture_, 0xFFFF);
        InitSmokeSprites(smoke_picture_);
        splash_picture_ = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 4, nullptr, 0);
        InitSplashSprites(&splash_picture_, 1);
        InitExplosions();
        frame_.value = 100;
        frame_.pixelmap = smoke_picture_;
        // Both ends of each range are equal, so a range holds a single value: 50 pieces, 40 ms a
        // frame, scale 1.
        spec_.count_range[0] = spec_.count_range[1] = 50;
        spec_.frame_period_ms[0] = spec_.frame_period_ms[1] = 40;
        spec_.scale[0] = spec_.scale[1] = 1.0f;
        spec_.frame_count = 1;
        spec_.frames = &frame_;
        // The list points at spec_, which points at frame_, which points at the smoke picture. All
        // are held by the fixture, so the chain stays valid for the whole test.
        list_ = tDebris_list{1, &spec_};
        model_ = BrModelAllocate("scene columns", 1, 1);
        model_->vertices[0].p = br_vector3{{0.0f, 0.0f, -3.0f}};
        object_ = BrActorAdd(gNon_track_actor, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
        object_->model = model_;
        car_->shrapnel_material_count = 0;
        body_->bounds.min = br_vector3{{-0.3f, -0.2f, -0.7f}};
        body_->bounds.max = br_vector3{{0.3f, 0.2f, 0.7f}};
        // Row 3 of the matrix is the translation, so this puts the car at z = -4.
        car_->car_master_actor->t.t.mat.m[3][2] = -4.0f;
        gFrame_start_time = 1000;
        gFrame_time = 0;
    }
    void TearDown() override {
        ResetExplosions();
        for (tExplosion& e : gExplosions) {
            BrActorFree(e.sprite);
        }
        DisposeSplashes();
        EffectsTest::TearDown();
        // Freed after the base teardown, because object_ still refers to the model until then.
        BrModelFree(model_);
        gFrame_start_time = 0;
    }
    // One frame with every pool filled again.
    void Frame() {
        br_vector3 point{{0.5f, 0.0f, -3.0f}}, velocity{{4.0f, 0.0f, -1.0f}}, impulse{{0.0f, 30.0f, 0.0f}};
        CreateSparksFromWorldContact(&point, &velocity, &impulse, 1.0f, car_.get());
        for (int i = 0; i < kSmoke_column_count; i++) {
            // Bit i of the mask marks column i as busy, so only columns that have ended are
            // started again. The fifth argument cycles through 0 to 3.
            if (!(gSmoke_column_mask & (1u << i))) {
                StartSmokeColumn(2, object_, nullptr, nullptr, i % 4, 0, 3000);
            }
        }
        br_vector3 splash_velocity{{0.0f, 0.0f, -5.0f}}, spin{{0.0f, 0.0f, 0.0f}}, up{{0.0f, 1.0f, 0.0f}};
        // Eight calls a frame make 80 over a ten-frame warm-up, well above the 32 bits of the
        // splash mask.
        for (int i = 0; i < 8; i++) {
            SplashBody(body_, &splash_velocity, &spin, &up, -4.0f * 0.0f, &body_->bounds,
                       &car_->car_master_actor->t.t.mat, 40);
        }
        SpawnDebris(&list_, object_, &body_->bounds, nullptr);
        ProcessVisualEffects(40);
        ProcessExplosions();
        RenderEffectsFrame(40);
        // The clock moves last, so spawning, processing and drawing in one frame share one time:
        // 1000 for the first frame, 1040 for the second.
        gFrame_start_time += 40;
    }
    // The pools' bytes, pointers and all.
    std::vector<uint8_t> Pools() {
        std::vector<uint8_t> bytes;
        auto add = [&](const void* p, size_t n) {
            const uint8_t* b = static_cast<const uint8_t*>(p);
            bytes.insert(bytes.end(), b, b + n);
        };
        add(gSparks, sizeof gSparks);
        add(&gSpark_mask, sizeof gSpark_mask);
        add(gShrapnel, sizeof gShrapnel);
        add(gSmoke_puffs, sizeof gSmoke_puffs);
        add(gSmoke_columns, sizeof gSmoke_columns);
        add(gSplashes, sizeof gSplashes);
        add(gExplosions, sizeof gExplosions);
        // The matrices live in the actors, outside gShrapnel, whose bytes hold only the pointers
        // to them.
        for (const tShrapnel& s : gShrapnel) {
            add(&s.actor->t.t.mat, sizeof s.actor->t.t.mat);
        }
        return bytes;
    }
    br_pixelmap* smoke_picture_ = nullptr;
    br_pixelmap* splash_picture_ = nullptr;
    tDebris_frame frame_{};
    tDebris_spec spec_{};
    tDebris_list list_{};
    br_model* model_ = nullptr;
    br_actor* object_ = nullptr;
};

TEST_F(VisualEffectsSceneTest, AThousandFramesOfFullPoolsAllocateNothing) {
    // Ten frames fill the pools first, so anything allocated on first use falls outside the count.
    for (int i = 0; i < 10; i++) {
        Frame();
    }
    EXPECT_EQ(gSpark_mask, 0xFFFFFFFFu);
    EXPECT_EQ(CountBits(gShrapnel_mask), kShrapnel_count);
    EXPECT_EQ(CountBits(gSmoke_puff_mask), kSmoke_puff_count);
    EXPECT_EQ(CountBits(gSmoke_column_mask), kSmoke_column_count);
    EXPECT_EQ(gSplash_mask, 0xFFFFFFFFu);
    for (const tExplosion& e : gExplosions) {
        EXPECT_NE(e.start_time, 0);
    }
    br_uint32 blocks = BrMemBlockCount();
    // Saved before the swap because the counting functions forward through it.
    gPrevious_allocator = BrAllocatorGet();
    gAllocations = 0;
    BrAllocatorSet(&kCounting);
    for (int i = 0; i < 1000; i++) {
        Frame();
    }
    BrAllocatorSet(gPrevious_allocator);
    EXPECT_EQ(gAllocations, 0);
    // Catches what the counter can't: a block freed during the run would lower this number while
    // gAllocations stayed at 0.
    EXPECT_EQ(BrMemBlockCount(), blocks);
}

TEST_F(VisualEffectsSceneTest, TwoRunsGiveTheSamePoolsBitForBit) {
    std::vector<uint8_t> runs[2];
    // Both runs share one fixture, so the pointers inside the pools can match byte for byte.
    for (auto& run : runs) {
        ResetSparks();
        // The next-slot indices decide where new effects land, so both runs must start from the
        // same ones.
        gNext_spark = gNext_shrapnel = gNext_smoke_puff = gNext_smoke_column = gNext_splash = 0;
        ResetShrapnel();
        ResetExplosions();
        gSmoke_puff_mask = gSmoke_column_mask = 0;
        gFrame_start_time = 1000;
        // Matrices and ages left by the first run would otherwise carry over into the second.
        for (tShrapnel& s : gShrapnel) {
            BrMatrix34Identity(&s.actor->t.t.mat);
            s.age = 0;
        }
        // Seeded after the resets, so both runs draw the same random sequence from their first
        // frame.
        SeedRandom(7);
        for (int i = 0; i < 200; i++) {
            Frame();
        }
        run = Pools();
    }
    // Must stop the test on a mismatch, since memcmp reads runs[0].size() bytes from both buffers.
    ASSERT_EQ(runs[0].size(), runs[1].size());
    EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size()), 0);
}

}  // namespace

namespace {

using FlashTickTest = EffectsTest;

TEST_F(FlashTickTest, WithAfeTheFlashTicksForOneFrameEvery101MsOfGameClock) {
    int saved_afe = gAfe_mode;
    struct tCase {
        int afe;
        std::vector<uint32_t> clocks;
        std::vector<int> ticks;
    };
    // With a last tick time of 0, clock 1000 is already due. Then 1040 and 1080 are 40 and 80 ms
    // later and give 0, 1101 is 101 ms later and ticks, 1140 is only 39 ms after that, and 1202 is
    // 101 ms after 1101 and ticks again. With gAfe_mode 0 the same spacing gives no tick.
    const tCase cases[] = {
        {1, {1000, 1040, 1080, 1101, 1140, 1202}, {1, 0, 0, 1, 0, 1}},
        {0, {1000, 1040, 1101, 1202}, {0, 0, 0, 0}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.afe);
        gAfe_mode = c.afe;
        gFlash_tick = 0;
        // Cleared for each case, or the tick time left by the one before would shift the first
        // tick.
        gFlash_tick_time = 0;
        gFrame_time = 0;
        std::vector<int> ticks;
        for (uint32_t clock : c.clocks) {
            gFrame_start_time = clock;
            // The argument stays 40 while the clock steps by 21 to 62 ms, so the expected ticks
            // follow gFrame_start_time and not this period.
            ProcessVisualEffects(40);
            ticks.push_back(gFlash_tick);
        }
        EXPECT_EQ(ticks, c.ticks);
    }
    // EXPECT_EQ does not leave the test on failure, so the saved mode is put back either way.
    gAfe_mode = saved_afe;
    gFlash_tick = 0;
    gFlash_tick_time = 0;
    gFrame_start_time = 0;
}

}  // namespace
