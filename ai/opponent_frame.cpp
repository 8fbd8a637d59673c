// The opponents' frame: the facts they react to (distance, sight of the
// player, hits, the player's trail, the pursuit levels), cheating and
// repairs while unseen, reactions and objectives; and the AI's frame.
#include <cmath>

#include "ai/ai.h"
#include "ai/opponents_internal.h"
#include "ai/physics_set.h"
#include "cars/car.h"
#include "cars/car_dynamics.h"
#include "cars/cars.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/pd_services.h"
#include "platform/random.h"
#include "platform/timers.h"
#include "race/general_tables.h"
#include "race/opponent_list.h"
#include "race/race_options.h"
#include "race/race_state.h"
#include "world/world.h"

using namespace opponents;

namespace opponents {

// Runs the AI once a frame: ProcessAI sets the AI clock, then moves the drones, the opponents and
// the mines. ProcessOpponents samples the player's trail and recounts the pursuers first, then
// gives each opponent its distance, its sight check and its turn, in that order, because the turn
// reacts to those facts. Collisions reach it through LogCarHit and NoteCarsCollided, which leave
// flags and times on the cars. The hit flags last until the end of the opponent's next turn, and
// the times decide when an unseen car may be repaired.
int gAI_started = 0;
// When this is set before the AI starts, ProcessOpponents leaves each run_from_time alone instead
// of zeroing it.
int gStart_signalled = 0;
int gOpponents_first_frame = 0;
uint32_t gOpponent_frame_count = 0;
float gOil_spill_floor = 0.0f;

}  // namespace opponents

