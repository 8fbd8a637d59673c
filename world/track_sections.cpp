// The sections of the track file whose modules are not built yet (smashable
// scenery, funks and grooves), read and dropped so
// that the track reader stays in step.
#include <cstring>

#include "platform/data_files.h"
#include "world/world.h"

namespace {

// Reads data lines up to and including one that begins with end (or the
// file's end).
void SkipLinesThrough(tFile_handle file, const char* end) {
    char line[kText_line_capacity];
    while (GetNextTextLine(file, line) != nullptr) {
        if (std::strncmp(line, end, std::strlen(end)) == 0) {
            return;
        }
    }
}

}  // namespace

// Only an empty smash section (its count line) is read until the smash
// loader is built.
void LoadSmashableEnvironment(tFile_handle file, const char*) { ReadLineInt(file); }
void AddFunks(tFile_handle file, int, int, tCrush_entry_list*) { SkipLinesThrough(file, "END OF FUNK"); }
void AddGrooves(tFile_handle file, int, br_actor*, int, int) { SkipLinesThrough(file, "END OF GROOVE"); }
