// The opponent list, OPPONENT.TXT.
//
// The first data line gives the count N; then N records, each of these data
// lines: the name (the whole line), the short name (first token), a
// descriptive line, the strength (1..5), a second integer, the network
// availability ("never", "eagle", "hawk", "all"), the car file name (first
// token), four text lines. A line "END" follows the last record.
#ifndef GAME_OPPONENTS_H
#define GAME_OPPONENTS_H

// Reads OPPONENT.TXT: fatal error 54 when missing, 55 when the count and
// the records disagree. A car file name holding a path separator or ".."
// is refused.
void LoadOpponents();

#endif
