// The drones: scripted traffic (cars, planes, trains, choppers) that runs
// along a path network of its own and turns into ordinary physics bodies
// when something hits it. The records shared by the drone modules, and
// what the car code, the options and the action replay call.
#ifndef AI_DRONES_H
#define AI_DRONES_H

#include <cstdint>

#include "ai/ai.h"
#include "kit/maths.h"
#include "physics/prax.h"
#include "platform/storage.h"

struct br_actor;
struct br_model;
struct tCar_spec;

enum {
    kMax_drone_types = 64,
    kDrone_name_capacity = 13,  // 12 characters and a terminator
    kMax_drones = 200,
    kMax_drone_nodes = 200,
    kDrone_sections_per_node = 8,
    kMax_drone_crush_copies = 10,
    kMax_drone_grooves = 10,
    kMax_drones_processing = 12,
    kMax_drones_shown = 10,
};

enum tDrone_kind { eDrone_car = 0, eDrone_plane = 1, eDrone_train = 2, eDrone_chopper = 3 };

// Type flags.
enum {
    kDrone_smooth = 1,
    kDrone_respawn = 2,
    kDrone_always = 4,
    kDrone_drivable_on = 8,
    kDrone_vertical = 16,
    kDrone_crush_box_done = 32,
};

struct tDrone_type_info {
    char name[kDrone_name_capacity];
    int kind;
    float mass;
    float constant_speed;     // -1: variable speed
    float variable_speed[3];  // minimum corner speed, top speed, acceleration
    float crush_factor;       // 0: not crushable
    int flags;
    float centre_of_mass[3];   // percentages: along z, x, y
    float crush_insets[3][2];  // (max z, min z), (min x, max x), (min y, max y)
    float crush_box[6];        // min x, y, z, max x, y, z
    int use_count;
    int first_model_index;
    int model_count;
    int crush_model_index;
    int crush_copy_count;
    uint8_t* crush_copy_in_use;
    br_model** crush_copies;
};

inline float DroneAcceleration(const tDrone_type_info* type) { return type->variable_speed[2]; }
inline float DroneTopSpeed(const tDrone_type_info* type) { return type->variable_speed[1]; }
inline float DroneCornerSpeed(const tDrone_type_info* type) { return type->variable_speed[0]; }

enum tDrone_groove_kind { eDrone_spinny_groove = 0, eDrone_steering_groove = 1, eDrone_spinny_funk = 2 };
enum { kDrone_groove_unknown = 255 };
// Groove entry flags: bits 0-1 the axis, then the speed source and direction.
enum { kGroove_axis_mask = 3, kGroove_dronespeed = 4, kGroove_reverse = 8 };

struct tDrone_groove_entry {
    uint8_t kind;
    br_actor* actor;
    float value;  // a spinny groove's circumference; a steering groove's bit 0 "reverse"
    uint8_t flags;
};

struct tDrone_groove_list {
    int count;
    tDrone_groove_entry entries[kMax_drone_grooves];
};

struct tDrone_section {
    int16_t link_node;  // -1: no section
    uint16_t second_value;
    br_vector3 offset;
    br_vector3 direction;
    float length;
    uint8_t section_type;
    uint8_t fourth_byte;
};

// Node flags (1: the editor's two-way mark).
enum {
    kDrone_node_two_way = 1,
    kDrone_node_private = 2,
    kDrone_node_parking = 4,
    kDrone_node_layby = 8,
    kDrone_node_small = 16,
};

struct tDrone_node {
    br_vector3 position;
    tDrone_section sections[kDrone_sections_per_node];
    uint16_t section_count;
    uint8_t flags;
    int16_t drone_type;  // -1: none
};

enum tDrone_state {
    eDrone_state_none = 0,
    eDrone_state_reset = 1,
    eDrone_state_controlled = 2,
    eDrone_state_physics = 3,
    eDrone_state_stationary = 4,
    eDrone_state_lost = 5,
};

enum tDrone_phase {
    eDrone_start = 0,
    eDrone_run = 1,
    eDrone_processing_off = 2,
    eDrone_processing_on = 3,
    eDrone_stop = 4
};

// Movement phases.
enum { eDrone_straight_start = 0, eDrone_straight = 1, eDrone_corner = 2 };

