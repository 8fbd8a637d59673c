// Car contacts: what the contacts of a solved group do to the game (smashed
// scenery, split cars, damage and crush, sparks and crash sounds, hit
// pedestrians and power-up objects, bouncing walls).
#ifndef CARS_CAR_CONTACTS_H
#define CARS_CAR_CONTACTS_H

#include "kit/maths.h"

struct br_actor;
struct tCar_spec;
struct tCollision_face;
struct tCollision_object;
struct tCollision_shape;
struct tContact;
struct tNon_car_spec;

// Owner kinds of a body's owner_kind byte.
enum {
    kOwner_car_record = 1,  // a car, or a non-car object (driver kind 5 or less)
    kOwner_ped_first = 2,   // 2..4: a pedestrian's bones
    kOwner_ped_last = 4,
    kOwner_drone = 16,
    kOwner_powerup_object = 64
};

// The record a body belongs to: a car (driver kind above 5) or a non-car
// object; both null for the world and for bodies of other owners.
struct tBody_record {
    tCar_spec* car;
    tNon_car_spec* object;
};
tBody_record BodyRecord(const tCollision_object* body);

// Slot 0 of the collision callback table: the contacts of one solved group
// with their impulses, before the impulses are applied. Always 0.
int CarContactCallback(tContact* contacts, float* impulses, int count);
// One car's share of a contact group: blame, damage and crush. point is in
// the car's frame, impulse the car's impulse vector (car frame); other the
// car hit, or null.
void CrashCar(tCar_spec* car, const br_vector3* point, const br_vector3* impulse, tCar_spec* other, int point_count,
              const br_vector3* points, tCollision_shape* shape);
// A crash sound at a world point for an impulse on a surface material
// (0..10).
void PlayCrashSound(const br_vector3* impulse, const br_vector3* point, int material);

// 0 normally; a power-up makes walls throw cars back by it.
extern float gBounce_factor;

// The smash calls of the contacts' first phase (tests put stubs in).
struct tContact_smash_calls {
    float (*smash_face)(tCollision_object* body, tCollision_face* face, float force, const br_vector3* point,
                        const br_vector3* impact_vector, const br_vector3* direction, int contact_kind,
                        int from_network);
    float (*smash_non_car)(tCollision_object* body, br_actor* actor, float force, const br_vector3* point,
                           const br_vector3* impact_vector, const br_vector3* direction, int contact_kind,
                           int from_network);
    void (*process_pending)(int keep_powerups);
};
extern tContact_smash_calls gContact_smash_calls;
// Puts the smash module's own calls back.
void ResetContactSmashCalls();

// The crash and scrape sounds' slots: the tag playing and its volume.
struct tContact_sound_slot {
    int tag;
    int volume;
};
extern tContact_sound_slot gCrash_sound_slot;
extern tContact_sound_slot gScrape_sound_slot;

#endif
