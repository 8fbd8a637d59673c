/*
 * Drives the splash code with bodies placed by hand in water and checks the sprites, records and
 * messages that come out. The fixtures work on global state (the slot mask, the next slot, the
 * immersed-body table, the physics workspace), so they set it before a test and clear it
 * afterwards. The splash tests feed SplashBody or ProcessSplashes and read back gSplash_mask,
 * where a set bit is a sprite in use. The table tests record, forget and rebuild entries by owner,
 * and the last tests read a track file's list of splash pictures.
 */
#include <cmath>
#include <cstring>
#include <filesystem>

#include "game/game_test_support.h"
#include "physics/physics_interface.h"
#include "platform/actor_utilities.h"
#include "platform/platform_test_support.h"
#include "race/race_state.h"
#include "world/effects_test_support.h"
#include "world/world_test_support.h"

namespace {

namespace fs = std::filesystem;

class SplashTest : public EffectsTest {
  protected:
    void SetUp() override {
        EffectsTest::SetUp();
        picture_ = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 4, nullptr, 0);
        InitSplashSprites(&picture_, 1);
        // The box reaches 0.2 above and below the body, so it cuts the water at 0 while the body's
        // height lies between -0.2 and 0.2.
        box_.min = br_vector3{{-0.3f, -0.2f, -0.7f}};
        box_.max = br_vector3{{0.3f, 0.2f, 0.7f}};
        BrMatrix34Identity(&matrix_);
    }
    void TearDown() override {
        DisposeSplashes();
        EffectsTest::TearDown();
    }
    // The body at height y moving at the velocity through the water at 0.
    void Splash(float y, br_vector3 velocity) {
        matrix_.m[3][1] = y;
        br_vector3 spin{{0.0f, 0.0f, 0.0f}}, up{{0.0f, 1.0f, 0.0f}};
        SplashBody(body_, &velocity, &spin, &up, 0.0f, &box_, &matrix_, 40);
    }
    br_pixelmap* picture_ = nullptr;
    br_bounds3 box_{};
    br_matrix34 matrix_{};
};