namespace {

enum { kSlot_drones = 6, kSlot_opponents = 7 };

const char* Name(const tOpponent_spec* spec) { return spec->car_spec != nullptr ? spec->car_spec->driver_name : ""; }

// Goes by the pointer to the player's own record, not by the kind of driver.
bool IsPlayersCar(const tCar_spec* car) { return car != nullptr && car == gSelf_car_spec; }

// Makes room for a new last point but does not fill it; SampleTrail must write that slot straight
// afterwards. A full trail loses its oldest point, and trail_moved_on tells readers that the
// indices they hold have slipped down by one.
void AddTrailPoint(tPursuee_trail* trail) {
    if (trail->trail_point_count < kTrail_point_capacity) {
        trail->trail_point_count++;
        return;
    }
    for (int i = 1; i < kTrail_point_capacity; i++) {
        trail->trail_points[i - 1] = trail->trail_points[i];
    }
    trail->trail_moved_on = 1;
}

// Looks for the player once every 4 to 4.9 s; the random part keeps the opponents from all testing
// their sight lines in the same frame. Between checks the last answer stands.
void VisibilityCheck(tOpponent_spec* spec) {
    uint32_t now = gAI_time;
    if (spec->next_visibility_check >= now) {
        return;
    }
    spec->flags &= ~kOpponent_player_spotted;
    spec->next_visibility_check = now + 4000 + static_cast<uint32_t>(RandomIntInRange(0, 900));
    if (spec->distance_to_player < 30.0f && SightLineClear(CarPlace(gSelf_car_spec), CarPlace(spec->car_spec))) {
        spec->flags |= kOpponent_player_spotted;
        // A fresh sighting lets React roll the dice again; without this an opponent would decide
        // only once.
        spec->flags &= ~kOpponent_sighting_decided;
    }
}

// True for the objectives that follow a route, the ones whose entries StartToCheat may cut.
bool Routed(const tOpponent_spec* spec) {
    switch (spec->objective) {
    case eObjective_complete_race:
    case eObjective_pursue_and_twat:
    case eObjective_run_away:
    case eObjective_get_near_player: return true;
    default: return false;
    }
}

// Cheating begins: the route is cut back to the section the car is on.
void StartToCheat(tOpponent_spec* spec) {
    DebugPrintf("%s: StartToCheat() - Starting to cheat", Name(spec));
    spec->flags |= kOpponent_cheating;
    int number = spec->follow.current_section;
    int i = number - kRoute_section_base;
    // A car on the last entry, or past it, keeps its route. With 5 entries, index 3 goes on to the
    // cut and index 4 returns here.
    if (!Routed(spec) || number < kRoute_section_base || i >= spec->route_count - 1) {
        return;
    }
    br_vector3 place = CarPlace(spec->car_spec), direction, nearest;
    float distance;
    int section = FindNearestSection(nullptr, &place, &direction, &nearest, &distance);
    if (section < 0) {
        return;
    }
    // The car may have strayed from the section it was following. If the nearest one lies further
    // along the route, the route is cut to there; if it is not ahead at all, the route starts
    // again from that single section.
    if (section != spec->next_section[i].section) {
        int found = -1;
        for (int j = i; j < spec->route_count; j++) {
            if (spec->next_section[j].section == section) {
                found = j;
                break;
            }
        }
        if (found >= 0) {
            DropRouteEntries(spec, found);
        } else {
            spec->route_count = 0;
            AppendRouteEntry(spec, section, DirectionFromCarAxis(spec->car_spec, nearest));
        }
    } else {
        DropRouteEntries(spec, i);
    }
    // The section the car is on is now the first entry, so the section number must go back to the
    // base to match.
    spec->follow.current_section = kRoute_section_base;
}

// Damage to the driver unit alone does not count, so it never sets off a repair.
bool HasRepairableDamage(const tCar_spec* car) {
    for (int i = 0; i < kZorevu_unit_count; i++) {
        if (i != eUnit_driver && car->zorevu_units[i].zorevu_level > 0) {
            return true;
        }
    }
    return false;
}

void RepairInterval(tOpponent_spec* spec) {
    int low = gOpponent_startup_values[0], high = gOpponent_startup_values[1];
    // The range is in minutes and the result in milliseconds: a draw of 2 gives 120000. A high
    // bound below the low one is raised to it, so the range is never reversed.
    spec->repair_interval = RandomIntInRange(low, high < low ? low : high) * 60000;
}

void OpponentsTurn(tOpponent_spec* spec) {
    tCar_spec* car = spec->car_spec;
    uint32_t now = gAI_time;
    // An opponent counts as visible for 3 s after it was last near the player, so one hovering at
    // the edge of the distance does not switch in and out of cheating every frame. Map mode 2
    // counts as visible wherever the car is.
    bool may_be_seen = gMap_mode == 2 || spec->last_near_player_time + 3000 >= now;
    if (may_be_seen && (spec->flags & kOpponent_cheating)) {
        DebugPrintf("%s: OiStopCheating() - End of cheating sesh", Name(spec));
        spec->flags &= ~kOpponent_cheating;
    } else if (!may_be_seen && !(spec->flags & kOpponent_cheating)) {
        StartToCheat(spec);
    }
    // Repairs happen only out of sight, and are considered every 3 to 5 s. The car must also have
    // gone a whole repair_interval without touching the player; a new interval is drawn after each
    // repair.
    if ((spec->flags & kOpponent_cheating) && spec->objective != eObjective_knackered && !car->knocked_out &&
        spec->next_repair_check < now) {
        spec->next_repair_check = now + 3000 + static_cast<uint32_t>(RandomIntInRange(0, 2000));
        if (car->last_collision_with_player + static_cast<uint32_t>(spec->repair_interval) < now &&
            HasRepairableDamage(car)) {
            DebugPrintf("*** Opponent %d, REPAIRING, timestamp %d", spec->index, static_cast<int>(now));
            RepairCarCompletely(car);
            RepairInterval(spec);
            spec->last_repair_time = now;
        }
    }
    ChooseOpponentReaction(spec, (spec->flags & kOpponent_choose_objective) || spec->objective_timeout < now);
    // Cleared before the objective runs below, so that a completion signalled during that run
    // survives until the next turn.
    spec->flags &= ~kOpponent_choose_objective;
    if (gCountdown != 0 || gRace_over_time != 0) {
        // Scaled by mass, so heavy and light cars are held with the same deceleration.
        SetBrakeForce(car, 10.0f * CarMass(car));
    }
    // A stunned opponent has run_from_time in the future and skips its objective until then,
    // though it can still change objective above.
    if (!gOpponents_in_neutral && gRace_over_time == 0 && spec->run_from_time < now) {
        ProcessOpponentObjective(spec, ePOC_run);
    }
    if (spec->flags & kOpponent_cheating) {
        // Brings pos up to date from the actor while the car is cheating.
        car->pos = CarPlace(car);
    }
}

}  // namespace

