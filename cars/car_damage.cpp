// The car's damage units, wasting and knock-out, impacts on the units,
// smoke warnings and wobbling wheels.
#include "cars/car_damage.h"

#include <cmath>

#include "cars/car.h"
#include "cars/car_dynamics.h"
#include "kit/actor.h"
#include "kit/model.h"
#include "network/network.h"
#include "physics/prax.h"
#include "platform/random.h"
#include "platform/utility.h"
#include "platform/whole_numbers.h"
#include "race/race_events.h"
#include "race/race_info.h"
#include "race/race_state.h"
#include "race/race_view.h"
#include "replay/replay.h"
#include "sound/sound.h"
#include "world/effects.h"
#include "world/funks.h"
#include "world/grooves.h"
#include "world/smash_specs.h"

namespace {

// Levels a unit's smoke warning counts down in (0: no warning).
const int kWarning_steps[kZorevu_unit_count] = {20, 20, 0, 10, 10, 10, 10, 10, 10, 10, 10, 10};

// The wheel tilt per level modulo 8, degrees per level above 30.
const float kTilt_y[8] = {0.0f, -0.15f, 0.4f, 0.15f, -0.4f, 0.25f, 0.0f, -0.25f};
const float kTilt_z[8] = {0.4f, -0.25f, 0.0f, 0.25f, 0.0f, 0.15f, -0.4f, -0.15f};

bool IsNetClient() { return gNet_mode == eNet_mode_client; }

int Level(const tCar_spec* car, int unit) { return car->zorevu_units[unit].zorevu_level; }

// Goes through AddZorevuToCarSystem and not ZorevuCarUnit, so amounts under 5 count and
// race_flags[2] does not block them. Nothing here asks whether the car is now wasted: a unit
// brought to 99 this way is acted on by the next IsCarWasted call.
void AddToPlayerUnit(int unit, int amount) {
    if (gSelf_car_spec == nullptr) {
        return;
    }
    AddZorevuToCarSystem(gSelf_car_spec, unit, amount);
    UpdateZorevuWarnings(gSelf_car_spec);
}

// The factor of an opponent's damage: the later the race in the race
// list, the less an opponent is hurt.
float OpponentRaceFactor() {
    // The quotient is taken in floats, and a race count of 0 gives 0 instead of a division by
    // zero. At the start of the list r is 0 and the factor 59.5; halfway it is 10 x (1 + 4.95 x
    // 0.5) = 34.75; it nears 10 towards the end.
    float r = gRace_count > 0 ? (float)gRace_info.race_index / (float)gRace_count : 0.0f;
    return 10.0f * (1.0f + 4.95f * (1.0f - r));
}

// The amount of one clause effect of damage v.
int ClauseAmount(const tCar_spec* car, float v) {
    // The net case must be tested first, since a net game replaces the other two scales for these
    // drivers. ZorevuCarUnit later drops amounts under 5, so the scale also decides which blows
    // count: v = 0.2 gives 3 here, which is lost, but 6 for the local human in single play.
    if (gNet_mode != eNet_mode_none && car->driver >= eDriver_net_human) {
        return WholeNumber(v * 15.0f);
    }
    if (car->driver == eDriver_local_human) {
        return ChanceInPercent(WholeNumber(v * 1500.0f)) ? WholeNumber(v * 30.0f) : 0;
    }
    return WholeNumber(v * OpponentRaceFactor());
}

// All conditions must hold, and a clause without conditions always does. Operator 0 asks for a
// fraction strictly below the value, any other operator for one strictly above, so a fraction
// equal to the value fails both.
bool ClauseHolds(const tZorevu_clause* clause, const float fractions[3]) {
    for (int c = 0; c < clause->condition_count; c++) {
        const tZorevu_condition* condition = &clause->conditions[c];
        float f = fractions[condition->axis];
        bool holds = condition->operator_ == 0 ? f < condition->value : f > condition->value;
        if (!holds) {
            return false;
        }
    }
    return true;
}

// The view shakes with the player's hits: three values drawn in ranges
// scaled by the damage d.
void ShakeForImpact(int direction, float d) {
    // Each draw is a statement of its own, which fixes the order in which the random numbers are
    // taken. The first range is divided by d, so d must not be 0; ApplyImpactZorevu returns before
    // the shake when the damage is 0. For a left hit with d = 0.5 the ranges are 8 to 14, 2.5 to
    // 10 and 25 to 50.
    auto draw = [](float low, float high) { return (double)RandomFloatInRange(low, high); };
    double a, b, c;
    switch (direction) {
    case eImpact_top:
    case eImpact_bottom:
        a = draw(1.0f / d, 5.0f / d);
        b = draw(30.0f * d, 60.0f * d);
        c = draw(5.0f * d, 20.0f * d);
        break;
    case eImpact_left:
    case eImpact_right:
        a = draw(4.0f / d, 7.0f / d);
        b = draw(5.0f * d, 20.0f * d);
        c = draw(50.0f * d, 100.0f * d);
        if (direction == eImpact_right) {
            c = -c;
        }
        break;
    case eImpact_front:
        a = draw(7.0f / d, 25.0f / d);
        b = draw(50.0f * d, 150.0f * d);
        c = draw(5.0f * d, 20.0f * d);
        break;
    default:
        a = draw(7.0f / d, 25.0f / d);
        b = draw(-50.0f * d, 150.0f * d);
        c = draw(5.0f * d, 20.0f * d);
        break;
    }
    gRace_events.add_screen_shake(a, b, c);
}

void PlayWastedSound(tCar_spec* car) {
    if (car == gSelf_car_spec) {
        StartSound(gEffects_outlet, gWasted_explosion_sound);
    } else {
        br_vector3 still = {{0.0f, 0.0f, 0.0f}};
        StartSoundAtPoint(gEffects_outlet, gWasted_explosion_sound, &car->pos, &still, 1, 255, 65536, 65536);
    }
}

void ThrowWastedDebris(tCar_spec* car) {
    const br_actor* main = car->car_main_model_actor;
    const br_bounds3* bounds = main != nullptr && main->model != nullptr ? &main->model->bounds : nullptr;
    // A car without a main model has no box to scatter debris from, but its explosion is still
    // heard.
    if (bounds != nullptr) {
        SpawnDebris(&gWasted_explosions, car->car_master_actor, bounds, nullptr);
    }
    PlayWastedSound(car);
}

// The two turns of a tilted wheel at a level, kit angles.
void TiltAngles(int level, br_angle* about_y, br_angle* about_z) {
    // The level modulo 8 picks the direction of the lean and the excess over 30 its size. Level 35
    // gives d = 5 and entry 3: 0.75 degrees about y, 1.25 about z. Level 33 gives -0.45 and -0.75,
    // which become 359.55 and 359.25 so that no negative value reaches the conversion.
    float d = (float)(level - 30);
    float y = d * kTilt_y[level % 8];
    float z = d * kTilt_z[level % 8];
    *about_y = BrDegreeToAngle(y < 0.0f ? y + 360.0f : y);
    *about_z = BrDegreeToAngle(z < 0.0f ? z + 360.0f : z);
}

// The wheel actors carry no other turn yet, so the tilt of the level last
// applied is taken off before the tilt of a new level goes on.
void SetWheelTilt(br_actor* actor, int old_level, int new_level) {
    if (actor == nullptr || old_level == new_level) {
        return;
    }
    br_matrix34* m = &actor->t.t.mat;
    br_angle y, z;
    // The old angles are worked out again from the old level, so old_level must be the one really
    // applied to this matrix. The turns went on as y then z and must come off as z then y, or a
    // remainder would build up with each change.
    if (old_level > 30) {
        TiltAngles(old_level, &y, &z);
        BrMatrix34PreRotateZ(m, (br_angle)(0u - z));
        BrMatrix34PreRotateY(m, (br_angle)(0u - y));
    }
    if (new_level > 30) {
        TiltAngles(new_level, &y, &z);
        BrMatrix34PreRotateY(m, y);
        BrMatrix34PreRotateZ(m, z);
    }
}

// A wheel (and a front wheel's pivot) to the tilt of a level.
void TiltWheel(tCar_spec* car, int wheel, int level) {
    SetWheelTilt(car->wheel_actors[wheel], car->wheel_tilt_levels[wheel], level);
    // A front wheel's pivot shares the wheel's recorded level, so both actors must be turned
    // before the new level is stored.
    if (wheel < 2) {
        SetWheelTilt(car->pivot_actors[wheel], car->wheel_tilt_levels[wheel], level);
    }
    car->wheel_tilt_levels[wheel] = level;
}

// A negative gRace_outcome means that no outcome has been set.
bool RaceIsOver() { return gRace_over_time != 0 || gRace_outcome >= 0; }

}  // namespace

