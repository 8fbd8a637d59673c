// The blame of two-car collisions: who rammed whom, the damage moved onto
// the victim, and what the player earns for it.
#include <gtest/gtest.h>

#include "cars/car_damage_test_support.h"
#include "cars/car_dynamics.h"
#include "host/host.h"
#include "physics/non_car_spec.h"
#include "platform/pd_services.h"
#include "race/general_tables.h"
#include "race/race_events_test_support.h"

namespace {

// How a car met the collision.
enum { kSide_hit, kRams, kRams_head_on };

class BlameTest : public DamageTest {
  protected:
    // The base fixture is set up first. The ten seconds that follow also give the unsigned clock
    // room, so a test can subtract 760 ms from PDGetMilliseconds() without wrapping below zero.
    void SetUp() override {
        DamageTest::SetUp();
        // Well past the race start, so that old times are old.
        HostSleep(10000);
    }
    // The car hit on its side standing still, or driving into the hit with
    // its front.
    void Meet(tCar_spec* car, int how, float heading_z) {
        // Strength 1.0 is enough for a hit whichever way round the pair is passed, so a test can
        // swap A and B. A test that needs a weaker hit overwrites it after this call.
        car->impact_strength = 1.0f;
        // The side-hit car returns early: its speed, gear, controls and heading stay as the car
        // was made, and heading_z is not used.
        if (how == kSide_hit) {
            car->last_impact_direction = eImpact_left;
            car->impact_fractions[2] = 0.5f;
            return;
        }
        // kRams and kRams_head_on set the same fields. What makes a case head-on is that both cars
        // come through here, each with a front impact and its engine driving.
        car->last_impact_direction = eImpact_front;
        car->impact_fractions[2] = 0.1f;
        BrVector3Set(&car->impact_vector, 0.0f, 0.0f, -1.0f);
        car->frame_start_speed = 0.01f;
        // The tests give the player -1 and the opponent 1, so two ramming cars head towards each
        // other along z.
        car->frame_start_state.direction.v[2] = heading_z;
        car->gear = 1;
        car->controls = kControl_accelerate;
    }
    // An increase of the left front wheel this frame.
    void Hurt(tCar_spec* car, int increase) {
        // Blame works on the rise from last_level to zorevu_level, so both are set. An increase of
        // 10 gives levels 1 and 11; doubled for a victim it ends at 1 + 20 = 21.
        car->zorevu_units[eUnit_lf_wheel].last_level = 1;
        car->zorevu_units[eUnit_lf_wheel].zorevu_level = 1 + increase;
    }
};

// Each row says how the two cars met, what damage they took this frame and what must come out of
// one call: who is victim, both wheel levels, and the multiplier, credits, seconds and message.
TEST_F(BlameTest, TheRammerIsTheAggressorAndThePlayerIsPaidForItsBlows) {
    struct Case {
        const char* what;
        bool player_first;  // A the player, B an opponent; else the other way
        int player, opponent;
        float opponent_spin;
        int player_increase, opponent_increase;
        float time_factor;
        bool player_is_victim;
        int player_level, opponent_level;  // the left front wheels after
        float multiplier;
        int credits, seconds, message;
    };
    // The victim's increase is doubled and the aggressor's cut to a tenth: when the opponent rams,
    // the player goes from 1 + 10 to 21 and the opponent from 1 + 20 to 3. The pay fits the
    // doubled rise: 20 levels give 200 credits and 20 x 0.5 = 10 seconds. The multiplier raises
    // the credits but not the seconds. In the last row 98 levels would pass both limits, so 2000
    // and 90 are expected.
    const Case cases[] = {
        {"the player rams", true, kRams, kSide_hit, 0, 0, 10, 0.5f, false, 1, 21, 1, 200, 10, -1},
        {"the player rams, given as B", false, kRams, kSide_hit, 0, 0, 10, 0.5f, false, 1, 21, 1, 200, 10, -1},
        {"an opponent rams: nothing paid", true, kSide_hit, kRams, 0, 10, 20, 0.5f, true, 21, 3, 1, 0, 0, -1},
        {"head-on", true, kRams_head_on, kRams_head_on, 0, 0, 10, 0.5f, false, 1, 21, 2, 400, 10, 19},
        {"a spinning victim", true, kRams, kSide_hit, 6.5f, 0, 10, 0.5f, false, 1, 21, 2, 400, 10, 2},
        {"spinning and head-on", true, kRams_head_on, kRams_head_on, 6.5f, 0, 10, 0.5f, false, 1, 21, 4, 800, 10, 19},
        {"at most 2000 and 90", true, kRams_head_on, kRams_head_on, 6.5f, 0, 49, 2.0f, false, 1, 99, 4, 2000, 90, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cars are made again for each row, because the call moves damage between them and
        // clears their impact strengths.
        tCar_spec* player = MakePlayer();
        tCar_spec* opponent = MakeCar(eDriver_oppo);
        Meet(player, c.player, -1.0f);
        Meet(opponent, c.opponent, 1.0f);
        // A spin of 6.5 about the y axis doubles the multiplier, and it combines with head-on: 2 x
        // 2 = 4.
        opponent->body->angular_velocity.v[1] = c.opponent_spin;
        Hurt(player, c.player_increase);
        Hurt(opponent, c.opponent_increase);
        // The expected seconds scale with this factor, so it is written on each pass and no row
        // inherits the one before.
        gHit_time_factors[1] = c.time_factor;
        tCollision_blame blame;
        // The time is read before the call, and the check on last_hit_time allows 2 ms for the
        // clock moving on in between.
        uint32_t now = PDGetMilliseconds();
        int hit = c.player_first ? ZorevuCarsInCollision(player->body, opponent->body, &blame)
                                 : ZorevuCarsInCollision(opponent->body, player->body, &blame);
        EXPECT_EQ(hit, 1);
        // An ASSERT, since the lines below read pairs[0], which means something only when a pair
        // was recorded.
        ASSERT_EQ(blame.pair_count, 1);
        tCar_spec* victim = c.player_is_victim ? player : opponent;
        tCar_spec* aggressor = c.player_is_victim ? opponent : player;
        EXPECT_EQ(blame.pairs[0].victim, victim);
        EXPECT_EQ(blame.pairs[0].aggressor, aggressor);
        EXPECT_EQ(blame.pairs[0].multiplier, c.multiplier);
        EXPECT_EQ(blame.pairs[0].credits, c.credits);
        EXPECT_EQ(blame.pairs[0].seconds, c.seconds);
        EXPECT_EQ(blame.pairs[0].message, c.message);
        EXPECT_EQ(player->zorevu_units[eUnit_lf_wheel].zorevu_level, c.player_level);
        EXPECT_EQ(opponent->zorevu_units[eUnit_lf_wheel].zorevu_level, c.opponent_level);
        EXPECT_EQ(victim->last_culprit, aggressor);
        EXPECT_EQ(victim->last_aggressor, aggressor);
        EXPECT_NEAR((double)victim->last_hit_time, (double)now, 2.0);
        // Both strengths are used up by the call, whoever was to blame, so the same impact is not
        // counted again by the next one.
        EXPECT_EQ(player->impact_strength, 0.0f);
        EXPECT_EQ(opponent->impact_strength, 0.0f);
        // Paying raises last_level to the new level, which leaves no increase to be paid for a
        // second time. The row without credits is left out of this check.
        if (c.credits > 0) {
            EXPECT_EQ(victim->zorevu_units[eUnit_lf_wheel].last_level, c.opponent_level) << "paid damage is settled";
        }
    }
}

// Both cars are merely hit on the side, so neither counts as ramming now and the blame can come
// only from last_aggressor and its time. 749 ms ago still gives a pair, 760 ms ago gives none.
TEST_F(BlameTest, ARammingIsRememberedFor749Ms) {
    struct Case {
        uint32_t ago;
        int pairs;
    };
    for (Case c : {Case{749, 1}, Case{760, 0}}) {
        SCOPED_TRACE(c.ago);
        tCar_spec* player = MakePlayer();
        tCar_spec* opponent = MakeCar(eDriver_oppo);
        Meet(player, kSide_hit, -1.0f);
        Meet(opponent, kSide_hit, 1.0f);
        Hurt(opponent, 10);
        uint32_t then = PDGetMilliseconds() - c.ago;
        opponent->last_aggressor = player;
        opponent->last_aggressor_time = then;
        tCollision_blame blame;
        ZorevuCarsInCollision(player->body, opponent->body, &blame);
        // With the ramming forgotten the damage has no culprit: no pair is recorded and nobody is
        // paid.
        ASSERT_EQ(blame.pair_count, c.pairs);
        if (c.pairs == 1) {
            EXPECT_EQ(blame.pairs[0].victim, opponent);
            EXPECT_EQ(blame.pairs[0].aggressor, player);
            EXPECT_EQ(blame.pairs[0].credits, 200);
            EXPECT_EQ(opponent->last_aggressor_time, then) << "a remembered ramming is not renewed";
        }
    }
}

TEST_F(BlameTest, AnObjectPassesOnTheBlameOfTheCarThatHitIt) {
    for (bool hit_by_player : {true, false}) {
        SCOPED_TRACE(hit_by_player);
        tCar_spec* player = MakePlayer();
        tCar_spec* opponent = MakeCar(eDriver_oppo);
        Hurt(opponent, 10);
        // Only the strength and the wheel damage are set here. With no impact direction or driving
        // state given by Meet, the blame has to come from the object.
        opponent->impact_strength = 1.0f;
        // The object has the same owner kind as a car's body, so it reaches the blame code as a
        // car record that is not a car. Its last_hit_by stands in for an aggressor.
        tNon_car_spec object{};
        object.driver = 4;
        object.last_hit_by = hit_by_player ? player : nullptr;
        tCollision_object object_body{};
        object_body.owner = &object;
        object_body.owner_kind = kOwner_car_record;
        tCollision_blame blame;
        // The hit counts in both passes, but a pair needs a car behind the object: with
        // last_hit_by null the call returns 1 and records none.
        EXPECT_EQ(ZorevuCarsInCollision(&object_body, opponent->body, &blame), 1);
        ASSERT_EQ(blame.pair_count, hit_by_player ? 1 : 0);
        if (hit_by_player) {
            EXPECT_EQ(opponent->last_culprit, player);
            EXPECT_EQ(blame.pairs[0].victim, opponent);
            EXPECT_EQ(blame.pairs[0].aggressor, player);
            EXPECT_EQ(blame.pairs[0].credits, 200);
            EXPECT_EQ(blame.pairs[0].message, -1) << "no message for a hit through an object";
        }
    }
}

TEST_F(BlameTest, AHitCountsWhenAsStrengthIsWholeOrBsIsAnyAtAll) {
    struct Case {
        float a, b;
        int hit;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 1},  // most car-to-car hits: B's strength below 1 still counts
        {0.0f, 0.3f, 1},     {1.5f, 0.0f, 1}, {0.5f, 0.0f, 0},  // A's below 1 does not
        {0.0f, 0.00001f, 0},                                    // both too weak to be a hit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        tCar_spec* player = MakePlayer();
        tCar_spec* opponent = MakeCar(eDriver_oppo);
        Meet(player, kSide_hit, -1.0f);
        Meet(opponent, kSide_hit, 1.0f);
        // Meet has set both strengths to 1, so the values under test must be written after it.
        player->impact_strength = c.a;
        opponent->impact_strength = c.b;
        EXPECT_EQ(ZorevuCarsInCollision(player->body, opponent->body), c.hit);
    }
}

TEST_F(BlameTest, ThePlayerWastingACarIsPaidForIt) {
    tCar_spec* player = MakePlayer();
    tCar_spec* opponent = MakeCar(eDriver_oppo);
    Meet(player, kRams, -1.0f);
    Meet(opponent, kSide_hit, 1.0f);
    // The engine rises from 60 to 99 in this frame, and at 99 the car is wasted by the call below.
    opponent->zorevu_units[eUnit_engine].last_level = 60;
    opponent->zorevu_units[eUnit_engine].zorevu_level = 99;
    // The recorder is made before the call so that it sees the payments. Comparing whole vectors
    // also proves that each event came exactly once.
    RecordedRaceEvents events;
    EXPECT_EQ(ZorevuCarsInCollision(player->body, opponent->body), 1);
    EXPECT_EQ(opponent->knocked_out, 1);
    EXPECT_EQ(opponent->knocked_out_at_frame_start, 1);
    // (0.7 / 0.7)^2 x 1000 + 50, in hundreds; the skill's seconds.
    EXPECT_EQ(events.Values("credits"), std::vector<int>{1000});
    EXPECT_EQ(events.Values("time"), std::vector<int>{30});
    // A car out before this frame is no longer hit.
    EXPECT_EQ(ZorevuCarsInCollision(player->body, opponent->body), 0);
}

}  // namespace
