// Track world effects the cars start: sparks, smoke and flame columns, oil
// spills and debris bursts; the owners' world animations; power-up objects
// touched by a contact.
#ifndef WORLD_EFFECTS_H
#define WORLD_EFFECTS_H

#include "kit/maths.h"

struct br_actor;
struct tCar_spec;
struct tCollision_object;
struct tDebris_list;

// ---- sparks
// A car scraping the track: point and velocity in the world (velocity is
// deflected in place), impulse along the contact normal.
void CreateSparksFromWorldContact(const br_vector3* point, br_vector3* velocity, const br_vector3* impulse,
                                  float spark_factor, tCar_spec* car);
// Two cars scraping.
void CreateSparksFromCarContact(const br_vector3* point, br_vector3* velocity, const br_vector3* impulse,
                                tCar_spec* car_a, tCar_spec* car_b);

// ---- smoke and flame columns
// A column on a wasted car at smoke point vertex (0..11) for life_ms.
void StartCarSmokeColumn(tCar_spec* car, int smoke_level, int vertex, int life_ms);
// The smoke of a damaged unit at the car's smoke point vertex_slot.
void StartCarZorevuSmoke(tCar_spec* car, int vertex_slot, int smoke_level);
// Every column of the car keeps at most 2000 ms of its life.
void DouseSmokeColumns(tCar_spec* car);
// Whether a column in use belongs to the car.
int IsCarSmoking(const tCar_spec* car);

// ---- oil spills and debris
// A spill growing under the car.
void StartCarOilSpill(tCar_spec* car);
// The bursts of a list on an actor, spread by the bounds' maximum corner
// (offset, may be null, added to every position).
void SpawnDebris(const tDebris_list* specs, br_actor* actor, const br_bounds3* bounds, const br_vector3* offset);

// ---- world animations of an owner (a car's index)

// ---- power-up objects: a contact touched one (body of kind 64)
void TouchPowerupObject(tCollision_object* a, tCollision_object* b, float impact);

#endif
