// The track accessory editor: models dropped onto the track near the
// camera, power-up pick-ups and non-car objects, locked onto, moved,
// turned, scaled, straightened and deleted in the race; every change is
// saved at once to the accessory files with " autosave" in their names.
// While the special-volume editor is on, the transform commands act on the
// locked volume instead (commands/special_volume_editor.h).
#ifndef COMMANDS_ACCESSORY_EDITOR_H
#define COMMANDS_ACCESSORY_EDITOR_H

#include "kit/actor.h"

enum {
    kAccessory_list_entries = 100,  // ACCESSRY.TXT and POWRSHIT.TXT lines read
    kAccessory_message_font = -2,
    kAccessory_message_ms = 2000,
    // Angles of RotateLocked: 182 units to the degree.
    kRotate_90 = 16380,
    kRotate_15 = 2730,
    kRotate_5 = 910,
    kRotate_1 = 182,
};

enum tRotate_mode { eRotate_x, eRotate_y, eRotate_z };
enum tScale_mode { eScale_all, eScale_x, eScale_y, eScale_z };

// The actor the edit commands act on (null: none).
extern br_actor* gLocked_actor;
extern int gRotate_mode;
extern int gScale_mode;
// The actor dropped last and where: the pivot of its turns and scales.
extern br_actor* gLast_dropped_actor;
extern br_vector3 gLast_drop_position;

// LoadAccessories, which loads the track's accessories again: world/track.h.
// Saves the accessory tree and models (numbered copies unless the actor
// file's name holds "autosave"); 0 when a file could not be written.
int SaveAccessories();
void SaveAccessoriesWithMessage();

// Drops entry n (+ 10 Shift, + 20 Alt, + 40 Ctrl, + 80 Caps Lock) of
// ACCESSRY.TXT, or of POWRSHIT.TXT with powerup set, onto the track under
// the camera.
void DropAccessory(int n, int powerup);
void LockOntoNearestAccessory();
// Deletes the locked accessory (not an active non-car object, whose
// record owns its actor).
void DeleteAccessory();
void StraightenLocked();
// Angle in 65536ths of a turn about the rotate mode's axis.
void RotateLocked(int angle);
void CycleRotateMode();
// On every axis, or on the scale mode's.
void ScaleLocked(float factor);
void CycleScaleMode();
// axis 0..2: x, y or z.
void MoveLocked(int axis, float step);

// The last step of every change: the locked volume or the accessories saved
// under the autosave names.
void AutosaveEdits();

// At a race's end: the lock and the last drop forgotten with the track.
void ResetAccessoryEditorForRace();
// Tests: the editor's state back to its start.
void ResetAccessoryEditorForTests();

#endif