void AddZorevuToCarSystem(tCar_spec* car, int unit, int amount) {
    if (car == nullptr || unit < 0 || unit >= kZorevu_unit_count || amount <= 0) {
        return;
    }
    // Comparing with the room left, not the sum, keeps a huge amount from overflowing: level 60
    // and amount 50 give 50 >= 39, so the level stops at 99.
    tZorevu_unit* u = &car->zorevu_units[unit];
    u->zorevu_level = amount >= 99 - u->zorevu_level ? 99 : u->zorevu_level + amount;
}

void ZorevuCarUnit(tCar_spec* car, int unit, int amount) {
    if (car == nullptr || unit < 0 || unit >= kZorevu_unit_count) {
        return;
    }
    // Drivers above eDriver_oppo never lose their driver unit here, race_flags[2] blocks unit
    // damage altogether, and blows under 5 leave no trace, however many there are.
    if ((car->driver > eDriver_oppo && unit == eUnit_driver) || car->race_flags[2] || amount < 5) {
        return;
    }
    tZorevu_unit* u = &car->zorevu_units[unit];
    // Only a hit of 10 or more finishes a unit off.
    if (amount >= 99 - u->zorevu_level) {
        // A blow of 5 to 9 that would reach 99 changes nothing: at level 93 a 7 leaves 93, while
        // at level 90 the same 7 gives 97.
        if (amount >= 10) {
            u->zorevu_level = 99;
        }
    } else {
        u->zorevu_level += amount;
    }
    // IsCarWasted does more than ask: it knocks the car out, and KnockOutCar then starts the spill
    // itself. In single play an engine or transmission at 99 gets past this test only on a car
    // already knocked out. The last_level checks limit the spill to cars that had neither unit at
    // 99 when RememberCarStateAtFrameStart last ran.
    if (!IsCarWasted(car) && car->driver != eDriver_oppo && gNet_mode == eNet_mode_none) {
        const tZorevu_unit* engine = &car->zorevu_units[eUnit_engine];
        const tZorevu_unit* gears = &car->zorevu_units[eUnit_transmission];
        if ((engine->zorevu_level >= 99 || gears->zorevu_level >= 99) && engine->last_level < 99 &&
            gears->last_level < 99) {
            StartCarOilSpill(car);
        }
    }
}

