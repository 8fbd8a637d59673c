// Reading the car's text files (car file, resolution file, HEADUP.TXT) with
// checks: a value that does not fit ends the game with the file's name and
// the line it stands on.
#ifndef CARS_CAR_FILE_READER_H
#define CARS_CAR_FILE_READER_H

#include <cstddef>

#include "platform/data_files.h"

struct tCar_reader {
    tFile_handle file;
    const char* file_name;  // for messages
};

enum { kCar_line_tokens = 24 };

// One data line split on tab, space, comma and slash (and the extra
// delimiters given); tokens past the line's end read as "".
struct tCar_line {
    char text[kText_line_capacity];
    char* tokens[kCar_line_tokens];
    int count;

    const char* Token(int i) const { return i < count ? tokens[i] : ""; }
};

// Fatal error 115 naming the file and the line of the last read.
[[noreturn]] void CarFileFault(const tCar_reader* reader);

// Reads and splits the next data line (empty at the end of the file).
void ReadCarLine(const tCar_reader* reader, tCar_line* line, const char* extra_delimiters = "");
int TokenAsInt(const char* token);
float TokenAsFloat(const char* token);
// A token that must be a finite number; anything else is a fault.
float FiniteTokenAsFloat(const tCar_reader* reader, const char* token);

// Copies a token into a field of capacity bytes; a longer token is a fault.
void CopyCarToken(const tCar_reader* reader, char* dest, size_t capacity, const char* token);
// The first token of the next line into a field.
void ReadCarString(const tCar_reader* reader, char* dest, size_t capacity);
template <size_t N>
void ReadCarString(const tCar_reader* reader, char (&dest)[N]) {
    ReadCarString(reader, dest, N);
}
// A count of 0..at_most; anything else is a fault.
int ReadCarCount(const tCar_reader* reader, int at_most);
// Faults unless the value is non-zero (and, with positive, above 0).
void RequireNonZero(const tCar_reader* reader, float value);
void RequirePositive(const tCar_reader* reader, float value);
// A file name that names a file of its own folder: no path separator, no
// drive, no "..".
int IsPlainFileName(const char* name);
void RequirePlainFileName(const tCar_reader* reader, const char* name);

#endif
