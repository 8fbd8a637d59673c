// Platform services: clock, application path, files and directories.
#ifndef PLATFORM_PD_SERVICES_H
#define PLATFORM_PD_SERVICES_H

#include <cstdint>

void PDInitTimers();
uint32_t PDGetMilliseconds();
uint32_t PDGetMicroseconds();

// Calls action(full path) for every "*.???" entry of a disk directory.
int PDWalkDirectory(const char* directory, void (*action)(const char* path));
int PDFileSizeAtLeast(const char* path, const char* name, uint32_t minimum_size);

#endif
