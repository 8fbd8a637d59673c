// The opponents' reactions and pursuit: hits and their bangness, the
// player's trail, cheating and repairs while unseen, freezing, knock-outs,
// the first objective, the pursuit's backing off, giving up and aiming.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/opponents_test_support.h"
#include "ai/physics_set.h"
#include "cars/car_dynamics.h"
#include "kit/kit.h"
#include "physics/prax.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "world/track.h"

namespace {

using namespace opponents;

class OpponentReactionsTest : public OpponentGraphTest {
  protected:
    void SetUp() override {
        OpponentGraphTest::SetUp();
        car_.At(0.0f, 0.0f, 0.0f).WithBody(1.0f);
        car_.mechanics.diz_curvature = 0.145f;
        car_.wheels_on_ground = 4;  // standing on its wheels: not stuck
        player_.At(0.0f, 0.0f, 0.0f).WithBody(1.0f);
        car_.car_ID = 0x200;
        gOpponent_specs[0].car_spec = &car_;
        gOpponent_specs[0].aggression = 0.5f;
        listed_[0].pursuit_level = 10;
        saved_track_ = gTrack_actor;
        gTrack_actor = nullptr;  // every sight line clear
        gRace_over_time = 0;
        gMap_mode = 0;
        gSkill_level = 0;
        gBig_bang = 60;
        gCos_30 = std::cos(0.52356684f);
        gNear_player_distance = 45.0f;
        // A ring round a square of side 20.
        MakeGraph({{0, 0}, {0, -20}, {20, -20}, {20, 0}}, {{0, 1, 1, 1}, {1, 2, 1, 1}, {2, 3, 1, 1}, {3, 0, 1, 1}});
        PutCarAt(&car_, V3(0.0f, 0.0f, -5.0f));
        PutCarAt(&player_, V3(0.0f, 0.0f, -15.0f));
    }
    void TearDown() override {
        gTrack_actor = saved_track_;
        gOpponent_physics_changed = 0;
        gNum_active_cars = 0;
        OpponentGraphTest::TearDown();
    }
    void Hit(tCar_spec* attacker, tCar_spec* victim, float damage) {
        victim->impact_strength = damage;
        LogCarHit(attacker, victim);
    }
    br_actor* saved_track_ = nullptr;
};

TEST_F(OpponentReactionsTest, AHitsBangnessDecidesWhatIsRecorded) {
    struct {
        const char* name;
        float damage;
        uint32_t flags;
        int level_after;
    } cases[] = {
        {"bangness 3: nothing", 0.00003f, 0, 10},
        {"bangness 54: counted", 0.01f, kCar_hit_counted, 15},
        {"bangness 100: a big bang and a very big hit", 1.0f, kCar_hit_counted | kCar_hit_big_bang | kCar_hit_very_big,
         20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        car_.ai_hit_flags = 0;
        car_.ai_last_attacker = nullptr;
        listed_[0].pursuit_level = 10;
        Spec()->run_from_time = 0;
        Hit(&player_, &car_, c.damage);
        EXPECT_EQ(car_.ai_hit_flags, c.flags);
        EXPECT_EQ(listed_[0].pursuit_level, c.level_after);  // raised by the grudginess
        EXPECT_EQ(car_.ai_last_attacker, c.flags ? &player_ : nullptr);
        // A very big hit stuns a weaker opponent for 1 s + 30 ms per bangness.
        EXPECT_EQ(Spec()->run_from_time, (c.flags & kCar_hit_very_big) ? gAI_time + 4000 : 0u);
    }
    // The opponent hitting the player loses twice the grudginess.
    listed_[0].pursuit_level = 50;
    Hit(&car_, &player_, 1.0f);
    EXPECT_EQ(listed_[0].pursuit_level, 30);
    EXPECT_EQ(car_.ai_last_hit_car, &player_);
    NoteCarsCollided(&player_, &car_);
    EXPECT_EQ(car_.last_collision_with_player, gAI_time);
}

TEST_F(OpponentReactionsTest, TheTrailFollowsAStraightDriveAndDropsItsOldestPoints) {
    StartRecordingTrail(&player_);
    tPursuee_trail& trail = player_.trail;
    EXPECT_EQ(trail.trail_point_count, 2);
    // Straight on along -z: the last point follows, nothing is added.
    for (int i = 1; i <= 10; i++) {
        gAI_time += 600;
        PutCarAt(&player_, V3(0.0f, 0.0f, -15.0f - 2.0f * static_cast<float>(i)));
        SampleTrail(&player_);
    }
    EXPECT_EQ(trail.trail_point_count, 2);
    EXPECT_FLOAT_EQ(trail.trail_points[1].v[2], -35.0f);
    // Turning at every sample adds a point each time; past 25 the oldest
    // goes, marked for that frame only.
    float heading = 0.0f;
    int dropped = 0;
    for (int i = 0; i < 40; i++) {
        heading += 1.0f;  // radians: more than 30 degrees a sample
        BrMatrix34RotateY(&player_.car_master_actor->t.t.mat, BrRadianToAngle(heading));
        br_vector3 place = CarPlace(&player_);
        PutCarAt(&player_, V3(place.v[0] + 3.0f, 0.0f, place.v[2]));
        gAI_time += 600;
        SampleTrail(&player_);  // notes the turn
        gAI_time += 600;
        PutCarAt(&player_, V3(place.v[0] + 6.0f, 0.0f, place.v[2]));
        SampleTrail(&player_);  // adds the point
        dropped += trail.trail_moved_on;
        EXPECT_LE(trail.trail_point_count, kTrail_point_capacity);
        SampleTrail(&player_);  // the next frame, no sample due
        EXPECT_EQ(trail.trail_moved_on, 0);
    }
    EXPECT_EQ(trail.trail_point_count, kTrail_point_capacity);
    EXPECT_GT(dropped, 0);
}

TEST_F(OpponentReactionsTest, UnseenForThreeSecondsItCheatsAndRepairsAllButItsDriver) {
    struct {
        const char* name;
        uint32_t since_near;
        int map_mode;
        int damaged_unit;
        bool cheats, repairs;
    } cases[] = {
        {"near 2.9 s ago", 2900, 0, 0, false, false},
        {"near 3.1 s ago", 3100, 0, 0, true, true},
        {"near 3.1 s ago, the full map showing", 3100, 2, 0, false, false},
        {"only the driver hurt", 3100, 0, eUnit_driver, true, false},
    };
    gSelf_car_spec = &player_;
    PutCarAt(&player_, V3(0.0f, 0.0f, -1000.0f));  // far away: the distance no longer counts as near
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tOpponent_spec* spec = Spec();
        spec->flags = kOpponent_materialised;
        spec->objective = eObjective_none;
        spec->last_near_player_time = gAI_time - c.since_near;
        spec->next_repair_check = 0;
        spec->repair_interval = 0;
        spec->last_repair_time = 0;
        spec->run_from_time = gAI_time + 100000;
        car_.last_collision_with_player = 0;
        for (auto& unit : car_.zorevu_units) {
            unit.zorevu_level = 0;
        }
        car_.zorevu_units[c.damaged_unit].zorevu_level = 40;
        gMap_mode = c.map_mode;
        ProcessOpponents();
        EXPECT_EQ((spec->flags & kOpponent_cheating) != 0, c.cheats);
        // The repair itself is the car code's; the opponent notes when it asked.
        EXPECT_EQ(spec->last_repair_time != 0, c.repairs);
        gAI_time += 10000;
    }
    gMap_mode = 0;
}

// The player 10 away is seen only when no wall of the track stands
// between, whichever side the wall's faces show.
TEST_F(OpponentReactionsTest, AWallBetweenHidesThePlayer) {
    gSelf_car_spec = &player_;
    br_material* brick = BrMaterialAllocate("brick");  // one-sided
    struct {
        const char* name;
        bool walled;
        bool facing_player;
    } cases[] = {
        {"open ground", false, false},
        {"a wall facing the player", true, true},
        {"a wall facing the opponent", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A wall across the line at z = -10 (the player at -15, the opponent at -5).
        br_model* wall = BrModelAllocate("wall", 4, 2);
        const float corners[4][3] = {{-10, -5, -10}, {-10, 5, -10}, {10, 5, -10}, {10, -5, -10}};
        for (int v = 0; v < 4; v++) {
            BrVector3Set(&wall->vertices[v].p, corners[v][0], corners[v][1], corners[v][2]);
        }
        const int faces[2][2][3] = {{{0, 1, 2}, {0, 2, 3}}, {{0, 2, 1}, {0, 3, 2}}};
        for (int f = 0; f < 2; f++) {
            for (int k = 0; k < 3; k++) {
                wall->faces[f].vertices[k] = static_cast<br_uint16>(faces[c.facing_player ? 1 : 0][f][k]);
            }
            wall->faces[f].material = brick;
        }
        BrModelUpdate(wall, BR_MODU_ALL);
        br_actor* track = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        br_actor* piece = BrActorAdd(track, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
        piece->model = wall;
        gTrack_actor = c.walled ? track : nullptr;
        tOpponent_spec* spec = Spec();
        spec->flags = kOpponent_materialised;
        spec->next_visibility_check = gAI_time - 1;
        spec->run_from_time = gAI_time + 100000;
        ProcessOpponents();
        EXPECT_EQ((spec->flags & kOpponent_player_spotted) != 0, !c.walled);
        gAI_time += 10000;
        gTrack_actor = nullptr;
        BrActorFree(track);
        BrModelFree(wall);
    }
    BrMaterialFree(brick);
}

TEST_F(OpponentReactionsTest, FreezingKnockOutsAndTheFirstChoice) {
    tOpponent_spec* spec = Spec();
    // Not moved since the start: it must choose, and it races.
    spec->flags = kOpponent_materialised;
    spec->attitude = 2;
    ChooseOpponentReaction(spec, 1);
    EXPECT_EQ(spec->objective, eObjective_complete_race);
    // The activity at 0 freezes it with its brake on; back at 1, the one
    // that was pursuing the player pursues again, the other gets near him.
    for (bool pursuing : {true, false}) {
        SCOPED_TRACE(pursuing);
        NewObjective(spec, pursuing ? eObjective_pursue_and_twat : eObjective_complete_race, &player_);
        gOpponent_activity_factor = 0.0f;
        gAI_time += 600;
        ChooseOpponentReaction(spec, 0);
        EXPECT_EQ(spec->objective, eObjective_frozen);
        EXPECT_FLOAT_EQ(car_.brake_force / kCar_force_per_force, 15.0f * car_.body->mass);
        ChooseOpponentReaction(spec, 1);
        EXPECT_EQ(spec->objective, eObjective_frozen);
        gOpponent_activity_factor = 1.0f;
        ChooseOpponentReaction(spec, 0);
        EXPECT_EQ(spec->objective, pursuing ? eObjective_pursue_and_twat : eObjective_get_near_player);
    }
    // Knocked out: knackered once, no reaction after it.
    car_.knocked_out = 1;
    ChooseOpponentReaction(spec, 0);
    EXPECT_EQ(spec->objective, eObjective_knackered);
    EXPECT_NE(spec->flags & kOpponent_knackered_handled, 0u);
    car_.ai_hit_flags = kCar_hit_counted | kCar_hit_big_bang;
    car_.ai_last_attacker = &player_;
    gOpponent_activity_factor = 0.0f;
    ChooseOpponentReaction(spec, 1);
    EXPECT_EQ(spec->objective, eObjective_knackered);
}

TEST_F(OpponentReactionsTest, ReactionsToHitsAndSightings) {
    struct {
        const char* name;
        int objective;
        uint32_t hits;
        bool attacker_player, hit_the_player, spotted, running_young;
        int level;
        int expected;
        int level_after;
    } cases[] = {
        {"a big bang from the player: pursue, bumped by 30", eObjective_complete_race, kCar_hit_big_bang, true, false,
         false, false, 10, eObjective_pursue_and_twat, 50},
        {"hitting the player by accident: pursue", eObjective_complete_race, 0, false, true, false, false, 30,
         eObjective_pursue_and_twat, 60},
        {"a grudge above 20: pursue", eObjective_complete_race, kCar_hit_counted, true, false, false, false, 25,
         eObjective_pursue_and_twat, 55},
        {"a grudge of 20: nothing", eObjective_complete_race, kCar_hit_counted, true, false, false, false, 20,
         eObjective_complete_race, 20},
        {"running away for under 20 s: no reaction", eObjective_run_away, kCar_hit_big_bang, true, false, false, true,
         10, eObjective_run_away, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tOpponent_spec* spec = Spec();
        spec->objective = eObjective_none;
        spec->flags = kOpponent_materialised | kOpponent_moved;
        NewObjective(spec, c.objective, nullptr);
        if (!c.running_young) {
            spec->objective_start_time = gAI_time - 30000;
        }
        listed_[0].pursuit_level = static_cast<uint8_t>(c.level);
        car_.ai_hit_flags = c.hits;
        car_.ai_last_attacker = c.attacker_player ? &player_ : nullptr;
        car_.ai_last_hit_car = c.hit_the_player ? &player_ : nullptr;
        ChooseOpponentReaction(spec, 0);
        EXPECT_EQ(spec->objective, c.expected);
        EXPECT_EQ(listed_[0].pursuit_level, c.level_after);
        if (c.expected == eObjective_pursue_and_twat) {
            EXPECT_EQ(spec->pursuit.pursued_car, &player_);
        }
    }
    // With skill 0 and three already pursuing, a sighting that is not head-on
    // has no chance at all; head-on it has 50%.
    tOpponent_spec* spec = Spec();
    int pursued = 0;
    for (int trial = 0; trial < 200; trial++) {
        spec->objective = eObjective_none;
        NewObjective(spec, eObjective_complete_race, nullptr);
        gNum_pursuing_opponents = 3;
        spec->flags = kOpponent_materialised | kOpponent_moved | kOpponent_player_spotted;
        car_.ai_hit_flags = 0;
        car_.ai_last_hit_car = car_.ai_last_attacker = nullptr;
        listed_[0].pursuit_level = 100;
        ChooseOpponentReaction(spec, 0);
        pursued += spec->objective == eObjective_pursue_and_twat ? 1 : 0;
    }
    EXPECT_EQ(pursued, 0);
    // Head-on: the player faces the opponent, which faces him.
    BrMatrix34RotateY(&player_.car_master_actor->t.t.mat, BrDegreeToAngle(180.0f));
    PutCarAt(&player_, V3(0.0f, 0.0f, -15.0f));
    for (int trial = 0; trial < 200; trial++) {
        spec->objective = eObjective_none;
        NewObjective(spec, eObjective_complete_race, nullptr);
        gNum_pursuing_opponents = 3;
        spec->flags = kOpponent_materialised | kOpponent_moved | kOpponent_player_spotted;
        ChooseOpponentReaction(spec, 0);
        pursued += spec->objective == eObjective_pursue_and_twat ? 1 : 0;
    }
    EXPECT_GT(pursued, 60);
    EXPECT_LT(pursued, 140);
}

TEST_F(OpponentReactionsTest, ThePursuitBacksOffAfterARamGivesUpAndAimsAhead) {
    tOpponent_spec* spec = Spec();
    spec->attitude = 0;
    listed_[0].pursuit_level = 80;
    NewObjective(spec, eObjective_pursue_and_twat, &player_);
    spec->distance_to_player = 10.0f;
    // 1.5 s after a ram with the victim at rest: reverse to 2.2 s, brake to
    // 3 s, then choose again.
    spec->pursuit.last_collided_with_pursuee = gAI_time - 1500;
    ProcessPursueAndTwat(spec, ePOC_run);
    EXPECT_EQ(spec->pursuit.pursuit_state, ePCS_backing_up);
    uint32_t began = spec->pursuit.backing_up_since;
    struct {
        uint32_t at;
        float acceleration, brake;
        int state;
    } phases[] = {
        {1000, -8.0f, 0.0f, ePCS_backing_up}, {2600, 0.0f, 15.0f, ePCS_backing_up}, {3100, 0.0f, 0.0f, ePCS_what_now}};
    for (const auto& p : phases) {
        SCOPED_TRACE(p.at);
        gAI_time = began + p.at;
        ProcessPursueAndTwat(spec, ePOC_run);
        EXPECT_FLOAT_EQ(car_.drive_torque / kCar_force_per_force, p.acceleration);
        EXPECT_FLOAT_EQ(car_.brake_force / kCar_force_per_force, p.brake);
        EXPECT_EQ(spec->pursuit.pursuit_state, p.state);
    }
    // Close for over 7 s without a collision: backs off, but not again
    // within 10 s of the last time.
    spec->pursuit.last_collided_with_pursuee = 0;
    spec->pursuit.backing_up_since = gAI_time - 11000;
    spec->pursuit.last_far_from_pursuee = gAI_time - 8000;
    spec->distance_to_player = 2.0f;
    ProcessPursueAndTwat(spec, ePOC_run);
    EXPECT_EQ(spec->pursuit.pursuit_state, ePCS_backing_up);
    spec->pursuit.pursuit_state = ePCS_following_line_of_sight;
    gAI_time += 4000;
    spec->pursuit.last_far_from_pursuee = gAI_time - 8000;
    ProcessPursueAndTwat(spec, ePOC_run);
    EXPECT_NE(spec->pursuit.pursuit_state, ePCS_backing_up);

    // Moving with the pursued car at one velocity it aims at the car itself.
    spec->distance_to_player = 10.0f;
    spec->pursuit.last_far_from_pursuee = gAI_time;
    spec->pursuit.last_seen = gAI_time;
    spec->pursuit.pursuit_state = ePCS_following_line_of_sight;
    car_.body->velocity = player_.body->velocity = V3(0.0f, 0.0f, -2.0f);
    ProcessPursueAndTwat(spec, ePOC_run);
    EXPECT_FLOAT_EQ(spec->pursuit.private_nodes[1].p.v[2], CarPlace(&player_).v[2]);
    // Out of sight with no trail point within 20: it goes to get near him.
    player_.trail.trail_point_count = 2;
    player_.trail.trail_points[0] = V3(100.0f, 0.0f, 100.0f);
    player_.trail.trail_points[1] = V3(101.0f, 0.0f, 100.0f);
    spec->pursuit.last_seen = 0;
    spec->pursuit.next_sight_check = gAI_time + 100000;
    spec->flags &= ~kOpponent_player_spotted;
    ProcessPursueAndTwat(spec, ePOC_run);
    EXPECT_EQ(spec->objective, eObjective_get_near_player);
    // A pursuit level decayed below 15 ends the pursuit, unless the
    // attitude is 3.
    for (int attitude : {0, 3}) {
        SCOPED_TRACE(attitude);
        spec->objective = eObjective_none;
        spec->attitude = attitude;
        NewObjective(spec, eObjective_pursue_and_twat, &player_);
        spec->flags &= ~kOpponent_choose_objective;
        listed_[0].pursuit_level = 14;
        ProcessPursueAndTwat(spec, ePOC_run);
        EXPECT_EQ((spec->flags & kOpponent_choose_objective) != 0, attitude != 3);
    }
}

}  // namespace
