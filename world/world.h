// Track world, power-ups and effects: the services used elsewhere.
#ifndef WORLD_WORLD_H
#define WORLD_WORLD_H

#include "platform/utility.h"

struct br_material;

// Per-texture settings loaded with the track: a colour-map name and flags.
enum { kMaterial_setting_no_filtering = 0x1, kMaterial_setting_offset_map = 0x8 };
struct tMaterial_setting {
    tNamed_record record;  // the colour map's name
    int flags;
};
// The list (records chained through record.next), or null.
extern tNamed_record* gMaterial_settings;

// The folder of the track being loaded (the second place LoadActor looks).
extern char gTrack_load_folder[kPath_capacity];

// ForgetSmashMaterial: world/smash_specs.h.

struct br_actor;
struct tCollision_object;
// A body leaves the water: no water plane (the immersed-body record follows).
void ClearBodyImmersion(tCollision_object* body);
// Oil spills: the number of slots; a slot's actor and current size, or no
// actor while the slot is free.
int GetOilSpillSlotCount();
br_actor* GetOilSpillDetails(int n, float* size);

// Controlled animation slots that the car code drives (wheels, steering):
// a slot's value, and a step added to it.
void SetControlledAnimValue(int number, float value);
void AdvanceControlledAnimValue(int number, float step);

#endif
