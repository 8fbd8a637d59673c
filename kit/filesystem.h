// The kit's file system table: every file the kit reads or writes goes
// through the installed table. The default one uses the C library.
#ifndef KIT_FILESYSTEM_H
#define KIT_FILESYSTEM_H

#include "kit/kit_types.h"

// Attribute bits a file system reports.
enum {
    BR_FS_ATTR_READABLE = 0x01,
    BR_FS_ATTR_WRITEABLE = 0x02,
    BR_FS_ATTR_HAS_TEXT = 0x04,
    BR_FS_ATTR_HAS_BINARY = 0x08,
    BR_FS_ATTR_HAS_ADVANCE = 0x10,
};

// Open modes (open_read reports one through its mode argument).
enum {
    BR_FS_MODE_BINARY = 0,
    BR_FS_MODE_TEXT = 1,
};

// The thirteen entries, in this order.
struct br_filesystem {
    const char* identifier;
    br_uint32 (*attributes)(void);
    void* (*open_read)(const char* name, int* mode);  // mode may be null
    void* (*open_write)(const char* name, int text);
    void (*close)(void* file);
    int (*eof)(void* file);
    int (*get_char)(void* file);  // -1 at the end
    void (*put_char)(int c, void* file);
    br_size_t (*read)(void* buffer, br_size_t size, br_size_t count, void* file);  // whole elements read
    br_size_t (*write)(const void* buffer, br_size_t size, br_size_t count, void* file);
    br_size_t (*get_line)(char* buffer, br_size_t size, void* file);  // characters stored
    void (*put_line)(const char* text, void* file);
    int (*advance)(br_size_t count, void* file);
};

// Installs a table (null: the default) and returns the previous one. The
// table is used in place, not copied.
br_filesystem* BrFilesystemSet(br_filesystem* fs);
br_filesystem* BrFilesystemGet(void);
// The kit's own C-library table.
br_filesystem* BrStdioFilesystem(void);

// Calls through the installed table. Missing entries act as failures.
br_uint32 BrFileAttributes(void);
void* BrFileOpenRead(const char* name, int* mode);
void* BrFileOpenWrite(const char* name, int text);
void BrFileClose(void* file);
int BrFileEof(void* file);
int BrFileGetChar(void* file);
void BrFilePutChar(int c, void* file);
br_size_t BrFileRead(void* buffer, br_size_t size, br_size_t count, void* file);
br_size_t BrFileWrite(const void* buffer, br_size_t size, br_size_t count, void* file);
// Reads one line (without its line feed); always terminates the buffer.
br_size_t BrFileGetLine(char* buffer, br_size_t size, void* file);
void BrFilePutLine(const char* text, void* file);
int BrFileAdvance(br_size_t count, void* file);

#endif
