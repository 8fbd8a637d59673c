// Opening the game's own files of the data directory.
#ifndef GAME_GAME_DATA_FILES_H
#define GAME_GAME_DATA_FILES_H

#include "platform/packed_file.h"

// dest (kPath_capacity bytes) = the data directory, the separator and name.
void DataFilePath(char* dest, const char* name);
// Opens a file of the data directory; 0 when it is missing (the caller
// reports that with its own message).
tFile_handle OpenDataFile(const char* name, const char* mode);

#endif
