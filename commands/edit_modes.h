// Edit modes and edit keys. While cheats are on, sixteen keys of the
// key-command table are edit keys: what one does depends on the edit mode
// and on which of Shift, Alt and Ctrl are held.
//
// For modders, the bindings (key-map entry of each slot; S Shift, A Alt,
// C Ctrl; "any" every combination):
//   slot: 0  1  2  3  4  5  7  8  9  10 11 12 13 14 15 16
//   key:  19 20 21 22 23 24 15 38 39 40 41 42 43 44 16 17
//   (slots 7 to 16 are the digit keys 0 to 9)
// Mode 0 "Options": 38 car detail; 39 shadow level; 41 sky texture, S+41
//   depth cueing; 42 view distance factor, S+42 accessories shown; 43 view
//   distance nearer, S+43 further; 44 sound detail; 16 joystick, C+16 the
//   button-map picker, S+16 joystick settings reloaded, A+16 Y axis,
//   S+C+16 joystick on or off, A+C+16 D-pad mode, S+A+16 force feedback
//   gain.
// Mode 1 "Cheat": 19 repair, C+19 full upgrades, A+19 engine damage,
//   S+A+19 dust colours; 20 vulnerability, S+20 car brought to rest, A+20
//   transmission damage; 21 next pedestrian watched, S+21 previous, C+21
//   and S+C+21 nearest, A+21 driver damage; 22 timer frozen, S+22 shadow
//   level, C+22 solid or translucent shadows, A+22 left front wheel
//   damage; 23 every checkpoint, S+23 next checkpoint, A+23 left front
//   brake damage; 24 5000 credits, S+24 5000 taken, A+24 left rear brake
//   damage; A+C+19 to A+C+23 left rear wheel, right front wheel, right
//   front brake, right rear brake and right rear wheel damage; A+C+24 shell
//   model; digits any: power-up digit + 10 S + 20 A + 40 C + 80 Caps Lock.
// Modes 2 "Accessories" and 3 "Powerups": digits any: entry digit + 10 S
//   + 20 A + 40 C + 80 Caps Lock of ACCESSRY.TXT or POWRSHIT.TXT dropped.
// Mode 4 "Special Volumes" (the volume editor on while in it): digits 1 to
//   9 drop that template of SPECVOL.TXT.
// Modes 2 to 4 share the editing keys: 19 lock onto the nearest, S+19
//   delete it, C+19 straighten it, A+19 save (modes 2 and 3), S+A+19
//   rotate mode, A+C+19 scale mode; 20 turn 90 degrees, C+20 15, A+20 5,
//   A+C+20 1, with S the other way; 21 scale by 1.2, C+21 1.05, A+21
//   1.002, with S the inverse; 22, 23 and 24 move along x, y and z by 1,
//   C 0.2, A 0.02, A+C 0.002, with S the other way.
#ifndef COMMANDS_EDIT_MODES_H
#define COMMANDS_EDIT_MODES_H

enum {
    eEdit_mode_options = 0,
    eEdit_mode_cheat = 1,
    eEdit_mode_accessories = 2,
    eEdit_mode_powerups = 3,
    eEdit_mode_special_volumes = 4,
    kEdit_mode_name_count = 8,
    kEdit_modes_reachable = 5,
    kEdit_key_slots = 18,
    kEdit_key_combinations = 8,  // Shift x 4 + Alt x 2 + Ctrl
    kEdit_combination_shift = 4,
    kEdit_combination_alt = 2,
    kEdit_combination_ctrl = 1,
};

typedef void (*tEdit_key_handler)();

extern int gEdit_mode;
// The vulnerability key's counter, 0..7: bit 0 no damage, bit 1 no
// crushing, bit 2 no wasting of the viewed car. Kept across races.
extern int gVulnerability;
extern const char* const gEdit_mode_names[kEdit_mode_name_count];

// Whether the cheat state allows edit keys: the full state, or the offline
// one outside network games.
int EditKeysAllowed();
// The handler of a mode, slot and combination; null for none.
tEdit_key_handler EditKeyHandler(int mode, int slot, int combination);
// The combination of the modifier keys held now.
int EditKeyCombination();
// The power-up number of a digit key with the modifiers held now.
int PowerupKeyNumber(int digit);
// CycleEditMode and RunEditKey: commands/commands.h.

// The key-command table's picker keys: the button-map picker's frame, and
// gEdit_picker_shown with it. Once a race frame.
void RunEditPickers();

// The handlers of the edit keys (and a few more of the game's commands).
void CycleCarSimplification();
void CycleYonFactor();
void ToggleAccessoryRendering();
void CycleSoundDetail();
void ToggleJoystickConfigPicker();
void ReloadJoystickConfig();
void ToggleYAxisKey();
void ToggleJoystickKey();
void ToggleDPadModeKey();
void CycleFFBGainKey();
void RepairCheat();
void FullUpgradesCheat();
void CycleVulnerability();
void ToggleTimerFreeze();
void GiveCreditsCheat();
void TakeCreditsCheat();
void ToggleShellModel();
void RotateDustColours();

// Tests: the edit mode and the vulnerability counter back to 0.
void ResetEditModesForTests();

#endif
