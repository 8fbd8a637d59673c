// The pedestrians' threat check: the player's horn and bodies coming at
// them, and how they react.
#include <cmath>

#include "ai/ai.h"
#include "ai/pedestrians.h"
#include "cars/car.h"
#include "cars/car_contacts.h"
#include "cars/car_dynamics.h"
#include "physics/prax.h"
#include "platform/random.h"

// Raised just before ZapPedWithRay, so it counts strikes by the kill radius found in the search
// below.
int gPed_kill_radius_strikes = 0;

namespace {

// A negative entry is started by its absolute value with the action ePed_running, a positive one
// with ePed_panicking: -41 runs as move 41, 10 panics as move 10. The draw below uses indices 0 to
// 8, so its range must follow the array's length.
const int kReactions[9] = {2, 2, 2, 10, 11, 13, -41, -41, -41};
const int kPanic_moves[8] = {2, 2, 2, 2, 2, 2, 3, 4};

// A box test, not a distance: an offset of (5, 5, 5) passes although it is about 8.7 long.
bool Within5(const br_vector3& a, const br_vector3& b) {
    return std::fabs(a.v[0] - b.v[0]) <= 5.0f && std::fabs(a.v[1] - b.v[1]) <= 5.0f &&
           std::fabs(a.v[2] - b.v[2]) <= 5.0f;
}

br_vector3 BodyPosition(const tCollision_object* body) {
    return {{body->matrix.m[3][0], body->matrix.m[3][1], body->matrix.m[3][2]}};
}

void FaceThreat(tPedestrian* pedestrian, const br_vector3& threat, uint32_t now) {
    br_vector3 toward = {{threat.v[0] - pedestrian->position.v[0], 0.0f, threat.v[2] - pedestrian->position.v[2]}};
    TurnPedToward(pedestrian, &toward, 0.0f, now);
    MeasurePedWayAhead(pedestrian, nullptr);
}

}  // namespace

