// GENERAL.TXT, the game-wide tuning values, and the key maps.
//
// GENERAL.TXT is read a data line at a time. One data line holds the
// values of one numbered item: a per-skill item is one line of three values
// (skill levels 0, 1, 2), a per-network-type item one line of eight (game
// types 0 to 7); a per-skill line followed by a per-network-type line makes
// an 11-column row (columns 0..2 the skill levels, 3..10 the game types).
// Items given as "two reals" or "three reals" in a row are that many lines
// of one value each; a "line of N integers" is one line. The crush settings,
// the built-in special volume and the tail (the explosion section and the
// built-in smash specs) are read by their own modules.
//
// LoadGeneralParameters reads up to the power-up values early in the
// start-up; FinishLoadingGeneral reads the tail once the registries exist.
// The file stays open in between.
#ifndef GAME_GENERAL_PARAMS_H
#define GAME_GENERAL_PARAMS_H

// gKey_mapping (platform/keyboard.h) is filled by LoadKeyMapping.

// Opens GENERAL.TXT (fatal error 8 when missing) and reads it up to the
// power-up values.
void LoadGeneralParameters();
// Looks up the built-in special volume's windscreen texture, reads the
// explosion section and the built-in smash specs, and closes the file.
void FinishLoadingGeneral();

// Reads KEYMAP_<KeyMapIndex>.TXT (fatal error 9 when missing): 77 key
// codes, one per game action, separated by white space; -2 stands for an
// action left without a key. A code outside the key table, or a file that
// ends early, is refused with a fatal message.
enum { kNo_key_assigned = -2 };
void LoadKeyMapping();

#endif
