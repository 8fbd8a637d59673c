// The head that car records and the records of physics-active track
// objects begin with: a body's owner link leads to either, and `driver`
// tells them apart (above 5 a car; a track object holds 4 while active and
// 0 while its slot is free).
#ifndef PHYSICS_VEHICLE_HEAD_H
#define PHYSICS_VEHICLE_HEAD_H

#include <cstdint>

struct br_actor;
struct tCar_spec;
struct tCollision_object;

struct tVehicle_head {
    int32_t index;  // a car's opponent entry; a track object's spec number
    int32_t hidden;
    tCollision_object* body;
    int32_t driver;
    br_actor* car_master_actor;  // the root actor
    uint16_t car_ID;             // vehicle or replay id (0xffff: none)
    float head_value;            // -1 after a reset
    tCar_spec* last_hit_by;
};

#endif
