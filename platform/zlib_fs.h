// A file system over gzip streams for the kit's converted pixelmap files.
#ifndef PLATFORM_ZLIB_FS_H
#define PLATFORM_ZLIB_FS_H

#include <cstddef>

// The file-system table: thirteen entries in the kit's order. Streams are
// gzip files (opaque pointers).
struct tFilesystem_table {
    const char* identifier;
    int (*attributes)();
    void* (*open_read)(const char* name);
    void* (*open_write)(const char* name, int text);
    void (*close)(void* stream);
    int (*eof)(void* stream);
    int (*get_char)(void* stream);
    int (*put_char)(int c, void* stream);
    size_t (*read)(void* buffer, size_t size, size_t count, void* stream);
    size_t (*write)(const void* buffer, size_t size, size_t count, void* stream);
    size_t (*get_line)(char* buffer, size_t size, void* stream);
    int (*put_line)(const char* text, void* stream);
    int (*advance)(size_t count, void* stream);
};

extern const tFilesystem_table tZlib_filesystem;

int ZlibFS_Attributes();
void* ZlibFS_OpenRead(const char* name);
// Null for a text request; binary files are opened "wb".
void* ZlibFS_OpenWrite(const char* name, int text);
void ZlibFS_Close(void* stream);
int ZlibFS_Eof(void* stream);
int ZlibFS_GetChar(void* stream);
int ZlibFS_PutChar(int c, void* stream);
size_t ZlibFS_Read(void* buffer, size_t size, size_t count, void* stream);
size_t ZlibFS_Write(const void* buffer, size_t size, size_t count, void* stream);
// Reads up to size - 1 bytes, stopping after a line feed (not stored), at
// the end or at a 0xFF byte; terminates the buffer; returns the count stored.
size_t ZlibFS_GetLine(char* buffer, size_t size, void* stream);
int ZlibFS_PutLine(const char* text, void* stream);
int ZlibFS_Advance(size_t count, void* stream);

#endif
