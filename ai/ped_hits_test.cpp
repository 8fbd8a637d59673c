/*
 * Checks what follows when pedestrians are hit: which award applies, what a kill pays and how it
 * counts toward ending the race, how damage, limb loss and water kill, and which sound may
 * interrupt another. The fixture tests build pedestrians with Make, hurt them through KillBy,
 * ZorevuPed, HitPedWithCar or repeated frames, then read pedestrian fields, globals and the events
 * held by RecordedRaceEvents. Tests that read events create the recorder before the first hit, so
 * that nothing is missed. Tests that loop over cases on the fixture call Reset first, because kill
 * counts, switches and race data are shared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/ped_hit_test_support.h"
#include "cars/car_dynamics.h"
#include "cars/test_car_test_support.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "race/game_progress.h"
#include "race/race_events_test_support.h"
#include "race/race_info.h"
#include "replay/replay.h"

namespace {

// Several rows make more than one award apply at once, which pins the order of the table. The
// dropped power-up row also carries the fire flag, yet expects message 2 and not the 30 of the
// fire row, so reordering kPed_award_table can break rows even when its values stay the same.
TEST(PedAwardTable, TheFirstCaseThatAppliesDecidesTheMultiplierAndMessage) {
    struct Case {
        const char* what;
        tPed_award_facts facts;
        int multiplier;
        int message;  // -2 the combo's
    };
    const Case cases[] = {
        {"tail released", {kPed_hit_tail | kPed_hit_tail_released, 0, true, true, true, true, 3}, 20, 32},
        {"tail", {kPed_hit_tail | kPed_hit_blame_passed, 0, false, false, false, false, 1}, 5, 31},
        {"dropped power-up", {kPed_hit_powerup_object | kPed_hit_fire, 0, false, false, false, false, 1}, 2, 2},
        {"blame passed on", {kPed_hit_blame_passed | kPed_hit_fire, 0, true, false, false, false, 1}, 4, 17},
        {"fire", {kPed_hit_fire, 2, false, false, true, false, 1}, 2, 30},
        {"car wild", {0, 0, true, false, true, true, 2}, 4, 3},
        {"burning", {0, 5, false, true, false, false, 1}, 4, 3},
        {"wild car but a fall", {0, 2, true, false, false, false, 1}, 2, 6},
        {"fast body", {0, 0.5f, false, false, true, true, 1}, 4, 5},
        {"sideways", {0, 0, false, false, false, true, 2}, 2, 2},
        {"sideways after a fall", {0, 0.5f, false, false, false, true, 2}, 1, -2},
        {"combo", {kPed_hit_many_limbs, 0, false, false, false, false, 2}, 1, -2},
        {"more than four limbs", {kPed_hit_many_limbs, 0, false, false, false, false, 1}, 2, 0},
        {"plain", {0, 0, false, false, false, false, 1}, 1, -1},
    };
    for (const Case& c : cases) {
        // PedAwardCase gives an index into the table; comparing the entry's values keeps the test
        // independent of the index numbers.
        const tPed_award_case& chosen = kPed_award_table[PedAwardCase(c.facts)];
        EXPECT_EQ(chosen.multiplier, c.multiplier) << c.what;
        EXPECT_EQ(chosen.message, c.message) << c.what;
    }
}

TEST_F(PedHitTest, PlayerKillsNineHundredMsApartAreCombosOneAndTwoAndAnOpponentsKillPaysNothing) {
    Make(3);
    RecordedRaceEvents events;
    KillBy(0, player_, 20000);
    KillBy(1, player_, 20900);
    KillBy(2, opponent_, 21000);
    // 300 credits a kill at skill 1, times the combo; the second shows the
    // combo's message 2 + 6.
    EXPECT_EQ(events.Values("credits"), (std::vector<int>{300, 600}));
    EXPECT_EQ(events.Values("big_headup"), (std::vector<int>{8}));
    EXPECT_EQ(events.Values("time"), (std::vector<int>{3, 3}));
    // The opponent's kill at 21000 leaves the combo at 2 but still raises the killed count to 3.
    EXPECT_EQ(gPed_combo, 2);
    EXPECT_EQ(gPed_killed_count, 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_LE(Ped(i).health, 0);
        EXPECT_EQ(Ped(i).action, ePed_dead);
    }
}

TEST_F(PedHitTest, KillsCountOnceTowardTheRaceKindsGoal) {
    struct Case {
        const char* what;
        int kind;
        int targets;  // marked pedestrians, the first ones
        int target_count;
        int goal;
        int kills;
        int outcome;  // -1 the race goes on
    };
    const Case cases[] = {
        {"kind 0: the last of four", kRace_checkpoints, 0, 0, 0, 4, 1},
        {"kind 0: three of four", kRace_checkpoints, 0, 0, 0, 3, -1},
        {"kind 2: the two targets", kRace_ped_targets, 2, 2, 0, 2, 1},
        {"kind 2: others count not", kRace_ped_targets, 2, 2, 0, 1, -1},
        {"kind 5: a goal of 2", kRace_variable_5, 3, 0, 2, 2, 3},
    };
    for (const Case& c : cases) {
        Reset();
        race_.kind = c.kind;
        // The first value picks the race variable that receives the kills, read back below as
        // variable 7; the second is the goal for that kind.
        race_.kind_values[0] = 7;
        race_.kind_values[1] = c.goal;
        Make(4);
        // Built inside the loop, so each case starts with an empty record.
        RecordedRaceEvents events;
        for (int i = 0; i < c.targets; i++) {
            Ped(i).flags |= kPed_target;
        }
        gPed_target_count = c.target_count;
        // The second hit on each victim guards against double counting: in the three of four row
        // it would give six, past the four needed, and in the kind 5 row variable 7 would read 4
        // instead of 2.
        for (int i = 0; i < c.kills; i++) {
            KillBy(i, opponent_, 20000 + 100 * i);
            KillBy(i, opponent_, 20050 + 100 * i);  // hit again when dead: counted once
        }
        std::vector<int> over = events.Values("race_over");
        if (c.outcome < 0) {
            EXPECT_TRUE(over.empty()) << c.what;
        } else {
            EXPECT_EQ(over, std::vector<int>{c.outcome}) << c.what;
        }
        if (c.kind == kRace_variable_5) {
            EXPECT_EQ(GetRaceVariable(7), c.kills) << c.what;
        }
        if (c.kind == kRace_checkpoints && c.outcome == 1) {
            EXPECT_EQ(events.Headups(4).size(), 1u) << c.what;
        }
    }
}

// One kill and one removal together make up both pedestrians, so the race ends with outcome 1,
// just as when the last one is killed.
TEST_F(PedHitTest, OneTakenOutOfTheWorldCountsTowardTheGoal) {
    Make(2);
    RecordedRaceEvents events;
    KillBy(0, player_, 20000);
    RemovePedestrian(&Ped(1));
    EXPECT_EQ(gPed_killed_count, 2);
    EXPECT_EQ(events.Values("race_over"), std::vector<int>{1});
}

// The first two rows deal the same 40 damage and leave the figure alive, so the difference in lost
// limbs comes from the gore level alone.
TEST_F(PedHitTest, DamageByTheSwitchesAndGoreLevels) {
    struct Case {
        const char* what;
        int gore_option;
        bool no_kill;
        bool giblets;
        float damage;
        bool dead;
        bool limbs_lost;
    };
    const Case cases[] = {
        {"full gore, the giblet switch: limbs off", 0, false, true, 40.0f, false, true},
        {"gore level 1: no limbs", 1, false, true, 40.0f, false, false},
        {"no-kill: 1 left, no limbs", 0, true, true, 500.0f, false, false},
        {"100 kills", 1, false, false, 150.0f, true, false},
    };
    for (const Case& c : cases) {
        Reset();
        Make(1);
        gGore_level = c.gore_option;
        gPed_switches.no_kill = c.no_kill;
        gPed_switches.giblets = c.giblets;
        tPedestrian& p = Ped(0);
        // No head to lose: the damage alone decides.
        p.boned_actor->personality->form->values[kPed_form_head_bone] = (uint8_t)-1;
        ZorevuPed(&p, Unscaled(0, c.damage), 90, 91, opponent_.body);
        EXPECT_EQ(p.health <= 0, c.dead) << c.what;
        // The switch must hold health at exactly 1 even for damage of 500, not merely above zero.
        if (c.no_kill) {
            EXPECT_EQ(p.health, 1) << c.what;
        }
        EXPECT_EQ(p.boned_actor->detached != 0, c.limbs_lost) << c.what;
    }
}

TEST_F(PedHitTest, ANonHumanoidThatLosesALimbDies) {
    Make(1);
    tPedestrian& p = Ped(0);
    p.boned_actor->personality->form->values[kPed_form_non_humanoid] = 1;
    gPed_switches.giblets = 1;
    // The giblet switch makes any damage 100 for a non-humanoid.
    ZorevuPed(&p, 1.0f, 90, 91, opponent_.body);
    EXPECT_NE(p.boned_actor->detached, 0u);
    EXPECT_LE(p.health, 0);
}

TEST_F(PedHitTest, APinnedFigureSplatsOnceAndTheLastAwardIsPaidAgainWithin750Ms) {
    Make(1);
    RecordedRaceEvents events;
    KillBy(0, player_, 20000);
    // 300 ms after the kill, inside the 750 ms in which the last award can be paid again.
    gFrame_start_time = 20300;
    tCollision_face wall = {};
    wall.normal = {{1.0f, 0.0f, 0.0f}};
    tContact by_car = {};
    by_car.body_a = PedBody(Ped(0).boned_actor);
    by_car.body_b = player_.body;
    // A contact with a face and no second body stands for the wall. The car contact comes first,
    // then the wall twice: the credits list must hold one repeat payment of 300, not two.
    tContact by_wall = {};
    by_wall.body_a = by_car.body_a;
    by_wall.face = &wall;
    br_vector3 at = Ped(0).position;
    HitPedWithCar(&by_car, 0.02f, &at);
    HitPedWithCar(&by_wall, 0.02f, &at);
    HitPedWithCar(&by_wall, 0.02f, &at);
    EXPECT_TRUE(Ped(0).flags & kPed_splatted);
    EXPECT_EQ(events.Values("credits"), (std::vector<int>{300, 300}));
    EXPECT_EQ(events.Values("big_headup"), (std::vector<int>{1}));
}

TEST_F(PedHitTest, ThirtySecondsInWaterKill) {
    Make(1);
    tPedestrian& p = Ped(0);
    tCollision_object* body = PedBody(p.boned_actor);
    ASSERT_NE(body, nullptr);
    RecordedRaceEvents events;
    bool alive_at_29 = false;
    // The frame limit ends the loop if the figure fails to die; the health check after the loop
    // then reports it.
    for (int f = 0; f < 800 && p.health > 0; f++) {
        body->surface_level = 0.0f;  // partly under a water plane
        body->immersion = 0.5f;
        Frame();
        // A water_entry of 0 means no entry time has been noted, so the time in water counts as 0
        // rather than as the whole clock value.
        uint32_t in = p.process != nullptr && p.process->water_entry != 0 ? GameClockMs() - p.process->water_entry : 0;
        // Latches once the figure is seen alive at 29 seconds or later, which rules out a death
        // that comes too early.
        alive_at_29 = alive_at_29 || (in >= 29000 && p.health > 0);
    }
    EXPECT_TRUE(alive_at_29);
    EXPECT_LE(p.health, 0);
    EXPECT_TRUE(p.flags & kPed_killed);
    EXPECT_EQ(gPed_killed_count, 1);
}

TEST(PedSounds, AHighKindCutsALowOneAndNoKindCutsItself) {
    struct Case {
        // A lower number is the higher kind: 0 cuts 4, but 4 does not cut 0. A playing value of -1
        // lets the next sound start. PedSoundReplaces takes the next sound first, the reverse of
        // the field order here.
        int playing, next;
        bool replaces;
    };
    const Case cases[] = {
        {4, 0, true},  {6, 2, true},  {10, 5, true}, {4, 4, false}, {0, 0, false},
        {0, 4, false}, {1, 3, false}, {6, 8, false}, {-1, 6, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PedSoundReplaces(c.next, c.playing), c.replaces) << c.playing << " then " << c.next;
    }
}

}  // namespace
