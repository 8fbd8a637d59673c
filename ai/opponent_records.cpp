// The opponent records, the vehicle categories and the opponents' race start.
#include "ai/opponent_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/ai.h"
#include "ai/opponents_internal.h"
#include "ai/physics_set.h"
#include "cars/car.h"
#include "cars/non_car_objects.h"
#include "kit/kit.h"
#include "network/network.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/pd_services.h"
#include "platform/random.h"
#include "platform/win32_main.h"
#include "race/game_progress.h"
#include "race/general_tables.h"
#include "race/opponent_list.h"
#include "race/race_info.h"
#include "race/race_state.h"
#include "world/track.h"

// Builds the records of the computer-driven opponents for a race and answers lookups of cars by
// category and index. InitAIRace sets the AI clock and then calls InitOpponents, which fills
// gOpponent_specs from the grid, stamps its times from that clock and hands out attitudes. Each
// record starts with a release time far ahead, which StaggerOpponentStarts replaces with a near
// one. The car_ID written at set-up is what GetOpponentSpecOfCar later uses to pick a table, and
// GetCarSpec relies on CountOf for its bounds.
tOpponent_spec gOpponent_specs[kMax_opponent_specs];
tOpponent_spec gCop_specs[kMax_cop_specs];
int gNum_opponent_specs = 0;
int gNum_cop_specs = 0;

uint32_t gAI_time = 0;
uint32_t gAI_frame_period = 100;
float gAI_frame_seconds = 0.1f;
int gAI_first_frame = 0;

int gBig_bang = 0;
float gNear_player_distance = 45.0f;
int gPursuit_decay = 3;
float gCos_30 = 0.0f;
uint32_t gNext_pursuit_decay = 0;

tCar_spec* gOpponent_cars[kWatchable_car_capacity];
int gOpponent_car_count = 0;

