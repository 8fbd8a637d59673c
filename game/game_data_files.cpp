// Opening the game's own files of the data directory.
#include "game/game_data_files.h"

#include "platform/data_files.h"
#include "platform/shared_records.h"
#include "platform/utility.h"

// Joins a name to the application path and opens the result, with failure allowed only around that
// one call, so a missing file gives 0.
void DataFilePath(char* dest, const char* name) { JoinPath(dest, gApplication_path, name); }

tFile_handle OpenDataFile(const char* name, const char* mode) {
    char path[kPath_capacity];
    DataFilePath(path, name);
    AllowOpenToFail();
    tFile_handle file = WRfopen(path, mode);
    DisallowOpenToFail();
    return file;
}
