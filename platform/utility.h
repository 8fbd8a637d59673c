// Strings, paths and text formatting.
#ifndef PLATFORM_UTILITY_H
#define PLATFORM_UTILITY_H

// dest = folder, then the separator and name when name is not empty.
int JoinPath(char* dest, const char* folder, const char* name);
int FileExists(const char* path);

#endif
