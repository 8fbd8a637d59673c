// Strings, paths and text formatting.
#ifndef PLATFORM_UTILITY_H
#define PLATFORM_UTILITY_H

#include <cstddef>
#include <cstdint>

#include "platform/packed_file.h"

// Path and text buffers hold 256 bytes (255 characters and the terminator).
enum { kPath_capacity = 256, kText_capacity = 256 };

// The directory separator, a backslash (set at start-up).
extern char gDir_separator[2];

// The game texts by number (filled by the game-text loader); GetGameText
// of a number without text gives "".
enum { kGame_text_count = 300 };
extern char* gGame_texts[kGame_text_count];

// dest = folder, then the separator and name when name is not empty.
// Returns 0. dest may be folder itself; it holds kPath_capacity bytes, and a
// longer result is a fatal error (never a cut or overrun path).
int JoinPath(char* dest, const char* folder, const char* name);
// Like strcmp after lower-casing each character.
int CompareNoCase(const char* a, const char* b);
void CopyUpperCase(char* dest, const char* src);
void UpperCaseInPlace(char* s);
void LowerCaseInPlace(char* s);
// Whether a file or folder exists.
int FileExists(const char* path);
// Seeks to the end, takes the position as the length and rewinds.
long FileLength(tFile_handle file);
// Cuts s at its first LF, then at its first CR.
void CutAtLineEnd(char* s);

struct tNamed_record {
    tNamed_record* next;
    const char* name;
};
// The first record whose name equals name ignoring case; null when none.
tNamed_record* FindNamedRecord(const char* name, tNamed_record* list);

// Replaces the '%' placeholders of text, first to last, by the strings in
// turn (each first cut at its line end, which changes the string itself).
// Placeholders beyond the strings given stay as they are. text holds
// capacity bytes; a longer result is a fatal error.
void SubstituteStringArgList(char* text, size_t capacity, char* const* strings, int count);
template <typename... Strings>
void SubstituteStringArgs(char* text, Strings... strings) {
    char* list[sizeof...(Strings) + 1] = {strings..., nullptr};
    SubstituteStringArgList(text, kText_capacity, list, (int)sizeof...(Strings));
}

// Replace each '@' followed by key (the text after an insertion is searched
// from just after it). text holds kText_capacity bytes, or is already
// longer than that; growing past that is a fatal error.
void SubstituteNumber(char* text, char key, int n);
void SubstituteChar(char* text, char key, char c);  // c = 0 removes the placeholder
void SubstituteString(char* text, char key, const char* s);

// Whole seconds rounded: "M:SS" when force_minutes or a minute or more,
// else "S", or "S.T" (tenths) when tenths is set. dest holds 16 bytes.
void FormatRaceTime(char* dest, int milliseconds, int unused, int force_minutes, int tenths);
// n with the language's thousands separator (game text 294) between groups
// of three digits; a static buffer valid until the next call.
char* FormatWithThousands(int n);
char* GetGameText(int index);
// Copies the text into dest (kText_capacity bytes) and returns its length + 1.
int CopyGameText(int index, char* dest);

#endif
