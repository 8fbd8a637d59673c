// What the power-up object files share about the beams.
#ifndef WORLD_POWERUPS_BEAM_INTERNAL_H
#define WORLD_POWERUPS_BEAM_INTERNAL_H

struct br_pixelmap;

// The six beam actors, each a ribbon with its own material over texture.
void MakeBeamActors(br_pixelmap* texture);

#endif