namespace opponents {

void ProcessOpponents() {
    if (gNum_opponent_specs + gNum_cop_specs == 0 || gNum_opponent_path_nodes == 0 ||
        gNum_opponent_path_sections == 0 || gSelf_car_spec == nullptr) {
        return;
    }
    gOpponent_frame_count++;
    bool release = false;
    // Happens once, on the first frame after the countdown reaches zero. Zeroing run_from_time in
    // the loop below then lets every opponent go at once.
    if (!gAI_started && gCountdown == 0) {
        gAI_started = 1;
        release = !gStart_signalled;
    }
    // The trail is kept up even when nobody is pursuing. The first call sets trail_users to 1, so
    // later frames sample instead of starting again.
    tPursuee_trail* trail = &gSelf_car_spec->trail;
    if (trail->trail_users == 0) {
        StartRecordingTrail(gSelf_car_spec);
    } else {
        SampleTrail(gSelf_car_spec);
    }
    // Recounted from the objectives each frame, so the steps up and down made by NewObjective and
    // CompleteObjective need only hold for the rest of the frame.
    gNum_pursuing_opponents = 0;
    for (int i = 0; i < gNum_opponent_specs; i++) {
        if (gOpponent_specs[i].objective == eObjective_pursue_and_twat) {
            gNum_pursuing_opponents++;
        }
    }
    for (int i = 0; i < gNum_opponent_specs; i++) {
        tOpponent_spec* spec = &gOpponent_specs[i];
        tCar_spec* car = spec->car_spec;
        if (car == nullptr) {
            continue;
        }
        if (release) {
            spec->run_from_time = 0;
        }
        UpdateDistanceToPlayer(spec);
        VisibilityCheck(spec);
        OpponentsTurn(spec);
        // Cleared after the turn, so each hit is offered to React once. Clearing them earlier
        // would lose hits logged since the last turn.
        car->ai_hit_flags &= ~(kCar_hit_counted | kCar_hit_big_bang | kCar_hit_very_big);
        car->ai_last_attacker = nullptr;
        car->ai_last_hit_car = nullptr;
    }
    // Grudges fade every 5 s by gPursuit_decay; SetPursuitLevel stops them at 0.
    if (gNext_pursuit_decay < gAI_time) {
        gNext_pursuit_decay = gAI_time + 5000;
        for (int i = 0; i < gNum_opponent_specs; i++) {
            SetPursuitLevel(&gOpponent_specs[i], PursuitLevel(&gOpponent_specs[i]) - gPursuit_decay);
        }
    }
    RebuildOpponentPhysicsList();
    gOpponents_first_frame = 0;
}

void UpdateDistanceToPlayer(tOpponent_spec* spec) {
    if (gSelf_car_spec == nullptr || spec->car_spec == nullptr) {
        return;
    }
    spec->distance_to_player = Distance(CarPlace(spec->car_spec), CarPlace(gSelf_car_spec));
    if (spec->distance_to_player < gNear_player_distance) {
        // OpponentsTurn reads this time to decide whether the car may be seen.
        spec->last_near_player_time = gAI_time;
    }
}

void StartRecordingTrail(tCar_spec* car) {
    tPursuee_trail* trail = &car->trail;
    if (trail->trail_users != 0) {
        DebugPrintf("StartRecordingTrail - another pursuer attaching");
        trail->trail_users++;
        return;
    }
    DebugPrintf("StartRecordingTrail - starting from scratch");
    trail->trail_users = 1;
    trail->trail_turned = 0;
    trail->trail_moved_on = 0;
    // SampleTrail reads the point before the last, so a trail must never hold fewer than two.
    trail->trail_point_count = 2;
    trail->trail_last_direction = CarForward(car);
    trail->trail_next_sample_time = gAI_time + 500;
    br_vector3 place = CarPlace(car);
    // Set slightly apart from the car's place, so that the first stretch of the trail has a
    // length.
    trail->trail_points[0] = V3(place.v[0], place.v[1], place.v[2] + 0.2f);
    trail->trail_points[1] = place;
}

// The last trail point is a moving head that follows the car; the one before it is fixed. Every
// 500 ms the head moves to the car, and a new point is added only when the car has turned or can
// no longer be seen from the fixed point.
void SampleTrail(tCar_spec* car) {
    tPursuee_trail* trail = &car->trail;
    // Reset on every call, even when no sample is due, so the flag holds for one frame only.
    trail->trail_moved_on = 0;
    if (trail->trail_next_sample_time >= gAI_time) {
        return;
    }
    trail->trail_next_sample_time = gAI_time + 500;
    br_vector3 forward = CarForward(car);
    if (Dot(trail->trail_last_direction, forward) < gCos_30) {
        // Stays set until a point is added, so a turn made too close to the fixed point is
        // remembered.
        trail->trail_turned = 1;
    }
    br_vector3 place = CarPlace(car);
    const br_vector3 p = trail->trail_points[trail->trail_point_count - 2];
    br_vector3 d = Sub(place, p);
    float distance = Length(d);
    if (distance < 0.3f) {
        return;
    }
    float flat = std::sqrt(d.v[0] * d.v[0] + d.v[2] * d.v[2]);
    // A half-unit step sideways on the flat. For d = (0, 0, -4) flat is 4 and s is (-0.5, 0, 0). A
    // purely vertical move has no sideways direction, so x is used rather than dividing by zero.
    br_vector3 s = flat < kTiny_length ? V3(1.0f, 0.0f, 0.0f) : V3(d.v[2] / flat * 0.5f, 0.0f, -d.v[0] / flat * 0.5f);
    bool blocked = false;
    if (!trail->trail_turned) {
        // Both edges and the middle of a strip one unit wide must be clear, so a car with some
        // width can follow the stretch.
        blocked = !SightLineClear(Add(p, s), Add(place, s)) || !SightLineClear(Sub(p, s), Sub(place, s)) ||
                  !SightLineClear(p, place);
        if (!blocked) {
            trail->trail_points[trail->trail_point_count - 1] = place;
            return;
        }
    }
    // The old head becomes the fixed point and the car's place the new head. The least distances
    // keep points from bunching up; below them only the head moves.
    if ((trail->trail_turned && distance > 2.0f) || (blocked && distance > 1.5f)) {
        AddTrailPoint(trail);
        trail->trail_last_direction = forward;
        trail->trail_turned = 0;
    }
    trail->trail_points[trail->trail_point_count - 1] = place;
}

}  // namespace opponents

