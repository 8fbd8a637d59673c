// The blame of a collision between two cars: who rammed whom, the damage
// moved from the aggressor onto the victim, and the player's rewards.
#include <cmath>
#include <cstddef>

#include "ai/ai.h"
#include "cars/car.h"
#include "cars/car_contacts.h"
#include "cars/car_damage.h"
#include "cars/car_dynamics.h"
#include "network/network.h"
#include "physics/non_car_spec.h"
#include "physics/prax.h"
#include "platform/pd_services.h"
#include "platform/whole_numbers.h"
#include "race/game_progress.h"
#include "race/general_tables.h"
#include "race/race_events.h"
#include "race/race_state.h"

namespace {

// How long a ramming is remembered, and a hit credited, in ms.
const uint32_t kAggressor_memory_ms = 749;
const uint32_t kCulprit_memory_ms = 4999;

bool IsHuman(const tCar_spec* car) { return car->driver > eDriver_oppo; }

// 0.7 / crush_term: how hard the car is to hurt.
float Toughness(const tCar_spec* car) { return car->crush_term > 0.0f ? 0.7f / car->crush_term : 0.0f; }

// The side a car was hit on, with side, top and bottom hits near an end
// taken as hits on that end.
int RefinedDirection(const tCar_spec* car) {
    // impact_fractions[2] runs from 0 at the front face to 1 at the rear. A hit on the left side
    // at 0.1 counts as front, at 0.9 as rear, and at 0.5 stays left. The range test relies on top
    // to right being consecutive enum values.
    int d = car->last_impact_direction;
    if (d >= eImpact_top && d <= eImpact_right) {
        if (car->impact_fractions[2] < 0.25f) {
            return eImpact_front;
        }
        if (car->impact_fractions[2] > 0.75f) {
            return eImpact_rear;
        }
    }
    return d;
}

// The side the car moved towards.
int VectorDirection(const tCar_spec* car) {
    // The largest component decides. Ties fall through to the z axis, so a car with no velocity at
    // all reports the rear.
    const float* v = car->impact_vector.v;
    float x = std::fabs(v[0]), y = std::fabs(v[1]), z = std::fabs(v[2]);
    if (x > y && x > z) {
        return v[0] >= 0.0f ? eImpact_right : eImpact_left;
    }
    if (y > x && y > z) {
        return v[1] >= 0.0f ? eImpact_top : eImpact_bottom;
    }
    return v[2] >= 0.0f ? eImpact_rear : eImpact_front;
}

// True when the car was struck on the side it was travelling towards, which means it moved into
// the contact instead of being caught from another side.
bool DirectionsAgree(const tCar_spec* car) { return RefinedDirection(car) == VectorDirection(car); }

int Sign(float x) { return x > 0.0f ? 1 : (x < 0.0f ? -1 : 0); }

// A human car drives into what it hits: moving along z in its gear's sense
// with the accelerator down.
bool DrivesInto(const tCar_spec* car) {
    // Forward is negative z, so a gear that matches the motion has the opposite sign to z. Gear 2
    // with z at -0.01 passes, and gear 2 with z at 0.01, rolling backwards, does not.
    float z = car->impact_vector.v[2];
    int gear = car->gear > 0 ? 1 : (car->gear < 0 ? -1 : 0);
    bool accelerator = (car->controls & kControl_accelerate) || car->analogue_accelerate > 0x8000;
    return z != 0.0f && gear != Sign(z) && accelerator;
}

// A rammer needs real speed of its own and more than a fifth of the other car's. At 0.01 it can
// ram a car doing 0.04 but not one doing 0.06. Human drivers must also be accelerating into the
// hit; computer cars are spared that test.
bool Rams(const tCar_spec* car, const tCar_spec* other) {
    float other_speed = other != nullptr ? other->frame_start_speed : 0.0f;
    return DirectionsAgree(car) && car->frame_start_speed * 5.0f > other_speed && car->frame_start_speed > 0.0005f &&
           (!IsHuman(car) || DrivesInto(car));
}

// The span is inclusive, and the unsigned subtraction stays right when the clock wraps.
bool Recent(uint32_t now, uint32_t then, uint32_t span) { return now - then <= span; }

// A non-car object hit by a car passes the blame for what it hits on.
void PassBlameOn(const tNon_car_spec* object, tCar_spec* hit, uint32_t now) {
    // Blame travels only through an object whose last hitter was a car other than the one now
    // struck; otherwise a car could be blamed for its own damage. The stamp set below lets the
    // single-car case of the collision find its culprit.
    if (object->driver < 2 || object->driver > 4 || object->last_hit_by == nullptr ||
        object->last_hit_by->driver <= 5 || object->last_hit_by == hit) {
        return;
    }
    hit->last_culprit = object->last_hit_by;
    hit->last_hit_time = now;
}

struct tPair {
    tCar_spec* victim;
    tCar_spec* aggressor;
};

// Moves the frame's damage: the victim's increase doubled, the aggressor's
// cut to a tenth. The damage dealt (the victim's new increase).
int TransferDamage(tCar_spec* victim, tCar_spec* aggressor) {
    // Works on the increase since last_level, so it must run before the levels are caught up. With
    // last_level 20 and a level of 30 the victim goes to 40 and 20 is dealt, while an aggressor
    // with the same figures drops to 21.
    int dealt = 0;
    for (tZorevu_unit& u : victim->zorevu_units) {
        int increase = u.zorevu_level - u.last_level;
        int doubled = u.last_level + 2 * increase;
        // The cap cuts what is dealt too: from 80 to 95 would double to 110, becomes 99, and
        // counts as 19. A level that fell is not pushed down further.
        u.zorevu_level = doubled > 99 ? 99 : (doubled < u.zorevu_level ? u.zorevu_level : doubled);
        dealt += u.zorevu_level - u.last_level;
    }
    for (tZorevu_unit& u : aggressor->zorevu_units) {
        int increase = u.zorevu_level - u.last_level;
        u.zorevu_level = u.last_level + (increase > 0 ? increase / 10 : 0);
    }
    return dealt;
}

// After this the present damage is no longer an increase, so a later collision cannot be paid for
// it again.
void CatchUpLastLevels(tCar_spec* car) {
    for (tZorevu_unit& u : car->zorevu_units) {
        u.last_level = u.zorevu_level;
    }
}

// Steps 7 to 11 for one victim and aggressor.
void SettlePair(tPair pair, float multiplier, bool from_memory, bool head_on, bool with_car, uint32_t now,
                tCollision_blame* blame) {
    // Damage is moved first, because the wasted check and the rewards below both depend on the
    // victim's new levels.
    tCar_spec* victim = pair.victim;
    tCar_spec* aggressor = pair.aggressor;
    LogCarHit(aggressor, victim);
    int dealt = TransferDamage(victim, aggressor);
    bool single = gNet_mode == eNet_mode_none;
    int skill = SkillIndex();
    // In a single-player race only the player's own victims are checked for being wasted; in a
    // network race those of any aggressor are.
    if (aggressor == gSelf_car_spec || !single) {
        IsCarWasted(victim);
        // Setting the frame-start flag here makes the award or network message happen once, and
        // makes later collisions with the wrecked car return early.
        if (victim->knocked_out && !victim->knocked_out_at_frame_start) {
            victim->knocked_out_at_frame_start = 1;
            if (single) {
                gRace_events.show_big_headup_message(20);
                float v = Toughness(victim) * Toughness(victim);
                // Adding 50 before the hundredth is taken rounds to the nearest 100: 1260 becomes
                // 13.1, then 13, and pays 1300.
                gRace_events.award_credits(100 * WholeNumber((v * gWasted_credit_factors[skill] + 50.0f) * 0.01f));
                gRace_events.award_time(gWasted_time_awards[skill]);
            } else {
                tNet_player* player = NetPlayerFromCar(aggressor);
                tNet_player* victim_player = NetPlayerFromCar(victim);
                // An id of -2 is sent when a car has no network player.
                NetSendCarWasted(victim_player != nullptr ? victim_player->id : -2,
                                 player != nullptr ? player->id : -2);
            }
        }
    }
    // This memory lets the victim's next crash, into scenery for instance, still be credited to
    // the aggressor for just under 5 seconds.
    victim->last_hit_time = now;
    victim->last_culprit = aggressor;
    // A pair recalled from memory does not renew its own stamp. Otherwise repeated contacts would
    // keep an old ramming alive without end.
    if (!from_memory) {
        victim->last_aggressor_time = now;
        victim->last_aggressor = aggressor;
    }
    const tCollision_object* body = victim->body;
    if (body != nullptr &&
        (std::fabs(body->angular_velocity.v[0]) > 4.0f || std::fabs(body->angular_velocity.v[1]) > 6.0f ||
         std::fabs(body->angular_velocity.v[2]) > 4.0f)) {
        // Sending the victim into a fast spin doubles the reward, on top of any head-on doubling.
        multiplier *= 2.0f;
    }
    // Tougher cars are worth more: a crush_term of 0.35 gives a toughness of 2, so 20 dealt counts
    // as 40.
    int zorevu_dealt = WholeNumber(Toughness(victim) * (float)dealt);
    int credits = 0, seconds = 0, message = -1;
    if (single) {
        if (multiplier > 8.0f) {
            multiplier = 8.0f;
        }
        // Only the player is paid for the damage it deals.
        if (aggressor == gSelf_car_spec) {
            credits =
                100 * WholeNumber((gHit_credit_factors[skill] * (float)zorevu_dealt * multiplier + 50.0f) * 0.01f);
        }
        // A victim already knocked out brings no damage reward, as its wasting is paid for
        // separately above.
        if (credits != 0 && !victim->knocked_out) {
            if (credits >= 2000) {
                credits = 2000;
            }
            gRace_events.award_credits(credits);
            // Rounds to the nearest 5 seconds: 13 gives 15.5 * 0.2 = 3.1, then 3, so 15 seconds.
            seconds = 5 * WholeNumber((gHit_time_factors[skill] * (float)zorevu_dealt + 2.5f) * 0.2f);
            if (seconds > 90) {
                seconds = 90;
            }
            gRace_events.award_time(seconds);
            if (with_car) {
                message = head_on ? 19 : (multiplier > 2.0f ? 3 : (multiplier > 1.0f ? 2 : -1));
                if (message >= 0) {
                    gRace_events.show_big_headup_message(message);
                }
            }
        } else {
            credits = 0;
        }
        // Levels are caught up only once the damage has been paid for or the car is finished.
        // Damage too small to earn credits leaves last_level alone here.
        if (credits != 0 || victim->knocked_out) {
            CatchUpLastLevels(victim);
        }
    }
    // The report is optional and holds at most two pairs, enough for two cars that rammed each
    // other.
    if (blame != nullptr && blame->pair_count < 2) {
        tCollision_blame_pair* out = &blame->pairs[blame->pair_count++];
        out->victim = victim;
        out->aggressor = aggressor;
        out->multiplier = multiplier;
        out->credits = credits;
        out->seconds = seconds;
        out->message = message;
    }
}

}  // namespace

