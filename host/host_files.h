// Helpers shared by the host's file, registry and INI modules (not for the game).
#ifndef HOST_HOST_FILES_H
#define HOST_HOST_FILES_H

#include <cstddef>
#include <string>
#include <vector>

// Reads a whole file (Linux path) into contents. 1 on success, 0 when it
// cannot be read or is larger than max_size.
int HostReadWholeFile(const char* linux_path, std::string* contents, size_t max_size);

// Replaces a file (Linux path) with contents through a temporary file in the
// same folder and a rename. Keeps the permission bits of the file it
// replaces; a link is written through to its target (a dangling one is
// refused), a read-only file or anything but a regular file is refused.
// 1 on success; a failure leaves the old file as it was.
int HostWriteFileAtomic(const char* linux_path, const std::string& contents);

// Creates a folder and the folders above it (Linux path). 1 when it exists
// afterwards.
int HostMakeFolders(const std::string& linux_path);

// The lines of a text file without their line ends (LF or CRLF); a last
// line without an end counts. crlf (may be null): whether any line ended
// with CRLF.
std::vector<std::string> HostSplitLines(const std::string& contents, bool* crlf);

// Text without its leading and trailing blanks and tabs.
std::string HostTrimBlanks(const std::string& text);
// Whether a file's contents are UTF-16 (a byte-order mark, or a first
// character with a zero byte beside it):
// text that a byte-wise writer must not change.
bool HostLooksUtf16(const std::string& contents);
// Whether text holds a line break (it could not be stored on one line).
bool HostHasLineBreak(const char* text);

// ASCII case-insensitive comparisons.
int HostNameCompare(const char* a, const char* b);
bool HostNameEqual(const std::string& a, const std::string& b);

#endif
