// Platform services: clock, application path, files and directories,
// action-replay memory, date and time, the gzip file system.
#ifndef PLATFORM_PD_SERVICES_H
#define PLATFORM_PD_SERVICES_H

#include <cstddef>
#include <cstdint>

struct br_pixelmap;

// ---- clock
extern int gHas_performance_counter;
void PDInitTimers();
uint32_t PDGetMilliseconds();
uint32_t PDGetMicroseconds();

// ---- screens (opened by the screen set-up; null until then)
extern br_pixelmap* gFront_screen;
extern br_pixelmap* gBack_screen;
extern int gBack_screen_type;       // 5 = RGB 565, 4 = RGB 555; 0 before the screens exist

// ---- kit hooks
// Called by the kit's end and by ShutdownBRenderDevices: does nothing.
void PDBRenderEndHook();
// ShutdownBRenderDevices (declared with the fatal exit): while the kit runs
// (gBRender_running), calls the end hook, clears the flag and removes every
// device the kit knows; 0. Otherwise the kit's not-running code 0x1006.

// ---- paths and files
// Sets the separator of the path utilities (gDir_separator) to "\".
void PDSetDirectorySeparator();
// The current directory with "\" appended. A directory that does not fit
// into size (with the separator and terminator) is fatal error 4.
void PDGetApplicationPath(char* buffer, size_t size);

// Calls action(full path) for every "*.???" entry of a disk directory.
int PDWalkDirectory(const char* directory, void (*action)(const char* path));
void PDMakeFileWritable(const char* path);
int PDRemoveFile(const char* path, int clear_read_only_first);
int PDFileSizeAtLeast(const char* path, const char* name, uint32_t minimum_size);

// ---- action replay memory
void Win32AllocateActionReplayBuffer();
void PDGetActionReplayBuffer(char** buffer, uint32_t* size);
void PDFreeActionReplayBuffer();
// Tests: frees the buffer so the next request sizes it again.
void PDResetActionReplayBufferForTests();

// ---- date and time ("at most 256 characters": size 256 holds any)
enum { kPD_date_time_size = 256 };
void PDGetDateString(char* buffer, size_t size);
void PDGetTimeString(char* buffer, size_t size);

#endif
