// Smashable scenery: what a contact with a smashable face or non-car
// actor sets off.
#ifndef WORLD_SMASH_H
#define WORLD_SMASH_H

#include "kit/maths.h"
#include "platform/packed_file.h"

struct br_actor;
struct tCar_spec;
struct tCollision_face;
struct tCollision_object;
struct tCrush_entry;
struct tStorage_space;

// A body hit a smashable face with force at a world point (the impact
// vector and the body's velocity there with it). contact_kind: 0 from the
// force model, 1 from the contact callback. The smashable's threshold when
// something smashed, 0 for a power-up pick-up, -1 otherwise.
float DoSmashOnImpact(tCollision_object* body, tCollision_face* face, float force, const br_vector3* point,
                      const br_vector3* impact_vector, const br_vector3* direction, int contact_kind, int from_network);
// The same for an actor named as a smashable non-car object ("&" and two
// digits); -1 when it may not be smashed.
float SmashNonCarActor(tCollision_object* body, br_actor* actor, float force, const br_vector3* point,
                       const br_vector3* impact_vector, const br_vector3* direction, int contact_kind,
                       int from_network);

// A car part's smashable sub-parts from its crush entry's file lines (a
// count, then per sub-part a name and a smash clause).
void ReadCarSmashables(tFile_handle file, tCrush_entry* entry, tStorage_space* storage);
void FreeCarSmashables(tCrush_entry* entry);
// An impact reached a car part's smashable sub-part with force.
void SmashCarPart(tCar_spec* car, tCrush_entry* entry, int index, float force);

// Each frame after the oil spills: smash times other than now are
// forgotten once the physics clock has moved.
void ForgetStaleSmashTimes(uint32_t now);
// Each frame: the smashes' delayed launches and chain smashes.
void ProcessPendingEffects();
// Each frame (end_all 0) and at race end (1): the flying smash pieces.
void ProcessDebrisPieces(int end_all);

#endif
