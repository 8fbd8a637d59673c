// What the kit's datafile reader and writer share: the chunk identifiers
// and the longest name a file holds.
#pragma once

#include "kit/kit_types.h"

namespace kit_datafile {

// Gives names to the 32-bit identifiers that open the chunks of a datafile, so that reading and
// writing agree on them. The values are part of the file format: changing one would make existing
// files load wrongly or have that chunk passed over as unknown. Numbers left out of the sequence
// have no name here.
enum ChunkId : br_uint32 {
    C_END = 0,
    C_OLD_PIXELMAP = 3,
    C_MATERIAL_OLDEST = 4,
    C_OLD_MATERIAL_INDEX = 9,
    C_OLD_VERTICES = 10,
    C_OLD_VERTICES_UV = 11,
    C_OLD_FACES = 12,
    C_OLD_MODEL = 13,
    C_ADD_MODEL = 14,
    C_FILE_INFO = 18,
    C_PIVOT = 21,
    C_MATERIAL_INDEX = 22,
    C_VERTICES = 23,
    C_VERTEX_UV = 24,
    C_OLD_FACES_1 = 25,
    C_FACE_MATERIAL = 26,
    C_OLD_MODEL_1 = 27,
    C_COLOUR_MAP_REF = 28,
    C_INDEX_BLEND_REF = 30,
    C_INDEX_SHADE_REF = 31,
    C_SCREENDOOR_REF = 32,
    C_PIXELS = 33,
    C_ADD_MAP = 34,
    C_ACTOR = 35,
    C_ACTOR_MODEL = 36,
    C_ACTOR_TRANSFORM = 37,
    C_ACTOR_MATERIAL = 38,
    C_ACTOR_LIGHT = 39,
    C_ACTOR_CAMERA = 40,
    C_ACTOR_BOUNDS = 41,
    C_ACTOR_ADD_CHILD = 42,
    C_TRANSFORM_MATRIX34 = 43,
    C_TRANSFORM_MATRIX34_LP = 44,
    C_TRANSFORM_QUAT = 45,
    C_TRANSFORM_EULER = 46,
    C_TRANSFORM_LOOK_UP = 47,
    C_TRANSFORM_TRANSLATION = 48,
    C_TRANSFORM_IDENTITY = 49,
    C_BOUNDS = 50,
    C_LIGHT_OLD = 51,
    C_CAMERA = 52,
    C_FACES = 53,
    C_OLD_MODEL_2 = 54,
    C_ACTOR_CLIP_PLANE = 55,
    C_PLANE = 56,
    C_INDEX_FOG_REF = 59,
    C_MATERIAL_OLD = 60,
    C_PIXELMAP = 61,
    C_MATERIAL = 62,
    C_LIGHT = 63,
    C_MODEL = 64,
    C_VERTEX_COLOUR = 65,
    C_VERTEX_NORMAL = 66,
    C_FACE_COLOUR = 67,
    C_FACE_EQUATION = 68,
};

// Counted without the terminator. The reader cuts a longer name to this length but still steps
// past all of it.
const br_size_t kMaxName = 255;

}  // namespace kit_datafile
