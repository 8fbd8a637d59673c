// The physics' services before the game installs its own: nothing found,
// nothing done.
#include "physics/physics_services.h"

br_scalar gGravity_multiplier = 1.0f;

// Entries are matched to fields by position, and four in a row share one signature, so a swap
// among them would still compile. The count, cell and multiplier entries write their outputs, so
// callers read defined values.
tPhysics_services gPhysics_services = {
    [](int* count_x, int* count_z) { *count_x = *count_z = 0; },
    [](int* x, int* z, br_scalar, br_scalar) { *x = *z = 0; },
    [](int, int) -> br_actor* { return nullptr; },
    []() -> br_actor* { return nullptr; },
    [](const br_material*) -> br_scalar { return 0.0f; },
    [](const tSpecial_volume*, br_scalar* gravity, br_scalar* viscosity) { *gravity = *viscosity = 1.0f; },
    [](tCollision_object*) {},
    [](tCollision_object*) {},
    [](tCollision_object*) {},
    [](tCollision_object*) {},
    [](uint16_t*, const br_matrix34*) {},
    [](br_matrix34*, const uint16_t*) {},
};