// Only hits involving at least one opponent count. The victim's impact strength becomes a score
// from 0 to 100, which sets hit flags, stuns and grudges.
void LogCarHit(tCar_spec* attacker, tCar_spec* victim) {
    if (attacker == nullptr || victim == nullptr ||
        (attacker->driver != eDriver_oppo && victim->driver != eDriver_oppo)) {
        return;
    }
    float damage = victim->impact_strength > 0.0f ? victim->impact_strength : 0.0f;
    // Damage 0.01 gives the root of 3000, so a bangness of 54 and a grudginess of 5. About 0.033
    // already reaches the cap of 100.
    int bangness = static_cast<int>(std::sqrt(300000.0f * damage));
    bangness = bangness > 100 ? 100 : bangness;
    int grudginess = bangness / 10;
    DebugPrintf("Frame %.6d: %s hit %s, damage %f, bangness %d, gBig_bang %d, grudginess %d",
                static_cast<int>(gOpponent_frame_count), attacker->driver_name, victim->driver_name,
                static_cast<double>(damage), bangness, gBig_bang, grudginess);
    if (bangness <= 4) {
        return;
    }
    uint32_t now = gAI_time;
    attacker->ai_last_hit_car = victim;
    attacker->ai_last_hit_time = now;
    victim->ai_last_hit_time = now;
    victim->ai_last_attacker = attacker;
    victim->ai_hit_flags |= kCar_hit_counted;
    if (bangness >= gBig_bang) {
        victim->ai_hit_flags |= kCar_hit_big_bang;
    }
    if (bangness > 79) {
        victim->ai_hit_flags |= kCar_hit_very_big;
    }
    tOpponent_spec* victim_spec = GetOpponentSpecOfCar(victim);
    tOpponent_spec* attacker_spec = GetOpponentSpecOfCar(attacker);
    // A very big hit stuns a weaker opponent for 1 to 4 s.
    auto stun = [&]() {
        // The flag may still stand from an earlier hit since the victim's last turn, so a lighter
        // blow can stun as well.
        if (victim_spec != nullptr && (victim->ai_hit_flags & kCar_hit_very_big) && StrengthRating(victim_spec) < 5) {
            ReleaseCarControls(victim);
            uint32_t until = now + 1000 + static_cast<uint32_t>(30 * bangness);
            // The later time wins, so a second hit can lengthen a stun but never shorten it.
            victim_spec->run_from_time = victim_spec->run_from_time > until ? victim_spec->run_from_time : until;
        }
    };
    if (IsPlayersCar(attacker)) {
        stun();
        if (victim_spec != nullptr) {
            SetPursuitLevel(victim_spec, PursuitLevel(victim_spec) + grudginess);
        }
    } else if (IsPlayersCar(victim)) {
        // An opponent that hits the player while chasing them only has the contact noted. One that
        // was not chasing loses twice the grudginess: a bangness of 54 takes off 10.
        if (attacker_spec != nullptr) {
            if (attacker_spec->objective == eObjective_pursue_and_twat &&
                attacker_spec->pursuit.pursued_car == victim) {
                attacker_spec->pursuit.last_collided_with_pursuee = now;
            } else {
                SetPursuitLevel(attacker_spec, PursuitLevel(attacker_spec) - 2 * grudginess);
            }
        }
    } else {
        stun();
        if (attacker_spec != nullptr && attacker_spec->objective == eObjective_pursue_and_twat &&
            attacker_spec->pursuit.pursued_car == victim) {
            attacker_spec->pursuit.last_collided_with_pursuee = now;
        }
    }
}

