// The races list (RACES.TXT, NETRACES.TXT), the race groups and the
// current race's information.
//
// A race record in the file, one data line per item: the name line (the
// whole line); one line of two name tokens; the opponent count; the
// listed-opponent count n, then n lines of one opponent index each; the
// race's real; one line of integers ended by a negative one (the extra
// list); one line of two integers (the lap count and the network group
// start); the kind; one line of three starting times in seconds (per skill);
// by kind one line of values: kinds 1 and 2 a count and that many target
// integers, kind 4 two integers, kind 5 three, kinds 0 and 3 one; one line
// of three awards (triple 0, per skill), and for kind 0 two more such lines;
// a file name or "none"; an integer whose lowest bit is the flag. The list
// ends with a line "END".
#ifndef GAME_RACES_H
#define GAME_RACES_H

#include "race/race_info.h"

// Reads the races list for a game type (-1 all: RACES.TXT; 3, 4, 5 also
// RACES.TXT; 0, 1, 2, 6, 7 NETRACES.TXT) into a new array of records and
// builds the race groups; fatal error 50 when the file is missing. With a
// single game type only races of kind 0 are kept. A listed-opponent count
// above 16, a target count above 100 or more than 100 races is refused.
void LoadRaces(tRace_record** races, int* count, int game_type);
// Frees a list made by LoadRaces.
void DisposeRaces(tRace_record* races, int count);
void FillRaceInfo(int race_index, tRace_info* info);
// Copies the race's second name token into the game progress.
void NoteCurrentRaceName(const tRace_info* info);

#endif
