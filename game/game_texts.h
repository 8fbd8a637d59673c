// The game texts: TEXT.TXT or its content-set variant, one text per data
// line, text n being the n-th data line (gGame_texts, platform/utility.h).
#ifndef GAME_GAME_TEXTS_H
#define GAME_GAME_TEXTS_H

#include <cstddef>

// Reads the chosen text file (fatal error 99 when missing). Text 294, the
// thousands separator, is cut to one character: "C" gives ',', "P" '.' and
// "S" ' '.
void LoadMiscStrings();
// The text file of the content set: "TEXT.TXT" (plain and blood),
// "ZOMTEXT.TXT" or "ALTEXT.TXT"; "TEXT.TXT" until one is chosen.
void SelectTextFilePlain();
void SelectTextFileBlood();
void SelectTextFileZombie();
void SelectTextFileAlien();
const char* GetTextFileName();

// Game text index with its first "%d" replaced by n (a text is data: its
// other '%' signs stay as they are), cut to size.
void FormatGameTextNumber(char* out, size_t size, int index, int n);

#endif
