// The interface strings.
#include "platform/interface_strings.h"

#include <cstring>

#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/shared_records.h"
#include "platform/utility.h"
#include "platform/win32_main.h"

namespace {

// Keeps heap copies of one text file's lines, filled by the loader, looked up by index and freed
// together. The count bounds the lookups and also marks the table as loaded, so a second load does
// nothing until the strings are disposed of.
char* gInterface_strings[kInterface_string_capacity];
int gInterface_string_count = 0;

}  // namespace

void LoadInterfaceStrings() {
    if (gInterface_string_count != 0) {
        return;
    }
    char path[kPath_capacity];
    JoinPath(path, gApplication_path, "INTRFACE");
    JoinPath(path, path, "interface.txt");
    // Opened directly: this file has no '@' line to check.
    tFile_handle file = PackedFile_Open(path, "rt");
    if (file == 0) {
        FatalError(99);
    }
    gInterface_string_count = 0;
    char line[kText_line_capacity];
    // The capacity is tested before each read, so a longer file fills the table and the rest is
    // left unread.
    while (gInterface_string_count < kInterface_string_capacity && !PackedFile_EOF(file)) {
        GetNextTextLine(file, line);
        size_t length = std::strlen(line);
        char* copy = static_cast<char*>(MemAllocate(static_cast<uint32_t>(length + 1), kMem_misc_string));
        std::memcpy(copy, line, length + 1);
        gInterface_strings[gInterface_string_count++] = copy;
    }
    PackedFile_Close(file);
}

int DisposeInterfaceStrings() {
    int count = gInterface_string_count;
    for (int i = 0; i < count; i++) {
        MemFree(gInterface_strings[i]);
        gInterface_strings[i] = nullptr;
    }
    gInterface_string_count = 0;
    return count;
}

// The pointer is the table's own copy, valid until the strings are disposed of.
char* IStrings_Get(int index) {
    if (index < 0 || index >= gInterface_string_count) {
        PDShowFatalErrorAndExit("IStrings_Get(): Invalid string index.");
    }
    return gInterface_strings[index];
}