// A body's owner record is read as far as its driver kind before its type
// is known: both records begin with the vehicle head.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(tCar_spec, driver) == offsetof(tNon_car_spec, driver), "shared record head");
#pragma GCC diagnostic pop

// At most one of the two pointers is set. Both stay null for a null body, a body without an owner,
// or an owner that is not a car record.
tBody_record BodyRecord(const tCollision_object* body) {
    tBody_record record = {nullptr, nullptr};
    if (body == nullptr || body->owner_kind != kOwner_car_record || body->owner == nullptr) {
        return record;
    }
    // Cars and non-car objects share the head up to the driver kind.
    if (static_cast<const tCar_spec*>(body->owner)->driver > 5) {
        record.car = static_cast<tCar_spec*>(body->owner);
    } else {
        record.object = static_cast<tNon_car_spec*>(body->owner);
    }
    return record;
}

// Settles one contact between two bodies, either of which may be null or not a car. Returns 0 when
// no car is involved or the contact is ignored, and otherwise whether it counted as a hit.
int ZorevuCarsInCollision(tCollision_object* body_a, tCollision_object* body_b, tCollision_blame* blame) {
    if (blame != nullptr) {
        blame->pair_count = 0;
    }
    uint32_t now = PDGetMilliseconds();
    tBody_record ra = BodyRecord(body_a);
    tBody_record rb = BodyRecord(body_b);
    tCar_spec* a = ra.car;
    tCar_spec* b = rb.car;
    // From here on a is a car and b is null unless both are cars. Blame is passed on before the
    // swap, while each object is still matched with the car it struck.
    if (a == nullptr) {
        if (b == nullptr) {
            return 0;
        }
        if (ra.object != nullptr) {
            PassBlameOn(ra.object, b, now);
        }
        a = b;
        b = nullptr;
    } else if (rb.object != nullptr) {
        PassBlameOn(rb.object, a, now);
    }
    bool with_car = b != nullptr;
    // Cars already wrecked take no further part. Between two cars the contact is dropped when
    // neither strength exceeds 0.00005; a car on its own is not filtered by strength.
    if (a->knocked_out_at_frame_start || (b != nullptr && b->knocked_out_at_frame_start) ||
        (b != nullptr && !(a->impact_strength > 0.00005f) && !(b->impact_strength > 0.00005f))) {
        return 0;
    }
    // Kept because both strengths are cleared before the final hit test.
    float strength_a = a->impact_strength;
    float strength_b = b != nullptr ? b->impact_strength : 0.0f;

    tPair pairs[2];
    int pair_count = 0;
    bool both_ram = false;
    float multiplier = 1.0f;
    bool head_on = false;
    if (b != nullptr) {
        // A human who drives into another car is noted as its culprit even when no ramming is
        // found below, so a crash that follows soon after can still be credited to that human.
        if (!IsHuman(a) && IsHuman(b) && DirectionsAgree(b) && DrivesInto(b)) {
            a->last_culprit = b;
            a->last_hit_time = now;
        }
        if (IsHuman(a) && DirectionsAgree(a) && DrivesInto(a)) {
            b->last_culprit = a;
            b->last_hit_time = now;
        }
        bool a_rams = Rams(a, b);
        bool b_rams = Rams(b, a);
        both_ram = a_rams && b_rams;
        // Over the network a mutual ramming makes each car the victim of the other in turn. In a
        // single-player race one aggressor is chosen: the player if it rammed, otherwise a before
        // b.
        if (both_ram && gNet_mode != eNet_mode_none) {
            pairs[pair_count++] = {b, a};
            pairs[pair_count++] = {a, b};
        } else {
            if (b_rams && b == gSelf_car_spec) {
                a_rams = false;
            }
            if (a_rams) {
                pairs[pair_count++] = {b, a};
            } else if (b_rams) {
                pairs[pair_count++] = {a, b};
            }
        }
        const br_vector4& ha = a->frame_start_state.direction;
        const br_vector4& hb = b->frame_start_state.direction;
        float dot = ha.v[0] * hb.v[0] + ha.v[1] * hb.v[1] + ha.v[2] * hb.v[2];
        // Both cars must be hit on the front while moving and facing each other. For unit
        // directions, a dot product below -0.7 means headings more than about 134 degrees apart.
        head_on = RefinedDirection(a) == eImpact_front && RefinedDirection(b) == eImpact_front &&
                  a->frame_start_speed > 0.001f && b->frame_start_speed > 0.001f && dot < -0.7f;
        if (head_on) {
            multiplier = 2.0f;
        }
    } else {
        // A car that hit no other car is settled only if someone hit it within the last 4999 ms.
        // Without such a culprit its warnings are refreshed and nobody is rewarded.
        if (!Recent(now, a->last_hit_time, kCulprit_memory_ms) || a->last_culprit == nullptr) {
            UpdateZorevuWarnings(a);
            return 1;
        }
        pairs[pair_count++] = {a, a->last_culprit};
    }
    bool from_memory = false;
    // The memory of a recent ramming fills in when no aggressor was found, and overrules a
    // computer car's ramming, but never a human's or a mutual one. If a rammed b at 10000, a
    // contact at 10600 is still a's doing, as 600 is within 749.
    if (!both_ram && (pair_count == 0 || !IsHuman(pairs[0].aggressor))) {
        if (b != nullptr && b->last_aggressor == a && Recent(now, b->last_aggressor_time, kAggressor_memory_ms)) {
            pairs[0] = {b, a};
            pair_count = 1;
            from_memory = true;
        } else if (a->last_aggressor != nullptr && (b == nullptr || a->last_aggressor == b) &&
                   Recent(now, a->last_aggressor_time, kAggressor_memory_ms)) {
            pairs[0] = {a, a->last_aggressor};
            pair_count = 1;
            from_memory = true;
        }
    }
    for (int i = 0; i < pair_count; i++) {
        // A car can be neither rewarded nor credited for damaging itself.
        if (pairs[i].victim != pairs[i].aggressor) {
            SettlePair(pairs[i], multiplier, from_memory, head_on, with_car, now, blame);
        }
    }
    // Cleared so that the strength just settled is not counted again by another collision.
    a->impact_strength = 0.0f;
    if (b != nullptr) {
        b->impact_strength = 0.0f;
    }
    // A's strength counts only from a whole 1 up; B's counts at any size.
    int hit = WholeNumber(strength_a) != 0 || (b != nullptr && strength_b != 0.0f);
    if (hit) {
        UpdateZorevuWarnings(a);
        if (b != nullptr) {
            UpdateZorevuWarnings(b);
        }
    }
    return hit;
}
