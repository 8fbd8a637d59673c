// Physics specs of track objects that can be knocked loose, the shape lists
// of cars, drones and specs, and the shared flat-colour materials.
//
// Text layout: one value or one vector per line. In a keyword section each
// value group of the keyword's row is one line: "TUMBLE" one line of two
// floats; "WORLD_TRANSLATION_JOINT" a point line, a direction line, a limit
// line, a line of four floats and a line with the integer.
#ifndef PHYSICS_NON_CAR_SPEC_H
#define PHYSICS_NON_CAR_SPEC_H

#include <cstdint>

#include "kit/actor.h"
#include "kit/material.h"
#include "physics/prax.h"
#include "physics/vehicle_head.h"
#include "platform/packed_file.h"

enum {
    kNon_car_max_materials = 18,
    kSimple_material_cache_size = 32,
    kOld_material_code_count = 11,
    kMax_polyhedron_points = 32,
    kMax_wire_frame_points = 64,
    kMax_old_extra_points = 6,
};

// spec_flags
enum {
    kNon_car_translation_joint = 1u << 16,
    kNon_car_rise_when_hit = 1u << 17,
    kNon_car_rise_when_driven_on = 1u << 18,
    kNon_car_block_camera = 1u << 19,
    kNon_car_sparky = 1u << 21,
};

// The values of "WORLD_TRANSLATION_JOINT" (the third and fourth float
// stored as e^(-0.43 x value)).
struct tTranslation_joint_params {
    br_scalar values[4];
    int32_t count;
};

// The head: index the object number, body and actor (car_master_actor)
// provided by the caller, driver 0 when read (4 while active).
struct tNon_car_spec : tVehicle_head {
    br_scalar angle_squared;  // (degrees x 0.017444444) squared
    int32_t material_count;
    br_material* materials[kNon_car_max_materials];
    br_scalar mass;          // loose at once
    br_scalar jointed_mass;  // held by its world joint
    br_scalar break_speed_squared;
    br_scalar release_cos;
    br_scalar tumble_1;
    br_scalar tumble_2;
    br_vector3 inertia_per_mass;
    tPhysics_joint* world_joint;
    tTranslation_joint_params* translation_params;
    uint8_t push_count;
    uint32_t spec_flags;  // also the live object's state word
    // The live object's state (the car code's).
    uint8_t is_free;  // no longer held by its joint
    uint8_t rest_flag;
    uint32_t trigger_time;       // race ms, 0 none
    int32_t step_time_override;  // -1: the step's own time, 0: not stepped
    br_vector3 pos;
};

struct tSimple_material_code {
    int code;
    uint8_t red, green, blue;
};

extern br_material* gSimple_materials[kSimple_material_cache_size];
extern int gSimple_material_count;
extern const tSimple_material_code gSimple_material_codes[kOld_material_code_count];

// Reads one spec: old format (first line below 100) or new (100 or more;
// above 100 a keyword section up to "END" follows).
void LoadNonCarSpec(tFile_handle file, tNon_car_spec* spec);
// Reads a counted shape list, prepares each shape and links them in file
// order at *list.
void ReadBoundingShapes(tCollision_shape** list, tFile_handle file);
// The shared material of a colour ("r,g,b", or "M" and an old two-digit code).
br_material* GetSimpleMaterial(const char* text, int lighting_option);
// A count, then that many material lines into the spec.
void ReadSimpleMaterialList(tFile_handle file, tNon_car_spec* spec);

#endif
