/*
 * Exercises the pedestrian power-ups and the effects they leave behind: ray beams, flames,
 * scaling, the repulsion's push, and the twitching of the dead. The fixture sets up the flame
 * picture, the flames, three figures and the player's car. Tests then call a power-up and read the
 * figures or the global effect tables. Much of the state is global, so tests with several cases
 * rebuild the figures or restore the switches between them, and those that depend on time set the
 * frame clock themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ai/ped_hit_test_support.h"
#include "race/race_events_test_support.h"

namespace {

// Three figures awake by the camera, the player's car 2 units off; the
// flames made with a picture of their own.
class PedPowerupTest : public PedHitTest {
  protected:
    void SetUp() override {
        PedHitTest::SetUp();
        flame_map_ = BrPixelmapAllocate(BR_PMT_RGB_565, 16, 16, nullptr, 0);
        flame_map_->identifier = BrResStrDup(flame_map_, "Ex00006");
        // The picture is registered before MakePedFlames runs, so it is there to be found when the
        // flames are built.
        BrMapAdd(flame_map_);
        MakePedFlames();
        Make(3);
        ResetPedFlamesAndBeams();
        player_.pos = {{2.0f, 0.5f, 0.0f}};
        player_.car_ID = 0;
    }
    void TearDown() override {
        // The flames go before the picture they were made with, and the picture leaves the
        // registry before its memory is freed.
        DetachPedFlames();
        FreePedFlames();
        BrMapRemove(flame_map_);
        BrPixelmapFree(flame_map_);
        PedHitTest::TearDown();
    }
    int Living() {
        int n = 0;
        for (int i = 0; i < gPedestrian_count; i++) {
            n += Ped(i).health > 0;
        }
        return n;
    }
    int Beams() {
        int n = 0;
        for (const tPed_beam& b : gPed_beams) {
            // A start time of 0 marks a free beam slot, so beams have to be started at a nonzero
            // clock to be counted.
            n += b.start_time != 0;
        }
        return n;
    }
    br_pixelmap* flame_map_ = nullptr;
};

TEST_F(PedPowerupTest, TheRayByRangeSwitchesAndNoKill) {
    struct Case {
        const char* what;
        float range2;
        bool immune;
        bool no_kill;
        bool zapped;
        int living_after;
        int beams;
    };
    const Case cases[] = {
        {"range 0: every living one however far", 0.0f, false, false, true, 0, 3},
        {"out of range", 1.0f, false, false, false, 3, 0},
        {"ray immunity", 0.0f, true, false, false, 3, 0},
        {"no-kill: beams, nobody dies", 0.0f, false, true, true, 3, 3},
    };
    for (const Case& c : cases) {
        // An earlier row may have killed the figures or filled the beam table, so each row starts
        // with new ones.
        Reset();
        Make(3);
        ResetPedFlamesAndBeams();
        gPed_switches.ray_immunity = c.immune;
        gPed_switches.no_kill = c.no_kill;
        // The car stands at x = 2, so this figure is 28 units off along x, at least 784 squared.
        // Range 0 must still reach it.
        Ped(2).position.v[0] = 30.0f;  // far, still active
        RecordedRaceEvents events;
        EXPECT_EQ(ApplyPedRay(&player_, c.range2) != 0, c.zapped) << c.what;
        EXPECT_EQ(Living(), c.living_after) << c.what;
        EXPECT_EQ(Beams(), c.beams) << c.what;
        // Clears immunity and no-kill so they don't carry over into the next row or test.
        gPed_switches = {};
    }
}

TEST_F(PedPowerupTest, ABeamIsDrawnFor500MsAndTwentyAreAll) {
    gFrame_time = 0;  // the game clock is the frame's start
    gFrame_start_time = 20000;
    for (int i = 0; i < kPed_beams; i++) {
        // Slots are handed out in order and the call returns the slot's index. Once the table is
        // full it returns -1.
        EXPECT_EQ(StartPedBeam(&player_, &Ped(0), 20000), i);
    }
    EXPECT_EQ(StartPedBeam(&player_, &Ped(0), 20000), -1);
    // The beams started at 20000, so this is 499 ms later and they must still be there. One
    // millisecond more ends them all, during the draw call itself.
    gFrame_start_time = 20499;
    DrawPedEffects(nullptr, nullptr, nullptr, nullptr, 40);
    EXPECT_EQ(Beams(), kPed_beams);
    gFrame_start_time = 20500;
    DrawPedEffects(nullptr, nullptr, nullptr, nullptr, 40);
    EXPECT_EQ(Beams(), 0);
}

TEST_F(PedPowerupTest, TheFlamerSkipsBurningFiguresAndASetWhoseTargetLeavesVanishes) {
    // A nonzero burn is enough for the flamer to pass this figure over.
    Ped(0).process->burn = 20000 + 15000;  // burning already
    ASSERT_TRUE(ApplyPedFlamer(&player_));
    tPed_flame_set& set = gPed_flame_sets[0];
    ASSERT_NE(set.owner, nullptr);
    EXPECT_NE(set.owner, &Ped(0));
    // Set 0 is stored as -(0 + 1).
    EXPECT_EQ(set.owner->process->burn, -1);
    tPedestrian* target = set.owner;
    ProcessPedFlames();
    EXPECT_EQ(set.flames[0]->render_style, BR_RSTYLE_DEFAULT);
    // The target drops out of the active figures; the set notices at the next ProcessPedFlames.
    // The target's burn must return to 0, or the flamer would go on skipping it.
    target->flags &= (uint16_t)~kPed_active;
    ProcessPedFlames();
    EXPECT_EQ(set.owner, nullptr);
    EXPECT_EQ(target->process->burn, 0);
    for (br_actor* flame : set.flames) {
        EXPECT_EQ(flame->render_style, BR_RSTYLE_NONE);
    }
}

TEST_F(PedPowerupTest, ScalingByTheCurrentVectorChangesNothingAndZeroIsRefused) {
    const br_vector3 same = {{1.0f, 1.0f, 1.0f}};
    const br_vector3 bigger = {{2.0f, 2.0f, 1.0f}};
    const br_vector3 flat = {{2.0f, 0.0f, 1.0f}};
    float mass = PedBody(Ped(0).boned_actor)->mass;
    // The ratio is 1 on each axis, so the call returns early.
    ScaleAllPeds(&same);
    EXPECT_FLOAT_EQ(gPed_switches.pitch, 1.0f);
    ScaleAllPeds(&bigger);
    EXPECT_FLOAT_EQ(gPed_switches.pitch, 5.0f / 3.0f);
    EXPECT_FLOAT_EQ(gPed_switches.scale.v[1], 2.0f);
    // Scaling reaches the physics body as well, not just the drawn figure.
    EXPECT_GT(PedBody(Ped(0).boned_actor)->mass, mass);
    // x and z are valid here, but the zero in y refuses the whole vector, so y stays at 2.
    ScaleAllPeds(&flat);
    EXPECT_FLOAT_EQ(gPed_switches.scale.v[1], 2.0f);
    ScaleAllPedsUniformly(0.0f);
    EXPECT_FLOAT_EQ(gPed_switches.uniform_scale, 1.0f);
}

TEST_F(PedPowerupTest, TheRepulsionPushesAtFullStrengthWithNoRange) {
    // With a range, the push falls off with the squared distance.
    for (float range2 : {0.0f, 16.0f}) {
        Reset();
        Make(1);
        tPedestrian& p = Ped(0);
        // Physics is switched on beforehand so that the velocity read next belongs to a body
        // already in use, and the difference afterwards is the push.
        SetPedPhysicsMode(&p, 5, 20000);
        br_vector3 before = PedBody(p.boned_actor)->velocity;
        float dx = p.position.v[0] - player_.pos.v[0], dy = p.position.v[1] - player_.pos.v[1];
        float dz = p.position.v[2] - player_.pos.v[2];
        float d2 = dx * dx + dy * dy + dz * dz;
        ASSERT_TRUE(ApplyPedRepulse(&player_, 1.0f, 0.0f, 0.2f, range2));
        tCollision_object* body = PedBody(p.boned_actor);
        float reach = range2 > 0.0f ? (range2 - d2) / range2 : 1.0f;
        // x is compared because a nearly level push has its y replaced by the least upward part,
        // while x keeps its normalised value. With range 16, a squared distance of 4, dx = -2 and
        // mass 0.068, the expected change is 0.75 * -1 = -0.75.
        float expected = reach * 0.068f / body->mass * dx / std::sqrt(d2);
        EXPECT_NEAR(body->velocity.v[0] - before.v[0], expected, 1e-6f) << range2;
        EXPECT_NE(p.process->last_hit, 0u);
    }
}

TEST_F(PedPowerupTest, ReplayCallsOutsideTheirTablesAreDropped) {
    const br_vector3 positions[kPed_flames] = {{{1.0f, 1.0f, 1.0f}}};
    // The values just outside each end of the table: -1 and the table's size.
    for (int set : {-1, (int)kPed_flame_sets}) {
        SetPedFlameSetFromReplay(set, 0, 1, positions);
    }
    SetPedFlameSetFromReplay(0, gPedestrian_count, 1, positions);
    SetPedFlameSetFromReplay(0, -1, 1, positions);
    for (const tPed_flame_set& s : gPed_flame_sets) {
        EXPECT_EQ(s.flames[0]->render_style, BR_RSTYLE_NONE);
    }
    // A valid call must show its flame; otherwise the checks above would also pass for a setter
    // that did nothing.
    SetPedFlameSetFromReplay(1, 0, 1, positions);
    EXPECT_EQ(gPed_flame_sets[1].flames[0]->render_style, BR_RSTYLE_DEFAULT);
    for (int entry : {-1, (int)kPed_beams}) {
        SetPedBeamFromReplay(entry, 0, 0, 20000);
    }
    SetPedBeamFromReplay(0, 0, gPedestrian_count, 20000);
    EXPECT_EQ(Beams(), 0);
    const br_vector3 at = {};
    EXPECT_EQ(SpawnPedDebris(1, 20000, 1, 5.0f, 99, &at, &at, &at), 0);
    EXPECT_EQ(SpawnPedDebrisAdvanced(1, 20000, 1, 5.0f, -3, &at, &at, &at, 100), 0);
}

// The limbs of a figure as posed now.
std::vector<br_matrix34> Limbs(tBoner_actor* actor) {
    std::vector<br_matrix34> limbs;
    for (int b = 1; b < actor->personality->form->bone_count; b++) {
        limbs.push_back(*GetBonedActorBoneMatrix(actor, b));
    }
    return limbs;
}

bool Same(const std::vector<br_matrix34>& a, const std::vector<br_matrix34>& b) {
    // Compares bytes, so the slightest change counts as movement. The sizes are compared first,
    // which keeps memcmp within both arrays.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(br_matrix34)) == 0;
}

// A frame of frame_time ms beginning at start.
void FrameAt(uint32_t start, uint32_t frame_time) {
    gFrame_start_time = start;
    gFrame_time = frame_time;
}

TEST_F(PedPowerupTest, DeadFiguresTwitchWhileTheFactorIsSetAndTheClockMoves) {
    struct Case {
        const char* what;
        float factor;
        int health;
        int action;
        uint32_t next_frame_time;  // 0: the game clock stands still
        bool twitches;
    };
    const Case cases[] = {
        {"factor 0", 0.0f, 0, ePed_dead, 40, false},
        {"dead, lying dead, clock moving", 2.0f, 0, ePed_dead, 40, true},
        {"a negative factor", -1.0f, -5, ePed_dead, 40, true},
        {"the clock standing still", 2.0f, 0, ePed_dead, 0, false},
        {"living", 2.0f, 40, ePed_dead, 40, false},
        {"dead but falling still", 2.0f, 0, ePed_falling, 40, false},
    };
    uint32_t start = 100000;
    for (const Case& c : cases) {
        tPedestrian& p = Ped(0);
        tBoner_actor* actor = p.boned_actor;
        ASSERT_GE(actor->actor_set, 0) << c.what;
        p.health = (int8_t)c.health;
        p.action = c.action;
        // The pose as loaded, then a first frame of the factor.
        gPed_switches.twitch = 0.0f;
        // Posed with the factor at 0 to get the still limbs for comparison.
        PoseBonedActor(actor, 3, 0);
        const std::vector<br_matrix34> still = Limbs(actor);
        gPed_switches.twitch = c.factor;
        FrameAt(start, 40);
        // This pose lets a dead figure store the frame and clock that the next pose is measured
        // against, whatever the previous row left behind.
        PoseBonedActor(actor, 3, 0);
        // The clock is the frame's start plus its length. The first frame gives 100000 + 40 =
        // 100040. The second starts at 100040, so a length of 0 repeats that clock and a length of
        // 40 moves it to 100080.
        FrameAt(start + 40, c.next_frame_time);
        uint32_t game_state = GetRandomState();
        uint32_t ped_state = gPed_random_state;
        PoseBonedActor(actor, 3, 0);
        EXPECT_EQ(!Same(Limbs(actor), still), c.twitches) << c.what;
        EXPECT_EQ(gPed_random_state != ped_state, c.twitches) << c.what;
        // The game's random state must stay the same even when the figure twitches; just the
        // pedestrians' own state may advance.
        EXPECT_EQ(GetRandomState(), game_state) << c.what;
        start += 1000;
    }
    gPed_switches.twitch = 0.0f;
}

TEST_F(PedPowerupTest, ATwitchMovesEachAngleByAtMost30AndASeedGivesTheSameTwitches) {
    tPedestrian& p = Ped(0);
    p.health = 0;
    p.action = ePed_dead;
    auto twitches = [&p](uint32_t seed) {
        gPed_random_state = seed;
        std::vector<int> changes;
        for (int i = 0; i < 200; i++) {
            // Each step is a new frame with a later clock, without which TwitchDeadPed would leave
            // the angles alone. Both the seed and the frames repeat from run to run.
            FrameAt(200000 + 40 * (uint32_t)i, 40);
            // The starting angles 0 and 250 make the byte wrap in both directions.
            uint8_t angles[3] = {0, 100, 250};
            TwitchDeadPed(p.boned_actor, angles);
            // Casting through uint8_t and int8_t undoes the wrap: 0 - 30 is stored as 226 and
            // reads back as -30.
            changes.push_back((int8_t)(uint8_t)(angles[0] - 0));
            changes.push_back((int8_t)(uint8_t)(angles[1] - 100));
            changes.push_back((int8_t)(uint8_t)(angles[2] - 250));
        }
        return changes;
    };
    const std::vector<int> first = twitches(12345);
    EXPECT_EQ(twitches(12345), first);
    EXPECT_NE(twitches(54321), first);
    int low = 0, high = 0;
    for (int change : first) {
        EXPECT_GE(change, -30);
        EXPECT_LE(change, 30);
        low = std::min(low, change);
        high = std::max(high, change);
    }
    // 200 rounds of three angles give 600 changes, enough to expect values near both ends, so a
    // range that is too narrow shows up as well.
    EXPECT_LE(low, -25);
    EXPECT_GE(high, 25);
}

}  // namespace
