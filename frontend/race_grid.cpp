// The starting grid of a single-player race.
#include "frontend/race_grid.h"

#include <algorithm>

#include "cars/car.h"
#include "race/race_info.h"

int CompareGridPositions(const tRace_opponent* a, const tRace_opponent* b) { return a->grid_order - b->grid_order; }

int SortRaceGrid() {
    tRace_info* info = &gRace_info;
    int count = info->opponent_count;
    if (count < 0) {
        count = 0;
    }
    if (count > kMax_listed_opponents) {
        count = kMax_listed_opponents;
    }
    for (int i = 0; i < count; i++) {
        if (info->opponents[i].index == -1) {
            return 3;
        }
    }
    // Stable, so entries of equal keys keep the list's order on every machine.
    std::stable_sort(info->opponents, info->opponents + count,
                     [](const tRace_opponent& a, const tRace_opponent& b) { return CompareGridPositions(&a, &b) < 0; });
    // A full list has no room for the player: its last entry gives way.
    int kept = count < kMax_listed_opponents ? count : kMax_listed_opponents - 1;
    for (int i = kept; i > 0; i--) {
        info->opponents[i] = info->opponents[i - 1];
    }
    info->opponents[0].index = -1;
    info->opponents[0].grid_order = 0;
    info->opponents[0].car = gSelf_car_spec;
    info->opponent_count = kept + 1;
    return 3;
}
