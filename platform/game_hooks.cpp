// The platform's hooks before the game installs its own: nothing done,
// 0 or null returned.
#include "platform/game_hooks.h"

// Fills the hook table with small functions that need no state, so a call through a pointer works
// before the game installs its own. Entries match the struct's members by position: two of the
// same signature can be swapped without a compile error. The distance factor starts at 1, and the
// calls that return a slot or index give -1. Until replaced, quit_game simply returns.
tPlatform_game_hooks gGame_hooks = {
    [](int, char**) {},
    []() {},
    [](int) { return 0; },
    []() {},

    []() { return 1.0f; },
    []() {},
    [](tCockpit_camera*, int32_t*) { return 0; },
    []() { return 0; },
    []() {},
    [](int, int, int, int, const char*) { return -1; },
    [](int, const char*) {},
    [](int, int) {},
    [](int, int, int) {},

    []() { return 0; },
    []() { return 0; },
    [](br_model*, int) -> br_material* { return nullptr; },
    [](br_model*, int) -> br_material* { return nullptr; },
    [](br_model*, int) -> br_material* { return nullptr; },
    [](br_model*, br_material* (*)(br_model*, int)) {},

    []() {},
    []() {},
    []() {},
    []() {},

    [](tCar_material_range**, int) { return 0; },
    [](br_material*) {},
    [](int, int, int, int, int, int, int, int) { return -1; },
    [](int) {},
    [](int) {},
    [](int, int, int, int, int) {},
    [](int) {},
    []() {},
    [](int, br_pixelmap*, int) {},

    [](int) {},
    [](int, int) {},

    []() {},
    []() {},
    []() {},
    [](int) {},
    [](tSonk_outlet*, int) { return 0; },
    [](int) -> void* { return nullptr; },
    [](int) {},
};
