// The race events before the game installs its own: nothing done, 0
// returned.
#include "race/race_events.h"

// Gives the simulation callable entries from the start, so it needs no null test before a call.
// The initialisers are positional and must keep the member order of tRace_events: swapping two
// neighbours of the same signature would still compile.
tRace_events gRace_events = {
    [](int, int, int, int, const char*) { return -1; },
    [](int) {},
    [](int) {},
    [](int) { return 0; },
    [](int) {},
    [](int, const char*) {},
    []() { return 0; },
    [](int) {},
    [](br_actor*) {},

    [](int) { return 0; },
    [](int) {},
    []() {},
    [](tRace_info*) {},

    [](tCar_spec*, uint32_t) {},
    []() {},
    []() {},
    [](double, double, double) { return uint32_t{0}; },
    [](br_actor*, br_material*) { return -1; },
    []() {},
    []() {},
    []() {},
    []() {},
    [](int) {},
    [](br_actor*) {},
    [](const br_vector3*, br_scalar, br_scalar* above, br_scalar* below) {
        *above = 30000.0f;
        *below = -30000.0f;
        // Both heights are written even though nothing was found, so neither pointer may be null.
        return 0;
    },
    [](const br_vector3*) { return -3.4028235e38f; },
    [](int) {},
    [](int) {},
    [](br_material*) {},
    []() {},
    [](void*, br_actor*, int) {},
};
