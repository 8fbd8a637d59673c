// The car loader: one car from its text file (DATA\CARS\<base>\<file>) into
// a car record, with its models and detail levels, damage clauses, cockpit
// and head-up layout (the player's car), mechanics and physics body.
//
// Grip terms. The force model limits each wheel's force to grip x sqrt(F),
// F the wheel's load, so that the limit grows more slowly than the load. The
// loader chooses grip so that, at the load the wheel carries when the car
// stands still, the limit is a plain friction coefficient times the load:
// with an axle's static share s of the mass m (by the lever rule between
// the axles) and gravity 10, each of its wheels carries 5 x m x s, and
//   grip = mu x sqrt(5 x m x s),  mu = tan(angle x 0.017444444) / 4,
// the angle being the file's grip angle of the axle:
//   front_grip      from the front P, s = (z_cm - z_rear) / wheelbase
//   rear_grip       from the rear P,  s = (z_front - z_cm) / wheelbase
//   rear_grip_free  from the rear Q (the rear grip while the car drifts)
// (wheelbase = z_front - z_rear, the z of wheel slots 2 and 0). A heavier
// car, or an axle carrying more of it, so needs no other file values to
// keep its handling. The remaining terms are taken as written, as the
// quantities they are:
//   slide_factor               the rear W4: the share of its limit a
//                              sliding tyre still transmits (0 < W4 < 1)
//   front_rolling_resistance   the front W5 } a force per unit of wheel
//   rear_rolling_resistance    the rear W5  } load, like any rolling drag
//   rear_wheel_radius          the driven-wheel radius x 6.9
// Each axle's W1..W5, P and Q are also kept as written in mechanics.front
// and mechanics.rear.
#ifndef CARS_CAR_LOADER_H
#define CARS_CAR_LOADER_H

#include "cars/car.h"

struct tStorage_space;
struct tCar_reader;
struct tCrush_entry_list;

// The crush entries of the car being loaded (handed to its funks).
extern tCrush_entry_list gCar_crush_entries;

// Loads one car (file name such as "ZIPPER.TXT"): clears the record, then
// fills it. index: the caller's number for the car (its opponent entry).
// Every failure is fatal.
void LoadCar(const char* car_file_name, int driver, tCar_spec* car, int index, const char* driver_name,
             tStorage_space* storage_space);
// One direction's damage clause block.
void ReadZorevuClauses(const tCar_reader* reader, tCar_spec* car, int direction);
// One layout (0 or 1) of HEADUP.TXT.
void ReadHeadupLayout(const tCar_reader* reader, int layout, tCar_spec* car);
// The player's cockpit block (resolution file and car file in turn).
void ReadCockpitBlock(const tCar_reader* car_file, const tCar_reader* resolution_file, tCar_spec* car);
// The mechanics section: the body, its shapes, the wheels and grip terms,
// shrapnel colours and smoke points.
void ReadCarMechanics(const tCar_reader* reader, tCar_spec* car);
// The grip terms from the axle data, the wheel slots and the mass.
void DeriveGripTerms(tCar_mechanics* mechanics, float mass, float driven_wheel_radius);

// Loading slots: 0 is the player's; 1..29 are taken by the other cars.
void ClearCarLoadingSlots();
// Frees what the record owns besides its actors and body: the damage
// clauses, the detail lists of its actor tree, the main model actor.
void DisposeCarLoadedParts(tCar_spec* car);

// The detail list each model actor of a car carries in its user word.
struct tCrush_entry;
struct tCar_detail_list {
    br_model* models[kDetail_list_slots - 1];
    void* groove;               // the groove that moves the actor
    tCrush_entry* crush_entry;  // null: the actor does not crush
};

#endif
