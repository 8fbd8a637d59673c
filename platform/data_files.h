// Opening data files (archives, the disk, the installation source) and the
// text-file readers: one data line at a time, values split on tab, space,
// comma and slash.
#ifndef PLATFORM_DATA_FILES_H
#define PLATFORM_DATA_FILES_H

#include <cstddef>
#include <cstdint>

#include "kit/maths.h"
#include "platform/packed_file.h"

enum { kText_line_capacity = 256 };  // a line of at most 255 characters

// The first character of every .TXT data file: '@'.
extern int gText_file_marker;
// Open failures are tolerated (callers report missing files themselves).
extern int gAllow_open_to_fail;
// The installation-source fall-back: 1 undecided, 2 available, 0 not.
extern int gInstall_source_state;
// A full installation never falls back to the installation source.
extern int gFull_install;
// Reads the data folder's PATHS.TXT: a third line of exactly "Full", or no
// file at all, makes the installation full.
void ReadInstallPaths();
// When ServiceGameWhileLoading last serviced sound and network (ms).
extern uint32_t gLast_loading_service;

// Opens a data file: the loaded archives, then the disk, then (unless the
// installation is full) the installation source. A .TXT path (upper case)
// other than the key maps, options, key names, paths and driver-camera
// files must begin with the marker or it counts as missing (checked when
// the mode reads, "r..."; a file opened to be written is not). Null (0) when
// the file is found nowhere (a fatal error while open failures are not
// tolerated, which AllowOpenToFail makes them and nothing undoes).
tFile_handle WRfopen(const char* path, const char* mode);
void AllowOpenToFail();
void DisallowOpenToFail();
// The installation source from the registry into buffer (255 bytes): 1, or
// 0 when it cannot be read.
int GetSourceLocation(char* buffer);

// The next data line (a line whose first non-blank character is a letter,
// a digit, one of * - + . ! & ( ' " or a byte from 0x80) without its line
// end, into dest (kText_line_capacity bytes). At the end of the file dest
// is "" and the result null.
char* ReadTextLine(tFile_handle file, char* dest);
// The physical line (from 1) of the data line read last; 0 when unknown.
int LineOfLastRead(tFile_handle file);
// From now until the file is closed, a value line (ReadLine...) asked of
// it after its end is fatal error 115 naming the file (name, kept as given)
// and the line it ends after: for files whose every line is wanted. Room
// for kWhole_file_count files at once (beyond it, one of them goes). Readers of
// whole lines that find the end themselves keep their own message, or call
// EndOfWholeFile.
enum { kWhole_file_count = 8 };
void RequireWholeFile(tFile_handle file, const char* name);
// PackedFile_Close's part: the file's requirement goes with it.
void ForgetWholeFile(tFile_handle file);
// The end of the file was met where a line was wanted: fatal for a file
// RequireWholeFile named, nothing for another.
void EndOfWholeFile(tFile_handle file);
// ServiceGameWhileLoading, then ReadTextLine.
char* GetNextTextLine(tFile_handle file, char* dest);
// Services sound and network at most every 200 ms, never during a race.
void ServiceGameWhileLoading();

// Each reads one data line. Missing or unconvertible values read as 0 (or
// an empty string); values after the last one read are ignored.
int ReadLineKeyword(tFile_handle file, const char* const* keywords, int count);  // index, or -1
int ReadLineInt(tFile_handle file);
float ReadLineFloat(tFile_handle file);
br_scalar ReadLineScalar(tFile_handle file);
float ReadLinePercent(tFile_handle file);  // value x 0.01
void ReadLineTwoFloats(tFile_handle file, float* a, float* b);
void ReadLineFloatPair(tFile_handle file, float* a, float* b);
void ReadLineThreeFloats(tFile_handle file, float* a, float* b, float* c);
void ReadLineFloatTriple(tFile_handle file, float* a, float* b, float* c);
void ReadLineVector(tFile_handle file, br_vector3* v);
void ReadLineFourFloats(tFile_handle file, float* a, float* b, float* c, float* d);
void ReadLineFiveFloats(tFile_handle file, float* a, float* b, float* c, float* d, float* e);
void ReadLineFloatArray(tFile_handle file, int count, float* array);
void ReadLineTwoPercents(tFile_handle file, float* a, float* b);
void ReadLineThreePercents(tFile_handle file, float* a, float* b, float* c);
void ReadLineTwoInts(tFile_handle file, int* a, int* b);
void ReadLineThreeInts(tFile_handle file, int* a, int* b, int* c);
void ReadLineFourInts(tFile_handle file, int* a, int* b, int* c, int* d);
// The string readers copy at most capacity - 1 characters and terminate;
// for an array the capacity is its size.
void ReadLineIntAndString(tFile_handle file, int* a, char* s, size_t capacity);
void ReadLineThreeIntsAndString(tFile_handle file, int* a, int* b, int* c, char* s, size_t capacity);
void ReadLineString(tFile_handle file, char* s, size_t capacity);
template <size_t N>
void ReadLineIntAndString(tFile_handle file, int* a, char (&s)[N]) {
    ReadLineIntAndString(file, a, s, N);
}
template <size_t N>
void ReadLineThreeIntsAndString(tFile_handle file, int* a, int* b, int* c, char (&s)[N]) {
    ReadLineThreeIntsAndString(file, a, b, c, s, N);
}
template <size_t N>
void ReadLineString(tFile_handle file, char (&s)[N]) {
    ReadLineString(file, s, N);
}
// A count line: *count is its first value as ReadLineInt reads it; true
// only when that value is written in digits alone (no sign, at most 9 of
// them), so not for "-0", a missing line or line ends the reader does not
// know.
bool ReadLineCount(tFile_handle file, int* count);
// As ReadLineInt into *value; true only when the first value is a whole
// number written as one (a sign, digits and nothing else) that fits.
bool ReadLineWholeInt(tFile_handle file, int* value);
// Reads a count n, then drops the next n data lines.
void SkipCountedLines(tFile_handle file);

// A number written in the digits 0 and 1 as bits, the leftmost digit
// giving bit 0: 101 gives 5, 110 gives 3.
int DecimalDigitsToBits(int n);

#endif
