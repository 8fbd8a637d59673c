// The race information and the races list's records.
#include "race/race_info.h"

#include "kit/material.h"

// Holds the race records and maps a material's name to its modifier entry.
tRace_record* gRaces = nullptr;
int gRace_count = 0;
tRace_group* gRace_groups = nullptr;
int gRace_group_count = 0;
tRace_record* gCurrent_race_record = nullptr;
int gStart_race = 0;
tRace_info gRace_info;

int MaterialModifierIndex(const br_material* material) {
    if (material == nullptr || material->identifier == nullptr) {
        return 0;
    }
    char c = material->identifier[0];
    // Only the first character counts: "37" gives 3, an empty name 0.
    return c >= '0' && c <= '9' ? c - '0' : 0;
}