struct tDrone_spec {
    int index;
    tDrone_type_info* type;
    int16_t start_node;
    int16_t current_node;
    int16_t next_node;
    int16_t node_after;
    tDrone_section* current_section;
    tDrone_section* next_section;
    br_vector3 velocity;
    br_vector3 previous_position;
    uint32_t state_change_time;
    uint32_t last_physics_attempt;
    int state;
    int last_state;
    int state_before_last;
    int logged_state;        // the state last written to the log
    int logged_plane_phase;  // a plane's phase last written to the log
    uint8_t processing;
    uint8_t near;
    uint8_t own_shapes;
    uint8_t shown;
    uint8_t parked;  // reset to its start node and not processed since
    // Driving.
    int movement;
    float speed;
    float distance;
    float corner_speed;
    float centre[2];  // x, z in the corner plane
    float start_angle;
    float current_angle;
    float end_angle;
    float radius;
    float cut;
    float progress;
    float steering_radius;
    uint8_t left_turn;
    br_matrix34 corner_frame;
    br_matrix34 corner_frame_inverse;
    float speed_copy;
    // What a replay fills instead.
    float replay_progress;
    float replay_speed;
    float replay_radius;
    br_actor* root_actor;
    br_actor* model_actor;
    int crush_slot;  // -1: the type's crushable model itself
    tCollision_object body;
    tDrone_groove_list* grooves;
    tCar_spec* last_hitter;
};

// ---- types and per-race loading
// The drones' pixelmaps, shade tables, materials and models.
extern tStorage_space gDrone_storage_space;
extern tDrone_type_info gDrone_types[kMax_drone_types];
extern int gNum_drone_types;
// The option "DronesOn", kept as its inverse.
extern int gDrones_off;
void SetDronesOn(int on);
int GetDronesOn();
// The crushable model a drone's hit deforms, or null: the drone (its
// record) takes a copy of its type's crushable model while one is free.
const tNon_car_crush_model* GetDroneCrushModel(void* drone);
// Loads (again) a drone's actor from its type's folder.
void LoadDroneActor(tDrone_spec* drone);
// A drone's actor, shapes and grooves from its type's folder and file.
void LoadDroneResources(tDrone_spec* drone);

// ---- the path network and the race's drones
extern tDrone_node* gDrone_nodes;
extern int gNum_drone_nodes;
extern tDrone_spec* gDrone_specs;
extern int gNum_drones;
void CalcDroneSectionGeometry();
// Moves the drone's path cursor one section on; 0 when it has nowhere to go.
int ChooseNextDroneSection(tDrone_spec* drone);
// Writes the network to the DPATH file chosen at the first save.
void WriteDronePaths();
// The chosen DPATH file ("" until the first save).
extern char gDrone_path_file[256];
// Forgets the chosen DPATH file (a new game).
void ForgetDronePathFile();

// ---- states and processing
// The paths are on show (the drones stand at their start nodes).
extern int gDrone_paths_shown;
extern int gDrones_shown;
extern int gDrones_processing;
void InitDroneSpec(tDrone_spec* drone, int node);
// Takes a drone out of the physics (and out of sight) whatever its state.
void SwitchDroneProcessingOff(tDrone_spec* drone);
// The drones are no longer processed for the rest of the race.
void StopDroneProcessing();
// A drone holding a crushable copy gets its type's model back, undented.
void PutDroneModelBack(tDrone_spec* drone);
void NewDroneState(tDrone_spec* drone, int state);
// The physics callbacks of drone bodies (owner kind 16).
int MyDroneHathCollideth(tCollision_object* body, tCollision_object* other);
int MyDroneHathHalteth(tCollision_object* body);
void MoveMyDroneBaby(tCollision_object* body);
// Replay placements of a drone (an index outside the drones is dropped).
void ReplayDroneRendering(int drone, int on);
// section: node x 8 + slot; speed packed in -500..500, distance in 0..255.
void ReplayDroneControlledMove(int drone, int section, uint16_t speed, uint16_t distance);
// packed: three rotation rows (-1..1) then the position (-1000..1000).
void ReplayDronePhysicsMove(int drone, uint16_t speed, uint16_t progress, uint16_t radius, const uint16_t packed[12]);
// The number a replay gives a section: its node x 8 + its slot; -1 none.
int DroneSectionNumber(const tDrone_section* section);

// ---- driving
void MoveThisDroneCar(tDrone_spec* drone);
void MoveThisDronePlane(tDrone_spec* drone);
void CalculateDrivingInfo(tDrone_spec* drone);
// One frame of either kind's movement of dt seconds (tests).
void MoveDroneFor(tDrone_spec* drone, float dt);

#endif
