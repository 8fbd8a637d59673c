// The car's damage: the twelve damage units, wasting and knock-out, the
// blame and rewards of a collision, smoke warnings and wobbling wheels.
#ifndef CARS_CAR_DAMAGE_H
#define CARS_CAR_DAMAGE_H

#include <cstdint>

#include "kit/maths.h"

struct tCar_spec;
struct tCollision_object;

// Impact directions of last_impact_direction (car frame: x right, y up,
// the car faces -z); 7: no damaging contact yet this frame.
enum {
    eImpact_top = 0,
    eImpact_bottom = 1,
    eImpact_left = 2,
    eImpact_right = 3,
    eImpact_front = 4,
    eImpact_rear = 5,
    eImpact_none = 7
};

// Health in percent (0..100) from the engine, transmission, driver and
// wheel units; 0 once knocked out.
int CalcCarHealth(const tCar_spec* car);

// Adds damage to one unit (amounts below 5 dropped; a human's driver unit
// and a car whose unit damage is blocked take none; 99 is reached only by
// an amount of 10 or more), then checks whether the car is wasted.
void ZorevuCarUnit(tCar_spec* car, int unit, int amount);
// Adds a positive amount to a unit, capped at 99; no other rule.
void AddZorevuToCarSystem(tCar_spec* car, int unit, int amount);
// The per-unit damage commands: a positive amount to one unit of the
// player's car (capped at 99), then its smoke warnings.
void ZorevuPlayerEngine(int amount);
void ZorevuPlayerTransmission(int amount);
void ZorevuPlayerDriver(int amount);
void ZorevuPlayerLFWheel(int amount);
void ZorevuPlayerLFBrake(int amount);
void ZorevuPlayerLRBrake(int amount);
void ZorevuPlayerLRWheel(int amount);
void ZorevuPlayerRFWheel(int amount);
void ZorevuPlayerRFBrake(int amount);
void ZorevuPlayerRRBrake(int amount);
void ZorevuPlayerRRWheel(int amount);

// 1 when the car is wasted now (engine, transmission or driver at 99, or
// all four wheels): it is knocked out on the spot, with its debris, sound
// and smoke. Never on a network client, nor for a car already out.
int IsCarWasted(tCar_spec* car);
// Takes the car out of the race; the player's car ends a single-player
// race (outcome 6), the last opponent out ends one of kind 0 or 1
// (outcome 2).
void KnockOutCar(tCar_spec* car);
// Another machine's car was wasted: its debris and sound only.
void ReceiveCarKnockOut(tCar_spec* car);

// Classifies a contact (point in the car's frame, the car's share of the
// impact as the vector) by the face of the body box it is nearest, and
// applies the car's damage clauses of that direction. first: the
// contact's group was the first call for the car this frame (with
// another car given).
void ApplyImpactZorevu(tCar_spec* car, const br_vector3* point, const br_vector3* vector, int first);
// The face of a box a point is nearest (ties go to z, then x) and the
// point's fractions of the box from its minimum faces (0 on an axis of no
// size).
int ImpactDirectionInBox(const br_bounds3* box, const br_vector3* point, float fractions[3]);

// What one collision settled: up to two victim and aggressor pairs (two
// when both cars rammed in a network game), each with its reward
// multiplier, the credits and seconds awarded and the big head-up message
// shown (-1 none).
struct tCollision_blame_pair {
    tCar_spec* victim;
    tCar_spec* aggressor;
    float multiplier;
    int credits;
    int seconds;
    int message;
};
struct tCollision_blame {
    int pair_count;
    tCollision_blame_pair pairs[2];
};
// Blame, damage transfer and rewards of one collision between the owners
// of two bodies (b null: the world; a non-car object passes on the blame
// of the car that hit it); then the smoke warnings of both cars when
// anything was hit. 1 when either car took an impact. blame, when given,
// receives what was settled.
int ZorevuCarsInCollision(tCollision_object* a, tCollision_object* b, tCollision_blame* blame = nullptr);

// Random damage in [low, high] to every unit.
void ZorevuCarRandomly(tCar_spec* car, int low, int high);
// smoke_last_level = zorevu_level for every unit.
void SnapshotZorevuLevels(tCar_spec* car);
// Starts the smoke of units near destruction, douses it when none is.
void UpdateZorevuWarnings(tCar_spec* car);
// The frame-start copies the collision bookkeeping compares with.
void RememberCarStateAtFrameStart(tCar_spec* car);
// Tilts the wheels of damaged wheel units (each frame).
void TiltZorevudWheels();

// The race's opponents not knocked out (in a race of kind 1, the targets).
int CountRemainingOpponents();

#endif
