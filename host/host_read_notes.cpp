// The file read last and the last file not read whole, for messages about
// what went wrong in them.
#include <cstdio>
#include <string>

#include "host/host.h"

namespace {

struct tRead_note {
    bool any = false;
    const void* reader = nullptr;  // still open, else null
    std::string path;
    int line = 0;
    std::string fault;  // the last file that could not be read whole
} gRead_note;

}  // namespace

void HostNoteFileRead(const void* reader, const char* path, int line) {
    if (!gRead_note.any || reader == nullptr || reader != gRead_note.reader) {
        gRead_note.path = path != nullptr ? path : "";
        gRead_note.any = true;
    }
    gRead_note.reader = reader;
    gRead_note.line = line;
}

void HostNoteReaderGone(const void* reader) {
    if (reader != nullptr && gRead_note.reader == reader) gRead_note.reader = nullptr;
}

int HostLastFileRead(char* path, size_t size, int* line) {
    if (!gRead_note.any || path == nullptr || size == 0) return 0;
    snprintf(path, size, "%s", gRead_note.path.c_str());
    if (line != nullptr) *line = gRead_note.line;
    return 1;
}

void HostNoteFileFault(const char* path) { gRead_note.fault = path != nullptr ? path : ""; }

int HostLastFileFault(char* path, size_t size) {
    if (gRead_note.fault.empty() || path == nullptr || size == 0) return 0;
    snprintf(path, size, "%s", gRead_note.fault.c_str());
    return 1;
}

void HostForgetFileRead() { gRead_note = tRead_note{}; }
