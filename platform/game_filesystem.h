// The kit's file system as the game installs it: kit datafiles are read
// through the data-file opening (loaded archives first, then the disk);
// files the kit writes go to the disk through the table that was in place
// before.
#ifndef PLATFORM_GAME_FILESYSTEM_H
#define PLATFORM_GAME_FILESYSTEM_H

#include "kit/filesystem.h"

// The game's table, thirteen entries in the kit's order ("Ruckstorm").
extern br_filesystem tGame_filesystem;
// The kit's table in place before the game's was installed (null before).
extern br_filesystem* gPrevious_filesystem;

// Remembers the kit's current table, copies its attributes, put-character
// and put-line entries, and installs tGame_filesystem. A second call keeps
// the table first remembered.
void InstallGameFilesystem();

// The entries. Files are packed-file handles carried as pointers.
void* FsOpenRead(const char* name, int* mode);
void* FsOpenWrite(const char* name, int text);
void FsClose(void* file);
int FsEof(void* file);
int FsGetChar(void* file);
br_size_t FsRead(void* buffer, br_size_t size, br_size_t count, void* file);
br_size_t FsWrite(const void* buffer, br_size_t size, br_size_t count, void* file);
// One line without its line end (LF or CR LF) into buffer, terminated;
// returns the length of the text stored.
br_size_t FsGetLine(char* buffer, br_size_t size, void* file);
// Moves count bytes on from the current position: 0, or -1 when it cannot.
int FsAdvance(br_size_t count, void* file);

#endif
