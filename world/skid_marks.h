// Skid marks: a ring of textured strips laid on the track under sliding
// tyres, tyres carrying oil or blood, and pedestrians' blood trails. A long
// mark is a chain of short strips whose texture runs on without a seam.
#ifndef WORLD_SKID_MARKS_H
#define WORLD_SKID_MARKS_H

#include <cstdint>

#include "kit/actor.h"
#include "kit/maths.h"

struct tCar_spec;

enum { kSkidmark_count = 100, kSkid_material_count = 2, kNo_skidmark = 0xFFFF };

struct tSkidmark {
    br_actor* actor;  // render style 1 while not in use; its material is the strip's
    br_vector3 normal;
    br_vector3 position;  // the midpoint, copied into the actor every frame
};

extern tSkidmark gSkidmarks[kSkidmark_count];
extern uint16_t gNext_skidmark;
// The smears: 0 oil (the default), 1 blood of the content set.
extern br_material* gSkid_materials[kSkid_material_count];

// Lays or stretches the strip *strip_index from the previous point to point
// (start and last are the strip's ends, kept by the caller); chain_length is
// the length laid before the previous point. 1 when the surface changed and
// the chain ends (*strip_index is then none), else 0.
int AddSkidmark(uint16_t* strip_index, br_vector3* start, br_vector3* last, br_material* material,
                const br_vector3* point, const br_vector3* normal, const br_vector3* previous_point,
                const br_vector3* previous_normal, float chain_length, float width);
// The skid mark of one wheel after a physics step.
void DoCarWheelSkid(tCar_spec* car, int wheel);
// Replay playback: strip n placed by a recorded matrix with a material and
// shown, or hidden. An index outside the ring is ignored.
void SetSkidmarkFromReplay(int n, const br_matrix34* matrix, br_material* material);
void HideSkidmark(int n);

#endif
