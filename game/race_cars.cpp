// Loading the race's cars.
#include "game/race_cars.h"

#include <cstdio>
#include <cstring>

#include "cars/car_loader.h"
#include "game/game_main.h"
#include "network/network.h"
#include "platform/memory.h"
#include "race/game_progress.h"
#include "race/opponent_list.h"
#include "race/race_info.h"

// Fills a single-player race with cars: the player's own first, then one newly allocated car for
// each usable entry of the race's opponent list. Each load carries an owner number, 0 for the
// player and list position plus one for an opponent, which the disposal code must repeat. Cars to
// kill are marked and counted on the way.
int gRace_target_count = 0;

namespace {

// The player's own character among the opponents drives as a stand-in.
const char* const kPlayer_character_name = "RIR ARUZAV";

// A negative target count makes every opponent a target; a null target list makes none. The list
// holds indices into gOpponents, not positions in the race's list.
bool IsTarget(const tRace_record* race, int opponent_index) {
    if (race->target_count < 0) {
        return true;
    }
    for (int t = 0; t < race->target_count && race->targets != nullptr; t++) {
        if (race->targets[t] == opponent_index) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ClearCarSlots() { ClearCarLoadingSlots(); }

void LoadOpponentsCars(tRace_info* race_info) {
    if (gNet_mode == 0) {
        ClearCarSlots();
        int chosen = gProgress.chosen_car;
        if (gOpponents != nullptr && chosen >= 0 && chosen < gNumber_of_opponents) {
            LoadCar(gOpponents[chosen].car_file_name, eDriver_local_human, gSelf_car_spec, 0, gPlayer_name,
                    &gOur_car_storage_space);
        }
    }
    // Network play leaves here with the target count and the entries untouched.
    if (gNet_mode != 0) {
        return;
    }
    int stand_ins = 0;
    gRace_target_count = 0;
    const tRace_record* race = race_info->race;
    for (int i = 0; i < race_info->opponent_count && i < kMax_listed_opponents; i++) {
        tRace_opponent* entry = &race_info->opponents[i];
        if (entry->index < 0 || gOpponents == nullptr || entry->index >= gNumber_of_opponents) {
            // A skipped entry keeps its car pointer and its owner number stays unused, so later
            // cars do not shift down.
            continue;
        }
        const tOpponent* opponent = &gOpponents[entry->index];
        char driver_name[kCar_name_capacity];
        if (std::strcmp(opponent->name, kPlayer_character_name) == 0) {
            // Numbered from 1 in list order, so repeated entries get different names.
            std::snprintf(driver_name, sizeof(driver_name), "POOR SOD %d", ++stand_ins);
        } else {
            std::snprintf(driver_name, sizeof(driver_name), "%s", opponent->name);
        }
        // The entry owns this block: DisposeRaceCars disposes of the car's contents and then frees
        // the block itself.
        auto* car = static_cast<tCar_spec*>(MemAllocate(sizeof(tCar_spec), kMem_oppo_car_spec));
        // The disposal's owner number of the entry's funks and grooves.
        LoadCar(opponent->car_file_name, eDriver_oppo, car, i + 1, driver_name, &gTheir_cars_storage_space);
        entry->car = car;
        if (race != nullptr && race->kind == 1 && IsTarget(race, entry->index)) {
            car->is_target = 1;
            gRace_target_count++;
        }
    }
}