void ZorevuPlayerEngine(int amount) { AddToPlayerUnit(eUnit_engine, amount); }
void ZorevuPlayerTransmission(int amount) { AddToPlayerUnit(eUnit_transmission, amount); }
void ZorevuPlayerDriver(int amount) { AddToPlayerUnit(eUnit_driver, amount); }
void ZorevuPlayerLFWheel(int amount) { AddToPlayerUnit(eUnit_lf_wheel, amount); }
void ZorevuPlayerLFBrake(int amount) { AddToPlayerUnit(eUnit_lf_brake, amount); }
void ZorevuPlayerLRBrake(int amount) { AddToPlayerUnit(eUnit_lr_brake, amount); }
void ZorevuPlayerLRWheel(int amount) { AddToPlayerUnit(eUnit_lr_wheel, amount); }
void ZorevuPlayerRFWheel(int amount) { AddToPlayerUnit(eUnit_rf_wheel, amount); }
void ZorevuPlayerRFBrake(int amount) { AddToPlayerUnit(eUnit_rf_brake, amount); }
void ZorevuPlayerRRBrake(int amount) { AddToPlayerUnit(eUnit_rr_brake, amount); }
void ZorevuPlayerRRWheel(int amount) { AddToPlayerUnit(eUnit_rr_wheel, amount); }

// Not a plain query: the call that finds the car wasted also throws the debris, knocks it out and
// starts its smoke. Once knocked_out is set, later calls return 0, so a 0 does not mean that the
// car still runs. Clients get 0 as well.
int IsCarWasted(tCar_spec* car) {
    if (car == nullptr || IsNetClient() || car->knocked_out) {
        return 0;
    }
    // Wheels waste a car only when all four are at 99, whereas the engine, transmission or driver
    // does it alone. Brakes do not count.
    bool wheels = Level(car, eUnit_lf_wheel) >= 99 && Level(car, eUnit_rf_wheel) >= 99 &&
                  Level(car, eUnit_lr_wheel) >= 99 && Level(car, eUnit_rr_wheel) >= 99;
    if (!(Level(car, eUnit_engine) >= 99 || Level(car, eUnit_transmission) >= 99 || Level(car, eUnit_driver) >= 99 ||
          wheels)) {
        return 0;
    }
    ThrowWastedDebris(car);
    KnockOutCar(car);
    if (gNet_mode != eNet_mode_none) {
        return 1;
    }
    // Half the time the present columns give way to an extra one started with 20000; the one with
    // 180000 follows in both cases.
    if (ChanceInPercent(50)) {
        DouseSmokeColumns(car);
        StartCarSmokeColumn(car, 0, RandomIntInRange(0, kZorevu_unit_count - 1), 20000);
    }
    StartCarSmokeColumn(car, 0, RandomIntInRange(0, kZorevu_unit_count - 1), 180000);
    return 1;
}

