// The special-volume editor: the track's box volumes shown as translucent
// boxes, dropped from the templates of SPECVOL.TXT, locked onto and
// deleted; the accessory editor's transform commands move the locked one.
// Every change is written at once (SaveSpecialVolumes: SPECSAVE.TXT).
#ifndef COMMANDS_SPECIAL_VOLUME_EDITOR_H
#define COMMANDS_SPECIAL_VOLUME_EDITOR_H

#include "kit/actor.h"

enum {
    kMax_edited_volumes = 100,
    kVolume_template_count = 9,  // DropSpecialVolume 1..9
};

// 1 while the editor is on.
extern int gSpecial_volume_editing;
// The display actor of each box volume by index (null for other kinds).
extern br_actor* gSpecial_volume_actors[kMax_edited_volumes];

// Refused with a message without the material "SPECVOL.MAT".
void StartSpecialVolumeEditing();
void StopSpecialVolumeEditing();
// Template n (1..9) of SPECVOL.TXT as a new box at the player's car.
void DropSpecialVolume(int n);
void LockOntoNearestSpecialVolume();
void DeleteSpecialVolume();
// The locked display actor's matrix into its volume (after a transform).
void UpdateLockedSpecialVolume();

#endif
