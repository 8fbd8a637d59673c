// Track world, power-ups and effects: the services used elsewhere.
#ifndef WORLD_WORLD_H
#define WORLD_WORLD_H

#include "platform/shared_records.h"
#include "platform/utility.h"

struct br_material;

// Per-texture settings loaded with the track: a colour-map name and flags.
enum { kMaterial_setting_no_filtering = 0x1, kMaterial_setting_offset_map = 0x8 };
struct tMaterial_setting {
    tNamed_record record;  // the colour map's name
    int flags;
};
// gMaterial_settings (the list, records chained through record.next) and
// gTrack_load_folder: platform/shared_records.h.

// ForgetSmashMaterial: world/smash_specs.h.

#endif
