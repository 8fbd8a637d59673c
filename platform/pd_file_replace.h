// Replacing a whole file safely.
#ifndef PLATFORM_PD_FILE_REPLACE_H
#define PLATFORM_PD_FILE_REPLACE_H

#include <cstddef>

// Writes size bytes as the whole new content of the file at path (a game
// path): into a temporary file beside it, then renamed over it, so that a
// failed or interrupted write leaves the old file as it was. A read-only
// file is made writable first. 1 on success, 0 when nothing was replaced.
int PDReplaceFile(const char* path, const void* data, size_t size);
// The same without touching the file's permissions: a read-only file is
// not replaced (0) and stays as it was.
int PDReplaceFileAsItIs(const char* path, const void* data, size_t size);

#endif