void NoteCarsCollided(tCar_spec* car, tCar_spec* other) {
    if (car == nullptr || other == nullptr) {
        return;
    }
    // The time goes on the car that met the player, and OpponentsTurn waits a full repair interval
    // from it.
    if (IsPlayersCar(car)) {
        other->last_collision_with_player = gAI_time;
    }
    if (IsPlayersCar(other)) {
        car->last_collision_with_player = gAI_time;
    }
}

void ProcessAI(uint32_t frame_period) {
    gAI_time = GameClockMs();
    // A game clock still at zero is replaced by the system's milliseconds. This must come before
    // the steps below, which time themselves by gAI_time.
    if (gAI_time == 0) {
        gAI_time = PDGetMilliseconds();
    }
    gAI_frame_seconds = static_cast<float>(frame_period) * 0.001f;
    gAI_frame_period = frame_period;
    Timers_Push(kSlot_drones);
    ProcessDrones();
    Timers_Pop();
    Timers_Push(kSlot_opponents);
    ProcessOpponents();
    Timers_Pop();
    // Cleared after the drones and opponents have run, so both still see the first frame as such.
    gAI_first_frame = 0;
    ProcessMines(gAI_time);
}

void ResetOpponentPursuitLevel(int opponent_index) {
    if (gOpponents != nullptr && opponent_index >= 0 && opponent_index < gNumber_of_opponents) {
        gOpponents[opponent_index].pursuit_level = 0;
    }
}