// Cars with race_flags[3] set cannot be knocked out, and a client does not decide it.
void KnockOutCar(tCar_spec* car) {
    if (car == nullptr || car->race_flags[3] || IsNetClient()) {
        return;
    }
    bool single = gNet_mode == eNet_mode_none;
    if (single && car == gSelf_car_spec) {
        gRace_events.declare_race_over(6);
    }
    // Must be set before CountRemainingOpponents runs below, which leaves out knocked-out cars;
    // otherwise the last opponent would still count and the race would go on.
    car->knocked_out = 1;
    gRace_events.queue_knock_out_notice(car->index);
    // The check on opponent_count keeps a race without opponents, where the count is 0 from the
    // start, from ending here.
    if (single && gRace_info.opponent_count > 0 && CountRemainingOpponents() == 0) {
        // Kind 0 ends with a message, kind 1 ends silently once its targets are gone, and other
        // kinds do not end through this count.
        int kind = RaceKind();
        if (kind == 0) {
            gRace_events.show_headup_message(4, 0, 5000, -4, GetGameText(10));
            gRace_events.declare_race_over(2);
        } else if (kind == 1) {
            gRace_events.declare_race_over(2);
        }
    }
    StartCarOilSpill(car);
    if (single) {
        StopGroovesOfOwner(car->index);
        StopFunksOfOwner(car->index);
    }
}

// Only shows and sounds the explosion; knocked_out and the state of the race are left as they are.
void ReceiveCarKnockOut(tCar_spec* car) {
    if (car != nullptr) {
        ThrowWastedDebris(car);
    }
}

int CalcCarHealth(const tCar_spec* car) {
    if (car == nullptr || car->knocked_out) {
        return 0;
    }
    const tZorevu_unit* units = car->zorevu_units;
    // The wheels count as one part by their mean, rounded down: one wheel at 99 and three at 0
    // give 24.
    int wheels = (units[eUnit_lf_wheel].zorevu_level + units[eUnit_rf_wheel].zorevu_level +
                  units[eUnit_lr_wheel].zorevu_level + units[eUnit_rr_wheel].zorevu_level) /
                 4;
    const int levels[4] = {units[eUnit_engine].zorevu_level, units[eUnit_transmission].zorevu_level,
                           units[eUnit_driver].zorevu_level, wheels};
    // One badly damaged part decides alone; ties go to the first.
    int worst = levels[0];
    for (int level : levels) {
        if (level > worst) {
            worst = level;
        }
    }
    // Health drops sharply at this limit. With the other parts at 0, an engine at 75 gives a mean
    // of 18 and health 82, but at 76 it gives health 24.
    if (worst > 75) {
        return 100 - worst;
    }
    int mean = (levels[0] + levels[1] + levels[2] + levels[3]) / 4;
    return mean < 76 ? 100 - mean : 25;
}

// Finds the face of the box nearest to the point. Ties go to z, then x, then y, and to the minimum
// side within an axis. In a box of -1 to 1 in x and y and -2 to 2 in z, the point (0.2, 0, -1.5)
// lies 0.8, 1 and 0.5 from its nearest faces: a front hit with fractions 0.6, 0.5 and 0.125.
int ImpactDirectionInBox(const br_bounds3* box, const br_vector3* point, float fractions[3]) {
    float distance[3];
    bool near_minimum[3];
    for (int axis = 0; axis < 3; axis++) {
        float low = point->v[axis] - box->min.v[axis];
        float high = box->max.v[axis] - point->v[axis];
        // Absolute distances let a point slightly outside the box still find its nearest face.
        near_minimum[axis] = std::fabs(low) <= std::fabs(high);
        distance[axis] = near_minimum[axis] ? std::fabs(low) : std::fabs(high);
        float size = box->max.v[axis] - box->min.v[axis];
        // An axis without extent gives 0 instead of dividing by zero, and points outside the box
        // are clamped to 0..1 for the clause conditions.
        float f = size > 0.0f ? low / size : 0.0f;
        fractions[axis] = f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;
    }
    if (distance[2] <= distance[0] && distance[2] <= distance[1]) {
        return near_minimum[2] ? eImpact_front : eImpact_rear;
    }
    if (distance[0] <= distance[1]) {
        return near_minimum[0] ? eImpact_left : eImpact_right;
    }
    return near_minimum[1] ? eImpact_bottom : eImpact_top;
}

