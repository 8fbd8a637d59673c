// Opponent objectives: the dispatcher, the simple objectives and the
// reactions that choose the next one.
#include <cmath>

#include "ai/opponents_internal.h"
#include "cars/car.h"
#include "commands/commands.h"
#include "platform/errors.h"
#include "platform/random.h"
#include "race/game_progress.h"
#include "race/opponent_list.h"
#include "world/world.h"

using namespace opponents;

namespace opponents {

// Decides what each opponent is trying to do and carries it out. ChooseOpponentReaction weighs the
// car's state, recent hits and sightings, and switches through NewObjective, which ends the old
// objective and starts the new one. ProcessOpponentObjective passes the start, run and end phases
// to the handler of the current objective. A handler that is done calls CompleteObjective, which
// only raises a flag; the choice follows on a later turn. Pursuit levels live in the gOpponents
// table and sway the choice to chase the player.
int gNum_pursuing_opponents = 0;

namespace {

const char* Name(const tOpponent_spec* spec) { return spec->car_spec != nullptr ? spec->car_spec->driver_name : ""; }

// The pursued car counts only while the objective is a pursuit, so both are tested.
bool PursuingCar(const tOpponent_spec* spec, const tCar_spec* car) {
    return spec->objective == eObjective_pursue_and_twat && spec->pursuit.pursued_car == car;
}

// A route from the section nearest the car, in the direction it faces.
void StartRouteFromNearest(tOpponent_spec* spec) {
    // Cleared before the search, so when no section is found the route is left empty, which the
    // run phase of ProcessRunAway takes as a reason to try again.
    ClearRoute(spec);
    br_vector3 place = CarPlace(spec->car_spec), direction, nearest;
    float distance;
    int section = FindNearestSection(nullptr, &place, &direction, &nearest, &distance);
    if (section < 0) {
        return;
    }
    // A car facing along the section, or exactly across it, takes direction 1; one facing against
    // it takes 0.
    AppendRouteEntry(spec, section, Dot(CarForward(spec->car_spec), direction) >= 0.0f ? 1 : 0);
    TopUpRandomRoute(spec, -1);
}

void StartRace(tOpponent_spec* spec) {
    ClearRoute(spec);
    CalcRaceRoute(spec);
    ProcessFollowPath(spec, ePOC_start, 0, 0, 0);
}

void ProcessCompleteRace(tOpponent_spec* spec, int phase) {
    switch (phase) {
    case ePOC_start:
        DebugPrintf("%s: ProcessCompleteRace() - new objective started", Name(spec));
        StartRace(spec);
        break;
    case ePOC_run: {
        // Passed entries go first, so the count below is of what still lies ahead. The route is
        // extended while 10 entries or fewer remain, before the car can run out.
        DropPassedRouteEntries(spec);
        if (spec->route_count <= 10 && !spec->race_route_finished) {
            CalcRaceRoute(spec);
        }
        // An empty route is treated like a path that has run out, and the follower is not called
        // on it.
        int result = spec->route_count == 0 ? 1 : ProcessFollowPath(spec, ePOC_run, 0, 0, 0);
        if (result == 1) {
            DebugPrintf("%s: Giving up following race path because ran out of race path", Name(spec));
            NewObjective(spec, eObjective_get_near_player, nullptr);
            // Called after the switch, so the flag is raised with get_near_player already under
            // way, and the next turn is asked to choose again.
            CompleteObjective(spec);
        } else if (result == 2) {
            StartRace(spec);
        }
        break;
    }
    default: break;
    }
}

void ProcessRunAway(tOpponent_spec* spec, int phase) {
    switch (phase) {
    case ePOC_start:
        DebugPrintf("%s: ProcessRunAway() - new objective started", Name(spec));
        // Lasts 30 to 90 s by this clock, but the general timeout from NewObjective, 20 to 60 s,
        // can bring a new choice sooner.
        spec->run_away_until = gAI_time + static_cast<uint32_t>(RandomIntInRange(30, 90) * 1000);
        StartRouteFromNearest(spec);
        ProcessFollowPath(spec, ePOC_start, 0, 0, 0);
        break;
    case ePOC_run:
        if (spec->run_away_until < gAI_time) {
            CompleteObjective(spec);
            return;
        }
        DropPassedRouteEntries(spec);
        // Fills the route up to capacity. An empty one is left for the rebuild below.
        if (spec->route_count > 0 && spec->route_count < kOpponent_route_capacity) {
            TopUpRandomRoute(spec, kOpponent_route_capacity - spec->route_count);
        }
        // The empty test comes first, so the follower never runs on an empty route.
        if (spec->route_count == 0 || ProcessFollowPath(spec, ePOC_run, 0, 0, 0) == 2) {
            StartRouteFromNearest(spec);
            ProcessFollowPath(spec, ePOC_start, 0, 0, 0);
        }
        break;
    default: break;
    }
}

void ProcessGetNearPlayer(tOpponent_spec* spec, int phase) {
    switch (phase) {
    case ePOC_start:
        DebugPrintf("%s: ProcessGetNearPlayer() - new objective started", Name(spec));
        CalcGetNearPlayerRoute(spec, gSelf_car_spec, 1);
        ProcessFollowPath(spec, ePOC_start, 0, 0, 0);
        break;
    case ePOC_run: {
        DropPassedRouteEntries(spec);
        // The last argument is 1 when the route is started afresh and 0 when it is being extended.
        if (spec->route_count <= 10) {
            CalcGetNearPlayerRoute(spec, gSelf_car_spec, 0);
        }
        int result = spec->route_count == 0 ? 1 : ProcessFollowPath(spec, ePOC_run, 0, 0, 0);
        if (result == 2) {
            // Here result 2 turns the approach into a pursuit, where the race and the flight
            // answer it by rebuilding their routes. NewObjective ends this objective on the way.
            NewObjective(spec, eObjective_pursue_and_twat, gSelf_car_spec);
        } else if (result == 1) {
            DebugPrintf("%s: Restarting get_near_player route because ran out of path!", Name(spec));
            CalcGetNearPlayerRoute(spec, gSelf_car_spec, 1);
            ProcessFollowPath(spec, ePOC_start, 0, 0, 0);
        }
        break;
    }
    default: break;
    }
}

// Does the same in every phase, so the controls stay released whatever they held before.
void ProcessKnackered(tOpponent_spec* spec, int) {
    spec->car_spec->controls = 0;
    ReleaseCarControls(spec->car_spec);
}

void ProcessFrozen(tOpponent_spec* spec, int phase) {
    tCar_spec* car = spec->car_spec;
    switch (phase) {
    case ePOC_start:
        DebugPrintf("%d ProcessFrozen() - new task started", spec->index);
        DebugPrintf("%s: Rematerialising from ePOC_start in ProcessFrozen()...", Name(spec));
        // A frozen car is put back in the world before it is braked.
        RematerialiseOpponentHere(spec, 0.0f);
        SetAccelerationForce(car, 0.0f);
        SetBrakeForce(car, 15.0f * CarMass(car));
        break;
    // Applied again on every run; the end phase lets go, so the next objective does not start with
    // the brakes on.
    case ePOC_run: SetBrakeForce(car, 15.0f * CarMass(car)); break;
    case ePOC_end: SetBrakeForce(car, 0.0f); break;
    default: break;
    }
}

// Goes by the kind of driver and accepts null, so a car with no recorded attacker or victim simply
// fails the test.
bool IsPlayersCar(const tCar_spec* car) { return car != nullptr && car->driver == eDriver_local_human; }

// A pursuit of the player's car after a bump of the pursuit level.
void PursuePlayer(tOpponent_spec* spec) {
    BumpPursuitLevel(spec);
    NewObjective(spec, eObjective_pursue_and_twat, gSelf_car_spec);
}

// The reactions to hits and sightings; true when one gave a new objective.
bool React(tOpponent_spec* spec) {
    // The reactions are tried in order of weight: flight, then a big bang, then an accidental hit,
    // then a grudge, then a sighting. The first that takes ends the search.
    tCar_spec* car = spec->car_spec;
    uint32_t hits = car->ai_hit_flags;
    if ((hits & kCar_hit_very_big) && spec->distance_to_player < 10.0f && StrengthRating(spec) < 5) {
        int base = spec->objective == eObjective_pursue_and_twat ? 100 : 60;
        // With aggression 0.5 the chance is 35%, or 75% in the middle of a pursuit. Bolder drivers
        // flee less often.
        if (ChanceInPercent(static_cast<int>(static_cast<float>(base) - 50.0f * spec->aggression))) {
            DebugPrintf("%s: Decided to run away", Name(spec));
            NewObjective(spec, eObjective_run_away, nullptr);
            return true;
        }
    }
    if ((hits & kCar_hit_big_bang) && IsPlayersCar(car->ai_last_attacker) &&
        !PursuingCar(spec, car->ai_last_attacker)) {
        BumpPursuitLevel(spec);
        DebugPrintf("%s: Decided to pursue after big bang; last person to twat us was %s", Name(spec),
                    car->ai_last_attacker->driver_name);
        NewObjective(spec, eObjective_pursue_and_twat, car->ai_last_attacker);
        return true;
    }
    if (IsPlayersCar(car->ai_last_hit_car) && !PursuingCar(spec, car->ai_last_hit_car)) {
        DebugPrintf("%s: Decided to pursue %s after accidentally hitting them", Name(spec),
                    car->ai_last_hit_car->driver_name);
        PursuePlayer(spec);
        return true;
    }
    // An opponent already after the player needs neither a grudge nor a sighting to go on.
    if (PursuingCar(spec, gSelf_car_spec)) {
        return false;
    }
    int increment = static_cast<int>(10.0f + 40.0f * spec->aggression);
    // A lesser hit starts a pursuit only when a grudge above 20 is already there. At level 25 and
    // aggression 0.5 the increment is 30 and the level becomes 55.
    if ((hits & kCar_hit_counted) && IsPlayersCar(car->ai_last_attacker) && PursuitLevel(spec) > 20) {
        int level = PursuitLevel(spec) + increment;
        SetPursuitLevel(spec, level > 100 ? 100 : level);
        DebugPrintf("%s: Decided to pursue after grudginess raised; last person to twat us was %s", Name(spec),
                    car->ai_last_attacker->driver_name);
        NewObjective(spec, eObjective_pursue_and_twat, gSelf_car_spec);
        return true;
    }
    if ((spec->flags & kOpponent_player_spotted) && !(spec->flags & kOpponent_sighting_decided)) {
        // Marks this sighting as dealt with, so the dice are rolled once for it and not on every
        // frame until the next visibility check.
        spec->flags |= kOpponent_sighting_decided;
        // Level 50 with aggression 0.5 gives 30 + 15 = 45%. Once gSkill_level + 3 opponents are
        // already pursuing, the base falls to zero, though a head-on meeting can still add its 50.
        int chance = gNum_pursuing_opponents < gSkill_level + 3
                         ? static_cast<int>(static_cast<float>(PursuitLevel(spec) - 20) + 30.0f * spec->aggression)
                         : 0;
        br_vector3 u = Sub(CarPlace(gSelf_car_spec), CarPlace(car));
        float length = Length(u);
        // Two cars at the same place have no direction between them, and scaling would divide by
        // zero.
        if (length > 0.0f) {
            u = Scale(u, 1.0f / length);
            // u runs from the opponent to the player, so a head-on needs the opponent facing along
            // it and the player facing against it.
            if (Dot(CarForward(car), u) > gCos_30 && Dot(CarForward(gSelf_car_spec), u) < -gCos_30) {
                DebugPrintf("HOORAY! Head-on imminent");
                chance += 50;
            }
        }
        bool yes = ChanceInPercent(chance) != 0;
        DebugPrintf("%s: Spotted player; chance of pursuing %d%%: %s", Name(spec), chance,
                    yes ? "YES, Decided to pursue" : "NO, Decided NOT to pursue");
        if (yes) {
            PursuePlayer(spec);
            return true;
        }
    }
    return false;
}

void ChooseNewObjective(tOpponent_spec* spec) {
    DebugPrintf("%s: Choosing new objective because we have to...", Name(spec));
    // Until the car has moved it can only be given the race, whatever its attitude.
    if (!(spec->flags & kOpponent_moved)) {
        NewObjective(spec, eObjective_complete_race, nullptr);
        return;
    }
    switch (spec->attitude) {
    case 1: NewObjective(spec, eObjective_complete_race, nullptr); break;
    case 2: NewObjective(spec, eObjective_get_near_player, nullptr); break;
    case 3: NewObjective(spec, eObjective_pursue_and_twat, gSelf_car_spec); break;
    default: {
        // The further off the player, the likelier the approach: at distance 60 the chance is 45%,
        // and within 15 it is zero or less.
        int chance = static_cast<int>(spec->distance_to_player) - 15;
        if (ChanceInPercent(chance)) {
            DebugPrintf("%s: Choosing to get_near because chance dictated it (%d%%)", Name(spec), chance);
            NewObjective(spec, eObjective_get_near_player, nullptr);
        } else {
            DebugPrintf("%s: Choosing to complete_race because chance dictated it (%d%%)", Name(spec), chance);
            NewObjective(spec, eObjective_complete_race, nullptr);
        }
        break;
    }
    }
}

}  // namespace

// Without a table entry the level reads as 0, so no grudge is found.
int PursuitLevel(const tOpponent_spec* spec) {
    return gOpponents != nullptr && spec->index >= 0 && spec->index < gNumber_of_opponents
               ? gOpponents[spec->index].pursuit_level
               : 0;
}

void SetPursuitLevel(tOpponent_spec* spec, int level) {
    if (gOpponents != nullptr && spec->index >= 0 && spec->index < gNumber_of_opponents) {
        // Clamped before it is narrowed to a byte; otherwise a level of -5 would be stored as 251.
        // Callers can therefore subtract freely.
        gOpponents[spec->index].pursuit_level = static_cast<uint8_t>(level < 0 ? 0 : level > 100 ? 100 : level);
    }
}

// The fallback of 1 is below 5, so an opponent without a table entry counts as weak when stuns and
// flight are decided.
int StrengthRating(const tOpponent_spec* spec) {
    return gOpponents != nullptr && spec->index >= 0 && spec->index < gNumber_of_opponents
               ? gOpponents[spec->index].strength_rating
               : 1;
}

void BumpPursuitLevel(tOpponent_spec* spec) {
    int level = PursuitLevel(spec);
    // Low levels are lifted to 20 before the increase. Level 5 with aggression 0.5 becomes 50;
    // level 80 would make 110 and is held at 100.
    level = (level > 20 ? level : 20) + static_cast<int>(10.0f + 40.0f * spec->aggression);
    SetPursuitLevel(spec, level > 100 ? 100 : level);
}

void NewObjective(tOpponent_spec* spec, int type, tCar_spec* target_car) {
    // The end phase must run while spec->objective still names the old objective, because the
    // dispatcher picks the handler by it.
    if (spec->objective != eObjective_none) {
        ProcessOpponentObjective(spec, ePOC_end);
    }
    uint32_t now = gAI_time;
    spec->objective = type;
    spec->objective_start_time = now;
    // 20 to 60 s, after which OpponentsTurn asks for a new choice. A pursuit gets 90 s more, so
    // 110 to 150 s.
    spec->objective_timeout = now + static_cast<uint32_t>(RandomIntInRange(20, 60) * 1000);
    if (type == eObjective_pursue_and_twat) {
        spec->objective_timeout += 90000;
        spec->pursuit.pursued_car = target_car;
        // Counted at once, so opponents that take their turn later in the same frame see one more
        // pursuer.
        gNum_pursuing_opponents++;
    }
    DebugPrintf("%s: NewObjective() - type %d", Name(spec), type);
    // Comes last, since the start phase may rely on the times and the pursued car set above.
    ProcessOpponentObjective(spec, ePOC_start);
}

void ProcessOpponentObjective(tOpponent_spec* spec, int phase) {
    if (phase < ePOC_start || phase > ePOC_end) {
        return;
    }
    switch (spec->objective) {
    case eObjective_complete_race: ProcessCompleteRace(spec, phase); break;
    case eObjective_pursue_and_twat: ProcessPursueAndTwat(spec, phase); break;
    case eObjective_run_away: ProcessRunAway(spec, phase); break;
    case eObjective_get_near_player: ProcessGetNearPlayer(spec, phase); break;
    case eObjective_knackered: ProcessKnackered(spec, phase); break;
    case eObjective_frozen: ProcessFrozen(spec, phase); break;
    default: break;  // the reserved objectives do nothing
    }
}

void CompleteObjective(tOpponent_spec* spec) {
    DebugPrintf("%s: Objective Completed", Name(spec));
    // The objective itself stays in place until a reaction or choice replaces it.
    spec->flags |= kOpponent_choose_objective;
    // Frees a place among the pursuers straight away for opponents still to take their turn; the
    // test keeps the count from going below zero.
    if (spec->objective == eObjective_pursue_and_twat && gNum_pursuing_opponents > 0) {
        gNum_pursuing_opponents--;
    }
}

// The checks run from the most binding to the least: out of action, stuck, knocked out, frozen,
// then reactions. A free choice is made only when must_choose is set and nothing before it has
// returned.
void ChooseOpponentReaction(tOpponent_spec* spec, int must_choose) {
    tCar_spec* car = spec->car_spec;
    if (spec->objective == eObjective_knackered || (spec->flags & kOpponent_knackered_handled)) {
        return;
    }
    // Being stuck is tested at most about twice a second. A stuck car is moved along its route and
    // sent towards the player, and nothing else is considered that turn.
    if (spec->next_reaction_check < gAI_time) {
        spec->next_reaction_check = gAI_time + 500;
        if (IsCarStuck(car)) {
            RelocateOpponentAlongRoute(spec);
            NewObjective(spec, eObjective_get_near_player, nullptr);
            return;
        }
    }
    if (car->knocked_out) {
        // Set before the switch, and tested at the top, so being knocked out is handled once.
        spec->flags |= kOpponent_knackered_handled;
        DebugPrintf("%s: Knackered - dealing with appropriately", Name(spec));
        NewObjective(spec, eObjective_knackered, nullptr);
        return;
    }
    // While frozen, the opponent ignores hits, sightings and its timeout; only a non-zero activity
    // factor releases it.
    if (spec->objective == eObjective_frozen) {
        if (gOpponent_activity_factor != 0.0f) {
            DebugPrintf("%s: Time to unfreeze", Name(spec));
            if (spec->flags & kOpponent_was_pursuing) {
                NewObjective(spec, eObjective_pursue_and_twat, gSelf_car_spec);
            } else {
                NewObjective(spec, eObjective_get_near_player, nullptr);
            }
        }
        return;
    }
    if (gOpponent_activity_factor == 0.0f) {
        DebugPrintf("%s: Decided to freeze", Name(spec));
        // Must be recorded before NewObjective replaces the objective, or PursuingCar would no
        // longer be true and the pursuit would not resume after the thaw.
        spec->flags = PursuingCar(spec, gSelf_car_spec) ? spec->flags | kOpponent_was_pursuing
                                                        : spec->flags & ~kOpponent_was_pursuing;
        NewObjective(spec, eObjective_frozen, nullptr);
        return;
    }
    // On the opponents' first frame, and for the first 20 s of running away, hits and sightings
    // are passed over, so a fleeing car does not turn back at once. A forced choice can still go
    // through.
    bool quiet = gOpponents_first_frame ||
                 (spec->objective == eObjective_run_away && gAI_time < spec->objective_start_time + 20000);
    if (!quiet && React(spec)) {
        return;
    }
    if (must_choose) {
        ChooseNewObjective(spec);
    }
}

}  // namespace opponents
