// The physics set of the race's cars.
#include "ai/physics_set.h"

#include "ai/ai.h"
#include "ai/opponent_records.h"
#include "cars/car.h"
#include "cars/car_dynamics.h"
#include "network/network.h"
#include "physics/prax.h"
#include "replay/replay.h"

// Starts at 0, so RebuildOpponentPhysicsList returns at once until RequestOpponentPhysicsUpdate
// has raised it.
int gOpponent_physics_changed = 0;

namespace {

enum { kMax_old_bodies = 100 };  // the physics active list's capacity

// Strikes a found body out by moving the last entry into its place, so the order is not kept:
// looking up A in {A, B, C} leaves {C, B}. Whatever is left after all lookups is what the rebuild
// takes off the active list.
bool InOldSet(tCollision_object* body, tCollision_object* old[], int* old_count) {
    for (int i = 0; i < *old_count; i++) {
        if (old[i] == body) {
            old[i] = old[--*old_count];
            return true;
        }
    }
    return false;
}

// A body of a car: its owner a car record, or the body of one of the
// race's cars.
bool IsCarBody(const tCollision_object* body) {
    const auto* owner = static_cast<const tVehicle_head*>(body->owner);
    // The owner may be read as a vehicle record only once owner_kind is 1; skeleton bodies use
    // kinds 2 to 5.
    if (body->owner_kind == 1 && owner != nullptr && owner->driver > 5) {
        return true;
    }
    auto is = [body](const tCar_spec* car) { return car != nullptr && car->body == body; };
    if (is(gSelf_car_spec)) {
        return true;
    }
    for (int i = 0; i < gNum_opponent_specs; i++) {
        if (is(gOpponent_specs[i].car_spec)) {
            return true;
        }
    }
    for (int i = 0; i < gNum_cop_specs; i++) {
        if (is(gCop_specs[i].car_spec)) {
            return true;
        }
    }
    for (int i = 0; i < gNet_player_count && i < kNet_player_capacity; i++) {
        if (is(gNet_players[i].car)) {
            return true;
        }
    }
    return false;
}

// Within 10 of the player's car or of another car being watched.
bool NearClientView(const tCar_spec* car) {
    auto near = [car](const tCar_spec* other) {
        if (other == nullptr || other->car_master_actor == nullptr || car->car_master_actor == nullptr) {
            return false;
        }
        const br_scalar* a = car->car_master_actor->t.t.mat.m[3];
        const br_scalar* b = other->car_master_actor->t.t.mat.m[3];
        float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
        // Squares are compared to spare the root: 9 units give 81 and pass, 11 give 121 and fail,
        // exactly 10 fails.
        return dx * dx + dy * dy + dz * dz < 100.0f;
    };
    return near(gSelf_car_spec) || (gViewed_car != gSelf_car_spec && near(gViewed_car));
}

}  // namespace

void RequestOpponentPhysicsUpdate() {
    gOpponent_physics_changed = 1;
    // Outside a race the flag just stays raised until someone calls RebuildOpponentPhysicsList.
    if (gRace_in_progress) {
        RebuildOpponentPhysicsList();
    }
}

void RebuildOpponentPhysicsList() {
    if (!gOpponent_physics_changed) {
        return;
    }
    gOpponent_physics_changed = 0;

    // The old set: the bodies on the active list that belong to cars.
    tCollision_object* old[kMax_old_bodies];
    int old_count = 0;
    // Collected before the first offer, because offers add bodies to the very list walked here.
    for (tCollision_object* body = PRAXFirstActiveObject(); body != nullptr && old_count < kMax_old_bodies;
         body = PRAXNextActiveObject(body)) {
        if (IsCarBody(body)) {
            old[old_count++] = body;
        }
    }

    int count = 0;
    // A car turned down still gets physics_on cleared, so each car must be offered even when it is
    // not a member.
    auto offer = [&](tCar_spec* car, bool member) {
        if (car == nullptr) {
            return;
        }
        member = member && car->body != nullptr && count < kActive_car_capacity;
        car->physics_on = member;
        if (!member) {
            return;
        }
        gActive_car_list[count++] = car;
        // A body already active is not added twice, and being struck from old saves it from the
        // removal below.
        if (!InOldSet(car->body, old, &old_count)) {
            PRAXAddMovingObject(car->body, nullptr, nullptr, nullptr);
        }
    };
    // The null test is needed here because the argument is evaluated before offer can check the
    // car.
    offer(gSelf_car_spec, gSelf_car_spec != nullptr && (!gSelf_car_spec->hidden || gAction_replay_playing));
    if (gNet_mode == eNet_mode_host || gNet_mode == eNet_mode_client) {
        for (int i = 0; i < gNet_player_count && i < kNet_player_capacity; i++) {
            tCar_spec* car = gNet_players[i].car;
            // The player's own car was offered above; a second offer would list it twice.
            if (i == gThis_net_player_index || car == nullptr || car == gSelf_car_spec) {
                continue;
            }
            offer(car, gNet_mode == eNet_mode_host ? !car->hidden : NearClientView(car));
        }
    }
    for (int i = 0; i < gNum_opponent_specs; i++) {
        offer(gOpponent_specs[i].car_spec,
              (gOpponent_specs[i].flags & kOpponent_materialised) != 0 || gAction_replay_playing);
    }
    for (int i = 0; i < gNum_cop_specs; i++) {
        offer(gCop_specs[i].car_spec, (gCop_specs[i].flags & kOpponent_materialised) != 0 || gAction_replay_playing);
    }
    // Only car bodies that no accepted offer claimed remain here.
    for (int i = 0; i < old_count; i++) {
        PRAXRemoveActiveObject(old[i]);
    }
    // Clears slots left from a longer list, so it must run before gNum_active_cars is overwritten:
    // going from 5 cars to 3 nulls slots 3 and 4.
    for (int i = count; i < gNum_active_cars && i < kActive_car_capacity; i++) {
        gActive_car_list[i] = nullptr;
    }
    gNum_active_cars = count;
}
