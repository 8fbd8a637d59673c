// The packed-file layer: file streams that are served either from .TWT
// archives held whole in memory or from the disk.
//
// A handle from 1 to 50 is an open archive entry; a larger value is a
// C-library stream (FILE*); 0 means no file. Handles are pointer-wide.
//
// The .TWT layout (little-endian): total file size (u32), entry count N
// (s32, N <= 0 means none), N directory entries of 56 bytes (data size s32,
// NUL-terminated name of at most 47 characters relative to the archive's
// folder with backslashes between sub-folders, 4 unused bytes), then each
// entry's data in directory order, padded so the next starts at a multiple
// of 4 from the start of the data area.
#ifndef PLATFORM_PACKED_FILE_H
#define PLATFORM_PACKED_FILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

typedef intptr_t tFile_handle;

enum {
    kPacked_file_count = 50,
    kArchive_slot_count = 5,
    kArchive_name_capacity = 256,
    kArchive_header_size = 8,
    kArchive_entry_size = 56,
    kArchive_entry_name_capacity = 48
};

// A position from PackedFile_GetPos.
struct tFile_position {
    fpos_t stream;
    int64_t offset;
};

// 1 while only converted pixelmap files are read (no TIFF sources).
extern int gPacked_data_mode;
// Archives opened with PackedFile_OpenArchive and not yet closed.
extern int gArchive_stack_depth;

// ---- archives
// Frees every entry record and archive slot (images still held are freed).
void PackedFile_Init();
// Loads name + ".TWT" whole into a free slot: the slot 0..4, or -1 when the
// file is missing, no slot is free, or the archive is malformed (shorter
// than its stated size, a directory or entry that does not fit, a name
// without its terminator).
int PackedFile_LoadArchive(const char* name);
// Entries left open on the archive read as empty from then on.
void PackedFile_UnloadArchive(int slot);
// LoadArchive, then (on success) saves gPacked_data_mode and sets it to 1.
int PackedFile_OpenArchive(const char* name);
// Restores gPacked_data_mode as it was before the archive was opened and
// unloads it; a negative slot does nothing.
void PackedFile_CloseArchive(int slot);
// Around loads that need gPacked_data_mode as it was before the last
// archive was opened.
void PackedFile_SuspendArchiveMode();
void PackedFile_ResumeArchiveMode();

// fn(path) for every file of dir: a loaded archive of that name (any case)
// if there is one, else the disk folder.
void PackedFile_ForEveryFile(const char* dir, void (*fn)(const char* path));
// fn(path, arg) for an archive's entries (returns 0); on the disk fn gets
// bare names with dir made the current directory (".lnk" endings removed),
// the walk stops at the first non-zero result, which is returned.
int PackedFile_ForEveryFileWithArg(const char* dir, int (*fn)(const char* path, void* arg), void* arg);

// ---- streams (the C library's behaviour for streams)
tFile_handle PackedFile_Open(const char* path, const char* mode);
int PackedFile_Close(tFile_handle file);
int PackedFile_GetC(tFile_handle file);
int PackedFile_GetChar(tFile_handle file);
char* PackedFile_GetS(char* buffer, int size, tFile_handle file);
int PackedFile_UngetC(int c, tFile_handle file);
size_t PackedFile_Read(void* buffer, size_t size, size_t count, tFile_handle file);
// Writing to an archive entry is a fatal error.
size_t PackedFile_Write(const void* buffer, size_t size, size_t count, tFile_handle file);
long PackedFile_Tell(tFile_handle file);
int PackedFile_Seek(tFile_handle file, long offset, int origin);  // origin 0 start, 1 current, 2 end
void PackedFile_Rewind(tFile_handle file);
int PackedFile_EOF(tFile_handle file);
int PackedFile_GetPos(tFile_handle file, tFile_position* position);
int PackedFile_SetPos(tFile_handle file, const tFile_position* position);
int PackedFile_Error(tFile_handle file);
void PackedFile_ClearError(tFile_handle file);

// ---- binary values (little-endian); missing bytes read as 0 (from an entry,
// a value that is not wholly there reads as 0)
uint32_t FileReadU32(tFile_handle file);
int32_t FileReadS32(tFile_handle file);
uint16_t FileReadU16(tFile_handle file);
int16_t FileReadS16(tFile_handle file);
uint8_t FileReadU8(tFile_handle file);
int8_t FileReadS8(tFile_handle file);
float FileReadFloat(tFile_handle file);
void FileWriteU32(tFile_handle file, uint32_t value);
void FileWriteS32(tFile_handle file, int32_t value);
void FileWriteU16(tFile_handle file, uint16_t value);
void FileWriteS16(tFile_handle file, int16_t value);
void FileWriteU8(tFile_handle file, uint8_t value);
void FileWriteS8(tFile_handle file, int8_t value);
int FileSkipBytes(tFile_handle file, long count);

// ---- memory cursor of the flic decoder: *cursor is the next byte; each
// read returns the value there and advances by its width. The caller makes
// sure the bytes are there.
uint32_t FlicMemoryCursorReadU32(uint8_t** cursor);
int32_t FlicMemoryCursorReadS32(uint8_t** cursor);
uint16_t FlicMemoryCursorReadU16(uint8_t** cursor);
int16_t FlicMemoryCursorReadS16(uint8_t** cursor);
uint8_t FlicMemoryCursorReadU8(uint8_t** cursor);
int8_t FlicMemoryCursorReadS8(uint8_t** cursor);
void FlicMemoryCursorSkip(uint8_t** cursor, int count);

// ---- archive writing and listing (tools and tests)
struct tPacked_archive_source {
    const char* name;  // 1..47 characters
    const void* data;
    int32_t size;
};
// Writes an archive of the entries, in the order given, to path (padding
// and unused fields zero). 1 on success, 0 on a bad entry or a write failure.
int PackedFile_WriteArchive(const char* path, const tPacked_archive_source* entries, int count);
// Entries of a loaded slot: the count (0 for a free slot), and entry index's
// name, data and size (1 on success, 0 when there is no such entry).
int PackedFile_ArchiveEntryCount(int slot);
int PackedFile_GetArchiveEntry(int slot, int index, const char** name, const uint8_t** data, int32_t* size);

#endif
