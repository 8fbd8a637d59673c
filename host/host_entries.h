// Writing the entries of an archive under a folder without ever leaving it.
#ifndef HOST_HOST_ENTRIES_H
#define HOST_HOST_ENTRIES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The entry name as folder names and a file name under the folder; empty
// when the name is absolute, names a drive or climbs out of the folder.
std::vector<std::string> SafeComponents(const std::string& name);

// Writes one entry under the folder open as root (a descriptor). Every folder
// on the way is opened without following a link, and the file is made without
// following one: nothing is written outside the folder. An existing entry
// that is not a regular file, or is read-only, is refused. The file is written
// beside its name and renamed over it once whole. False with a reason in
// error (which names the entry as shown).
bool WriteEntry(int root, const std::vector<std::string>& parts, const std::string& shown, const uint8_t* data,
                size_t size, std::string* error);

#endif