namespace {

// No objective runs before the start releases the opponents.
constexpr uint32_t kHeld_at_start_ms = 268435455;

int CountOf(int category) {
    switch (category) {
    case eVehicle_self: return 1;
    // This machine's own player is left out: four players in a network game count as 3.
    case eVehicle_net_player: return gNet_mode != 0 && gNet_player_count > 0 ? gNet_player_count - 1 : 0;
    case eVehicle_opponent: return gNum_opponent_specs;
    case eVehicle_cop: return gNum_cop_specs;
    case eVehicle_non_car: return std::clamp(gNum_active_non_cars, 0, static_cast<int>(kMax_active_non_cars));
    default: return 0;  // drones take no part
    }
}

// The opponents' acceleration force, brake force and steering are the car
// record's drive_torque, brake_force (scaled: opponents::SetAccelerationForce)
// and curvature (1 / metres, positive turns left, at most
// mechanics.diz_curvature).
void StopCar(tCar_spec* car) { opponents::ReleaseCarControls(car); }

// A car's hit record and trail as at the start of a race.
void ClearHitRecord(tCar_spec* car, uint32_t now) {
    car->ai_hit_flags = kCar_hit_counted;
    car->ai_last_attacker = nullptr;
    car->ai_last_hit_car = nullptr;
    car->ai_last_hit_time = 0;
    car->last_collision_with_player = now;
    car->trail.trail_users = 0;
}

// The lowest height of an actor's bounds, 0 without one.
float LowestHeight(const br_actor* actor) {
    if (actor == nullptr) {
        return 0.0f;
    }
    br_bounds3 bounds;
    BrActorToBounds(&bounds, actor);
    return bounds.min.v[1];
}

// A full list drops the car silently. A null car is stored and counted like another, so slot 0
// stays the player's place even when there is no player car.
void AppendWatchableCar(tCar_spec* car) {
    if (gOpponent_car_count < kWatchable_car_capacity) {
        gOpponent_cars[gOpponent_car_count++] = car;
    }
}

// Attitude 2 for trunc(0.6 n) opponents and then 1 for trunc(0.2 n), each
// pick walking from a random start to the next one still at 0.
void ChooseAttitudes(float nastiness) {
    int racing = 0;
    for (int i = 0; i < gNum_opponent_specs; i++) {
        gOpponent_specs[i].attitude = 0;
        // Knocked-out cars do not add to the total that the shares are taken from.
        if (gOpponent_specs[i].car_spec != nullptr && !gOpponent_specs[i].car_spec->knocked_out) {
            racing++;
        }
    }
    if (racing == 0) {
        return;
    }
    // At 10 and above the shares are ignored and no random number is drawn.
    if (nastiness >= 10.0f) {
        for (int i = 0; i < gNum_opponent_specs; i++) {
            gOpponent_specs[i].attitude = 3;
        }
        return;
    }
    // The casts truncate: 5 racing gives 3 and 1, while 4 racing gives 2 (from 2.4) and 0 (from
    // 0.8).
    const int picks[2][2] = {{2, static_cast<int>(0.6f * static_cast<float>(racing))},
                             {1, static_cast<int>(0.2f * static_cast<float>(racing))}};
    int remaining = gNum_opponent_specs;
    for (const auto& pick : picks) {
        // The check on remaining keeps the random range from becoming empty and ensures that the
        // walk below finds a record still at 0.
        for (int n = 0; n < pick[1] && remaining > 0; n++) {
            int start = RandomIntInRange(0, remaining - 1);
            // The walk wraps round the whole table, though the start is drawn from the first
            // remaining slots. With 5 records and 0 to 2 already taken, a start of 1 passes 1 and
            // 2 and settles on 3.
            for (int step = 0; step < gNum_opponent_specs; step++) {
                tOpponent_spec* opponent = &gOpponent_specs[(start + step) % gNum_opponent_specs];
                if (opponent->attitude == 0) {
                    opponent->attitude = pick[0];
                    remaining--;
                    break;
                }
            }
        }
    }
}

// The caller must have checked that entry->car is not null and that entry->index lies inside
// gOpponents, as both are used unchecked. i is the slot among the filled records, not the place on
// the grid.
void SetUpOpponent(tOpponent_spec* opponent, int i, const tRace_opponent* entry, float nastiness, uint32_t now) {
    // Wipes what an earlier race left, so fields not set below, such as the pursuit block and
    // struggle_start, begin at zero.
    std::memset(opponent, 0, sizeof(*opponent));
    tCar_spec* car = entry->car;
    opponent->car_spec = car;
    // The base puts eVehicle_opponent (2) in the high byte, so slot 3 gets 0x203. Slots stay below
    // 30, so they never carry into the category byte.
    car->car_ID = static_cast<uint16_t>(kOpponent_car_id_base + i);
    DebugPrintf("Car '%s', car_ID %x", car->name, static_cast<unsigned>(car->car_ID));
    opponent->index = entry->index;
    opponent->objective_start_time = now;
    opponent->next_repair_check = 0;
    int low = gOpponent_startup_values[0], high = gOpponent_startup_values[1];
    // A high value below the low one collapses the range to the low one. A draw of 3 becomes
    // 180000 on the millisecond clock.
    opponent->repair_interval = RandomIntInRange(low, high < low ? low : high) * 60000;
    opponent->last_repair_time = now;
    opponent->objective_timeout = now;
    opponent->last_near_player_time = 0;
    // The random part spreads the first checks over 2000 to 2900 ms, although the opponents share
    // the same now.
    opponent->next_visibility_check = now + 2000 + static_cast<uint32_t>(RandomIntInRange(0, 900));
    opponent->next_reaction_check = now + 500;
    opponent->flags = kOpponent_materialised | kOpponent_choose_objective;
    opponent->route_count = 0;
    opponent->follow.struggle_section = -1;
    opponent->follow.current_section = -1;
    opponent->objective = eObjective_none;
    opponent->attitude = 0;
    tOpponent* listed = &gOpponents[entry->index];
    // With nastiness 1, skill level 1 and strength 3 this is (1 + 0.5 + 0.5) / 3, about 0.67.
    opponent->aggression = (nastiness + 0.5f * static_cast<float>(gSkill_level) +
                            0.25f * static_cast<float>(listed->strength_rating - 1)) /
                           3.0f;
    // This value lives in the shared opponent list, which the memset above does not touch, so it
    // is reset separately.
    listed->pursuit_level = 10;
    AppendWatchableCar(car);
    ClearHitRecord(car, now);
    StopCar(car);
    // About 74 hours ahead, so GetOpponentStatus reports waiting until StaggerOpponentStarts sets
    // a new time.
    opponent->run_from_time = now + kHeld_at_start_ms;
}

}  // namespace

