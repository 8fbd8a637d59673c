// What the physics asks of the game's other subsystems: the track's column
// grid and accessories, surface friction and special volumes of the track
// world, the action replay's body record and the network's packed
// orientation. The game installs the table at start-up (InstallGameHooks);
// until then every entry does nothing and finds nothing.
#ifndef PHYSICS_PHYSICS_SERVICES_H
#define PHYSICS_PHYSICS_SERVICES_H

#include <cstdint>

#include "kit/material.h"
#include "kit/maths.h"
#include "platform/actor_utilities.h"
#include "platform/shade_tables.h"

struct br_actor;
struct tCollision_object;
struct tSpecial_volume;

// The race's gravity multiplier (set at the race start, changed by a
// power-up).
extern br_scalar gGravity_multiplier;

struct tPhysics_services {
    // The current track's column grid: its cell counts in x and z (0 and 0
    // without a grid).
    void (*column_counts)(int* count_x, int* count_z);
    // The column cell of a world position, each index clamped to the grid.
    void (*column_of)(int* x, int* z, br_scalar world_x, br_scalar world_z);
    // The actor of a cell: its column actor, else the track piece (a track
    // of one piece has it in cell 0, 0); null when neither.
    br_actor* (*column_actor)(int x, int z);
    // The actor of the track's added accessory models, or null.
    br_actor* (*accessories_actor)();
    // The friction of a surface material (the race's material modifiers).
    br_scalar (*material_friction)(const br_material* material);
    // The gravity and viscosity multipliers of a special volume.
    void (*volume_multipliers)(const tSpecial_volume* volume, br_scalar* gravity, br_scalar* viscosity);
    // Sets the body's immersion from its rest bounds against its water plane.
    void (*calc_spec_vol_immersion)(tCollision_object* body);
    // Finds the special volume the body is in.
    void (*update_car_spec_vol)(tCollision_object* body);
    // Gives the body the track's default volume when it stands under water.
    void (*find_surface_spec_vol)(tCollision_object* body);
    // Records a body's actor transform for the action replay.
    void (*pipe_body_transform)(tCollision_object* body);
    // The rotation of a matrix as a quaternion in four 16-bit values, and
    // back (the translation is left alone).
    void (*pack_orientation)(uint16_t orientation[4], const br_matrix34* matrix);
    void (*unpack_orientation)(br_matrix34* matrix, const uint16_t orientation[4]);
};

// The installed services.
extern tPhysics_services gPhysics_services;

#endif
