// The kit's file system over the data-file opening and the packed-file layer.
#include "platform/game_filesystem.h"

#include <climits>
#include <cstring>

#include "platform/data_files.h"
#include "platform/packed_file.h"

br_filesystem* gPrevious_filesystem = nullptr;

br_filesystem tGame_filesystem = {
    "Ruckstorm",
    nullptr,  // attributes: the previous table's
    FsOpenRead,  FsOpenWrite, FsClose,   FsEof, FsGetChar,
    nullptr,  // put character: the previous table's
    FsRead,      FsWrite,     FsGetLine,
    nullptr,  // put line: the previous table's
    FsAdvance,
};

namespace {

tFile_handle Handle(void* file) { return reinterpret_cast<tFile_handle>(file); }

// The table writes go to: the one remembered, else the kit's own.
const br_filesystem* WritingTable() {
    // The fallback serves a write made before any table was remembered.
    return gPrevious_filesystem != nullptr ? gPrevious_filesystem : BrStdioFilesystem();
}

}  // namespace

void InstallGameFilesystem() {
    br_filesystem* current = BrFilesystemGet();
    // Installed already: the table remembered then stays, so that writing
    // never forwards to this table itself.
    if (current != &tGame_filesystem) {
        gPrevious_filesystem = current;
    } else if (gPrevious_filesystem == nullptr) {
        // The game's table is in place but nothing is remembered; the kit's own table stands in,
        // so the copies below have a source.
        gPrevious_filesystem = BrStdioFilesystem();
    }
    // Copied before the table is handed over, so the kit does not meet the null placeholders of
    // the initialiser.
    tGame_filesystem.attributes = gPrevious_filesystem->attributes;
    tGame_filesystem.put_char = gPrevious_filesystem->put_char;
    tGame_filesystem.put_line = gPrevious_filesystem->put_line;
    BrFilesystemSet(&tGame_filesystem);
}

void* FsOpenRead(const char* name, int* mode) {
    // Set before the name is checked or opened, so a failed open reports the binary mode too.
    if (mode != nullptr) {
        *mode = BR_FS_MODE_BINARY;
    }
    if (name == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<void*>(WRfopen(name, "rb"));
}

void* FsOpenWrite(const char* name, int text) {
    const br_filesystem* table = WritingTable();
    if (table->open_write == nullptr) {
        return nullptr;
    }
    // FsWrite and FsClose later treat this pointer as a packed-file handle, so the remembered
    // table must return file pointers which that layer accepts.
    return table->open_write(name, text);
}

void FsClose(void* file) {
    if (file != nullptr) {
        PackedFile_Close(Handle(file));
    }
}

int FsEof(void* file) { return PackedFile_EOF(Handle(file)); }

int FsGetChar(void* file) { return PackedFile_GetChar(Handle(file)); }

br_size_t FsRead(void* buffer, br_size_t size, br_size_t count, void* file) {
    if (buffer == nullptr || size == 0 || count == 0) {
        return 0;
    }
    return PackedFile_Read(buffer, size, count, Handle(file));
}

br_size_t FsWrite(const void* buffer, br_size_t size, br_size_t count, void* file) {
    if (buffer == nullptr || size == 0 || count == 0) {
        return 0;
    }
    return PackedFile_Write(buffer, size, count, Handle(file));
}

br_size_t FsGetLine(char* buffer, br_size_t size, void* file) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    // PackedFile_GetS takes an int; a larger size would not fit and is cut to INT_MAX.
    int room = size > static_cast<br_size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
    if (PackedFile_GetS(buffer, room, Handle(file)) == nullptr) {
        buffer[0] = '\0';
        return 0;
    }
    br_size_t length = std::strlen(buffer);
    // "one\r\n" goes from length 5 to 4 to 3. A CR is dropped only before an LF, and a line longer
    // than the buffer has no LF here; its rest comes with the next call. An empty line also
    // returns 0, so 0 alone does not mean the end of the file.
    if (length > 0 && buffer[length - 1] == '\n') {
        buffer[--length] = '\0';
        if (length > 0 && buffer[length - 1] == '\r') {
            buffer[--length] = '\0';
        }
    }
    return length;
}

int FsAdvance(br_size_t count, void* file) {
    // A count above LONG_MAX could turn negative in the cast and move the position backwards.
    if (count > static_cast<br_size_t>(LONG_MAX)) {
        return -1;
    }
    return PackedFile_Seek(Handle(file), static_cast<long>(count), 1) == 0 ? 0 : -1;
}