// At height 0.1 the box spans -0.1 to 0.3 and is cut; at 0.5 it spans 0.3 to 0.7 and stays dry.
// The speeds 0.14 and 0.15 lie on either side of 1 / 6.9, about 0.145.
TEST_F(SplashTest, OnlyAMovingBoxThatCutsTheWaterSplashes) {
    const struct {
        float y, speed;
        bool splashes;
    } cases[] = {{0.0f, 0.14f, false},  // at rest: below 1 / 6.9
                 {0.5f, 5.0f, false},   // wholly above
                 {-0.5f, 5.0f, false},  // wholly under
                 {0.1f, 0.15f, true},   // cut, slowly
                 {-0.1f, 5.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        // It takes two updates to empty the slots: sprites from the case before survive the first
        // and are dropped by the second.
        UpdateSplashSprites(&gCamera_to_world);
        UpdateSplashSprites(&gCamera_to_world);
        ASSERT_EQ(gSplash_mask, 0u);
        gNext_splash = 0;
        Splash(c.y, br_vector3{{0.0f, 0.0f, -c.speed}});
        EXPECT_EQ(gSplash_mask != 0, c.splashes);
    }
}

TEST_F(SplashTest, TheLeadingEndSplashesFirstAndASpriteLastsOneFrame) {
    Splash(0.0f, br_vector3{{0.0f, 0.0f, -5.0f}});
    EXPECT_EQ(CountBits(gSplash_mask), 4);  // the leading end, the middle and both ends of the cut
    // The body moves toward minus z, so its leading end is the box's minimum z.
    EXPECT_FLOAT_EQ(gSplashes[0].actor->t.t.mat.m[3][2], -0.7f);
    EXPECT_EQ(gSplashes[0].actor->parent, gNon_track_actor);
    UpdateSplashSprites(&gCamera_to_world);
    EXPECT_EQ(CountBits(gSplash_mask), 4);
    UpdateSplashSprites(&gCamera_to_world);
    EXPECT_EQ(gSplash_mask, 0u);
    EXPECT_EQ(gSplashes[0].actor->parent, nullptr);
}

TEST_F(SplashTest, TheThirtyThirdSplashTakesTheFirstSlot) {
    // Four splashes a call fill the 32 slots in eight calls, and the next slot wraps from 32 to 0.
    for (int i = 0; i < 8; i++) {
        Splash(0.0f, br_vector3{{0.0f, 0.0f, -5.0f}});
    }
    EXPECT_EQ(gSplash_mask, 0xFFFFFFFFu);
    EXPECT_EQ(gNext_splash, 0);
    // A longer front end marks the new splashes: slot 0 showing -3 instead of -0.7 proves that the
    // oldest sprite was replaced.
    box_.min.v[2] = -3.0f;
    Splash(0.0f, br_vector3{{0.0f, 0.0f, -5.0f}});
    EXPECT_FLOAT_EQ(gSplashes[0].actor->t.t.mat.m[3][2], -3.0f);
    EXPECT_EQ(gNext_splash, 4);
}

TEST_F(SplashTest, ABodyPlungingStraightDownSplashesRoundTheCut) {
    Splash(-0.1f, br_vector3{{0.0f, -5.0f, 0.0f}});
    EXPECT_EQ(CountBits(gSplash_mask), 4);
    // Its front end first; none of the splashes counts as behind it.
    EXPECT_FLOAT_EQ(gSplashes[0].actor->t.t.mat.m[3][2], -0.7f);
    // 5 * 6.9 * 6 is 207, times 0.006666667 is 1.38, plus 0.047826085 is about 1.428. The cap of
    // 0.5 wins, so the sizes must reach 0.25, less an allowance for rounding.
    const float full = (5.0f * 6.9f * 6.0f) * 0.006666667f + 0.047826085f;
    for (int n = 0; n < 4; n++) {
        EXPECT_GE(gSplashes[n].size, 0.5f * std::fmin(0.5f, full) - 1e-6f) << n;
    }
}

// In the replay an immersed body's owner is moved by its recorded
// transforms: its splashes come from that motion.
TEST_F(SplashTest, InTheReplayAnImmersedOwnerSplashesFromItsReplayedMotion) {
    gImmersed_body_mask = 0;
    br_actor* owner = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    br_vector3 up{{0.0f, 1.0f, 0.0f}};
    RecordImmersedBody(owner, kImmersed_recorded_body, 0.0f, &up, &box_);
    uint32_t saved_time = gReplay_time;
    gAction_replay_playing = 1;
    // Times are in milliseconds: 0.2 units between 5040 and 5080 make 5 units a second. The rows
    // depend on their order, as motion is measured from the row before.
    const struct {
        uint32_t time;
        float z;
        bool splashes;
    } frames[] = {{5000, 0.0f, false},    // first seen: no motion yet
                  {5040, 0.0f, false},    // still
                  {5080, -0.2f, true},    // 5 units a second
                  {5080, -0.2f, false},   // paused: no time passed
                  {9000, -0.4f, false}};  // a jump: no motion
    for (const auto& f : frames) {
        SCOPED_TRACE(f.time);
        UpdateSplashSprites(&gCamera_to_world);
        UpdateSplashSprites(&gCamera_to_world);
        ASSERT_EQ(gSplash_mask, 0u);
        gReplay_time = f.time;
        owner->t.t.mat.m[3][2] = f.z;
        ProcessSplashes(40);
        EXPECT_EQ(gSplash_mask != 0, f.splashes);
    }
    gAction_replay_playing = 0;
    gReplay_time = saved_time;
    // The record is dropped before its owner is freed, so no live record points at freed memory.
    gImmersed_body_mask = 0;
    BrActorFree(owner);
}

// The immersed-body table and the bodies it stands for.
class ImmersedBodyTest : public EffectsTest {
  protected:
    void SetUp() override {
        EffectsTest::SetUp();
        PRAXSetWorkspace(gPhysics_workspace, kPhysics_workspace_size);
        PRAXReset();
        gImmersed_body_mask = 0;
        std::memset(gImmersed_bodies, 0, sizeof gImmersed_bodies);
    }
    void TearDown() override {
        PRAXReset();
        gImmersed_body_mask = 0;
        EffectsTest::TearDown();
    }
    // The owner serves as a key by its address, which is why the tests can pass pointers to plain
    // ints.
    static void Record(void* owner, float offset) {
        br_vector3 up{{0.0f, 1.0f, 0.0f}};
        br_bounds3 box{{{-1.0f, -1.0f, -1.0f}}, {{1.0f, 1.0f, 1.0f}}};
        RecordImmersedBody(owner, 2, offset, &up, &box);
    }
};

TEST_F(ImmersedBodyTest, ATableOfTenRecordsByOwner) {
    int owners[kImmersed_body_count + 1];
    for (int i = 0; i < kImmersed_body_count; i++) {
        Record(&owners[i], (float)i);
    }
    EXPECT_EQ(gImmersed_body_mask, 0x3FFu);
    Record(&owners[3], 30.0f);  // its own record again
    EXPECT_FLOAT_EQ(gImmersed_bodies[3].plane_offset, 30.0f);
    EXPECT_EQ(gImmersed_body_mask, 0x3FFu);
    // A full table gives one of its ten to a new owner.
    Record(&owners[kImmersed_body_count], 99.0f);
    EXPECT_EQ(gImmersed_body_mask, 0x3FFu);
    int taken = 0;
    for (const tImmersed_body& b : gImmersed_bodies) {
        // Owner and offset are tested together, so the sum is 1 only if a single record was
        // rewritten for the newcomer.
        taken += b.owner == &owners[kImmersed_body_count] && b.plane_offset == 99.0f;
    }
    EXPECT_EQ(taken, 1);
    ForgetImmersedBody(&owners[3]);
    EXPECT_EQ(gImmersed_body_mask & (1u << 3), 0u);
    Record(&owners[3], 3.0f);  // the freed record is taken first
    EXPECT_EQ(gImmersed_bodies[3].owner, &owners[3]);
}

// Six bodies go in and three records come out: dry has no surface level, and body_ and the
// eDriver_oppo car are left out although they are in water.
TEST_F(ImmersedBodyTest, ARebuildRecordsTheBodiesInWaterButThePlayers) {
    TestCar object(eDriver_non_car), opponent(eDriver_oppo);
    object.WithBody();
    opponent.WithBody();
    object.Actor();
    opponent.Actor();
    int pedestrian = 0;
    tCollision_object other{}, recorded{}, dry{};
    other.owner = &pedestrian;
    other.owner_kind = 3;
    recorded.actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    dry.owner = &pedestrian;
    dry.owner_kind = 3;
    dry.surface_level = kNo_surface_level;
    tCollision_object* bodies[] = {body_, object.body, opponent.body, &other, &recorded, &dry};
    for (tCollision_object* b : bodies) {
        if (b != &dry) {
            b->surface_level = 2.0f;
            b->surface_normal = br_vector3{{0.0f, 1.0f, 0.0f}};
        }
        ASSERT_EQ(PRAXAddActiveObject(b), kPRAX_ok);
    }
    PRAXSetObjectParameter(&recorded, 6, 1.0);
    Record(&pedestrian, 5.0f);  // the table is emptied first
    // The rebuild never files anything under &dry, so a table that was not emptied would count
    // four records instead of three.
    Record(&dry, 5.0f);
    RebuildImmersedBodies();
    EXPECT_EQ(CountBits(gImmersed_body_mask), 3);
    // The car is filed under its master actor, other under its owner, and recorded, which has no
    // owner, under its actor.
    const struct {
        const void* owner;
        int kind;
    } expected[] = {
        {object.car_master_actor, kImmersed_car}, {&pedestrian, 3}, {recorded.actor, kImmersed_recorded_body}};
    for (const auto& e : expected) {
        bool found = false;
        for (int n = 0; n < kImmersed_body_count; n++) {
            const tImmersed_body& b = gImmersed_bodies[n];
            // The mask comes first, since a record whose bit is clear can still hold an old owner.
            if ((gImmersed_body_mask & (1u << n)) && b.owner == e.owner) {
                found = true;
                EXPECT_EQ(b.kind, e.kind);
                EXPECT_FLOAT_EQ(b.plane_offset, 2.0f);
            }
        }
        EXPECT_TRUE(found) << e.kind;
    }
    // Taken out of its water, a known body keeps no plane; an unknown one alike.
    ClearBodyImmersion(&other);
    ClearBodyImmersion(&dry);
    EXPECT_EQ(other.surface_level, kNo_surface_level);
    EXPECT_EQ(dry.surface_level, kNo_surface_level);
    // The reset runs while the local bodies and the recorded actor still exist, because the
    // physics was given pointers to them.
    PRAXReset();
    BrActorFree(recorded.actor);
}

// The track file's splash section.
class SplashSectionTest : public WorldDataTest {};

TEST_F(SplashSectionTest, ANameThatLoadsNothingIsFatalAndNamesIt) {
    tFile_handle file = Lines("1\nNOSUCH.PIX\n");
    std::string message = FatalText([&] { InitSplashes(file); });
    EXPECT_NE(message.find("NOSUCH.PIX"), std::string::npos) << message;
}

TEST_F(SplashSectionTest, NamesPastTwentyAreReadAndDropped) {
    // The demo's two splash pictures ten times fill the table; the names
    // after them are read and never loaded (they name nothing that exists).
    fs::copy(std::string(RUCKSTORM_BUILD_DIR) + "/game/DATA/COMMON", DataPath("COMMON"),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string text = "22\n";
    for (int i = 0; i < 10; i++) {
        text += "SPLSHBLU.PIX\n";
    }
    for (int i = 0; i < 12; i++) {
        text += "NOSUCH" + std::to_string(i) + ".PIX\n";
    }
    tFile_handle file = Lines(text + "NEXT\n");
    InitSplashes(file);
    EXPECT_EQ(gSplash_image_count, kSplash_image_capacity);
    // Stopping at the full table would leave NOSUCH0.PIX as the next line instead.
    EXPECT_EQ(NextLine(), "NEXT");
    DisposeSplashes();
}

}  // namespace
