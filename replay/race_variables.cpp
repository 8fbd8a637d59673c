// The race variables: small counters and switches shared by number.
#include <cstring>

#include "replay/replay.h"

namespace {

// Signed bytes, so a stored value lies between -128 and 127.
int8_t gRace_variables[kRace_variable_count];

int Valid(int index) { return index >= 0 && index < kRace_variable_count; }

}  // namespace

void ClearRaceVariables() { std::memset(gRace_variables, 0, sizeof(gRace_variables)); }

int GetRaceVariable(int index) { return Valid(index) ? gRace_variables[index] : 0; }

int SetRaceVariable(int index, int value) {
    if (!Valid(index)) {
        return 0;
    }
    // Only the low eight bits are kept, so 300 becomes 44; callers get the stored value, not the
    // one passed.
    gRace_variables[index] = static_cast<int8_t>(value);
    return gRace_variables[index];
}

// The sum is made as an int and wraps on storing.
int AddToRaceVariable(int index, int amount) {
    return Valid(index) ? SetRaceVariable(index, gRace_variables[index] + amount) : 0;
}

int ToggleRaceVariable(int index) { return Valid(index) ? SetRaceVariable(index, gRace_variables[index] == 0) : 0; }