// gAI_time must already be set, since the times below are offsets from it.
void InitOpponents(tRace_info* race_info) {
    uint32_t now = gAI_time;
    gNext_pursuit_decay = now + 10000;
    gOpponent_car_count = 0;
    // Goes in before the loop below, because SetUpOpponent appends the opponents' cars behind it.
    AppendWatchableCar(gSelf_car_spec);
    gPursuit_decay = 3 - gSkill_level;
    opponents::gOpponents_first_frame = 1;
    opponents::gAI_started = 0;
    opponents::gStart_signalled = 0;
    // Two units below the track's lowest point, or -2 when there is no track actor.
    opponents::gOil_spill_floor = LowestHeight(gTrack_actor) - 2.0f;
    opponents::gOpponent_frame_count = 0;
    opponents::gNum_pursuing_opponents = 0;
    opponents::gNear_player_route_target = -1;
    if (gSelf_car_spec != nullptr) {
        gSelf_car_spec->trail.trail_users = 0;
        gSelf_car_spec->nearest_path_section = -1;
        gSelf_car_spec->nearest_path_section_due = 0;
    }
    // The angle is in radians, very nearly 30 degrees.
    gCos_30 = std::cos(0.52356684f);

    // Keeps the division below from dividing by zero when no races are listed.
    int race_count = gRace_count > 0 ? gRace_count : 1;
    float r = static_cast<float>(race_info->race_index) / static_cast<float>(race_count);
    float p = 101.0f - 99.0f * (1.0f - r);
    // p climbs from 2 at race index 0 towards 101 at the end of the list. Halfway through at skill
    // level 1, p is 51.5, its tens floor to 5, and the result is 70 - (10 + 15) = 45.
    gBig_bang = static_cast<int>(70.0f - (10.0f * static_cast<float>(gSkill_level) + 3.0f * std::floor(p / 10.0f)));
    gNear_player_distance = gYon + 10.0f < 45.0f ? 45.0f : gYon + 10.0f;

    float nastiness = race_info->race != nullptr ? race_info->race->real_value : 0.0f;
    gNum_opponent_specs = 0;
    gNum_cop_specs = 0;
    if (gNet_mode == 0) {
        for (int i = 0; i < race_info->opponent_count && i < kMax_listed_opponents; i++) {
            const tRace_opponent* entry = &race_info->opponents[i];
            // These tests cover what SetUpOpponent dereferences and the size of the table. A
            // skipped entry leaves no gap, because the slot comes from gNum_opponent_specs and not
            // from i.
            if (entry->index < 0 || entry->car == nullptr || entry->car == gSelf_car_spec || gOpponents == nullptr ||
                entry->index >= gNumber_of_opponents || gNum_opponent_specs >= kMax_opponent_specs) {
                continue;
            }
            ServiceGameWhileLoading();
            SetUpOpponent(&gOpponent_specs[gNum_opponent_specs], gNum_opponent_specs, entry, nastiness, now);
            gNum_opponent_specs++;
        }
    }
    // Must follow the loop: SetUpOpponent zeroes the attitude, and the shares depend on the final
    // number of cars.
    ChooseAttitudes(nastiness);
    RequestOpponentPhysicsUpdate();
    RebuildOpponentPhysicsList();
}

void InitAIRace(tRace_info* race_info) {
    gAI_first_frame = 1;
    gAI_time = GameClockMs();
    // A game clock reading of 0 is replaced by the platform's millisecond counter.
    if (gAI_time == 0) {
        gAI_time = PDGetMilliseconds();
    }
    // The same frame length in milliseconds and in seconds; the two must be changed together.
    gAI_frame_period = 100;
    gAI_frame_seconds = 0.1f;
    gDrone_track_floor = LowestHeight(gTrack_actor);
    // Comes after the clock is set, since the records take their start times from gAI_time.
    InitOpponents(race_info);
    InitDrones();
}

void StaggerOpponentStarts(float seconds) {
    int cap = static_cast<int>(seconds * 1000.0f);
    for (int i = 0; i < gNum_opponent_specs; i++) {
        tOpponent_spec* opponent = &gOpponent_specs[i];
        int delay = RandomIntInRange(1000, 2500);
        if (cap < delay) {
            delay = cap < 0 ? 0 : cap;
        }
        if (opponent->car_spec != nullptr) {
            StopCar(opponent->car_spec);
        }
        opponent->run_from_time = 0;
        opponent->run_from_time = gAI_time + static_cast<uint32_t>(delay);
    }
    opponents::gAI_started = 1;
    opponents::gStart_signalled = 1;
}

