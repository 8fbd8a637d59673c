// What the settings give the pedestrians' blood, giblets and fire.
#ifndef AI_PED_EFFECTS_H
#define AI_PED_EFFECTS_H

#include "world/smash_specs.h"

struct br_material;
struct br_model;

// A debris piece's motion, launch and lifetime range.
struct tPed_debris_motion {
    tClump_spec clump;
    tLaunch_spec launch;
    int lifetime_ms[2];
};

struct tPed_effect_specs {
    tPed_debris_motion giblet_motion;
    tDebris_list sprays[3];  // hit energies above 0.05, 0.25 and 0.5
    br_material* slick;      // "GIBSLICK"
    br_material* smear;      // "PEDSMEAR"
    tSpill_spec spill;
    tPed_debris_motion drop_motion;
    br_model* drop_model;
    tDebris_list fire_debris;
};

extern tPed_effect_specs gPed_effect_specs;

#endif
