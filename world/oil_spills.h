// Oil spills: flat pools that grow under leaking cars (and the oil-slick
// power-up); a wheel that rolls over one loses grip for a while and then
// smears oil along the road.
#ifndef WORLD_OIL_SPILLS_H
#define WORLD_OIL_SPILLS_H

#include <cstdint>

#include "kit/actor.h"
#include "kit/maths.h"

struct tCar_spec;

enum { kOil_spill_count = 32 };

struct tOil_spill {
    br_actor* actor;   // the pool, hidden while the slot is free or waiting
    br_actor* source;  // what it lies under; null: a free slot
    br_model* source_model;
    tCar_spec* car;       // the leaking car, or null
    uint32_t start_time;  // game clock: when the pool may appear, then when it did
    uint32_t stop_time;   // when it stopped growing; 0 while growing
    float full_size;      // half-widths
    float current_size;
    float initial_size;
    float growth_rate;  // half-width per ms
    br_vector3 origin;  // where the source was when the pool appeared
    br_vector3 ground_position;
    float grip_min, grip_max;
    float skid_min, skid_max;  // 0: the pool makes no wheel skid
    int32_t wheel_value;       // the smear the wheels take (0 oil)
};

extern tOil_spill gOil_spills[kOil_spill_count];
// The oil pools' material (null: the kit's default, when OIL.PIX is missing).
extern br_material* gOil_material;

// Takes a slot for a spill (the oldest when all are in use); a car starts
// at most one spill under one source per 5000 ms.
void StartOilSpill(tCar_spec* car, br_actor* source, br_model* source_model, uint32_t delay_ms, float full_size_min,
                   float full_size_max, float growth_min, float growth_max, float initial_size, float skid_min,
                   float skid_max, float grip_min, float grip_max, br_material* material, int wheel_value);
// The four wheels' grip multipliers (1 off oil); a wheel on a pool takes a
// skid time, a grip and the pool's smear.
void CalcCarOilGrip(tCar_spec* car, float grips[4]);
int GetOilSpillSlotCount();
// Slot n's actor and size now; the actor is null for a free slot.
void GetOilSpillDetails(int n, br_actor** actor, float* size);
void PutOilSpillOnGround(int n);
// A client: the standard car spill under the car of the player who sent it.
void StartOilSpillFromNet(int player_id);
// Replay playback sets slot n and shows it; an index outside the slots is ignored.
void SetOilSpillFromReplay(int n, const br_matrix34* matrix, float full_size, float growth_rate, uint32_t start_time,
                           tCar_spec* car, const br_vector3* origin);
// Frees every slot of a car that leaves the game.
void DetachCarOilSpills(tCar_spec* car);

#endif
