// What the host's file modules share (not for the game): Windows paths
// resolved onto Linux, read-only permission bits, the umask, whole writes.
#ifndef HOST_HOST_FILES_INTERNAL_H
#define HOST_HOST_FILES_INTERNAL_H

#include <cstddef>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

namespace host_files {

const mode_t kWrite_bits = S_IWUSR | S_IWGRP | S_IWOTH;

inline int LowerAscii(int c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// ---- paths (host_paths.cpp)
// folder/name ("/name" under the root).
std::string JoinPath(const std::string& folder, const std::string& name);
// The folder above path; a relative path climbs with "..".
void DropLastComponent(std::string* path);
// Resolves a Windows path to a Linux one; false when it cannot.
bool Resolve(const char* path, std::string* out);

inline bool IsReadOnlyMode(mode_t mode) { return (mode & kWrite_bits) == 0; }

// ---- shared helpers (host_files.cpp)
// The process's umask, read without changing it where the system tells it.
mode_t CurrentUmask();
// Writes all of data to fd (again after an interruption); false on an error.
bool WriteAll(int fd, const char* data, size_t size);

}  // namespace host_files

#endif
