// Car functions and the car record, called by the game flow before the car
// module is built. The placeholders are in pending/cars.cpp.
#ifndef PENDING_CARS_CALLS_H
#define PENDING_CARS_CALLS_H

#include <cstdint>

#include "physics/physics_services.h"

struct br_actor;
struct br_pixelmap;
struct tCollision_object;
struct tRace_info;
struct tStorage_space;

enum { kDriver_network = 7, kDriver_opponent = 6, kDriver_player = 8 };
enum { kCockpit_picture_count = 3, kCar_sound_block_count = 6, kCar_gauge_picture_capacity = 40 };

// The player's cockpit camera: its offset, the mirror (field of view in
// degrees, then its offset) and the look-left and look-right angles.
struct tCockpit_camera {
    float offset[3];
    float mirror[4];
    float look_angles[2];
};

// The fields of a car record that the race flow reads and frees.
struct tCar_spec {
    int driver;  // kDriver_*
    int loaded;
    int car_slot;  // entry in the table of loaded cars, -1 none
    br_actor* car_master_actor;
    void* crush_data;
    tCollision_object* collision_object;
    void* cockpit_pictures[kCockpit_picture_count];
    br_pixelmap* gauge_pictures[kCar_gauge_picture_capacity];  // rev, speed, gears, instruments, damage, backdrops
    void* sound_blocks[kCar_sound_block_count];
    int knocked_out;
    int is_target;
    // Network cars: their materials' range in the car storage space.
    uint16_t first_material_index;
    uint16_t end_material_index;
    // The race view's: the cockpit camera and the mirror's screen rectangle
    // (left, top, right, bottom; empty without a mirror).
    tCockpit_camera cockpit_camera;
    int mirror_rect[4];
    float pos[3];
};

extern tCar_spec* gSelf_car_spec;
extern tCar_spec* gViewed_car;
// Entries of the loaded cars, by slot.
enum { kLoaded_car_slot_count = 29 };
extern tCar_spec* gLoaded_cars[kLoaded_car_slot_count];

void InitCrush();
void InitialiseAllCars(tRace_info* race_info);
void PlaceAllCarsOnGrid(tRace_info* race_info);
void RepairCarCompletely(tCar_spec* car);
void RepairPlayerCar();
void ResetCrushForRace();
void DisposeCarCrushData(void* crush_data, tCar_spec* car);
void DisposeCrushBlock(void* block);
void SetCarSuspensionGeometry(tCar_spec* car, float factor_1, float factor_2, float factor_3, int flag_1, int flag_2);

#endif
