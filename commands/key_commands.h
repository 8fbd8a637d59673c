// The key commands of the race: one row per single-press command (map,
// camera, purchases, edit keys, abort, sound, screen dump...), scanned once
// a frame; a row's handler runs on the frame its key combination becomes
// held.
#ifndef COMMANDS_KEY_COMMANDS_H
#define COMMANDS_KEY_COMMANDS_H

#include <cstdint>

#include "platform/keyboard.h"

enum {
    kKey_command_count = 42,
    kKey_command_none = kAction_always_down,  // no key: the row tests only the other one
};

// One row. Keys are key-map entries (game actions).
struct tKey_command {
    int32_t key_1;
    int32_t key_2;
    int32_t race_only;     // 1: only looked at inside the race
    int32_t no_modifiers;  // 1 with key 2 none: down only while no Shift, Alt or Ctrl is held
    int32_t last_state;    // whether the combination was down at the row's last scan
    void (*handler)();
};

// Scanned front to back; only the last states change.
extern tKey_command gKey_commands[kKey_command_count];

// The platform time at which the full-screen map was last opened.
extern uint32_t gMap_open_time;

// Runs the quit-keys check, then every row that in_race allows whose
// combination became held; in a race without a replay playing the held-key
// poll follows. 1 from the race loop, 0 from the menus' service step.
void DispatchKeyCommands(int in_race);

// Flips the head-up mini-map (not over the full-screen map) and saves it.
void ToggleMiniMap();
// Opens the full-screen map (the view's size kept for its closing) or closes
// it; then the view rectangle follows.
void ToggleMap();
// Asks the race loop to go back to the front end, unless the race is over.
void RequestRaceAbort();
// The head-up detail level's next step, 0 to 5 and round.
void CycleHeadupDetail();
// The next allowed camera mode, named on the head-up display.
void CycleCameraView();

// Called by the race loop before its first frame (every recovery and
// repair state of the last race cleared, the cars' recovery positions set
// to their placements; the volume editor started in its edit mode) and
// after its last (the volume editor stopped).
void KeyCommandsRaceStart();
void KeyCommandsRaceEnd();

#endif
