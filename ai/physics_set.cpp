// The physics set of the race's cars.
#include "ai/physics_set.h"

#include "ai/ai.h"
#include "cars/car_dynamics.h"
#include "game/game_main.h"
#include "game/races.h"
#include "physics/prax.h"
#include "replay/replay.h"

int gOpponent_physics_changed = 0;

namespace {

enum { kMax_old_bodies = 100 };  // the physics active list's capacity

// The race's cars that may join the set, the player's first, each once.
int RaceCars(tCar_spec* cars[], int room) {
    int count = 0;
    auto add = [&](tCar_spec* car) {
        if (car == nullptr || count >= room) {
            return;
        }
        for (int i = 0; i < count; i++) {
            if (cars[i] == car) {
                return;
            }
        }
        cars[count++] = car;
    };
    add(gSelf_car_spec);
    for (int i = 0; i < gRace_info.opponent_count && i < kMax_listed_opponents; i++) {
        add(gRace_info.opponents[i].car);
    }
    return count;
}

bool InOldSet(tCollision_object* body, tCollision_object* old[], int* old_count) {
    for (int i = 0; i < *old_count; i++) {
        if (old[i] == body) {
            old[i] = old[--*old_count];
            return true;
        }
    }
    return false;
}

}  // namespace

void RequestOpponentPhysicsUpdate() {
    gOpponent_physics_changed = 1;
    if (gRace_in_progress) {
        RebuildOpponentPhysicsList();
    }
}

void RebuildOpponentPhysicsList() {
    if (!gOpponent_physics_changed) {
        return;
    }
    gOpponent_physics_changed = 0;
    tCar_spec* cars[kActive_car_capacity];
    int car_count = RaceCars(cars, kActive_car_capacity);

    // The old set: the bodies on the active list that are human-driven or
    // opponent cars of this race.
    tCollision_object* old[kMax_old_bodies];
    int old_count = 0;
    for (tCollision_object* body = PRAXFirstActiveObject(); body != nullptr && old_count < kMax_old_bodies;
         body = PRAXNextActiveObject(body)) {
        for (int i = 0; i < car_count; i++) {
            if (cars[i]->body == body && cars[i]->driver >= eDriver_oppo) {
                old[old_count++] = body;
                break;
            }
        }
    }

    // The new list. Opponents stay materialised until they first cheat, so
    // each of the race's opponent cars belongs to it.
    int count = 0;
    for (int i = 0; i < car_count; i++) {
        tCar_spec* car = cars[i];
        bool member = car->body != nullptr && (car != gSelf_car_spec || !car->hidden || gAction_replay_playing);
        car->physics_on = member;
        if (!member) {
            continue;
        }
        gActive_car_list[count++] = car;
        if (!InOldSet(car->body, old, &old_count)) {
            PRAXAddMovingObject(car->body, nullptr, nullptr, nullptr);
        }
    }
    for (int i = 0; i < old_count; i++) {
        PRAXRemoveActiveObject(old[i]);
    }
    for (int i = count; i < gNum_active_cars && i < kActive_car_capacity; i++) {
        gActive_car_list[i] = nullptr;
    }
    gNum_active_cars = count;
}
