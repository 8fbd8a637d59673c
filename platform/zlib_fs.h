// A file system over gzip streams for the kit's converted pixelmap files.
#ifndef PLATFORM_ZLIB_FS_H
#define PLATFORM_ZLIB_FS_H

#include "kit/filesystem.h"

// The kit's file-system table "Zlib filesystem"; its streams are gzip files.
extern br_filesystem tZlib_filesystem;

br_uint32 ZlibFS_Attributes();
// The mode out-value, when given, is set to binary.
void* ZlibFS_OpenRead(const char* name, int* mode);
// Null for a text request; binary files are opened "wb".
void* ZlibFS_OpenWrite(const char* name, int text);
void ZlibFS_Close(void* stream);
int ZlibFS_Eof(void* stream);
int ZlibFS_GetChar(void* stream);
void ZlibFS_PutChar(int c, void* stream);
size_t ZlibFS_Read(void* buffer, size_t size, size_t count, void* stream);
size_t ZlibFS_Write(const void* buffer, size_t size, size_t count, void* stream);
// Reads up to size - 1 bytes, stopping after a line feed (not stored), at
// the end or at a 0xFF byte; terminates the buffer; returns the count stored.
size_t ZlibFS_GetLine(char* buffer, size_t size, void* stream);
void ZlibFS_PutLine(const char* text, void* stream);
int ZlibFS_Advance(size_t count, void* stream);

#endif
