// OPTIONS.TXT: the player's settings between runs, and the network game
// settings blocks.
//
// Each setting is one line "key value"; a string setting is the key and 0
// (for "QuickTimeBanner" the key and the switch) followed by a line holding
// the string. A "NETSETTINGS n" line is followed by the twelve lines of
// block n, one integer each (a comment may follow it on its line).
#ifndef GAME_OPTIONS_H
#define GAME_OPTIONS_H

#include <string>

#include "platform/packed_file.h"
#include "race/race_options.h"

float GetYon();
void SetYon(float yon);  // at least 5
float GetYonFactor();
void SetYonFactor(float factor);
int GetScreenSize();
void SetScreenSize(int size);

// Sets the defaults, reads the network defaults and OPTIONS.TXT when it
// exists, then fills the unset movie settings. Returns 1.
int LoadOptions();
// Rewrites OPTIONS.TXT whole (through a temporary file): 1, or 0 when it
// could not be written (the old file then stays as it was).
int SaveOptions();
// One block: twelve data lines, one integer each, in file order.
void ReadNetSettings(tFile_handle file, tNet_settings* settings);
// Appends the lines of block number (0..8) as SaveOptions writes them
// (line ends LF; the file is written as text).
void WriteNetSettings(std::string* text, int block);

#endif
