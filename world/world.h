// Track world, power-ups and effects: the services used elsewhere.
#ifndef WORLD_WORLD_H
#define WORLD_WORLD_H

#include "platform/shared_records.h"
#include "platform/utility.h"

struct br_material;

// tMaterial_setting, gMaterial_settings and gTrack_load_folder:
// platform/shared_records.h.

// ForgetSmashMaterial: world/smash_specs.h.

#endif
