// Platform services: clock, application path, files and directories,
// screens and kit hooks, action-replay memory, date and time.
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
extern br_pixelmap* gFront_screen;  // the kit's screen device pixelmap
extern br_pixelmap* gBack_screen;   // an off-screen pixelmap matching it
extern int gBack_screen_type;       // 5 = RGB 565, 4 = RGB 555; 0 before the screens exist
extern int gScreen_depth;           // 16 once the screens exist
enum { kPD_screen_width = 640, kPD_screen_height = 480 };
// Starts the DirectX layer, opens the front screen of the device named by
// gRenderer_name (640 x 480, RGB 565) and a back screen matching it, clears
// the back screen and presents it. Either screen missing is a kit failure.
void PDAllocateScreenAndBack();
// The back screen copied onto the front screen and shown.
void PDPresentBackScreen();
// Hands a 256-entry palette to the front screen's device.
void PDApplyPalette(br_pixelmap* palette);
// Entries first .. first + count - 1 to the window's palette (the 16-bit
// screen has none), then presents the back screen.
void PDApplyPaletteRange(br_pixelmap* palette, int first, int count);

// ---- kit hooks
// Called by the kit's start-up: registers the screen device statically.
void PDAddStaticRenderDriver();
// Called by the kit's end and by ShutdownBRenderDevices: does nothing.
void PDBRenderEndHook();
// While the kit runs (gBRender_running): calls the end hook, clears the flag
// and removes every device the kit knows (the front screen goes with its
// device and is forgotten); 0. Otherwise the kit's not-running code 0x1006.
int ShutdownBRenderDevices();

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
