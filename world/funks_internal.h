// What the funk files share.
#ifndef WORLD_FUNKS_INTERNAL_H
#define WORLD_FUNKS_INTERNAL_H

#include "world/funks.h"

// Gives every vertex of the mirror material's faces its texture position
// across the box of the mapped faces (basis: the rows e1, n, e1 x n).
void MapMirrorVertices(tFunk_spec* funk, const br_matrix34* basis);

#endif