int GetCarCount(int category) { return CountOf(category); }

tCar_spec* GetCarSpec(int category, int index) {
    // This one check bounds the index for all the categories below. Drones count as 0, so a
    // request for one always ends here, by way of the debugger call.
    if (index < 0 || index >= CountOf(category)) {
        if (category == eVehicle_drone) {
            PDEnterDebugger("OPPONENT: GetCarSpec() can't return drone car_specs");
        }
        return nullptr;
    }
    switch (category) {
    case eVehicle_self: return gSelf_car_spec;
    case eVehicle_net_player: {
        // The other players, skipping this machine's own slot.
        int seen = 0;
        for (int i = 0; i < gNet_player_count && i < kNet_player_capacity; i++) {
            if (i == gThis_net_player_index) {
                continue;
            }
            // seen counts the other players passed so far. With this machine in slot 1 of three,
            // index 0 gives slot 0 and index 1 gives slot 2.
            if (seen++ == index) {
                return gNet_players[i].car;
            }
        }
        return nullptr;
    }
    case eVehicle_opponent: return gOpponent_specs[index].car_spec;
    case eVehicle_cop: return gCop_specs[index].car_spec;
    // A loose object shares only the vehicle head with a car record: the
    // callers that walk this category read nothing beyond it.
    case eVehicle_non_car: return static_cast<tCar_spec*>(static_cast<tVehicle_head*>(gActive_non_car_list[index]));
    default: return nullptr;
    }
}

const char* GetCarName(int category, int index) {
    switch (category) {
    case eVehicle_self: return gPlayer_name;
    case eVehicle_opponent: {
        tCar_spec* car = GetCarSpec(category, index);
        return car != nullptr ? car->driver_name : "???";
    }
    case eVehicle_cop: return "Faceless Cop";
    case eVehicle_drone: return "Innocent Civilian";
    default: return nullptr;
    }
}

tOpponent_spec* GetOpponentSpecOfCar(const tCar_spec* car) {
    if (car == nullptr) {
        return nullptr;
    }
    tOpponent_spec* table = nullptr;
    int count = 0;
    // An ID of 0x203 shifts down to 2, the opponent category.
    switch (car->car_ID >> 8) {
    case eVehicle_opponent:
        table = gOpponent_specs;
        count = gNum_opponent_specs;
        break;
    case eVehicle_cop:
        table = gCop_specs;
        count = gNum_cop_specs;
        break;
    default: return nullptr;
    }
    for (int i = 0; i < count; i++) {
        // Matches by pointer instead of trusting the low byte of the ID, so a car with a leftover
        // ID but no current record gives null.
        if (table[i].car_spec == car) {
            return &table[i];
        }
    }
    return nullptr;
}

// The order of the tests sets the priority: knocked out, countdown, not yet released, struggling,
// then the objective. A null car counts as knocked out.
int GetOpponentStatus(const tCar_spec* car) {
    if (car == nullptr || car->knocked_out) {
        return eOpponent_status_knocked_out;
    }
    // Tested before the record lookup, so during the countdown the player's car gets this status
    // too.
    if (gCountdown != 0) {
        return eOpponent_status_countdown;
    }
    const tOpponent_spec* opponent = GetOpponentSpecOfCar(car);
    if (opponent == nullptr) {
        return eOpponent_status_other;
    }
    if (gAI_time < opponent->run_from_time) {
        return eOpponent_status_waiting;
    }
    // Struggling hides the objective, except when getting near the player, which falls through to
    // the other status.
    if (opponent->follow.struggle_start != 0 && opponent->objective != eObjective_get_near_player) {
        return eOpponent_status_struggling;
    }
    switch (opponent->objective) {
    case eObjective_complete_race: return eOpponent_status_racing;
    case eObjective_pursue_and_twat: return eOpponent_status_pursuing;
    case eObjective_run_away: return eOpponent_status_running_away;
    case eObjective_frozen: return eOpponent_status_frozen;
    default: return eOpponent_status_other;
    }
}
