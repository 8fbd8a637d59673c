// What the power-up object files share about the pick-ups.
#ifndef WORLD_POWERUPS_PICKUP_INTERNAL_H
#define WORLD_POWERUPS_PICKUP_INTERNAL_H

#include <cstdint>

enum { kPickup_model_count = 3 };
// "PowArm", "PowPow", "PowOff": by name, from their actor files, else from
// entries 67, 68 and 69 of "POWRSHIT.TXT" (fatal 117 when it is needed and
// missing).
void LoadPickupModels();
// A pick-up drawn at now: turned by the time since it was drawn last (a
// made one by a fixed step, its model the one of the 256 ms period).
struct br_actor;
void SpinPickup(br_actor* actor, uint32_t now);
// Race end and tests: no pick-up is known; the models are forgotten.
void ForgetPickups();
void ForgetPickupModels();

#endif