void ApplyImpactZorevu(tCar_spec* car, const br_vector3* point, const br_vector3* vector, int first) {
    if (car == nullptr || car->body == nullptr) {
        return;
    }
    const float* v = vector->v;
    double x = v[0], y = v[1], z = v[2];
    float s = (float)std::sqrt(x * x + y * y + z * z);
    // With first set, even a zero vector goes on, so that the direction below is recorded; the
    // damage test then ends the call.
    if (s == 0.0f && !first) {
        return;
    }
    float fractions[3];
    int direction = ImpactDirectionInBox(&car->body->bounds, point, fractions);
    // Only the first direction is kept until RememberCarStateAtFrameStart sets eImpact_none again,
    // so later hits of the frame do not replace it.
    if (first && car->last_impact_direction == eImpact_none) {
        car->last_impact_direction = direction;
        for (int i = 0; i < 3; i++) {
            car->impact_fractions[i] = fractions[i];
        }
    }
    float damage = car->crush_term * s * 1.4285715f;
    // A NaN passes the comparison with 0, so the finite test is needed to keep it and infinities
    // out of the whole-number amounts.
    if (damage == 0.0f || car->race_flags[2] || !std::isfinite(damage)) {
        return;
    }
    // Scraping along the ground hurts less than a blow from below.
    if (direction == eImpact_bottom && !first) {
        damage *= 0.5f;
    }
    const tZorevu_clause_list* list = &car->zorevu_clauses[direction];
    // Every clause that holds takes effect, not just the first, so one hit can damage the same
    // unit several times. Each effect is a separate blow with its own minimum of 5: two of 4 do
    // nothing.
    for (int i = 0; i < list->count; i++) {
        const tZorevu_clause* clause = &list->clauses[i];
        if (!ClauseHolds(clause, fractions)) {
            continue;
        }
        for (int e = 0; e < clause->effect_count; e++) {
            int amount = ClauseAmount(car, damage * clause->effects[e].weight);
            ZorevuCarUnit(car, clause->effects[e].unit, amount);
        }
    }
    if (car == gSelf_car_spec) {
        ShakeForImpact(direction, damage);
    }
}

void ZorevuCarRandomly(tCar_spec* car, int low, int high) {
    if (car == nullptr || high < low) {
        return;
    }
    for (int unit = 0; unit < kZorevu_unit_count; unit++) {
        ZorevuCarUnit(car, unit, RandomIntInRange(low, high));
        if (unit == eUnit_engine) {
            // The engine takes up to 30 hits in all until it is at 80.
            for (int hits = 1; Level(car, eUnit_engine) < 80 && hits < 30; hits++) {
                // The limit on hits ends the loop when the level cannot rise, as with
                // race_flags[2] set or draws that stay under 5.
                ZorevuCarUnit(car, eUnit_engine, RandomIntInRange(low, high));
            }
        }
    }
    car->impact_strength += 0.5f;
}

// Sets the baseline from which UpdateZorevuWarnings tells that a unit has got worse.
void SnapshotZorevuLevels(tCar_spec* car) {
    for (tZorevu_unit& unit : car->zorevu_units) {
        unit.smoke_last_level = unit.zorevu_level;
    }
}

void UpdateZorevuWarnings(tCar_spec* car) {
    if (car == nullptr || car->driver <= 5) {
        return;
    }
    bool near_end = false;
    for (int unit = 0; unit < kZorevu_unit_count; unit++) {
        int step = kWarning_steps[unit];
        if (step == 0) {
            continue;
        }
        const tZorevu_unit* u = &car->zorevu_units[unit];
        // Whole steps left before 99. With a step of 20, level 39 leaves 3 and levels 40, 60 and
        // 80 are the first to leave 2, 1 and 0; with a step of 10 these are 70, 80 and 90.
        int steps = (99 - u->zorevu_level) / step;
        int last_steps = (99 - u->smoke_last_level) / step;
        if (steps <= 2) {
            near_end = true;
        }
        // Smoke starts only when a rising level crosses into a new step, so damage within a step
        // does not restart it. A jump over several steps gives one warning, at the step reached.
        if (u->zorevu_level > u->smoke_last_level && steps != last_steps && steps <= 2) {
            int strength = steps == 0 && car->driver <= eDriver_oppo ? 1 : steps;
            StartCarZorevuSmoke(car, unit, strength);
        }
    }
    // With each warned unit more than two steps from the end, as after repairs, leftover smoke is
    // put out.
    if (!near_end && IsCarSmoking(car)) {
        DouseSmokeColumns(car);
    }
    SnapshotZorevuLevels(car);
}