// Settles on at most one threat, records it in the process and, if it is fast enough or is the
// horn, starts a reaction. A horn close by takes the place of the body search.
void LookForPedThreats(tPedestrian* pedestrian, uint32_t now) {
    tPed_process* process = pedestrian->process;
    if (process == nullptr) {
        return;
    }
    // Cleared on each call, so the flag lasts only while a threat is found again, and avoid == 0
    // below speaks of the other obstacles alone.
    process->avoid &= (uint8_t)~kPed_fleeing;
    uint32_t seed = (uint32_t)(pedestrian - gPedestrian_array);
    // Seeding with the array index gives a pedestrian the same look-ahead on each call, between
    // 5.6 and 8.4.
    SeedRandom(seed);
    float look_ahead = RandomFloatInRange(0.8f, 1.2f) * 7.0f;
    const br_vector3& p = pedestrian->position;
    tCollision_object* threat = nullptr;
    br_vector3 threat_position = {};
    br_vector3 threat_velocity = {};
    float threat_d2 = 0.0f;
    bool horn = false;
    tCar_spec* self = gSelf_car_spec;
    if (self != nullptr && (self->controls & kControl_horn) && self->body != nullptr &&
        Within5(BodyPosition(self->body), p)) {
        // threat_d2 stays 0 here, so a wall ahead does not hold back the reaction to a horn unless
        // obstacle_distance2 is 0 too.
        horn = true;
        threat = self->body;
        threat_position = BodyPosition(threat);
        threat_velocity = threat->velocity;
    } else {
        br_vector3 own_velocity = pedestrian->boned_actor->velocity;
        for (tCollision_object* body = PRAXFirstActiveObject(); body != nullptr; body = PRAXNextActiveObject(body)) {
            if (body->owner_kind >= 2 && body->owner_kind <= 5) {
                continue;
            }
            br_vector3 at = BodyPosition(body);
            if (!Within5(at, p)) {
                continue;
            }
            tCar_spec* car = body->owner_kind == kOwner_car_record ? static_cast<tCar_spec*>(body->owner) : nullptr;
            bool killer = car != nullptr && car->driver > 5 && car->ped_radius_squared != 0.0f;
            float vx = body->velocity.v[0] - own_velocity.v[0];
            float vz = body->velocity.v[2] - own_velocity.v[2];
            float rx = p.v[0] - at.v[0], rz = p.v[2] - at.v[2];
            float speed2 = vx * vx + vz * vz;
            float along = 0.0f;
            float d2 = rx * rx + rz * rz;
            // Without relative motion there is no line to measure from, and the division would be
            // by zero. A killer still goes on, with d2 as the plain level distance.
            if (speed2 == 0.0f) {
                if (!killer) {
                    continue;
                }
            } else {
                // Time until the body is nearest, negative once it has passed. With r = (1, 4) and
                // v = (0, 2), along is 8 / 4 = 2 and the rest, (1, 0), gives d2 = 1.
                along = (rx * vx + rz * vz) / speed2;
                // The pedestrian's distance from the body's line of motion.
                float cx = rx - along * vx, cz = rz - along * vz;
                d2 = cx * cx + cz * cz;
            }
            if (killer && !gPed_switches.ray_immunity && car->ped_radius_squared > d2) {
                gPed_kill_radius_strikes++;
                ZapPedWithRay(pedestrian, car, now);
                return;
            }
            // The line must pass within about 1.4 bounding radii, ahead of the body and soon
            // enough. The first body that fits ends the search, even if a later one is nearer.
            if (speed2 != 0.0f && d2 < 2.0f * body->bounding_radius_squared && along >= 0.0f && along < look_ahead) {
                threat = body;
                threat_position = at;
                threat_velocity = body->velocity;
                threat_d2 = d2;
                break;
            }
        }
    }
    // Mixing in the time varies the reaction draws from call to call, while the same index and
    // time repeat them.
    SeedRandom(seed ^ now);
    if (threat == nullptr) {
        if (pedestrian->health > 0 && pedestrian->action == ePed_running && process->avoid == 0 &&
            pedestrian->boned_actor->detached == 0 && process->burn == 0 && now - pedestrian->last_alarm_time > 10000) {
            const tPed_move_set* set = pedestrian->move_set;
            int low = set->lowest_rate < set->highest_rate ? set->lowest_rate : set->highest_rate;
            int high = set->lowest_rate < set->highest_rate ? set->highest_rate : set->lowest_rate;
            StartPedMove(pedestrian, 30, RandomIntInRange(low, high), 0, 0, now, ePed_walking);
            StartPedHeadSequence(pedestrian, kPed_calm);
        }
        return;
    }
    // The factor applies to squares, so a wall outweighs a body whose line passes at half the
    // wall's distance or more: with obstacle_distance2 at 4, a threat_d2 of 1 is ignored.
    if ((process->avoid & kPed_wall_ahead) && threat_d2 >= 0.25f * process->obstacle_distance2) {
        return;
    }
    process->avoid |= kPed_fleeing;
    process->threat_velocity = threat_velocity;
    process->avoid_point = threat_position;
    br_vector3 away = {{p.v[0] - threat_position.v[0], p.v[1] - threat_position.v[1], p.v[2] - threat_position.v[2]}};
    float length = std::sqrt(away.v[0] * away.v[0] + away.v[1] * away.v[1] + away.v[2] * away.v[2]);
    process->avoid_normal = length > 0.0f ? br_vector3{{away.v[0] / length, away.v[1] / length, away.v[2] / length}}
                                          : br_vector3{{1.0f, 0.0f, 0.0f}};
    // A flight angle is drawn and left unused: the draw keeps the sequence.
    (void)RandomIntSymmetric(10920);
    float speed2 = threat_velocity.v[0] * threat_velocity.v[0] + threat_velocity.v[1] * threat_velocity.v[1] +
                   threat_velocity.v[2] * threat_velocity.v[2];
    // The body's own speed counts here, not the relative one: running at a parked body sets the
    // flag above but starts no reaction.
    if (!(speed2 > 1.0f || horn)) {
        return;
    }
    if (pedestrian->action != ePed_walking) {
        // After a reaction at 10000 the next can come at 20000.
        if (now - pedestrian->last_reaction_time > 9999 && process->burn == 0) {
            if (pedestrian->health > 0) {
                StartPedHeadSequence(pedestrian, kPed_looping_cry);
            }
            int reaction = kReactions[RandomIntInRange(0, 8)];
            int move = reaction < 0 ? -reaction : reaction;
            if (move != 13 && move != 40 && move != 41) {
                FaceThreat(pedestrian, threat_position, now);
            }
            StartPedMove(pedestrian, move, -1, 0, 0, now, reaction < 0 ? ePed_running : ePed_panicking);
            pedestrian->last_reaction_time = now;
        }
    } else {
        FaceThreat(pedestrian, threat_position, now);
        // This stamp keeps the branch above from replacing the panic for ten seconds.
        pedestrian->last_reaction_time = now;
    }
    if (pedestrian->action != ePed_running && pedestrian->action != ePed_panicking &&
        pedestrian->action != ePed_getting_up) {
        StartPedMove(pedestrian, kPanic_moves[RandomIntInRange(0, 7)], -1, 0, 0, now, ePed_panicking);
        if (pedestrian->health > 0) {
            StartPedHeadSequence(pedestrian, kPed_short_cry);
        }
        pedestrian->last_alarm_time = now;
    }
}
