// What the power-up object files share about the pick-ups.
#ifndef WORLD_POWERUPS_PICKUP_INTERNAL_H
#define WORLD_POWERUPS_PICKUP_INTERNAL_H

enum { kPickup_model_count = 3 };
// "PowArm", "PowPow", "PowOff": by name, from their actor files, else from
// entries 67, 68 and 69 of "POWRSHIT.TXT" (fatal 117 when it is needed and
// missing).
void LoadPickupModels();
// Race end and tests: no pick-up is known; the models are forgotten.
void ForgetPickups();
void ForgetPickupModels();

#endif