// Has to run before the frame's hits: it clears the impact strength and direction they gather and
// saves the levels ZorevuCarUnit compares with.
void RememberCarStateAtFrameStart(tCar_spec* car) {
    for (tZorevu_unit& unit : car->zorevu_units) {
        unit.last_level = unit.zorevu_level;
    }
    car->impact_strength = 0.0f;
    car->last_impact_direction = eImpact_none;
    tCar_frame_state* state = &car->frame_start_state;
    if (car->car_master_actor != nullptr) {
        state->matrix = car->car_master_actor->t.t.mat;
    }
    for (int i = 0; i < 3; i++) {
        state->direction.v[i] = car->direction.v[i];
    }
    // The fourth component of the saved direction carries the speed.
    state->direction.v[3] = car->speed;
    car->frame_start_speed = car->speed;
    if (car->body != nullptr) {
        state->velocity = car->body->velocity;
        // The velocity in the car's frame: the car meets what lies the way
        // it moves.
        const br_matrix34& m = state->matrix;
        // Each row of the matrix is one of the car's axes in the world, so its dot product with
        // the velocity gives the speed along that axis.
        for (int i = 0; i < 3; i++) {
            car->impact_vector.v[i] =
                m.m[i][0] * state->velocity.v[0] + m.m[i][1] * state->velocity.v[1] + m.m[i][2] * state->velocity.v[2];
        }
    }
    state->impact = car->impact_vector;
    car->knocked_out_at_frame_start = car->knocked_out;
}

void TiltZorevudWheels() {
    if (gAction_replay_playing && IsReplayPaused()) {
        return;
    }
    bool over = RaceIsOver();
    for (int c = 0; c < gNum_active_cars && c < kActive_car_capacity; c++) {
        tCar_spec* car = gActive_car_list[c];
        if (car == nullptr || car->driver <= 5) {
            continue;
        }
        for (int w = 0; w < 4; w++) {
            br_actor* wheel = car->wheel_actors[w];
            if (wheel == nullptr) {
                continue;
            }
            // Relies on the four wheel units following each other in the same order as
            // wheel_actors.
            int level = Level(car, eUnit_lf_wheel + w);
            if (level <= 30 || over) {
                car->wheel_zorevu_offsets[w] = 0.0f;
                // After the race the offsets go to 0 but the wheels keep their tilt.
                if (!over) {
                    TiltWheel(car, w, 0);  // repaired: straight again
                }
                continue;
            }
            // The distance is given squared and measured to the car, so its remaining wheels are
            // skipped as well. Their applied levels stay in wheel_tilt_levels, and TiltWheel goes
            // straight to the current level when the car is near again.
            if (PointIsOutOfSight(&car->pos, 32.0f * 32.0f)) {
                break;
            }
            TiltWheel(car, w, level);
            if (gNet_mode == eNet_mode_none || car == gSelf_car_spec) {
                // Reads the matrix TiltWheel has just turned, so it must come after it. The y part
                // of the wheel's first axis is 0 when upright and grows with the lean; fabs makes
                // a lean to either side count alike. A circumference of 2 and a y part of 0.1 give
                // 0.032.
                float length =
                    car->anim_driven_spin[w] >= 0 ? car->driven_wheel_circumference : car->free_wheel_circumference;
                car->wheel_zorevu_offsets[w] = std::fabs(length * 0.16f * wheel->t.t.mat.m[0][1]);
            }
        }
    }
}

int CountRemainingOpponents() {
    int count = 0;
    for (int i = 0; i < gRace_info.opponent_count && i < kMax_listed_opponents; i++) {
        tCar_spec* car = gRace_info.opponents[i].car;
        if (car == nullptr || car->knocked_out) {
            continue;
        }
        // In a race of kind 1 only targets count, so KnockOutCar can end it while other opponents
        // still run.
        if (RaceKind() == 1 && !car->is_target) {
            continue;
        }
        count++;
    }
    return count;
}
