// A .TWT archive read from memory, checked whole before any entry is used.
#ifndef INSTALLER_ARCHIVE_H
#define INSTALLER_ARCHIVE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct tArchive_entry {
    std::string name;
    size_t offset;  // of the data within the archive's bytes
    size_t size;
};

// The entries of an archive's bytes in directory order. False with a reason
// when the count or a size runs past the end, or a name lacks its NUL within
// its directory entry.
bool ReadArchiveDirectory(const std::string& bytes, std::vector<tArchive_entry>* entries, std::string* error);

#endif
