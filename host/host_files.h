// Helpers shared by the host's file, registry and INI modules (not for the game).
#ifndef HOST_HOST_FILES_H
#define HOST_HOST_FILES_H

#include <cstddef>
#include <string>

// Reads a whole file (Linux path) into contents. 1 on success, 0 when it
// cannot be read or is larger than max_size.
int HostReadWholeFile(const char* linux_path, std::string* contents, size_t max_size);

// Replaces a file (Linux path) with contents through a temporary file in the
// same folder and a rename. Keeps the permission bits of the file it
// replaces. 1 on success.
int HostWriteFileAtomic(const char* linux_path, const std::string& contents);

// Creates a folder and the folders above it (Linux path). 1 when it exists
// afterwards.
int HostMakeFolders(const std::string& linux_path);

// ASCII case-insensitive comparisons.
int HostNameCompare(const char* a, const char* b);
bool HostNameEqual(const std::string& a, const std::string& b);

#endif
